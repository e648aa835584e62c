// The wall distance of a compiled case: a plane channel of 4 x 16 cells of 0.125 between the
// walls (type 3 patches) at y = 0 and y = 2, with L("USE_LDIS") = T, compiled by casebuild on
// both grid kinds and started in this process; the run's prologue gives every cell
// min(y, H - y) bit for bit (the cell sizes are exact in single precision), and on the
// unstructured grid it writes the cache <case>.kldis.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/ktail.h"
#include "core/runtests/prologue.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"

namespace {

using namespace runtest;

constexpr float kH = 2.0f;

// With wdis the case solves WDIS too.
std::string channelCase(int TypeMesh, bool wdis = false) {
  return "!$CODE_UTF8\n"
         "[Description]\n"
         "The wall distance of a plane channel.\n"
         "[Macro Variables]\n"
         "[Main]\n"
         "VariantTitle = \"Wall distance\"\n"
         "PrefixResFiles = ldis\n"
         "WayOfSolve = 1\n"
         "TypeMesh = " +
         std::to_string(TypeMesh) +
         "\n"
         "IsSteady = T\n"
         "[Special Data]\n"
         "L(\"USE_LDIS\") = T\n"
         "[PHI Variables]\n"
         "Used(T1" +
         std::string(wdis ? ", WDIS" : "") +
         ")\n"
         "LConv(\"T1\") = F\n"
         "TypeDiff(\"T1\") = 3\n"
         "NamDiff(\"T1\") = \"Cond\"\n"
         "Init(\"T1\") = 0\n"
         "[Solver]\n"
         "MaxSweep = 1\n"
         "[XR Grid]\n"
         "Zone(1) = 0.5, 4, 1, 1\n"
         "[YFI Grid]\n"
         "Zone(1) = 2, 16, 1, 1\n"
         "[ZZ Grid]\n"
         "Zone(1) = 0.125, 1, 1, 1\n"
         "[Unstructed Cartesian Grid]\n"
         "MaxLevel = 0\n"
         "[Control]\n"
         "[Properties]\n"
         "PROP(\"Steel.Dens\") = 1\n"
         "PROP(\"Steel.Visc\") = 1\n"
         "PROP(\"Steel.Cond\") = 1\n"
         "[Patches]\n"
         "Box = Domain(10, Steel)\n"
         "Bottom = PATCH(Bottom, 3, 0, 0, 0, 0.5, 0, 0.125)\n"
         "Top = PATCH(Top, 3, 0, 2, 0, 0.5, 0, 0.125)\n"
         "[Boundary Conditions]\n"
         "[Sources]\n"
         "[Parall]\n"
         "TypeSplit = 1\n"
         "[User Data]\n"
         "[Internal Sources]\n" +
         kEmptyModelSections;
}

float channelDistance(float y) {
  return std::min(y, kH - y);
}

TEST(LdisRun, PlaneChannelOfACompiledCaseOnBothGrids) {
  for (const int TypeMesh : {3, 1}) {
    SCOPED_TRACE("TypeMesh " + std::to_string(TypeMesh));
    Sandbox box("ldis_" + std::to_string(TypeMesh));
    compileCase(box, "ldis", channelCase(TypeMesh));
    hctest::InFolder here(box.work());
    hc::HcContext c;
    const hctest::Ended e = startPrologue(c, "ldis");
    ASSERT_TRUE(c.loop.set.IsLDIS);
    EXPECT_EQ(e.code, INT_MIN);
    int cells = 0;
    if (TypeMesh == 3) {
      const hc::UskGrid& g = c.ugrid.grid;
      for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k, ++cells)
        EXPECT_EQ(c.marr.u.LDIS(k, 1), channelDistance(g.cells(k).Centre[1])) << k;
      EXPECT_EQ(std::filesystem::file_size(box.work() / "ldis.kldis"),
                48 + 4 * static_cast<std::uintmax_t>(g.NoCells));
    } else {
      const hc::StkGridState& s = c.stk;
      for (hc::i32 iy = 2; iy < s.g.NY; ++iy)
        for (hc::i32 ix = 2; ix < s.g.NX; ++ix, ++cells)
          EXPECT_EQ(c.marr.s.LDIS(ix, iy, 1), channelDistance(s.g.y(iy))) << ix << " " << iy;
    }
    EXPECT_EQ(cells, 4 * 16);
    const hctest::Ended end = hctest::run([&] { hc::acSolverStop(c, 0); });
    EXPECT_EQ(end.code, 0);
  }
}

// WDIS on the unstructured grid is a model's: without the models registered the prologue stops
// at its first solve with Solver 420 naming the diffusion coefficient it lacks.
TEST(LdisRun, WdisWithoutItsModelStops) {
  Sandbox box("ldis_wdis");
  compileCase(box, "ldis", channelCase(3, true));
  hctest::InFolder here(box.work());
  hc::HcContext c;
  const hctest::Ended e = startPrologue(c, "ldis");
  EXPECT_EQ(e.code, 777);
  const std::vector<std::string> tail = {"C420", "uskWdisGamma"};
  EXPECT_NE(std::search(e.console.begin(), e.console.end(), tail.begin(), tail.end()),
            e.console.end());
  hctest::run([&] { hc::acSolverStop(c, 0); });
}

}  // namespace
