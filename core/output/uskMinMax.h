// Two reports of the unstructured solver: the structure temperature TS over the volume patches
// (the step report's, with the logical special datum IsPrintMinMaxTS) and the smallest and
// largest value of every variable after a time step (IsOutMinMaxPHI).
//
// Both are collective: every process scans its own cells and the extremes are reduced over
// the processes; process 0 alone writes.
#pragma once

#include <cstdint>
#include <vector>

namespace hc {

struct HcContext;
struct TPatch;

// The table below of either grid kind, in two steps around the caller's scan of its cells:
// acMinMaxTSBegin writes the heading and gives the volume patches (Type 1, in patch order)
// with their extremes lo 1e20 and hi -1e20, false (nothing done) outside steady runs of a case
// with TS; the caller lowers lo and raises hi to the TS of each patch's cells (CVs) on this
// process; acMinMaxTSEnd reduces the extremes over the processes (collective) and process 0
// writes the lines.
struct AcMinMaxTS {
  std::vector<std::int32_t> volumes;
  std::vector<double> lo, hi;
};
bool acMinMaxTSBegin(HcContext& c, AcMinMaxTS& t);
void acMinMaxTSEnd(HcContext& c, AcMinMaxTS& t);

// Steady runs of a case with TS only. To the listing, "(/a)" then "(a)" twice:
//   =========== Min/Max TS in STRUCT patches ====================
//    #   NamePath      TS(min)       TS(Max)
//    ----------------------------------------------
// then, for each volume patch (Type 1) in patch order whose cells hold a TS value anywhere,
// "(i4,1x,a16,2(1x,1Pg13.5))": the patch number, its name, the smallest and the largest TS of
// its cells, each plus T0. A patch without cells (its minimum stays 1e20) prints no line.
void uskMinMaxTSReport(HcContext& c);

// Time-dependent runs with IsOutMinMaxPHI, at time step 1 and every NoOutTime steps: for each
// PHI variable, over the cells of its phase (Phase 2, 3, 4 the flow cells, 5 the structure
// cells, any other every cell), one console line "(a,2(1PG9.2,a))" of
// "*Min/Max(" + name + ") = {", the minimum, " .. ", the maximum and " }", trailing blanks
// removed. A stored extreme that is not a number gives way to the next value.
void uskOutMinMaxPHI(HcContext& c);

}  // namespace hc
