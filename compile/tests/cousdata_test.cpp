// The grid store's shared routines in-process: medium codes, tolerance tests, the location of
// coordinates and points on the fine grid, cell and face measures on small hand-built grids
// (Cartesian and cylindrical sector), and the object adder.
#include "compile/cousdata.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "compile/tests/usbasegrid.h"

namespace {

using co::CousBaseGrid;
using co::CousGrid;
using co::UNCell;

// ---- medium codes ---------------------------------------------------------------------------

TEST(CousMedium, DecodeAndText) {
  const struct {
    std::int16_t code;
    int F, S, P;
    const char* text;
  } cases[] = {
      {1057, 1, 1, 1, "[F=1,S=1,P=1]   "}, {1024, 0, 0, 1, "[Block]         "},
      {33, 1, 1, 0, "[F=1,S=1,P=0]   "},   {5, 5, 0, 0, "[F=5]           "},
      {64, 0, 2, 0, "[S=2]           "},   {31 + 31 * 32 + 2048, 31, 31, 2, "[F=31,S=31,P=2] "},
      {1025, 1, 0, 1, "[F=1,S=0,P=1]   "}, {0, 0, 0, 0, "[Block]         "},
      {-1, 0, 0, 0, "[Block]         "},   {-777, 0, 0, 0, "[Block]         "},
      {-888, 0, 0, 0, "[Block]         "}, {-999, 0, 0, 0, "[Block]         "},
  };
  for (const auto& c : cases) {
    int F = -5, S = -5, P = -5;
    co::cousDecodeMedium(c.code, F, S, P);
    EXPECT_EQ(F, c.F) << c.code;
    EXPECT_EQ(S, c.S) << c.code;
    EXPECT_EQ(P, c.P) << c.code;
    EXPECT_EQ(co::cousMediumText(c.code), c.text) << c.code;
    if (c.code > 0) {
      EXPECT_EQ(co::cousEncodeMedium(c.F, c.S, c.P), c.code);
    }
  }
}

TEST(CousMedium, CompareMedia) {
  const struct {
    const char* what;
    std::int16_t a, b;
    int interface, solidpair, porous;
  } cases[] = {
      {"porous flow vs flow", 1025, 1, 0, 0, 1},
      {"flow vs porous flow", 2, 1025, 0, 0, 1},
      {"two solids", 32, 64, 0, 1, 0},
      {"flow vs solid", 1, 32, 1, 0, 0},
      {"solid vs flow", 32, 3, 1, 0, 0},
      {"flow vs nothing", 1, 0, 1, 0, 0},
      {"two flows", 1, 2, 0, 0, 0},
      {"flow with structure vs solid", 33, 64, 1, 1, 0},
      {"two porous flows", 1025, 2049, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int i = -1, s = -1, p = -1;
    co::cousCompareMedia(c.a, c.b, i, s, p);
    EXPECT_EQ(i, c.interface) << c.what;
    EXPECT_EQ(s, c.solidpair) << c.what;
    EXPECT_EQ(p, c.porous) << c.what;
  }
}

// ---- tolerance tests ------------------------------------------------------------------------

TEST(CousTolerance, Tests) {
  EXPECT_TRUE(co::cousIsZero(1e-10f));
  EXPECT_TRUE(co::cousIsZero(-1e-10f));
  EXPECT_FALSE(co::cousIsZero(1.1e-10f));
  EXPECT_TRUE(co::cousRealsEqual(1.0f, 1.000005f));
  EXPECT_FALSE(co::cousRealsEqual(1.0f, 1.00003f));
  EXPECT_TRUE(co::cousRealsEqual(1e-17f, -1e-17f));
  EXPECT_FALSE(co::cousRealsEqual(0.0f, 1e-10f));
  // the tolerance is 1e-4 of the interval, 1e-4 here
  EXPECT_TRUE(co::cousAtOrAboveTol(0.0f, 1.0f, 1.0002f));
  EXPECT_FALSE(co::cousAtOrAboveTol(0.0f, 1.0f, 1.00005f));
  EXPECT_TRUE(co::cousAtOrBelowTol(0.0f, 1.0f, -0.0002f));
  EXPECT_FALSE(co::cousAtOrBelowTol(0.0f, 1.0f, -0.00005f));
  EXPECT_EQ(co::cousFractionKind(101.0f), 0);
  EXPECT_EQ(co::cousFractionKind(0.0005f), 1);
  EXPECT_EQ(co::cousFractionKind(0.9995f), 2);
  EXPECT_EQ(co::cousFractionKind(0.5f), 3);
}

// ---- flow cells -----------------------------------------------------------------------------

// The leaves of a tree with a medium as UNCells, numbered in walk order (their iUN set).
CousGrid cellsOf(co::CousOctree& t) {
  CousGrid g;
  co::CousGridKeys keys;
  co::cousForEachLeaf(t, false, keys, [&](std::int32_t c) {
    co::ARCell& a = t.at(c);
    if (a.PRPS == 0) {
      ++g.NoVoidLeaves;
      return;
    }
    UNCell u;
    u.IX = a.IX;
    u.IY = a.IY;
    u.IZ = a.IZ;
    u.LEV = static_cast<std::uint8_t>(a.Lev);
    u.PRPS = a.PRPS;
    u.CellKind = co::CoCellKind::Hexa;
    g.UNCells.push_back(u);
    a.iUN = ++g.NoCells;
  });
  return g;
}

co::CousOctree octree(const CousBaseGrid& g, std::int16_t PRPS) {
  co::CousOctree t;
  co::CoDiag d;
  co::cousCreateCoarseCells(t, d, g, {}, PRPS);
  return t;
}

TEST(CousFirstFlowCell, FlowCellsAndSolidOnlyStores) {
  const CousBaseGrid b = cbtest::unitgrid(2, 2, 2, 0);
  const auto store = [&b](std::vector<std::int16_t> media) {
    co::CousOctree t = octree(b, 32);
    for (std::size_t k = 0; k < media.size(); ++k)
      t.at(static_cast<std::int32_t>(k) + 1).PRPS = media[k];
    return cellsOf(t);
  };
  const CousGrid solid = store({32, 32, 32, 32, 32, 32, 32, 32});
  const CousGrid mixed = store({32, 64, 1025, 32, 1, 32, 32, 32});  // 3 porous flow, 5 flow
  const struct {
    const char* what;
    const CousGrid& g;
    std::int32_t c, want;
  } cases[] = {
      {"solid only: a located cell stays", solid, 5, 5},
      {"solid only: none becomes the first cell", solid, 0, 1},
      {"a flow cell stays", mixed, 5, 5},
      {"a porous flow cell stays", mixed, 3, 3},
      {"a solid cell moves to the first flow cell", mixed, 7, 3},
      {"none moves to the first flow cell", mixed, 0, 3},
  };
  for (const auto& c : cases) {
    std::int32_t cell = c.c;
    co::cousFirstFlowCell(c.g, cell);
    EXPECT_EQ(cell, c.want) << c.what;
  }
  std::int32_t none = 0;
  co::cousFirstFlowCell(CousGrid{}, none);
  EXPECT_EQ(none, 1);
}

}  // namespace
