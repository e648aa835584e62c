// Crossing moves of the cut grid: snapping onto grid lines, the rays through a snapped node,
// the moves at the ends of the domain, and the debug print of the rays of one cell.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "compile/coIO.h"
#include "compile/coPOLYHED.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CoCrossType;
using co::CousBaseGrid;
using co::CousRays;
using co::RayCrossings;

constexpr int kTop = 1;  // MaxLevel of the fixtures: the fine lines are level 1

// One axis from its fine line coordinates. Level 0 holds values no fine line has, so that a
// read of the wrong level shows.
void setAxis(co::CousLevelArray& f, co::CousLevelArray& l, co::CousLevelArray& d,
             const std::vector<float>& lines) {
  const int n = static_cast<int>(lines.size()) - 1;
  f.allocate(n + 1, kTop);
  l.allocate(n, kTop);
  d.allocate(n, kTop);
  for (int k = 1; k <= n + 1; ++k) {
    f(k, 0) = -7.0f;
    f(k, kTop) = lines[static_cast<std::size_t>(k - 1)];
  }
  for (int k = 1; k <= n; ++k) {
    l(k, 0) = d(k, 0) = -7.0f;
    l(k, kTop) = lines[static_cast<std::size_t>(k)];
    d(k, kTop) = l(k, kTop) - f(k, kTop);
  }
}

CousBaseGrid gridOf(const std::vector<float>& x, const std::vector<float>& y,
                    const std::vector<float>& z) {
  CousBaseGrid g;
  g.NFX = static_cast<int>(x.size()) - 1;
  g.NFY = static_cast<int>(y.size()) - 1;
  g.NFZ = static_cast<int>(z.size()) - 1;
  setAxis(g.axf, g.axl, g.adx, x);
  setAxis(g.ayf, g.ayl, g.ady, y);
  setAxis(g.azf, g.azl, g.adz, z);
  return g;
}

// Allocates the families (true: present) with one record per grid line pair.
CousRays raysOf(const CousBaseGrid& g, bool x, bool y, bool z) {
  CousRays r;
  if (x) r.rayx.allocate(g.NFY + 1, g.NFZ + 1);
  if (y) r.rayy.allocate(g.NFZ + 1, g.NFX + 1);
  if (z) r.rayz.allocate(g.NFX + 1, g.NFY + 1);
  return r;
}

// A ray with the crossings (volume boundaries unless types says otherwise).
RayCrossings rayOf(const std::vector<float>& points, const std::vector<CoCrossType>& types = {}) {
  RayCrossings r;
  const std::size_t n = points.size();
  r.NoCross = static_cast<std::int16_t>(n);
  r.CrossPoints = points;
  r.TypeCross = types.empty() ? std::vector<CoCrossType>(n, CoCrossType::Volume) : types;
  r.CrossObjID.assign(n, 1);
  r.ObjID_Before.assign(n + 1, 0);
  r.PRPS_Before.assign(n + 1, 1);
  return r;
}

TEST(CoSnapToGridLine, FractionOfTheCellDecides) {
  const CousBaseGrid g = gridOf({0, 1, 2, 3, 4}, {0, 1, 3, 4}, {0, 1, 1, 2});
  struct Case {
    int dir;
    float x, cri;
    int node;
    float snapped;
  };
  const Case cases[] = {
      {0, 1.05f, 0.1f, 2, 1.0f},  // fraction 0.05: the cell's lower line
      {0, 1.95f, 0.1f, 3, 2.0f},  // 0.95: its upper line
      {0, 1.5f, 0.1f, 0, 0},      // 0.5 stays
      {0, 1.0005f, 0.1f, 0, 0},   // within 0.001 of the line: left alone
      {0, 1.9995f, 0.1f, 0, 0},
      {0, 0.05f, 0.1f, 1, 0.0f},  // the first line is a line like the others
      {0, 3.95f, 0.1f, 5, 4.0f},  // and the last
      {0, 0.0f, 0.1f, 0, 0},      // at or beyond the ends: not snapped
      {0, -0.05f, 0.1f, 0, 0},
      {0, 4.0f, 0.1f, 0, 0},
      {0, 1.5f, 0.5f, 2, 1.0f},  // with CriFracEdge 0.5 the middle goes down
      {0, 2.15f, 0.2f, 3, 2.0f},
      {1, 1.15f, 0.1f, 2, 1.0f},  // fraction of the cell's own width: 0.075 of 2
      {1, 1.3f, 0.1f, 0, 0},      // 0.15 of 2
      {1, 2.85f, 0.1f, 3, 3.0f},
      {2, 1.0f, 0.1f, 0, 0},      // on a cell of no width: not snapped, and no endless search
      {2, 1.05f, 0.1f, 3, 1.0f},  // 0.05 into the cell after it: onto its lower line
  };
  for (const auto& c : cases) {
    float snapped = -99.0f;
    const int node = co::coSnapToGridLine(c.x, co::cousFineLines(g, c.dir), c.cri, snapped);
    EXPECT_EQ(node, c.node) << "dir " << c.dir << " x " << c.x;
    if (c.node != 0) {
      EXPECT_FLOAT_EQ(snapped, c.snapped) << "dir " << c.dir << " x " << c.x;
    }
  }
}

TEST(CoMoveBoundaryCrossings, EndCrossingsGoJustOutsideTheDomain) {
  // X cells 0.5, 1.5, 2 wide: the low end moves by 0.05, the high end by 0.2.
  const CousBaseGrid g = gridOf({0, 0.5f, 2, 4}, {0, 1}, {0, 1});
  struct Case {
    const char* name;
    RayCrossings ray;
    std::vector<float> after;
  };
  const std::vector<Case> cases = {
      {"both ends", rayOf({0.04f, 1.0f, 3.9f}), {-0.05f, 1.0f, 4.2f}},
      {"outside but near", rayOf({-0.03f, 4.1f}), {-0.05f, 4.2f}},
      {"far enough", rayOf({0.06f, 3.7f}), {0.06f, 3.7f}},
      {"surfaces stay",
       rayOf({0.04f, 3.9f}, {CoCrossType::BS, CoCrossType::BSWall}),
       {0.04f, 3.9f}},
      {"one crossing", rayOf({0.01f}), {-0.05f}},
      {"only the first and last",
       rayOf({0.01f, 0.02f, 3.95f, 3.96f}),
       {-0.05f, 0.02f, 3.95f, 4.2f}},
  };
  for (const auto& c : cases) {
    CousRays r = raysOf(g, true, false, false);
    r.rayx(2, 1) = c.ray;
    r.rayx(1, 2).NoCross = 0;  // empty records are passed over
    co::coMoveBoundaryCrossings(r, g);
    ASSERT_EQ(r.rayx(2, 1).CrossPoints.size(), c.after.size()) << c.name;
    for (std::size_t k = 0; k < c.after.size(); ++k)
      EXPECT_FLOAT_EQ(r.rayx(2, 1).CrossPoints[k], c.after[k]) << c.name << " crossing " << k + 1;
  }
}

TEST(CoMoveBoundaryCrossings, EachFamilyUsesItsOwnAxis) {
  const CousBaseGrid g = gridOf({0, 1}, {0, 2, 4}, {10, 10.5f, 20});
  CousRays r = raysOf(g, true, true, true);
  r.rayx(1, 1) = rayOf({0.05f, 0.95f});   // X cell 1 wide
  r.rayy(1, 1) = rayOf({0.15f, 3.85f});   // Y cells 2 wide
  r.rayz(2, 2) = rayOf({10.04f, 19.5f});  // Z: 0.5 at the low end, 9.5 at the high end
  co::coMoveBoundaryCrossings(r, g);
  EXPECT_FLOAT_EQ(r.rayx(1, 1).CrossPoints[0], -0.1f);
  EXPECT_FLOAT_EQ(r.rayx(1, 1).CrossPoints[1], 1.1f);
  EXPECT_FLOAT_EQ(r.rayy(1, 1).CrossPoints[0], -0.2f);
  EXPECT_FLOAT_EQ(r.rayy(1, 1).CrossPoints[1], 4.2f);
  EXPECT_FLOAT_EQ(r.rayz(2, 2).CrossPoints[0], 9.95f);
  EXPECT_FLOAT_EQ(r.rayz(2, 2).CrossPoints[1], 20.95f);
}

TEST(CoSnapRayCrossings, CrossingsNearALineSnapAndAreCounted) {
  const CousBaseGrid g = gridOf({0, 1, 2, 3, 4}, {0, 1, 2}, {0, 1, 2});
  CousRays r = raysOf(g, true, false, false);
  r.rayx(1, 1) = rayOf({1.05f});
  r.rayx(2, 1) = rayOf({1.95f});
  r.rayx(3, 1) = rayOf({1.5f});
  r.rayx(1, 2) = rayOf({1.0005f});
  r.rayx(2, 2) = rayOf({1.05f}, {CoCrossType::BS});
  r.rayx(3, 3) = rayOf({0.5f, 2.96f, 3.5f});
  EXPECT_EQ(co::coSnapRayCrossings(r, g, 0.1f), 3);
  EXPECT_EQ(r.rayx(1, 1).CrossPoints, std::vector<float>{1.0f});
  EXPECT_EQ(r.rayx(2, 1).CrossPoints, std::vector<float>{2.0f});
  EXPECT_EQ(r.rayx(3, 1).CrossPoints, std::vector<float>{1.5f});
  EXPECT_EQ(r.rayx(1, 2).CrossPoints, std::vector<float>{1.0005f});
  EXPECT_EQ(r.rayx(2, 2).CrossPoints, std::vector<float>{1.05f});
  EXPECT_EQ(r.rayx(3, 3).CrossPoints, (std::vector<float>{0.5f, 3.0f, 3.5f}));
}

// A crossing snapped onto a node pulls the volume-boundary crossings of the rays of the other
// two directions through that node onto it, when they lie within the width of the cell next
// to the node on their side. Rays through other nodes keep theirs.
TEST(CoSnapRayCrossings, RaysThroughTheSnappedNodeFollow) {
  const CousBaseGrid g = gridOf({0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3});
  struct At {
    int dir, a, b;  // the axis (0-2) and the record of the ray
  };
  struct Case {
    const char* name;
    At snap;            // ray with the crossing 1.05, snapped onto its line 2
    At low, high;       // rays through the node whose own line lies at 0 and at 2
    At decoy1, decoy2;  // rays with the same crossings through other nodes
  };
  // The node of an X ray (iy, iz) snapped at X line 2 is (2, iy, iz): it lies on the Y ray
  // (iz, 2) and the Z ray (2, iy); likewise for the other directions.
  const Case cases[] = {
      {"X ray (1,3)", {0, 1, 3}, {1, 3, 2}, {2, 2, 1}, {1, 2, 3}, {2, 1, 2}},
      {"Y ray (1,3)", {1, 1, 3}, {2, 3, 2}, {0, 2, 1}, {2, 2, 3}, {0, 1, 2}},
      {"Z ray (1,3)", {2, 1, 3}, {0, 3, 2}, {1, 2, 1}, {0, 2, 3}, {1, 1, 2}},
  };
  const auto ray = [](CousRays& r, At at) -> RayCrossings& {
    return co::cousRayFamily(r, at.dir)(at.a, at.b);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool withall : {true, false}) {
      CousRays r = raysOf(g, true, true, true);
      if (!withall) co::cousRayFamily(r, c.high.dir) = co::CousRayTable{};
      ray(r, c.snap) = rayOf({1.05f});
      // line at 0: the crossing 0.3 lies in the first cell, the surface crossing stays
      ray(r, c.low) = rayOf({0.3f, 0.5f}, {CoCrossType::Volume, CoCrossType::BS});
      ray(r, c.decoy1) = rayOf({0.3f, 0.5f}, {CoCrossType::Volume, CoCrossType::BS});
      // line at 2: 2.4 lies 0.4 above it, 0.7 lies more than a cell below it
      if (withall) {  // the family of `high` and `decoy2`
        ray(r, c.high) = rayOf({0.7f, 2.4f});
        ray(r, c.decoy2) = rayOf({0.7f, 2.4f});
      }

      EXPECT_EQ(co::coSnapRayCrossings(r, g, 0.1f), withall ? 3 : 2);
      EXPECT_EQ(ray(r, c.snap).CrossPoints, std::vector<float>{1.0f});
      EXPECT_EQ(ray(r, c.low).CrossPoints, (std::vector<float>{0.0f, 0.5f}));
      EXPECT_EQ(ray(r, c.decoy1).CrossPoints, (std::vector<float>{0.3f, 0.5f}));
      if (withall) {
        EXPECT_EQ(ray(r, c.high).CrossPoints, (std::vector<float>{0.7f, 2.0f}));
        EXPECT_EQ(ray(r, c.decoy2).CrossPoints, (std::vector<float>{0.7f, 2.4f}));
      }
    }
  }
}

TEST(CoSnapRayCrossings, AdjacentCellWidthOnEachSide) {
  // Y cells 1, 2, 1 wide: around Y line 2 (at 1) a crossing may lie 1 below or 2 above.
  const CousBaseGrid g = gridOf({0, 1, 2}, {0, 1, 3, 4}, {0, 1});
  CousRays r = raysOf(g, true, true, false);
  r.rayx(2, 1) = rayOf({1.05f});                    // snaps to X line 2 at node (2, 2, 1)
  r.rayy(1, 2) = rayOf({0.05f, 0.5f, 2.5f, 3.5f});  // the Y ray through it
  EXPECT_EQ(co::coSnapRayCrossings(r, g, 0.1f), 3 + 1);
  // 0.05 and 0.5 lie less than 1 below, 2.5 less than 2 above: moved; 3.5 lies 2.5 above
  EXPECT_EQ(r.rayy(1, 2).CrossPoints, (std::vector<float>{1.0f, 1.0f, 1.0f, 3.5f}));
}

// A diagnostics state with the catalogue texts "C<N>", the listing and the grid debug log
// open on files of a temporary folder.
struct StageFiles {
  kvtest::TempDir dir;
  co::CoDiag d;
  std::string listing = (dir.path() / "case.kclst").string();
  std::string log = (dir.path() / "case.log").string();
  explicit StageFiles(bool withlog) {
    co::coInitIO(d);
    d.msgs.compiler.assign(201, "");
    for (int n = 1; n <= 200; ++n)
      d.msgs.compiler[static_cast<std::size_t>(n)] = kvtest::numbered('C', n);
    EXPECT_TRUE(co::coOpenTextUnit(d, co::kSlotListing, listing, true));
    if (withlog) {
      EXPECT_TRUE(co::coOpenTextUnit(d, co::kSlotDebugLog, log, true));
    }
  }
  std::vector<std::string> lines(const std::string& path) {
    co::coCloseUnit(d, co::kSlotListing);
    co::coCloseUnit(d, co::kSlotDebugLog);
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

TEST(CoMoveRayCrossings, StageMovesCountsAndLists) {
  const CousBaseGrid g = gridOf({0, 1, 2, 3, 4}, {0, 1, 2}, {0, 1, 2});
  struct Case {
    const char* name;
    bool cut;
    float cri;
    int moved;
    std::vector<float> after;
  };
  const Case cases[] = {
      {"snapping", true, 0.1f, 1, {-0.1f, 1.0f, 4.1f}},  // the end moves are not counted
      {"CriFracEdge below 0.001", true, 0.0001f, 0, {-0.1f, 1.05f, 4.1f}},
      {"no cut cells", false, 0.1f, 0, {0.05f, 1.05f, 3.95f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StageFiles f(true);
    CousRays r = raysOf(g, true, false, false);
    r.rayx(1, 1) = rayOf({0.05f, 1.05f, 3.95f});
    co::CousGridKeys keys;
    keys.IsCUTCELL = c.cut;
    keys.CriFracEdge = c.cri;
    keys.DbgCutCell = true;  // no print
    keys.iDbgIX = keys.iDbgIY = keys.iDbgIZ = 1;
    EXPECT_EQ(co::coMoveRayCrossings(f.d, r, g, keys), c.moved);
    ASSERT_EQ(r.rayx(1, 1).CrossPoints.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(r.rayx(1, 1).CrossPoints[k], c.after[k]) << "crossing " << k + 1;
    EXPECT_TRUE(f.lines(f.log).empty());
    const std::vector<std::string> listing = f.lines(f.listing);
    if (!c.cut) {
      EXPECT_TRUE(listing.empty());
      continue;
    }
    // stage start (message 92, the stage's title 149), the count, stage end (93)
    ASSERT_EQ(listing.size(), 5u);
    EXPECT_EQ(listing[0], " ");
    EXPECT_EQ(listing[1], "C92 C149 ...");
    EXPECT_EQ(listing[2], "No. of moving intersections=" + std::to_string(c.moved));
    EXPECT_EQ(listing[3].rfind("C93 C149, time=", 0), 0u) << listing[3];
    EXPECT_EQ(listing[4], "");
  }
}

TEST(CoMoveRayCrossings, DebugCellPrintedBeforeAndAfter) {
  const CousBaseGrid g = gridOf({0, 1, 2, 3, 4}, {0, 1, 2}, {0, 1, 2});
  const auto run = [&](bool withlog, int ix, bool dbgcutcell) {
    StageFiles f(withlog);
    CousRays r = raysOf(g, true, false, false);
    r.rayx(1, 1) = rayOf({0.05f, 1.05f, 3.95f});
    co::CousGridKeys keys;
    keys.IsCUTCELL = true;
    keys.DbgCutCell = dbgcutcell;
    keys.iDbgIX = ix;
    keys.iDbgIY = keys.iDbgIZ = 1;
    EXPECT_EQ(co::coMoveRayCrossings(f.d, r, g, keys), 1);
    return f.lines(f.log);
  };
  const std::vector<std::string> log = run(true, 1, false);
  const std::vector<std::string> wanted = {
      " ***usPrintRaysOfCells:Before Moving",
      "    (iy,iz).....:    5.0000E-02   1.0500E+00   3.9500E+00",
      " ***usPrintRaysOfCells:After Moving",
      "    (iy,iz).....:   -1.0000E-01   1.0000E+00   4.1000E+00",
  };
  std::size_t next = 0;
  for (const auto& l : log)
    if (next < wanted.size() && l == wanted[next]) ++next;
  EXPECT_EQ(next, wanted.size()) << "the lines in this order";

  EXPECT_TRUE(run(true, 0, false).empty());   // debug cell outside the grid
  EXPECT_TRUE(run(true, 1, true).empty());    // DbgCutCell: no print
  EXPECT_TRUE(run(false, 1, false).empty());  // no debug log: the moves go on without it
}

// The rays of cell (1, 1, 1) of a grid with rays along X and Y only. The X ray (iy, iz) has 12
// crossings, so each of its lists continues on a second line; the others are empty, absent,
// or short.
//
// testdata/poly/rays_of_cell.txt was written by hand from the print's formats, not produced
// by this code: (a,3I6) gives three 6-column integers; 1P e13.4 one digit before the point
// and 4 decimals, right-aligned in 13 columns; 10i5 5 columns per integer; f13.4 4 decimals
// in 13 columns. With 12 crossings each labelled line holds 9 values and the continuation
// line (4 blanks first) the rest: crossings 10-12, stretches 10-13.
TEST(UsPrintRaysOfCells, MatchesTheGoldenFile) {
  const CousBaseGrid g = gridOf({0, 0.5f, 1}, {0, 1, 2}, {0, 2});
  CousRays r = raysOf(g, true, true, false);
  RayCrossings& twelve = r.rayx(1, 1);
  twelve =
      rayOf({0.05f, 0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0.35f, 0.40f, 0.45f, 0.50f, 0.55f, 0.60f});
  for (int k = 0; k < 13; ++k) {
    twelve.PRPS_Before[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(1001 + k);
    twelve.ObjID_Before[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(k);
    if (k < 12) twelve.CrossObjID[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(21 + k);
  }
  r.rayx(2, 1).NoCross = 0;  // (iy+1,iz): empty; (iy+1,iz+1) stays absent (-1)
  RayCrossings& two = r.rayx(1, 2);
  two = rayOf({0.125f, 0.375f});
  two.PRPS_Before = {-999, 5, 0};
  two.ObjID_Before = {0, 3, 0};
  two.CrossObjID = {3, 3};
  RayCrossings& one = r.rayy(1, 1);
  one = rayOf({1.5f});
  one.PRPS_Before = {33, 1};
  one.ObjID_Before = {2, 0};
  one.CrossObjID = {2};

  co::CoLines log;
  co::usPrintRaysOfCells(&log, "Before Moving   ", 1, 1, 1, r, g);
  std::ifstream in(std::string(KV_TESTDATA) + "/poly/rays_of_cell.txt");
  ASSERT_TRUE(in) << "golden file";
  std::vector<std::string> golden;
  for (std::string l; std::getline(in, l);) golden.push_back(l);
  EXPECT_EQ(log, golden);
}

TEST(UsPrintRaysOfCells, SilentOutsideTheGridOrWithoutTheLog) {
  const CousBaseGrid g = gridOf({0, 1, 2}, {0, 1}, {0, 1});
  CousRays r = raysOf(g, true, true, true);
  r.rayx(1, 1) = rayOf({0.5f});
  co::CoLines log;
  for (const auto& at : std::vector<std::array<int, 3>>{
           {0, 1, 1}, {3, 1, 1}, {1, 0, 1}, {1, 2, 1}, {1, 1, 0}, {1, 1, 2}})
    co::usPrintRaysOfCells(&log, "t", at[0], at[1], at[2], r, g);
  EXPECT_TRUE(log.empty());
  co::usPrintRaysOfCells(nullptr, "t", 1, 1, 1, r, g);  // no log: nothing to write to
  co::usPrintRaysOfCells(&log, "t", 2, 1, 1, r, g);     // the last cell is inside
  EXPECT_FALSE(log.empty());
}

}  // namespace
