// The inlet generator file "<case>.kpig" of an unstructured grid with a periodic inlet
// generator zone. casebuild writes it after it has renumbered the cells; hydrocore reads it to
// feed the zone's outflow into the inlet. A plain little-endian byte stream without record
// markers, 20 + 8 NoPIGFaces bytes:
//
//   kind record   12 characters "$B$PIZ$3.01$"
//   SizePIG       real32: the zone's length along Z
//   NoPIGFaces    int32: the faces of the inlet object
//   cellnegid_in  NoPIGFaces x int32: for inlet face k, the zone's cell below the plane z =
//                 SizePIG
//   cellposid_in  NoPIGFaces x int32: for inlet face k, the cell above that plane
//
// Entry k of both lists belongs to the k-th face of the inlet object in face order; cell
// numbers are those of the grid file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kKpigKind = "$B$PIZ$3.01$";

struct Kpig {
  float SizePIG = 0;
  std::vector<std::int32_t> cellnegid_in, cellposid_in;
};

// Writes the file to the open binary unit (the two lists of equal length); false when a write
// fails.
bool writeKpig(os::Unit& u, float SizePIG, std::span<const std::int32_t> cellnegid_in,
               std::span<const std::int32_t> cellposid_in);
// Reads a file whole; false when it cannot be opened, characters 4 to 6 of its kind record are
// not "PIZ", its count is negative or it is shorter than its count says.
bool readKpig(const std::string& name, Kpig& k);

}  // namespace cf
