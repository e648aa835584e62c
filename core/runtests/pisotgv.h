// The Taylor–Green vortex solved with SIMPLE + PISO (WayOfSolve 3), for the run tests and the
// PISO benchmark: u = U sin x cos y, v = −U cos x sin y, p = ρU²(cos 2x + cos 2y)/4, whose
// kinetic energy decays as exp(−4νt). On the octree grid the square [0, π]² with slip walls
// (faces of no patch: the vortex's velocity is tangential there and its shear is 0), on the
// structured grid [0, 2π]² cyclic in X and Y. The K-file is compiled by casebuild; the start-up
// runs in this process, the initial field is set in memory after it, and the time loop runs to
// t = 1 with the results' saves left out.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskGrad.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "parall/mpReduce.h"

namespace runtest {

struct Tgv {
  bool octree = true;
  int n = 32;             // cells along each side
  bool refined = false;   // octree: the central square one level finer
  double dt = 0.01;       // time step
  int TemporalSheme = 2;  // 2 three-level, 1 implicit Euler
  int NoPISOIter = -1;    // NoPISOIter; -1: absent
  double nu = 0.1;        // kinematic viscosity
  double U = 1.0;         // the velocity scale
  // The end of the time zone: a little short of t = 1, so that the steps summed in double
  // precision end at t = 1 and not one step beyond.
  double tEnd = 0.999;
  bool profile = false;  // IsSweepProf
  int WayOfSolve = 3;
  std::string Eps = "1.0E-8";
  bool IsTimeRHIE_CHOW = false;  // the time consistency of the face fluxes
};

inline std::string tgvNum(double v, int digits = 17) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*g", digits, v);
  return b;
}

// The K-file of the case.
inline std::string tgvK(const Tgv& t) {
  const double L = t.octree ? std::numbers::pi : 2 * std::numbers::pi;
  const std::string n = std::to_string(t.n);
  std::string k =
      "!$CODE_UTF8\n"
      "[Description]\n"
      "Taylor-Green vortex, SIMPLE + PISO.\n"
      "[Macro Variables]\n"
      "[Main]\n"
      "VariantTitle = \"Taylor-Green vortex\"\n"
      "PrefixResFiles = tgv\n"
      "WayOfSolve = " +
      std::to_string(t.WayOfSolve) + "\n" +
      std::string(t.octree ? "TypeMesh = 3\n" : "TypeMesh = 1\nIsCycleBCX = T\nIsCycleBCY = T\n") +
      "IsSteady = F\n"
      "[Special Data]\n"
      "R(\"CorrEpsStopLES\") = 0.01\n";
  if (t.NoPISOIter >= 0) k += "I(\"NoPISOIter\") = " + std::to_string(t.NoPISOIter) + "\n";
  if (t.profile) k += "L(\"IsSweepProf\") = T\n";
  if (t.IsTimeRHIE_CHOW) k += "L(\"IsTimeRHIE_CHOW\") = T\n";
  if (t.refined) k += "I(\"MINLEVEL.Centre\") = 1\n";
  k += "[PHI Variables]\n"
       "Used(PF, UGX, UGY)\n"
       "MaxIter(\"PF\") = 200\n"
       "MaxIter(\"UGX\") = 50\n"
       "MaxIter(\"UGY\") = 50\n"
       "[Solver]\n"
       "MaxSweep = 100\n"
       "FVESheme = 9\n"
       "Eps = " +
       t.Eps +
       "\n"
       "TemporalSheme = " +
       std::to_string(t.TemporalSheme) +
       "\n"
       "XpfZERO = " +
       tgvNum(0.5 * L) + "\nYpfZERO = " + tgvNum(0.5 * L) +
       "\n"
       "[XR Grid]\n"
       "Zone(1) = " +
       tgvNum(L) + ", " + n +
       ", 1, 1\n"
       "[YFI Grid]\n"
       "Zone(1) = " +
       tgvNum(L) + ", " + n +
       ", 1, 1\n"
       "[ZZ Grid]\n"
       "Zone(1) = 0.1, 1, 1, 1\n"
       "[Unstructed Cartesian Grid]\n"
       "MaxLevel = " +
       std::string(t.refined ? "1" : "0") +
       "\n"
       "[Properties]\n"
       "PROP(\"Fluid.Dens\") = 1\n"
       "PROP(\"Fluid.Visc\") = " +
       tgvNum(t.nu) +
       "\n"
       "[Patches]\n"
       "Box = Domain(10, Fluid)\n"
       "Whole = PATCH(Whole, 5, 0, 0, 0, " +
       tgvNum(L) + ", " + tgvNum(L) + ", 0.1)\n";
  // The refined square: a level zone, and a region of the same fluid whose sides the rays of
  // the grid builder meet (a zone acts where they settle the cells' medium).
  if (t.refined) {
    const std::string q = tgvNum(0.25 * L, 9), h = tgvNum(0.5 * L, 9);
    const std::string box = q + ", " + q + ", 0, " + h + ", " + h + ", 0.1";
    k += "Centre = PATCH(Centre, 5, " + box + ")\nInner = PATCH(Inner, 10, " + box + ", Fluid)\n";
  }
  k += "[Boundary Conditions]\n[Sources]\n[Time Grid]\nTZone(0, " + tgvNum(t.tEnd) + ", " +
       tgvNum(t.dt) + ", " + tgvNum(10 * t.tEnd) +
       ", 0)\n"
       "[Control]\n[Parall]\nTypeSplit = 1\n[User Data]\n[Internal Sources]\n[Porous Models]\n"
       "[Turbulence]\n[User Variables]\n[User Scalars]\n[Vector Variables]\n[User Event]\n"
       "[User Fortran Fields]\n[User Fortran Variables]\n[User Fortran Subroutines]\n";
  return k;
}

// The vortex at a point.
struct TgvPoint {
  double u, v, p;
};
inline TgvPoint tgvAt(double x, double y, double U) {
  return {U * std::sin(x) * std::cos(y), -U * std::cos(x) * std::sin(y),
          0.25 * U * U * (std::cos(2 * x) + std::cos(2 * y))};
}

// The initial field of the started case. The time loop moves it into the old level before
// the first step, which has no level before it (the three-level scheme starts with the
// weights of implicit Euler).
inline void tgvInit(hc::HcContext& c, double U) {
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  hc::AcFields& f = c.fields;
  if (c.cas.IsUnstructured) {
    const hc::UskGrid& g = c.ugrid.grid;
    for (std::int32_t k = g.IpCVF; k <= g.IpCVL; ++k) {
      const hc::UskVec3& p = g.cells(k).Centre;
      const TgvPoint v = tgvAt(p[0], p[1], U);
      f.usF8(k, x.IUGX) = v.u;
      f.usF8(k, x.IUGY) = v.v;
      f.usF8(k, x.IPF) = v.p;
    }
    for (const std::int32_t i : {x.IPF, x.IUGX, x.IUGY}) {
      hc::uskSetBoundValuesPHI(c, i);
      hc::usCalcPHIGrad(c, i, true);
    }
    return;
  }
  const hc::StkGridState& s = c.stk;
  const hc::StkArray4<double> a = f.F8.view();
  for (std::int32_t iz = a.lo[2]; iz <= a.hi[2]; ++iz)
    for (std::int32_t iy = a.lo[1]; iy <= a.hi[1]; ++iy)
      for (std::int32_t ix = a.lo[0]; ix <= a.hi[0]; ++ix) {
        const double xc = s.g.x(ix), yc = s.g.y(iy);
        // The velocities stand at the low faces of their CVs.
        a.column(x.IUGX)(ix, iy, iz) = tgvAt(s.g.xface(ix), yc, U).u;
        a.column(x.IUGY)(ix, iy, iz) = tgvAt(xc, s.g.yface(iy), U).v;
        a.column(x.IPF)(ix, iy, iz) = tgvAt(xc, yc, U).p;
      }
}

// The kinetic energy ½Σ V (u² + v²) of the flow, summed over the processes: cell values on the
// octree grid, on the structured grid each face velocity with the volume between its two CV
// centres.
inline double tgvEnergy(hc::HcContext& c) {
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  double e = 0;
  if (c.cas.IsUnstructured) {
    const hc::UskGrid& g = c.ugrid.grid;
    for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
      const double u = c.fields.usF8(k, x.IUGX), v = c.fields.usF8(k, x.IUGY);
      e += 0.5 * g.cells(k).Volume * (u * u + v * v);
    }
  } else {
    const hc::StkGridState& s = c.stk;
    const hc::StkArray3<double> u = c.views.F8.column(x.IUGX), v = c.views.F8.column(x.IUGY);
    for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        const double V = double{s.g.dx(ix)} * s.g.dy(iy) * s.g.dz(1);
        e += 0.5 * V * (u(ix, iy, 1) * u(ix, iy, 1) + v(ix, iy, 1) * v(ix, iy, 1));
      }
  }
  if (c.run.IsParallel) hc::mpSUM_8(e);
  return e;
}

// The own cells of the process as lines "x y u v p": the centre with 9 digits, the values of
// UGX, UGY and PF with 17.
inline std::vector<std::string> tgvCellLines(const hc::HcContext& c) {
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  std::vector<std::string> lines;
  char line[160];
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    const hc::UskVec3& p = g.cells(k).Centre;
    std::snprintf(line, sizeof line, "%.9g %.9g %.17g %.17g %.17g", p[0], p[1],
                  c.fields.usF8(k, x.IUGX), c.fields.usF8(k, x.IUGY), c.fields.usF8(k, x.IPF));
    lines.emplace_back(line);
  }
  return lines;
}

// The loops' steps without the results' saves.
struct TgvSteps final : hc::AcLoopSteps {
  void acSaveResults(hc::HcContext&) override {}
  void acWriteKCP(hc::HcContext&) override {}
};

// The decay of a started case: the energy at the start and at the end of the time loop.
struct TgvDecay {
  double e0 = 0, e1 = 0;
  double t = 0;            // the time reached
  std::int32_t cells = 0;  // the octree grid's cells
  double rate() const { return std::log(e1 / e0) / t; }
};

// Collective: the start-up of a compiled case (arguments in c.args).
inline void tgvStart(hc::HcContext& c) {
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
}

// Collective: the run loop of a started case without the results' saves.
inline void tgvRun(hc::HcContext& c) {
  static TgvSteps steps;
  c.loop.steps = &steps;
  hc::acRunCase(c);
}

// Collective: the start-up of the compiled vortex, the initial field, the time loop.
inline TgvDecay tgvSolve(hc::HcContext& c, const Tgv& t) {
  tgvStart(c);
  tgvInit(c, t.U);
  TgvDecay d;
  d.e0 = tgvEnergy(c);
  tgvRun(c);
  d.e1 = tgvEnergy(c);
  d.t = c.cur.Time;
  d.cells = c.cas.IsUnstructured ? c.ugrid.grid.IsCVL - c.ugrid.grid.IsCVF + 1 : 0;
  if (c.run.IsParallel) hc::mpSUM_I(d.cells);
  return d;
}

}  // namespace runtest
