// Unstructured documents made by hand for the tests of the cell services: cells of the finest
// grid given by the hexahedron points they keep, each with nodes of its own, and a field of the
// nodes or the cells.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "ftools/atCutHex.h"
#include "gui/postview/aDoc.h"

namespace fieldscope {

// An unstructured Cartesian document whose finest grid has the centres given per axis (entry 0
// first, placed at index 1); no cells yet, node values (DataMode 2), every field kind shown.
inline void MakeUnstructured(TADoc& d, const std::vector<double>& xc, const std::vector<double>& yc,
                             const std::vector<double>& zc) {
  d.SetGridMode(3);
  d.IsStructured = false;
  const std::vector<double>* c[3] = {&xc, &yc, &zc};
  int* n[3] = {&d.NX, &d.NY, &d.NZ};
  for (std::size_t a = 0; a < 3; ++a) {
    *n[a] = int(c[a]->size());
    d.C[a] = {0.0};
    d.C[a].insert(d.C[a].end(), c[a]->begin(), c[a]->end());
  }
  d.Cells = {TUSCell{}};
  d.UCells = {scene::TSceneUCell{}};
  d.Nodes = {std::array<float, 3>{}};
  d.CellCount = d.NodeCount = 0;
  d.DataMode = 2;
  d.FieldKind = 3;
  for (std::int32_t l = 0; l < 33; ++l) d.LevelSpanX[std::size_t(l)] = 0;
  d.LevelSpanY = d.LevelSpanZ = d.LevelSpanX;
}

// The place of hexahedron point id (1..20) in the box lo..hi; an edge point at the fraction
// `at` of its edge from the lower-numbered corner.
inline std::array<float, 3> HexPoint(int id, const std::array<float, 3>& lo,
                                     const std::array<float, 3>& hi, float at = 0.5f) {
  static constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static constexpr int kEdge[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                       {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  const auto corner = [&](int c) {
    std::array<float, 3> p;
    for (std::size_t a = 0; a < 3; ++a) p[a] = kCorner[c - 1][a] ? hi[a] : lo[a];
    return p;
  };
  if (id <= 8) return corner(id);
  int a = kEdge[id - 9][0], b = kEdge[id - 9][1];
  if (a > b) std::swap(a, b);
  const std::array<float, 3> pa = corner(a), pb = corner(b);
  std::array<float, 3> p;
  for (std::size_t x = 0; x < 3; ++x) p[x] = pa[x] + at * (pb[x] - pa[x]);
  return p;
}

// Appends a cell of the shape keeping the hexahedron points ids of the box lo..hi, with a node
// of its own at each (edge points at their midpoints); a flow cell of material 1 at first
// index (1, 1, 1), level 0. Returns its number.
inline int AddCell(TADoc& d, int shape, const std::vector<int>& ids, const std::array<float, 3>& lo,
                   const std::array<float, 3>& hi) {
  TUSCell c;
  c.Shape = std::uint8_t(shape);
  c.I = c.J = c.K = 1;
  c.FlowMat = 1;
  ft::CutCode code{};
  for (std::size_t p = 0; p < ids.size(); ++p) {
    ft::cutcodeset(code, int(p) + 1, ids[p]);
    d.Nodes.push_back(HexPoint(ids[p], lo, hi));
    c.NodeNo[p] = int(d.Nodes.size()) - 1;
  }
  c.VertexCode = code;
  c.BoxMin = {1e30f, 1e30f, 1e30f};
  c.BoxMax = {-1e30f, -1e30f, -1e30f};
  for (std::size_t p = 0; p < ids.size(); ++p)
    for (std::size_t a = 0; a < 3; ++a) {
      const float x = d.Nodes[std::size_t(c.NodeNo[p])][a];
      c.BoxMin[a] = std::min(c.BoxMin[a], x);
      c.BoxMax[a] = std::max(c.BoxMax[a], x);
      c.Centre[a] += x / float(ids.size());
    }
  d.Cells.push_back(c);
  scene::TSceneUCell s;
  s.Flow = true;
  s.Lo = {c.BoxMin[0], c.BoxMin[1], c.BoxMin[2]};
  s.Hi = {c.BoxMax[0], c.BoxMax[1], c.BoxMax[2]};
  d.UCells.push_back(s);
  d.CellCount = int(d.Cells.size()) - 1;
  d.NodeCount = int(d.Nodes.size()) - 1;
  return d.CellCount;
}

inline const std::vector<int> kHexIds = {1, 2, 3, 4, 5, 6, 7, 8};
// The hexahedron without corner 7: the edge points 14, 15, 19 cut it off.
inline const std::vector<int> kCornerCutIds = {1, 2, 3, 4, 5, 6, 8, 14, 15, 19};
// The tetrahedron at corner 1: the rest cut off through the edge points 9, 12, 17.
inline const std::vector<int> kCornerTetraIds = {1, 9, 12, 17};

// The node values of f(x, y, z), sized for the cells as well.
inline void SetNodeField(TADoc& d, const std::function<float(float, float, float)>& f) {
  d.Field.assign(std::size_t(std::max(d.NodeCount, d.CellCount)) + 1, 0.0f);
  for (int n = 1; n <= d.NodeCount; ++n) {
    const std::array<float, 3>& p = d.Nodes[std::size_t(n)];
    d.Field[std::size_t(n)] = f(p[0], p[1], p[2]);
  }
}

// The vectors (x, y, z) of each node's position.
inline void SetNodeVectors(TADoc& d) {
  d.VecU.assign(std::size_t(d.NodeCount) + 1, 0.0f);
  d.VecV = d.VecW = d.VecU;
  for (int n = 1; n <= d.NodeCount; ++n) {
    d.VecU[std::size_t(n)] = d.Nodes[std::size_t(n)][0];
    d.VecV[std::size_t(n)] = d.Nodes[std::size_t(n)][1];
    d.VecW[std::size_t(n)] = d.Nodes[std::size_t(n)][2];
  }
}

// Whether the cell is a hexahedron of its eight corners in order (no point on an edge).
inline bool PlainHex(const TUSCell& c) {
  if (c.Shape != 12) return false;
  for (int p = 1; p <= 8; ++p)
    if (ft::cutcodeget(c.VertexCode, p) != p) return false;
  return true;
}

// The number of the variable of the name (0: none).
inline int VarNumber(const TADoc& d, const char* name) {
  for (int v = 1; v <= d.VarCount; ++v)
    if (d.Vars[std::size_t(v)].Name == QLatin1String(name)) return v;
  return 0;
}

}  // namespace fieldscope
