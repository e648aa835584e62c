// The cut pass on hand-made rays and edge tables: the edges of one direction (tolerance band,
// midpoint rule, media of one kind, two interface crossings, touching surfaces), the
// whole-or-cut decision, the vertex states, the kinds of the parts, every fallback of the cut
// of one cell, the record that cannot be had and the open leaf that no rule settles.
#include "compile/coCutPass.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CoCrossType;
using co::CutInfo;
using co::RayCrossings;
using Lines = std::vector<std::string>;

constexpr std::int16_t kFlow = 1, kFlow2 = 2, kSolid = 32;

// A ray of crossings at x (kind and object of each) between the stretches of media m (one more
// than the crossings; volume objects 0).
RayCrossings ray(const std::vector<float>& x, const std::vector<std::int16_t>& m,
                 CoCrossType type = CoCrossType::Volume, std::int16_t obj = 1) {
  RayCrossings r;
  r.NoCross = static_cast<std::int16_t>(x.size());
  r.CrossPoints = x;
  r.PRPS_Before = m;
  r.ObjID_Before.assign(m.size(), 0);
  r.TypeCross.assign(x.size(), type);
  r.CrossObjID.assign(x.size(), obj);
  return r;
}

// One unit cell (1, 1, 1) of a grid of one cell at the finest level 0, with the rays along its
// twelve edges (four per direction, each table 2 x 2) and a single-leaf octree that is open.
struct OneCell {
  co::CousBaseGrid g = cbtest::unitgrid(1, 1, 1, 0);
  co::CousGridKeys keys;
  co::CousRays r;
  co::CoPatches p;
  co::CousOctree t;
  co::CousRefineState w;
  co::CoDiag d;

  OneCell() {
    keys.MaxLevel = 0;
    for (int dir = 0; dir < 3; ++dir) co::cousRayFamily(r, dir).allocate(2, 2);
    r.IsCUTCELL = true;
    r.PRPSDomain = kFlow;
    cbtest::testdiag(d);
    co::cousCreateCoarseCells(t, d, g, {}, co::kPRPSOpen);
  }
  // The ray along edge e (1-4) of direction dir (0-2).
  RayCrossings& edge(int dir, int e) {
    constexpr int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    return co::cousRayFamily(r, dir)(1 + steps[e - 1][0], 1 + steps[e - 1][1]);
  }
  // The edge intersections of one direction, from a reset table.
  co::CousRayAnswer edges(int dir, int& u) {
    w.cut.Edges = CutInfo{};
    w.cut.IsCutFound = 0;
    return co::coEdgeIntersections(w.cut, d, keys, r, g, 1, 1, 1, dir, u);
  }
  const CutInfo& table() const { return w.cut.Edges; }
};

std::int16_t before(const CutInfo& c, int dir, int e) {
  return co::coEdgeValue(c.PRPS_Before, dir, e);
}
std::int16_t after(const CutInfo& c, int dir, int e) {
  return co::coEdgeValue(c.PRPS_After, dir, e);
}

// ---- the edges of one direction ---------------------------------------------------------------

TEST(CoEdgeIntersections, ToleranceBandAtTheEdgeEnds) {
  // t = 1e-4 of the unit edge: a crossing at a - t lies before the edge, one at a - t/2 on it
  OneCell c;
  const float t = 1e-4f;
  c.edge(0, 1) = ray({0.0f - t}, {kFlow, kSolid});
  c.edge(0, 2) = ray({0.0f - t / 2}, {kFlow, kSolid});
  c.edge(0, 3) = ray({1.0f + t}, {kFlow, kSolid});
  c.edge(0, 4) = ray({1.0f + t / 2}, {kFlow, kSolid});
  int u = 0;
  c.edges(0, u);
  const CutInfo& e = c.table();
  EXPECT_EQ(e.frac(0, 1), co::kNoCrossing);
  EXPECT_EQ(before(e, 0, 1), kSolid);  // the whole edge after the crossing
  EXPECT_EQ(after(e, 0, 1), kSolid);
  EXPECT_LT(e.frac(0, 2), 0.0f);
  EXPECT_GT(e.frac(0, 2), -1e-4f);
  EXPECT_EQ(before(e, 0, 2), kFlow);
  EXPECT_EQ(after(e, 0, 2), kSolid);
  EXPECT_EQ(co::coEdgeValue(e.ObjCross, 0, 2), 1);
  EXPECT_EQ(e.frac(0, 3), co::kNoCrossing);
  EXPECT_EQ(before(e, 0, 3), kFlow);  // the whole edge before the crossing
  EXPECT_GT(e.frac(0, 4), 1.0f);
  EXPECT_EQ(c.w.cut.IsCutFound, 1);
}

TEST(CoEdgeIntersections, MediaOfOneKindMeetWithoutInterface) {
  // flow 1 to flow 2 on every direction: the side of the edge's middle, no cut
  for (int dir = 0; dir < 3; ++dir) {
    OneCell c;
    c.edge(dir, 1) = ray({0.3f}, {kFlow, kFlow2});
    c.edge(dir, 2) = ray({0.7f}, {kFlow, kFlow2});
    c.edge(dir, 3) = ray({-0.5f, 0.5f, 1.5f}, {kSolid, kFlow, kFlow2, kSolid});
    int u = 0;
    c.edges(dir, u);
    const CutInfo& e = c.table();
    EXPECT_EQ(c.w.cut.IsCutFound, 0) << dir;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(e.frac(dir, k), co::kNoCrossing) << dir << k;
    EXPECT_EQ(before(e, dir, 1), kFlow) << dir;  // 0.3: before the middle
    EXPECT_EQ(after(e, dir, 1), kFlow) << dir;
    EXPECT_EQ(before(e, dir, 2), kFlow2) << dir;  // 0.7: beyond it
    EXPECT_EQ(before(e, dir, 3), kFlow) << dir;   // 0.5 is not beyond the middle
    EXPECT_EQ(before(e, dir, 4), 0) << dir;       // no crossing: as reset
  }
}

TEST(CoEdgeIntersections, TwoInterfaceCrossingsOnOneEdge) {
  kvtest::TempDir dir;
  OneCell c;
  co::coInitIO(c.d);
  cbtest::testdiag(c.d);
  ASSERT_TRUE(co::coOpenTextUnit(c.d, co::kSlotDebugLog, dir.root() + "t.log", true));
  c.keys.DbgCutCell = true;
  c.edge(1, 3) = ray({0.25f, 0.625f}, {kSolid, kFlow, kSolid});
  int u = 0;
  c.edges(1, u);
  co::coCloseUnit(c.d, co::kSlotDebugLog);
  const CutInfo& e = c.table();
  EXPECT_EQ(e.frac(1, 3), co::kNoCrossing);
  EXPECT_EQ(before(e, 1, 3), kSolid);  // the medium before the first
  EXPECT_EQ(after(e, 1, 3), kSolid);
  EXPECT_EQ(c.w.cut.IsCutFound, 1);
  EXPECT_EQ(kvtest::readlines(dir.root() + "t.log"),
            (Lines{"", " ========== More Intersections ==================",
                   " Cell ix,iy,iz =    1    1    1", " scaDIR, iEDGE =  2  3",
                   "#..Frac...Prps_before...Prps_after", "  1   0.250      32      1",
                   "  2   0.625       1     32"}));
}

TEST(CoEdgeIntersections, KindOneSurfaceTouchingTheCell) {
  // a boundary between two flow media crosses the cell: touching 2 of 4 rays is uncertain,
  // 3 of 4 certain; the cell's centre (0.5) lies beyond the mean crossing
  for (const int rays : {1, 2, 3, 4}) {
    OneCell c;
    for (int e = 1; e <= rays; ++e) c.edge(2, e) = ray({0.2f + 0.05f * e}, {kFlow, kFlow2});
    int u = -1;
    const co::CousRayAnswer a = c.edges(2, u);
    EXPECT_EQ(u, rays < 3 ? 1 : 0) << rays;
    EXPECT_EQ(a.PRPS, kFlow2) << rays;
    EXPECT_TRUE(a.Kind[2]) << rays;
    EXPECT_EQ(a.KindObj[2], 1) << rays;
  }
  // beyond the centre the low side answers
  OneCell c;
  c.edge(2, 2) = ray({0.8f}, {kFlow, kFlow2});
  int u = -1;
  EXPECT_EQ(c.edges(2, u).PRPS, kFlow);
  EXPECT_EQ(u, 1);
  // nothing on the edges: medium -888, uncertainty 2
  OneCell n;
  n.edge(0, 1) = ray({-3.0f}, {kFlow, kSolid});
  const co::CousRayAnswer none = n.edges(0, u);
  EXPECT_EQ(none.PRPS, co::kPRPSNothingFound);
  EXPECT_EQ(u, 2);
}

TEST(CoEdgeIntersections, SurfaceCrossingPairsAMediumWithTheOtherSidesObject) {
  // a BS surface touching the cell at 0.3: the high side (the centre's) is the medium after
  // with the volume object before, as the ray scan pairs them
  OneCell c;
  RayCrossings s = ray({0.3f}, {kFlow, kFlow2}, CoCrossType::BS, 7);
  s.ObjID_Before = {4, 5};
  c.edge(0, 2) = s;
  int u = -1;
  const co::CousRayAnswer a = c.edges(0, u);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(a.PRPS, kFlow2);
  EXPECT_EQ(a.ObjVOL, 4);
  EXPECT_TRUE(a.Kind[1]);
  EXPECT_EQ(a.KindObj[1], 7);
  EXPECT_EQ(c.w.cut.IsCutFound, 0);
  EXPECT_EQ(before(c.table(), 0, 2), kFlow);  // the edge takes the stretch before it
}

// ---- whole or cut -------------------------------------------------------------------------

struct Edge {
  int dir, e;
  float frac;
  std::int16_t before, after, obj = 1;
};

// An edge table: every edge uncut in the medium m, then the edges given.
CutInfo edgetable(const std::vector<Edge>& edges, std::int16_t m = kFlow) {
  CutInfo c;
  for (auto* side : {&c.PRPS_Before, &c.PRPS_After})
    for (auto& row : *side) row.fill(m);
  for (const Edge& x : edges) {
    c.frac(x.dir, x.e) = x.frac;
    co::coEdgeValue(c.PRPS_Before, x.dir, x.e) = x.before;
    co::coEdgeValue(c.PRPS_After, x.dir, x.e) = x.after;
    co::coEdgeValue(c.ObjVOL_Before, x.dir, x.e) = static_cast<std::int16_t>(x.before + 100);
    co::coEdgeValue(c.ObjVOL_After, x.dir, x.e) = static_cast<std::int16_t>(x.after + 100);
    co::coEdgeValue(c.ObjCross, x.dir, x.e) = x.frac < 2 ? x.obj : std::int16_t{0};
  }
  return c;
}

TEST(CoWholeCellMedium, Table) {
  const float none = co::kNoCrossing, start = 0.0005f, end = 0.9995f;
  const struct {
    const char* name;
    std::vector<Edge> edges;
    bool whole;
    std::int16_t m, v, obj;
  } cases[] = {
      // one or two cut edges: the majority of the uncut edges (9 solid, 1 or 2 flow)
      {"one cut", {{0, 1, 0.5f, kFlow, kSolid, 5}}, true, kFlow, 0, 5},
      {"two cut, solid majority",
       {{0, 1, 0.5f, kFlow, kSolid, 5},
        {1, 1, 0.5f, kFlow, kSolid, 6},
        {0, 2, none, kSolid, kSolid},
        {0, 3, none, kSolid, kSolid},
        {0, 4, none, kSolid, kSolid},
        {1, 2, none, kSolid, kSolid},
        {1, 3, none, kSolid, kSolid},
        {1, 4, none, kSolid, kSolid}},
       true,
       kSolid,
       132,
       5},
      // a surface in a face: the medium on its far side
      {"four at their start",
       {{2, 1, start, kSolid, kFlow, 4},
        {2, 2, start, kSolid, kFlow, 4},
        {2, 3, start, kSolid, kFlow, 4},
        {2, 4, -0.00005f, kSolid, kFlow, 4}},
       true,
       kFlow,
       101,
       4},
      {"four at their end",
       {{1, 1, end, kSolid, kFlow},
        {1, 2, end, kSolid, kFlow},
        {1, 3, 1.00005f, kSolid, kFlow},
        {1, 4, end, kSolid, kFlow}},
       true,
       kSolid,
       132,
       1},
      // three cut edges otherwise: cut; the object crossing most edges
      {"three cut",
       {{0, 1, 0.5f, kFlow, kSolid, 5},
        {1, 1, 0.5f, kFlow, kSolid, 7},
        {2, 1, 0.5f, kFlow, kSolid, 7}},
       false,
       0,
       0,
       7},
      {"three at their start",
       {{0, 1, start, kSolid, kFlow, 5},
        {0, 2, start, kSolid, kFlow, 7},
        {0, 3, start, kSolid, kFlow, 5}},
       false,
       0,
       0,
       5},
  };
  for (const auto& c : cases) {
    co::CoCutPass s;
    s.Edges = edgetable(c.edges);
    std::int16_t m = -1, v = -1, obj = -1;
    EXPECT_EQ(co::coWholeCellMedium(s, {true, true, true}, m, v, obj), c.whole) << c.name;
    EXPECT_EQ(obj, c.obj) << c.name;
    if (!c.whole) continue;
    EXPECT_EQ(m, c.m) << c.name;
    EXPECT_EQ(v, c.v) << c.name;
  }
}

// ---- vertex states --------------------------------------------------------------------------

TEST(CoSetNodesState, StatesAndCutPoints) {
  // cell 2 of two cells of width 2 along X: X edges from 2 to 4
  const co::CousBaseGrid g =
      cbtest::basegrid({{cbtest::zone(4, 2, 1, 1)}, {}, {}}, cbtest::levels(0));
  CutInfo r = edgetable({{0, 1, 0.25f, kFlow, kSolid},
                         {0, 2, -0.0005f, kFlow, kSolid},
                         {0, 3, 0.9995f, kFlow, kSolid},
                         {1, 1, co::kNoCrossing, kSolid, kSolid},
                         {2, 1, co::kNoCrossing, kFlow, kFlow}});
  r.PRPS_SUNNY = kFlow;
  r.PRPS_DARK = kSolid;
  co::coSetNodesState(r, g, 2, 1, 1, 0, true);
  EXPECT_EQ(r.state(1), co::kStateSunny);
  EXPECT_EQ(r.state(2), co::kStateDark);
  EXPECT_EQ(r.state(9), co::kStateCut);
  EXPECT_FLOAT_EQ(r.EdgeXYZ[0], 2.5f);   // Frac x width + low
  EXPECT_EQ(r.state(4), co::kStateCut);  // |Frac| < 0.001: the corner on the surface
  EXPECT_EQ(r.state(11), co::kStateNone);
  EXPECT_EQ(r.EdgeXYZ[2], 0.0f);
  EXPECT_EQ(r.state(7), co::kStateCut);  // at the far corner
  EXPECT_EQ(r.state(15), co::kStateNone);
  // corner 1 is sunny along X, dark along Y: contradictory; Z sets it again
  co::coSetNodesState(r, g, 2, 1, 1, 1, true);
  EXPECT_EQ(r.state(1), co::kStateUnknown);
  EXPECT_EQ(r.state(4), co::kStateCut);  // a surface point stays
  co::coSetNodesState(r, g, 2, 1, 1, 2, true);
  EXPECT_EQ(r.state(1), co::kStateSunny);
  // a direction without rays: its edge points are no vertices
  CutInfo q = edgetable({});
  for (int p : {17, 18, 19, 20}) q.state(p) = co::kStateCut;
  co::coSetNodesState(q, g, 2, 1, 1, 2, false);
  for (int p : {17, 18, 19, 20}) EXPECT_EQ(q.state(p), co::kStateNone) << p;
  for (int v = 1; v <= 8; ++v) EXPECT_EQ(q.state(v), co::kStateUnknown) << v;
}

// ---- kinds of the parts ---------------------------------------------------------------------

TEST(SetTypeCutCells, KindsAndCounters) {
  const struct {
    std::vector<int> sides;  // vertex counts of the side polygons (0 none)
    int cut;                 // of the cut face
    co::CoCellKind kind;
    std::int32_t co::CoCutPass::*counter;
  } cases[] = {
      {{3, 3, 3, 0, 0, 0}, 3, co::CoCellKind::Tetra, &co::CoCutPass::No_TETRA_CUT_CELL},
      {{3, 3, 4, 4, 0, 0}, 4, co::CoCellKind::Wedge, &co::CoCutPass::No_WEDGE},
      {{4, 4, 4, 4, 4, 0}, 4, co::CoCellKind::Hexa, &co::CoCutPass::No_HEXAHEDRON},
      {{3, 3, 3, 4, 0, 0}, 3, co::CoCellKind::Pyramid, &co::CoCutPass::No_PYRAMID},
      {{4, 0, 0, 0, 0, 0}, 4, co::CoCellKind::Degenerate, &co::CoCutPass::No_UNKNOW_CUT_CELL},
      {{0, 0, 0, 0, 0, 0}, 5, co::CoCellKind::Degenerate, &co::CoCutPass::No_UNKNOW_CUT_CELL},
      {{5, 4, 4, 3, 3, 0}, 5, co::CoCellKind::Polyhedron, &co::CoCutPass::No_POLYHEDRON},
      {{3, 3, 3, 3, 0, 0}, 5, co::CoCellKind::Polyhedron, &co::CoCutPass::No_POLYHEDRON},
  };
  for (const auto& c : cases) {
    co::CoCutPass s;
    std::array<co::CoSidePolygon, 6> sides{};
    for (std::size_t f = 0; f < 6; ++f)
      for (int k = 1; k <= c.sides[f]; ++k) sides[f].append(k);
    co::CoCutPolygon cut;
    for (int k = 1; k <= c.cut; ++k) cut.append(k);
    EXPECT_EQ(co::SetTypeCutCells(s, sides, cut), c.kind) << static_cast<int>(c.kind);
    EXPECT_EQ(s.*c.counter, 1) << static_cast<int>(c.kind);
    EXPECT_EQ(s.No_TETRA_CUT_CELL + s.No_WEDGE + s.No_HEXAHEDRON + s.No_PYRAMID +
                  s.No_UNKNOW_CUT_CELL + s.No_POLYHEDRON,
              1)
        << static_cast<int>(c.kind);
  }
}

// ---- the fallbacks of the cut of one cell ----------------------------------------------------

// Rays that give the edge table: a crossing at Frac of a cut edge, a crossing far before an
// uncut edge.
void raysof(OneCell& c, const std::vector<Edge>& edges) {
  for (int dir = 0; dir < 3; ++dir)
    for (int e = 1; e <= 4; ++e) c.edge(dir, e) = ray({-5.0f}, {kSolid, kFlow});
  for (const Edge& x : edges)
    c.edge(x.dir, x.e) =
        x.frac < 2 ? ray({x.frac}, {x.before, x.after}) : ray({-5.0f}, {kFlow, x.before});
}

struct Fallback {
  const char* name;
  int model;  // iPrepareCutModel
  std::vector<Edge> edges;
  std::string trace;
  std::int16_t medium;
  bool pyramid = false;
};

void PrintTo(const Fallback& f, std::ostream* os) {
  *os << f.name;
}

class CoCutOneCellFallback : public testing::TestWithParam<Fallback> {};

TEST_P(CoCutOneCellFallback, EndsWholeOnItsSide) {
  const Fallback& f = GetParam();
  kvtest::TempDir dir;
  OneCell c;
  co::coInitIO(c.d);
  cbtest::testdiag(c.d);
  ASSERT_TRUE(co::coOpenTextUnit(c.d, co::kSlotDebugLog, dir.root() + "t.log", true));
  c.keys.iPrepareCutModel = f.model;
  c.keys.iDbgIX = c.keys.iDbgIY = c.keys.iDbgIZ = 1;
  raysof(c, f.edges);
  co::cousForEachLeaf(c.t, [&](std::int32_t leaf) {
    co::coClassifyCell(c.d, c.keys, c.g, c.p, c.r, c.t, c.w, leaf, true);
  });
  co::coCloseUnit(c.d, co::kSlotDebugLog);
  EXPECT_EQ(c.w.cut.NoCutToWhole, 1);
  EXPECT_EQ(c.w.cut.NoCutCells, 0);
  EXPECT_EQ(c.w.NoUnknowCell, 0);
  EXPECT_EQ(c.w.cut.No_PYRAMID, f.pyramid ? 1 : 0);
  const co::ARCell& a = c.t.at(1);
  EXPECT_EQ(a.PRPS, f.medium);
  EXPECT_EQ(a.CutInfo, 0);
  EXPECT_TRUE(c.t.CutInfos.empty());
  EXPECT_EQ(a.ObjCross, 1);  // OBJ_CUT: the one object of the crossings
  const Lines log = kvtest::readlines(dir.root() + "t.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), f.trace);
}

// Tables found to end at each step; media 1 (flow, sunny) and 32 (solid, dark).
const float kS = 0.0005f, kE = 0.9995f, kM = 0.5f, kN = co::kNoCrossing;
const Fallback kFallbacks[] = {
    {"TestNodesState_sunny",
     2,
     {{0, 2, kM, kFlow, kSolid},
      {0, 3, kM, kFlow, kSolid},
      {1, 3, kN, kSolid, kSolid},
      {1, 4, kS, kFlow, kSolid},
      {2, 4, kS, kFlow, kSolid}},
     "******* TestNodesState: GO to SUNNY WHOLE CELL!",
     kFlow},
    {"TestNodesState_dark",
     2,
     {{0, 1, kM, kSolid, kFlow},
      {1, 1, kE, kSolid, kFlow},
      {1, 3, kM, kFlow, kSolid},
      {1, 4, kN, kSolid, kSolid},
      {2, 1, kN, kSolid, kSolid},
      {2, 3, kN, kSolid, kSolid},
      {2, 4, kN, kSolid, kSolid}},
     "******* TestNodesState: GO to DARK WHOLE CELL!",
     kSolid},
    {"OneFaceIntersection_sunny",
     2,
     {{0, 2, kM, kSolid, kFlow},
      {0, 3, kE, kFlow, kSolid},
      {0, 4, kS, kFlow, kSolid},
      {1, 1, kN, kSolid, kSolid},
      {1, 2, kN, kSolid, kSolid},
      {1, 3, kS, kFlow, kSolid},
      {2, 4, kS, kSolid, kFlow}},
     "******* OneFaceIntersection: GO to SUNNY WHOLE CELL!",
     kFlow},
    {"OneFaceIntersection_dark",
     1,
     {{0, 1, kN, kSolid, kSolid},
      {0, 2, kM, kFlow, kSolid},
      {0, 3, kS, kFlow, kSolid},
      {0, 4, kS, kFlow, kSolid},
      {1, 1, kN, kSolid, kSolid},
      {1, 2, kN, kSolid, kSolid},
      {1, 4, kN, kSolid, kSolid},
      {2, 1, kN, kSolid, kSolid},
      {2, 2, kN, kSolid, kSolid},
      {2, 3, kS, kFlow, kSolid},
      {2, 4, kS, kSolid, kFlow}},
     "******* OneFaceIntersection: GO to DARK WHOLE CELL!",
     kSolid},
    {"SetUsualFace_dark",
     1,
     {{0, 1, kN, kSolid, kSolid},
      {0, 3, kS, kFlow, kSolid},
      {1, 1, kM, kFlow, kSolid},
      {1, 3, kN, kSolid, kSolid},
      {1, 4, kM, kFlow, kSolid},
      {2, 1, kM, kSolid, kFlow},
      {2, 2, kM, kSolid, kFlow},
      {2, 3, kN, kSolid, kSolid},
      {2, 4, kN, kSolid, kSolid}},
     "******* SetUsualFace: GO to DARK WHOLE CELL!",
     kSolid},
    {"SetCutFace_sunny",
     1,
     {{0, 1, kE, kFlow, kSolid},
      {0, 2, kN, kSolid, kSolid},
      {0, 4, kM, kSolid, kFlow},
      {1, 1, kM, kSolid, kFlow},
      {1, 2, kS, kFlow, kSolid},
      {1, 3, kN, kSolid, kSolid},
      {2, 1, kN, kSolid, kSolid},
      {2, 3, kN, kSolid, kSolid}},
     "******* SetCutFace: GO to SUNNY WHOLE CELL!",
     kFlow},
    {"SetCutFace_dark",
     2,
     {{0, 2, kM, kFlow, kSolid},
      {0, 3, kN, kSolid, kSolid},
      {0, 4, kM, kSolid, kFlow},
      {1, 1, kE, kFlow, kSolid},
      {1, 2, kM, kSolid, kFlow},
      {1, 3, kN, kSolid, kSolid},
      {1, 4, kN, kSolid, kSolid},
      {2, 1, kS, kFlow, kSolid},
      {2, 2, kN, kSolid, kSolid},
      {2, 3, kN, kSolid, kSolid}},
     "******* SetCutFace: GO to DARK WHOLE CELL!",
     kSolid},
    {"TestEdge_sunny",
     2,
     {{0, 1, kN, kSolid, kSolid},
      {0, 2, kN, kSolid, kSolid},
      {0, 3, kS, kSolid, kFlow},
      {0, 4, kM, kFlow, kSolid},
      {2, 3, kM, kSolid, kFlow},
      {2, 4, kS, kSolid, kFlow}},
     "******* TestEdge: GO to SUNNY WHOLE CELL!",
     kFlow},
    {"TestEdge_dark",
     2,
     {{0, 1, kM, kFlow, kSolid},
      {0, 2, kN, kSolid, kSolid},
      {0, 4, kS, kFlow, kSolid},
      {1, 2, kS, kFlow, kSolid},
      {1, 3, kN, kSolid, kSolid},
      {1, 4, kN, kSolid, kSolid},
      {2, 1, kS, kFlow, kSolid},
      {2, 2, kN, kSolid, kSolid},
      {2, 3, kS, kFlow, kSolid}},
     "******* TestEdge: GO to DARK WHOLE CELL!",
     kSolid},
    {"Pyramid_sunny_part",
     1,
     {{0, 1, kE, kFlow, kSolid},
      {0, 2, kE, kFlow, kSolid},
      {0, 3, kS, kFlow, kSolid},
      {0, 4, kE, kSolid, kFlow},
      {1, 1, kS, kSolid, kFlow},
      {1, 2, kM, kSolid, kFlow},
      {1, 4, kM, kSolid, kFlow},
      {2, 1, kS, kFlow, kSolid},
      {2, 2, kM, kFlow, kSolid},
      {2, 4, kM, kFlow, kSolid}},
     "******* SetTypeCutCells(Sunny): GO to DARK WHOLE CELL!",
     kSolid,
     true},
    {"Pyramid_dark_part",
     1,
     {{0, 1, kE, kFlow, kSolid},
      {0, 2, kE, kFlow, kSolid},
      {0, 3, kE, kFlow, kSolid},
      {0, 4, kM, kSolid, kFlow},
      {1, 1, kN, kSolid, kSolid},
      {1, 2, kM, kSolid, kFlow},
      {1, 3, kE, kFlow, kSolid},
      {1, 4, kM, kFlow, kSolid},
      {2, 1, kM, kFlow, kSolid},
      {2, 2, kE, kSolid, kFlow},
      {2, 3, kM, kSolid, kFlow}},
     "******* SetTypeCutCells(Dark): GO to SUNNY WHOLE CELL!",
     kFlow,
     true},
};

INSTANTIATE_TEST_SUITE_P(Steps, CoCutOneCellFallback, testing::ValuesIn(kFallbacks),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- the traces of the cut ------------------------------------------------------------------

// The plane x = 0.5 across the four X edges of the one cell: flow before it, solid after.
const std::vector<Edge> kPlaneX{{0, 1, kM, kFlow, kSolid},  {0, 2, kM, kFlow, kSolid},
                                {0, 3, kM, kFlow, kSolid},  {0, 4, kM, kFlow, kSolid},
                                {1, 3, kN, kSolid, kSolid}, {1, 4, kN, kSolid, kSolid},
                                {2, 2, kN, kSolid, kSolid}, {2, 3, kN, kSolid, kSolid}};

// Classifies the one cell with its traces in t.log of the folder; the lines of the log.
Lines classified(OneCell& c, const kvtest::TempDir& dir) {
  co::coInitIO(c.d);
  cbtest::testdiag(c.d);
  EXPECT_TRUE(co::coOpenTextUnit(c.d, co::kSlotDebugLog, dir.root() + "t.log", true));
  co::cousForEachLeaf(c.t, [&](std::int32_t leaf) {
    co::coClassifyCell(c.d, c.keys, c.g, c.p, c.r, c.t, c.w, leaf, false);
  });
  co::coCloseUnit(c.d, co::kSlotDebugLog);
  return kvtest::readlines(dir.root() + "t.log");
}

TEST(CoCutOneCell, EveryCutCellTraced) {
  // DbgAllCutCell: the cell, its states as a table, the kinds of its parts
  kvtest::TempDir dir;
  OneCell c;
  c.keys.DbgCutCell = c.keys.DbgAllCutCell = true;
  raysof(c, kPlaneX);
  EXPECT_EQ(classified(c, dir),
            (Lines{"", " ========= ARCell%CutInfo =====================",
                   " ix,iy,iz =      1     1     1", " ----- NodesState ------ ",
                   " in=  1 S  D  D  S ", " in=  5 S  D  D  S ", " in=  9 *  .  *  . ",
                   " in= 13 *  .  *  . ", " in= 17 .  .  .  . ", " Type of SUNNY CELL : HexaHedron",
                   " Type of DARK  CELL : HexaHedron"}));
  EXPECT_EQ(c.t.at(1).CutInfo, 1);
}

TEST(CoCutOneCell, AFailedCutIsTracedOnItsSecondTry) {
  // DbgCutCell alone: a cut that holds is silent; a failed one is cut again with its traces,
  // and counted once
  kvtest::TempDir ok;
  OneCell c;
  c.keys.DbgCutCell = true;
  raysof(c, kPlaneX);
  EXPECT_EQ(classified(c, ok), Lines{});
  kvtest::TempDir failed;
  OneCell f;
  f.keys.DbgCutCell = true;
  raysof(f, kFallbacks[0].edges);
  const Lines log = classified(f, failed);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(Lines(log.begin(), log.begin() + 3),
            (Lines{"", " ========= ARCell%CutInfo =====================",
                   " ix,iy,iz =      1     1     1"}));
  for (auto l = log.begin() + 3; l + 1 != log.end(); ++l)
    EXPECT_EQ(l->rfind(" Error::TestNodesState: unknow vertex iPH=", 0), 0u) << *l;
  EXPECT_EQ(log.back(), "******* TestNodesState: GO to SUNNY WHOLE CELL!");
  EXPECT_EQ(f.w.cut.NoCutToWhole, 1);
  EXPECT_EQ(f.w.cut.NoCutCells, 0);
  EXPECT_EQ(f.t.at(1).PRPS, kFlow);
}

// ---- the record that cannot be had, the leaf no rule settles ---------------------------------

TEST(CoCutOneCell, NoRoomForTheRecordIsFatal) {
  OneCell c;
  // a plane at x = 0.5 cuts the four X edges
  raysof(c, {{0, 1, kM, kFlow, kSolid},
             {0, 2, kM, kFlow, kSolid},
             {0, 3, kM, kFlow, kSolid},
             {0, 4, kM, kFlow, kSolid},
             {1, 3, kN, kSolid, kSolid},
             {1, 4, kN, kSolid, kSolid},
             {2, 2, kN, kSolid, kSolid},
             {2, 3, kN, kSolid, kSolid}});
  c.t.MaxCutInfos = 0;
  const auto classify = [&] {
    co::cousForEachLeaf(c.t, [&](std::int32_t leaf) {
      co::coClassifyCell(c.d, c.keys, c.g, c.p, c.r, c.t, c.w, leaf, false);
    });
  };
  EXPECT_EQ(cbtest::finding(classify), "C68 ARCells.CutInfo");
  // with room the cell is cut: two hexahedra, the flow part sunny
  OneCell ok;
  ok.r = c.r;
  ok.keys = c.keys;
  co::cousForEachLeaf(ok.t, [&](std::int32_t leaf) {
    co::coClassifyCell(ok.d, ok.keys, ok.g, ok.p, ok.r, ok.t, ok.w, leaf, false);
  });
  ASSERT_EQ(ok.t.at(1).CutInfo, 1);
  EXPECT_EQ(ok.w.cut.NoCutCells, 1);
  EXPECT_EQ(ok.w.cut.No_HEXAHEDRON, 2);
  EXPECT_EQ(ok.w.cut.No_CUT_SUMPOINT, 4);
  const CutInfo& r = ok.t.CutInfos[0];
  EXPECT_EQ(r.TypeSunny, co::CoCellKind::Hexa);
  EXPECT_EQ(r.TypeDark, co::CoCellKind::Hexa);
  EXPECT_EQ(r.PRPS_SUNNY, kFlow);
  EXPECT_EQ(r.PRPS_DARK, kSolid);
  // keys of the corners and the cut points, none of the uncut edges
  const std::int64_t sy = ok.g.KeyStrideY, sz = ok.g.KeyStrideZ;
  EXPECT_EQ(r.Point[0], 1);
  EXPECT_EQ(r.Point[6], 1 + 2 + 2 * sy + 2 * sz);
  EXPECT_EQ(r.Point[8], 1 + 1);  // 9: the middle of edge 1-2
  EXPECT_EQ(r.Point[9], 0);      // 10: no cut on edge 2-3
  EXPECT_EQ(ok.t.at(1).ObjCross, 1);
}

TEST(CoClassifyCell, AnOpenCoarseLeafWithoutPlateIsAWarning) {
  kvtest::TempDir dir;
  co::CoDiag d;
  co::coInitIO(d);
  cbtest::testdiag(d);
  ASSERT_TRUE(co::coOpenTextUnit(d, co::kSlotListing, dir.root() + "t.kclst", true));
  // a leaf of level 0 below MaxLevel 1, open, with no object in its slots
  co::CousGridKeys keys;
  keys.MaxLevel = 1;
  const co::CousBaseGrid g = cbtest::unitgrid(1, 1, 1, 1);
  co::CousRays r;
  co::CoPatches p;
  co::CousOctree t;
  co::CousRefineState w;
  co::cousCreateCoarseCells(t, d, g, {}, co::kPRPSOpen);
  co::cousForEachLeaf(
      t, [&](std::int32_t leaf) { co::coClassifyCell(d, keys, g, p, r, t, w, leaf, false); });
  EXPECT_EQ(t.at(1).PRPS, co::kPRPSOpen);
  EXPECT_EQ(w.NoUnknowPlate, 1);
  testing::internal::CaptureStdout();
  co::cousReportOpenCells(d, w);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "!WARNING: No. Unknow Plate/In/Out PRPS =1\n"
            " : !WARNING: No. Unknow Plate/In/Out PRPS =1\n");
  EXPECT_EQ(d.retcode, 2);
  co::coCloseUnit(d, co::kSlotListing);
  EXPECT_EQ(kvtest::readlines(dir.root() + "t.kclst"),
            (Lines{"!WARNING: No. Unknow Plate/In/Out PRPS =1",
                   "Warning:  : !WARNING: No. Unknow Plate/In/Out PRPS =1"}));
}

}  // namespace
