// The run of a compiled unstructured case of a flow past a body, for the run tests of the
// examples: hydrocore's start-up, run loop and saves, then, before the finish, each process
// writes
// - force.<rank>: the force of the flow on the wall faces of the patch it owns, "Fx Fy Fz" of
//   the pressure and then of the viscous shear (17 digits): the pressure at each face is the
//   value at its cell's centre carried to the face centre by the cell's gradient, the shear
//   the tangential velocity of the cell over its distance from the face times the dynamic
//   viscosity;
// - cells.<rank>: each own flow cell, "x y z UGX UGY UGZ" (UGZ 0 in a 2-D case);
// - sweeps.<rank>: the sweeps run and 1 when the run converged, else 0.
//
// Arguments: the case file, the name of the body's patch and, for a parallel run, the option -p:.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/rank_status.h"
#include "ftools/atString.h"

namespace {

using Vec = std::array<double, 3>;

double dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The velocity of cell k (0 for a component the case does not solve).
Vec velocity(const hc::HcContext& c, std::int32_t k) {
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  Vec u{};
  const std::array<std::int32_t, 3> iu{x.IUGX, x.IUGY, x.IUGZ};
  for (std::size_t a = 0; a < 3; ++a)
    if (iu[a] != 0) u[a] = c.fields.usF8(k, iu[a]);
  return u;
}

// The pressure and the shear force on the own wall faces of patch `name`.
std::array<Vec, 2> bodyForce(const hc::HcContext& c, const std::string& name) {
  const hc::UskGrid& g = c.ugrid.grid;
  const std::int32_t ipf = c.cas.PhiIdx.IPF;
  std::array<Vec, 2> force{};
  for (std::int32_t ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    const hc::TPatch& p = c.cas.Patches(ip);
    if (p.Type != 4 || ft::trimr(p.Name) != name) continue;
    for (std::int32_t n = 0; n < p.NoFaces; ++n) {
      const hc::UskFaceBS& f = g.facebs(p.fcLIst[static_cast<std::size_t>(n)]);
      const std::int32_t k = f.Cell;
      if (k > g.IsCVL || g.usmatf(k) == 0) continue;
      const hc::UskVec3& xc = g.cells(k).Centre;
      const Vec d{f.Centre[0] - xc[0], f.Centre[1] - xc[1], f.Centre[2] - xc[2]};
      Vec normal{f.Normal[0], f.Normal[1], f.Normal[2]};
      // the normal out of the flow, into the body
      if (dot(normal, d) < 0)
        for (double& v : normal) v = -v;
      const Vec grad{c.fields.clgrad(1, k, ipf), c.fields.clgrad(2, k, ipf),
                     c.fields.clgrad(3, k, ipf)};
      const double pf = c.fields.usF8(k, ipf) + dot(grad, d);
      const Vec u = velocity(c, k);
      const double un = dot(u, normal);
      const double mu = double{c.marr.u.NuG(k, 1)} * c.marr.u.RhoG(k, 1);
      for (std::size_t a = 0; a < 3; ++a) {
        force[0][a] += pf * f.Area * normal[a];
        force[1][a] += mu * f.Area * (u[a] - un * normal[a]) / f.Dist;
      }
    }
  }
  return force;
}

void runCase(hc::HcContext& c) {
  const std::string body = c.args.size() > 1 ? c.args[1] : "";
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  hc::acRunCase(c);
  const hc::UskGrid& g = c.ugrid.grid;
  const std::string rank = std::to_string(c.run.MyID);
  char line[200];
  const std::array<Vec, 2> f = bodyForce(c, body);
  std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g\n", f[0][0], f[0][1],
                f[0][2], f[1][0], f[1][1], f[1][2]);
  std::ofstream("force." + rank) << line;
  std::ofstream cells("cells." + rank);
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    if (g.usmatf(k) == 0) continue;
    const hc::UskVec3& r = g.cells(k).Centre;
    const Vec u = velocity(c, k);
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g\n", r[0], r[1], r[2], u[0],
                  u[1], u[2]);
    cells << line;
  }
  std::ofstream("sweeps." + rank) << c.loop.iSweep << " "
                                  << (c.loop.iSweep < c.loop.set.MaxSweep ? 1 : 0) << "\n";
  hc::acSolverStop(c, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return runtest::runWithStatus(argc, argv, "bodyflow_solve", runCase);
}
