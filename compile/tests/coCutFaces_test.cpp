// Cells, faces and nodes of the cut grid on small hand-built octrees of unit cells: a degenerate
// part, a cut leaf beside an empty leaf, beside a whole leaf (the polygon and its complement), two
// cut leaves facing sunny against dark, the cut face with and without a dark part, the objects of
// faces on the outer boundary, the cyclic codes, the whole leaf that leaves the shared face to its
// cut neighbour, the mismatch of facing polygons and the face whose key neither cell holds (its
// log block and the stop). Every grid built is also checked to be
// closed (the area vectors of each cell's faces sum to zero) and every face to point from Cell1
// to Cell2, or into the cell of a boundary face.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "compile/coCutGrid.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/polygonvector.h"
#include "compile/tests/usbasegrid.h"
#include "compile/tests/uslogged.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CutInfo;
using Lines = std::vector<std::string>;
using Sides = std::array<std::vector<int>, 6>;

constexpr std::int16_t kFlow = 1, kSolid = 32;

// The unit cell cut at the middle of X: its sunny part (a hexahedron) on the high side, its dark
// part on the low side, a cell of medium `dark` (0: no dark part). Polygons run along the rings;
// the cut polygon's normal points into the sunny part.
CutInfo halfx(std::int16_t dark) {
  CutInfo r;
  r.PRPS_SUNNY = kFlow;
  r.PRPS_DARK = dark;
  r.TypeSunny = co::CoCellKind::Hexa;
  r.TypeDark = dark != 0 ? co::CoCellKind::Hexa : co::CoCellKind::NotUsed;
  r.OBJVOL_DARK = dark != 0 ? 1 : 0;
  r.OBJ_CUT = 1;
  const Sides sunny{
      {{}, {2, 3, 7, 6}, {13, 6, 2, 9}, {15, 7, 3, 11}, {9, 2, 3, 11}, {13, 6, 7, 15}}};
  const Sides darks{
      {{1, 4, 8, 5}, {}, {1, 5, 13, 9}, {4, 8, 15, 11}, {1, 9, 11, 4}, {5, 13, 15, 8}}};
  for (int s = 1; s <= 6; ++s) {
    for (int v : sunny[static_cast<std::size_t>(s - 1)]) r.sunny(s).append(v);
    for (int v : darks[static_cast<std::size_t>(s - 1)]) r.dark(s).append(v);
  }
  for (int v : {9, 11, 15, 13}) r.CutFace.append(v);
  return r;
}

// A grid of nx x ny x nz flow cells of unit size at the finest level, built by the cut grid's
// routines in-process; its listing and debug log in `dir`. The grid is three-dimensional: an
// axis of one cell gets a second, empty one (a leaf without medium).
struct Octree : cbtest::Logged {
  co::CousGridKeys keys;
  co::CousBaseGrid g;
  co::CoPatches p;
  co::CousOctree t;
  co::CousGrid grid;
  co::CousRefineState w;
  co::CousCutFaceCounts cc;
  co::CousNodeKeys k;
  std::int64_t sumpoint = 0;
  std::string console;

  Octree(int nx, int ny, int nz, std::array<bool, 3> cyclic = {})
      : g(cbtest::unitgrid(std::max(nx, 2), std::max(ny, 2), std::max(nz, 2), 0)) {
    keys.IsCUTCELL = true;
    testing::internal::CaptureStdout();
    co::cousCreateCoarseCells(t, d, g, cyclic, kFlow);
    testing::internal::GetCapturedStdout();
    for (int ix = 1; ix <= g.NXb; ++ix)
      for (int iy = 1; iy <= g.NYb; ++iy)
        for (int iz = 1; iz <= g.NZb; ++iz)
          if (ix > nx || iy > ny || iz > nz) t.at(at(ix, iy, iz)).PRPS = co::kPRPSNone;
  }
  // No leaf without medium has a face mark.
  bool emptyunmarked() const {
    for (const co::ARCell& a : t.ARCells)
      if (a.PRPS == co::kPRPSNone && a.FaceID != 0) return false;
    return true;
  }
  co::CoCutFaceWork work() { return {d, keys, g, p, t, grid, cc}; }
  std::int32_t at(int ix, int iy, int iz) const {
    return iy + (ix - 1) * g.NYb + (iz - 1) * g.NXb * g.NYb;
  }
  // Leaf (ix, iy, iz) is cut as r says: the keys of its vertices in use, its edge points at the
  // middle of their edges.
  void cut(int ix, int iy, int iz, CutInfo r) {
    co::ARCell& a = t.at(at(ix, iy, iz));
    const auto key = [&](int v) {
      const co::CoVertexOffset& o = co::coVertexOffset(v);
      std::int64_t& p = r.Point[static_cast<std::size_t>(v - 1)];
      if (p != 0) return;
      p = co::coKeyOfVertex(g, a.IX, a.IY, a.IZ, o[0], o[1], o[2]);
      if (v > co::kCutCorners) {
        ++sumpoint;
        const int axis = o[0] == 1 ? 0 : o[1] == 1 ? 1 : 2;
        const std::int32_t i[3] = {a.IX, a.IY, a.IZ};
        r.EdgeXYZ[static_cast<std::size_t>(v - 9)] = static_cast<float>(i[axis]) - 0.5f;
      }
    };
    for (int s = 1; s <= 6; ++s) {
      for (int k = 1; k <= r.sunny(s).size(); ++k) key(r.sunny(s).at(k));
      if (r.TypeDark != co::CoCellKind::NotUsed)
        for (int k = 1; k <= r.dark(s).size(); ++k) key(r.dark(s).at(k));
    }
    for (int k = 1; k <= r.CutFace.size(); ++k) key(r.CutFace.at(k));
    a.PRPS = co::kPRPSOpen;
    t.CutInfos.push_back(r);
    a.CutInfo = static_cast<std::int32_t>(t.CutInfos.size());
  }
  void walk(const std::function<void(std::int32_t)>& visit) { co::cousForEachLeaf(t, visit); }
  // Numbers, cut nodes and cells.
  void cells() {
    const co::CousCutPass numbering{
        .coNumberCutCell =
            [this](std::int32_t c) { co::coNumberCutCell(d, keys.DbgCutCell, t, grid, w, c); },
        .coCollectCutNodes = [] {}};
    walk([&](std::int32_t c) { co::cousNumberLeaves(t, grid, numbering, c); });
    co::coCollectCutNodes(d, g, t, sumpoint, k);
    co::CoCutFaceWork x = work();
    testing::internal::CaptureStdout();
    EXPECT_EQ(co::cousCreateUNCells(d, keys, g, t, grid, co::coCutFaceCalls(x)), 0);
    testing::internal::GetCapturedStdout();
  }
  // The faces (the octree kept); the console not captured.
  void faces() {
    co::CoCutFaceWork x = work();
    EXPECT_EQ(co::cousCreateUNFaces(d, keys, g, p, t, grid, cc, co::coCutFaceCalls(x)), 0);
  }
  void cellsfaces() {
    cells();
    testing::internal::CaptureStdout();
    faces();
    console = testing::internal::GetCapturedStdout();
  }
  // Then the nodes and the turn of the flow/non-flow faces.
  void build() {
    cellsfaces();
    testing::internal::CaptureStdout();
    co::coCutNodes(d, g, grid, k);
    co::coOrientFSFaces(grid);
    testing::internal::GetCapturedStdout();
  }
};

using V = std::array<double, 3>;

V point(const co::CousGrid& g, std::int64_t n) {
  const ft::Vec3& p = g.node(co::cousNodeOf(n));
  return {p[0], p[1], p[2]};
}

// The face's nodes as points.
std::vector<V> facepoints(const co::CousGrid& g, std::int32_t f) {
  std::vector<V> v;
  for (std::int64_t n : g.face(f).FaceNodes)
    if (n != 0) v.push_back(point(g, n));
  return v;
}

// Vector area (right-hand rule over the node order) and vertex mean of face f.
void facevector(const co::CousGrid& g, std::int32_t f, V& area, V& mean) {
  cbtest::polygonvector(facepoints(g, f), area, mean);
}

V cellmean(const co::CousGrid& g, std::int32_t c) {
  V m{};
  int n = 0;
  for (std::int64_t e : g.cell(c).Nodes)
    if (e != 0) {
      const V p = point(g, e);
      for (std::size_t i = 0; i < 3; ++i) m[i] += p[i];
      ++n;
    }
  for (double& x : m) x /= n;
  return m;
}

double dot(const V& a, const V& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Every cell closed by its faces, every face pointing from Cell1 to Cell2 (a flow/non-flow face
// into its flow cell) or into the cell of a boundary face, and the volume of each cell from its
// faces.
std::vector<double> checkgrid(const co::CousGrid& g) {
  std::vector<V> sum(static_cast<std::size_t>(g.NoCells));
  std::vector<double> volume(static_cast<std::size_t>(g.NoCells));
  for (std::int32_t f = 1; f <= g.NoFaces; ++f) {
    const co::UNFace& u = g.face(f);
    V a, m;
    facevector(g, f, a, m);
    EXPECT_TRUE(u.Cell1 != 0 || u.Cell2 != 0) << f;
    // the cell the face points into, and the one it points out of (0 none)
    std::int32_t to = u.Cell1 + u.Cell2, from = 0;
    if (u.Cell1 != 0 && u.Cell2 != 0) {
      // a flow/non-flow face (not a cut face) is turned toward its flow cell
      int F = 0, S = 0, P = 0;
      co::cousDecodeMedium(g.cell(u.Cell2).PRPS, F, S, P);
      const bool turned =
          (u.FaceFlags & co::kFaceFlowSolid) != 0 && (u.FaceFlags & co::kFaceFree) == 0 && F == 0;
      to = turned ? u.Cell1 : u.Cell2;
      from = turned ? u.Cell2 : u.Cell1;
    }
    const V c = cellmean(g, to);
    V d;
    for (std::size_t i = 0; i < 3; ++i) d[i] = c[i] - (from != 0 ? cellmean(g, from)[i] : m[i]);
    EXPECT_GT(dot(a, d), 0) << "face " << f;
    for (const auto& [x, sign] : {std::pair{from, 1.0}, std::pair{to, -1.0}}) {
      if (x == 0) continue;
      const std::size_t i = static_cast<std::size_t>(x - 1);
      for (std::size_t j = 0; j < 3; ++j) sum[i][j] += sign * a[j];
      volume[i] += sign * dot(m, a) / 3;
    }
  }
  for (std::size_t c = 0; c < sum.size(); ++c)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(sum[c][j], 0, 1e-6) << "cell " << c + 1;
  return volume;
}

std::vector<std::array<double, 3>> points(const co::CousGrid& g, std::int32_t f) {
  return facepoints(g, f);
}

// ---- cells of the cut leaves ------------------------------------------------------------------

TEST(CoCutCells, DegeneratePartMakesNoCellAndTheTwoWarnings) {
  // the sunny part degenerate: the leaf is numbered for both parts, but only its dark part
  // becomes a cell, with the leaf's first number
  Octree x(1, 1, 1);
  CutInfo r = halfx(kSolid);
  r.TypeSunny = co::CoCellKind::Degenerate;
  x.cut(1, 1, 1, r);
  x.cells();
  EXPECT_EQ(x.grid.NoCells, 2);
  EXPECT_EQ(x.grid.NoMadeCells, 1);
  EXPECT_EQ(x.grid.NoErrCreateUNCell, 1);
  EXPECT_EQ(x.grid.cell(1).PRPS, kSolid);
  EXPECT_EQ(x.grid.cell(1).CellKind, co::CoCellKind::Hexa);
  EXPECT_EQ(x.grid.cell(2).Nodes[0], 0);
  const Lines lst = x.listing();
  for (const std::string want :
       {"!!! WARNING: NoUnCells <> IDC =2                - 1", "!!! WARNING: NoErrCreateUNCell =1"})
    EXPECT_NE(std::find_if(lst.begin(), lst.end(),
                           [&](const std::string& l) { return l.rfind(want, 0) == 0; }),
              lst.end())
        << want << ::testing::PrintToString(lst);
}

// ---- the cut leaf and its neighbours ----------------------------------------------------------

TEST(CoCutFaces, CutLeafBesideAnEmptyLeafGivesReversedBoundaryFaces) {
  Octree x(1, 1, 1);  // the leaf E of it and the others empty
  x.cut(1, 1, 1, halfx(0));
  x.build();
  EXPECT_TRUE(x.emptyunmarked());
  ASSERT_EQ(x.grid.NoCells, 1);
  // E (toward the empty leaf), S, N, L, H from the polygons, then the cut face
  ASSERT_EQ(x.grid.NoFaces, 6);
  EXPECT_EQ(x.grid.NoBFaces, 6);
  EXPECT_EQ(x.cc.NoCutSideFaces, 5);
  const co::UNFace& e = x.grid.face(1);
  EXPECT_EQ(e.FaceFlags, 0x0021);
  EXPECT_EQ(e.Cell1, 1);
  EXPECT_EQ(e.Cell2, 0);
  // the side's corners 2, 3, 7, 6 reversed, into the cell
  EXPECT_EQ(points(x.grid, 1), (std::vector<V>{{1, 0, 1}, {1, 1, 1}, {1, 1, 0}, {1, 0, 0}}));
  const co::UNFace& c = x.grid.face(6);
  EXPECT_EQ(c.FaceFlags, co::kFaceBoundary);
  EXPECT_EQ(c.Cell1, 0);
  EXPECT_EQ(c.Cell2, 1);
  EXPECT_EQ(c.ObjFace, 1);
  EXPECT_EQ(points(x.grid, 6),
            (std::vector<V>{{0.5, 0, 0}, {0.5, 1, 0}, {0.5, 1, 1}, {0.5, 0, 1}}));
  const std::vector<double> v = checkgrid(x.grid);
  EXPECT_NEAR(v[0], 0.5, 1e-6);
  EXPECT_NEAR(co::cousCellVolume(x.grid, 1, false), 0.5, 1e-6);
}

TEST(CoCutFaces, PartialSunnyPolygonBesideAWholeLeafGivesItsComplement) {
  Octree x(1, 2, 1);
  x.cut(1, 1, 1, halfx(0));
  x.build();
  ASSERT_EQ(x.grid.NoCells, 2);
  // the cut leaf: E, S, the polygon and its complement on N, L, H, the cut face; the whole leaf:
  // W, E, N, L, H
  ASSERT_EQ(x.grid.NoFaces, 12);
  std::int32_t inner = 0, complement = 0;
  for (std::int32_t f = 1; f <= x.grid.NoFaces; ++f) {
    const co::UNFace& u = x.grid.face(f);
    if (u.FaceFlags == co::kFaceInnerY) inner = f;
    if (u.FaceFlags == (co::kFaceBoundary | co::kFaceSideN) && points(x.grid, f)[0][1] == 1)
      complement = f;  // not the whole leaf's own side N
  }
  ASSERT_NE(inner, 0);
  ASSERT_NE(complement, 0);
  EXPECT_EQ(x.grid.face(inner).Cell1, 1);
  EXPECT_EQ(x.grid.face(inner).Cell2, 2);
  EXPECT_EQ(points(x.grid, inner),
            (std::vector<V>{{0.5, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0.5, 1, 0}}));
  // the complement: a boundary face of the whole leaf, on the high side of the cut leaf
  EXPECT_EQ(x.grid.face(complement).Cell1, 0);
  EXPECT_EQ(x.grid.face(complement).Cell2, 2);
  EXPECT_EQ(points(x.grid, complement),
            (std::vector<V>{{0.5, 1, 1}, {0.5, 1, 0}, {0, 1, 0}, {0, 1, 1}}));
  const std::vector<double> v = checkgrid(x.grid);
  EXPECT_NEAR(v[0], 0.5, 1e-6);
  EXPECT_NEAR(v[1], 1.0, 1e-6);
  EXPECT_EQ(x.cc.NoSideMismatch, 0);
  EXPECT_EQ(x.cc.NoBadFaceVertex, 0);
  // the whole leaf's eight corners, the cut leaf's four corners in its sunny part (two of them
  // the whole leaf's, one node each) and its four cut points
  EXPECT_EQ(x.grid.NoNodes, 8 + 4 - 2 + 4);
}

TEST(CoCutFaces, SunnyAgainstDarkGivesOneInnerFaceAndTheCutFacesJoinTheParts) {
  Octree x(2, 1, 1);
  x.cut(1, 1, 1, halfx(kSolid));
  x.cut(2, 1, 1, halfx(kSolid));
  x.build();
  ASSERT_EQ(x.grid.NoCells, 4);  // 1, 2 the parts of the first leaf, 3, 4 of the second
  std::vector<std::int32_t> between, cut;
  for (std::int32_t f = 1; f <= x.grid.NoFaces; ++f) {
    const co::UNFace& u = x.grid.face(f);
    if ((u.FaceFlags & co::kFaceInnerX) != 0) between.push_back(f);
    if ((u.FaceFlags & co::kFaceFree) != 0) cut.push_back(f);
  }
  ASSERT_EQ(between.size(), 1u);
  const co::UNFace& b = x.grid.face(between[0]);
  EXPECT_EQ(b.FaceFlags, co::kFaceInnerX | co::kFaceFlowSolid | co::kFaceWall);
  EXPECT_EQ(b.Cell1, 1);  // the sunny part of the first leaf
  EXPECT_EQ(b.Cell2, 4);  // the dark part of the second
  // turned toward its flow cell: the normal along -X
  V a, m;
  facevector(x.grid, between[0], a, m);
  EXPECT_LT(a[0], 0);
  ASSERT_EQ(cut.size(), 2u);
  for (std::int32_t f : cut) {
    const co::UNFace& u = x.grid.face(f);
    EXPECT_EQ(u.FaceFlags, 0x5800);
    EXPECT_EQ(u.Cell1, u.Cell2 + 1);  // dark part below, sunny part above
    facevector(x.grid, f, a, m);
    EXPECT_GT(a[0], 0);  // into the sunny part
  }
  EXPECT_EQ(x.grid.NoFSFaces, 3);
  for (double vol : checkgrid(x.grid)) EXPECT_NEAR(vol, 0.5, 1e-6);
  // the 12 corners, each shared by both leaves' parts, and the 8 cut points; numbered as their
  // keys ascend: by z, then y, then x
  ASSERT_EQ(x.grid.NoNodes, 20);
  for (std::int64_t n = 2; n <= x.grid.NoNodes; ++n) {
    const V a = point(x.grid, n - 1), b = point(x.grid, n);
    EXPECT_LT((V{a[2], a[1], a[0]}), (V{b[2], b[1], b[0]})) << n;
  }
}

TEST(CoCutFaces, OuterFacesTakeTheCrossingObjectOnlyAsTheirCellsVolume) {
  // the dark part lies inside object 1 (its volume object), the sunny part outside it
  Octree x(1, 1, 1);
  x.cut(1, 1, 1, halfx(kSolid));
  x.t.at(1).ObjCross = 1;
  x.build();
  int outer = 0;
  for (std::int32_t f = 1; f <= x.grid.NoFaces; ++f) {
    const co::UNFace& u = x.grid.face(f);
    const std::vector<V> p = points(x.grid, f);
    bool domain = false;  // on the low end of an axis: the outer boundary
    for (std::size_t i = 0; i < 3; ++i)
      domain = domain || std::all_of(p.begin(), p.end(), [i](const V& q) { return q[i] == 0; });
    if (!domain) continue;
    ++outer;
    EXPECT_EQ(u.ObjFace, u.Cell1 + u.Cell2 == 2 ? 1 : 0) << f;
  }
  EXPECT_EQ(outer, 5);  // W dark; S and L sunny and dark

  // A whole leaf crossed by object 1 beside the cut leaf: its outer faces (E, S, L) take the
  // object only when it is the leaf's volume object; its faces toward the empty leaves (N, H)
  // take it either way.
  for (const std::int16_t vol : {0, 1}) {
    SCOPED_TRACE(vol);
    Octree y(2, 1, 1);
    y.cut(1, 1, 1, halfx(kSolid));
    co::ARCell& whole = y.t.at(y.at(2, 1, 1));
    whole.ObjCross = 1;
    whole.ObjVOL = vol;
    y.build();
    const std::int32_t c = whole.iUN;
    int faces = 0;
    for (std::int32_t f = 1; f <= y.grid.NoFaces; ++f) {
      const co::UNFace& u = y.grid.face(f);
      if (u.Cell1 + u.Cell2 != c || (u.FaceFlags & co::kFaceBoundary) == 0) continue;
      ++faces;
      const bool domain = (u.FaceFlags & (co::kFaceSideE | co::kFaceSideS | co::kFaceSideL)) != 0;
      EXPECT_EQ(u.ObjFace, domain ? vol : 1) << u.FaceFlags;
    }
    EXPECT_EQ(faces, 5);
  }
}

TEST(CoCutFaces, FacesOnTheEndsOfCyclicAxesTakeTheirCodes) {
  // the cut leaf at the high end of X: its sunny side E faces the leaf at the low end
  Octree x(3, 3, 3, {true, true, true});
  x.cut(3, 2, 2, halfx(0));
  x.build();
  std::map<int, int> codes;
  for (std::int32_t f = 1; f <= x.grid.NoFaces; ++f) ++codes[x.grid.face(f).ObjFace];
  EXPECT_EQ(codes[-997], 9);
  EXPECT_EQ(codes[-998], 9);
  EXPECT_EQ(codes[-999], 9);
  std::int32_t wrap = 0;  // the cut leaf's face on the end of X
  const std::int32_t c = x.t.at(x.at(3, 2, 2)).iUN;
  for (std::int32_t f = 1; f <= x.grid.NoFaces; ++f)
    if (x.grid.face(f).ObjFace == -997 && (x.grid.face(f).Cell1 == c || x.grid.face(f).Cell2 == c))
      wrap = f;
  ASSERT_NE(wrap, 0);
  EXPECT_EQ(x.grid.face(wrap).FaceFlags, co::kFaceInnerX);
  EXPECT_EQ(points(x.grid, wrap).size(), 4u);
  EXPECT_EQ(x.cc.NoBadFaceVertex, 0);
}

TEST(CoCutFaces, WholeLeafLeavesTheSharedFaceToItsCutNeighbour) {
  Octree x(2, 1, 1);
  x.cut(2, 1, 1, halfx(0));
  // the build pass on the whole leaf alone: its outer sides, nothing toward the cut leaf
  const co::CousCutPass numbering{
      .coNumberCutCell =
          [&x](std::int32_t c) { co::coNumberCutCell(x.d, false, x.t, x.grid, x.w, c); },
      .coCollectCutNodes = [] {}};
  x.walk([&](std::int32_t c) { co::cousNumberLeaves(x.t, x.grid, numbering, c); });
  x.grid.UNCells.resize(2);
  x.grid.UNFaces.resize(20);
  co::CoCutFaceWork w = x.work();
  co::coCountCutCellFaces(w, x.at(1, 1, 1));
  EXPECT_EQ(x.grid.NoFaces, 5);  // W, S, N, L, H
  EXPECT_FALSE(co::cousTestSubFaceBit(x.t.at(x.at(1, 1, 1)).FaceID, co::kFaceE, 1));
  x.grid.NoFaces = 0;
  for (co::ARCell& a : x.t.ARCells) a.FaceID = 0;  // as between the two passes
  co::coMakeCutCellFaces(w, x.at(1, 1, 1));
  ASSERT_EQ(x.grid.NoFaces, 5);
  for (std::int32_t f = 1; f <= 5; ++f) {
    EXPECT_EQ(x.grid.face(f).Cell1 + x.grid.face(f).Cell2, 1) << f;
    EXPECT_EQ(x.grid.face(f).FaceFlags & (co::kFaceInnerX | co::kFaceSideE), 0) << f;
  }
  // the cut leaf, whose side W lies in its dark part, makes the whole leaf's side E
  co::coMakeCutCellFaces(w, x.at(2, 1, 1));
  const co::UNFace& e = x.grid.face(6);
  EXPECT_EQ(e.FaceFlags, co::kFaceBoundary | co::kFaceSideE);
  EXPECT_EQ(e.Cell1, 1);
  EXPECT_EQ(e.Cell2, 0);
}

TEST(CoCutFaces, FacingPolygonsOfDifferentCountsAreAMismatch) {
  Octree x(2, 1, 1);
  x.cut(1, 1, 1, halfx(0));  // its side E: the whole side, sunny
  CutInfo r = halfx(0);
  r.sunny(co::kFaceW).clear();
  for (int v : {1, 12, 20, 8, 5}) r.sunny(co::kFaceW).append(v);
  x.cut(2, 1, 1, r);
  x.cellsfaces();
  EXPECT_EQ(x.cc.NoSideMismatch, 1);
  const Lines lst = x.listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(), "!!! WARNING: NoErrorCutFaces(CReateUsualCutFace)=1"),
            lst.end());
  EXPECT_NE(x.console.find("!!! WARNING: NoErrorCutFaces(CReateUsualCutFace)=1"),
            std::string::npos);
}

TEST(CoCutFaces, KeyInNeitherCellIsReportedAndStopsTheCompile) {
  Octree x(1, 1, 1);
  x.keys.DbgCutCell = true;
  CutInfo r = halfx(0);
  r.TypeSunny = co::CoCellKind::Polyhedron;
  r.CutFace.clear();
  for (int v : {9, 11, 15, 17}) r.CutFace.append(v);  // 17 lies on no side polygon
  x.cut(1, 1, 1, r);
  x.cells();
  int status = 0;
  const std::string stop = cbtest::finding([&] {
    try {
      x.faces();
    } catch (const ft::StopError& e) {
      status = e.code;
      throw;
    }
  });
  // the error names the cause (the patches that cut cells follow it, none in this fixture)
  EXPECT_TRUE(stop.ends_with("\nError:  : C148 NoErrorCutFaces=1")) << stop;
  EXPECT_EQ(status, 8);
  EXPECT_EQ(x.cc.NoBadFaceVertex, 1);
  // keys on the half-step lattice of the 2 x 2 x 2 grid (strides 5 and 25): the cut nodes 9 (2),
  // 11 (12), 17 (26), 13 (52), 15 (62) are -1 .. -5; the cell lists the vertices of its side
  // polygons: the corners 2, 3, 7, 6 (keys 3, 13, 63, 53), then 13, 9, 15, 11
  EXPECT_EQ(x.debuglog(),
            (Lines{" Error::ConvertFaceVertex, NoPoint =          1",
                   "  *Facetype: #............... ID=          6",
                   "  *Face_before: Nodes=          -1         -2         -5         -3          0"
                   "          0",
                   "  *Face_after : Nodes=           6          8          7          0          0"
                   "          0",
                   "  *Cell: iPOS/iNEG   =           1          0",
                   " *Cell_POS: Nodes   =           3         13         63         53         -4"
                   "         -1         -5         -2          0          0"}));
  const Lines lst = x.listing();
  const auto at = std::find(lst.begin(), lst.end(),
                            ":-( Internal ERROR of ConvertFaceVertex. NoErrorCutFaces=         1");
  ASSERT_LE(4, lst.end() - at);
  EXPECT_EQ(Lines(at + 1, at + 4),
            (Lines{" ====== iFACE=          6 ======", "   iPOS=          1 (     1     1     1)",
                   "   iNEG=          0 (     0     0     0)"}));
}

}  // namespace
