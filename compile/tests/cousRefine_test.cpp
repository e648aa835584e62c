// The octree refinement in-process: the hole threshold on hand-built trees of each kind of grid,
// the level limits of BS and BS(Wall) plates with the medium beyond the plate, the double mark
// of a cell crossed by a volume boundary and a wall, grids without any crossing, the choice of
// the medium of a coarse cell from its rays, a sphere refined to the finest level around its
// surface with the level jump held to one, and the warnings of leaves left open; the vote by
// the ray ends against the plain vote on drawn rays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "compile/cousREFI.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/stlbox.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uspatch.h"
#include "compile/tests/usrays.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::ARCell;
using co::CoPatchShape;
using co::CoPatchType;
using co::CousOctree;

const co::CousCutPass kNoCut{.coNumberCutCell = [](std::int32_t) {}, .coCollectCutNodes = [] {}};

// A refinement in-process: the patches and rays, the base grid, the settings and what the
// refinement makes.
struct Refined {
  cbtest::Cast c;
  co::CousBaseGrid g;
  co::CousGridKeys keys;
  co::CousLevelZones z;
  CousOctree t;
  co::CousGrid grid;
  co::CousRefineState w;
};

// nx x ny x nz unit base cells, MaxLevel levels, the other settings at their defaults.
Refined setup(int nx, int ny, int nz, int MaxLevel, std::vector<co::CoPatch> patches = {}) {
  Refined x;
  x.g = cbtest::unitgrid(nx, ny, nz, MaxLevel);
  x.keys.MaxLevel = MaxLevel;
  x.c.p.table = std::move(patches);
  return x;
}

// Casts the rays over a domain of the medium and refines.
void refine(Refined& x, std::int16_t PRPSDomain) {
  co::CoDiag d;
  cbtest::testdiag(d);
  cbtest::cast(x.c, d, x.keys, x.g, "", PRPSDomain);
  testing::internal::CaptureStdout();
  co::cousRefineCells(d, x.keys, x.g, {}, false, x.z, x.c.p, x.c.r, x.t, x.grid, x.w, kNoCut);
  testing::internal::GetCapturedStdout();
}

// A diagnostics state of the test catalogue writing its listing t.kclst into the folder.
bool withlisting(co::CoDiag& d, const kvtest::TempDir& dir) {
  co::coInitIO(d);
  cbtest::testdiag(d);
  return co::coOpenTextUnit(d, co::kSlotListing, dir.root() + "t.kclst", true);
}

std::vector<std::int32_t> leaves(CousOctree& t) {
  std::vector<std::int32_t> l;
  co::cousForEachLeaf(t, [&](std::int32_t c) { l.push_back(c); });
  return l;
}

// ---- the hole threshold -----------------------------------------------------------------------

// A tree of 3 x 3 x nz base cells whose centre cell (2, 2, z 2 or 1) has the neighbours across
// the faces split; whether HOLE marks the centre.
bool hole(int nz, bool IsNoRefZ, std::vector<int> faces) {
  const co::CousBaseGrid g = cbtest::unitgrid(3, 3, nz, 1, IsNoRefZ);
  CousOctree t;
  co::CoDiag d;
  cbtest::testdiag(d);
  co::cousCreateCoarseCells(t, d, g, {}, 1);
  const std::int32_t centre = nz == 3 ? 5 + 9 : 5;  // Y runs fastest: (2, 2, z) is 5 + 9 (z - 1)
  for (const int f : faces) {
    const std::int32_t n = co::arGetOneNeighb(t, g, centre, f);
    EXPECT_NE(n, 0) << f;
    co::cousAddChildren(t, d, g, n);
  }
  co::CousRefineState w;
  co::cousMarkHole(t, g, w, centre);
  EXPECT_EQ(w.NoNeedSplit, t.at(centre).NeedSplit);
  return t.at(centre).NeedSplit == 1;
}

TEST(CousRefine, HoleNeedsFourFinerNeighboursInThreeDimensions) {
  EXPECT_TRUE(hole(3, false, {1, 2, 3, 4}));
  EXPECT_TRUE(hole(3, false, {1, 3, 5, 6}));
  EXPECT_FALSE(hole(3, false, {1, 2, 3}));
  EXPECT_FALSE(hole(3, false, {}));
  // cells split into four: three suffice
  EXPECT_TRUE(hole(3, true, {1, 2, 3}));
  EXPECT_FALSE(hole(3, true, {1, 2}));
  EXPECT_TRUE(hole(1, false, {1, 2, 4}));
  EXPECT_FALSE(hole(1, false, {1, 2}));
}

// ---- plates -------------------------------------------------------------------------------------

// 6^3 unit base cells in a Flow domain: a solid box [1, 5]^3 (patch 1), whose boundary crosses
// the two outer layers of base cells, and a plate of the type normal to X at x = 3.3 over
// y, z in [2.5, 3.5] (patch 2), which crosses the four base cells x 3..4, y and z 2..4.
Refined plates(CoPatchType type, int MaxLevel, int BSLevel, int BSWallLevel) {
  co::CoPatch box =
      cbtest::uspatch("box", CoPatchType::Struct, CoPatchShape::Cube, 1, 1, 1, 4, 4, 4);
  box.MatS = 1;
  box.Volume = box.SX * box.SY * box.SZ;
  Refined x = setup(
      6, 6, 6, MaxLevel,
      {box, cbtest::uspatch("plate", type, CoPatchShape::Plate, 3.3f, 2.5f, 2.5f, 0, 1, 1, 1)});
  x.keys.NoLayers = 0;
  x.keys.BSLevel = BSLevel;
  x.keys.BSWallLevel = BSWallLevel;
  refine(x, 1);
  return x;
}

TEST(CousRefine, PlatesStopAtTheirLevelAndTakeTheMediumBeyond) {
  const std::int16_t solid = co::cousEncodeMedium(0, 1, 0);
  const struct {
    CoPatchType type;
    int MaxLevel, BSLevel, BSWallLevel;
    int level;  // of every leaf the plate crosses
  } cases[] = {
      {CoPatchType::BS, 1, 0, 1, 0},     {CoPatchType::BS, 2, 1, 0, 1},
      {CoPatchType::BSWall, 1, 1, 0, 0}, {CoPatchType::BSWall, 2, 0, 1, 1},
      {CoPatchType::BS, 1, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.type) << " MaxLevel " << c.MaxLevel << " BSLevel "
                 << c.BSLevel << " BSWallLevel " << c.BSWallLevel);
    Refined x = plates(c.type, c.MaxLevel, c.BSLevel, c.BSWallLevel);
    int crossed = 0;
    for (const std::int32_t l : leaves(x.t)) {
      const ARCell& a = x.t.at(l);
      if (a.ObjSlot[0] != 2) continue;
      ++crossed;
      EXPECT_EQ(a.Lev, c.level) << a.IX << " " << a.IY << " " << a.IZ;
      // the solid box's medium and object beyond the plate
      EXPECT_EQ(a.PRPS, solid);
      EXPECT_EQ(a.ObjVOL, 1);
    }
    // the plate's unit square over 2 x 2 cells of level 0 or 1
    EXPECT_EQ(crossed, 4);
    EXPECT_EQ(x.w.NoUnknowPlate + x.w.NoUnknowCell, 0);
  }
}

TEST(CousRefine, AVolumeBoundaryAndAWallMarkACellTwice) {
  // a solid box over the whole domain of 2^3 cells, a wall across the first cell
  co::CoPatch box =
      cbtest::uspatch("box", CoPatchType::Struct, CoPatchShape::Cube, 0, 0, 0, 2, 2, 2);
  box.MatS = 1;
  box.Volume = box.SX * box.SY * box.SZ;
  for (const int BSWallLevel : {1, 0}) {
    Refined x = setup(2, 2, 2, 2,
                      {box, cbtest::uspatch("wall", CoPatchType::BSWall, CoPatchShape::Plate, 0.3f,
                                            0, 0, 0, 1, 1, 1)});
    x.keys.BSWallLevel = BSWallLevel;
    co::CoDiag d;
    cbtest::testdiag(d);
    cbtest::cast(x.c, d, x.keys, x.g, "", 1);
    co::cousCreateCoarseCells(x.t, d, x.g, {}, 1);
    for (const std::int32_t c : {1, 2}) {
      x.w.NoNeedSplit = 0;
      co::cousMarkCut(x.t, x.c.r, x.g, x.keys, x.z, x.w, c);
      EXPECT_EQ(x.w.NoNeedSplit, c == 1 ? 1 + BSWallLevel : 1) << c << " " << BSWallLevel;
      EXPECT_EQ(x.t.at(c).NeedSplit, 1);
      EXPECT_EQ(x.t.at(c).PRPS, co::kPRPSOpen);
      EXPECT_EQ(x.t.at(c).ObjCross, 1);
    }
    EXPECT_EQ(x.t.at(1).ObjSlot, (std::array<std::int16_t, 3>{2, 0, 0}));
  }
}

// ---- grids without crossings ------------------------------------------------------------------

TEST(CousRefine, WithoutCrossingsEveryCellHasTheDomainsMedium) {
  for (const std::int16_t PRPSDomain : {std::int16_t{1}, std::int16_t{0}}) {
    SCOPED_TRACE(PRPSDomain);
    Refined x = setup(3, 2, 2, 2);
    // a zone over everything is not looked at: no ray knows a medium
    x.z.FixLevelZone = {{"all", 1, 8, 1, 8, 1, 8, 2}};
    x.z.NoFixLevelZones = 1;
    refine(x, PRPSDomain);
    EXPECT_EQ(x.t.NARCells, 12);
    for (const std::int32_t l : leaves(x.t)) EXPECT_EQ(x.t.at(l).PRPS, PRPSDomain);
    // a Block domain's cells have no medium: void leaves
    EXPECT_EQ(x.grid.NoCells, PRPSDomain == 0 ? 0 : 12);
    EXPECT_EQ(x.grid.NoVoidLeaves, PRPSDomain == 0 ? 12 : 0);
  }
}

TEST(CousRefine, ZonesMarkTheCellsTheyMeet) {
  // 6^3 unit cells in a Block domain filled by a Flow box: the boundary crosses the outer layer
  Refined x =
      setup(6, 6, 6, 1,
            {cbtest::uspatch("fill", CoPatchType::Flow, CoPatchShape::Cube, 0, 0, 0, 6, 6, 6)});
  x.keys.NoLayers = 0;
  // the last zone is looked at first: its level 0 marks nothing; the first one's box of fine
  // indices meets base cell (3, 3, 3) only
  x.z.FixLevelZone = {{"core", 5, 6, 5, 6, 5, 6, 1}, {"all", 1, 12, 1, 12, 1, 12, 0}};
  x.z.NoFixLevelZones = 2;
  refine(x, 0);
  for (const std::int32_t l : leaves(x.t)) {
    const ARCell& a = x.t.at(l);
    const auto inner = [](int i) { return i >= 3 && i <= 10; };
    if (!inner(a.IX) || !inner(a.IY) || !inner(a.IZ)) {
      EXPECT_EQ(a.Lev, 1);
      continue;
    }
    const bool core = a.IX >= 5 && a.IX <= 6 && a.IY >= 5 && a.IY <= 6 && a.IZ >= 5 && a.IZ <= 6;
    EXPECT_EQ(a.Lev, core ? 1 : 0) << a.IX << " " << a.IY << " " << a.IZ;
    EXPECT_EQ(a.PRPS, 1);
  }
}

// ---- the medium of a cell from its rays -------------------------------------------------------

// A record with crossings at the points and the stretches (medium, object) around them.
co::RayCrossings record(std::vector<float> points,
                        std::vector<std::pair<std::int16_t, std::int16_t>> s,
                        co::CoCrossType type = co::CoCrossType::Volume) {
  co::RayCrossings r;
  r.NoCross = static_cast<std::int16_t>(points.size());
  r.CrossPoints = points;
  for (std::size_t k = 0; k < points.size(); ++k) {
    r.TypeCross.push_back(type);
    r.CrossObjID.push_back(static_cast<std::int16_t>(30 + k));
  }
  for (const auto& [m, o] : s) {
    r.PRPS_Before.push_back(m);
    r.ObjID_Before.push_back(o);
  }
  return r;
}

TEST(CousRefine, TheMediumOfMostRaysFirstAmongEquals) {
  // base cell 1 of 2^3 unit cells, MaxLevel 1: the X rays of Y and Z lines 1..2 run through it
  const co::CousBaseGrid g = cbtest::unitgrid(2, 2, 2, 1);
  const co::RayCrossings none;  // no object on the line: -777
  const co::RayCrossings after = record({-0.5f}, {{9, 19}, {5, 15}});   // cell beyond: 5
  const co::RayCrossings before = record({1.5f}, {{7, 17}, {9, 19}});   // cell before: 7
  const co::RayCrossings before2 = record({1.5f}, {{7, 27}, {9, 19}});  // 7, object 27
  const co::RayCrossings between = record({-0.5f, 1.5f}, {{9, 19}, {8, 18}, {9, 19}});  // 8
  const co::RayCrossings inside =
      record({0.25f, 0.75f}, {{9, 19}, {4, 14}, {9, 19}}, co::CoCrossType::BS);
  const struct {
    std::array<co::RayCrossings, 4> rays;  // lines (1, 1), (1, 2), (2, 1), (2, 2)
    std::int16_t PRPS, ObjVOL;
  } cases[] = {
      {{after, before, before2, none}, 7, 17},  // two of 7: the object of the first
      {{after, before, none, between}, 5, 15},  // all once: the first
      {{none, none, after, none}, co::kPRPSUndetermined, 0},
      {{between, inside, after, after}, co::kPRPSOpen, 0},
  };
  for (const auto& c : cases) {
    co::CousRays r;
    r.rayx.allocate(g.NFY + 1, g.NFZ + 1);
    r.rayx(1, 1) = c.rays[0];
    r.rayx(1, 2) = c.rays[1];
    r.rayx(2, 1) = c.rays[2];
    r.rayx(2, 2) = c.rays[3];
    const co::CousRayAnswer a = co::cousRayMedium(r, g, 0, 1, 1, 1, 0);
    EXPECT_EQ(a.PRPS, c.PRPS);
    EXPECT_EQ(a.ObjVOL, c.ObjVOL);
  }
  // a surface inside the cell: its kind and its last object
  co::CousRays r;
  r.rayx.allocate(g.NFY + 1, g.NFZ + 1);
  r.rayx(1, 1) = inside;
  const co::CousRayAnswer a = co::cousRayMedium(r, g, 0, 1, 1, 1, 0);
  EXPECT_EQ(a.Kind, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(a.KindObj[1], 31);
  // the Y axis has no table
  EXPECT_EQ(co::cousRayMedium(r, g, 1, 1, 1, 1, 0).PRPS, co::kPRPSUndetermined);
  // the finest cell of the first line: the stretch on the side of its centre (0.25) of the
  // deciding crossing
  r.rayx(1, 1) = record({0.1f, 0.4f}, {{9, 19}, {4, 14}, {6, 16}});
  EXPECT_EQ(co::cousRayCellSegment(r, g, 0, 1, 1, 1).PRPS, 4);
  r.rayx(1, 1).TypeCross[0] = co::CoCrossType::BSWall;  // a wall decides before the boundary
  EXPECT_EQ(co::cousRayCellSegment(r, g, 0, 1, 1, 1).PRPS, 4);
  r.rayx(1, 1).TypeCross = {co::CoCrossType::Volume, co::CoCrossType::BSWall};
  EXPECT_EQ(co::cousRayCellSegment(r, g, 0, 1, 1, 1).PRPS, 4);
  EXPECT_EQ(co::cousRayCellSegment(r, g, 0, 2, 1, 1).PRPS, co::kPRPSNothingFound);
}

bool operator==(const co::CousRayAnswer& a, const co::CousRayAnswer& b) {
  return a.PRPS == b.PRPS && a.ObjVOL == b.ObjVOL && a.Kind == b.Kind && a.KindObj == b.KindObj;
}

TEST(CousRefine, TheVoteByRayEndsIsThePlainVote) {
  // 2^3 base cells of edge 1, MaxLevel 2: fine cells of 0.25. Every line of the three axes gets
  // a record drawn from crossing shapes that meet the cells' faces, their tolerance (1e-4 of the
  // cell's extent) and the stretches between, with drawn media (seven, so that ties and a sixth
  // medium occur) and objects; every cell of every level must get the plain vote's answer.
  const co::CousBaseGrid g = cbtest::unitgrid(2, 2, 2, 2);
  const std::vector<std::vector<float>> shapes = {
      {},  // no crossing, no object on the line (-777), or objects but no crossing
      {-0.5f},
      {2.5f},
      {0.3f, 1.7f},
      {0.5f - 1e-5f, 1.2f},  // inside the tolerance of a face at 0.5
      {0.5f - 1e-4f, 1.5f + 1e-4f},
      {0.1f, 0.9f, 1.6f},
      {1.0f},
      {0.75f, 0.75f},
      {0.6f, 0.65f},
  };
  std::uint32_t seed = 12345;
  const auto draw = [&](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  const auto line = [&] {
    const std::vector<float>& x = shapes[draw(static_cast<std::uint32_t>(shapes.size()))];
    if (x.empty()) {
      co::RayCrossings r;
      r.NoCross = draw(2) == 0 ? -1 : 0;
      return r;
    }
    std::vector<std::pair<std::int16_t, std::int16_t>> s;
    for (std::size_t k = 0; k <= x.size(); ++k)
      s.emplace_back(static_cast<std::int16_t>(1 + draw(7)), static_cast<std::int16_t>(draw(3)));
    const co::CoCrossType kinds[] = {co::CoCrossType::Volume, co::CoCrossType::BS,
                                     co::CoCrossType::BSWall};
    return record(x, s, kinds[draw(3)]);
  };
  for (const bool cut : {false, true})
    for (int draws = 0; draws < 4; ++draws) {
      co::CousRays r;
      r.IsCUTCELL = cut;
      r.PRPSDomain = 9;
      for (co::CousRayTable* t : {&r.rayx, &r.rayy, &r.rayz}) {
        t->allocate(g.NFX + 1, g.NFX + 1);
        for (int b = 1; b <= g.NFX + 1; ++b)
          for (int c = 1; c <= g.NFX + 1; ++c) (*t)(b, c) = line();
      }
      for (int A = 0; A < 3; ++A) {
        const co::CousRayEndsTable e = co::cousRayEndsOf(r, A);
        for (int Lev = 0; Lev <= 2; ++Lev) {
          const int step = 1 << (2 - Lev);
          for (int i = 1; i <= g.NFX; i += step)
            for (int j = 1; j <= g.NFY; j += step)
              for (int k = 1; k <= g.NFZ; k += step)
                EXPECT_TRUE(co::cousRayMediumByEnds(r, e, g, A, i, j, k, Lev) ==
                            co::cousRayMedium(r, g, A, i, j, k, Lev))
                    << "cut " << cut << " axis " << A << " level " << Lev << " at " << i << " " << j
                    << " " << k;
        }
      }
    }
}

// ---- a sphere -----------------------------------------------------------------------------------

// The leaves by fine cell: the leaf covering each fine cell of the grid.
struct FineMap {
  const co::CousBaseGrid& g;
  std::vector<std::int32_t> leaf;
  std::int32_t& at(int i, int j, int k) {
    return leaf[static_cast<std::size_t>((i - 1) + g.NFX * ((j - 1) + g.NFY * (k - 1)))];
  }
};

TEST(CousRefine, ASphereRefinedToTheFinestLevelWithJumpsOfOneLevel) {
  kvtest::TempDir dir;
  const co::CoPatch sphere =
      cbtest::surfacepatch(dir, cbtest::icosphere({0.5f, 0.5f, 0.5f}, 0.3f, 3), CoPatchType::Block);
  const std::vector<co::CoGridZone> z{cbtest::zone(1, 4, 1, 1)};
  std::int32_t previous = 0;
  for (const int NoLayers : {0, 1, 2}) {
    SCOPED_TRACE(NoLayers);
    Refined x;
    x.g = cbtest::basegrid({z, z, z}, cbtest::levels(3));
    x.keys.MaxLevel = 3;
    x.keys.NoLayers = NoLayers;
    x.c.p.table = {sphere};
    refine(x, 1);
    const co::CousBaseGrid& g = x.g;
    ASSERT_EQ(g.NFX, 32);
    FineMap m{g, std::vector<std::int32_t>(32 * 32 * 32)};
    int inside = 0;
    for (const std::int32_t l : leaves(x.t)) {
      const ARCell& a = x.t.at(l);
      const int n = co::cousLevelSpan(g, 0, a.Lev);
      for (int k = a.IZ; k <= a.IZ + n; ++k)
        for (int j = a.IY; j <= a.IY + n; ++j)
          for (int i = a.IX; i <= a.IX + n; ++i) m.at(i, j, k) = l;
      if (a.PRPS == 0) ++inside;
      // a leaf that a ray crossing of the sphere lies in (bounds included) is at level 3
      const std::int32_t f[3] = {a.IX, a.IY, a.IZ};
      for (int A = 0; A < 3; ++A) {
        const int B = co::cousTransAxis1(A), C = co::cousTransAxis2(A);
        const float lo = co::cousFineLines(g, A).F(f[A]);
        const float hi = co::cousFineLines(g, A).L(f[A] + n);
        for (int b = f[B]; b <= f[B] + n; ++b)
          for (int c = f[C]; c <= f[C] + n; ++c) {
            const co::RayCrossings& rec = co::cousRayFamily(x.c.r, A)(b, c);
            for (int p = 0; p < rec.NoCross; ++p) {
              const float v = rec.CrossPoints[static_cast<std::size_t>(p)];
              if (lo <= v && v <= hi) {
                EXPECT_EQ(a.Lev, 3) << a.IX << " " << a.IY << " " << a.IZ;
              }
            }
          }
      }
    }
    EXPECT_GT(inside, 0);
    // no two face neighbours with a medium more than one level apart
    for (int k = 1; k <= 32; ++k)
      for (int j = 1; j <= 32; ++j)
        for (int i = 1; i <= 32; ++i) {
          const ARCell& a = x.t.at(m.at(i, j, k));
          if (a.PRPS == 0) continue;
          for (const std::array<int, 3> s :
               {std::array<int, 3>{i + 1, j, k}, {i, j + 1, k}, {i, j, k + 1}}) {
            if (s[0] > 32 || s[1] > 32 || s[2] > 32) continue;
            const ARCell& b = x.t.at(m.at(s[0], s[1], s[2]));
            if (b.PRPS != 0) {
              EXPECT_LE(std::abs(a.Lev - b.Lev), 1) << i << " " << j << " " << k;
            }
          }
        }
    EXPECT_GT(x.grid.NoCells, previous);
    previous = x.grid.NoCells;
    EXPECT_EQ(x.grid.NoCells + x.grid.NoVoidLeaves, x.t.NARCells);
  }
}

// ---- the cut grid -------------------------------------------------------------------------------

TEST(CousRefine, TheCutPassSettlesAndNumbersTheLeavesOfTheCutGrid) {
  kvtest::TempDir dir;
  co::CoDiag d;
  ASSERT_TRUE(withlisting(d, dir));
  // 3 x 2 x 2 unit cells of flow; a Block from x = 1.5 on cuts the cells of the second layer
  // across X and fills the third
  Refined x = setup(
      3, 2, 2, 0,
      {cbtest::uspatch("blk", CoPatchType::Block, CoPatchShape::Cube, 1.5f, -1, -1, 2, 4, 4)});
  x.keys.IsCUTCELL = true;
  x.keys.DbgCutCell = true;
  cbtest::cast(x.c, d, x.keys, x.g, "", 1);
  // the cut leaf's cells and the cut nodes are numbered and gathered by the cell builder
  std::vector<std::int32_t> numbered;
  int collected = 0;
  const co::CousCutPass cut{.coNumberCutCell =
                                [&](std::int32_t c) {
                                  numbered.push_back(c);
                                  x.t.at(c).iUN = x.grid.NoCells + 1;
                                  x.grid.NoCells += 1;
                                  x.w.NoCutUnCells += 1;
                                  x.w.MaxVertexes = 8;
                                  x.w.MinVertexes = 8;
                                },
                            .coCollectCutNodes = [&] { ++collected; }};
  testing::internal::CaptureStdout();
  co::cousRefineCells(d, x.keys, x.g, {}, false, x.z, x.c.p, x.c.r, x.t, x.grid, x.w, cut);
  testing::internal::GetCapturedStdout();
  co::coCloseUnit(d, co::kSlotListing);
  // base cells in the order iz, ix, iy (iy inner): the cut ones at ix = 2
  EXPECT_EQ(numbered, (std::vector<std::int32_t>{3, 4, 9, 10}));
  EXPECT_EQ(collected, 1);
  const std::int32_t iUN[12] = {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0};
  for (std::int32_t c = 1; c <= 12; ++c) EXPECT_EQ(x.t.at(c).iUN, iUN[c - 1]) << c;
  EXPECT_EQ(x.grid.NoCells, 8);
  EXPECT_EQ(x.grid.NoVoidLeaves, 4);
  // the cut: flow sunny, no dark part behind the Block; the cut points on the four X edges
  ASSERT_EQ(x.t.at(3).CutInfo, 1);
  EXPECT_EQ(x.t.at(3).PRPS, co::kPRPSOpen);
  EXPECT_EQ(x.t.at(3).ObjCross, 1);
  const co::CutInfo& r = x.t.CutInfos.at(0);
  EXPECT_EQ(r.PRPS_SUNNY, 1);
  EXPECT_EQ(r.PRPS_DARK, 0);
  EXPECT_EQ(r.TypeSunny, co::CoCellKind::Hexa);
  EXPECT_EQ(r.TypeDark, co::CoCellKind::NotUsed);
  for (int p : {9, 11, 13, 15})
    EXPECT_FLOAT_EQ(r.EdgeXYZ.at(static_cast<std::size_t>(p - 9)), 1.5f);
  std::vector<std::string> lst = kvtest::readlines(dir.root() + "t.kclst");
  for (std::string& l : lst)
    if (const std::size_t t = l.find(", time="); t != std::string::npos) l.resize(t);
  const auto at = std::find(lst.begin(), lst.end(), "C92 C140 ...");
  ASSERT_NE(at, lst.end());
  lst.erase(lst.begin(), at);
  EXPECT_EQ(lst, (std::vector<std::string>{
                     "C92 C140 ...", " No. Cut-Cells...................= 4",
                     "##No_UNKNOW_CUT_CELL.............= 0", "##No_TETRA_CUT_CELL..............= 0",
                     "##No_PYRAMID.....................= 0", "##No_WEDGE.......................= 0",
                     "##No_HEXAHEDRON..................= 4", "##No_POLYHEDRON..................= 0",
                     "##No_CUT_SUMPOINT................= 16", "C93 C140", "", " ",
                     "   -------------------(C141)-------------------",
                     "  1.C142................................= 12",
                     "  2.C143................................= 12",
                     "  3.C144................................= 8",
                     "  4.C145................................= 4",
                     "  5.Max Vertexes of Cut-Cells...........= 8",
                     "  6.Min Vertexes of Cut-Cells...........= 8"}));
}

// ---- leaves left open ---------------------------------------------------------------------------

TEST(CousRefine, LeavesLeftOpenAreWarnings) {
  kvtest::TempDir dir;
  co::CoDiag d;
  ASSERT_TRUE(withlisting(d, dir));
  ASSERT_TRUE(co::coOpenTextUnit(d, co::kSlotError, dir.root() + "t.err", true));
  // a coarse open leaf without a plate object
  Refined x = setup(2, 1, 1, 1);
  co::cousCreateCoarseCells(x.t, d, x.g, {}, 1);
  x.t.at(2).PRPS = co::kPRPSOpen;
  co::cousForEachLeaf(x.t, [&](std::int32_t c) {
    co::cousSettleOpenCells(x.t, x.c.r, x.g, x.keys, x.c.p, x.w, c);
  });
  EXPECT_EQ(x.w.NoUnknowPlate, 1);
  EXPECT_EQ(x.t.at(2).PRPS, co::kPRPSOpen);
  x.w.NoUnknowCell = 1;
  x.w.cut.NoCutToWhole = 3;
  testing::internal::CaptureStdout();
  co::cousReportOpenCells(d, x.w);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(d.retcode, 2);
  co::coCloseUnit(d, co::kSlotListing);
  co::coCloseUnit(d, co::kSlotError);
  EXPECT_EQ(kvtest::readlines(dir.root() + "t.err"),
            (std::vector<std::string>{" : !WARNING: No. Unknow Plate/In/Out PRPS =1",
                                      " : !WARNING: No. Unknow Cell PRPS=1"}));
  EXPECT_EQ(kvtest::readlines(dir.root() + "t.kclst"),
            (std::vector<std::string>{"!WARNING: No. Unknow Plate/In/Out PRPS =1",
                                      "Warning:  : !WARNING: No. Unknow Plate/In/Out PRPS =1",
                                      "!WARNING: No. Unknow Cell PRPS=1",
                                      "Warning:  : !WARNING: No. Unknow Cell PRPS=1",
                                      "!WARNING: No. converted CUT to WHOLE cells=3"}));
  // cut cells made whole alone change no return code
  co::CoDiag e;
  cbtest::testdiag(e);
  co::CousRefineState w;
  w.cut.NoCutToWhole = 1;
  testing::internal::CaptureStdout();
  co::cousReportOpenCells(e, w);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "!WARNING: No. converted CUT to WHOLE cells=1\n");
  EXPECT_EQ(e.retcode, 0);
}

}  // namespace
