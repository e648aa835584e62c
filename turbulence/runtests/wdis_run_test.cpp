// The wall distance from the WDIS equation on the octree grid, of compiled cases: a laminar plane
// channel between walls at y = 0 and y = 2h, compiled by casebuild and started in this process
// with the turbulence models registered; the run's prologue solves WDIS and converts it. Away
// from the wall cells LDIS is h - |y - h| to second order in the cell size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/prologue.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"
#include "turbulence/acTurb.h"
#include "turbulence/acTurbModels.h"

namespace {

using namespace runtest;

constexpr double kh = 1.0;

// The channel of n cubic cells across 2h, four along X and one along Z (a patch: its corner and
// its sizes); with ke a flow along Z
// (cyclic) with the k-epsilon model and its wall functions, else laminar conduction.
std::string channelCase(int n, bool ke) {
  const double d = 2 * kh / n;
  std::ostringstream k;
  k << "!$CODE_UTF8\n[Description]\nThe wall distance from WDIS.\n[Macro Variables]\n[Main]\n"
       "VariantTitle = \"WDIS\"\nPrefixResFiles = wdis\nWayOfSolve = 1\nTypeMesh = 3\n"
       "IsSteady = T\n"
    << (ke ? "IsCycleBCZ = T\n[Special Data]\n[PHI Variables]\n"
             "Used(PF, UGX, UGY, UGZ, KTUR, EPSTUR, WDIS)\nInit(\"UGZ\") = 1\n"
             "Init(\"KTUR\") = 0.05\nInit(\"EPSTUR\") = 0.5\n"
           : "[Special Data]\n[PHI Variables]\nUsed(T1, WDIS)\nLConv(\"T1\") = F\n"
             "TypeDiff(\"T1\") = 3\nNamDiff(\"T1\") = \"Cond\"\nInit(\"T1\") = 0\n")
    << "Init(\"WDIS\") = 0\nEps(\"WDIS\") = 1.0E-9\n[Solver]\nMaxSweep = 1\n[XR Grid]\nZone(1) = "
    << 4 * d << ", 4, 1, 1\n[YFI Grid]\nZone(1) = " << 2 * kh << ", " << n
    << ", 1, 1\n[ZZ Grid]\nZone(1) = " << d
    << ", 1, 1, 1\n[Unstructed Cartesian Grid]\nMaxLevel = 0\n[Control]\n[Properties]\n"
       "PROP(\"Steel.Dens\") = 1\nPROP(\"Steel.Visc\") = 1\nPROP(\"Steel.Cond\") = 1\n"
       "[Patches]\nBox = Domain(10, Steel)\nBottom = PATCH(Bottom, 3, 0, 0, 0, "
    << 4 * d << ", 0, " << d << ")\nTop = PATCH(Top, 3, 0, " << 2 * kh << ", 0, " << 4 * d
    << ", 0, " << d
    << ")\n[Boundary Conditions]\n[Sources]\n[Parall]\nTypeSplit = 1\n[User Data]\n"
       "[Internal Sources]\n";
  std::string tail = kEmptyModelSections;
  const std::string turb = "[Turbulence]\n";
  if (ke)
    tail.insert(tail.find(turb) + turb.size(),
                "int(TurbModel)\nTurbModel = 2\nTKEFun = Internal(trwLAUND)\n");
  return k.str() + tail;
}

struct Result {
  double away = 0;  // the largest |LDIS - (h - |y - h|)| beyond the wall cells
  int cells = 0;
  int records = 0;      // wall records of the k-epsilon map
  int recordsHeld = 0;  // those whose cell holds the record's Dist
};

// Compiles and starts the channel, runs the prologue and measures LDIS.
Result wallDistance(int n, bool ke = false) {
  Sandbox box("wdis_" + std::to_string(n) + (ke ? "_ke" : ""));
  compileCase(box, "wdis", channelCase(n, ke));
  hctest::InFolder here(box.work());
  hc::HcContext c;
  c.models.folders = {hc::registerTurbulenceModels};
  const hctest::Ended e = startPrologue(c, "wdis");
  EXPECT_TRUE(c.loop.set.IsLDIS);
  EXPECT_EQ(e.code, INT_MIN) << (e.console.empty() ? "" : e.console.back());
  Result r;
  const double d = 2 * kh / n;
  const hc::UskGrid& g = c.ugrid.grid;
  for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k, ++r.cells) {
    const double y = g.cells(k).Centre[1];
    const double exact = kh - std::abs(y - kh);
    if (exact < d) continue;
    r.away = std::max(r.away, std::abs(double{c.marr.u.LDIS(k, 1)} - exact));
  }
  for (const auto& m : c.models.models)
    if (const auto* t = dynamic_cast<const hc::AcTurbFramework*>(m.get()))
      for (const hc::TWallTur& w : t->state.WALLTUR) {
        ++r.records;
        if (c.marr.u.LDIS(w.ICV, 1) == w.Dist) ++r.recordsHeld;
      }
  const hctest::Ended end = hctest::run([&] { hc::acSolverStop(c, 0); });
  EXPECT_EQ(end.code, 0);
  return r;
}

// 20 and 40 cells across, laminar (no turbulence model asked for): within 0.3·Δ²/h of the
// exact distance away from the wall cells, and the error at least 3.5 times smaller on the
// finer grid.
TEST(WdisRun, PlaneChannelConvergesToTheDistance) {
  const Result coarse = wallDistance(20), fine = wallDistance(40);
  EXPECT_EQ(coarse.cells, 4 * 20);
  EXPECT_EQ(fine.cells, 4 * 40);
  for (const auto& [r, n] : {std::pair{coarse, 20}, std::pair{fine, 40}}) {
    const double d = 2 * kh / n;
    EXPECT_LE(r.away, 0.3 * d * d / kh) << n << " cells";
  }
  EXPECT_GE(coarse.away, 3.5 * fine.away) << coarse.away << " " << fine.away;
}

// The same channel with the k-epsilon model: every wall cell holds its wall record's distance
// (that of the wall functions), the cells beyond keep the converted values.
TEST(WdisRun, WallCellsOfTheKEpsilonMapHoldTheirRecords) {
  const Result r = wallDistance(20, true);
  EXPECT_EQ(r.records, 2 * 4);
  EXPECT_EQ(r.recordsHeld, r.records);
  const double d = 2 * kh / 20;
  EXPECT_LE(r.away, 0.3 * d * d / kh);
}

}  // namespace
