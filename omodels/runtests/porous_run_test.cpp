// A bed of spheres across a duct, compiled by casebuild and run by hydrocore on both grid kinds:
// gas (density and viscosity 1) enters a duct of length 1 along X at Uin and leaves at the
// pressure 0, the sides slip; a POR_BALL slab fills 0.4 < x < 0.6. Without the inertial term
// (CK2 0) the bed's permeability is K = (d ε/(1 − ε))²/CK1 (the viscous part of Ergun's law),
// so the gas keeps its mass flux and flows in the pores at Uin/ε, and the pressure falls across
// the slab by Δp = μ·u·L/K (u the pore velocity, which the solver solves for). A parameter
// outside its range stops the run at start-up with its kind, the model and the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"
#include "omodels/omModels.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The duct: 50 cells of 0.02 along X, one across (cubes, so the octree base grid is the block);
// the slab from X0 over L; the bed's sphere diameter and porosity.
constexpr double kUin = 0.01, kX0 = 0.4, kL = 0.2, kD = 0.1224745, kEps = 0.5, kCK1 = 150;
const double kK = std::pow(kD * kEps / (1 - kEps), 2) / kCK1;  // about 1e-4

std::string duct(bool octree, const std::string& params) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "A duct with a bed of spheres across it.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Bed\"\n"
         "PrefixResFiles = bed\n"
         "WayOfSolve = 2\n"
         "TypeMesh = " +
         std::string(octree ? "3" : "1") +
         "\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "R(\"CorrEpsStopLES\") = 0.01\n"
         "[PHI Variables]\n"
         "Used(PF, UGX)\n"
         "Relax(\"PF\") = 0.1\n"
         "Relax(\"UGX\") = 0.9\n"
         "Init(\"UGX\") = 0.01\n"
         "MaxIter(\"PF\") = 20\n"
         "MaxIter(\"UGX\") = 5\n"
         "[Solver]\n"
         "MaxSweep = 2000\n"
         "[XR Grid]\n"
         "Zone(1) = 1, 50, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 0.02, 1, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.02, 1, 1, 1\n" +
         std::string(octree ? "[Unstructed Cartesian Grid]\nMaxLevel = 0\n" : "") +
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Gas.Dens\") = 1\n"
         "PROP(\"Gas.Visc\") = 1\n"
         "PROP(\"Steel.Dens\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Gas)\n"
         "Slab = PATCH(Slab, 9, 0.4, 0, 0, 0.2, 0.02, 0.02, Steel, Bed)\n"
         "Inlet = PATCH(Inlet, 4, 0, 0, 0, 0, 0.02, 0.02)\n"
         "Outlet = PATCH(Outlet, 4, 1, 0, 0, 0, 0.02, 0.02)\n"
         "[Boundary Conditions]\n"
         "COEF(\"Inlet.PF\") = BC_FIXMASS\nVAL(\"Inlet.PF\") = 0.01\n"
         "COEF(\"Inlet.UGX\") = BC_FIXVAL\nVAL(\"Inlet.UGX\") = 0.01\n"
         "COEF(\"Outlet.PF\") = BC_OUTPRESS\nVAL(\"Outlet.PF\") = 0\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n"
         "[Porous Models]\n"
         "InterFace(\"Bed\") = Internal(POR_BALL)\n" +
         params + kEmptyModelSections.substr(kEmptyModelSections.find("[Turbulence]"));
}

const std::string kBedParams =
    "Param(\"Bed.DS\") = 0.1224745\nParam(\"Bed.POROUS\") = 0.5\nParam(\"Bed.CK2\") = 0\n";

// The case compiled in a sandbox of its own (cut for `ranks` processes on the octree).
void compile(const Sandbox& s, bool octree, const std::string& params, int ranks) {
  s.file("bed.k", duct(octree, params));
  Lines build{"bed.k", "-nologo", "-nogenf90"};
  if (octree && ranks > 0) build.push_back("-p:" + std::to_string(ranks));
  const Ran b = s.run(kCasebuild, build);
  ASSERT_EQ(b.status, 2) << joined(b.out);
}

// A cell along the duct: its centre, Porous, the pressure and the velocity.
struct Cell {
  double x = 0, porous = 0, p = 0, u = 0;
};

// Solves the compiled case in this process (the other models' family registered) and gives the
// cells in the order of X.
std::vector<Cell> solveHere(const Sandbox& s, bool octree) {
  hc::HcContext c;
  c.models.folders = {hc::registerOtherModels};
  hctest::InFolder here(s.work());
  c.args = {"bed.kid"};
  testing::internal::CaptureStdout();
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  hc::acRunCase(c);
  testing::internal::GetCapturedStdout();
  std::vector<Cell> cells;
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  if (octree) {
    const hc::UskGrid& g = c.ugrid.grid;
    for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k)
      cells.push_back({g.cells(k).Centre[0], c.marr.u.Porous(k, 1), c.fields.usF8(k, x.IPF),
                       c.fields.usF8(k, x.IUGX)});
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
  } else {
    const hc::StkGridState& s = c.stk;
    const auto p = c.fields.F8.view().column(x.IPF), u = c.fields.F8.view().column(x.IUGX);
    const float* porous = c.marr.s.Porous.span().data();
    for (hc::i32 i = 2; i < s.g.NX; ++i)
      cells.push_back({s.g.x(i), porous[s.held(i, 1, 1)], p(i, 1, 1), u(i, 1, 1)});
  }
  const hctest::Ended e = hctest::run([&] { hc::acSolverStop(c, 0); });
  EXPECT_EQ(e.code, 0);
  return cells;
}

bool inSlab(double x) {
  return x > kX0 && x < kX0 + kL;
}

// The duct on one grid kind: Porous ε in the slab and 1 outside; the velocity Uin/ε in the
// pores and Uin outside (the block's velocity at the low face of its CV, so the slab's faces
// carry the pore velocity; the octree's at the cell centre, where the jump of the porosity
// stirs the cells next to the slab's faces, so those within `stir` of them are passed over); the
// pressure gradient inside the slab μ·u/K, so the drop over its length μ·u·L/K, within 1 %; on 2
// processes the same fields.
void bedDuct(bool octree) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  const std::string kind = octree ? "octree" : "block";
  Sandbox s("porous_bed_" + kind);
  ASSERT_NO_FATAL_FAILURE(compile(s, octree, kBedParams, 0));
  const std::vector<Cell> cells = solveHere(s, octree);
  ASSERT_EQ(cells.size(), 50u);
  const double u = kUin / kEps, stir = octree ? 0.08 : 0.0, tol = octree ? 1e-2 : 1e-3;
  for (const Cell& c : cells) {
    EXPECT_EQ(c.porous, inSlab(c.x) ? static_cast<float>(kEps) : 1.0f) << c.x;
    const double xu = octree ? c.x : c.x - 0.01;
    if (std::abs(xu - kX0) < stir || std::abs(xu - kX0 - kL) < stir) continue;
    const bool pores = xu > kX0 - 1e-6 && xu < kX0 + kL + 1e-6;
    EXPECT_NEAR(c.u, pores ? u : kUin, tol * (pores ? u : kUin)) << kind << " " << xu;
  }
  // The gradient between the cells at 0.45 and 0.55 (the 23rd and 28th).
  const double gradient = (cells[22].p - cells[27].p) / (cells[27].x - cells[22].x);
  const double dp = 1.0 * u * kL / kK;
  EXPECT_NEAR(gradient * kL, dp, 0.01 * dp) << kind;
  EXPECT_NEAR(cells.back().p, 0.0, 1e-3 * dp) << kind;

  // hydrocore serially and on 2 processes: the same results.
  Sandbox one("porous_bed_" + kind + "_1"), two("porous_bed_" + kind + "_2");
  ASSERT_NO_FATAL_FAILURE(compile(one, octree, kBedParams, 0));
  ASSERT_NO_FATAL_FAILURE(compile(two, octree, kBedParams, 2));
  const Ran r1 = one.run(kHydrocore, {"bed.kid"});
  ASSERT_EQ(r1.status, 0) << joined(r1.out);
  const Ran r2 = two.run(kHydrocore, {"bed.kid", "-p:"}, 2);
  ASSERT_EQ(r2.status, 0) << joined(r2.out);
  const Krs k1 = readKrs(one.work() / "bed0.krs"), k2 = readKrs(two.work() / "bed0.krs");
  ASSERT_EQ(k1.vars.size(), 2u);
  ASSERT_EQ(k2.vars.size(), 2u);
  for (std::size_t v = 0; v < 2; ++v) {
    ASSERT_EQ(k1.vars[v].size(), k2.vars[v].size());
    const double scale = v == 0 ? dp : u;
    for (std::size_t i = 0; i < k1.vars[v].size(); ++i)
      EXPECT_NEAR(k2.vars[v][i], k1.vars[v][i], 1e-4 * scale) << kind << " var " << v << " " << i;
  }
}

TEST(PorousBedRun, BlockDuctLosesMuULOverKAcrossTheBed) {
  bedDuct(false);
}

TEST(PorousBedRun, OctreeDuctLosesMuULOverKAcrossTheBed) {
  bedDuct(true);
}

// A porosity of 1 (the bed constant would be infinite) stops the start-up with the kind, 681,
// the model and the key with its value, serially and on 2 processes, status 9.
TEST(PorousBedRun, PorosityOutsideItsRangeStopsTheRun) {
  for (const bool octree : {false, true})
    for (const int ranks : {0, 2}) {
      const std::string name = std::string(octree ? "octree" : "block") + std::to_string(ranks);
      Sandbox s("porous_refused_" + name);
      ASSERT_NO_FATAL_FAILURE(
          compile(s, octree, "Param(\"Bed.DS\") = 0.1\nParam(\"Bed.POROUS\") = 1\n", ranks));
      Lines args{"bed.kid"};
      if (ranks > 0) args.push_back("-p:");
      const Ran r = s.run(kHydrocore, args, ranks);
      EXPECT_EQ(r.status, 9) << name << joined(r.out);
      const std::string out = joined(r.out);
      EXPECT_NE(out.find("POR_BALL:"), std::string::npos) << name << out;
      EXPECT_NE(out.find("C681"), std::string::npos) << name << out;
      EXPECT_NE(out.find("Bed: POROUS = 1.00000"), std::string::npos) << name << out;
    }
}

}  // namespace
