#include "compile/coPOLYHED.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace co {

namespace {

// ---- polyhedral cells -------------------------------------------------------------------

constexpr int kFaceRows = 7;  // six hexahedron faces and the cut face
constexpr int kMsgOutOfMemory = 68;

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

void addSubCell(CoSubCells& out, CoCellKind type, const std::int32_t* nodes, int n) {
  auto& row = out.nodes.at(static_cast<std::size_t>(out.count));
  row.fill(0);
  std::copy(nodes, nodes + n, row.begin());
  out.types[static_cast<std::size_t>(out.count)] = type;
  ++out.count;
}

void addSubCell(CoSubCells& out, CoCellKind type, std::initializer_list<std::int32_t> nodes) {
  addSubCell(out, type, nodes.begin(), static_cast<int>(nodes.size()));
}

// The hexahedron of a pentagonal prism from its two quadrilaterals across Z, each rotated to
// start at its lowest corner (or edge point) so that the two run alike.
void addPrismHexahedron(CoSubCells& out, CoNodePoint* low, CoNodePoint* high) {
  rotateToFirstOf(low, 4, {1, 12, 9});
  rotateToFirstOf(high, 4, {5, 16, 13});
  addSubCell(out, CoCellKind::Hexa,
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
  // VTK's wedge has the normal of its first triangle pointing away from the second: the
  // pentagon x0 runs toward x1 and its triangles are turned; y0 runs away from y1
  const bool turn = axis == 1;
  const std::int32_t a = first[wrap5(j - 1) - 1].node, b = first[j - 1].node,
                     c = first[tj - 1].node;
  const std::int32_t d = second[wrap5(i - 1) - 1].node, e = second[i - 1].node,
                     f = second[ti - 1].node;
  if (turn)
    addSubCell(out, CoCellKind::Wedge, {a, c, b, d, f, e});
  else
    addSubCell(out, CoCellKind::Wedge, {a, b, c, d, e, f});
}

// Prism along Z: faces 5 and 6 are the pentagons.
void splitPrismZ(CoSubCells& out, const ft::CutFaces& nodes, const ft::CutFaces& points) {
  CoNodePoint low[6], high[6];
  facePairs(nodes, points, 5, low);
  facePairs(nodes, points, 6, high);
  for (int k = 1; k <= 5; ++k)
    if (coOppositePoint(2, low[k - 1].point) == high[0].point) {
      coRotatePairs(low, 5, k - 1);
      break;
    }
  const int j = lastEdgePoint(high, 5);
  const int jm = wrap5(j - 1), jp = wrap5(j + 1);
  // the pentagon z0 runs toward z1: its triangles turned, as VTK's wedge has them
  const std::int32_t wedge[6] = {low[jm - 1].node,  low[jp - 1].node,  low[j - 1].node,
                                 high[jm - 1].node, high[jp - 1].node, high[j - 1].node};
  // Without entry J both pentagons are the quadrilaterals of the hexahedron.
  std::copy(low + j, low + 5, low + j - 1);
  std::copy(high + j, high + 5, high + j - 1);
  addPrismHexahedron(out, low, high);
  addSubCell(out, CoCellKind::Wedge, wedge, 6);
}

// True when the face runs from node a straight to node b.
bool runsFromTo(const std::int32_t* v, int n, std::int32_t a, std::int32_t b) {
  for (int k = 0; k < n; ++k)
    if (v[k] == a && v[(k + 1) % n] == b) return true;
  return false;
}

// Pyramids and tetrahedra from every face to the centre node c. Every face is first turned so
// that its normal (right-hand rule) points into the cell, toward c, as VTK's tetrahedra and
// pyramids have their bases: of the hexahedron's faces x0, y1 and z0 run so, x1, y0 and z1 the
// other way; the cut face runs against the face it shares its first edge with.
void splitAroundCentre(CoSubCells& out, const ft::CutFaces& nodes, std::int32_t c) {
  std::int32_t v[kFaceRows][6];
  int n[kFaceRows];
  for (int f = 1; f <= kFaceRows; ++f) {
    const auto& row = nodes[static_cast<std::size_t>(f - 1)];
    std::int32_t* w = v[f - 1];
    n[f - 1] = std::min(row[0], 6);
    for (int k = 0; k < n[f - 1]; ++k) w[k] = row[static_cast<std::size_t>(k + 1)];
    if (f == 2 || f == 3 || f == 6) coReverseList(w, n[f - 1]);
  }
  std::int32_t* cutface = v[kFaceRows - 1];
  if (n[kFaceRows - 1] >= 3)
    for (int f = 0; f < kFaceRows - 1; ++f)
      if (runsFromTo(v[f], n[f], cutface[0], cutface[1])) {
        coReverseList(cutface, n[kFaceRows - 1]);
        break;
      }
  for (int f = 0; f < kFaceRows; ++f) {
    const std::int32_t* w = v[f];
    switch (n[f]) {
      case 3:
        addSubCell(out, CoCellKind::Tetra, {w[0], w[1], w[2], c});
        break;
      case 4:
        addSubCell(out, CoCellKind::Pyramid, {w[0], w[1], w[2], w[3], c});
        break;
      case 5:
        addSubCell(out, CoCellKind::Tetra, {w[0], w[1], w[2], c});
        addSubCell(out, CoCellKind::Pyramid, {w[0], w[2], w[3], w[4], c});
        break;
      case 6:
        addSubCell(out, CoCellKind::Tetra, {w[0], w[1], w[2], c});
        addSubCell(out, CoCellKind::Tetra, {w[0], w[2], w[3], c});
        addSubCell(out, CoCellKind::Pyramid, {w[0], w[3], w[4], w[5], c});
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

void unParAddNodes(CoDiag& d, const CousGrid& g, const CousGridKeys& keys, CoPHOutput& out) {
  const std::int32_t ncells = g.NoCells;
  out.PHCentreCells.clear();
  out.NoPHlinCells.clear();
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
    if (g.cell(c).CellKind != CoCellKind::Polyhedron) continue;
    ++ncut;
    if (coCellSplitCount(g, c).centre) ++ncentre;
  }
  if (ncentre > 0 && !allocateList(out.PHCentreCells, ncentre))
    coReportError(d, coMsg(d, kMsgOutOfMemory) + " unParAddNodes");
  if (ncut > 0 && !allocateList(out.NoPHlinCells, ncut))
    coReportError(d, coMsg(d, kMsgOutOfMemory) + " NoPHlinCells");
  out.NoVTKCells = 0;
  out.CellListSize = 0;
  for (std::int32_t c = 1; c <= ncells; ++c) {
    const UNCell& u = g.cell(c);
    if (u.CellKind == CoCellKind::Polyhedron) {
      const CoSplitCount s = coCellSplitCount(g, c);
      if (s.centre) out.PHCentreCells.push_back(c);
      out.NoPHlinCells.push_back(static_cast<std::uint8_t>(s.subcells));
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
  // Pairs (point on the low face, point across) per direction X, Y, Z.
  static constexpr int kOpposite[3][8][2] = {
      {{1, 2}, {4, 3}, {8, 7}, {5, 6}, {12, 10}, {20, 19}, {16, 14}, {17, 18}},
      {{1, 4}, {2, 3}, {6, 7}, {5, 8}, {9, 11}, {17, 20}, {13, 15}, {18, 19}},
      {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {9, 13}, {10, 14}, {11, 15}, {12, 16}},
  };
  if (dir < 0 || dir > 2) return 0;
  for (const auto& pair : kOpposite[dir])
    if (pair[0] == point) return pair[1];
  return 0;
}

void coRotatePairs(CoNodePoint* pairs, int n, int s) {
  if (n > 0) coRotateList(pairs, n, -(s % n));
}

int coRotatePairsTo(CoNodePoint* pairs, int n, int p) {
  for (int k = 0; k < n; ++k)
    if (pairs[k].point == p) {
      coRotateList(pairs, n, -k);
      return k + 1;
    }
  return 0;
}

// ---- rays of cells ------------------------------------------------------------------------

namespace {

constexpr int kMsgMoveCrossings = 149;  // the stage's title

// The direction (0-2) after d in cyclic order X, Y, Z.
int nextDir(int d) {
  return cousTransAxis1(d);
}

// Moves onto h the volume-boundary crossings of the ray that lie within the width of the
// cell next to grid line j (h its coordinate) on their side. Returns how many it moved.
int moveOntoNode(RayCrossings& ray, const CousAxisLines& lines, int j, float h) {
  int moved = 0;
  for (int k = 0; k < ray.NoCross; ++k) {
    if (ray.TypeCross[static_cast<std::size_t>(k)] != CoCrossType::Volume) continue;
    float& c = ray.CrossPoints[static_cast<std::size_t>(k)];
    const int cell = std::clamp(c < h ? j - 1 : j, 1, lines.N);
    if (std::fabs(h - c) < lines.D(cell)) {
      c = h;
      ++moved;
    }
  }
  return moved;
}

void appendRecords(CoLines& log, const ft::FFormat& f, std::span<const ft::FArg> args) {
  for (auto& r : ft::fwrite_records(f, args)) log.push_back(std::move(r));
}

// One list of a ray print: the labelled line with its first `first` values, then the rest on
// continuation lines.
template <class T>
void printRayList(CoLines& log, const ft::FFormat& head, const ft::FFormat& cont,
                  std::string_view label, std::span<const T> values, std::size_t first) {
  const auto arg = [](T v) -> ft::FArg {
    if constexpr (std::is_floating_point_v<T>)
      return v;
    else
      return static_cast<std::int64_t>(v);
  };
  first = std::min(first, values.size());
  std::vector<ft::FArg> args{label};
  for (std::size_t k = 0; k < first; ++k) args.push_back(arg(values[k]));
  appendRecords(log, head, args);
  if (first == values.size()) return;
  args.clear();
  for (std::size_t k = first; k < values.size(); ++k) args.push_back(arg(values[k]));
  appendRecords(log, cont, args);
}

}  // namespace

void coMoveBoundaryCrossings(CousRays& rays, const CousBaseGrid& g) {
  for (int d = 0; d < 3; ++d) {
    CousRayTable& table = cousRayFamily(rays, d);
    if (!table.present()) continue;
    const CousAxisLines lines = cousFineLines(g, d);
    const float low = lines.F(1), dlow = 0.1f * lines.D(1);
    const float high = lines.L(lines.N), dhigh = 0.1f * lines.D(lines.N);
    for (int b = 1; b <= table.n2(); ++b)
      for (int a = 1; a <= table.n1(); ++a) {
        RayCrossings& ray = table(a, b);
        if (ray.NoCross <= 0) continue;
        const std::size_t last = static_cast<std::size_t>(ray.NoCross - 1);
        if (ray.TypeCross[0] == CoCrossType::Volume && std::fabs(ray.CrossPoints[0] - low) < dlow)
          ray.CrossPoints[0] = low - dlow;
        if (ray.TypeCross[last] == CoCrossType::Volume &&
            std::fabs(ray.CrossPoints[last] - high) < dhigh)
          ray.CrossPoints[last] = high + dhigh;
      }
  }
}

int coSnapRayCrossings(CousRays& rays, const CousBaseGrid& g, float CriFracEdge) {
  int moved = 0;
  for (int d = 0; d < 3; ++d) {
    CousRayTable& table = cousRayFamily(rays, d);
    if (!table.present()) continue;
    const CousAxisLines lines = cousFineLines(g, d);
    const int d1 = nextDir(d), d2 = nextDir(d1);
    // Record (a, b) lies on line a of d1 and line b of d2.
    for (int b = 1; b <= table.n2(); ++b)
      for (int a = 1; a <= table.n1(); ++a) {
        RayCrossings& ray = table(a, b);
        for (int k = 0; k < ray.NoCross; ++k) {
          if (ray.TypeCross[static_cast<std::size_t>(k)] != CoCrossType::Volume) continue;
          float snapped = 0.0f;
          const int t = coSnapToGridLine(ray.CrossPoints[static_cast<std::size_t>(k)], lines,
                                         CriFracEdge, snapped);
          if (t == 0) continue;
          ray.CrossPoints[static_cast<std::size_t>(k)] = snapped;
          ++moved;
          // The node's line index along each direction; the rays of the two other
          // directions through it take the same node.
          int node[3] = {0, 0, 0};
          node[d] = t;
          node[d1] = a;
          node[d2] = b;
          for (int e : {d1, d2}) {
            CousRayTable& other = cousRayFamily(rays, e);
            if (!other.present()) continue;
            const CousAxisLines elines = cousFineLines(g, e);
            const int j = node[e];
            moved += moveOntoNode(other(node[nextDir(e)], node[nextDir(nextDir(e))]), elines, j,
                                  elines.line(j));
          }
        }
      }
  }
  return moved;
}

int coSnapToGridLine(float x, const CousAxisLines& lines, float CriFracEdge, float& snapped) {
  if (x <= lines.F(1) || x >= lines.L(lines.N)) return 0;
  int lo = 1, hi = lines.N;
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    const float f = lines.F(mid), l = lines.L(mid);
    if (cousInRangeTol(f, l, x)) {
      const float o = (x - f) / (l - f);
      if (o > 0.001f && o <= CriFracEdge) {
        snapped = f;
        return mid;
      }
      if (o >= 1.0f - CriFracEdge && o < 0.999f) {
        snapped = l;
        return mid + 1;
      }
      return 0;
    }
    if (f > x)
      hi = mid - 1;
    else if (l < x)
      lo = mid + 1;
    else
      break;  // a cell of no width at x: nothing to search
  }
  return 0;
}

int coMoveRayCrossings(CoDiag& d, CousRays& rays, const CousBaseGrid& g, const CousGridKeys& keys) {
  if (!keys.IsCUTCELL) return 0;
  const std::string stage = coMsg(d, kMsgMoveCrossings);
  coReportStage(d, stage, CoStageLine::Start);
  const auto print = [&](std::string_view title) {
    if (keys.DbgCutCell || !coIsOpen(d, kSlotDebugLog)) return;
    CoLines log;
    usPrintRaysOfCells(&log, title, keys.iDbgIX, keys.iDbgIY, keys.iDbgIZ, rays, g);
    for (const auto& l : log) coWriteSlot(d, kSlotDebugLog, l);
  };
  print("Before Moving");
  coMoveBoundaryCrossings(rays, g);
  int moved = 0;
  if (keys.CriFracEdge >= 0.001f) moved = coSnapRayCrossings(rays, g, keys.CriFracEdge);
  print("After Moving");
  coPrintLine(d, "No. of moving intersections=" + ft::inttostr(moved));
  coReportStage(d, stage, CoStageLine::End);
  return moved;
}

void usPrintRaysOfCells(CoLines* log, std::string_view title, int ix, int iy, int iz,
                        const CousRays& rays, const CousBaseGrid& g) {
  if (log == nullptr) return;
  if (ix < 1 || ix > g.NFX || iy < 1 || iy > g.NFY || iz < 1 || iz > g.NFZ) return;
  static const ft::FFormat kTitle("(/a)");
  static const ft::FFormat kCell("(a,3I6)");
  static const ft::FFormat kText("(a)");
  static const ft::FFormat kExtent("(a,1P3e13.4)");
  static constexpr std::string_view kHeading[3] = {
      "    ==== Rays along X =====", "    ====  Rays along Y =====", "    ==== Rays along Z ====="};
  static constexpr std::string_view kExtentText[3] = {
      "    X_F, X_L=", "    Y_F, Y_L=", "    Z_F, Z_L="};
  static constexpr std::string_view kIndex[3] = {"ix", "iy", "iz"};
  std::string head(" ***usPrintRaysOfCells:");
  head.append(ft::trimr(title));
  appendRecords(*log, kTitle, std::array<ft::FArg, 1>{std::string_view(head)});
  appendRecords(*log, kCell,
                std::array<ft::FArg, 4>{std::string_view("    ix,iy,iz ="), std::int64_t{ix},
                                        std::int64_t{iy}, std::int64_t{iz}});
  const int cellidx[3] = {ix, iy, iz};
  for (int d = 0; d < 3; ++d) {
    const CousRayTable& table = cousRayFamily(rays, d);
    if (!table.present()) continue;
    const CousAxisLines lines = cousFineLines(g, d);
    const float f = lines.F(cellidx[d]), l = lines.L(cellidx[d]);
    appendRecords(*log, kText, std::array<ft::FArg, 1>{kHeading[d]});
    appendRecords(*log, kExtent, std::array<ft::FArg, 3>{kExtentText[d], f, l});
    // The four edges along d: (p, q), (p + 1, q), (p + 1, q + 1), (p, q + 1) over the cell's
    // indices p, q along the two other directions.
    const int d1 = nextDir(d), d2 = nextDir(d1);
    const int p = cellidx[d1], q = cellidx[d2];
    const int steps[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& st : steps) {
      std::string label(1, '(');
      label.append(kIndex[d1]).append(st[0] ? "+1," : ",");
      label.append(kIndex[d2]).append(st[1] ? "+1)" : ")");
      label.resize(12, '.');
      coPrintRay(*log, label, table(p + st[0], q + st[1]), f, l);
    }
  }
}

void coPrintRay(CoLines& log, std::string_view label, const RayCrossings& ray, float F, float L) {
  static const ft::FFormat kCount("(a,I6)");
  static const ft::FFormat kNone("(4x,a)");
  static const ft::FFormat kReals("(4x,a,1P10e13.4)");
  static const ft::FFormat kRealsMore("(4x,1P10e13.4)");
  static const ft::FFormat kInts("(4x,a,10i5)");
  static const ft::FFormat kIntsMore("(4x,10i5)");
  static const ft::FFormat kFracs("(4x,a,10f13.4)");
  static const ft::FFormat kFracsMore("(4x,10f13.4)");
  const int n = ray.NoCross;
  appendRecords(log, kCount,
                std::array<ft::FArg, 2>{std::string_view("    NoCROSS ="), std::int64_t{n}});
  const std::string head = std::string(label) + ": ";
  if (n < 1) {
    const std::string none = std::string(label) + ": None!";
    appendRecords(log, kNone, std::array<ft::FArg, 1>{std::string_view(none)});
    return;
  }
  // Up to 9 crossings every list fits on its labelled line; with more, the labelled line
  // holds 9 values and the rest follows ten to a line.
  const std::size_t un = static_cast<std::size_t>(n);
  const std::size_t first = n <= 9 ? un + 1 : 9;
  std::vector<float> frac(un);
  for (std::size_t k = 0; k < un; ++k) frac[k] = (ray.CrossPoints[k] - F) / (L - F);
  const auto crossings = [un](const auto& list) { return std::span(list.data(), un); };
  const auto stretches = [un](const auto& list) { return std::span(list.data(), un + 1); };
  printRayList(log, kReals, kRealsMore, head, crossings(ray.CrossPoints), first);
  printRayList(log, kInts, kIntsMore, "PrpsBefore..: ", stretches(ray.PRPS_Before), first);
  printRayList(log, kInts, kIntsMore, "ObjID_before..: ", stretches(ray.ObjID_Before), first);
  printRayList(log, kInts, kIntsMore, "CrossObjID....: ", crossings(ray.CrossObjID), first);
  printRayList(log, kFracs, kFracsMore, "FracEdge....: ", std::span<const float>(frac), first);
}

}  // namespace co
