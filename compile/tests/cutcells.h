// Cut cells made by hand for the tests of the polyhedral output: cells whose vertices are
// points of the hexahedron (nodes 100 + point), the 20 points of the unit cube, and a grid of
// five cells of every kind.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "compile/cousdata.h"
#include "ftools/atCutHex.h"

namespace cbtest {

// Node number of hexahedron point p in the fixture cells: unlike the point numbers and the
// vertex positions, so that a mixed-up table shows.
inline std::int32_t nodeOf(int p) {
  return 100 + p;
}

// A cell of the given kind whose vertices are the hexahedron points, in that order.
inline co::UNCell cellOf(co::CoCellKind kind, const std::vector<int>& points) {
  co::UNCell u;
  u.CellKind = kind;
  for (std::size_t k = 0; k < points.size(); ++k) {
    u.Nodes[k] = nodeOf(points[k]);
    ft::cutcodeset(u.CutCode, static_cast<int>(k) + 1, points[k]);
  }
  return u;
}

inline co::CousGrid gridOf(std::vector<co::UNCell> cells, std::int32_t nonodes = 500) {
  co::CousGrid g;
  g.UNCells = std::move(cells);
  g.NoCells = static_cast<std::int32_t>(g.UNCells.size());
  g.NoNodes = nonodes;
  return g;
}

// Coordinates of the 20 hexahedron points of the unit cube (edge points at their middles;
// the generator moves them onto the plane).
inline constexpr int kEdgeEnds[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                         {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
inline constexpr float kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Five cells, checked by hand:
//   1 hexahedron (8 nodes)                                 1 cell, 9
//   2 cut cell, corner 8 cut off: faces x0, y1, z1 pentagons (2 sub-cells, 11 each), faces
//     x1, y0, z0 quadrilaterals (1, 6 each), cut face a triangle (1, 5): centre node
//                                                          10 cells, 56
//   3 tetrahedron (4 nodes)                                1 cell, 5
//   4 cut cell, pentagonal prism (edge 7-8 cut off)        2 cells, 16, no centre node
//   5 cut cell, lower half (corners 1-4, points 17-20): five quadrilateral faces and the
//     quadrilateral cut face, 6 pyramids: centre node      6 cells, 36
inline co::CousGrid fiveCells() {
  co::UNCell tetra;
  tetra.CellKind = co::CoCellKind::Tetra;
  tetra.Nodes = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0};
  return gridOf({cellOf(co::CoCellKind::Hexa, {1, 2, 3, 4, 5, 6, 7, 8}),
                 cellOf(co::CoCellKind::Polyhedron, {1, 2, 3, 4, 5, 6, 7, 15, 16, 20}), tetra,
                 cellOf(co::CoCellKind::Polyhedron, {1, 2, 3, 4, 5, 6, 14, 16, 19, 20}),
                 cellOf(co::CoCellKind::Polyhedron, {1, 2, 3, 4, 17, 18, 19, 20})},
                300);
}

}  // namespace cbtest
