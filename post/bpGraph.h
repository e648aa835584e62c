// The parameters every statement shares, the cell tests and the section of one cell by an
// axis-normal plane; and the statement "Graph", a DAT table of the variables along an
// axis-parallel line.
//
// A statement resets the parameters, offers each of its parameter lines first to
// bpApplyParam, then to its own, ignores a line nobody knows and finally applies the default
// fields. Variable numbers are those of the case (1 .. NoVar); axes 1 x, 2 y, 3 z.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ftools/lsScript.h"
#include "post/bpCase.h"
#include "post/bpMain.h"

namespace bp {

inline constexpr std::size_t kBpPostFixLen = 64;
inline constexpr std::size_t kBpWordLen = 16;  // a variable name in message 20
inline constexpr int kBpPolyVerts = 6;         // vertices of a section polygon

struct BpParams {
  std::string PostFix = "?";
  char Phase = '*';  // 'g' flow cells, 's' structure cells, '*' all
  char Delim = ' ';  // ' ', '\t' or ','
  std::array<float, 3> coordscale{1, 1, 1}, coordoffset{0, 0, 0};  // TransCoord per axis
  std::vector<float> phiscale, phioffset;  // TransPHI: slot v - 1 for variable v
  std::array<float, 3> Point{0, 0, 0};
  int Dir = 0;              // 0: not given
  std::vector<int> Fields;  // variable numbers in output order
};

// A section polygon: its vertices and, per vertex, the values of the Fields variables
// (transformed by TransPHI), vertex k's at value[k * Fields.size() + f].
struct BpPolygon {
  int n = 0;
  std::array<std::array<float, 3>, kBpPolyVerts> x{};
  std::vector<float> value;
};

// All parameters to their defaults; TransPHI gets one slot per variable of the case.
void bpResetParams(const BpCase& cs, BpParams& p);
// Applies the current statement when it is a shared parameter (true), else false. Errors:
// message 20 (unknown variable), 21 (word count, axis), 10 (a number).
bool bpApplyParam(const BpMain& m, const ft::LsScript& s, const BpCase& cs, BpParams& p);
// An empty Fields becomes every variable in table order.
void bpDefaultFields(const BpCase& cs, BpParams& p);
// The number of the last variable named word (trimmed, letter case ignored); 0 when none.
int bpFindVar(const BpCase& cs, std::string_view word, ft::OsRule os);
// Whether the cell passes the Phase filter.
bool bpPhaseCell(const BpCell& c, char Phase);
// Point lies in the cell's box on every axis but d (d = 0: on all three), bounds included.
bool bpCellSpansLine(const BpCell& c, const std::array<float, 3>& Point, int d);
// Point's coordinate on axis d lies in the cell's box on that axis, bounds included.
bool bpCellSpansPlane(const BpCell& c, const std::array<float, 3>& Point, int d);
// The section of cell ic by the plane where axis a equals Point's coordinate a; poly.n = 0
// when the cell gives none. poly.value must hold kBpPolyVerts * Fields.size() reals.
void bpCellSection(const BpCase& cs, const BpParams& p, std::int32_t ic, int a, BpPolygon& poly);

struct BpContext;

// The parameter lines of a statement: reset, each line offered to bpApplyParam and then to own
// (the statement's own parameters; true when it knew the line), the default fields.
void bpReadParams(BpContext& c, const std::function<bool()>& own = {});

// The statement "Graph" is declared with the others in bpStatements.h.

// The smallest interval (last - first coordinate) of axis a (1 x .. 3 z); 1e20 without any.
float bpSmallestInterval(const BpCase& cs, int a);
// The numbers 0 .. n - 1 at order[1 .. n], sorted by cmp (-1, 0, 1 as the first comes before,
// with or after the second) through the callback quicksort; false when its stack ran out.
bool bpSortOrder(int n, const std::function<int(int, int)>& cmp, std::vector<int>& order);

// One text line of a DAT table: the numbers, each its (1Pg13.6) text without blanks, joined by
// the delimiter; at most 256 characters.
std::string bpTableRow(const std::vector<float>& numbers, char Delim);

}  // namespace bp
