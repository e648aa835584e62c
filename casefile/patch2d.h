// The wall maps of one wall patch of an LES run, "<case>_patch2d_<patch>_<save>.dat": the
// solver writes one per listed patch at every results save, eddystat's PATCH2D block reads it.
//
// A plain little-endian byte stream without record markers:
//
//   tag      16 characters: "$PATCH2D Z X   $", "$PATCH2D Z Y   $" or "$PATCH2D Z TETA$"; the
//            twelfth is the direction of the second axis ('X', 'Y' or 'T' for the angle)
//   NDir2    int32: positions along the patch
//   NZ       int32: positions in Z
//   xp2      NDir2 x real32: X, Y, or the angle in radians about the patch's axis
//   zp2      NZ x real32
//   tau2     NDir2 x NZ real32, the position along the patch varying fastest: wall shear stress
//   twall2   the same layout: wall temperature
//   flag     int32, 1 when hwall2 follows (the run has an enthalpy), else 0
//   hwall2   the same layout: wall enthalpy
//   flag     int32, 1 when qwall2 follows (the solver always writes it)
//   qwall2   the same layout: wall heat flux
//
// A reader takes a file that ends before a flag as one with flag 0 there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kPatch2DTag = "$PATCH2D";
inline constexpr std::size_t kPatch2DTagLen = 16;

struct Patch2DFile {
  char dir = 'X';  // 'X', 'Y' or 'T'
  std::int32_t NDir2 = 0, NZ = 0;
  std::vector<float> xp2, zp2;
  std::vector<float> tau2, twall2, hwall2, qwall2;  // NDir2 x NZ; hwall2, qwall2 0 when absent
  bool IsHwall = false, IsQwall = false;            // the file holds them
};

// The tag of the direction: "$PATCH2D Z X   $" ... "$PATCH2D Z TETA$".
std::string patch2dTag(char dir);
// <prefix>_patch2d_<patch>_<save>.dat of the trimmed words, cut to 256 characters.
std::string patch2dFileName(std::string_view prefix, std::string_view patch, std::string_view save);

// Writes the file to the open binary unit: the maps that are flagged follow their flags (a map
// without its flag is not written); false when a write fails or the arrays do not fit the counts.
bool writePatch2D(os::Unit& u, const Patch2DFile& p);

// Where a read stopped.
enum class Patch2DRead {
  Done,
  Open,       // the file cannot be opened, or holds no 16-character tag
  Tag,        // the tag does not begin with "$PATCH2D"
  Direction,  // its twelfth character is not X, Y or T
  Counts,     // NDir2 or NZ missing, below 1, or more than the file holds
  Positions,  // xp2 or zp2 cut short
  Maps,       // a map cut short
};

// Reads the file whole into p (nothing kept after a failure). The counts are checked against
// the file's size before anything is sized by them.
Patch2DRead readPatch2D(const std::string& name, Patch2DFile& p);

}  // namespace cf
