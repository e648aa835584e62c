// The two min/max reports of the unstructured grid in a serial run: the TS table of the volume
// patches and the console lines of every variable after a time step.
#include "core/output/uskMinMax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/uskoutbox.h"

namespace {

using Lines = std::vector<std::string>;
using uskout::Box;

// The 4 x 4 x 4 box of unit size with its low octant refined: cell centres at z 0.0625,
// 0.125, 0.1875 in the lowest quarter.
hc::MgUnstructSpec box() {
  return {};
}

// TS = 100 z + x, the reference temperature 273.15: the bottom quarter spans TS 6.25 + 0.0625
// (a refined cell) .. 18.75 + 0.4375 (another), the top quarter 87.5 + 0.125 .. 87.5 + 0.875;
// the patch between them has no cell (no centre lies in [0.26, 0.3)), the boundary patch is
// not a volume.
TEST(UskMinMaxTSReport, TableOfTheVolumePatches) {
  Box b(box(), {"TG", "TS"});
  b.c.cas.PhiIdx.ITS = 2;
  b.c.cas.Main.isSteady = true;
  b.c.cas.T0 = 273.15f;
  b.fill(b.c.fields.usF8, 2, [](hc::i32, const hc::UskVec3& x) { return 100.0 * x[2] + x[0]; });
  b.volumePatch("Bottom", 0, 0.25f);
  b.volumePatch("Empty", 0.26f, 0.3f);
  hc::TPatch wall;
  wall.Name = "Wall";
  wall.Type = 4;
  b.c.cas.Patches.e.push_back(wall);
  b.volumePatch("TopLayerOfTheBox", 0.75f, 1);
  EXPECT_EQ(b.listing([&] { hc::uskMinMaxTSReport(b.c); }),
            (Lines{"", "=========== Min/Max TS in STRUCT patches ====================",
                   " #   NamePath      TS(min)       TS(Max)",
                   " ----------------------------------------------",
                   "   1 Bottom              279.46        292.34    ",
                   "   4 TopLayerOfTheBox    360.77        361.52    "}));
}

// Nothing at all in a time-dependent run or without TS.
TEST(UskMinMaxTSReport, SteadyRunsWithTSOnly) {
  for (const bool steady : {false, true}) {
    Box b(box(), {"TG"});
    b.c.cas.Main.isSteady = steady;
    b.volumePatch("Bottom", 0, 0.25f);
    if (!steady) b.c.cas.PhiIdx.ITS = 1;
    EXPECT_EQ(b.listing([&] { hc::uskMinMaxTSReport(b.c); }), Lines{}) << steady;
  }
}

// Variable i holds 1000 i + 2 x the cell number on its cells.
double value(hc::i32 i, hc::i32 cell) {
  return 1000.0 * i + 2.0 * cell;
}

// 300 variables, each listed with its extremes; the phase picks the cells: the structure
// layer (the top coarse layer, cells 65.. of the 120) for Phase 5, the flow cells for 4.
TEST(UskOutMinMaxPHI, EveryVariableOfItsPhase) {
  hc::MgUnstructSpec sp = box();
  sp.solid = true;
  std::vector<std::string> names;
  for (int i = 1; i <= 300; ++i) names.push_back(std::string("V").append(std::to_string(i)));
  Box b(sp, names);
  hc::HcContext& c = b.c;
  c.cas.Main.isSteady = false;
  c.loop.iTime = 1;
  b.special("IsOutMinMaxPHI", true);
  for (hc::i32 i = 1; i <= 300; ++i)
    b.fill(c.fields.usF8, i, [i](hc::i32 k, const hc::UskVec3&) { return value(i, k); });
  c.cas.PhiINFO(2).Phase = 4;
  c.cas.PhiINFO(3).Phase = 5;
  const hc::i32 n = b.grid().NoCells;
  ASSERT_EQ(n, 120);
  const hctest::Ended e = hctest::run([&] { hc::uskOutMinMaxPHI(c); });
  ASSERT_EQ(e.console.size(), 300u);
  EXPECT_EQ(e.console[0], "*Min/Max(V1) = { 1.00E+03 ..  1.24E+03 }");
  EXPECT_EQ(e.console[1], "*Min/Max(V2) = { 2.00E+03 ..  2.21E+03 }") << "flow cells 1..104";
  EXPECT_EQ(e.console[2], "*Min/Max(V3) = { 3.21E+03 ..  3.24E+03 }") << "structure 105..120";
  EXPECT_EQ(e.console[299], "*Min/Max(V300) = { 3.00E+05 ..  3.00E+05 }");
}

// Time step 1 and every NoOutTime-th step, in a time-dependent run with IsOutMinMaxPHI only.
TEST(UskOutMinMaxPHI, StepsAndSwitches) {
  const struct {
    bool steady, on;
    hc::i32 iTime;
    bool prints;
  } cases[] = {
      {false, true, 1, true},   {false, true, 2, false}, {false, true, 5, true},
      {false, true, 10, true},  {false, true, 7, false}, {true, true, 1, false},
      {false, false, 1, false},
  };
  for (const auto& k : cases) {
    Box b(box(), {"T"});
    b.c.cas.Main.isSteady = k.steady;
    b.c.ctl.NoOutTime = 5;
    b.c.loop.iTime = k.iTime;
    b.special("IsOutMinMaxPHI", k.on);
    const hctest::Ended e = hctest::run([&] { hc::uskOutMinMaxPHI(b.c); });
    EXPECT_EQ(e.console.size(), k.prints ? 1u : 0u) << k.iTime << k.steady << k.on;
  }
}

}  // namespace
