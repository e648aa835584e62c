// Developer aids of the unstructured grid: tables of a cell or face array in the process's debug
// file (on an unrefined grid flat in one direction, pictures of the plane through the section
// printer), and the cell nearest to a point over all processes, which the user sensors use.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

// The own cell nearest to the point: the cell, on the point's side, of the inner or boundary face
// whose centre lies nearest to it over all processes (the lowest process on ties); the same
// number on every process (collective in a parallel run), 0 when no process has a face.
std::int32_t uskFindNearestCell(HcContext& c, const UskVec3& point);

}  // namespace hc
