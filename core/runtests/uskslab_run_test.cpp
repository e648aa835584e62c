// Steady conduction in a slab of 20 cells along X, then Y, then Z on the unstructured grid,
// compiled by casebuild and solved in this process and on 2 processes: a scalar T1 without
// convection (density 1, so its diffusion coefficient is the conductivity k) between two wall
// patches. The cells are 0.125 wide, so the single-precision geometry is exact, and the
// finite-volume solution equals the exact one at every cell centre up to round-off:
// - a source q between walls held at T_w: T_w + q/(2k)·(x(L − x) + h²/4), the last term the
//   half-cell conductance of the walls;
// - T1 held at one end, an exchange coefficient α to T∞ at the other: T1 − q·x/k with
//   q = (T1 − T∞)/(L/k + 1/α);
// - T_w held at one end, a flux q₀ into the slab at the other: T_w + q₀·x/k.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/uskFluxVel.h"
#include "core/equation/uskPress.h"
#include "core/output/acValid.h"
#include "core/run/acMain.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "core/runtests/uskghia.h"
#include "core/runtests/uskrun.h"
#include "core/testing/uskgrids.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

constexpr int kCells = 20;
constexpr double kH = 0.125, kL = kCells * kH;
constexpr double kK = 4.0, kTw = 20.0, kQ = 64.0, kT1 = 80.0, kTinf = 10.0, kAlpha = 5.0,
                 kQ0 = 50.0;

enum class Slab { Source, Exchange, Flux };
constexpr Slab kSlabs[] = {Slab::Source, Slab::Exchange, Slab::Flux};
const char* slabName(Slab s) {
  return s == Slab::Source ? "source" : s == Slab::Exchange ? "exchange" : "flux";
}

double exact(Slab s, double x) {
  switch (s) {
    case Slab::Source:
      return kTw + kQ / (2 * kK) * (x * (kL - x) + kH * kH / 4);
    case Slab::Exchange:
      return kT1 - (kT1 - kTinf) / (kL / kK + 1 / kAlpha) * x / kK;
    case Slab::Flux:
      return kTw + kQ0 * x / kK;
  }
  return 0;
}

std::string num(double v) {
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

// The K-file of the slab along axis a (0 X, 1 Y, 2 Z): a domain of Steel (a structure
// material and T1 in the structure cells when solid), West at 0 and East at L.
std::string slabCase(Slab s, int a, bool solid = false) {
  const auto zone = [&](int d) {
    return d == a ? "Zone(1) = " + num(kL) + ", " + std::to_string(kCells) + ", 1, 1\n"
                  : "Zone(1) = " + num(kH) + ", 1, 1, 1\n";
  };
  const auto plane = [&](const std::string& name, const std::string& c) {
    std::string lo[3], hi[3];
    for (int d = 0; d < 3; ++d) {
      lo[d] = d == a ? c : "0";
      hi[d] = d == a ? "0" : num(kH);
    }
    return name + " = PATCH(" + name + ", 3, " + lo[0] + ", " + lo[1] + ", " + lo[2] + ", " +
           hi[0] + ", " + hi[1] + ", " + hi[2] + ")\n";
  };
  const auto cond = [](const std::string& at, const std::string& coef, double value) {
    return "COEF(\"" + at + ".T1\") = " + coef + "\nVAL(\"" + at + ".T1\") = " + num(value) + "\n";
  };
  std::string bc, src;
  switch (s) {
    case Slab::Source:
      bc = cond("West", "BC_FIXVAL", kTw) + cond("East", "BC_FIXVAL", kTw);
      src = "COEF(\"T1\") = SR_FIXSOURCE\nVAL(\"T1\") = " + num(kQ) + "\n";
      break;
    case Slab::Exchange:
      bc = cond("West", "BC_FIXVAL", kT1) + cond("East", num(kAlpha), kTinf);
      break;
    case Slab::Flux:
      bc = cond("West", "BC_FIXVAL", kTw) + cond("East", "BC_FIXFLUX", kQ0);
      break;
  }
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "Steady conduction in a slab on the unstructured grid.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Slab\"\n"
         "PrefixResFiles = slab\n"
         "WayOfSolve = 1\n"
         "TypeMesh = 3\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "[PHI Variables]\n"
         "Used(T1)\n"
         "LConv(\"T1\") = F\n"
         "TypeDiff(\"T1\") = 3\n"
         "NamDiff(\"T1\") = \"Cond\"\n" +
         std::string(solid ? "Phase(\"T1\") = 5\n" : "") +
         "Init(\"T1\") = 0\n"
         "MaxIter(\"T1\") = 2000\n"
         "Eps(\"T1\") = 1.0E-12\n"
         "[Solver]\n"
         "MaxSweep = 5\n"
         "Eps = 1.0E-9\n"
         "[XR Grid]\n" +
         zone(0) + "[YFI Grid]\n" + zone(1) + "[ZZ Grid]\n" + zone(2) +
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = 0\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Steel.Dens\") = 1\n"
         "PROP(\"Steel.Visc\") = 1\n"
         "PROP(\"Steel.Cond\") = " +
         num(kK) +
         "\n"
         "[Patches]\n"
         "Box = Domain(" +
         std::string(solid ? "8" : "10") + ", Steel)\n" + plane("West", "0") +
         plane("East", num(kL)) + "[Boundary Conditions]\n" + bc + "[Sources]\n" + src +
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

// Every cell of the slab along axis a at its exact value (1e-5 relative).
void expectExact(Slab s, int a, const std::vector<std::array<double, 4>>& cells) {
  for (const auto& v : cells) {
    const double x = v[static_cast<std::size_t>(a)];
    EXPECT_NEAR(v[3], exact(s, x), 1e-5 * exact(s, x))
        << slabName(s) << ", axis " << a << ", x " << x;
  }
}

// The case compiled in the sandbox, started in this process, and the property step of a sweep (no
// porous model sets the porosity: every cell is wholly flow).
struct Started {
  hctest::InFolder here;
  hc::HcContext c;
  Started(const Sandbox& box, const std::string& kid) : here(box.work()) {
    c.args = {kid};
    hc::acSolverInit(c);
    hc::acCalcFlowProp(c);
    for (float& v : c.marr.u.Porous.span()) v = 1.0f;
  }
};

// Compiled by casebuild, started and solved in this process: the start-up reads the case, the
// solve sequence of T1 (assembly with its sources and conditions, linear solver, correction and
// the boundary values) runs three times, as three sweeps would.
TEST(UskSlabRun, ConductionProfilesAreExactAlongEachAxis) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const Slab s : kSlabs)
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE(std::string(slabName(s)) + " axis " + std::to_string(a));
      Sandbox box(std::string("uskslab_") + slabName(s) + std::to_string(a));
      box.file("slab.k", slabCase(s, a));
      ASSERT_EQ(box.run(kCasebuild, {"slab.k", "-nologo", "-nogenf90"}).status, 2);
      Started run(box, "slab.kid");
      hc::HcContext& c = run.c;
      ASSERT_EQ(c.cas.PhiINFO(1).Name, "T1");
      for (int sweep = 0; sweep < 3; ++sweep) hc::acSolvePHI(c, 1);
      const hc::UskGrid& g = c.ugrid.grid;
      ASSERT_EQ(g.IsCVL, kCells);
      std::vector<std::array<double, 4>> cells;
      for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
        const hc::UskVec3& x = g.cells(k).Centre;
        cells.push_back({x[0], x[1], x[2], c.fields.usF8(k, 1)});
      }
      expectExact(s, a, cells);
      // The mean -rep:getvalid lists: T_w + q/(2k)·(L²/6 + h²/3) for the source.
      if (s == Slab::Source) {
        hc::acValidMean(c, 1);
        const double want = kTw + kQ / (2 * kK) * (kL * kL / 6 + kH * kH / 3);
        EXPECT_NEAR(c.cas.PhiINFO(1).ValidValue, want, 1e-5 * want);
      }
      const hctest::Ended e = hctest::run([&] { hc::acSolverStop(c, 0); });
      EXPECT_EQ(e.code, 0);
    }
}

// The same cases split over 2 processes, each solving its part (uskslab_solve): every own cell
// holds the exact value, and the two parts hold the slab's cells once.
TEST(UskSlabRun, ConductionProfilesAreExactOnTwoProcesses) {
  for (const Slab s : kSlabs)
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE(std::string(slabName(s)) + " axis " + std::to_string(a));
      Sandbox box(std::string("uskslab_np2_") + slabName(s) + std::to_string(a));
      box.file("slab.k", slabCase(s, a));
      ASSERT_EQ(box.run(kCasebuild, {"slab.k", "-nologo", "-nogenf90", "-p:2"}).status, 2);
      ASSERT_EQ(box.run(KV_USKSLAB_SOLVE, {"slab.kid", "-p:"}, 2).status, 0);
      std::vector<std::array<double, 4>> cells;
      int own[2] = {0, 0};
      for (const int rank : {0, 1}) {
        for (const std::string& l : readlines(box.work() / ("values." + std::to_string(rank)))) {
          std::istringstream in(l);
          std::array<double, 4> v{};
          in >> v[0] >> v[1] >> v[2] >> v[3];
          cells.push_back(v);
          ++own[rank];
        }
      }
      EXPECT_GT(own[0], 0);
      EXPECT_GT(own[1], 0);
      EXPECT_EQ(own[0] + own[1], kCells);
      expectExact(s, a, cells);
    }
}

// hydrocore on the source slab along X (its domain a structure material, so no face mass flux
// is formed at the first sweep) reads the case, solves T1 with its source and conditions, saves
// its results and ends (status 0).
TEST(UskSlabRun, HydrocoreSolvesTheSourceSlabToItsEnd) {
  Sandbox box("uskslab_valid");
  box.file("slab.k", slabCase(Slab::Source, 0, true));
  ASSERT_EQ(box.run(kCasebuild, {"slab.k", "-nologo", "-nogenf90"}).status, 2);
  const Ran r = box.run(kHydrocore, {"slab.kid", "-rep:getvalid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(box.work() / "slab0.krs"));
}

// The octree cavity of examples/cavityoct compiled by casebuild and started in this process:
// the momentum assembly of UGX and UGY runs with its conditions (the lid's UGX held at Ulid,
// every wall's velocities held at 0), and the pressure correction, solved to its end after the
// face mass fluxes, balances the mass of every cell of the refined grid.
TEST(UskCavityRun, MomentumThenThePressureCorrectionBalancesEveryCell) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox box("uskslab_cavityoct");
  box.file("cavityoct.k", usktest::edited(usktest::cavityK(), {}));
  ASSERT_EQ(box.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
  Started run(box, "cavityoct.kid");
  hc::HcContext& c = run.c;
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  hc::acSolvePHI(c, x.IUGX);
  hc::acSolvePHI(c, x.IUGY);
  EXPECT_FALSE(c.err.ErrorFlag);
  // The lid's faces carry Ulid for UGX and 0 for UGY; the lid drags the cells below it along X.
  const hc::UskGrid& g = c.ugrid.grid;
  int lid = 0;
  for (hc::i32 f = 1; f <= g.IFBS_L; ++f) {
    if (g.facebs(f).Centre[1] < 0.1f - 1e-6f) continue;
    ++lid;
    EXPECT_FLOAT_EQ(c.fields.usFBV(f, x.IUGX), 0.001f) << f;
    EXPECT_EQ(c.fields.usFBV(f, x.IUGY), 0.0) << f;
    EXPECT_GT(c.fields.usF8(g.facebs(f).Cell, x.IUGX), 0.0) << f;
  }
  EXPECT_GT(lid, 0);
  // The summed size of the cells' mass imbalances.
  const auto imbalance = [&] {
    const hc::UskWorkArrays& w = c.uskWork;
    std::vector<double> net(static_cast<std::size_t>(g.IpCVL + 1), 0.0);
    for (hc::i32 f = 1; f <= g.IFXYZ_P; ++f) {
      net[static_cast<std::size_t>(g.posCell(f))] += w.fcMflow(f, 1);
      net[static_cast<std::size_t>(g.negCell(f))] -= w.fcMflow(f, 1);
    }
    double sum = 0;
    for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k) sum += std::abs(net[static_cast<std::size_t>(k)]);
    return sum;
  };
  hc::uskGMassFlux(c, 1);
  const double before = imbalance();
  // The linear solve to its end (the example stops it after 20 iterations: the sweeps converge
  // the coupled equations).
  c.cas.PhiINFO(x.IPF).MaxIter = 2000;
  c.solver.CorrEpsStopLES = 1e-6f;
  hc::acSolvePHI(c, x.IPF);
  EXPECT_FALSE(c.err.ErrorFlag);
  EXPECT_GT(before, 0.0);
  EXPECT_LT(imbalance(), 1e-6 * before);
}

// The lid-driven cavity of examples/cavityoct at Re 100 compiled by casebuild and solved by the
// run loop in this process (the saves left out): on a uniform 64 x 64 octree and on 64 x 64 base
// cells refined one level along the walls the sweeps converge, and u on x = 1/2 and v on y = 1/2
// lie within 0.02 of the lid speed of Ghia et al.'s.
TEST(UskCavityRun, CentreLinesAgreeWithGhia) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  for (const auto& [n, level] : {std::pair<std::string, std::string>{"64", "0"}, {"64", "1"}}) {
    SCOPED_TRACE(n + " level " + level);
    Sandbox box("uskcavity_ghia" + n);
    const std::string N = "N = " + n + "\n", maxLevel = "MaxLevel = " + level + "\n";
    box.file("cavityoct.k",
             usktest::edited(usktest::cavityK(), {{"N = 10\n", N}, {"MaxLevel = 2\n", maxLevel}}));
    ASSERT_EQ(box.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
    hctest::InFolder here(box.work());
    hc::HcContext c;
    c.args = {"cavityoct.kid"};
    runUnstructuredHere(c);
    EXPECT_FALSE(c.err.ErrorFlag);
    EXPECT_LT(c.loop.iSweep, 3000);
    const auto [du, dv] = ghiaErrorsOctree(c, 0.1, 0.001);
    EXPECT_LT(du, 0.02);
    EXPECT_LT(dv, 0.02);
  }
}

// ATDMA serves the structured grid only: hydrocore on the octree cavity with PF solved by it
// stops at the check of the linear solvers (111 naming the solver, 113 the unstructured grid,
// status 9).
TEST(UskCavityRun, HydrocoreRefusesATDMAForPF) {
  Sandbox box("uskcavity_atdma");
  box.file("cavityoct.k",
           usktest::edited(usktest::cavityK(),
                           {{"MaxIter(\"PF\") = 20\n",
                             "MaxIter(\"PF\") = 20\nLESSolver(\"PF\") = \"ATDMA\"\n"}}));
  ASSERT_EQ(box.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
  const Ran r = box.run(kHydrocore, {"cavityoct.kid"});
  EXPECT_EQ(r.status, 9);
  ASSERT_GE(r.out.size(), 3u);
  EXPECT_EQ(Lines(r.out.end() - 3, r.out.end()), (Lines{"C1", "C111 ATDMA", " /C113"}));
}

}  // namespace
