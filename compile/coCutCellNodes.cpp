// Cells of the cut grid: the numbers of a cut leaf's parts and the node list of each part.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "compile/coCutGrid.h"
#include "compile/coCutPass.h"
#include "compile/coPOLYHED.h"
#include "ftools/atCutHex.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// The capacity is fixed at kCellNodes: a duplicate, or any value offered to a full list, leaves
// the list alone and returns n unchanged, so the caller cannot tell the two cases apart.
template <class T>
int addunique(T* list, int n, T v) {
  if (n >= kCellNodes || std::find(list, list + n, v) != list + n) return n;
  list[n] = v;
  return n + 1;
}

// Distinct vertices of the six side polygons and the cut polygon.
int vertexcount(const std::array<CoSidePolygon, 6>& sides, const CoCutPolygon& cut) {
  // Indexed by vertex number; slot 0 may be marked but is skipped by the count, and a number above
  // kCutVertices throws.
  std::array<bool, kCutVertices + 1> seen{};
  const auto mark = [&seen](int v) { seen.at(static_cast<std::size_t>(v)) = true; };
  for (const CoSidePolygon& p : sides)
    for (int k = 1; k <= p.size(); ++k) mark(p.at(k));
  for (int k = 1; k <= cut.size(); ++k) mark(cut.at(k));
  return static_cast<int>(std::count(seen.begin() + 1, seen.end(), true));
}

// Rotates the list of n vertices to start at the first of the values that it holds.
void startat(int* list, int n, std::initializer_list<int> values) {
  // The values are tried in order of preference, and a list holding none of them keeps its order.
  for (const int v : values)
    if (coRotateToValue(list, n, v) != 0) return;
}

// Vertex k of the cut polygon, 0 beyond its end.
int cutvertex(const CutInfo& r, int k) {
  return k <= r.CutFace.size() ? r.CutFace.at(k) : 0;
}

// Four vertices of a hexahedral part: the side polygon when it has four, started at the first
// of `side`; else the cut polygon, reversed when asked, started at 17, 5 or 1.
void hexquad(const CutInfo& r, const CoSidePolygon& p, std::initializer_list<int> side,
             bool reversed, int* q) {
  if (p.size() == 4) {
    for (int k = 0; k < 4; ++k) q[k] = p.at(k + 1);
    startat(q, 4, side);
    return;
  }
  for (int k = 0; k < 4; ++k) q[k] = cutvertex(r, k + 1);
  // Reversing must come before choosing the start, because it would move the start vertex away
  // from the front.
  if (reversed) coReverseList(q, 4);
  startat(q, 4, {17, 5, 1});
}

}  // namespace

int coAddUniqueNode(std::int64_t* list, int n, std::int64_t v) {
  return addunique(list, n, v);
}

int coAddUniqueVertex(int* list, int n, int v) {
  return addunique(list, n, v);
}

// The first side-polygon vertex missing from the list, in face order W to H; 0 when the list
// already holds them all.
int coApexVertex(const std::array<CoSidePolygon, 6>& sides, const int* list, int n) {
  for (const CoSidePolygon& p : sides)
    for (int k = 1; k <= p.size(); ++k)
      if (std::find(list, list + n, p.at(k)) == list + n) return p.at(k);
  return 0;
}

// The leaf must hold a record, since CutInfo is a 1-based index. Only the first number is stored
// in the leaf; a dark part takes the next one. With NoCells at 40, iUN becomes 41, the dark part
// is 42 and NoCells ends at 42.
void coNumberCutCell(CoDiag& d, bool DbgCutCell, CousOctree& t, CousGrid& grid, CousRefineState& w,
                     std::int32_t leaf) {
  ARCell& c = t.at(leaf);
  const CutInfo& r = t.CutInfos.at(static_cast<std::size_t>(c.CutInfo - 1));
  c.iUN = ++grid.NoCells;
  ++w.NoCutUnCells;
  if (r.TypeDark != CoCellKind::NotUsed) {
    ++grid.NoCells;
    ++w.NoCutUnCells;
  }
  if (!DbgCutCell) return;
  const auto extremes = [&w](int n) {
    w.MinVertexes = std::min(w.MinVertexes, n);
    // Compared before the maximum is raised, so the result tells whether n is a new record; a
    // second part with the same count is not reported again.
    const bool grows = n > w.MaxVertexes;
    w.MaxVertexes = std::max(w.MaxVertexes, n);
    return grows;
  };
  const int n = vertexcount(r.SunnyFaces, r.CutFace);
  if (extremes(n) && n > kCellNodes) {
    CoLines log{std::string(),
                ft::fwrite("(a,i5,a,4i6)", {"!!!===  Error. MaxVetex>10 = ", n,
                                            " ix,iy,iz,lev = ", c.IX, c.IY, c.IZ, c.Lev})};
    static constexpr std::array<std::string_view, 6> kNames{"W", "E", "S", "N", "L", "H"};
    for (int s = 1; s <= 6; ++s)
      coPrintFaceVertices(log, kNames[static_cast<std::size_t>(s - 1)], r.sunny(s));
    coPrintFaceVertices(log, "CutFace", r.CutFace);
    for (const std::string& l : log) coWriteSlot(d, kSlotDebugLog, l);
  }
  if (r.TypeDark != CoCellKind::NotUsed) extremes(vertexcount(r.DarkFaces, r.CutFace));
}

// Fills cell n from the sunny part when sunny is 1, from the dark part otherwise, and adds its
// sizes to the grid totals. Vertex numbers are collected in v first and turned into point numbers
// at the end.
void coCutCellNodes(CoDiag& d, CousGrid& grid, const CutInfo& r, std::int32_t n, int sunny) {
  UNCell& u = grid.cell(n);
  const bool isSunny = sunny == 1;
  const CoCellKind kind = isSunny ? r.TypeSunny : r.TypeDark;
  const std::array<CoSidePolygon, 6>& sides = isSunny ? r.SunnyFaces : r.DarkFaces;
  u.CellKind = kind;
  u.CutCode = {};
  u.Nodes = {};
  std::array<int, kCellNodes> v{};
  int m = 0;        // nodes
  int entries = 0;  // VTK list entries
  switch (kind) {
    case CoCellKind::Tetra:
      // The cut face normal points into the sunny part, so exchanging vertices 2 and 3 for that
      // part makes the base normal point out of either part.
      v = {cutvertex(r, 1), cutvertex(r, isSunny ? 3 : 2), cutvertex(r, isSunny ? 2 : 3)};
      m = 3;
      v[3] = coApexVertex(sides, v.data(), 3);
      if (v[3] != 0) m = 4;
      // The node count itself plus the nodes: 1 + 4 here, 1 + 6 for a wedge, 1 + 8 for a
      // hexahedron.
      entries = 5;
      break;
    case CoCellKind::Pyramid:
      // The kind stays set, but the cell gets no nodes and the totals do not change.
      coReportError(d, "PYRAMID CELL is not allowed.");
      return;
    case CoCellKind::Wedge: {
      int second = 0;  // side of the second triangle
      for (int s = 1; s <= 6 && m < 6; ++s) {
        const CoSidePolygon& p = sides.at(static_cast<std::size_t>(s - 1));
        if (p.size() != 3) continue;
        for (int k = 1; k <= 3; ++k) v.at(static_cast<std::size_t>(m++)) = p.at(k);
        second = s;
      }
      // With the second triangle on the high face of an axis, the first one is turned to start at
      // the vertex opposite v[3], so that nodes 1 and 4 face each other along that axis.
      if (m == 6 && cousIsHighFace(second)) {
        const int axis = cousFaceAxis(second);
        for (int p = 1; p <= kCutVertices; ++p)
          if (coOppositePoint(axis, p) == v[3]) {
            coRotateToValue(v.data(), 3, p);
            break;
          }
      }
      entries = 7;
      break;
    }
    case CoCellKind::Hexa:
      // The cut polygon stands in for a side that is not a quad. The opposite reversal flags of
      // the two calls give both quads the same sense: the lower normal points into the part, the
      // upper one out of it.
      hexquad(r, sides[kFaceL - 1], {1, 12, 9}, !isSunny, v.data());
      hexquad(r, sides[kFaceH - 1], {5, 16, 13}, isSunny, v.data() + 4);
      m = 8;
      entries = 9;
      break;
    case CoCellKind::Polyhedron:
      // Nodes keep the order in which the side polygons first show them, up to kCellNodes.
      for (const CoSidePolygon& p : sides)
        for (int k = 1; k <= p.size(); ++k) m = coAddUniqueVertex(v.data(), m, p.at(k));
      entries = kCutCellListSize;
      break;
    default:
      return;
  }
  // The list ends at the first 0, since vertex 0 has no entry in Point: a 0 in v[5] leaves m = 5.
  m = static_cast<int>(std::find(v.begin(), v.begin() + m, 0) - v.begin());  // a short polygon
  for (int k = 0; k < m; ++k) {
    const int vertex = v[static_cast<std::size_t>(k)];
    ft::cutcodeset(u.CutCode, k + 1, vertex);
    u.Nodes[static_cast<std::size_t>(k)] = r.Point.at(static_cast<std::size_t>(vertex - 1));
  }
  grid.CellListSize += entries;
  grid.NoCellNodeEntries += m;
}

}  // namespace co
