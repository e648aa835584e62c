// The rays of the unstructured grid in-process: the rays of a Flow cube on the centre lines
// and on the node lines of the cut grid, the merges of volume and surface crossings with the
// clean-up, the scan switches and the kinds of grid, the listing lines, a record past its first
// capacities and past what it can count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compile/cousRAY.h"
#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uspatch.h"
#include "compile/tests/usrays.h"

namespace {

using cbtest::Cast;
using cbtest::cast;
using cbtest::contents;
using cbtest::Ray;
using co::CoCrossType;
using co::CoPatch;
using co::CoPatchShape;
using co::CoPatchType;
using co::RayCrossings;

constexpr CoCrossType V = CoCrossType::Volume;
constexpr CoCrossType BS = CoCrossType::BS;
constexpr CoCrossType BW = CoCrossType::BSWall;

using cbtest::uspatch;

// The domain [0, 1]^3 in 4 base cells along each axis (one cell of length 1 along the axes of
// flat), MaxLevel 1: fine lines every 0.125.
co::CousBaseGrid unitcube(const char* flat = "") {
  const auto axis = [flat](char a) {
    return std::string(flat).find(a) != std::string::npos
               ? std::vector<co::CoGridZone>{}
               : std::vector<co::CoGridZone>{cbtest::zone(1, 4, 1, 1)};
  };
  return cbtest::basegrid({axis('x'), axis('y'), axis('z')}, cbtest::levels(1));
}

TEST(CousRays, FlowCubeOnTheCentreLines) {
  Cast c;
  c.p.table = {uspatch("cube", CoPatchType::Flow, CoPatchShape::Cube, 0.25f, 0.25f, 0.25f, 0.5f,
                       0.5f, 0.5f)};
  cast(c, {}, unitcube());
  const Ray inside{{0.25f, 0.75f}, {V, V}, {1, 1}, {{0, 0}, {1, 1}, {0, 0}}};
  for (int dir = 0; dir < 3; ++dir) {
    const co::CousRayTable& t = co::cousRayFamily(c.r, dir);
    ASSERT_EQ(t.n1(), 9);
    ASSERT_EQ(t.n2(), 9);
    for (int b = 1; b <= 9; ++b)
      for (int a = 1; a <= 9; ++a) {
        SCOPED_TRACE(testing::Message() << "dir " << dir << " line " << a << ", " << b);
        if (a >= 3 && a <= 6 && b >= 3 && b <= 6)
          EXPECT_EQ(contents(t(a, b)), inside);
        else
          EXPECT_EQ(t(a, b).NoCross, -1);  // lines 9 (NF + 1) are never cast
      }
  }
}

TEST(CousRays, FlowCubeOnTheNodeLinesOfTheCutGrid) {
  Cast c;
  c.p.table = {uspatch("cube", CoPatchType::Flow, CoPatchShape::Cube, 0.25f, 0.25f, 0.25f, 0.5f,
                       0.5f, 0.5f)};
  co::CousGridKeys keys;
  keys.IsCUTCELL = true;
  cast(c, keys, unitcube());
  // the cube is moved 0.0005 of a cell inside its faces: node lines 3 and 7 on its faces miss it
  const float h = 0.125f;
  const Ray inside{
      {0.25f + 0.0005f * h, 0.75f - 0.0005f * h}, {V, V}, {1, 1}, {{0, 0}, {1, 1}, {0, 0}}};
  for (int dir = 0; dir < 3; ++dir) {
    const co::CousRayTable& t = co::cousRayFamily(c.r, dir);
    for (int b = 1; b <= 9; ++b)
      for (int a = 1; a <= 9; ++a) {
        SCOPED_TRACE(testing::Message() << "dir " << dir << " line " << a << ", " << b);
        if (a >= 4 && a <= 6 && b >= 4 && b <= 6)
          EXPECT_EQ(contents(t(a, b)), inside);
        else
          EXPECT_EQ(t(a, b).NoCross, -1);
      }
  }
}

// One object's crossings merged into a record: a volume pair (entry, exit) of patch `obj` with
// medium `m`, or a surface crossing of type `type`.
struct Add {
  bool volume;
  std::int16_t obj;
  float x1, x2;  // entry and exit; x1 alone for a surface
  std::int16_t m = 0;
  CoCrossType type = V;
};

Add vol(std::int16_t obj, std::int16_t m, float x1, float x2) {
  return {true, obj, x1, x2, m, V};
}
Add surf(std::int16_t obj, CoCrossType type, float x) {
  return {false, obj, x, 0, 0, type};
}

// The record after the merges (on a Block domain, NoBaseCross 4) and the clean-up.
Ray merged(const std::vector<Add>& adds) {
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CousRays r;
  r.rayx.allocate(1, 1);
  r.NoBaseCross = 4;
  r.PRPSDomain = 0;
  for (const Add& a : adds) {
    co::CousCurRay& c = r.CurRay;
    c.NoCross = 0;
    co::cousCurRayRoom(d, c, 2);
    if (a.volume) {
      co::cousCurRayAdd(c, a.x1, V, a.obj, 0, a.m, 0, a.obj);
      co::cousCurRayAdd(c, a.x2, V, a.obj, a.m, 0, a.obj, 0);
    } else {
      co::cousCurRayAdd(c, a.x1, a.type, a.obj, 0, 0, 0, 0);
    }
    co::cousAddCrossings(d, r, r.rayx, 1, 1, a.volume);
  }
  co::cousCleanRay(r.rayx(1, 1), 0);
  return contents(r.rayx(1, 1));
}

TEST(CousRays, MergesAndCleanUp) {
  const struct {
    const char* name;
    std::vector<Add> adds;
    Ray want;
  } cases[] = {
      {"volumes meeting at a point",
       {vol(1, 1, 0.25f, 0.5f), vol(2, 2, 0.5f, 0.75f)},
       {{0.25f, 0.5f, 0.75f}, {V, V, V}, {1, 1, 2}, {{0, 0}, {1, 1}, {2, 2}, {0, 0}}}},
      {"touching volumes of one medium",
       {vol(1, 1, 0.25f, 0.5f), vol(2, 1, 0.5f, 0.75f)},
       {{0.25f, 0.75f}, {V, V}, {1, 2}, {{0, 0}, {1, 2}, {0, 0}}}},
      {"B inside A of one medium",
       {vol(1, 1, 0.25f, 0.75f), vol(2, 1, 0.375f, 0.625f)},
       {{0.25f, 0.75f}, {V, V}, {1, 1}, {{0, 0}, {1, 1}, {0, 0}}}},
      {"B inside A of another medium",
       {vol(1, 1, 0.25f, 0.75f), vol(2, 2, 0.375f, 0.625f)},
       {{0.25f, 0.375f, 0.625f, 0.75f},
        {V, V, V, V},
        {1, 2, 2, 1},
        {{0, 0}, {1, 1}, {2, 2}, {1, 1}, {0, 0}}}},
      {"a pair inside a stretch of its own medium and object",
       {vol(1, 1, 0.25f, 0.75f), vol(1, 1, 0.375f, 0.625f)},
       {{0.25f, 0.75f}, {V, V}, {1, 1}, {{0, 0}, {1, 1}, {0, 0}}}},
      {"a pair on an existing pair",
       {vol(1, 1, 0.25f, 0.75f), vol(2, 2, 0.25f, 0.75f)},
       {{0.25f, 0.75f}, {V, V}, {2, 2}, {{0, 0}, {2, 2}, {0, 0}}}},
      {"a pair over a shorter one",
       {vol(1, 1, 0.25f, 0.375f), vol(2, 2, 0.125f, 0.75f)},
       {{0.125f, 0.75f}, {V, V}, {2, 2}, {{0, 0}, {2, 2}, {0, 0}}}},
      {"a pair before the first",
       {vol(1, 1, 0.5f, 0.75f), vol(2, 2, 0.125f, 0.25f)},
       {{0.125f, 0.25f, 0.5f, 0.75f},
        {V, V, V, V},
        {2, 2, 1, 1},
        {{0, 0}, {2, 2}, {0, 0}, {1, 1}, {0, 0}}}},
      {"a surface on a surface crossing",
       {vol(1, 1, 0.25f, 0.75f), surf(3, BW, 0.5f), surf(4, BS, 0.5f)},
       {{0.25f, 0.5f, 0.75f}, {V, BS, V}, {1, 4, 1}, {{0, 0}, {1, 1}, {1, 1}, {0, 0}}}},
      {"a surface on a volume crossing",
       {vol(1, 1, 0.25f, 0.75f), surf(3, BS, 0.75f)},
       {{0.25f, 0.75f, 0.75f}, {V, V, BS}, {1, 1, 3}, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}}},
      {"a surface before the first crossing",
       {vol(1, 1, 0.25f, 0.75f), surf(3, BW, 0.125f)},
       {{0.125f, 0.25f, 0.75f}, {BW, V, V}, {3, 1, 1}, {{0, 0}, {0, 0}, {1, 1}, {0, 0}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(merged(c.adds), c.want) << c.name;
}

TEST(CousRays, OpenAndDeleteCrossings) {
  RayCrossings rec;
  rec.NoCross = 2;
  rec.CrossPoints = {1, 2, 0, 0};
  rec.TypeCross = {V, V, V, V};
  rec.CrossObjID = {1, 2, 0, 0};
  rec.PRPS_Before = {10, 11, 12, 0, 0};
  rec.ObjID_Before = {20, 21, 22, 0, 0};
  co::cousOpenCrossings(2, 2, rec);
  ASSERT_EQ(rec.NoCross, 4);
  EXPECT_EQ(rec.CrossPoints[3], 2.0f);
  EXPECT_EQ(rec.CrossObjID[3], 2);
  EXPECT_EQ(rec.PRPS_Before[3], 11);  // the stretch before crossing 2 moved with it
  EXPECT_EQ(rec.PRPS_Before[4], 12);  // and the last stretch
  EXPECT_EQ(rec.PRPS_Before[0], 10);
  co::cousDeleteCrossing(1, rec);
  ASSERT_EQ(rec.NoCross, 3);
  EXPECT_EQ(rec.CrossPoints[2], 2.0f);
  EXPECT_EQ(rec.PRPS_Before[3], 12);  // the last stretch keeps its values
  EXPECT_EQ(rec.ObjID_Before[3], 22);
}

TEST(CousRays, ScanSwitchesAndKindsOfGrid) {
  const auto patches = [] {
    return std::vector<CoPatch>{uspatch("cube", CoPatchType::Flow, CoPatchShape::Cube, 0.25f, 0.25f,
                                        0.25f, 0.5f, 0.5f, 0.5f),
                                uspatch("ywall", CoPatchType::BSWall, CoPatchShape::Plate, 0.25f,
                                        0.5f, 0.25f, 0.5f, 0, 0.5f, 2),
                                uspatch("zwall", CoPatchType::BS, CoPatchShape::Plate, 0.25f, 0.25f,
                                        0.5f, 0.5f, 0.5f, 0, 3)};
  };
  // IsScanY off: no Y rays of the cube, the Y plate still cast along Y
  {
    Cast c;
    c.p.table = patches();
    co::CousGridKeys keys;
    keys.IsScanY = false;
    cast(c, keys, unitcube());
    EXPECT_EQ(c.console,
              (std::vector<std::string>{"C92 C138 ...", "C135 cube", "C137 cube", "C136 ywall",
                                        "C135 zwall", "C93 C138", "C92 C139 ...", "C93 C139"}));
    // the Y plate, moved 0.399 of a cell below its line, on the Y centre lines 3..6 x 3..6
    const Ray plate{{0.5f - 0.399f * 0.125f}, {BW}, {2}, {{0, 0}, {0, 0}}};
    EXPECT_EQ(contents(c.r.rayy(4, 5)), plate);
    EXPECT_EQ(c.r.rayy(2, 5).NoCross, -1);
    // the cube along X with the Z plate's crossing only on the Z rays
    EXPECT_EQ(contents(c.r.rayx(4, 4)).points, (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(contents(c.r.rayz(4, 4)).objs, (std::vector<std::int16_t>{1, 3, 1}));
  }
  // one base layer in Z: no Z table; the cube along X and Y, the Z plate nowhere
  {
    Cast c;
    c.p.table = patches();
    const co::CousBaseGrid g = unitcube("z");
    ASSERT_EQ(g.GridDim, co::CousGridDim::XY);
    cast(c, {}, g);
    EXPECT_FALSE(c.r.rayz.present());
    EXPECT_EQ(c.console,
              (std::vector<std::string>{"C92 C138 ...", "C136 cube", "C137 cube", "C136 ywall",
                                        "C93 C138", "C92 C139 ...", "C93 C139"}));
    co::cousFreeRays(c.r);
    EXPECT_FALSE(c.r.rayx.present());
    EXPECT_FALSE(c.r.rayy.present());
  }
  // one base cell in X, in Y: the tables of the other two directions
  for (const char* flat : {"x", "y"}) {
    Cast c;
    c.p.table = patches();
    cast(c, {}, unitcube(flat));
    EXPECT_EQ(c.r.rayx.present(), flat[0] != 'x') << flat;
    EXPECT_EQ(c.r.rayy.present(), flat[0] != 'y') << flat;
    EXPECT_TRUE(c.r.rayz.present()) << flat;
  }
}

TEST(CousRays, ALineThroughSixHundredBoxes) {
  // 1200 base cells of 1 along X, one cell along Y and Z; box k covers x 2k + 0.5 .. 2k + 1.5
  Cast c;
  for (int k = 0; k < 600; ++k)
    c.p.table.push_back(uspatch(std::string("b").append(std::to_string(k)), CoPatchType::Flow,
                                CoPatchShape::Cube, 2.0f * static_cast<float>(k) + 0.5f, 0, 0, 1, 1,
                                1));
  const co::CousBaseGrid g =
      cbtest::basegrid({{cbtest::zone(1200, 1200, 1, 1)}, {}, {}}, cbtest::levels(0));
  cast(c, {}, g);
  const RayCrossings& rec = c.r.rayx(1, 1);
  ASSERT_EQ(rec.NoCross, 1200);
  for (int k = 0; k < 600; ++k) {
    const std::size_t e = static_cast<std::size_t>(2 * k);
    EXPECT_EQ(rec.CrossPoints[e], 2.0f * static_cast<float>(k) + 0.5f);
    EXPECT_EQ(rec.CrossPoints[e + 1], 2.0f * static_cast<float>(k) + 1.5f);
    EXPECT_EQ(rec.CrossObjID[e], k + 1);
    EXPECT_EQ(rec.PRPS_Before[e], 0);
    EXPECT_EQ(rec.PRPS_Before[e + 1], 1);
    EXPECT_EQ(rec.ObjID_Before[e + 1], k + 1);
  }
  EXPECT_EQ(rec.PRPS_Before[1200], 0);
}

TEST(CousRays, ARecordStopsAtWhatItCanCount) {
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CousRays r;
  r.rayx.allocate(1, 1);
  RayCrossings& rec = r.rayx(1, 1);
  const std::size_t n = 32766;
  rec.NoCross = static_cast<std::int16_t>(n);
  rec.CrossPoints.assign(n + 1, 0.0f);
  for (std::size_t k = 0; k < n; ++k) rec.CrossPoints[k] = static_cast<float>(k);
  rec.TypeCross.assign(n + 1, V);
  rec.CrossObjID.assign(n + 1, 1);
  rec.PRPS_Before.assign(n + 2, 0);
  rec.ObjID_Before.assign(n + 2, 0);
  co::CousCurRay& c = r.CurRay;
  co::cousCurRayRoom(d, c, 2);
  co::cousCurRayAdd(c, 1e6f, V, 2, 0, 1, 0, 2);
  // one more fits
  EXPECT_EQ(cbtest::finding([&] { co::cousAddCrossings(d, r, r.rayx, 1, 1, false); }), "");
  EXPECT_EQ(rec.NoCross, 32767);
  EXPECT_EQ(cbtest::finding([&] { co::cousAddCrossings(d, r, r.rayx, 1, 1, false); }),
            "C68 Ray Properties");
  EXPECT_EQ(rec.NoCross, 32767);
}

}  // namespace
