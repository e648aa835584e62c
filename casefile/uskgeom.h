// Volumes and face areas of the cells of the unstructured grid, by cell kind, which casebuild
// (when it sums volumes and areas of grid objects) and the solver (when it reads the grid)
// compute alike.
//
// Cell kinds and their vertex counts, in the vertex order of the grid file: 10 tetrahedron (4),
// 12 hexahedron (8), 13 prism (6), 14 pyramid (5), 25 cut hexahedral cell (up to 10, described
// by its cut code). Coordinates are n points of three reals one after the other.
//
// The cylindrical-sector grid keeps its vertices as (r, angle, z). Its cells are measured as
// the straight-edged cells of a sector of the fixed reference angle kRefSectorAngle, and the
// result is scaled by the true angle over the reference angle.
//
// No routine allocates or keeps state.
#pragma once

#include "ftools/atCutHex.h"

namespace cf {

// The reference sector angle in radians, as a single-precision value (a little more than
// 4 degrees).
inline constexpr float kRefSectorAngle = 0.06981333f;

// Volume of a Cartesian cell of the kind (10, 12, 13 or 25) from its n vertices; 0 for any
// other kind.
float uskCellVolumeByType(int kind, int n, const ft::CutCode& code, const float* points);

// Volume of a cell of the cylindrical-sector grid from its n vertices (r, angle, z): the
// angles above 1e-5 become the reference angle, the vertices are turned into Cartesian
// points, their volume by kind is scaled by A / kRefSectorAngle, A the largest angle of the
// vertices.
float uskCylCellVolume(int kind, int n, const ft::CutCode& code, const float* points);

// Area of a face of four vertices (r, angle, z) of the cylindrical-sector grid, scaled like
// the volume, and its unit normal in the r-z plane (the azimuthal component 0). A face that
// has no area (on the axis) gets the normal (-1, 0, 0); a face of any other vertex count the
// area 0 and the normal (0, 0, 0).
float uskCylFaceNormalArea(const float* points, int n, float* normal);

// Area of a planar polygon of n vertices (r, angle, z) of the cylindrical-sector grid, measured
// as the faces are: the vertices laid into the reference sector, the fan of triangles about
// the first one summed by magnitude, scaled by A / kRefSectorAngle (for four vertices the area
// uskCylFaceNormalArea gives). Fewer than 3 vertices give 0; at most 12 are read.
float uskCylPolygonArea(const float* points, int n);

}  // namespace cf
