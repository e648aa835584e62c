// The grid store's shared routines in-process: medium codes, tolerance tests, the location of
// coordinates and points on the fine grid, cell and face measures on small hand-built grids
// (Cartesian and cylindrical sector), and the object adder.
#include "compile/cousdata.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "casefile/uskgeom.h"
#include "compile/cousRAY.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/usbasegrid.h"
#include "ftools/testing/allocount.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CousBaseGrid;
using co::CousGrid;
using co::UNCell;
using co::UNFace;
using Box = std::array<std::int32_t, 3>;

// ---- medium codes ---------------------------------------------------------------------------

TEST(CousMedium, DecodeAndText) {
  // A positive code packs three parts: F is code mod 32, S is code / 32 mod 32 and P is code /
  // 1024, so 1057 = 1024 + 32 + 1 gives 1, 1, 1. Zero and the negative codes decode to three
  // zeros. The text is padded to 16 characters and goes by F and S first: 1024 has P = 1 but
  // neither F nor S, so it reads as a block.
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
    // The start value -5 is no possible result, so a part that the decoder leaves unwritten shows
    // up, also for the codes that must give zeros.
    int F = -5, S = -5, P = -5;
    co::cousDecodeMedium(c.code, F, S, P);
    EXPECT_EQ(F, c.F) << c.code;
    EXPECT_EQ(S, c.S) << c.code;
    EXPECT_EQ(P, c.P) << c.code;
    EXPECT_EQ(co::cousMediumText(c.code), c.text) << c.code;
    if (c.code > 0) {
      // Encoding is the inverse for positive codes alone: -777 and -999 both decode to 0, 0, 0, so
      // their parts cannot give the code back.
      EXPECT_EQ(co::cousEncodeMedium(c.F, c.S, c.P), c.code);
    }
  }
}

TEST(CousMedium, CompareMedia) {
  // The three results are independent flags. The interface flag needs F on exactly one side, the
  // solid pair needs different nonzero S on both, and the porous flag needs P on exactly one side.
  // So 33 (F=1, S=1) against 64 (S=2) sets the first two together, while 1025 against 2049 (P 1
  // and 2) leaves the porous flag at 0.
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
  // The limit itself still counts as zero: 1e-10 passes on either side and 1.1e-10 does not.
  EXPECT_TRUE(co::cousIsZero(1e-10f));
  EXPECT_TRUE(co::cousIsZero(-1e-10f));
  EXPECT_FALSE(co::cousIsZero(1.1e-10f));
  EXPECT_TRUE(co::cousRealsEqual(1.0f, 1.000005f));
  EXPECT_FALSE(co::cousRealsEqual(1.0f, 1.00003f));
  // Near zero the comparison cannot be purely relative: these two differ in sign and are still
  // equal. Yet 0 and 1e-10 differ below, although cousIsZero takes 1e-10 for zero, so the two
  // tests are not interchangeable.
  EXPECT_TRUE(co::cousRealsEqual(1e-17f, -1e-17f));
  EXPECT_FALSE(co::cousRealsEqual(0.0f, 1e-10f));
  // the tolerance is 1e-4 of the interval, 1e-4 here
  EXPECT_TRUE(co::cousAtOrAboveTol(0.0f, 1.0f, 1.0002f));
  EXPECT_FALSE(co::cousAtOrAboveTol(0.0f, 1.0f, 1.00005f));
  EXPECT_TRUE(co::cousAtOrBelowTol(0.0f, 1.0f, -0.0002f));
  EXPECT_FALSE(co::cousAtOrBelowTol(0.0f, 1.0f, -0.00005f));
  // Kind 1 is a fraction next to 0, kind 2 one next to 1 and kind 3 one clearly between them; a
  // value far outside 0..1, such as 101, gives 0.
  EXPECT_EQ(co::cousFractionKind(101.0f), 0);
  EXPECT_EQ(co::cousFractionKind(0.0005f), 1);
  EXPECT_EQ(co::cousFractionKind(0.9995f), 2);
  EXPECT_EQ(co::cousFractionKind(0.5f), 3);
}

// ---- locating -------------------------------------------------------------------------------

TEST(CousAxisCellIndex, FacesStartsAndEnds) {
  // X: 2 base cells of 1, two levels: 8 fine cells of 0.25; Y one cell
  const CousBaseGrid g = cbtest::unitgrid(2, 1, 1, 2);
  const co::CousAxisLines x = co::cousFineLines(g, 0);
  ASSERT_EQ(x.N, 8);
  // A coordinate within 1 % of a cell width of a face, here 0.0025, counts as lying on it. A range
  // that starts there takes the cell above and one that ends there the cell below, so 0.7499 gives
  // 4 and 3 while 0.76, 0.01 past the face, gives 4 twice. At both ends of the axis, and beyond
  // them, the result is held to 1..8.
  const struct {
    float x;
    int start, end;
  } cases[] = {
      {0.75f, 4, 3},    // the face between fine cells 3 and 4
      {0.7499f, 4, 3},  // within 1 % of cell 3's width
      {0.76f, 4, 4},    // inside cell 4, beyond 1 % of its width
      {0.6f, 3, 3},     // inside
      {2.0f, 8, 8},     // the last face
      {1.999f, 8, 8},   // near the last face
      {0.0f, 1, 1},     // the first face
      {-4.0f, 1, 1},    // before the axis
      {7.0f, 8, 8},     // beyond it
      {0.25f, 2, 1},    // the face between 1 and 2
  };
  for (const auto& c : cases) {
    EXPECT_EQ(co::cousAxisCellIndex(x, c.x, true), c.start) << c.x;
    EXPECT_EQ(co::cousAxisCellIndex(x, c.x, false), c.end) << c.x;
  }
  std::int32_t lo = 0, hi = 0;
  // An interval of no width on a face comes back with lo above hi, 4 and 3, which is an empty
  // index range. A loop from lo to hi then does nothing, but hi - lo + 1 is 0 and must not be used
  // as a divisor.
  co::cousCoordToIndex(g, 0, 0.75f, 0.75f, lo, hi);
  EXPECT_EQ(lo, 4);
  EXPECT_EQ(hi, 3);
  // 0.3 lies inside fine cell 2 (0.25..0.5) and 2.0 is the last face, hence 2..8.
  co::cousCoordToIndex(g, 0, 0.3f, 2.0f, lo, hi);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 8);
  co::cousCoordToIndex(g, 1, -3.0f, 9.0f, lo, hi);  // one base cell: always 1
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1);
  EXPECT_TRUE(co::cousNearLineTol(0.7476f, x, 3));
  EXPECT_FALSE(co::cousNearLineTol(0.747f, x, 3));
  EXPECT_TRUE(co::cousNearLineTol(0.7524f, x, 3));
  EXPECT_FALSE(co::cousNearLineTol(0.753f, x, 3));
  EXPECT_FALSE(co::cousNearLineTol(2.001f, x, 8));  // nothing above the last face
}

// The leaves of a tree with a medium as UNCells, numbered in walk order (their iUN set).
CousGrid cellsOf(co::CousOctree& t) {
  // The tree is taken by non-const reference because each stored cell's number is written back
  // into its leaf; the tests use that link to get from a pool index to a cell number.
  CousGrid g;
  co::CousGridKeys keys;
  co::cousForEachLeaf(t, [&](std::int32_t c) {
    co::ARCell& a = t.at(c);
    if (a.PRPS == 0) {
      // A leaf without medium is counted but gets no UNCell and no number, so the cells after it
      // move up by one place.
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
    // The counter is raised right after the push, so iUN is the 1-based place in UNCells, the
    // number that cell() takes.
    a.iUN = ++g.NoCells;
  });
  return g;
}

// Builds the unrefined tree: one leaf for each base cell, all with the medium PRPS. Pool indices
// start at 1, and tests refine the tree or change single media afterwards, before cellsOf copies
// them.
co::CousOctree octree(const CousBaseGrid& g, std::int16_t PRPS) {
  co::CousOctree t;
  co::CoDiag d;
  co::cousCreateCoarseCells(t, d, g, {}, PRPS);
  return t;
}

TEST(CousCellAtPoint, TwoByTwoByTwo) {
  // base cells of 1 from the origin, one level: base cell 1 split into 8 of 0.5; base cell 8
  // (the high corner) without medium
  const CousBaseGrid b = cbtest::unitgrid(2, 2, 2, 1);
  co::CousOctree t = octree(b, 1);
  co::CoDiag d;
  // Splitting base cell 1 makes it a parent, so the walk visits its eight children in its place;
  // the pool indices of the other base cells stay valid, which t.at(8) below relies on.
  co::cousAddChildren(t, d, b, 1);
  t.at(8).PRPS = 0;
  const CousGrid g = cellsOf(t);
  // Eight children and the base cells 2 to 7; base cell 8 has lost its medium and is not stored.
  ASSERT_EQ(g.NoCells, 8 + 6);
  // Turns a pool index into a cell number. It reads iUN, so it is of use only after cellsOf has
  // run.
  const auto cellof = [&t](std::int32_t pool) { return t.at(pool).iUN; };
  // Children and base cells are counted in different orders: child 2 is the neighbour of child 1
  // along X, while the neighbour of base cell 1 along X is base cell 3 and the one along Z is base
  // cell 5.
  const std::int32_t child2 = t.at(co::cousChild(t.at(1), 2)).iUN;
  const struct {
    const char* what;
    float x, y, z;
    std::int32_t want;
  } cases[] = {
      {"inside a child", 0.75f, 0.25f, 0.25f, child2},
      {"on the domain boundary: pulled 0.2 of a cell in", 0.0f, 0.25f, 0.25f, 1},
      {"beyond the boundary", -3.0f, -3.0f, -3.0f, 1},
      {"on the face shared by cells 1 and 2: the lower", 0.5f, 0.25f, 0.25f, 1},
      {"inside a base cell", 1.5f, 0.5f, 0.5f, cellof(3)},
      {"on the face of a base cell and a child", 1.0f, 0.25f, 0.25f, child2},
      {"on the high end: pulled into a base cell", 2.0f, 0.5f, 0.5f, cellof(3)},
      {"Z from the base grid", 0.5f, 0.5f, 1.5f, cellof(5)},
      {"a leaf without medium", 1.5f, 1.5f, 1.5f, 0},
      {"the high corner, pulled into the leaf without medium", 2.0f, 2.0f, 2.0f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(co::cousCellAtPoint(g, b, c.x, c.y, c.z), c.want) << c.what;
  // no cells: none holds any point
  EXPECT_EQ(co::cousCellAtPoint(CousGrid{}, b, 0.5f, 0.5f, 0.5f), 0);
  // the index box of a cell: base cell 3 spans fine indices 3..4 along X, 1..2 along Y and Z
  const std::int32_t c3 = cellof(3);
  EXPECT_TRUE(co::cousCellInBox(g, b, c3, Box{4, 2, 2}, Box{9, 9, 9}));
  EXPECT_TRUE(co::cousCellInBox(g, b, c3, Box{1, 1, 1}, Box{3, 1, 1}));
  // The index ranges are inclusive, and one axis without overlap is enough to miss. Cell 3 has X
  // 3..4 and Y 1..2, so the box fails by starting at X 5, by starting at Y 3 and by ending at X 2.
  // Bounds such as 9 may lie beyond the 4 fine cells of an axis.
  EXPECT_FALSE(co::cousCellInBox(g, b, c3, Box{5, 1, 1}, Box{9, 9, 9}));
  EXPECT_FALSE(co::cousCellInBox(g, b, c3, Box{1, 3, 1}, Box{9, 9, 9}));
  EXPECT_FALSE(co::cousCellInBox(g, b, c3, Box{1, 1, 1}, Box{2, 9, 9}));
}

TEST(CousFirstFlowCell, FlowCellsAndSolidOnlyStores) {
  const CousBaseGrid b = cbtest::unitgrid(2, 2, 2, 0);
  // Without refinement, cell number and position in the list agree as long as no medium is 0; a
  // zero would make cellsOf skip that leaf and shift the later numbers.
  const auto store = [&b](std::vector<std::int16_t> media) {
    co::CousOctree t = octree(b, 32);
    for (std::size_t k = 0; k < media.size(); ++k)
      t.at(static_cast<std::int32_t>(k) + 1).PRPS = media[k];
    return cellsOf(t);
  };
  const CousGrid solid = store({32, 32, 32, 32, 32, 32, 32, 32});
  const CousGrid mixed = store({32, 64, 1025, 32, 1, 32, 32, 32});  // 3 porous flow, 5 flow
  // The replacement is the first flow cell in store order, not the nearest one: cell 7 moves to 3
  // although cell 5 is flow too. Without a flow cell a valid number is kept and 0 becomes 1.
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
  // An empty store also gives 1, so the result does not prove that there is such a cell; a caller
  // has to look at NoCells before using it.
  co::cousFirstFlowCell(CousGrid{}, none);
  EXPECT_EQ(none, 1);
}

TEST(CousTransAxes, TransverseAxesInCyclicOrder) {
  // The pair is (a + 1) mod 3 and (a + 2) mod 3. The cyclic order keeps the axis and its two
  // transverse axes right-handed; ascending order would give Y -> (X, Z) and turn the sense round.
  const int want[3][2] = {{1, 2}, {2, 0}, {0, 1}};  // X -> (Y, Z), Y -> (Z, X), Z -> (X, Y)
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(co::cousTransAxis1(a), want[a][0]);
    EXPECT_EQ(co::cousTransAxis2(a), want[a][1]);
  }
}

// ---- cells and faces ------------------------------------------------------------------------

// Node 1 + x + 3 y + 6 z of a lattice of 3 x 2 x 2 points (x 0..2, y and z 0..1).
std::int64_t node(int x, int y, int z) {
  // X runs fastest, so the numbers go from 1 at the origin to 1 + 2 + 3 + 6 = 12 at (2, 1, 1).
  // Starting at 1 leaves 0 free to mean an unused vertex slot.
  return 1 + x + 3 * y + 6 * z;
}

// The vertex slots of the hexahedron between lattice lines x0 and x1 (y and z 0..1).
std::array<std::int64_t, co::kCellNodes> hexaNodes(int x0, int x1) {
  // The four corners at low Z come first, going round the face, then the four above them in the
  // same order. Listing them row by row instead would twist the hexahedron. The last two slots
  // stay 0 because a hexahedron has eight vertices.
  return {node(x0, 0, 0),
          node(x1, 0, 0),
          node(x1, 1, 0),
          node(x0, 1, 0),
          node(x0, 0, 1),
          node(x1, 0, 1),
          node(x1, 1, 1),
          node(x0, 1, 1),
          0,
          0};
}

// Two hexahedra side by side along X (x 0..1 and 1..2, y and z 0..1) on a 2 x 1 x 1 base grid,
// the second of volume object 3, with faces: the inner X face between them, the W boundary
// face of the first and the low Z face of the second.
CousGrid twoHexa() {
  CousGrid g;
  // node 1 + x + 3 y + 6 z at (x, y, z), x 0..2, y and z 0..1
  for (int z = 0; z <= 1; ++z)
    for (int y = 0; y <= 1; ++y)
      for (int x = 0; x <= 2; ++x) g.UNNodes.push_back({float(x), float(y), float(z)});
  g.NoNodes = 12;
  for (int c = 0; c < 2; ++c) {
    UNCell u;
    u.IX = static_cast<std::int16_t>(c + 1);
    u.IY = u.IZ = 1;
    u.CellKind = co::CoCellKind::Hexa;
    u.PRPS = 1;
    u.ObjVOL = static_cast<std::int16_t>(c == 1 ? 3 : 0);
    u.Nodes = hexaNodes(c, c + 1);
    g.UNCells.push_back(u);
  }
  g.NoCells = 2;
  UNFace inner;
  inner.Cell1 = 1;
  inner.Cell2 = 2;
  inner.FaceFlags = co::kFaceInnerX;
  inner.ObjFace = 5;
  // Cell1 lies on the low side of a face and Cell2 on the high side. The nodes go first along +Y
  // and then along +Z, and the cross product of those edges is +X, so the normal points from Cell1
  // to Cell2.
  inner.FaceNodes = {node(1, 0, 0), node(1, 1, 0), node(1, 1, 1), node(1, 0, 1), 0, 0};
  UNFace west;
  west.Cell2 = 1;
  west.FaceFlags = co::kFaceBoundary | co::kFaceSideW | co::kFaceWall;
  west.ObjFace = 5;
  west.FaceNodes = {node(0, 0, 0), node(0, 1, 0), node(0, 1, 1), node(0, 0, 1), 0, 0};
  // This face has no cell on its low side, so Cell1 is 0. Its nodes go along +X and then +Y, which
  // makes the normal +Z, into cell 2.
  UNFace low;
  low.Cell1 = 0;
  low.Cell2 = 2;
  low.FaceFlags = co::kFaceBoundary | co::kFaceSideL;
  low.FaceNodes = {node(1, 0, 0), node(2, 0, 0), node(2, 1, 0), node(1, 1, 0), 0, 0};
  g.UNFaces = {inner, west, low};
  g.NoFaces = 3;
  return g;
}

TEST(CousCellGeometry, CentresAndVolumes) {
  CousGrid g = twoHexa();
  ft::Vec3 c{};
  EXPECT_EQ(co::cousCellCentre(g, 2, c), 0.5f);
  EXPECT_EQ(c, (ft::Vec3{1.5f, 0.5f, 0.5f}));
  EXPECT_NEAR(co::cousCellVolume(g, 1, false), 1.0f, 1e-6f);
  // other kinds
  UNCell& u = g.cell(1);
  u.CellKind = co::CoCellKind::Tetra;
  u.Nodes = {1, 2, 4, 7, 0, 0, 0, 0, 0, 0};  // (0,0,0) (1,0,0) (0,1,0) (0,0,1)
  // The absolute value is taken because the sign of a tetrahedron's volume depends on the order of
  // its vertices; the size is a sixth of the unit cube spanned by the three edges.
  EXPECT_NEAR(std::fabs(co::cousCellVolume(g, 1, false)), 1.0f / 6, 1e-6f);
  EXPECT_EQ(co::cousCellCentre(g, 1, c), 0.25f);
  u.CellKind = co::CoCellKind::Pyramid;
  EXPECT_EQ(co::cousCellVolume(g, 1, false), 0.0f);
  // sums over an index box and over an object
  g = twoHexa();
  const CousBaseGrid b = cbtest::unitgrid(2, 1, 1, 0);
  float v = 0;
  std::int32_t n = 0;
  co::cousBoxVolume(g, b, Box{2, 1, 1}, Box{2, 1, 1}, false, v, n);
  EXPECT_EQ(n, 1);
  EXPECT_NEAR(v, 1.0f, 1e-6f);
  // Volume and count are set anew by each call, not added to: after the 1 of the previous call
  // this gives 2, not 3. An object without cells likewise brings both back to 0.
  co::cousBoxVolume(g, b, Box{1, 1, 1}, Box{2, 1, 1}, false, v, n);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(v, 2.0f, 1e-6f);
  co::cousObjectVolume(g, 3, false, v, n);
  EXPECT_EQ(n, 1);
  EXPECT_NEAR(v, 1.0f, 1e-6f);
  co::cousObjectVolume(g, 4, false, v, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(v, 0.0f);
}

TEST(CousFaceGeometry, NormalsFollowTheNodeOrder) {
  CousGrid g = twoHexa();
  ft::Vec3 c{}, nrm{};
  // The return value is the area, while centre and normal come back through the last two
  // arguments.
  EXPECT_NEAR(co::cousFaceCentre(g, 1, false, c, nrm), 1.0f, 1e-6f);
  EXPECT_EQ(c, (ft::Vec3{1.0f, 0.5f, 0.5f}));
  EXPECT_NEAR(nrm[0], 1.0f, 1e-6f);  // (1,0,0) (1,1,0) (1,1,1): along +X, into Cell2
  EXPECT_NEAR(co::cousFaceArea(g, 1, false), 1.0f, 1e-6f);
  // turned over: the order, hence the normal, reverses
  co::cousReverseFaceNodes(g, 1);
  // Just the four used nodes are reversed, so old slot 3 comes first and the zeros stay at the
  // end. Reversing all six slots would put zeros in front and break the face.
  EXPECT_EQ(g.face(1).FaceNodes[0], twoHexa().face(1).FaceNodes[3]);
  EXPECT_EQ(g.face(1).FaceNodes[4], 0);
  co::cousFaceCentre(g, 1, false, c, nrm);
  EXPECT_NEAR(nrm[0], -1.0f, 1e-6f);
  // a face without a cell on its low side is never turned
  co::cousReverseFaceNodes(g, 3);
  EXPECT_EQ(g.face(3).FaceNodes, twoHexa().face(3).FaceNodes);
  co::cousFaceCentre(g, 3, false, c, nrm);
  EXPECT_NEAR(nrm[2], 1.0f, 1e-6f);
  EXPECT_EQ(c, (ft::Vec3{1.5f, 0.5f, 0.0f}));
}

TEST(CousFaceGeometry, AreaSums) {
  const CousGrid g = twoHexa();
  const CousBaseGrid b = cbtest::unitgrid(2, 1, 1, 0);
  // The size of s picks the axis and its sign the side; 0 picks nothing. With s = 1 the face's
  // Cell2 must hold the box's first index, with s = -1 its Cell1. Boundary faces are left out: in
  // the third row the W face has cell 1, at index 1, as its Cell2, and the count is still 0.
  const struct {
    const char* what;
    Box lo, hi;
    int s;
    std::int32_t count;
  } cases[] = {
      {"high side: Cell2 starts at the box", {2, 1, 1}, {2, 1, 1}, 1, 1},
      {"low side: Cell1 spans the box's first index", {1, 1, 1}, {2, 1, 1}, -1, 1},
      {"high side: Cell2 does not hold index 1", {1, 1, 1}, {2, 1, 1}, 1, 0},
      {"no inner face normal to Y", {1, 1, 1}, {2, 1, 1}, 2, 0},
      {"the box misses the cells across", {2, 2, 1}, {2, 2, 1}, 1, 0},
      {"no axis", {1, 1, 1}, {2, 1, 1}, 0, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1 shows that area and count are written even when no face matches.
    float area = -1;
    std::int32_t n = -1;
    co::cousBoxFaceArea(g, b, c.lo, c.hi, c.s, false, area, n);
    EXPECT_EQ(n, c.count) << c.what;
    // Each face of this grid has area 1, so the expected area equals the count.
    EXPECT_NEAR(area, static_cast<float>(c.count), 1e-6f) << c.what;
  }
  float area = 0;
  std::int32_t n = 0;
  // Object 5 owns the inner face and the W face. A bit of -1 means no filter; otherwise the number
  // counts flag bits from 0, so 12 keeps the faces with 1 << 12 = 0x1000 set.
  co::cousObjectFaceArea(g, 5, -1, false, area, n);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(area, 2.0f, 1e-6f);
  co::cousObjectFaceArea(g, 5, 12, false, area, n);  // 0x1000, the wall
  EXPECT_EQ(n, 1);
  co::cousObjectFaceArea(g, 5, 13, false, area, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(area, 0.0f);
}

TEST(CousCellGeometry, CylindricalSector) {
  // one cell r 1..2, angle 0..A, z 0..1, and its face at r = 2 and on the axis
  const float A = 0.4f;
  CousGrid g;
  // The loops follow the order of node() with r, angle and z in place of x, y and z, so node() and
  // hexaNodes() number this lattice too.
  for (int z = 0; z <= 1; ++z)
    for (const float phi : {0.0f, A})
      for (const float r : {0.0f, 1.0f, 2.0f}) g.UNNodes.push_back({r, phi, float(z)});
  UNCell u;
  u.CellKind = co::CoCellKind::Hexa;
  u.Nodes = hexaNodes(1, 2);
  g.UNCells = {u};
  g.NoCells = 1;
  UNFace outer, axis;
  outer.Cell1 = 1;
  outer.FaceNodes = {node(2, 0, 0), node(2, 1, 0), node(2, 1, 1), node(2, 0, 1), 0, 0};
  axis.Cell2 = 1;
  axis.FaceNodes = {node(0, 0, 0), node(0, 1, 0), node(0, 1, 1), node(0, 0, 1), 0, 0};
  g.UNFaces = {outer, axis};
  g.NoFaces = 2;
  const double a = cf::kRefSectorAngle;
  // An exact ring sector would have volume 0.5 * (4 - 1) * 0.4 = 0.6. The factor sin(a) / a is the
  // ratio of a flat triangle to a circular sector of angle a, so the expected value is that of a
  // polygon, not of the true arc.
  const double volume = 0.5 * (4 - 1) * A * std::sin(a) / a;
  EXPECT_NEAR(co::cousCellVolume(g, 1, true), volume, 1e-6 * volume);
  ft::Vec3 c{}, n{};
  // The arc of 2 * 0.4 = 0.8 is replaced by chords: a chord of angle a has length 2 r sin(a / 2)
  // against r a for the arc, and the height is 1. One factor 2 is the radius, the other belongs to
  // the chord.
  const double area = A * 2 * 2 * std::sin(a / 2) / a;
  EXPECT_NEAR(co::cousFaceCentre(g, 1, true, c, n), area, 1e-6 * area);
  EXPECT_NEAR(n[0], 1.0f, 1e-6f);
  EXPECT_EQ(n[1], 0.0f);
  // At r = 0 the face shrinks to a line. Its area is 0, so a normal found by dividing by the area
  // would be undefined; the routine has to supply a fixed one, along -r.
  EXPECT_NEAR(co::cousFaceArea(g, 2, true), 0.0f, 1e-12f);
  co::cousFaceCentre(g, 2, true, c, n);
  EXPECT_EQ(n, (ft::Vec3{-1, 0, 0}));
}

TEST(CousCellKindText, Names) {
  // Every name fills ten characters, and a number without a name gives the ?UNKNOW? text instead
  // of failing.
  const struct {
    int kind;
    const char* text;
  } cases[] = {{0, "notUsed   "},  {10, "Tetra     "}, {12, "HexaHedron"}, {13, "Wedge     "},
               {14, "Pyramid   "}, {25, "PolyHedron"}, {66, "?UNKNOW?  "}, {-1, "?UNKNOW?  "}};
  for (const auto& c : cases)
    EXPECT_EQ(co::cousCellKindText(static_cast<co::CoCellKind>(c.kind)), c.text) << c.kind;
  std::uint8_t w = 0;
  co::cousSetByteBit(w, 1);
  co::cousSetByteBit(w, 6);
  // Setting a bit twice must leave it set: adding instead of combining bits would give 68 here.
  // Bits count from 0, so 1 and 6 are 2 and 64.
  co::cousSetByteBit(w, 1);
  EXPECT_EQ(w, 2 + 64);
}

TEST(CousGridStore, PerCellAndPerFaceRoutinesAllocateNothing) {
  const CousGrid g = twoHexa();
  const CousBaseGrid b = cbtest::unitgrid(2, 1, 1, 0);
  const CousBaseGrid tb = cbtest::unitgrid(2, 2, 2, 2);
  co::CousOctree t = octree(tb, 1);
  co::CoDiag d;
  co::cousAddChildren(t, d, tb, 3);
  co::CousNodeKeys k;
  // Trees, key tables and lists are built before the count begins, because their own allocations
  // are allowed. The loop below adds at most two node keys, well within this room.
  co::cousAllocNodeKeys(k, d, 8);
  const std::vector<co::CutNode> cut = {{4, 0, 0, 0}};
  const co::CousGridKeys keys;
  // Results are gathered here and looked at in the end, so the compiler cannot drop the measured
  // calls as unused.
  double sink = 0;
  {
    // the count sees an allocation: the text of a medium is longer than a string holds inline
    const kvtest::AllocCount text;
    // The text has 16 characters and libstdc++ keeps 15 inline. With a library that keeps more
    // inline, this control would count nothing and fail.
    sink += static_cast<double>(co::cousMediumText(1057).size());
    EXPECT_GE(text.count(), 1);
  }
  // From here to the check of the count nothing may allocate, so a new string or vector has to be
  // set up above this line.
  const kvtest::AllocCount scope;
  for (std::int32_t c = 1; c <= 2; ++c) {
    ft::Vec3 centre, normal;
    sink += co::cousCellCentre(g, c, centre) + co::cousCellVolume(g, c, false) +
            co::cousCellVolume(g, c, true) + co::cousFaceCentre(g, c, false, centre, normal) +
            co::cousFaceCentre(g, c, true, centre, normal) + co::cousFaceArea(g, c, false);
    sink += co::cousCellInBox(g, b, c, Box{1, 1, 1}, Box{1, 1, 1}) ? 1 : 0;
    int F = 0, S = 0, P = 0, i = 0, sp = 0, pi = 0;
    co::cousDecodeMedium(g.cell(c).PRPS, F, S, P);
    co::cousCompareMedia(g.cell(c).PRPS, 32, i, sp, pi);
    std::array<std::int32_t, 8> x{}, y{}, z{};
    co::cousCellCorners(b, c, 1, 1, 0, x, y, z);
    co::cousAddNode(k, b, x[0], y[0], z[0]);
    sink += static_cast<double>(co::cousFindCutNode(cut, co::cousCornerKey(b, x[1], y[1], z[1])));
  }
  sink += co::cousCellAtPoint(g, b, 1.5f, 0.5f, 0.5f);
  std::int32_t first = 0;
  co::cousFirstFlowCell(g, first);
  // The lambda holds three references, 24 bytes on a 64-bit platform, more than a libstdc++
  // std::function stores inline. A walk that wrapped it in one would allocate and fail the count.
  co::cousForEachLeaf(t, [&](std::int32_t c) {
    for (int f = 1; f <= 6; ++f) sink += co::arGetOneNeighb(t, tb, c, f);
  });
  float area = 0;
  std::int32_t n = 0;
  co::cousBoxFaceArea(g, b, Box{1, 1, 1}, Box{2, 1, 1}, -1, false, area, n);
  co::cousObjectVolume(g, 3, false, area, n);
  EXPECT_EQ(scope.count(), 0);
  EXPECT_GT(sink, 0);
}

// ---- objects --------------------------------------------------------------------------------

TEST(CousAddObject, RecordAndChecks) {
  co::CoDiag d;
  cbtest::testdiag(d);
  co::CoObjects o;
  // Both adders append to the same list and return the 1-based number of the object, so number 2
  // is o.list[1].
  EXPECT_EQ(co::coAddObject(o, d, "Inlet", 4, 1, 2, 1, 1, 1, 1, false), 1);
  EXPECT_EQ(co::cousAddObject(o, d, "Wall", 5, 7, true), 2);
  EXPECT_EQ(co::cousAddObject(o, d, "A name longer than sixteen", 1, 8, false), 3);
  const co::CoObject& w = o.list[1];
  EXPECT_EQ(w.Name, "Wall");
  EXPECT_EQ(w.IsStruct, 0);
  EXPECT_EQ(w.IsActive, 1);
  EXPECT_EQ(w.Kind, 5);
  // The number passed goes into ixF alone; the other five range fields stay 0, unlike the full
  // range that coAddObject takes.
  EXPECT_EQ(w.ixF, 7);
  EXPECT_EQ(w.ixL + w.iyF + w.iyL + w.izF + w.izL, 0);
  EXPECT_TRUE(w.IsWall);
  EXPECT_FALSE(w.IsMapCV);
  EXPECT_FALSE(w.IsVolume);
  EXPECT_EQ(w.TypeCode + w.MatF + w.MatS + w.Model + w.USType + w.ObjID, 0);
  EXPECT_EQ(w.VolTrue + w.VolGrid + w.AreaTrue + w.AreaGrid, 0.0f);
  EXPECT_TRUE(w.Flags.empty());
  // Names are cut to 16 characters, so two longer names must differ within those to count as
  // different.
  EXPECT_EQ(o.list[2].Name, "A name longer th");
  // The search ignores case, and so does the check for a taken name: "inlet" clashes with "Inlet"
  // below.
  EXPECT_EQ(co::coFindObject(o, "WALL", d.tools.os), 2);
  // a name already taken, by either adder
  EXPECT_EQ(cbtest::finding([&] { co::cousAddObject(o, d, "Wall", 1, 9, false); }),
            "PATCH \"Wall\" C36");
  EXPECT_EQ(cbtest::finding([&] { co::cousAddObject(o, d, "inlet", 1, 9, false); }),
            "PATCH \"inlet\" C36");
  // The refused objects left no record behind, as the name is checked before the list grows.
  EXPECT_EQ(o.list.size(), 3u);
  // the 10000th object
  for (int k = 4; k <= co::kMaxObjects; ++k)
    co::cousAddObject(o, d, kvtest::numbered('o', k), 1, k, false);
  EXPECT_EQ(o.list.size(), 9999u);
  EXPECT_EQ(cbtest::finding([&] { co::cousAddObject(o, d, "One more", 1, 1, false); }), "C35");
  EXPECT_EQ(o.list.size(), 9999u);
}

}  // namespace
