// Initial fields and user variables on the serial unstructured test box: each variable takes its
// value only in the cells of its phase (a table over a centre coordinate gives the cell's own
// coordinate), other cells keep what they held; a patch variable fills its patch's cells, an
// unused patch nothing, an unknown patch stops with message 49 (test catalogue: text N reads
// "C<N>").
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/case/acVariant.h"
#include "core/equation/acInitFields.h"
#include "core/equation/acUserCalc.h"
#include "core/testing/uskfields.h"
#include "ftools/atVector.h"

namespace {

using namespace hc;
using namespace uskfields;
using Lines = std::vector<std::string>;

struct Box {
  kvtest::TempDir dir;
  HcContext c;
  Box() { setup(c, dir); }
};

TEST(UskInitPhiFields, PhasesAndCentresOverTheCells) {
  Box b;
  HcContext& c = b.c;
  const UskGrid& g = c.ugrid.grid;
  ASSERT_TRUE(c.cas.IsUnstructured);
  acInitPhiFields(c);
  i32 solids = 0;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    solids += solid(g.cells(cell));
    for (i32 i = 1; i <= 5; ++i)
      EXPECT_NEAR(c.fields.usF8(cell, i), phiValue(g.cells(cell), i), 1e-6)
          << "cell " << cell << " variable " << i;
  }
  EXPECT_GT(solids, 0);
  EXPECT_LT(solids, g.IpCVL);
  const TPhiInfo& ugy = c.cas.PhiINFO(5);
  EXPECT_EQ(ugy.CurMinValue, ugy.MinValue);
  EXPECT_EQ(ugy.CurMaxValue, ugy.MaxValue);
  EXPECT_EQ(ugy.CurMaxValue, 8.0);
}

TEST(UskCalcUser, PhasesAndPatch) {
  Box b;
  HcContext& c = b.c;
  const UskGrid& g = c.ugrid.grid;
  ASSERT_GT(c.cas.Patches(1).NoCells, 0);
  for (i32 i = 1; i <= 3; ++i) CalcUser(c, i);
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    for (i32 i = 1; i <= 4; ++i)
      EXPECT_NEAR(c.fields.usF4(cell, i), userValue(g.cells(cell), i), 1e-6)
          << "cell " << cell << " user variable " << i;
}

TEST(UskCalcUser, UnusedPatchNothingUnknownPatchStops) {
  Box b;
  HcContext& c = b.c;
  c.cas.Patches(1).active = 0;
  CalcUser(c, 1);
  for (const float v : c.fields.usF4.column(1)) EXPECT_EQ(v, kUntouched);
  const hctest::Ended e = hctest::run([&] { CalcUser(c, 4); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C49", "Nope", "subroutine CalcUser"}));
  for (const float v : c.fields.usF4.column(4)) EXPECT_EQ(v, kUntouched);
}

// Event 7 computes the user variables of the variable being solved and leaves the cell list of
// that variable's phase selected, whatever list the user variables walked.
TEST(UskCalcUser, SolveEventSelectsTheVariablesCells) {
  Box b;
  HcContext& c = b.c;
  TUserInfo& u = c.cas.UserInfo(3);  // Solid, phase 5
  u.EntryCalc = 1 << kEvFVE;
  u.IPHI = 2;  // TG, phase 4
  uskSetPhaseCellList(c.ugrid, kUskPhaseSpace);
  acCalcUserEvent(c, kEvFVE, 2);
  const UskListView flow = uskCellList(c.ugrid, kUskPhaseFlow);
  EXPECT_EQ(c.ugrid.PhaseCells.count, flow.count);
  EXPECT_EQ(c.ugrid.PhaseCells.list, flow.list);
  const UskGrid& g = c.ugrid.grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
    EXPECT_NEAR(c.fields.usF4(cell, 3), userValue(g.cells(cell), 3), 1e-6) << cell;
}

// A table's argument at a cell: its variables (TG plus T0), its user variables, its
// centre; the time; 0 for the gas temperature and for a cell the process does not hold.
TEST(UskTableArg, ReadsTheCell) {
  Box b;
  HcContext& c = b.c;
  const UskGrid& g = c.ugrid.grid;
  c.cas.T0 = 273.0f;
  c.cas.P0 = 100.0f;
  c.cur.Time = 2.5;
  const i32 cell = 3;
  ASSERT_FALSE(solid(g.cells(cell)));
  c.fields.usF8(cell, 2) = 10.0;
  c.fields.usF8(cell, 3) = 4.0;
  c.fields.usF4(cell, 2) = 6.5f;
  const UskVec3& x = g.cells(cell).Centre;
  struct Case {
    i32 arg;
    float want;
  };
  const Case cases[] = {{2, 283.0f}, {3, 104.0f}, {1002, 6.5f}, {-1, x[0]}, {-2, x[1]},
                        {-3, x[2]},  {-4, 2.5f},  {-5, 0.0f},   {0, 0.0f}};
  for (const Case& k : cases) EXPECT_EQ(acTableArgValue(c, k.arg, cell), k.want) << k.arg;
  for (const i32 outside : {0, g.IpCVL + 1})
    for (const i32 arg : {5, 1002, -1}) EXPECT_EQ(acTableArgValue(c, arg, outside), 0.0f) << arg;
}

// Built-in user variables on the octree box: the name (any case) selects the field, over the
// own cells of the variable's phase; the cylindrical radius and angle about (X0.CYL, Y0.CYL), the
// spherical angle about the origin (no centre data), the tangential velocity about PolarCenter;
// a name with one more letter selects nothing.
TEST(UskCalcUserBuiltin, GeometryAndVelocityByName) {
  Box b;
  HcContext& c = b.c;
  const UskGrid& g = c.ugrid.grid;
  const Lines names = {"rcyl", "FiCYL", "TetaSPHE", "RCYLX"};
  for (i32 i = 1; i <= 4; ++i) {
    TUserInfo& u = c.cas.UserInfo(i);
    u.Name = names[static_cast<std::size_t>(i - 1)];
    u.IsInternal = true;
    u.Phase = 4;  // the flow
  }
  c.cas.SpeDat.r = {{"X0.CYL", "Y0.CYL"}, {0.25f, 1.0f}};
  for (i32 i = 1; i <= 4; ++i) CalcUser(c, i);
  i32 flow = 0;
  for (i32 cell = g.IpCVF; cell <= g.IsCVL; ++cell) {
    const UskVec3& x = g.cells(cell).Centre;
    const bool inFlow = !solid(g.cells(cell));
    flow += inFlow;
    const float dx = x[0] - 0.25f, dy = x[1] - 1.0f;
    const float r = std::sqrt(dx * dx + dy * dy),
                rs = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const float fi = dy < 0 ? 6.28318f - std::acos(dx / r) : std::acos(dx / r);
    EXPECT_NEAR(c.fields.usF4(cell, 1), inFlow ? r : kUntouched, 1e-6) << cell;
    EXPECT_NEAR(c.fields.usF4(cell, 2), inFlow ? fi : kUntouched, 1e-5) << cell;
    EXPECT_NEAR(c.fields.usF4(cell, 3), inFlow ? std::acos(x[2] / rs) : kUntouched, 1e-5) << cell;
    EXPECT_EQ(c.fields.usF4(cell, 4), kUntouched) << cell;
  }
  EXPECT_GT(flow, 0);
  // UGTETA about PolarCenter of UGX = y and UGY = 0 (both solved): −UGX·sin θ.
  TUserInfo& u = c.cas.UserInfo(1);
  u.Name = "UGTETA";
  c.cas.PhiINFO(4).Solved = false;
  const hctest::Ended missing = hctest::run([&] { CalcUser(c, 1); });
  EXPECT_EQ(missing.console, Lines{});
  c.cas.PhiINFO(4).Solved = c.cas.PhiINFO(5).Solved = true;
  c.cas.PhiIdx.IUGX = 4;
  c.cas.PhiIdx.IUGY = 5;
  const hctest::Ended e = hctest::run([&] { CalcUser(c, 1); });
  EXPECT_EQ(e.console,
            (Lines{"C1", "User Variable UGR/UGTETA:", "C24", "operator V(\"PolarCenter\")"}));
  c.cas.SpeDat.v.names = {"PolarCenter"};
  c.cas.SpeDat.v.values = {cf::SpeVec{0.5f, 0.5f, 0.0f}};
  for (i32 cell = g.IpCVF; cell <= g.IsCVL; ++cell) {
    c.fields.usF8(cell, 4) = g.cells(cell).Centre[1];
    c.fields.usF8(cell, 5) = 0.0;
  }
  CalcUser(c, 1);
  for (i32 cell = g.IpCVF; cell <= g.IsCVL; ++cell) {
    if (solid(g.cells(cell))) continue;
    const UskVec3& x = g.cells(cell).Centre;
    const float t = ft::angle2d(x[0] - 0.5f, x[1] - 0.5f);
    EXPECT_NEAR(c.fields.usF4(cell, 1), -x[1] * std::sin(t), 1e-5) << cell;
  }
}

}  // namespace
