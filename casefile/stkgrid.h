// The structured block grid that casebuild builds and writes into the grid file and that the
// solver reads from it: per axis the cell count with the low face, centre and size of every
// cell, the kind of coordinates, and per cell the flow material, structure material and
// porous model (one signed byte each, 0 = none). With it the small read-only routines both
// programs use on such a grid: the empty-cell test, the node numbering of the inner cells,
// node coordinates, volumes and face areas.
//
// Numbering along an axis of N cells: when N > 1, cells 1 and N are boundary cells of zero
// size at the two ends of the axis and cells 2..N-1 are the inner cells; when N = 1 the axis
// is degenerate and its single cell 1 spans face(1) to face(1) + size(1). Cell i's low face
// is face i. Nodes of the inner cells run 1..Nc+1 (Nc inner cells, 1 on a degenerate axis);
// node i lies on the high face of inner cell i, i.e. on face i+1.
//
// In a cylindrical grid X is the radius, Y the angle in radians and Z the axial coordinate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "casefile/field.h"
#include "casefile/meshkind.h"

namespace cf {

// An axis of the grid: X, Y, Z, numbered 0, 1, 2 wherever an axis is an index.
enum class Axis : std::int32_t { X = 0, Y = 1, Z = 2 };
inline constexpr std::array<Axis, 3> kAxes{Axis::X, Axis::Y, Axis::Z};
// The axis as an index of the per-axis tables (0 X, 1 Y, 2 Z), and the axis of an index.
constexpr int ax(Axis a) {
  return static_cast<int>(a);
}
constexpr Axis axisOf(int i) {
  return static_cast<Axis>(i);
}

// The grid. The axis arrays run 1..NX (NY, NZ); the per-cell arrays over the cells a program
// holds (the whole block in casebuild).
struct StkGrid {
  std::int32_t TypeMesh = 1;  // 1 Cartesian; any other value cylindrical
  std::int32_t NX = 1, NY = 1, NZ = 1;
  Array1<float> xface, x, dx;  // low face, centre and size of each cell along X
  Array1<float> yface, y, dy;
  Array1<float> zface, z, dz;
  Array3<std::int8_t> MatF;     // flow material
  Array3<std::int8_t> MatS;     // structure material
  Array3<std::int8_t> ModelFS;  // porous (flow-structure) model

  bool cartesian() const { return meshKind(TypeMesh) == MeshKind::Cartesian; }
};

// True when the cell has neither a flow nor a structure material.
inline bool stkIsEmptyCV(const StkGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  return g.MatF(ix, iy, iz) == 0 && g.MatS(ix, iy, iz) == 0;
}

// Node number of the cell's low corner: ix-1, iy-1, iz-1, each 1 on a degenerate axis.
inline void stkCellToPhysIndex(const StkGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                               std::int32_t& i, std::int32_t& j, std::int32_t& k) {
  i = g.NX == 1 ? 1 : ix - 1;
  j = g.NY == 1 ? 1 : iy - 1;
  k = g.NZ == 1 ? 1 : iz - 1;
}

// Coordinate of node i along an axis of n cells with the given faces and sizes.
inline float stkNodeCoord(std::int32_t n, const Array1<float>& face, const Array1<float>& size,
                          std::int32_t i) {
  if (n > 1) return face(i + 1);
  return i == 1 ? face(1) : face(1) + size(1);
}

// Coordinates of node (i, j, k).
inline void stkCellHighFaceXYZ(const StkGrid& g, std::int32_t i, std::int32_t j, std::int32_t k,
                               float& X, float& Y, float& Z) {
  X = stkNodeCoord(g.NX, g.xface, g.dx, i);
  Y = stkNodeCoord(g.NY, g.yface, g.dy, j);
  Z = stkNodeCoord(g.NZ, g.zface, g.dz, k);
}

// Volume of the cell: dx dy dz, times the centre radius in a cylindrical grid.
inline float stkCalcVolume(const StkGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  const float v = g.dx(ix) * g.dy(iy) * g.dz(iz);
  return g.cartesian() ? v : v * g.x(ix);
}

// Area of the low X face (face index i) of the cell's row: dy dz, times the face radius in a
// cylindrical grid.
inline float stkCalcAreaW(const StkGrid& g, std::int32_t i, std::int32_t iy, std::int32_t iz) {
  const float a = g.dy(iy) * g.dz(iz);
  return g.cartesian() ? a : a * g.xface(i);
}

// Area of a Y face of the cell's column: dx dz (the face index j does not matter).
inline float stkCalcAreaS(const StkGrid& g, std::int32_t ix, std::int32_t /*j*/, std::int32_t iz) {
  return g.dx(ix) * g.dz(iz);
}

// Area of a Z face of the cell's column: dx dy, times the centre radius in a cylindrical grid
// (the face index k does not matter).
inline float stkCalcAreaL(const StkGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t /*k*/) {
  const float a = g.dx(ix) * g.dy(iy);
  return g.cartesian() ? a : a * g.x(ix);
}

}  // namespace cf
