// Polyhedral output of cut cells: prisms, pyramids and tetrahedra around a centre node, the
// 20-node form, and the counts of the whole grid.
#include "compile/coPOLYHED.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "compile/tests/cutcells.h"
#include "ftools/atCutHex.h"
#include "ftools/atVector.h"

namespace {

using cbtest::cellOf;
using cbtest::fiveCells;
using cbtest::gridOf;
using cbtest::kCorner;
using cbtest::kEdgeEnds;
using cbtest::nodeOf;
using co::CoCellKind;
using co::CousGrid;
using co::UNCell;

// Nodes of sub-cell k up to the first zero.
std::vector<std::int32_t> subNodes(const co::CoSubCells& s, int k) {
  const auto& row = s.nodes[static_cast<std::size_t>(k)];
  std::vector<std::int32_t> r;
  for (std::int32_t v : row) {
    if (v == 0) break;
    r.push_back(v);
  }
  return r;
}

std::vector<int> faceRow(const ft::CutFaces& t, int f) {
  const auto& row = t[static_cast<std::size_t>(f - 1)];
  return std::vector<int>(row.begin() + 1, row.begin() + 1 + row[0]);
}

// Pentagonal prisms: an edge of the hexahedron cut off by a plane parallel to it. The vertex
// lists are scrambled so that positions, points and nodes all differ.
TEST(CoCellPolyhedron, PentagonalPrismIsAHexahedronAndAWedge) {
  struct Case {
    const char* name;
    std::vector<int> points;
    int axis;
    std::vector<int> hexa, wedge;
  };
  const Case cases[] = {
      // edge 7-8 cut off parallel to X: faces 1 and 2 are 1, 4, 20, 16, 5 and 2, 3, 19, 14, 6
      {"edge 7-8",
       {20, 1, 14, 2, 19, 3, 16, 4, 5, 6},
       1,
       {1, 2, 3, 4, 5, 6, 14, 16},
       {20, 4, 16, 19, 3, 14}},
      // edge 1-2: faces 1 and 2 are 12, 4, 8, 5, 17 and 10, 3, 7, 6, 18
      {"edge 1-2",
       {18, 3, 17, 4, 12, 5, 10, 6, 7, 8},
       1,
       {12, 10, 3, 4, 5, 6, 7, 8},
       {5, 12, 17, 6, 10, 18}},
      // edge 1-4 cut off parallel to Y: faces 3 and 4 are 9, 2, 6, 5, 17 and 11, 3, 7, 8, 20
      {"edge 1-4",
       {2, 3, 5, 6, 7, 8, 9, 11, 17, 20},
       2,
       {9, 2, 3, 11, 5, 6, 7, 8},
       {5, 17, 9, 8, 20, 11}},
      // edge 2-3 parallel to Y: faces 3 and 4 are 1, 9, 18, 6, 5 and 4, 11, 19, 7, 8
      {"edge 2-3",
       {19, 18, 1, 4, 5, 6, 7, 8, 9, 11},
       2,
       {1, 9, 11, 4, 5, 6, 7, 8},
       {9, 18, 6, 11, 19, 7}},
      // edge 3-7 cut off parallel to Z: faces 5 and 6 are 1, 2, 10, 11, 4 and 5, 6, 14, 15, 8
      {"edge 3-7",
       {15, 14, 11, 10, 8, 6, 5, 4, 2, 1},
       3,
       {1, 2, 10, 4, 5, 6, 14, 8},
       {10, 4, 11, 14, 8, 15}},
      // edge 1-5 parallel to Z: faces 5 and 6 start at the edge points 9 and 13
      {"edge 1-5",
       {2, 3, 4, 6, 7, 8, 9, 12, 13, 16},
       3,
       {9, 2, 3, 4, 13, 6, 7, 8},
       {4, 9, 12, 8, 13, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CousGrid g = gridOf({cellOf(CoCellKind::Polyhedron, c.points)});
    ft::CutFaces nodes, points;
    co::coCellCutFaces(g, 1, nodes, points);
    EXPECT_EQ(co::coPentaPrismAxis(points), c.axis);
    for (int f = 1; f <= 7; ++f) {  // the node table is the point table in node numbers
      std::vector<int> expect;
      for (int p : faceRow(points, f)) expect.push_back(nodeOf(p));
      EXPECT_EQ(faceRow(nodes, f), expect) << "face " << f;
    }

    co::CoSubCells s;
    std::int32_t centres = 3;
    co::coCellPolyhedron(g, true, 1, s, centres);
    EXPECT_EQ(centres, 3);  // no centre node
    ASSERT_EQ(s.count, 2);
    EXPECT_EQ(s.types[0], CoCellKind::Hexa);
    EXPECT_EQ(s.types[1], CoCellKind::Wedge);
    std::vector<std::int32_t> hexa, wedge;
    for (int p : c.hexa) hexa.push_back(nodeOf(p));
    for (int p : c.wedge) wedge.push_back(nodeOf(p));
    EXPECT_EQ(subNodes(s, 0), hexa);
    EXPECT_EQ(subNodes(s, 1), wedge);

    const co::CoSplitCount n = co::coCellSplitCount(g, 1);
    EXPECT_EQ(n.subcells, 2);
    EXPECT_EQ(n.size, 16);
    EXPECT_FALSE(n.centre);
  }
}

TEST(CoCellPolyhedron, CornersOnlyArePyramidsAroundTheCentreOrOneQuadraticHexahedron) {
  const CousGrid g = gridOf({cellOf(CoCellKind::Polyhedron, {1, 2, 3, 4, 5, 6, 7, 8})}, 40);

  co::CoSubCells s;
  std::int32_t centres = 0;
  co::coCellPolyhedron(g, true, 1, s, centres);
  EXPECT_EQ(centres, 1);
  ASSERT_EQ(s.count, 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(s.types[static_cast<std::size_t>(k)], CoCellKind::Pyramid);
    const auto v = subNodes(s, k);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[4], 41) << "apex is node NoNodes + 1";
  }
  // face x0 as it comes (1, 4, 8, 5), face x1 (2, 3, 7, 6) reversed so that both bases face
  // the same way around the centre
  EXPECT_EQ(subNodes(s, 0), (std::vector<std::int32_t>{101, 104, 108, 105, 41}));
  EXPECT_EQ(subNodes(s, 1), (std::vector<std::int32_t>{106, 107, 103, 102, 41}));
  const co::CoSplitCount n = co::coCellSplitCount(g, 1);
  EXPECT_EQ(n.subcells, 6);
  EXPECT_EQ(n.size, 36);
  EXPECT_TRUE(n.centre);

  // Without splitting: one cell of kind 25 on the 20 points; a missing edge point takes the
  // node of its neighbouring corner that is used most (first on a tie).
  UNCell u = cellOf(CoCellKind::Polyhedron, {1, 2, 3, 4, 5, 6, 7, 8});
  for (int k = 0; k < 8; ++k) u.Nodes[static_cast<std::size_t>(k)] = 11 + k;
  const CousGrid h = gridOf({u});
  centres = 0;
  co::coCellPolyhedron(h, false, 1, s, centres);
  EXPECT_EQ(centres, 0);
  ASSERT_EQ(s.count, 1);
  EXPECT_EQ(s.types[0], CoCellKind::Polyhedron);
  EXPECT_EQ(subNodes(s, 0), (std::vector<std::int32_t>{11, 12, 13, 14, 15, 16, 17, 18, 11, 12,
                                                       13, 11, 15, 16, 17, 15, 11, 16, 13, 18}));
}

TEST(CoCellPolyhedron, PentagonsAndHexagonsFanFromTheirFirstNode) {
  // Corner 8 cut off: faces x0, y1 and z1 are pentagons, the cut face a triangle.
  {
    const CousGrid g = gridOf({cellOf(CoCellKind::Polyhedron, {1, 2, 3, 4, 5, 6, 7, 15, 16, 20})});
    co::CoSubCells s;
    std::int32_t centres = 0;
    co::coCellPolyhedron(g, true, 1, s, centres);
    // face x0 is 1, 4, 20, 16, 5
    EXPECT_EQ(s.types[0], CoCellKind::Tetra);
    EXPECT_EQ(subNodes(s, 0), (std::vector<std::int32_t>{101, 104, 120, 501}));
    EXPECT_EQ(s.types[1], CoCellKind::Pyramid);
    EXPECT_EQ(subNodes(s, 1), (std::vector<std::int32_t>{101, 120, 116, 105, 501}));
    ASSERT_EQ(s.count, 10);  // 3 pentagons x 2 + 3 quadrilaterals + the triangle
    EXPECT_EQ(s.types[9], CoCellKind::Tetra);
    const co::CoSplitCount n = co::coCellSplitCount(g, 1);
    EXPECT_EQ(n.subcells, 10);
    EXPECT_EQ(n.size, 3 * 11 + 3 * 6 + 5);
  }
  // The plane x + y + z = 1.5 keeps corners 1, 2, 4, 5 and cuts six edges: the cut face is a
  // hexagon, the last three sub-cells, fanned from its first node once it is turned to run
  // into the cell (its edge 120-116 runs the way face x0 runs it).
  {
    const CousGrid g =
        gridOf({cellOf(CoCellKind::Polyhedron, {1, 2, 4, 5, 10, 11, 13, 16, 18, 20})});
    ft::CutFaces nodes, points;
    co::coCellCutFaces(g, 1, nodes, points);
    std::vector<int> v = faceRow(nodes, 7);
    ASSERT_EQ(v, (std::vector<int>{120, 116, 113, 118, 110, 111}));
    std::reverse(v.begin(), v.end());
    co::CoSubCells s;
    std::int32_t centres = 0;
    co::coCellPolyhedron(g, true, 1, s, centres);
    ASSERT_GE(s.count, 3);
    const int k = s.count - 3;
    EXPECT_EQ(s.types[static_cast<std::size_t>(k)], CoCellKind::Tetra);
    EXPECT_EQ(subNodes(s, k), (std::vector<std::int32_t>{v[0], v[1], v[2], 501}));
    EXPECT_EQ(s.types[static_cast<std::size_t>(k + 1)], CoCellKind::Tetra);
    EXPECT_EQ(subNodes(s, k + 1), (std::vector<std::int32_t>{v[0], v[2], v[3], 501}));
    EXPECT_EQ(s.types[static_cast<std::size_t>(k + 2)], CoCellKind::Pyramid);
    EXPECT_EQ(subNodes(s, k + 2), (std::vector<std::int32_t>{v[0], v[3], v[4], v[5], 501}));
  }
}

// ---- property test over cells cut by planes ---------------------------------------------

struct CutCase {
  std::vector<int> points;                // vertex points in code order
  std::vector<std::array<float, 3>> xyz;  // their coordinates
};

// The part of the unit cube where n . x < d: kept corners, then the points where the plane
// cuts an edge. Empty when a corner lies on the plane.
CutCase cutByPlane(const float n[3], float d) {
  CutCase c;
  float s[8];
  for (int k = 0; k < 8; ++k) {
    s[k] = n[0] * kCorner[k][0] + n[1] * kCorner[k][1] + n[2] * kCorner[k][2] - d;
    if (std::fabs(s[k]) < 1e-3f) return {};
  }
  for (int k = 0; k < 8; ++k)
    if (s[k] < 0) {
      c.points.push_back(k + 1);
      c.xyz.push_back({kCorner[k][0], kCorner[k][1], kCorner[k][2]});
    }
  for (int e = 0; e < 12; ++e) {
    const int a = kEdgeEnds[e][0] - 1, b = kEdgeEnds[e][1] - 1;
    if ((s[a] < 0) == (s[b] < 0)) continue;
    const float t = s[a] / (s[a] - s[b]);
    c.points.push_back(9 + e);
    c.xyz.push_back({kCorner[a][0] + t * (kCorner[b][0] - kCorner[a][0]),
                     kCorner[a][1] + t * (kCorner[b][1] - kCorner[a][1]),
                     kCorner[a][2] + t * (kCorner[b][2] - kCorner[a][2])});
  }
  return c;
}

float subCellVolume(CoCellKind type, const std::vector<const float*>& p) {
  switch (type) {
    case CoCellKind::Tetra:
      return std::fabs(ft::voltetra(p[0], p[1], p[2], p[3]));
    case CoCellKind::Pyramid:
      return std::fabs(ft::voltetra(p[0], p[1], p[2], p[4])) +
             std::fabs(ft::voltetra(p[0], p[2], p[3], p[4]));
    case CoCellKind::Wedge:
    case CoCellKind::Hexa: {
      std::vector<float> flat;
      for (const float* q : p) flat.insert(flat.end(), q, q + 3);
      return type == CoCellKind::Wedge ? ft::volprism(flat.data()) : ft::volhexa(flat.data());
    }
    default:
      ADD_FAILURE() << "unexpected sub-cell type " << static_cast<int>(type);
      return 0.0f;
  }
}

// Positive when the sub-cell runs as VTK's cell of its type: the normal (right-hand rule) of
// the base of a tetrahedron or pyramid toward the apex, of a hexahedron's first quadrilateral
// toward the second, of a wedge's first triangle away from the second.
float vtkSense(CoCellKind type, const std::vector<const float*>& p) {
  const std::size_t base = type == CoCellKind::Tetra || type == CoCellKind::Wedge ? 3 : 4;
  std::vector<float> flat;
  for (std::size_t k = 0; k < base; ++k) flat.insert(flat.end(), p[k], p[k] + 3);
  float normal[3];
  ft::areapolygon(flat.data(), static_cast<int>(base), normal);
  float toward = 0;
  for (int a = 0; a < 3; ++a) {
    float low = 0, high = 0;
    for (std::size_t k = 0; k < base; ++k) low += p[k][a] / static_cast<float>(base);
    for (std::size_t k = base; k < p.size(); ++k)
      high += p[k][a] / static_cast<float>(p.size() - base);
    toward += normal[a] * (high - low);
  }
  return type == CoCellKind::Wedge ? -toward : toward;
}

// Every cut cell of at most 10 vertices that planes of many directions and offsets make:
// the split count agrees with the sub-cells made, every sub-cell has its type's node count
// and uses only the cell's nodes and its centre node, runs as VTK's cells of its type do (else
// a viewer sees it inverted), and the sub-cells fill the cut cell
// (their volumes add up to the cell's). The volumes are compared where the sub-cells have
// plane faces: around the centre node always, for a pentagonal prism only when the plane is
// parallel to its axis (else the face the hexahedron and the wedge share is warped).
TEST(CoCellPolyhedron, SplitCountAndSubCellsAgreeOnCellsCutByPlanes) {
  const float comps[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
  const float fracs[] = {0.13f, 0.29f, 0.41f, 0.58f, 0.77f, 0.91f};
  std::map<int, int> axes;  // prism axis -> cells whose volume was compared
  int tested = 0;
  for (float nx : comps)
    for (float ny : comps)
      for (float nz : comps) {
        const float n[3] = {nx, ny, nz};
        if (nx == 0 && ny == 0 && nz == 0) continue;
        float lo = 1e9f, hi = -1e9f;
        for (const auto& k : kCorner) {
          const float v = nx * k[0] + ny * k[1] + nz * k[2];
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
        for (float f : fracs) {
          const CutCase c = cutByPlane(n, lo + f * (hi - lo));
          if (c.points.size() < 4 || c.points.size() > 10) continue;
          UNCell u = cellOf(CoCellKind::Polyhedron, c.points);
          std::map<std::int32_t, const float*> at;  // node -> coordinates
          std::vector<float> flat;
          for (std::size_t k = 0; k < c.points.size(); ++k)
            flat.insert(flat.end(), c.xyz[k].begin(), c.xyz[k].end());
          for (std::size_t k = 0; k < c.points.size(); ++k)
            at[nodeOf(c.points[k])] = flat.data() + 3 * k;
          const CousGrid g = gridOf({u}, 700);
          float centre[3];
          ft::centroid(flat.data(), static_cast<int>(c.points.size()), centre);
          at[701] = centre;

          ++tested;
          std::string what = "points";
          for (int p : c.points) what.append(" ").append(std::to_string(p));
          SCOPED_TRACE(what);
          const co::CoSplitCount count = co::coCellSplitCount(g, 1);
          co::CoSubCells s;
          std::int32_t centres = 0;
          co::coCellPolyhedron(g, true, 1, s, centres);
          EXPECT_EQ(s.count, count.subcells);
          EXPECT_EQ(centres, count.centre ? 1 : 0);
          int size = 0;
          float volume = 0.0f;
          for (int k = 0; k < s.count; ++k) {
            const auto v = subNodes(s, k);
            size += static_cast<int>(v.size()) + 1;
            const CoCellKind type = s.types[static_cast<std::size_t>(k)];
            const std::size_t want = type == CoCellKind::Tetra     ? 4
                                     : type == CoCellKind::Pyramid ? 5
                                     : type == CoCellKind::Wedge   ? 6
                                                                   : 8;
            EXPECT_EQ(v.size(), want) << "sub-cell " << k;
            std::vector<const float*> p;
            for (std::int32_t node : v) {
              ASSERT_TRUE(at.count(node)) << "sub-cell " << k << " node " << node;
              p.push_back(at[node]);
            }
            if (v.size() != want) continue;
            volume += subCellVolume(type, p);
            EXPECT_GT(vtkSense(type, p), 0.0f) << "sub-cell " << k;
          }
          EXPECT_EQ(size, count.size);
          ft::CutFaces nodes, points;
          co::coCellCutFaces(g, 1, nodes, points);
          const int axis = co::coPentaPrismAxis(points);
          if (axis != 0 && n[axis - 1] != 0.0f) continue;
          ++axes[axis];
          const float cell =
              ft::volcutcell(static_cast<int>(c.points.size()), flat.data(), u.CutCode);
          EXPECT_NEAR(volume, cell, 2e-5f);
        }
      }
  EXPECT_GT(tested, 300);
  for (int axis = 0; axis <= 3; ++axis) EXPECT_GT(axes[axis], 0) << "prism axis " << axis;
}

// ---- counts of the whole grid ------------------------------------------------------------

TEST(UnParAddNodes, CountsOfEachMode) {
  const CousGrid g = fiveCells();
  co::CoDiag d;
  co::coInitIO(d);
  struct Case {
    const char* name;
    bool cut, split;
    std::int32_t cells, size;
    std::vector<std::int32_t> centres;
    std::vector<std::uint8_t> subcells;
  };
  const Case cases[] = {
      {"cut cells split", true, true, 20, 9 + 56 + 5 + 16 + 36, {2, 5}, {10, 2, 6}},
      {"cut cells whole", true, false, 5, 777, {}, {}},  // size as the cut-cell builder left it
      {"no cut cells", false, true, 5, 45, {}, {}},
      {"no cut cells, no split", false, false, 5, 45, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    co::CousGridKeys keys;
    keys.IsCUTCELL = c.cut;
    keys.IsSplitPH = c.split;
    co::CoPHOutput out;
    out.CellListSize = 777;
    out.PHCentreCells = {9, 9};  // left over from an earlier run
    out.NoPHlinCells = {9};
    co::unParAddNodes(d, g, keys, out);
    EXPECT_EQ(out.NoVTKCells, c.cells);
    EXPECT_EQ(out.CellListSize, c.size);
    EXPECT_EQ(out.PHCentreCells, c.centres);
    EXPECT_EQ(out.NoPHlinCells, c.subcells);
  }
  EXPECT_EQ(d.retcode, 0);
}

// The writers walk the cells in order with one centre counter: centre node k belongs to the
// k-th entry of PHCentreCells, and the sub-cells add up to the counts.
TEST(UnParAddNodes, CentreNodesFollowTheListInCellOrder) {
  const CousGrid g = fiveCells();
  co::CousGridKeys keys;
  keys.IsCUTCELL = true;
  co::CoPHOutput out;
  co::CoDiag d;
  co::coInitIO(d);
  co::unParAddNodes(d, g, keys, out);
  std::int32_t centres = 0, cells = 0, size = 0;
  std::size_t cut = 0;
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    const UNCell& u = g.cell(c);
    if (u.CellKind != CoCellKind::Polyhedron) {
      ++cells;
      size += co::cousListLength(u.Nodes.data(), 10) + 1;
      continue;
    }
    co::CoSubCells s;
    const std::int32_t before = centres;
    co::coCellPolyhedron(g, true, c, s, centres);
    if (centres != before) {
      ASSERT_LE(static_cast<std::size_t>(centres), out.PHCentreCells.size());
      EXPECT_EQ(out.PHCentreCells[static_cast<std::size_t>(centres - 1)], c);
      EXPECT_EQ(subNodes(s, 0).back(), g.NoNodes + centres);
    }
    ASSERT_LT(cut, out.NoPHlinCells.size());
    EXPECT_EQ(out.NoPHlinCells[cut++], s.count);
    cells += s.count;
    for (int k = 0; k < s.count; ++k) size += static_cast<std::int32_t>(subNodes(s, k).size()) + 1;
  }
  EXPECT_EQ(centres, 2);
  EXPECT_EQ(cells, out.NoVTKCells);
  EXPECT_EQ(size, out.CellListSize);
}

TEST(CoPolyhedHelpers, OppositePointsAndRotations) {
  struct Opp {
    int dir, point, across;
  };
  const Opp opp[] = {{0, 1, 2},  {0, 12, 10}, {0, 20, 19}, {0, 17, 18}, {0, 2, 0}, {1, 1, 4},
                     {1, 9, 11}, {1, 17, 20}, {1, 18, 19}, {1, 4, 0},   {2, 1, 5}, {2, 4, 8},
                     {2, 9, 13}, {2, 12, 16}, {2, 17, 0},  {-1, 1, 0},  {3, 1, 0}};
  for (const auto& o : opp)
    EXPECT_EQ(co::coOppositePoint(o.dir, o.point), o.across) << o.dir << "," << o.point;

  const auto points = [](const co::CoNodePoint* p, int n) {
    std::vector<int> r;
    for (int k = 0; k < n; ++k) r.push_back(p[k].point);
    return r;
  };
  co::CoNodePoint p[5] = {{11, 1}, {12, 9}, {13, 2}, {14, 10}, {15, 3}};
  co::coRotatePairs(p, 5, 0);
  EXPECT_EQ(points(p, 5), (std::vector<int>{1, 9, 2, 10, 3}));
  co::coRotatePairs(p, 5, 2);
  EXPECT_EQ(points(p, 5), (std::vector<int>{2, 10, 3, 1, 9}));
  EXPECT_EQ(p[0].node, 13);  // nodes travel with their points
  EXPECT_EQ(co::coRotatePairsTo(p, 5, 9), 5);
  EXPECT_EQ(points(p, 5), (std::vector<int>{9, 2, 10, 3, 1}));
  EXPECT_EQ(co::coRotatePairsTo(p, 5, 7), 0);
  EXPECT_EQ(points(p, 5), (std::vector<int>{9, 2, 10, 3, 1}));
  EXPECT_EQ(co::coRotatePairsTo(p, 3, 1), 0);  // only the first n pairs count

  std::int32_t list[5] = {1, 2, 3, 4, 5};
  co::coReverseList(list, 3);
  EXPECT_EQ(std::vector<std::int32_t>(list, list + 5), (std::vector<std::int32_t>{3, 2, 1, 4, 5}));
}

}  // namespace
