// The boundary-layer file "<case>.kcbl" of an unstructured grid with cut boundary layers.
// casebuild writes it after it has renumbered the cells; the viewers and the LES statistics
// read it to know which cells form one layer column along Z.
//
// A plain little-endian byte stream without record markers:
//
//   kind record   12 characters "$B$CBL$3.01$"
//   NoCBLLayers   int32: the number of layer columns (the largest column number)
//   pairs         to the end of the file, 2 x int32 each: a cell number (1-based, as in the
//                 grid file) and the number of its column (1..NoCBLLayers), in ascending
//                 cell number; one pair per layer cell, so a column over NFZ levels has NFZ
//
// The word after the kind record counts columns, never pairs: a reader reads pairs until the
// end of the file and sizes nothing from that word. A reader checks only the first seven
// characters of the kind record ("$B$CBL$"), not the version.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kKcblKind = "$B$CBL$3.01$";

// One layer cell and its column.
struct KcblPair {
  std::int32_t cell = 0;
  std::int32_t layer = 0;
  bool operator==(const KcblPair&) const = default;
};

// Writes the whole file to the open binary unit; false when a write fails.
bool writeKcbl(os::Unit& u, std::int32_t NoCBLLayers, std::span<const KcblPair> pairs);
// Reads a boundary-layer file whole; false (and nothing kept) when it cannot be opened, does
// not begin with "$B$CBL$", has no column count or ends inside a pair.
bool readKcbl(const std::string& name, std::int32_t& NoCBLLayers, std::vector<KcblPair>& pairs);

}  // namespace cf
