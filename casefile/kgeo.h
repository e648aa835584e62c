// The geometry file <prefix>.kgeo: one record per patch of [Patches], in a form a viewer can
// draw. A little-endian byte stream without record markers:
//   "$B$KGO$3.01$"                                           12 bytes
//   per patch: name (16 bytes, blank-padded), record kind, type code, N1, N2 (int32 each),
//   then the data of its kind:
//     1 point           N1 1, N2 1          X0, Y0, Z0
//     2 quadrilaterals  N1 4, N2 faces      per face 4 corners x, y, z (48 bytes a face)
//     3 triangles       N1 3, N2 triangles  per triangle 3 vertices x, y, z (36 bytes)
//     4 contour         N1 points, N2 0     axis (int32), extrusion start and end, n pairs s, t
// Reals are 32-bit. Readers tell the records by kind 1 with N1 = 1, kind 2 with N1 = 4, kind 3
// with N1 = 3, kind 4 with N2 = 0.
#pragma once

#include "os/atOS.h"

namespace cf {

// Writes the kind record that opens the file; false when the write fails.
bool writeKgeoHead(os::Unit& u);

}  // namespace cf
