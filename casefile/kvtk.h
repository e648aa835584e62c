// The cell geometry file "<case>.kvtk" of an unstructured grid with cut cells: the VTK cells
// that stand for the grid's cells when the solver writes its results as VTK files. casebuild
// writes it (kvtkWrite); hydrocore reads it whole before it writes a VTK file of the grid.
//
// A plain little-endian byte stream without record markers:
//
//   kind record      12 characters, beginning with "$B$VTK$"
//   NoCellsVTK       int32   VTK cells
//   CellListSize     int32   sum over the VTK cells of (point count + 1)
//   NoExtraPoints    int32   extra points (centres of cells), numbered after the grid nodes
//   NoSplitBytes     int32   entries of the split counts
//   extra points     NoExtraPoints x int32: the global cell whose centre each one is
//   split counts     NoSplitBytes x int8: per cut cell in cell order, its VTK cells
//   cells            NoCellsVTK x (int32 n, n x int32 1-based point numbers), n at most 20
//   cell types       NoCellsVTK x int8: the VTK cell type of each cell
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/atOS.h"

namespace cf {

inline constexpr std::string_view kKvtkKind = "$B$VTK$3.01$";
inline constexpr std::string_view kKvtkKindPrefix = "$B$VTK$";
inline constexpr std::size_t kKvtkKindLen = 12;
inline constexpr std::int32_t kKvtkMaxCellPoints = 20;

struct KvtkGeometry {
  std::int32_t NoCellsVTK = 0;
  std::int32_t CellListSize = 0;
  std::int32_t NoExtraPoints = 0;
  std::int32_t NoSplitBytes = 0;
  std::vector<std::int32_t> ExtraPointCells;  // global cell of each extra point
  std::vector<std::int8_t> SplitCounts;       // VTK cells of each cut cell, in cell order
  std::vector<std::int32_t> CellList;         // per VTK cell: n, then its n point numbers
  std::vector<std::int8_t> CellTypes;         // VTK type of each VTK cell
};

enum class KvtkStatus {
  Ok,
  Missing,    // no such file, or it cannot be opened
  BadKind,    // the kind record does not begin with "$B$VTK$"
  BadCounts,  // a negative count
  Truncated,  // the file is shorter than its counts say
  BadCell,    // a cell of 0 or more than 20 points, or a cell list size that does not add up
};

// Writes g to the open unit: the kind record, the four counts and the arrays as they are (the
// counts are the caller's). False when a write fails.
bool kvtkWrite(os::Unit& u, const KvtkGeometry& g);

// Reads the whole file into g (cleared first). Anything but Ok leaves g empty.
KvtkStatus kvtkRead(const std::string& name, KvtkGeometry& g);

}  // namespace cf
