// The last check of the unstructured grid: every cell is closed by its faces. Along each axis
// the face areas projected on it cancel over a closed cell; what remains, against the cell's
// cross-section, is its error, counted in classes (5-10, 10-20, 20-50, above 50 per cent) and
// reported in the listing and on the console. One cell's sums can be traced face by face into
// the grid debug log (I(VRFCELL.XDIR), I(VRFCELL.YDIR), I(VRFCELL.ZDIR)). The check changes
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/spedat.h"
#include "compile/coIO.h"
#include "compile/cousGEO.h"
#include "compile/cousdata.h"

namespace co {

// The cell traced and along which axis (1-3; 0 none).
struct CoAreaTrace {
  std::int32_t cell = 0;
  int axis = 0;
};

// The trace the special data asks for: the largest of the three items, along Z when its item
// is there, else Y, else X. The log (<prefix>.log) is opened when needed; when it cannot be,
// there is no trace.
CoAreaTrace coAreaTraceOf(CoDiag& d, const cf::SpeDatTables& spe, const std::string& prefix);

// The whole check (stage 155): each axis of more than one fine cell.
void coSumArea(CoDiag& d, const cf::SpeDatTables& spe, const std::string& prefix,
               const CousBaseGrid& b, const CousGrid& g);
// One axis (1-3) with its letter: sums into sumarea (one entry per cell), classes, report.
void coVRFCells(CoDiag& d, int axis, std::string_view letter, const CoAreaTrace& trace,
                const CousBaseGrid& b, const CousGrid& g, std::vector<float>& sumarea);
// The trace line of one update of the traced cell's sum.
std::string coTraceSumArea(float before, float added, float after);
// The kind of a face as the trace names it, seen from its Cell2 (high) or Cell1 side.
std::string coFaceKindLabel(std::uint16_t FaceFlags, bool fromCell2);

}  // namespace co
