// The octree of the unstructured grid on hand-built trees of every kind of grid: the base cells
// and their boundary bits, the children, the neighbour across each face (by hand on small
// trees, and against a search over all leaves on randomly refined ones), the leaf walk with its
// debug mark, the face quarters, the release of a refined tree and the allocation failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "compile/cousdata.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"

namespace {

using co::ARCell;
using co::CousBaseGrid;
using co::CousOctree;
using Path = std::vector<int>;  // base cell, then child positions

constexpr std::array<bool, 3> kNoCycle{};

CousOctree tree(const CousBaseGrid& g, std::array<bool, 3> cyclic = kNoCycle,
                std::int16_t PRPS = 1) {
  CousOctree t;
  co::CoDiag d;
  cbtest::testdiag(d);
  co::cousCreateCoarseCells(t, d, g, cyclic, PRPS);
  return t;
}

// Pool number of the cell at the path.
std::int32_t at(const CousOctree& t, const Path& p) {
  std::int32_t c = p.at(0);
  for (std::size_t k = 1; k < p.size(); ++k) {
    const ARCell& a = t.at(c);
    EXPECT_GT(a.NoChild, 0) << "path step " << k;
    c = co::cousChild(a, p[k]);
  }
  return c;
}

void split(CousOctree& t, const CousBaseGrid& g, const Path& p) {
  co::CoDiag d;
  cbtest::testdiag(d);
  ASSERT_NE(co::cousAddChildren(t, d, g, at(t, p)), 0);
}

std::string show(const Path& p) {
  std::string s;
  for (const int k : p) {
    if (!s.empty()) s += '.';
    s += std::to_string(k);
  }
  return s.empty() ? "none" : s;
}

// The path of a pool number.
Path pathof(const CousOctree& t, std::int32_t c) {
  Path p;
  for (; c != 0; c = t.at(c).Parent) p.insert(p.begin(), t.at(c).ID);
  return p;
}

TEST(CousCreateCoarseCells, NumbersPositionsAndBoundaryBits) {
  // 3 x 2 x 2 base cells, two levels: base cells are 4 fine steps wide
  const CousBaseGrid g = cbtest::unitgrid(3, 2, 2, 2);
  for (const bool cyclicx : {false, true}) {
    const CousOctree t = tree(g, {cyclicx, false, false}, -1);
    ASSERT_EQ(t.NoBaseCells, 12);
    EXPECT_EQ(t.NARCells, 12);
    for (int iz = 1; iz <= 2; ++iz)
      for (int ix = 1; ix <= 3; ++ix)
        for (int iy = 1; iy <= 2; ++iy) {
          const int id = iy + (ix - 1) * 2 + (iz - 1) * 6;  // Y runs fastest
          const ARCell& c = t.at(id);
          SCOPED_TRACE(std::to_string(ix) + " " + std::to_string(iy) + " " + std::to_string(iz));
          EXPECT_EQ(c.ID, id);
          EXPECT_EQ(c.IX, 1 + (ix - 1) * 4);
          EXPECT_EQ(c.IY, 1 + (iy - 1) * 4);
          EXPECT_EQ(c.IZ, 1 + (iz - 1) * 4);
          EXPECT_EQ(c.Lev, 0);
          EXPECT_EQ(c.PRPS, -1);
          EXPECT_EQ(c.NoChild, 0);
          EXPECT_EQ(c.Parent, 0);
          int bits = 0;
          if (!cyclicx && ix == 1) bits |= 1 << co::kFaceW;
          if (!cyclicx && ix == 3) bits |= 1 << co::kFaceE;
          bits |= 1 << (iy == 1 ? co::kFaceS : co::kFaceN);
          bits |= 1 << (iz == 1 ? co::kFaceL : co::kFaceH);
          EXPECT_EQ(c.BndFaces, bits);
        }
  }
  // an axis of one base cell has no boundary faces; one not refined keeps its base index
  const CousOctree flat = tree(cbtest::unitgrid(2, 3, 1, 2));
  EXPECT_EQ(flat.at(6).BndFaces, (1 << co::kFaceE) | (1 << co::kFaceN));
  const CousOctree norefz = tree(cbtest::unitgrid(2, 2, 3, 2, true));
  EXPECT_EQ(norefz.at(12).IZ, 3);
  EXPECT_EQ(norefz.at(12).IX, 5);
}

TEST(CousAddChildren, PositionsMediumAndInheritedBits) {
  const CousBaseGrid g = cbtest::unitgrid(2, 2, 2, 3);  // base cells 8 fine steps wide
  CousOctree t = tree(g);
  t.at(1).PRPS = 33;
  t.at(1).ObjVOL = 4;
  split(t, g, {1});
  EXPECT_EQ(t.NARCells, 8 + 7);
  EXPECT_EQ(t.at(1).NoChild, 8);
  for (int k = 1; k <= 8; ++k) {
    const ARCell& c = t.at(at(t, {1, k}));
    const int dx = (k - 1) & 1, dy = (k - 1) >> 1 & 1, dz = (k - 1) >> 2 & 1;
    SCOPED_TRACE(k);
    EXPECT_EQ(c.ID, k);
    EXPECT_EQ(c.Parent, 1);
    EXPECT_EQ(c.Lev, 1);
    EXPECT_EQ(c.IX, 1 + 4 * dx);
    EXPECT_EQ(c.IY, 1 + 4 * dy);
    EXPECT_EQ(c.IZ, 1 + 4 * dz);
    EXPECT_EQ(c.PRPS, 33);
    EXPECT_EQ(c.ObjVOL, 4);
    // base cell 1 lies on the W, S and L boundary: each child keeps the ones it lies on
    const int bits = (dx == 0 ? 1 << co::kFaceW : 0) | (dy == 0 ? 1 << co::kFaceS : 0) |
                     (dz == 0 ? 1 << co::kFaceL : 0);
    EXPECT_EQ(c.BndFaces, bits);
  }
  // two levels down the children are 2 steps apart, at the finest level 1 step; a cell of
  // the finest level is not split
  split(t, g, {1, 8});
  EXPECT_EQ(t.at(at(t, {1, 8, 8})).IX, 7);
  split(t, g, {1, 8, 8});
  EXPECT_EQ(t.at(at(t, {1, 8, 8, 8})).IX, 8);
  EXPECT_EQ(t.at(at(t, {1, 8, 8, 8})).Lev, 3);
  co::CoDiag d;
  EXPECT_EQ(co::cousAddChildren(t, d, g, at(t, {1, 8, 8, 8})), 0);
  EXPECT_EQ(t.NARCells, 8 + 3 * 7);
  // a cell split in two directions: the unsplit direction's boundary bits go to all four
  const CousBaseGrid z = cbtest::unitgrid(2, 2, 2, 2, true);
  CousOctree u = tree(z);
  split(u, z, {1});
  EXPECT_EQ(u.at(1).NoChild, 4);
  EXPECT_EQ(u.at(at(u, {1, 4})).BndFaces, 1 << co::kFaceL);
  EXPECT_EQ(u.at(at(u, {1, 4})).IZ, 1);
  EXPECT_EQ(u.at(at(u, {1, 4})).IY, 3);
}

// ---- neighbours by hand -----------------------------------------------------------------------

struct NeighbourCase {
  Path cell;
  int face;
  Path want;  // empty: no neighbour
  const char* what;
};

struct KindCase {
  const char* name;
  CousBaseGrid g;
  std::array<bool, 3> cyclic;
  std::vector<Path> splits;
  std::vector<NeighbourCase> cases;
};

void checkNeighbours(const KindCase& k) {
  SCOPED_TRACE(k.name);
  CousOctree t = tree(k.g, k.cyclic);
  for (const Path& p : k.splits) split(t, k.g, p);
  for (const NeighbourCase& c : k.cases) {
    const std::int32_t n = co::arGetOneNeighb(t, k.g, at(t, c.cell), c.face);
    EXPECT_EQ(show(n == 0 ? Path{} : pathof(t, n)), show(c.want))
        << c.what << ": " << show(c.cell) << " face " << c.face;
  }
}

using co::kFaceE, co::kFaceH, co::kFaceL, co::kFaceN, co::kFaceS, co::kFaceW;

TEST(ArGetOneNeighb, ThreeDimensional) {
  // 3 x 2 x 2 base cells: (ix, iy, iz) is cell iy + 2 (ix - 1) + 6 (iz - 1)
  const CousBaseGrid g = cbtest::unitgrid(3, 2, 2, 3);
  const std::vector<Path> splits = {{3}, {3, 1}, {3, 1, 1}, {5}, {9}};
  checkNeighbours({"plain",
                   g,
                   kNoCycle,
                   splits,
                   {
                       {{1}, kFaceN, {2}, "same level"},
                       {{1}, kFaceH, {7}, "same level"},
                       {{1}, kFaceW, {}, "outer boundary"},
                       {{1}, kFaceE, {3, 1, 1, 1}, "base leaf: lowest child at each level"},
                       {{5}, kFaceW, {3}, "split base cell: the base cell across"},
                       {{6}, kFaceW, {4}, "same level"},
                       {{4}, kFaceS, {3, 3}, "base leaf: FaceFirstChild + ChildStep"},
                       {{7}, kFaceL, {1}, "same level"},
                       {{3, 2}, kFaceL, {}, "child on the boundary: inherited bit"},
                       {{3, 5}, kFaceL, {3, 1, 5}, "sibling split: child at own position"},
                       {{3, 1}, kFaceS, {}, "split child on the boundary"},
                       {{3, 3}, kFaceS, {3, 1, 3}, "sibling split: child at own position"},
                       {{3, 2}, kFaceW, {3, 1, 2}, "sibling split: child at own position"},
                       {{3, 4}, kFaceW, {3, 3}, "sibling leaf"},
                       {{3, 2}, kFaceE, {5, 1}, "mirror across parents"},
                       {{3, 8}, kFaceE, {5, 7}, "mirror across parents"},
                       {{5, 1}, kFaceW, {3, 2}, "mirror back"},
                       {{3, 1, 3}, kFaceW, {1}, "coarser leaf two levels up"},
                       {{3, 1, 1}, kFaceW, {1}, "split cell: coarser leaf"},
                       {{3, 1, 1, 1}, kFaceW, {1}, "coarser leaf three levels up"},
                       {{3, 1, 1, 2}, kFaceE, {3, 1, 2}, "coarser sibling of the parent"},
                       {{3, 5}, kFaceH, {9, 1}, "mirror in the cell above"},
                       {{3, 6}, kFaceN, {3, 8}, "sibling"},
                       {{3, 1}, kFaceE, {3, 2}, "split cell: sibling leaf"},
                       {{5, 2}, kFaceE, {}, "child on the E boundary"},
                   }});
  // cyclic X: the rows wrap around; without the switch the ends are boundary faces
  checkNeighbours({"cyclic X",
                   g,
                   {true, false, false},
                   splits,
                   {
                       {{1}, kFaceW, {5, 2}, "wraps to the split end of the row"},
                       {{2}, kFaceW, {6}, "wraps ix 1 to ix NXb"},
                       {{6}, kFaceE, {2}, "wraps ix NXb to ix 1"},
                       {{5, 2}, kFaceE, {1}, "child across the wrap: coarser leaf"},
                       {{5, 4}, kFaceE, {1}, "child across the wrap"},
                       {{1}, kFaceS, {}, "Y is not cyclic"},
                   }});
}

TEST(ArGetOneNeighb, NoRefinementAlongZ) {
  // 3 x 2 x 2 base cells split into four across X and Y; Z keeps its base cells
  const CousBaseGrid g = cbtest::unitgrid(3, 2, 2, 2, true);
  checkNeighbours({"IsNoRefZ",
                   g,
                   kNoCycle,
                   {{7}, {3}, {3, 2}},
                   {
                       {{1}, kFaceH, {7, 1}, "Z face: the first of the four children"},
                       {{7, 4}, kFaceL, {1}, "coarser leaf below"},
                       {{7, 4}, kFaceH, {}, "inherited H bit, Z not split"},
                       {{3, 2}, kFaceL, {}, "inherited L bit"},
                       {{3, 2, 3}, kFaceH, {9}, "coarser leaf above"},
                       {{1}, kFaceE, {3, 1}, "base leaf: lowest child"},
                       {{5}, kFaceW, {3, 2, 2}, "base leaf: high X child twice"},
                       {{3, 1}, kFaceE, {3, 2, 1}, "sibling split: child at own position"},
                       {{3, 4}, kFaceS, {3, 2, 4}, "sibling split: child at own position"},
                   }});
  checkNeighbours({"IsNoRefZ, split above",
                   g,
                   kNoCycle,
                   {{1}, {7}},
                   {
                       {{7, 2}, kFaceL, {1, 2}, "mirror position across Z"},
                       {{1, 3}, kFaceH, {7, 3}, "mirror position across Z"},
                   }});
}

TEST(ArGetOneNeighb, OneBaseLayerInZ) {
  // kind 2: 3 x 2 x 1, cell iy + 2 (ix - 1); children 1 + dx + 2 dy
  const CousBaseGrid g = cbtest::unitgrid(3, 2, 1, 2);
  ASSERT_EQ(g.GridDim, co::CousGridDim::XY);
  const std::vector<Path> splits = {{3}, {3, 1}, {5}};
  checkNeighbours({"kind 2",
                   g,
                   kNoCycle,
                   splits,
                   {
                       {{1}, kFaceE, {3, 1, 1}, "base leaf: lowest child at each level"},
                       {{5}, kFaceW, {3}, "split base cell: the base cell across"},
                       {{6}, kFaceW, {4}, "same level"},
                       {{4}, kFaceS, {3, 3}, "high Y child"},
                       {{3, 2}, kFaceW, {3, 1, 2}, "sibling split: child at own position"},
                       {{3, 4}, kFaceW, {3, 3}, "sibling leaf"},
                       {{3, 2}, kFaceE, {5, 1}, "mirror across parents"},
                       {{3, 4}, kFaceE, {5, 3}, "mirror across parents"},
                       {{3, 3}, kFaceN, {4}, "coarser leaf"},
                       {{3, 1}, kFaceS, {}, "inherited S bit"},
                       {{3, 1, 1}, kFaceW, {1}, "coarser leaf two levels up"},
                   }});
  checkNeighbours({"kind 2 cyclic X",
                   g,
                   {true, false, false},
                   splits,
                   {{{1}, kFaceW, {5, 2}, "wraps"}, {{6}, kFaceE, {2}, "wraps"}}});
}

TEST(ArGetOneNeighb, OneBaseCellInX) {
  // kind 3: 1 x 3 x 2, cell iy + 3 (iz - 1); children 1 + dy + 2 dz
  const CousBaseGrid g = cbtest::unitgrid(1, 3, 2, 2);
  ASSERT_EQ(g.GridDim, co::CousGridDim::YZ);
  checkNeighbours({"kind 3",
                   g,
                   {false, true, false},
                   {{2}, {2, 1}, {3}},
                   {
                       {{1}, kFaceN, {2, 1, 1}, "base leaf: lowest child at each level"},
                       {{5}, kFaceL, {2, 3}, "high Z child"},
                       {{3, 1}, kFaceS, {2, 2}, "mirror across parents"},
                       {{2, 2}, kFaceS, {2, 1, 2}, "sibling split: child at own position"},
                       {{2, 2}, kFaceN, {3, 1}, "mirror across parents"},
                       {{2, 4}, kFaceN, {3, 3}, "mirror across parents"},
                       {{2, 3}, kFaceH, {5}, "coarser leaf"},
                       {{2, 1}, kFaceL, {}, "inherited L bit"},
                       {{1}, kFaceS, {3, 2}, "cyclic Y wraps"},
                       {{3, 2}, kFaceN, {1}, "cyclic Y wraps back"},
                   }});
}

TEST(ArGetOneNeighb, OneBaseCellInY) {
  // kind 4: 3 x 1 x 2, cell ix + 3 (iz - 1); children 1 + dx + 2 dz
  const CousBaseGrid g = cbtest::unitgrid(3, 1, 2, 2);
  ASSERT_EQ(g.GridDim, co::CousGridDim::XZ);
  checkNeighbours({"kind 4",
                   g,
                   kNoCycle,
                   {{2}, {2, 3}, {5}},
                   {
                       {{1}, kFaceE, {2, 1}, "base leaf: lowest child"},
                       {{3}, kFaceW, {2, 2}, "high X child"},
                       {{5}, kFaceL, {2}, "split base cell: the base cell across"},
                       {{4}, kFaceL, {1}, "same level"},
                       {{2, 4}, kFaceW, {2, 3, 4}, "sibling split: child at own position"},
                       {{2, 3}, kFaceH, {5, 1}, "mirror across parents"},
                       {{2, 4}, kFaceH, {5, 2}, "mirror across parents"},
                       {{5, 2}, kFaceL, {2, 4}, "mirror back"},
                       {{2, 2}, kFaceL, {}, "inherited L bit"},
                       {{2, 2}, kFaceE, {3}, "coarser leaf"},
                   }});
}

// ---- neighbours against a search over all leaves ----------------------------------------------

struct Box {
  std::array<std::int32_t, 3> lo, hi;
};

Box boxof(const CousBaseGrid& g, const ARCell& c) {
  Box b;
  const std::int32_t at[3] = {c.IX, c.IY, c.IZ};
  for (int a = 0; a < 3; ++a) {
    b.lo[a] = at[a];
    b.hi[a] = at[a] + co::cousLevelSpan(g, a, c.Lev);
  }
  return b;
}

// True when cell n lies against face f of cell c (across the domain's end on a cyclic axis)
// and the two faces overlap.
bool against(const CousBaseGrid& g, const CousOctree& t, std::int32_t c, std::int32_t n, int f) {
  const Box bc = boxof(g, t.at(c)), bn = boxof(g, t.at(n));
  const int a = co::cousFaceAxis(f);
  const std::int32_t NF[3] = {g.NFX, g.NFY, g.NFZ};
  const bool cyc = t.IsCycle[static_cast<std::size_t>(a)];
  if (co::cousIsHighFace(f)) {
    if (!(bn.lo[a] == bc.hi[a] + 1 || (cyc && bc.hi[a] == NF[a] && bn.lo[a] == 1))) return false;
  } else if (!(bn.hi[a] + 1 == bc.lo[a] || (cyc && bc.lo[a] == 1 && bn.hi[a] == NF[a]))) {
    return false;
  }
  for (int b = 0; b < 3; ++b)
    if (b != a && (bn.hi[b] < bc.lo[b] || bn.lo[b] > bc.hi[b])) return false;
  return true;
}

void checkAgainstSearch(const CousBaseGrid& g, std::array<bool, 3> cyclic, unsigned seed) {
  CousOctree t = tree(g, cyclic);
  std::mt19937 rng(seed);
  co::CoDiag d;
  cbtest::testdiag(d);
  const int top = g.axf.top();
  for (int round = 0; round < 40; ++round) {
    std::vector<std::int32_t> leaves;
    co::CousGridKeys keys;
    co::cousForEachLeaf(t, [&](std::int32_t c) {
      if (t.at(c).Lev < top) leaves.push_back(c);
    });
    if (leaves.empty()) break;
    co::cousAddChildren(t, d, g, leaves[rng() % leaves.size()]);
  }
  const std::int32_t total = static_cast<std::int32_t>(t.ARCells.size());
  for (std::int32_t c = 1; c <= total; ++c) {
    const ARCell& C = t.at(c);
    for (const int f : g.FaceList) {
      if (f == 0) break;
      const std::int32_t n = co::arGetOneNeighb(t, g, c, f);
      // the cells against the face: leaves for a leaf, cells of the same level or coarser
      // leaves for a split cell
      std::vector<std::int32_t> found;
      for (std::int32_t k = 1; k <= total; ++k) {
        const ARCell& K = t.at(k);
        const bool leaf = K.NoChild == 0;
        const bool wanted = C.NoChild == 0 ? leaf : K.Lev == C.Lev || (leaf && K.Lev < C.Lev);
        if (wanted && against(g, t, c, k, f)) found.push_back(k);
      }
      SCOPED_TRACE(show(pathof(t, c)) + " face " + std::to_string(f));
      if (found.empty()) {
        EXPECT_EQ(n, 0);
        continue;
      }
      ASSERT_NE(n, 0);
      EXPECT_NE(std::find(found.begin(), found.end(), n), found.end()) << show(pathof(t, n));
      // not finer than the cell: the one cell against the face
      if (t.at(n).Lev <= C.Lev) {
        EXPECT_EQ(found.size(), 1u);
      }
      // a finer neighbour of a base leaf starts where the leaf does across the face
      if (t.at(n).Lev > C.Lev && C.Parent == 0) {
        for (int b = 0; b < 3; ++b) {
          if (b != co::cousFaceAxis(f)) {
            EXPECT_EQ(boxof(g, t.at(n)).lo[b], boxof(g, C).lo[b]);
          }
        }
      }
    }
  }
}

TEST(ArGetOneNeighb, RandomTreesOfEveryKind) {
  const struct {
    const char* name;
    CousBaseGrid g;
  } kinds[] = {{"3-D", cbtest::unitgrid(3, 3, 2, 3)},
               {"IsNoRefZ", cbtest::unitgrid(3, 2, 3, 3, true)},
               {"kind 2", cbtest::unitgrid(3, 3, 1, 3)},
               {"kind 3", cbtest::unitgrid(1, 3, 3, 3)},
               {"kind 4", cbtest::unitgrid(3, 1, 2, 3)}};
  for (const auto& k : kinds)
    for (const auto& cyclic : {kNoCycle, std::array<bool, 3>{true, true, true}})
      for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(std::string(k.name) + (cyclic[0] ? " cyclic" : "") + " seed " +
                     std::to_string(seed));
        checkAgainstSearch(k.g, cyclic, seed);
      }
}

// ---- the walk -------------------------------------------------------------------------------

TEST(CousForEachLeaf, OrderAndDebugMark) {
  // 2 x 2 x 2 base cells: base cell 2 is (ix 1, iy 2, iz 1)
  const CousBaseGrid g = cbtest::unitgrid(2, 2, 2, 2);
  CousOctree t = tree(g);
  split(t, g, {2});
  split(t, g, {2, 3});
  std::vector<Path> want = {{1}, {2, 1}, {2, 2}};
  for (int k = 1; k <= 8; ++k) want.push_back({2, 3, k});
  for (int k = 4; k <= 8; ++k) want.push_back({2, k});
  for (int b = 3; b <= 8; ++b) want.push_back({b});
  const ARCell& dbg = t.at(at(t, {2, 3, 5}));
  co::CousGridKeys keys;
  keys.iDbgIX = dbg.IX;
  keys.iDbgIY = dbg.IY;
  keys.iDbgIZ = dbg.IZ;
  std::vector<Path> seen, marked;
  co::cousForEachLeaf(t, [&](std::int32_t c) {
    seen.push_back(pathof(t, c));
    if (co::cousIsDebugLeaf(t.at(c), keys)) marked.push_back(pathof(t, c));
  });
  EXPECT_EQ(seen, want);
  EXPECT_EQ(marked, (std::vector<Path>{{2, 3, 5}}));
  // base cells in number order run along Y first
  EXPECT_EQ(t.at(2).IX, t.at(1).IX);
  EXPECT_GT(t.at(2).IY, t.at(1).IY);
}

TEST(CousFaceQuarter, QuartersOfEachAxis) {
  // base cell 1 (iy 1) against the split base cell 2 (iy 2) across its N face; the children of
  // cell 2 at its low Y side lie on that face
  const CousBaseGrid g = cbtest::unitgrid(2, 2, 2, 2);
  CousOctree t = tree(g);
  split(t, g, {2});
  split(t, g, {3});
  split(t, g, {5});
  const struct {
    Path finer;
    Path coarser;
    int face;
    int quarter;
  } cases[] = {
      // Y faces: quarters by (Z, X)
      {{2, 1}, {1}, kFaceN, 1},
      {{2, 2}, {1}, kFaceN, 3},  // high X, low Z
      {{2, 5}, {1}, kFaceN, 2},
      {{2, 6}, {1}, kFaceN, 4},
      // X faces: quarters by (Y, Z)
      {{3, 1}, {1}, kFaceE, 1},
      {{3, 3}, {1}, kFaceE, 2},
      {{3, 5}, {1}, kFaceE, 3},
      // Z faces: quarters by (X, Y)
      {{5, 2}, {1}, kFaceH, 2},
      {{5, 3}, {1}, kFaceH, 3},
      {{5, 4}, {1}, kFaceH, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(co::cousFaceQuarter(t.at(at(t, c.finer)), t.at(at(t, c.coarser)), c.face), c.quarter)
        << show(c.finer);
  // the mark of quarter 3 of the N face is bit 4 (4 - 1) + 3, and no other quarter's
  std::int32_t FaceID = 0;
  co::cousSetSubFaceBit(FaceID, kFaceN, 3);
  EXPECT_EQ(FaceID, 1 << 15);
  for (int f = 1; f <= 6; ++f)
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(co::cousTestSubFaceBit(FaceID, f, k), f == kFaceN && k == 3) << f << " " << k;
  co::cousSetSubFaceBit(FaceID, kFaceH, 4);
  EXPECT_EQ(FaceID, (1 << 15) | (1 << 24));
  EXPECT_TRUE(co::cousTestSubFaceBit(FaceID, kFaceN, 3));
}

// ---- a refined tree and its release ---------------------------------------------------------

TEST(CousFreeOctree, FourCubedToLevelThree) {
  const CousBaseGrid g = cbtest::unitgrid(4, 4, 4, 3);
  CousOctree t = tree(g);
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CousGridKeys keys;
  for (int level = 0; level < 3; ++level) {
    std::vector<std::int32_t> leaves;
    co::cousForEachLeaf(t, [&](std::int32_t c) { leaves.push_back(c); });
    for (const std::int32_t c : leaves) co::cousAddChildren(t, d, g, c);
  }
  EXPECT_EQ(t.NARCells, 32768);
  EXPECT_EQ(t.ARCells.size(), 64u + 512u + 4096u + 32768u);
  // every leaf is a finest cell, and its neighbours are the finest cells beside it
  std::int32_t leaves = 0;
  co::cousForEachLeaf(t, [&](std::int32_t c) {
    ++leaves;
    const ARCell& C = t.at(c);
    EXPECT_EQ(C.Lev, 3);
    for (int f = 1; f <= 6; ++f) {
      const std::int32_t n = co::arGetOneNeighb(t, g, c, f);
      const int a = co::cousFaceAxis(f);
      const std::int32_t from = co::cousFineIndex(C, a);
      const std::int32_t to = from + (co::cousIsHighFace(f) ? 1 : -1);
      if (to < 1 || to > 32) {
        EXPECT_EQ(n, 0);
        continue;
      }
      ASSERT_NE(n, 0);
      const ARCell& N = t.at(n);
      EXPECT_EQ(N.Lev, 3);
      EXPECT_EQ(co::cousFineIndex(N, a), to);
    }
  });
  EXPECT_EQ(leaves, 32768);
  t.CutInfos.resize(3);
  t.at(40).CutInfo = 2;
  co::cousFreeOctree(t);
  EXPECT_EQ(t.ARCells.capacity(), 0u);
  EXPECT_EQ(t.CutInfos.capacity(), 0u);
  EXPECT_EQ(t.NoBaseCells, 0);
  EXPECT_EQ(t.NARCells, 0);
  int visits = 0;
  co::cousForEachLeaf(t, [&](std::int32_t) { ++visits; });
  EXPECT_EQ(visits, 0);
}

TEST(CousOctree, AllocationFailures) {
  const CousBaseGrid g = cbtest::unitgrid(2, 2, 3, 2);
  co::CoDiag d;
  cbtest::testdiag(d);
  CousOctree t;
  t.MaxARCells = 11;  // one base cell short
  EXPECT_EQ(cbtest::finding([&] { co::cousCreateCoarseCells(t, d, g, kNoCycle, 1); }),
            "C68 Coarse Cells");
  t.MaxARCells = 12 + 8 + 7;  // one split, not two
  EXPECT_EQ(cbtest::finding([&] { co::cousCreateCoarseCells(t, d, g, kNoCycle, 1); }), "");
  EXPECT_EQ(cbtest::finding([&] { co::cousAddChildren(t, d, g, 1); }), "");
  EXPECT_EQ(cbtest::finding([&] { co::cousAddChildren(t, d, g, 2); }),
            "USC: мало пямяти при создании дочерних ячеек");
  EXPECT_EQ(t.at(2).NoChild, 0);
  EXPECT_EQ(t.NARCells, 12 + 7);
}

}  // namespace
