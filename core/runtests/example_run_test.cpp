// The examples as a user runs them: the K-file of examples/<name>/ compiled by casebuild and run
// by hydrocore, serially and on 2 processes under mpirun, each run converging and its final
// results file (<name>0.krs) holding the flow the example teaches. The flows past a body on the
// octree grid (cylinder/, sphere/) are run by bodyflow_solve, hydrocore's run that ends with
// the force on the body and the velocity of every flow cell, and compared with published
// drag coefficients and eddy lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"
#include "ftools/fformat.h"

namespace {

using namespace runtest;

// The example's K-file with whole lines replaced (a line that starts with the pair's first
// text becomes its second).
std::string example(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text;
  std::size_t used = 0;
  for (std::string l :
       readlines(fs::path(KV_TESTDATA) / ".." / "examples" / name / (name + ".k"))) {
    for (const auto& [from, to] : edits)
      if (l.rfind(from, 0) == 0) {
        l = to;
        ++used;
      }
    text += l + "\n";
  }
  EXPECT_EQ(used, edits.size()) << name;
  return text;
}

struct ExampleRun {
  Ran ran;
  int converged = 0;  // the sweep of the listing's convergence line, 0 without one
  Krs res;            // the final results
};

// Compiles the K-file text as <name>.k and runs it on `ranks` processes (0: serially).
ExampleRun runExample(const std::string& name, const std::string& text, int ranks) {
  Sandbox s("example_" + name + std::to_string(ranks));
  s.file(name + ".k", text);
  EXPECT_EQ(s.run(kCasebuild, {name + ".k", "-nologo", "-nogenf90"}).status, 2) << name;
  ExampleRun r;
  r.ran = s.run(kHydrocore, ranks > 0 ? Lines{name + ".kid", "-p:"} : Lines{name + ".kid"}, ranks);
  r.converged = convergedAt(s, name + ".lst");
  // the console ends with the listing's verdict and the run time
  EXPECT_TRUE(ranToEnd(r.ran.out)) << name;
  const Lines& out = r.ran.out;
  EXPECT_EQ(out.size() < 2 ? "" : out[out.size() - 2],
            ft::fwrite("(a,i6)", {"Solver :-) C71 ", std::int64_t{r.converged}}))
      << name;
  r.res = readKrs(s.work() / (name + "0.krs"));
  return r;
}

// The largest difference between the variable of two results files, over the largest value.
double relativeDiff(const Krs& a, const Krs& b, std::size_t var) {
  double d = 0, m = 1e-30;
  for (std::size_t i = 0; i < a.vars[var].size(); ++i) {
    d = std::max(d, std::abs(double{a.vars[var][i]} - double{b.vars[var][i]}));
    m = std::max(m, std::abs(double{a.vars[var][i]}));
  }
  return d / m;
}

// The channel with a square block on 100 x 20 CVs (5 across the block): D = 0.01, H = 4 D,
// L = 20 D, the block from X = 5 D to 6 D, the inlet velocity 0.003 (Re 30). Every cross-section
// passes the inlet's flow rate, and behind the block the water turns back on the axis over
// about 1.4 D (1.2 D on the example's 200 x 40 CVs); the runs on 1 and 2 processes give one
// flow, to 1e-5 of each variable's largest value.
TEST(ExampleRun, ChannelBlockConservesTheFlowAndRecirculatesBehindTheBlock) {
  const std::string k = example("channelblock", {{"NX = ", "NX = 100"}, {"NY = ", "NY = 20"}});
  constexpr double D = 0.01, H = 4 * D, Uin = 30 * 1.0E-6 / D;
  constexpr int nx = 100, ny = 20;
  constexpr double dx = 20 * D / nx, dy = H / ny;
  std::vector<Krs> res;
  for (const int ranks : {0, 2}) {
    const ExampleRun r = runExample("channelblock", k, ranks);
    ASSERT_EQ(r.ran.status, 0) << ranks;
    EXPECT_GT(r.converged, 0) << ranks;
    EXPECT_LT(r.converged, 1000) << ranks;
    ASSERT_EQ(r.res.vars.size(), 3u) << ranks;
    ASSERT_EQ(r.res.h.Head.NX, nx + 2);
    ASSERT_EQ(r.res.h.Head.NY, ny + 2);
    // UGX of CV (i, j) (1-based, boundary CVs included) is the velocity at its west face,
    // X = (i - 2) dx.
    const std::vector<float>& u = r.res.vars[1];
    const auto U = [&](int i, int j) { return double{u[(i - 1) + (j - 1) * (nx + 2)]}; };
    const auto face = [&](double X) { return static_cast<int>(std::lround(X / dx)) + 2; };
    // The flow rate at X = 2 D (before the block), 5.6 D (beside it), 10 D and 19 D.
    for (const double X : {2 * D, 5.6 * D, 10 * D, 19 * D}) {
      double q = 0;
      for (int j = 2; j <= ny + 1; ++j) q += U(face(X), j) * dy;
      EXPECT_NEAR(q / (Uin * H), 1.0, 0.01) << "X = " << X << " on " << ranks;
    }
    // On the axis (the two CV rows beside it) behind the block, from its east face at X = 6 D:
    // the water flows back, then forward again before X = 9 D; the rows agree (the flow is
    // symmetric).
    const int j = ny / 2 + 1, east = face(6 * D);
    double least = 0, back = 0;
    for (int i = east + 1; i <= face(9 * D); ++i) {
      least = std::min(least, U(i, j));
      if (U(i, j) < 0) back = (i - east) * dx;
      EXPECT_NEAR(U(i, j), U(i, j + 1), 1e-3 * Uin) << i;
    }
    EXPECT_LT(least, -0.1 * Uin) << ranks;
    EXPECT_GT(back, 1.0 * D) << ranks;
    EXPECT_LT(back, 2.0 * D) << ranks;
    res.push_back(r.res);
  }
  for (std::size_t v = 0; v < 3; ++v) EXPECT_LT(relativeDiff(res[0], res[1], v), 1e-5) << v;
}

// The annulus: the inner cylinder (radius 0.05) turns at 0.01 rad/s, the outer one (0.1)
// stands. On its 32 CVs across the gap the azimuthal velocity is the circular Couette flow
// A r + B / r within 1 % of the wall speed at every CV, and nothing flows across the gap.
TEST(ExampleRun, AnnulusMatchesTheCircularCouetteFlow) {
  const std::string k = example("annulus", {});
  constexpr double Ri = 0.05, Ro = 0.1, Omega = 0.01, Uw = Omega * Ri;
  constexpr double A = -Omega * Ri * Ri / (Ro * Ro - Ri * Ri);
  constexpr double B = Omega * Ri * Ri * Ro * Ro / (Ro * Ro - Ri * Ri);
  for (const int ranks : {0, 2}) {
    const ExampleRun r = runExample("annulus", k, ranks);
    ASSERT_EQ(r.ran.status, 0) << ranks;
    EXPECT_GT(r.converged, 0) << ranks;
    ASSERT_EQ(r.res.vars.size(), 3u) << ranks;
    const int NX = r.res.h.Head.NX, NY = r.res.h.Head.NY;
    ASSERT_EQ(NX, 32 + 2);
    const double dr = (Ro - Ri) / (NX - 2);
    double dv = 0, du = 0;
    for (int j = 2; j < NY; ++j)
      for (int i = 2; i < NX; ++i) {
        const std::size_t at = static_cast<std::size_t>((i - 1) + (j - 1) * NX);
        // UGY lies at the CV's centre radius, UGX at its inner face
        const double rc = Ri + (i - 1.5) * dr;
        dv = std::max(dv, std::abs(r.res.vars[2][at] - (A * rc + B / rc)) / Uw);
        du = std::max(du, std::abs(double{r.res.vars[1][at]}) / Uw);
      }
    EXPECT_LT(dv, 0.01) << ranks;
    EXPECT_LT(du, 1e-4) << ranks;
  }
}

// ---- flows past a body on the octree grid ---------------------------------------------------

// The example examples/<name>/ with its contour or surface and its K-file with the lines of
// `edits` replaced (as example() does), compiled by casebuild (with -p:<ranks> for a parallel
// run) and run by bodyflow_solve serially or on `ranks` processes: each process's status, the
// sweeps run, the force on the body's patch summed over the processes (pressure and shear) and
// the velocity of every flow cell.
struct BodyRun {
  Lines files;                               // the work folder after the run
  std::vector<int> status;                   // of each process
  int sweeps = 0;                            // run by the loop
  bool converged = false;                    // before the sweep limit
  std::array<double, 3> force{};             // on the body, by the flow
  std::vector<std::array<double, 6>> cells;  // x, y, z, UGX, UGY, UGZ
};

BodyRun runBody(const std::string& name, const std::string& body, int ranks,
                const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  Sandbox s("body_" + name);
  for (const auto& f : fs::directory_iterator(fs::path(KV_TESTDATA) / ".." / "examples" / name))
    if (f.path().extension() != ".k") fs::copy_file(f.path(), s.work() / f.path().filename());
  s.file(name + ".k", example(name, edits));
  Lines cb = {name + ".k", "-nologo", "-nogenf90"};
  if (ranks > 0) cb.push_back("-p:" + std::to_string(ranks));
  EXPECT_EQ(s.run(kCasebuild, cb).status, 2) << name;
  s.waitForEach();
  const Lines args = ranks > 0 ? Lines{name + ".kid", body, "-p:"} : Lines{name + ".kid", body};
  s.run(KV_BODYFLOW_SOLVE, args, ranks);
  BodyRun r;
  for (int p = 0; p < std::max(ranks, 1); ++p) {
    const std::string rank = std::to_string(p);
    int status = -1;
    std::ifstream(s.work() / ("status." + rank)) >> status;
    r.status.push_back(status);
    std::ifstream force(s.work() / ("force." + rank));
    for (int i = 0; i < 6; ++i) {
      double f = 0;
      force >> f;
      r.force[static_cast<std::size_t>(i % 3)] += f;
    }
    std::ifstream cells(s.work() / ("cells." + rank));
    for (std::array<double, 6> c; cells >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> c[5];)
      r.cells.push_back(c);
    int converged = 0;
    std::ifstream(s.work() / ("sweeps." + rank)) >> r.sweeps >> converged;
    r.converged = converged == 1;
  }
  r.files = s.files();
  return r;
}

// The length of the eddy behind a body whose rear point lies at x0 on the axis y = y0, z = z0
// (the X direction): over the cells whose centres lie within `band` of the axis, from x0 to
// x0 + `reach`, in the order of X, from x0 to where UGX turns from backward to forward, between
// the two cells on either side. 0 without such a change.
double eddyLength(const std::vector<std::array<double, 6>>& cells, double x0, double y0, double z0,
                  double reach, double band) {
  std::vector<std::pair<double, double>> row;  // x, UGX
  for (const auto& c : cells)
    if (c[0] > x0 && c[0] < x0 + reach && std::hypot(c[1] - y0, c[2] - z0) < band)
      row.emplace_back(c[0], c[3]);
  std::sort(row.begin(), row.end());
  for (std::size_t i = 1; i < row.size(); ++i) {
    const auto [xa, ua] = row[i - 1];
    const auto [xb, ub] = row[i];
    if (ua < 0 && ub >= 0) return xa + (xb - xa) * ua / (ua - ub) - x0;
  }
  return 0;
}

// The cylinder at Re 40 (examples/cylinder/, the upper half of the channel, 2639 cells, of
// which the cells along the wall D/16 and cut). Published for the unbounded steady flow (the
// example's README gives the sources): the drag coefficient 1.522 (Dennis & Chang 1970, J. Fluid
// Mech. 42, 471) and the eddy behind it 2.2 to 2.3 diameters long (2.24, Fornberg 1980, J. Fluid
// Mech. 98, 819; 2.35, Dennis & Chang). The run converges within 300 sweeps; the drag lies
// within 5 % of 1.52 and the eddy within 5 % of that range.
TEST(ExampleRun, CylinderAtRe40GivesThePublishedDragAndEddyLength) {
  constexpr double D = 0.01, Uin = 40 * 1.0E-6 / D, Rho = 1000, DZ = 0.01, Xc = 0.2;
  const BodyRun r = runBody("cylinder", "Cyl", 0);
  ASSERT_EQ(r.status, std::vector<int>{0});
  EXPECT_TRUE(r.converged);
  EXPECT_LT(r.sweeps, 300);
  // the force on the upper half of the cylinder: half the drag of the whole
  const double Cd = 2 * r.force[0] / (0.5 * Rho * Uin * Uin * D * DZ);
  EXPECT_NEAR(Cd, 1.52, 0.05 * 1.52);
  // the row of cells of level 4 next to the axis, D/32 from it
  const double L = eddyLength(r.cells, Xc + D / 2, 0, DZ / 2, 5 * D, D / 20) / D;
  EXPECT_GT(L, 0.95 * 2.2);
  EXPECT_LT(L, 1.05 * 2.3);
  for (const char* f : {"cylinder.vtk.series", "cylinder0.vtk", "cylinder_cells.vtk"})
    EXPECT_NE(std::find(r.files.begin(), r.files.end(), f), r.files.end()) << f;
}

// The sphere at Re 100 (examples/sphere/, D/32 along the wall), compiled for 4 sub-domains and
// run on 4 processes, without the example's zone of fine cells over the wake: 29968 cells
// instead of 111868, whose drag differs by 1 %. The drag coefficient lies within 10 % of the
// correlation of Schiller & Naumann (1933), Cd = 24/Re (1 + 0.15 Re^0.687), 1.092 at Re 100
// (the example's README gives it); the flow pushes the body along X only (no side force beyond
// 1 % of the drag).
TEST(ExampleRun, SphereAtRe100OnFourProcessesGivesTheDragOfTheCorrelation) {
  constexpr double D = 0.01, Re = 100, Uin = Re * 1.0E-6 / D, Rho = 1000;
  const double correlation = 24 / Re * (1 + 0.15 * std::pow(Re, 0.687));
  const BodyRun r =
      runBody("sphere", "Sphere", 4, {{"I(\"MINLEVEL.Wake\")", "I(\"MINLEVEL.Wake\") = 0"}});
  ASSERT_EQ(r.status, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(r.converged);
  EXPECT_LT(r.sweeps, 300);
  EXPECT_EQ(r.cells.size(), 29968u);
  const double q = 0.5 * Rho * Uin * Uin * std::numbers::pi * D * D / 4;
  const double Cd = r.force[0] / q;
  EXPECT_NEAR(Cd, correlation, 0.1 * correlation);
  EXPECT_LT(std::abs(r.force[1]), 0.01 * r.force[0]);
  EXPECT_LT(std::abs(r.force[2]), 0.01 * r.force[0]);
  EXPECT_NE(std::find(r.files.begin(), r.files.end(), "sphere.vtk.series"), r.files.end());
}

}  // namespace
