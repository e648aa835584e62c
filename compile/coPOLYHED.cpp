#include "compile/coPOLYHED.h"

#include <cmath>
#include <initializer_list>
#include <new>


namespace co {

namespace {

// ---- polyhedral cells -------------------------------------------------------------------

constexpr int kFaceRows = 7;  // six hexahedron faces and the cut face

// Sub-cells and connectivity size that a face of n points adds around the centre node.
constexpr int kFaceSubCells[7] = {0, 0, 0, 1, 1, 2, 3};
constexpr int kFaceSize[7] = {0, 0, 0, 5, 6, 11, 16};

// The (node, point) pairs of face f (1-7); returns their number.
int facePairs(const ft::CutFaces& nodes, const ft::CutFaces& points, int f, CoNodePoint* p) {
  const auto& rn = nodes[static_cast<std::size_t>(f - 1)];
  const auto& rp = points[static_cast<std::size_t>(f - 1)];
  for (int k = 1; k <= rp[0]; ++k)
    p[k - 1] = {rn[static_cast<std::size_t>(k)], rp[static_cast<std::size_t>(k)]};
  return rp[0];
}

// Rotates the pairs to start at the first of the points that one of them holds.
void rotateToFirstOf(CoNodePoint* p, int n, std::initializer_list<int> points) {
  for (int q : points)
    if (coRotatePairsTo(p, n, q) != 0) return;
}

// Position 1-5 on a pentagon, taken cyclically.
int wrap5(int j) {
  return (j + 4) % 5 + 1;
}

// Position (1-based) of the last edge point (point 9 or more) of the pairs; 1 when none is.
int lastEdgePoint(const CoNodePoint* p, int n) {
  for (int k = n; k >= 1; --k)
    if (p[k - 1].point >= 9) return k;
  return 1;
}

void addSubCell(CoSubCells& out, std::uint8_t type, const std::int32_t* nodes, int n) {
  auto& row = out.nodes.at(static_cast<std::size_t>(out.count));
  row.fill(0);
  std::copy(nodes, nodes + n, row.begin());
  out.types[static_cast<std::size_t>(out.count)] = type;
  ++out.count;
}

void addSubCell(CoSubCells& out, std::uint8_t type, std::initializer_list<std::int32_t> nodes) {
  addSubCell(out, type, nodes.begin(), static_cast<int>(nodes.size()));
}

// The hexahedron of a pentagonal prism from its two quadrilaterals across Z, each rotated to
// start at its lowest corner (or edge point) so that the two run alike.
void addPrismHexahedron(CoSubCells& out, CoNodePoint* low, CoNodePoint* high) {
  rotateToFirstOf(low, 4, {1, 12, 9});
  rotateToFirstOf(high, 4, {5, 16, 13});
  addSubCell(out, kKindHexa,
             {low[0].node, low[1].node, low[2].node, low[3].node, high[0].node, high[1].node,
              high[2].node, high[3].node});
}

// Prism along X (axis 1) or Y (axis 2): faces 5 and 6 are quadrilaterals, the pentagons lie
// on faces 1 and 2 (3 and 4).
void splitPrismXY(CoSubCells& out, const ft::CutFaces& nodes, const ft::CutFaces& points,
                  int axis) {
  CoNodePoint low[6], high[6], first[6], second[6];
  facePairs(nodes, points, 5, low);
  facePairs(nodes, points, 6, high);
  addPrismHexahedron(out, low, high);

  facePairs(nodes, points, axis == 1 ? 1 : 3, first);
  facePairs(nodes, points, axis == 1 ? 2 : 4, second);
  const int j = lastEdgePoint(first, 5);
  const int i = lastEdgePoint(second, 5);
  // The wedge's triangle on a pentagon: entries J - 1 and J and the next entry when the
  // point at J lies on an edge along Z, else the entry two back.
  const int pj = first[j - 1].point;
  const bool forward = axis == 1 ? (pj == 20 || pj == 17) : (pj == 17 || pj == 18);
  const int tj = forward ? wrap5(j + 1) : wrap5(j - 2);
  const int ti = forward ? wrap5(i + 1) : wrap5(i - 2);
  addSubCell(out, kKindWedge,
             {first[wrap5(j - 1) - 1].node, first[j - 1].node, first[tj - 1].node,
              second[wrap5(i - 1) - 1].node, second[i - 1].node, second[ti - 1].node});
}

// Prism along Z: faces 5 and 6 are the pentagons.
void splitPrismZ(CoSubCells& out, const ft::CutFaces& nodes, const ft::CutFaces& points) {
  CoNodePoint low[6], high[6];
  facePairs(nodes, points, 5, low);
  facePairs(nodes, points, 6, high);
  for (int k = 1; k <= 5; ++k)
    if (coOppositePoint(3, low[k - 1].point) == high[0].point) {
      coRotatePairs(low, 5, k - 1);
      break;
    }
  const int j = lastEdgePoint(high, 5);
  const int jm = wrap5(j - 1), jp = wrap5(j + 1);
  const std::int32_t wedge[6] = {low[jm - 1].node,  low[j - 1].node,  low[jp - 1].node,
                                 high[jm - 1].node, high[j - 1].node, high[jp - 1].node};
  // Without entry J both pentagons are the quadrilaterals of the hexahedron.
  std::copy(low + j, low + 5, low + j - 1);
  std::copy(high + j, high + 5, high + j - 1);
  addPrismHexahedron(out, low, high);
  addSubCell(out, kKindWedge, wedge, 6);
}

// Pyramids and tetrahedra from every face to the centre node c.
void splitAroundCentre(CoSubCells& out, const ft::CutFaces& nodes, std::int32_t c) {
  for (int f = 1; f <= kFaceRows; ++f) {
    const auto& row = nodes[static_cast<std::size_t>(f - 1)];
    const int n = std::min(row[0], 6);
    std::int32_t v[6];
    for (int k = 0; k < n; ++k) v[k] = row[static_cast<std::size_t>(k + 1)];
    if (f == 2 || f == 4 || f == 6) coReverseList(v, n);
    switch (n) {
      case 3:
        addSubCell(out, kKindTetra, {v[0], v[1], v[2], c});
        break;
      case 4:
        addSubCell(out, kKindPyramid, {v[0], v[1], v[2], v[3], c});
        break;
      case 5:
        addSubCell(out, kKindTetra, {v[0], v[1], v[2], c});
        addSubCell(out, kKindPyramid, {v[0], v[2], v[3], v[4], c});
        break;
      case 6:
        addSubCell(out, kKindTetra, {v[0], v[1], v[2], c});
        addSubCell(out, kKindTetra, {v[0], v[2], v[3], c});
        addSubCell(out, kKindPyramid, {v[0], v[3], v[4], v[5], c});
        break;
      default:
        break;  // an absent face
    }
  }
}

// A list emptied and given room for n entries; false when the room cannot be had.
template <class T>
bool allocateList(std::vector<T>& v, std::size_t n) {
  v.clear();
  try {
    v.reserve(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

void coCellCutFaces(const CousGrid& g, std::int32_t cell, ft::CutFaces& nodes,
                    ft::CutFaces& points) {
  const UNCell& u = g.cell(cell);
  const int n = cousListLength(u.Nodes.data(), kCellNodes);
  ft::CutFaces pos;
  ft::cuthexfaces(n, u.CutCode, pos);
  for (std::size_t f = 0; f < pos.size(); ++f) {
    nodes[f].fill(0);
    points[f].fill(0);
    nodes[f][0] = points[f][0] = pos[f][0];
    for (int k = 1; k <= pos[f][0]; ++k) {
      const int p = pos[f][static_cast<std::size_t>(k)];
      points[f][static_cast<std::size_t>(k)] = ft::cutcodeget(u.CutCode, p);
      nodes[f][static_cast<std::size_t>(k)] = cousNodeOf(u.Nodes[static_cast<std::size_t>(p - 1)]);
    }
  }
}

int coPentaPrismAxis(const ft::CutFaces& faces) {
  // Faces (1-based) with 5 points for each axis; all others must have 4.
  for (int axis = 1; axis <= 3; ++axis) {
    const int a = 2 * axis - 1, b = 2 * axis;
    bool prism = true;
    for (int f = 1; f <= kFaceRows && prism; ++f)
      prism = faces[static_cast<std::size_t>(f - 1)][0] == (f == a || f == b ? 5 : 4);
    if (prism) return axis;
  }
  return 0;
}

CoSplitCount coCellSplitCount(const CousGrid& g, std::int32_t cell) {
  ft::CutFaces nodes, points;
  coCellCutFaces(g, cell, nodes, points);
  if (coPentaPrismAxis(points) != 0) return {2, 16, false};
  CoSplitCount r{0, 0, true};
  for (const auto& row : points) {
    const int n = row[0];
    if (n < 0 || n > 6) continue;
    r.subcells += kFaceSubCells[n];
    r.size += kFaceSize[n];
  }
  return r;
}

void unParAddNodes(const CousGrid& g, const CousGridKeys& keys, CoPHOutput& out,
                   const CoReportFn& report) {
  const std::int32_t ncells = g.NoCells();
  out.NoPHlinCells.clear();
  out.NoPHSubCells.clear();
  if (!keys.IsCUTCELL) {
    out.NoVTKCells = ncells;
    out.CellListSize = 9 * ncells;
    return;
  }
  if (!keys.IsSplitPH) {
    out.NoVTKCells = ncells;  // CellListSize: as the cut-cell builder accumulated it
    return;
  }
  std::size_t ncut = 0, ncentre = 0;
  for (std::int32_t c = 1; c <= ncells; ++c) {
    if (g.cell(c).CellKind != kKindPolyhedron) continue;
    ++ncut;
    if (coCellSplitCount(g, c).centre) ++ncentre;
  }
  if (ncentre > 0 && !allocateList(out.NoPHlinCells, ncentre)) report(" unParAddNodes");
  if (ncut > 0 && !allocateList(out.NoPHSubCells, ncut)) report(" NoPHlinCells");
  out.NoVTKCells = 0;
  out.CellListSize = 0;
  for (std::int32_t c = 1; c <= ncells; ++c) {
    const UNCell& u = g.cell(c);
    if (u.CellKind == kKindPolyhedron) {
      const CoSplitCount s = coCellSplitCount(g, c);
      if (s.centre) out.NoPHlinCells.push_back(c);
      out.NoPHSubCells.push_back(static_cast<std::uint8_t>(s.subcells));
      out.NoVTKCells += s.subcells;
      out.CellListSize += s.size;
    } else {
      out.NoVTKCells += 1;
      out.CellListSize += cousListLength(u.Nodes.data(), kCellNodes) + 1;
    }
  }
}

void coCellPolyhedron(const CousGrid& g, bool IsSplitPH, std::int32_t cell, CoSubCells& out,
                      std::int32_t& centres) {
  out.count = 0;
  const UNCell& u = g.cell(cell);
  if (!IsSplitPH) {
    const auto hexnodes = ft::cuthexnodes(u.Nodes.data(), u.CutCode);
    addSubCell(out, u.CellKind, hexnodes.data(), kSubCellNodes);
    return;
  }
  ft::CutFaces nodes, points;
  coCellCutFaces(g, cell, nodes, points);
  const int axis = coPentaPrismAxis(points);
  if (axis == 1 || axis == 2) {
    splitPrismXY(out, nodes, points, axis);
  } else if (axis == 3) {
    splitPrismZ(out, nodes, points);
  } else {
    ++centres;
    splitAroundCentre(out, nodes, g.NoNodes + centres);
  }
}

int coOppositePoint(int dir, int point) {
  // Pairs (point on the low face, point across) per direction.
  static constexpr int kOpposite[3][8][2] = {
      {{1, 2}, {4, 3}, {8, 7}, {5, 6}, {12, 10}, {20, 19}, {16, 14}, {17, 18}},
      {{1, 4}, {2, 3}, {6, 7}, {5, 8}, {9, 11}, {17, 20}, {13, 15}, {18, 19}},
      {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {9, 13}, {10, 14}, {11, 15}, {12, 16}},
  };
  if (dir < 1 || dir > 3) return 0;
  for (const auto& pair : kOpposite[dir - 1])
    if (pair[0] == point) return pair[1];
  return 0;
}

void coRotatePairs(CoNodePoint* pairs, int n, int s) {
  if (n <= 0) return;
  s %= n;
  if (s < 0) s += n;
  std::rotate(pairs, pairs + s, pairs + n);
}

int coRotatePairsTo(CoNodePoint* pairs, int n, int p) {
  for (int k = 0; k < n; ++k)
    if (pairs[k].point == p) {
      coRotatePairs(pairs, n, k);
      return k + 1;
    }
  return 0;
}

}  // namespace co
