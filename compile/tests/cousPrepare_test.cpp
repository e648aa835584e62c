// The patches prepared for the rays of the unstructured grid in-process: medium and object
// flags of every kind, index boxes, BS planes moved off their grid planes, the bounds of Cube
// medium patches moved off the grid lines on the cut grid, and the level zones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compile/cousGEO.h"
#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uspatch.h"

namespace {

using co::CoPatch;
using co::CoPatchShape;
using co::CoPatchType;

using cbtest::uspatch;

struct Prepared {
  co::CoPatches p;
  co::CousLevelZones z;
};

// 4 x 4 x 4 base cells of size 1, MaxLevel 1: fine cells of 0.5, 8 along each axis.
const co::CousBaseGrid& grid8() {
  static const co::CousBaseGrid g = cbtest::unitgrid(4, 4, 4, 1);
  return g;
}

Prepared prepare(std::vector<CoPatch> patches, const co::CousGridKeys& keys,
                 const cf::SpeDatTables& spe = {}, const co::CousBaseGrid& g = grid8()) {
  Prepared r;
  r.p.table = std::move(patches);
  co::CoDiag d;
  cbtest::testdiag(d);
  co::cousReadLevelZones(d, spe, keys, g, r.p, r.z);
  return r;
}

TEST(CousPrepare, MediumAndObjectFlagsByKind) {
  const struct {
    const char* name;
    CoPatchType type;
    CoPatchShape shape;
    float volume;
    std::int16_t F, S, P;
    bool medium;
    std::int16_t code;
    bool bs, bswall;
  } cases[] = {
      {"block", CoPatchType::Block, CoPatchShape::Cube, 1, 0, 0, 0, true, 0, false, false},
      {"blockwall", CoPatchType::BlockWall, CoPatchShape::Cube, 1, 0, 0, 0, true, 0, false, false},
      {"flow", CoPatchType::Flow, CoPatchShape::Cube, 1, 2, 0, 0, true, 2, false, false},
      {"porous", CoPatchType::Porous, CoPatchShape::Cube, 1, 1, 0, 3, true, 3073, false, false},
      {"struct", CoPatchType::Struct, CoPatchShape::Cube, 1, 0, 2, 0, true, 64, false, false},
      {"struct0", CoPatchType::Struct, CoPatchShape::Cube, 0, 0, 2, 0, false, -777, false, false},
      {"struct3d", CoPatchType::Struct, CoPatchShape::Body3D, 0, 0, 2, 0, true, 64, false, false},
      {"volume", CoPatchType::Volume, CoPatchShape::Cube, 1, 0, 0, 0, false, -777, false, false},
      {"surface", CoPatchType::Surface, CoPatchShape::Plate, 0, 0, 0, 0, false, -777, false, false},
      {"point", CoPatchType::Point, CoPatchShape::Point, 0, 0, 0, 0, false, -777, false, false},
      {"bs", CoPatchType::BS, CoPatchShape::Plate, 0, 0, 0, 0, false, -777, true, false},
      {"bswall", CoPatchType::BSWall, CoPatchShape::Plate, 0, 0, 0, 0, false, -777, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool flat = c.shape == CoPatchShape::Plate;
    CoPatch r = uspatch(c.name, c.type, c.shape, 1, 1, 1, 1, 1, flat ? 0 : 1, flat ? 3 : 0);
    r.Volume = c.volume;
    r.MatF = c.F;
    r.MatS = c.S;
    r.Model = c.P;
    const auto prepared = prepare({r}, {});
    const CoPatch& out = prepared.p.table[0];
    EXPECT_EQ(out.IsMediumPatch, c.medium);
    EXPECT_EQ(out.PatchMedium, c.code);
    EXPECT_EQ(out.IsBSPatch, c.bs);
    EXPECT_EQ(out.IsBSWallPatch, c.bswall);
  }
}

TEST(CousPrepare, IndexBoxes) {
  const float h = 0.5f;
  const struct {
    const char* name;
    CoPatch r;
    std::array<std::int32_t, 6> box;  // I1, I2, J1, J2, K1, K2
    int axis;                         // direction afterwards
    std::array<float, 2> x;           // XF, XL afterwards
  } cases[] = {
      {"volume",
       uspatch("v", CoPatchType::Volume, CoPatchShape::Cube, 1, 1.5f, 0, 2, 1, 4),
       {3, 6, 4, 5, 1, 8},
       0,
       {1, 3}},
      {"point",
       uspatch("p", CoPatchType::Point, CoPatchShape::Point, 1.2f, 0.7f, 3.9f, 0, 0, 0),
       {3, 3, 2, 2, 8, 8},
       0,
       {1.2f, 1.2f}},
      // a Surface collapses on its side of its direction
      {"surface+2",
       uspatch("s", CoPatchType::Surface, CoPatchShape::Plate, 1, 1, 1, 1, 1, 1, 2),
       {3, 4, 3, 3, 3, 4},
       2,
       {1, 2}},
      {"surface-2",
       uspatch("s", CoPatchType::Surface, CoPatchShape::Plate, 1, 1, 1, 1, 1, 1, -2),
       {3, 4, 4, 4, 3, 4},
       -2,
       {1, 2}},
      // a BS Plate over indices 3..5 of its normal axis keeps the last, and its plane moves
      // 0.399 of a cell inside that cell's low neighbour side
      {"bs over 3..5",
       uspatch("b", CoPatchType::BS, CoPatchShape::Plate, 1, 1, 1, 1.5f, 1, 1, 1),
       {5, 5, 3, 4, 3, 4},
       1,
       {2.5f - 0.399f * h, 2.5f - 0.399f * h}},
      // on the low X end with direction 1 it faces out of the domain and sits inside cell 1
      {"bs low end",
       uspatch("b", CoPatchType::BS, CoPatchShape::Plate, 0, 1, 1, 0, 1, 1, 1),
       {1, 1, 3, 4, 3, 4},
       -1,
       {0.399f * h, 0.399f * h}},
      {"bswall high end",
       uspatch("b", CoPatchType::BSWall, CoPatchShape::Plate, 4, 1, 1, 0, 1, 1, -1),
       {8, 8, 3, 4, 3, 4},
       1,
       {4 - 0.399f * h, 4 - 0.399f * h}},
      // an inner plate keeps its direction; it moves by the size of its first cell
      {"bs inner",
       uspatch("b", CoPatchType::BS, CoPatchShape::Plate, 2, 1, 1, 0, 1, 1, -1),
       {5, 4, 3, 4, 3, 4},
       -1,
       {2 + 0.399f * h, 2 + 0.399f * h}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prepared = prepare({c.r}, {});
    const CoPatch& out = prepared.p.table[0];
    EXPECT_EQ((std::array<std::int32_t, 6>{out.I1, out.I2, out.J1, out.J2, out.K1, out.K2}), c.box);
    EXPECT_EQ(out.Axis, c.axis);
    EXPECT_FLOAT_EQ(out.XF, c.x[0]);
    EXPECT_FLOAT_EQ(out.XL, c.x[1]);
  }
}

TEST(CousPrepare, BSPlateWithoutDirectionStops) {
  grid8();  // its stage lines before the finding
  for (CoPatchShape shape : {CoPatchShape::Plate, CoPatchShape::Body2D}) {
    const CoPatch r = uspatch("wall", CoPatchType::BSWall, shape, 1, 1, 1, 0, 1, 1, 0);
    EXPECT_EQ(cbtest::finding([&] { prepare({r}, {}); }), "C11 \"wall\"");
  }
  // a 3DBody has no direction to check
  const CoPatch r = uspatch("body", CoPatchType::BS, CoPatchShape::Body3D, 1, 1, 1, 1, 1, 1, 0);
  EXPECT_EQ(cbtest::finding([&] { prepare({r}, {}); }), "");
}

TEST(CousPrepare, CutGridNudgesBoundsOffTheGridLines) {
  const float h = 0.5f;
  const struct {
    const char* name;
    float lo, hi;
    std::int32_t i1, i2;
    float wantlo, wanthi;
  } cases[] = {
      {"near inner lines", 1 + 0.0004f * h, 3 - 0.0004f * h, 3, 6, 1 + 0.0005f * h,
       3 - 0.0005f * h},
      {"apart from them", 1 + 0.002f * h, 3 - 0.002f * h, 3, 6, 1 + 0.002f * h, 3 - 0.002f * h},
      {"on inner lines", 1, 3, 3, 6, 1 + 0.0005f * h, 3 - 0.0005f * h},
      {"near the ends", 0.0004f * h, 4 - 0.0009f * h, 1, 8, -0.0005f * h, 4 + 0.0005f * h},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float lo = c.lo, hi = c.hi;
    co::cousNudgePatchBounds(grid8(), 0, lo, hi, c.i1, c.i2);
    EXPECT_FLOAT_EQ(lo, c.wantlo);
    EXPECT_FLOAT_EQ(hi, c.wanthi);
  }
  // an axis of one fine cell takes the cell's faces
  const co::CousBaseGrid flat = cbtest::unitgrid(4, 4, 1, 1);
  float lo = 0.2f, hi = 0.7f;
  co::cousNudgePatchBounds(flat, 2, lo, hi, 1, 1);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 1.0f);

  // only Cube medium patches on the cut grid
  co::CousGridKeys cut;
  cut.IsCUTCELL = true;
  const std::vector<CoPatch> patches = {
      uspatch("flow", CoPatchType::Flow, CoPatchShape::Cube, 1, 1, 1, 2, 2, 2),
      uspatch("vol", CoPatchType::Volume, CoPatchShape::Cube, 1, 1, 1, 2, 2, 2)};
  const Prepared on = prepare(patches, cut);
  EXPECT_FLOAT_EQ(on.p.table[0].YF, 1 + 0.0005f * h);
  EXPECT_FLOAT_EQ(on.p.table[0].ZL, 3 - 0.0005f * h);
  EXPECT_EQ(on.p.table[1].YF, 1.0f);
  const Prepared off = prepare(patches, {});
  EXPECT_EQ(off.p.table[0].YF, 1.0f);
}

TEST(CousPrepare, LevelZonesOfVolumePatches) {
  co::CousGridKeys keys;
  keys.MaxLevel = 3;
  const co::CousBaseGrid g = cbtest::unitgrid(2, 2, 2, 3);  // fine cells of 0.125
  cf::SpeDatTables spe;
  for (const auto& [name, value] :
       std::vector<std::pair<std::string, std::int32_t>>{{"MINLEVEL.core", 5},
                                                         {"MINLEVEL.flow", 1},
                                                         {"MINLEVEL.shell", 2},
                                                         {"MINLEVEL.deep", -1}}) {
    spe.i.names.push_back(name);
    spe.i.values.push_back(value);
  }
  const std::vector<CoPatch> patches = {
      uspatch("core", CoPatchType::Volume, CoPatchShape::Cube, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f),
      uspatch("flow", CoPatchType::Flow, CoPatchShape::Cube, 0, 0, 0, 1, 1, 1),
      uspatch("plain", CoPatchType::Volume, CoPatchShape::Cube, 0, 0, 0, 1, 1, 1),
      uspatch("shell", CoPatchType::Volume, CoPatchShape::Cube, 0, 0, 0.25f, 2, 2, 0.25f),
      uspatch("deep", CoPatchType::Volume, CoPatchShape::Cube, 1, 1, 1, 1, 1, 1)};
  const Prepared r = prepare(patches, keys, spe, g);
  ASSERT_EQ(r.z.NoFixLevelZones, 3);
  const auto& zs = r.z.FixLevelZone;
  ASSERT_EQ(zs.size(), 3u);
  const struct {
    const char* name;
    std::array<std::int16_t, 7> rec;  // I1, I2, J1, J2, K1, K2, level
  } want[] = {{"core", {5, 8, 5, 8, 5, 8, 3}},
              {"shell", {1, 16, 1, 16, 3, 4, 2}},
              {"deep", {9, 16, 9, 16, 9, 16, -1}}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(zs[k].Name, want[k].name);
    EXPECT_EQ((std::array<std::int16_t, 7>{zs[k].I1, zs[k].I2, zs[k].J1, zs[k].J2, zs[k].K1,
                                           zs[k].K2, zs[k].MinLevel}),
              want[k].rec)
        << want[k].name;
  }
  // no item: no table
  const Prepared none = prepare(patches, keys, {}, g);
  EXPECT_EQ(none.z.NoFixLevelZones, 0);
  EXPECT_TRUE(none.z.FixLevelZone.empty());
}

}  // namespace
