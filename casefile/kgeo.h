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

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::size_t kKgeoNameLen = 16;
inline constexpr std::int32_t kKgeoPoint = 1;
inline constexpr std::int32_t kKgeoQuads = 2;
inline constexpr std::int32_t kKgeoTriangles = 3;
inline constexpr std::int32_t kKgeoContour = 4;

// One record as a reader gets it: the reals of its data in file order (a contour's axis apart:
// its reals are the extrusion start and end, then the pairs s, t).
struct KgeoRecord {
  std::string name;  // without trailing blanks
  std::int32_t kind = 0, TypeCode = 0, N1 = 0, N2 = 0;
  std::int32_t axis = 0;  // contour only
  std::vector<float> reals;
};

// Writes the kind record that opens the file; false when the write fails.
bool writeKgeoHead(os::Unit& u);
// The 32 bytes that open a record: name (cut or blank-padded to 16 bytes), kind, type code,
// N1, N2.
bool writeKgeoRecordHead(os::Unit& u, std::string_view name, std::int32_t kind, std::int32_t code,
                         std::int32_t N1, std::int32_t N2);
// Data of a record: reals, and the axis of a contour.
bool writeKgeoReals(os::Unit& u, std::span<const float> v);
bool writeKgeoInt(os::Unit& u, std::int32_t v);

// Reads and checks the kind record.
bool readKgeoHead(os::Unit& u);
// Reads the next record; false at the end of the file, on a short record, on a combination
// of kind and counts that is no record, or on counts beyond the bytes left in the file (checked
// before anything is sized by them).
bool readKgeoRecord(os::Unit& u, KgeoRecord& r);

}  // namespace cf
