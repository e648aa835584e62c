// The structured test block: materials, flag words, volumes and totals of Cartesian and
// cylindrical blocks, cyclic axes, and the same block as casebuild writes it.
#include "core/minigrid/mgStruct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "casefile/kgr.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"
#include "ftools/atFile.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

// 4 x 3 x 2 calculated CVs of 0.5 x 1 x 2, a structure column and one empty CV.
MgStructSpec block() {
  MgStructSpec s;
  s.calc = {4, 3, 2};
  s.width = {0.5f, 1.0f, 2.0f};
  s.solid = {{3, 2, 2}, {3, 4, 2}};
  s.empty = {{5, 4, 3}, {5, 4, 3}};
  return s;
}

TEST(MgStruct, CartesianMaterialsFlagsAndTotals) {
  HcContext c;
  hctest::setup(c);
  mgStructBox(c, block());
  const StkGridState& s = c.stk;
  EXPECT_EQ(s.g.NX, 6);
  EXPECT_EQ(s.g.NZ, 4);
  EXPECT_FLOAT_EQ(s.g.xface(6), 2.0f);
  EXPECT_FLOAT_EQ(s.g.x(2), 0.25f);
  EXPECT_FLOAT_EQ(s.g.dz(4), 0.0f);
  ASSERT_FALSE(c.err.ErrorFlag);
  // 24 calculated CVs of volume 1: 3 structure, 1 empty, 20 flow.
  EXPECT_FLOAT_EQ(s.glVolSpace, 23.0f);
  EXPECT_FLOAT_EQ(s.glVolFlow, 20.0f);
  EXPECT_FLOAT_EQ(s.glVolStruct, 3.0f);
  EXPECT_FLOAT_EQ(s.glNoCVFlow, 20.0f);
  // An empty CV; the boundary bits of the CVs beside the boundary are added to every word.
  EXPECT_EQ(s.mapcv(5, 4, 3), kMapEmpty + kMapBound[1] + kMapBound[3] + kMapBound[5]);
  EXPECT_EQ(s.mapcv(1, 2, 2), kMapEmpty);  // a boundary CV
  EXPECT_EQ(s.g.MatF(1, 2, 2), 0);
  EXPECT_EQ(s.mapcv(3, 3, 2) & (kMapFlow | kMapStruct), kMapStruct);
  // Flow CV (2, 2, 2): structure to the east, flow north and high, boundary west, south, low;
  // (4, 2, 2) has structure to the west.
  EXPECT_EQ(s.mapcv(2, 2, 2), kMapFlow + 128 + 512 + kMapBound[0] + kMapBound[2] + kMapBound[4]);
  EXPECT_EQ(s.mapcv(4, 2, 2) & kMapFlowNb[0], 0);
  EXPECT_NE(s.mapcv(3, 2, 2) & (kMapFlowNb[3] * kMapStructShift), 0);  // structure to the north
  EXPECT_EQ(c.views.XC.size(), 6u);
}

TEST(MgStruct, CylindricalVolumesAndCyclicAngle) {
  HcContext c;
  hctest::setup(c);
  MgStructSpec sp;
  sp.TypeMesh = 2;
  sp.calc = {4, 3, 2};
  sp.origin = {1.0f, 0.0f, 0.0f};
  sp.width = {0.5f, 0.1f, 2.0f};
  sp.cyclic = {false, true, false};
  sp.empty = {{2, 2, 2}, {2, 2, 2}};
  mgStructBox(c, sp);
  const StkGridState& s = c.stk;
  // Ring sector r 1..3, angle 0.3, height 4, less one CV of r 1..1.5.
  const double whole = 0.5 * (9.0 - 1.0) * 0.3 * 4.0;
  const double hole = 0.5 * (2.25 - 1.0) * 0.1 * 2.0;
  EXPECT_NEAR(s.glVolSpace, whole - hole, 1e-5);
  EXPECT_NEAR(s.volume(5, 3, 3), 0.5 * (9.0 - 6.25) * 0.1 * 2.0, 1e-6);
  // Across the cyclic angle the boundary CVs repeat the opposite calculated ones (their flag
  // words are copied before the Z boundary bits are added).
  for (i32 iz = 2; iz < s.g.NZ; ++iz)
    for (i32 ix = 2; ix < s.g.NX; ++ix) {
      EXPECT_EQ(s.mapcv(ix, 1, iz) & 0xffff, s.mapcv(ix, 4, iz) & 0xffff);
      EXPECT_EQ(s.mapcv(ix, 5, iz) & 0xffff, s.mapcv(ix, 2, iz) & 0xffff);
      EXPECT_EQ(s.g.MatF(ix, 1, iz), s.g.MatF(ix, 4, iz));
    }
  EXPECT_EQ(s.g.MatF(2, 5, 2), 0);  // repeats the empty CV (2, 2, 2)
  EXPECT_EQ(s.g.MatF(3, 5, 2), 1);
}

// Opens a grid file on unit 6 past its header, as the start-up does.
void openGrid(HcContext& c, const std::string& path) {
  acSetUnitMode(c.units, kLuGrid, kUnitBinary, 0);
  ASSERT_EQ(acOpenUnit(c.units, kLuGrid, path), 1);
  std::string kind;
  cf::KgrHeader h;
  ASSERT_TRUE(ft::atreadchar(c.units[kLuGrid].file, kind, 12, true) &&
              cf::readKgrHeader(c.units[kLuGrid].file, h, true));
}

TEST(MgStruct, EqualsTheBlockCasebuildWrites) {
  // testdata/kgr/grid.kgr: 3 x 1 x 2 cells of 1 x 0.5 x 1, flow but for the block at CV (3, 1, 3).
  HcContext f;
  hctest::setup(f);
  cf::KidMain& m = f.cas.Main;
  m.NX = 5;
  m.NY = 1;
  m.NZ = 4;
  m.NoFMat = 1;
  f.cas.Patches.e.resize(2);  // the two objects written, "Blk" and "Low"
  stkSetSerialRanges(f);
  stkAllocGrid(f, f.stk);
  openGrid(f, std::string(KV_TESTDATA) + "/kgr/grid.kgr");
  stkReadGrid(f, f.stk);
  acCloseUnit(f.units, kLuGrid);
  stkCalcGridTotals(f.run, f.stk);
  ASSERT_FALSE(f.err.ErrorFlag);

  HcContext c;
  hctest::setup(c);
  MgStructSpec sp;
  sp.calc = {3, 1, 2};
  sp.width = {1.0f, 0.5f, 1.0f};
  sp.empty = {{3, 1, 3}, {3, 1, 3}};
  mgStructBox(c, sp);
  const StkGridState &a = c.stk, &b = f.stk;
  for (const auto& [x, y] : {std::pair{&a.g.xface, &b.g.xface},
                             {&a.g.x, &b.g.x},
                             {&a.g.dx, &b.g.dx},
                             {&a.g.yface, &b.g.yface},
                             {&a.g.y, &b.g.y},
                             {&a.g.dy, &b.g.dy},
                             {&a.g.zface, &b.g.zface},
                             {&a.g.z, &b.g.z},
                             {&a.g.dz, &b.g.dz}})
    EXPECT_TRUE(std::ranges::equal(x->span(), y->span()));
  EXPECT_TRUE(std::ranges::equal(a.g.MatF.span(), b.g.MatF.span()));
  EXPECT_TRUE(std::ranges::equal(a.volume.span(), b.volume.span()));
  EXPECT_TRUE(std::ranges::equal(a.areaw.span(), b.areaw.span()));
  EXPECT_TRUE(std::ranges::equal(a.areas.span(), b.areas.span()));
  EXPECT_TRUE(std::ranges::equal(a.areal.span(), b.areal.span()));
  // The flag words agree but for the side bits the wall object's flags clear.
  for (i32 iz = 1; iz <= 4; ++iz)
    for (i32 ix = 1; ix <= 5; ++ix)
      EXPECT_EQ(a.mapcv(ix, 1, iz) & 0xffff, b.mapcv(ix, 1, iz) & 0xffff) << ix << "," << iz;
  EXPECT_EQ(a.glVolFlow, b.glVolFlow);
  EXPECT_EQ(a.glNoCVSpace, b.glNoCVSpace);
  EXPECT_EQ(a.glNoFaceX, b.glNoFaceX);
  EXPECT_EQ(a.glNoFaceZ, b.glNoFaceZ);
}

}  // namespace
