// The listing printer: centred section headers, numbered items with dotted labels, the start
// banner on the console and in the listing, and the solver's one-line notes; and, into the
// debug information file, section dumps of three-dimensional fields and of the cell-flag map
// and one-line label=value printers.
//
// The listing is logical unit 1 and the debug file logical unit 3, both open on process 0 at
// most; every routine writes nothing when its unit is not open. Labels and titles count
// characters (a Cyrillic letter is one), by the operating-system rules of the run.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/acPrintState.h"
#include "parall/stkExchange.h"

namespace hc {

struct HcContext;

// An empty line and the title centred in a rule of "-" of the width: "  ---(title)---"; the
// rule alone for an empty title, "  -(title)-" for a title that does not fit. Restarts item
// numbering and sets the label width.
void acPrintHeader(HcContext& c, int width, std::string_view title);

// One numbered item: " NN.label.....= value". The label is filled with points to the label
// width, or cut to one character less and ended with one point; items beyond 99 show "**".
void acPrintItemInt(HcContext& c, std::string_view label, std::int32_t v);

// The value as (1Pg13.6) text, a blank and the unit; the mark is not printed.
void acPrintItemReal(HcContext& c, std::string_view label, char mark, float v,
                     std::string_view unit);

// The value as (1Pg16.8) text, a blank and the unit.
void acPrintItemReal8(HcContext& c, std::string_view label, char mark, double v,
                      std::string_view unit);

void acPrintItemText(HcContext& c, std::string_view label, std::string_view text);

// The logical in a field of 4 and one blank.
void acPrintItemLogical(HcContext& c, std::string_view label, bool v);

// The start banner with the version and, on its sixth line, the date text; then the edition
// block when catalogue text 125 is set (neither blank nor "?...").
void acPrintBannerConsole(HcContext& c, std::string_view version, std::string_view date);

void acPrintBannerListing(HcContext& c, std::string_view version, std::string_view date);

// The text cut or blank-padded to n characters (listing columns count characters).
std::string acFixChars(std::string_view s, std::size_t n);

// The text between two double-quote characters.
std::string acQuoted(std::string_view s);

// " Solver :-) " and the text.
void acPrintSolverLine(HcContext& c, std::string_view text);

// Process 0: a note that the run goes on after (a file not written): the line to the listing
// when it is open, and to the console.
void acPrintNote(HcContext& c, std::string_view line);

// ---- dumps into the debug information file --------------------------------------------------

// Columns and rows to print, in the numbering of the printed column and row numbers.
struct SectionLimits {
  std::int32_t colF, colL, rowF, rowL;
};

// The plane of the array at the global index along the axis ("X" the first index, "Y" the
// second, any other letter the third), moved into the array's bounds, as tables of numbers in
// blocks of columns. Printed numbers are the array's indices plus the offsets (X, Y, Z). The
// format text (e.g. "f10.3", without parentheses) sets the column width; blank, the default
// (1Pg11.4) for real(4) and (1Pg13.6) for real(8).
void acPrintRealSection(HcContext& c, const StkArray3<const float>& a, char axis,
                        std::int32_t index, std::string_view title, std::string_view format,
                        const std::array<std::int32_t, 3>& offset,
                        const std::optional<SectionLimits>& limits = std::nullopt);

void acPrintPhiSection(HcContext& c, const StkArray3<const double>& a, char axis,
                       std::int32_t index, std::string_view title, std::string_view format,
                       const std::array<std::int32_t, 3>& offset,
                       const std::optional<SectionLimits>& limits = std::nullopt);

// The cell-flag map: each cell as its 16 flag letters, four cells per block, title "MapCV".
void acPrintMapSection(HcContext& c, const StkArray3<const std::int32_t>& a, char axis,
                       std::int32_t index, const std::array<std::int32_t, 3>& offset);

// The 16 flag letters of a cell: letter k shows bit k-1 ("B", "G", "S", none, "w", "e", "s",
// "n", "l", "h", "W", "E", "S", "N", "L", "H"), "." when the bit is clear.
std::string acFlagText(std::int32_t flags);

// label=value lines (" , " before the second and third pair), trailing blanks of each label
// removed.
void acDbgReal8Pair(HcContext& c, std::string_view l1, double v1, std::string_view l2, double v2);

void acDbgReal8(HcContext& c, std::string_view l, double v);

void acDbgRealPair(HcContext& c, std::string_view l1, float v1, std::string_view l2, float v2);

void acDbgReal(HcContext& c, std::string_view l, float v);

void acDbgInt3(HcContext& c, std::string_view l1, std::int32_t v1, std::string_view l2,
               std::int32_t v2, std::string_view l3, std::int32_t v3);

void acDbgIntPair(HcContext& c, std::string_view l1, std::int32_t v1, std::string_view l2,
                  std::int32_t v2);

void acDbgInt(HcContext& c, std::string_view l, std::int32_t v);

void acDbgLogical(HcContext& c, std::string_view l, bool v);

void acDbgText(HcContext& c, std::string_view l, std::string_view text);

// The format of a one-line item with the dotted label, " NN.label...= " and the value by kind
// (0 "l4", 1 "i8", 2 "g13.5", 3 "d15.8", 4 "1x,a"; another kind is std::out_of_range) or by the
// caller's descriptor, then ",1x,a". A quote in the label is doubled.
std::string acItemFormat(const HcContext& c, std::string_view label, int kind);

std::string acItemFormat(const HcContext& c, std::string_view label, std::string_view descriptor);

}  // namespace hc
