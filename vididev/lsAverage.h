// AVERAGESPACE X, Y or Z of the KRS block: the profile of the current variable along one
// direction, each point the volume-weighted mean over a slab perpendicular to it.
//
// Slabs follow the finest refinement met along the direction: a column where a cell of level L
// is the finest selected cell starting there opens a point of 2^(MaxLevel - L) background
// columns (a span ends at the last column). A cell of level L adds to each point k of its
// columns V / S and u V / S, S = 2^(ilev(k) - L). For X and Y, cells outside the Z band or the
// cross range (bounds inclusive) are left out; along Z every cell counts, at MaxLevel under
// IsNoRefZ. A band given in the statement enters the listing lines 4a and 4b and the file-name
// tag, "_z<middle (f10.1)>_" then "_y<middle (f4.1)>_" (or "_x" along Y). A slab without cells
// gives a point that is not a number, left out of graph and table with their notice.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ls {

struct LsContext;

void lsAverageSpace(LsContext& c);

// The middle of the band lo..hi, computed in single precision, in the format (one F
// descriptor), left-adjusted and without trailing blanks.
std::string lsBandMiddle(float lo, float hi, const char* format);

// The heading of a statistic on the listing: a blank line, 58 "=", "===    " and the title,
// 58 "=".
void lsListingBanner(LsContext& c, std::string_view title);
// A range line: the label, then lo and hi as (2(1x,1pg14.4)).
void lsRangeLine(LsContext& c, std::string_view label, float lo, float hi);
// A profile y(x) of the quantity `name` under message `title`: with IsPLOT the graph "<title>
// '<name>'" of its line and markers shown by scriptplot, then the table and python script of
// result kind `kind` (the abscissa titled by the current signal's xname).
void lsWriteProfile(LsContext& c, std::string_view title, std::string_view name,
                    std::string_view kind, std::span<const double> x, std::span<const double> y);

}  // namespace ls
