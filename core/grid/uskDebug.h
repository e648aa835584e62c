// Developer aids of the unstructured grid: tables of a cell or face array in the process's debug
// file (on an unrefined grid flat in one direction, pictures of the plane through the section
// printer), and the cell nearest to a point over all processes, which the user sensors use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "parall/uskGrid.h"

namespace hc {

struct HcContext;

// The inner-face array a (a[0] is face 1) under the title name, with the debug file open: a
// table of every inner face with its two cells, or on a flat unrefined grid one picture per
// in-plane axis ("DIR_X", "DIR_Y" or "DIR_Z"), each face at the box of its |POS| cell, boxes
// without such a face showing the no-value mark.
void uskPrintFaceValues(HcContext& c, std::string_view name, std::span<const double> a);

// The local-cell array a (a[0] is cell IpCVF) under the title name, with the debug file open: a
// table of every local cell with its indexes, or on a flat unrefined grid the picture of the
// plane, boxes without a cell showing the no-value mark (uskPrintCellValues8) or 0
// (uskPrintCellValues).
void uskPrintCellValues8(HcContext& c, std::string_view name, std::span<const double> a);
void uskPrintCellValues(HcContext& c, std::string_view name, std::span<const float> a);

// ---- pictures of a flat grid ---------------------------------------------------------------

// The mark of a box without a value in the pictures (shown as "  ***").
inline constexpr float kUskNoValue = -1.952e-7f;

// The direction of the pictures of a flat grid (one column along it): 0 when NFX is 1, else 1
// when NFY is 1, else 2 when NFZ is 1; none on a three-dimensional grid.
std::optional<int> uskFlatAxis(const UskGrid& g);
// The same on an unrefined grid (MaxLevel 0) only: there every cell is one box.
std::optional<int> uskSectionAxis(const UskGrid& g);

// The section work array ("a4"): one single-precision value per box of the background grid
// (1..NFX, 1..NFY, 1..NFZ).
struct UskSection {
  std::array<std::int32_t, 3> n{};
  std::vector<float> v;
  float& at(const UskCell& k) {
    return v[static_cast<std::size_t>((k.ix - 1) + n[0] * ((k.iy - 1) + n[1] * (k.iz - 1)))];
  }
};
// The section array of the grid, none when its memory cannot be had.
std::optional<UskSection> uskSectionArray(const UskGrid& g);
// Plane 1 of the array in direction axis, titled title as given, through the section printer.
void uskPrintSection(HcContext& c, const UskSection& a, int axis, std::string_view title);

// The rows of a cell table into the debug file: for every local cell IpCVF..IpCVL, in the format
// row, its number, ix, iy, iz and its value in each of the columns (column[0] the value of cell
// IpCVF).
void uskPrintCellRows(HcContext& c, std::string_view row,
                      std::span<const std::span<const float>> columns);

// The own cell nearest to the point: the cell, on the point's side, of the inner or boundary face
// whose centre lies nearest to it over all processes (the lowest process on ties); the same
// number on every process (collective in a parallel run), 0 when no process has a face.
std::int32_t uskFindNearestCell(HcContext& c, const UskVec3& point);

}  // namespace hc
