// Cells of the cut grid on hand-made cut records: the node lists of tetrahedral, hexahedral,
// wedge and general parts, the counters they grow, the pyramid that is refused, the numbers a
// cut leaf takes and the report of a part of more than ten vertices; the list helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compile/coCutGrid.h"
#include "compile/coPOLYHED.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/uslogged.h"
#include "ftools/atCutHex.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CutInfo;
using Sides = std::array<std::vector<int>, 6>;

// A record whose Point of vertex v is 1000 + v for a corner and -v for an edge point (minus its
// cut node, as after the cut nodes are gathered), so that a node names its vertex.
CutInfo record(int TypeSunny, const Sides& sunny, const std::vector<int>& cut, int TypeDark = 0,
               const Sides& dark = {}) {
  CutInfo r;
  r.TypeSunny = static_cast<co::CoCellKind>(TypeSunny);  // by its VTK code
  r.TypeDark = static_cast<co::CoCellKind>(TypeDark);
  for (int v = 1; v <= co::kCutVertices; ++v)
    r.Point[static_cast<std::size_t>(v - 1)] = v <= 8 ? 1000 + v : -v;
  for (int s = 1; s <= 6; ++s) {
    for (int v : sunny[static_cast<std::size_t>(s - 1)]) r.sunny(s).append(v);
    for (int v : dark[static_cast<std::size_t>(s - 1)]) r.dark(s).append(v);
  }
  for (int v : cut) r.CutFace.append(v);
  return r;
}

// The vertices of cell n's nodes, read back from the Point values and checked against its cut
// code.
std::vector<int> vertices(const co::CousGrid& g, std::int32_t n) {
  const co::UNCell& u = g.cell(n);
  std::vector<int> v;
  for (std::size_t k = 0; k < co::kCellNodes && u.Nodes[k] != 0; ++k) {
    const std::int64_t e = u.Nodes[k];
    const int vertex = static_cast<int>(e > 0 ? e - 1000 : -e);
    EXPECT_EQ(ft::cutcodeget(u.CutCode, static_cast<int>(k) + 1), vertex) << k;
    v.push_back(vertex);
  }
  return v;
}

co::CousGrid cells(int n) {
  co::CousGrid g;
  g.UNCells.resize(static_cast<std::size_t>(n));
  g.NoCells = n;
  return g;
}

// ---- node lists of the parts ------------------------------------------------------------------

TEST(CoCutCellNodes, TetrahedralPartsTakeTheCutPolygonInOppositeOrders) {
  // the corner 1 cut off: the sunny corner tetrahedron, a dark tetrahedron on the same polygon
  const CutInfo r = record(10, {{{17, 1, 12}, {}, {9, 1, 17}, {}, {12, 1, 9}, {}}}, {9, 12, 17}, 10,
                           {{{12, 4, 20}, {}, {}, {}, {}, {}}});
  co::CoDiag d;
  co::CousGrid g = cells(2);
  co::coCutCellNodes(d, g, r, 1, 1);
  co::coCutCellNodes(d, g, r, 2, 0);
  EXPECT_EQ(vertices(g, 1), (std::vector<int>{9, 17, 12, 1}));  // c1, c3, c2, apex
  EXPECT_EQ(vertices(g, 2), (std::vector<int>{9, 12, 17, 4}));  // c1, c2, c3, apex
  EXPECT_EQ(g.cell(1).CellKind, co::CoCellKind::Tetra);
  EXPECT_EQ(g.CellListSize, 10);
  EXPECT_EQ(g.NoCellNodeEntries, 8);
}

TEST(CoCutCellNodes, HexahedralPartStartsItsQuadsAtTheirFirstCorner) {
  // the cell cut at half height: below the sunny part, above the dark one; the cut polygon's
  // normal points down, into the sunny part
  const std::vector<int> cut{17, 20, 19, 18};
  struct Case {
    std::vector<int> L;         // the sunny part's polygon on L
    std::vector<int> expected;  // its bottom quad
  } const cases[] = {
      {{3, 4, 1, 2}, {1, 2, 3, 4}},
      {{10, 3, 4, 12}, {12, 10, 3, 4}},  // no corner 1: edge point 12
      {{3, 11, 9, 2}, {9, 2, 3, 11}},    // neither 1 nor 12: edge point 9
      {{1, 2, 3}, {17, 20, 19, 18}},     // not four: the cut polygon as it is, from 17
  };
  for (const Case& c : cases) {
    const CutInfo r = record(12, {{{}, {}, {}, {}, c.L, {}}}, cut);
    co::CoDiag d;
    co::CousGrid g = cells(1);
    co::coCutCellNodes(d, g, r, 1, 1);
    const std::vector<int> v = vertices(g, 1);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 4), c.expected) << c.L[0];
    // no H polygon: the cut polygon reversed for the sunny part, from 17
    EXPECT_EQ(std::vector<int>(v.begin() + 4, v.end()), (std::vector<int>{17, 18, 19, 20}));
    EXPECT_EQ(g.CellListSize, 9);
    EXPECT_EQ(g.NoCellNodeEntries, 8);
  }
  // the dark part above: the cut polygon reversed at the bottom, side H from corner 5 on top
  const CutInfo r = record(12, {}, cut, 12, {{{}, {}, {}, {}, {}, {7, 8, 5, 6}}});
  co::CoDiag d;
  co::CousGrid g = cells(1);
  co::coCutCellNodes(d, g, r, 1, 0);
  EXPECT_EQ(vertices(g, 1), (std::vector<int>{17, 18, 19, 20, 5, 6, 7, 8}));
  EXPECT_EQ(g.cell(1).CellKind, co::CoCellKind::Hexa);
}

TEST(CoCutCellNodes, WedgeIsAlignedAcrossTheSideOfItsSecondTriangle) {
  struct Case {
    Sides sides;
    std::vector<int> expected;
  } const cases[] = {
      // E: 17 faces 18
      {{{{12, 17, 1}, {18, 2, 10}, {}, {}, {}, {}}}, {17, 1, 12, 18, 2, 10}},
      // N: 9 faces 11
      {{{{}, {}, {1, 17, 9}, {11, 4, 20}, {}, {}}}, {9, 1, 17, 11, 4, 20}},
      // H: 9 faces 13
      {{{{}, {}, {}, {}, {12, 1, 9}, {13, 16, 5}}}, {9, 12, 1, 13, 16, 5}},
      // 19 faces 20, which the first triangle does not hold: its order stays
      {{{{12, 17, 1}, {19, 3, 10}, {}, {}, {}, {}}}, {12, 17, 1, 19, 3, 10}},
  };
  for (const Case& c : cases) {
    const CutInfo r = record(13, c.sides, {9, 10, 11, 12});
    co::CoDiag d;
    co::CousGrid g = cells(1);
    co::coCutCellNodes(d, g, r, 1, 1);
    EXPECT_EQ(vertices(g, 1), c.expected) << c.expected[3];
    EXPECT_EQ(g.CellListSize, 7);
    EXPECT_EQ(g.NoCellNodeEntries, 6);
  }
}

TEST(CoCutCellNodes, GeneralPartAddsTwentyOneWhateverItsNodeCount) {
  // seven distinct vertices
  const CutInfo seven =
      record(25, {{{1, 12, 17}, {}, {1, 17, 9}, {}, {1, 9, 2, 10, 11, 12}, {}}}, {9, 10, 11, 12});
  co::CoDiag d;
  co::CousGrid g = cells(2);
  co::coCutCellNodes(d, g, seven, 1, 1);
  EXPECT_EQ(vertices(g, 1), (std::vector<int>{1, 12, 17, 9, 2, 10, 11}));
  EXPECT_EQ(g.CellListSize, 21);
  EXPECT_EQ(g.NoCellNodeEntries, 7);
  // eleven distinct vertices: the first ten are listed
  const CutInfo eleven = record(25, {{{1, 12, 4, 20}, {2, 10, 3}, {17, 5, 13}, {8}, {}, {}}}, {});
  co::coCutCellNodes(d, g, eleven, 2, 1);
  EXPECT_EQ(vertices(g, 2), (std::vector<int>{1, 12, 4, 20, 2, 10, 3, 17, 5, 13}));
  EXPECT_EQ(g.CellListSize, 42);
  EXPECT_EQ(g.NoCellNodeEntries, 17);
}

TEST(CoCutCellNodes, PyramidIsRefusedAndOtherKindsGetNoList) {
  const CutInfo pyramid = record(14, {}, {9, 10, 11, 12});
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CousGrid g = cells(1);
  EXPECT_EQ(cbtest::finding([&] { co::coCutCellNodes(d, g, pyramid, 1, 1); }),
            "PYRAMID CELL is not allowed.");
  const CutInfo degenerate = record(66, {{{1, 2, 3}, {}, {}, {}, {}, {}}}, {});
  g.cell(1).Nodes[0] = 7;
  co::coCutCellNodes(d, g, degenerate, 1, 1);
  EXPECT_EQ(g.cell(1).Nodes[0], 0);
  EXPECT_EQ(g.CellListSize, 0);
}

// ---- numbers of the cut leaves ----------------------------------------------------------------

struct Leaves : cbtest::Logged {
  co::CousOctree t;
  co::CousGrid grid;
  co::CousRefineState w;
  std::int32_t last = 0;  // the leaf made last

  // A leaf at (3, 4, 5) of level 2 with the record r; it becomes the last one.
  void leaf(const CutInfo& r) {
    co::ARCell a;
    a.IX = 3;
    a.IY = 4;
    a.IZ = 5;
    a.Lev = 2;
    t.CutInfos.push_back(r);
    a.CutInfo = static_cast<std::int32_t>(t.CutInfos.size());
    t.ARCells.push_back(a);
    last = static_cast<std::int32_t>(t.ARCells.size());
  }
};

TEST(CoNumberCutCell, LeafWithADarkPartTakesTwoNumbers) {
  Leaves x;
  x.grid.NoCells = 4;  // leaves numbered before
  x.leaf(record(12, {}, {17, 20, 19, 18}, 12));
  co::coNumberCutCell(x.d, false, x.t, x.grid, x.w, x.last);
  x.leaf(record(10, {}, {9, 12, 17}));
  co::coNumberCutCell(x.d, false, x.t, x.grid, x.w, x.last);
  EXPECT_EQ(x.t.at(1).iUN, 5);  // and 6 for its dark part
  EXPECT_EQ(x.t.at(2).iUN, 7);
  EXPECT_EQ(x.grid.NoCells, 7);
  EXPECT_EQ(x.w.NoCutUnCells, 3);
  EXPECT_EQ(x.w.MinVertexes, 100);  // counted only with DbgCutCell
  EXPECT_EQ(x.w.MaxVertexes, 0);
  EXPECT_EQ(x.debuglog(), std::vector<std::string>{});
}

TEST(CoNumberCutCell, VertexExtremesAndTheReportOfMoreThanTen) {
  Leaves x;
  // sunny 4 vertices, dark 8
  x.leaf(record(10, {{{17, 1, 12}, {}, {}, {}, {}, {}}}, {9, 12, 17}, 25,
                {{{12, 4, 20, 8, 16, 5}, {}, {}, {}, {}, {}}}));
  co::coNumberCutCell(x.d, true, x.t, x.grid, x.w, x.last);
  EXPECT_EQ(x.w.MinVertexes, 4);
  EXPECT_EQ(x.w.MaxVertexes, 8);
  // a sunny part of 11 vertices: reported; a second one of 11 is no new most
  const CutInfo big = record(25, {{{1, 12, 4, 20}, {2, 10, 3}, {17, 5}, {}, {}, {}}}, {8, 15});
  x.leaf(big);
  co::coNumberCutCell(x.d, true, x.t, x.grid, x.w, x.last);
  x.leaf(big);
  co::coNumberCutCell(x.d, true, x.t, x.grid, x.w, x.last);
  EXPECT_EQ(x.w.MaxVertexes, 11);
  EXPECT_EQ(x.grid.NoCells, 4);
  EXPECT_EQ(x.debuglog(),
            (std::vector<std::string>{
                "",
                "!!!===  Error. MaxVetex>10 =    11 ix,iy,iz,lev =      3     4     5     2",
                " Vertex of Face \"W\" :   1 12  4 20",
                " Vertex of Face \"E\" :   2 10  3",
                " Vertex of Face \"S\" :  17  5",
                " Vertex of Face \"N\" : none!",
                " Vertex of Face \"L\" : none!",
                " Vertex of Face \"H\" : none!",
                " Vertex of Face \"CutFace\" :   8 15",
            }));
}

// ---- list helpers -----------------------------------------------------------------------------

TEST(CoCutCellLists, UniqueAppendsRotationsAndTheApex) {
  std::array<int, co::kCellNodes> v{};
  int n = 0;
  for (int x : {5, 7, 5, 9}) n = co::coAddUniqueVertex(v.data(), n, x);
  EXPECT_EQ(n, 3);
  EXPECT_EQ((std::array<int, 3>{v[0], v[1], v[2]}), (std::array<int, 3>{5, 7, 9}));
  for (int x = 11; x <= 20; ++x) n = co::coAddUniqueVertex(v.data(), n, x);
  EXPECT_EQ(n, 10);  // full at ten
  EXPECT_EQ(v[9], 17);
  std::array<std::int64_t, co::kCellNodes> keys{};
  int m = co::coAddUniqueNode(keys.data(), 0, -4);
  m = co::coAddUniqueNode(keys.data(), m, 1LL << 40);
  m = co::coAddUniqueNode(keys.data(), m, -4);
  EXPECT_EQ(m, 2);

  // rotations: k places on, back for negative k, a full turn changes nothing
  struct Rot {
    int k;
    std::array<int, 5> expected;
  } const rots[] = {{1, {5, 1, 2, 3, 4}},
                    {-2, {3, 4, 5, 1, 2}},
                    {5, {1, 2, 3, 4, 5}},
                    {-5, {1, 2, 3, 4, 5}},
                    {0, {1, 2, 3, 4, 5}}};
  for (const Rot& r : rots) {
    std::array<int, 5> a{1, 2, 3, 4, 5};
    co::coRotateList(a.data(), 5, r.k);
    EXPECT_EQ(a, r.expected) << r.k;
  }
  std::array<int, 4> q{3, 4, 1, 2};
  EXPECT_EQ(co::coRotateToValue(q.data(), 4, 1), 3);
  EXPECT_EQ(q, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(co::coRotateToValue(q.data(), 4, 9), 0);
  EXPECT_EQ(q, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(co::coRotateToValue(q.data(), 2, 3), 0);  // only the first n count

  CutInfo r = record(10, {{{}, {}, {9, 1, 17}, {}, {12, 1, 9}, {}}}, {});
  const std::array<int, 3> held{9, 1, 17};
  EXPECT_EQ(co::coApexVertex(r.SunnyFaces, held.data(), 3), 12);
  EXPECT_EQ(co::coApexVertex(r.SunnyFaces, held.data(), 2), 17);
  const std::array<int, 4> all{9, 1, 17, 12};
  EXPECT_EQ(co::coApexVertex(r.SunnyFaces, all.data(), 4), 0);
}

}  // namespace
