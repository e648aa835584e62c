// The flat cell table of the unstructured grid and the small helpers of the grid store.
//
// Only the cell fields that the polyhedral output reads are defined so far; the cell builders
// add theirs to the same record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ftools/atCutHex.h"

namespace co {

// Kind of a cell: its VTK cell type code.
enum class CoCellKind : std::uint8_t {
  NotUsed = 0,
  Tetra = 10,
  Hexa = 12,
  Wedge = 13,
  Pyramid = 14,
  Polyhedron = 25,  // a cut cell described by its cut code
};

inline constexpr int kCellNodes = 10;  // vertex slots of a cell

// One cell of UNCells.
struct UNCell {
  CoCellKind CellKind = CoCellKind::NotUsed;
  // Vertices: node numbers in the low 32 bits; the list ends at the first 0 entry.
  std::array<std::int64_t, kCellNodes> Nodes{};
  // The hexahedron point (1-20) of each Nodes slot, packed as the core's cut codes.
  ft::CutCode CutCode{};
};

// Bits of a cell's flag word: the marks of the tests of the cut grid, and a cell of a cut
// boundary layer.
inline constexpr std::uint16_t kFlagCutTests = 0x001F;
inline constexpr std::uint16_t kFlagBoundLayer = 0x0100;

// The flat unstructured grid: cells over NoNodes nodes. Cell c (1-based) is UNCells[c - 1],
// its flag word FlagCells[c - 1].
struct CousGrid {
  std::vector<UNCell> UNCells;
  std::vector<std::uint16_t> FlagCells;
  std::int32_t NoNodes = 0;

  std::int32_t NoCells() const { return static_cast<std::int32_t>(UNCells.size()); }
  const UNCell& cell(std::int32_t c) const { return UNCells.at(static_cast<std::size_t>(c - 1)); }
};

// Node number of a vertex entry (its low 32 bits).
inline std::int32_t cousNodeOf(std::int64_t entry) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(entry));
}

// Number of leading non-zero entries of the list, at most n.
int cousListLength(const std::int64_t* list, int n);

// x lies in [a, b] widened by 1e-4 of |b - a| at both ends (bounds excluded).
bool cousInRangeTol(float a, float b, float x);

// Where a surface crosses an edge, by the edge fraction f: 0 no crossing (f > 2), 1 at the
// first node (f <= 0.001), 2 at the second node (f >= 0.999, up to 2), 3 inside the edge.
int cousFractionKind(float f);

}  // namespace co
