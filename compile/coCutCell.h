// The cut-cell record of the cell being cut, and the numbering of the cell it describes.
//
// A cut cell is described on 20 vertices numbered 1-20: the 8 corners (1-4 the low Z face
// counter-clockwise from the low corner, 5-8 the same above them) and one point on each of
// the 12 edges (9-12 on the edges 1-2, 2-3, 4-3, 1-4; 13-16 on 5-6, 6-7, 8-7, 5-8; 17-20 on
// the vertical edges 1-5, 2-6, 3-7, 4-8). Faces are 1-6 = W, E, S, N, L, H; the ring of a face
// runs over its eight vertices, corner and edge point alternating, counter-clockwise seen from
// the positive end of the face's axis (so the rings of W, S, L face into the cell, those of
// E, N, H out of it).
//
// The record holds the edge intersections of the cell (per direction 0-2, X, Y, Z, and edge 1-4 of
// that direction: where the surface crosses it, the media and volume objects on both sides, the
// crossing object) and what cutting the cell makes of them: the vertex states, the keys and
// cut coordinates of the vertices, the media of the two parts, the polygons of both parts on
// the six faces and the cut polygon between them.
#pragma once

#include <array>
#include <cstdint>

namespace co {

inline constexpr float kNoCrossing = 101.0f;  // Frac of an edge the surface does not cross

// ---- numbering of the cut cell --------------------------------------------------------------

inline constexpr int kCutVertices = 20;
inline constexpr int kCutCorners = 8;  // vertices 1-8 are corners, 9-20 edge points

// Vertex states.
inline constexpr std::uint8_t kStateUnknown = 255;  // not yet known, or contradictory
inline constexpr std::uint8_t kStateNone = 0;       // not a vertex of the cut cell
inline constexpr std::uint8_t kStateCut = 1;        // on the cut surface
inline constexpr std::uint8_t kStateSunny = 2;      // inside the sunny part
inline constexpr std::uint8_t kStateDark = 3;       // inside the dark part

// Position of vertex v (1-20) in half cell widths from the low corner: 0 low side, 1 the
// edge's own point, 2 high side; entry a - 1 for axis a.
using CoVertexOffset = std::array<std::uint8_t, 3>;
inline constexpr std::array<CoVertexOffset, kCutVertices> kCutVertexOffsets{{
    {0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2},
    {0, 2, 2}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {1, 0, 2}, {2, 1, 2},
    {1, 2, 2}, {0, 1, 2}, {0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1},
}};

// The edges of a direction in the edge order of the edge intersections: first corner (the low
// end), edge point, second corner.
struct CoCutEdge {
  std::uint8_t a, p, b;
};
inline constexpr std::array<std::array<CoCutEdge, 4>, 3> kCutEdges{{
    {{{1, 9, 2}, {4, 11, 3}, {8, 15, 7}, {5, 13, 6}}},
    {{{1, 12, 4}, {5, 16, 8}, {6, 14, 7}, {2, 10, 3}}},
    {{{1, 17, 5}, {2, 18, 6}, {3, 19, 7}, {4, 20, 8}}},
}};

// Ring (positions 1-8), corners (the ring's corners in ring order) and the four neighbouring
// faces of each face.
using CoFaceRing = std::array<std::uint8_t, 8>;
using CoFaceQuad = std::array<std::uint8_t, 4>;
inline constexpr std::array<CoFaceRing, 6> kFaceRings{{
    {1, 12, 4, 20, 8, 16, 5, 17},
    {2, 10, 3, 19, 7, 14, 6, 18},
    {1, 17, 5, 13, 6, 18, 2, 9},
    {4, 20, 8, 15, 7, 19, 3, 11},
    {1, 9, 2, 10, 3, 11, 4, 12},
    {5, 13, 6, 14, 7, 15, 8, 16},
}};
inline constexpr std::array<CoFaceQuad, 6> kFaceCorners{{
    {1, 4, 8, 5},
    {2, 3, 7, 6},
    {1, 5, 6, 2},
    {4, 8, 7, 3},
    {1, 2, 3, 4},
    {5, 6, 7, 8},
}};
inline constexpr std::array<CoFaceQuad, 6> kFaceNeighbours{{
    {3, 4, 5, 6},
    {3, 4, 5, 6},
    {1, 2, 5, 6},
    {1, 2, 5, 6},
    {1, 2, 3, 4},
    {1, 2, 3, 4},
}};

inline const CoVertexOffset& coVertexOffset(int v) {
  return kCutVertexOffsets.at(static_cast<std::size_t>(v - 1));
}
inline const CoCutEdge& coCutEdge(int dir, int edge) {
  return kCutEdges.at(static_cast<std::size_t>(dir)).at(static_cast<std::size_t>(edge - 1));
}
inline const CoFaceRing& coFaceRing(int face) {
  return kFaceRings.at(static_cast<std::size_t>(face - 1));
}
inline const CoFaceQuad& coFaceCorners(int face) {
  return kFaceCorners.at(static_cast<std::size_t>(face - 1));
}
inline const CoFaceQuad& coFaceNeighbours(int face) {
  return kFaceNeighbours.at(static_cast<std::size_t>(face - 1));
}

// ---- polygons -------------------------------------------------------------------------------

// A polygon of the cut cell: its vertex count (0 = none) and its vertex numbers.
template <int N>
struct CoPolygon {
  std::uint8_t count = 0;
  std::array<std::uint8_t, N> v{};

  static constexpr int capacity() { return N; }
  int size() const { return count; }
  bool empty() const { return count == 0; }
  // Vertex k (1 .. count).
  int at(int k) const { return v.at(static_cast<std::size_t>(k - 1)); }
  void clear() { *this = CoPolygon{}; }
  void append(int vertex) { v.at(count++) = static_cast<std::uint8_t>(vertex); }
};

inline constexpr int kSidePolygonVertices = 6;
inline constexpr int kCutFaceVertices = 11;
using CoSidePolygon = CoPolygon<kSidePolygonVertices>;
using CoCutPolygon = CoPolygon<kCutFaceVertices>;

// Kind of a cell: its VTK cell type code.
enum class CoCellKind : std::uint8_t {
  NotUsed = 0,
  Tetra = 10,
  Hexa = 12,
  Wedge = 13,
  Pyramid = 14,
  Polyhedron = 25,  // a cut cell described by its cut code
  Degenerate = 66,  // a part of a cut cell with too few vertices: no cell
};

// ---- the record -----------------------------------------------------------------------------

// Per direction (axis 0-2) and edge 1-4 of that direction.
template <class T>
using CoEdgeArray = std::array<std::array<T, 4>, 3>;

template <class T>
T& coEdgeValue(CoEdgeArray<T>& a, int dir, int edge) {
  return a.at(static_cast<std::size_t>(dir)).at(static_cast<std::size_t>(edge - 1));
}
template <class T>
const T& coEdgeValue(const CoEdgeArray<T>& a, int dir, int edge) {
  return a.at(static_cast<std::size_t>(dir)).at(static_cast<std::size_t>(edge - 1));
}

struct CutInfo {
  // -- edge intersections of the cell
  // Fraction of the edge, from its low end, at which the geometry surface crosses it; a value
  // above 2 means no crossing.
  CoEdgeArray<float> Frac{{{kNoCrossing, kNoCrossing, kNoCrossing, kNoCrossing},
                           {kNoCrossing, kNoCrossing, kNoCrossing, kNoCrossing},
                           {kNoCrossing, kNoCrossing, kNoCrossing, kNoCrossing}}};
  CoEdgeArray<std::int16_t> PRPS_Before{}, PRPS_After{};      // media on the low, high side
  CoEdgeArray<std::int16_t> ObjVOL_Before{}, ObjVOL_After{};  // volume objects likewise
  CoEdgeArray<std::int16_t> ObjCross{};                       // crossing object; 0 none

  // -- the cut cell
  std::array<std::int64_t, kCutVertices> Point{};  // vertex keys; 0 not a vertex
  std::array<float, 12> EdgeXYZ{};  // edge points 9-20: cut coordinate along the edge's axis
  std::array<std::uint8_t, kCutVertices> NodesState{
      kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown,
      kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown,
      kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown,
      kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown, kStateUnknown};
  std::int16_t PRPS_SUNNY = 0;    // medium of the sunny part
  std::int16_t PRPS_DARK = 0;     // medium of the dark part; 0 the cell has no dark part
  std::int16_t OBJVOL_SUNNY = 0;  // volume objects of the two parts
  std::int16_t OBJVOL_DARK = 0;
  std::int16_t OBJ_CUT = 0;  // object whose surface cuts the cell
  // kinds of the two parts; NotUsed: no dark part
  CoCellKind TypeSunny = CoCellKind::NotUsed;
  CoCellKind TypeDark = CoCellKind::NotUsed;
  std::array<CoSidePolygon, 6> SunnyFaces{};  // polygon of each part on faces W..H
  std::array<CoSidePolygon, 6> DarkFaces{};
  CoCutPolygon CutFace{};  // the cut polygon between the two parts

  float& frac(int dir, int edge) { return coEdgeValue(Frac, dir, edge); }
  float frac(int dir, int edge) const { return coEdgeValue(Frac, dir, edge); }
  std::uint8_t& state(int v) { return NodesState.at(static_cast<std::size_t>(v - 1)); }
  std::uint8_t state(int v) const { return NodesState.at(static_cast<std::size_t>(v - 1)); }
  CoSidePolygon& sunny(int face) { return SunnyFaces.at(static_cast<std::size_t>(face - 1)); }
  const CoSidePolygon& sunny(int face) const {
    return SunnyFaces.at(static_cast<std::size_t>(face - 1));
  }
  CoSidePolygon& dark(int face) { return DarkFaces.at(static_cast<std::size_t>(face - 1)); }
  const CoSidePolygon& dark(int face) const {
    return DarkFaces.at(static_cast<std::size_t>(face - 1));
  }
};

}  // namespace co
