// The faces of an unstructured cell and its section by an axis plane. A cell is a hexahedron of
// the finest grid, possibly cut by a plane: its nodes are corners or points on the edges of the
// hexahedron, and its VertexCode says which (ftools/atCutHex.h). A plain hexahedron is cut
// through its edges directly; any other cell through its faces.
#include <utility>

#include "ftools/atCutHex.h"
#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

// An edge of a cell between two node positions (1..10, places in NodeNo).
struct Edge {
  int a = 0, b = 0;
  bool operator==(const Edge& e) const { return (a == e.a && b == e.b) || (a == e.b && b == e.a); }
};

// A face's part of a section: the first and the second of its crossed edges.
struct Segment {
  Edge first, second;
};

// The faces the plane across each axis can cross (1-based, face 7 the cut face).
constexpr int kSectionFaces[3][5] = {{3, 5, 4, 6, 7}, {1, 5, 2, 6, 7}, {1, 3, 2, 4, 7}};

// Whether every vertex id of the code (up to the first 0) is a corner.
bool cornersOnly(const ft::CutCode& code) {
  for (int p = 1; p <= 12; ++p) {
    const int id = ft::cutcodeget(code, p);
    if (id == 0) return true;
    if (id > 8) return false;
  }
  return true;
}

// The crossing edges of a plain hexahedron (nodes in corner order); their count, 0 for none.
// Axis 3 takes the four vertical edges; axes 1 and 2 the two bottom edges the plane crosses
// strictly and the two top edges above them.
template <class Coord>
int plainCrossings(int axis, float C, const Coord& coord, Edge (&edges)[6]) {
  if (axis == 3) {
    for (int e = 0; e < 4; ++e) edges[e] = {e + 1, e + 5};
    return 4;
  }
  int crossed[4], n = 0;
  for (int k = 1; k <= 4; ++k) {
    const int next = k == 4 ? 1 : k + 1;
    if ((C - coord(next)) * (C - coord(k)) < 0) {
      if (n == 2) return 0;
      crossed[n++] = k;
    }
  }
  if (n != 2) return 0;
  const auto bottom = [](int k) { return Edge{k, k == 4 ? 1 : k + 1}; };
  const Edge e1 = bottom(crossed[0]), e2 = bottom(crossed[1]);
  edges[0] = e1;
  edges[1] = e2;
  edges[2] = {e2.a + 4, e2.b + 4};
  edges[3] = {e1.a + 4, e1.b + 4};
  return 4;
}

// The crossing edges of any other cell: a segment from each face the plane crosses in exactly
// two edges (bounds included), chained into a closed polygon; their count, 0 when the segments
// are fewer than three or do not close.
template <class Coord>
int faceCrossings(int axis, float C, const ft::CutFaces& faces, const Coord& coord,
                  Edge (&edges)[6]) {
  Segment seg[5];
  int n = 0;
  for (const int f : kSectionFaces[axis - 1]) {
    const std::array<int, 7>& row = faces[std::size_t(f) - 1];
    const int count = row[0];
    Edge crossed[2];
    int hits = 0;
    for (int t = 1; t <= count; ++t) {
      const Edge e{row[std::size_t(t)], row[std::size_t(t == count ? 1 : t + 1)]};
      float lo = coord(e.a), hi = coord(e.b);
      if (hi < lo) std::swap(lo, hi);
      if (lo <= C && C <= hi) {
        if (hits < 2) crossed[hits] = e;
        ++hits;
      }
    }
    if (hits == 2) seg[n++] = {crossed[0], crossed[1]};
  }
  if (n < 3) return 0;
  for (int w = 0; w < n; ++w) {
    const Edge E = seg[w].second;
    int found = -1;
    for (int v = w + 1; v < n && found < 0; ++v)
      if (seg[v].first == E) found = v;
    for (int v = w + 1; v < n && found < 0; ++v)
      if (seg[v].second == E) {
        std::swap(seg[v].first, seg[v].second);
        found = v;
      }
    if (found < 0) break;
    if (found != w + 1) std::swap(seg[found], seg[w + 1]);
  }
  if (!(seg[n - 1].second == seg[0].first)) return 0;
  for (int w = 0; w < n; ++w) edges[w] = seg[w].first;
  return n;
}

}  // namespace

int TADoc::CellFaces(int k, scene::TCellFaces& faces) const {
  for (std::array<int, 6>& row : faces) row.fill(0);
  if (k < 1 || k > CellCount || k >= int(Cells.size())) return 0;
  const TUSCell& c = Cells[std::size_t(k)];
  ft::CutFaces cut;
  ft::cuthexfaces(c.UsedNodes(), c.VertexCode, cut);
  for (std::size_t f = 0; f < 7; ++f)
    for (int v = 1; v <= cut[f][0]; ++v)
      faces[f][std::size_t(v) - 1] = c.NodeNo[std::size_t(cut[f][std::size_t(v)]) - 1];
  return cut[6][0] > 0 ? 7 : 6;
}

int TADoc::ObjectSlabSection(int k, double s, int axis, int mode, scene::TAPoint4* points,
                             scene::TAPoint4* vectors) const {
  for (int v = 0; v < 6; ++v) {
    points[v] = {};
    if (vectors) vectors[v] = {};
  }
  if (k < 1 || k > CellCount || k >= int(Cells.size()) || axis < 1 || axis > 3) return 0;
  const TUSCell& c = Cells[std::size_t(k)];
  const float C = float(s);
  const int nodes = c.UsedNodes();
  const auto node = [&](int position) { return c.NodeNo[std::size_t(position) - 1]; };
  const auto coord = [&](int position) {
    return Nodes[std::size_t(node(position))][std::size_t(axis) - 1];
  };

  Edge edges[6];
  int count = 0;
  if (c.Shape == 12 && cornersOnly(c.VertexCode)) {
    if (nodes < 8) return 0;
    count = plainCrossings(axis, C, coord, edges);
  } else {
    ft::CutFaces faces;
    ft::cuthexfaces(nodes, c.VertexCode, faces);
    count = faceCrossings(axis, C, faces, coord, edges);
  }

  const bool nodeValues = DataMode == 2;
  const float cellValue = k < int(Field.size()) ? Field[std::size_t(k)] : 0.0f;
  const float scene::TAPoint4::*const xyz[3] = {&scene::TAPoint4::x, &scene::TAPoint4::y,
                                                &scene::TAPoint4::z};
  for (int b = 0; b < count; ++b) {
    const int na = node(edges[b].a), nb = node(edges[b].b);
    scene::TAPoint4 A = NodePoint(na, nodeValues && mode == 1);
    scene::TAPoint4 B = NodePoint(nb, nodeValues && mode == 1);
    if (!nodeValues) A.w = B.w = cellValue;
    const float a = A.*xyz[axis - 1], d = B.*xyz[axis - 1] - a;
    // an edge lying in the plane gives its first end
    const float t = d != 0 ? (C - a) / d : 0.0f;
    scene::TAPoint4& P = points[b];
    P.x = A.x + t * (B.x - A.x);
    P.y = A.y + t * (B.y - A.y);
    P.z = A.z + t * (B.z - A.z);
    if (mode == 1) P.w = A.w + t * (B.w - A.w);
    if (mode == 2 && vectors) {
      const scene::TAPoint4 VA = VectorAt(nodeValues ? na : k);
      const scene::TAPoint4 VB = nodeValues ? VectorAt(nb) : VA;
      vectors[b] = {VA.x + t * (VB.x - VA.x), VA.y + t * (VB.y - VA.y), VA.z + t * (VB.z - VA.z),
                    0.0f};
    }
  }
  return count;
}

}  // namespace fieldscope
