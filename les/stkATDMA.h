// "ATDMA": line relaxation of the structured system of les/stkLES.h. Every pass solves
// exactly, line by line, the tri-diagonal system along every X line, then every Y line, then
// every Z line of the solve range, taking the neighbours across the line from the latest
// correction values. Lines of a cyclic direction are cyclic tri-diagonal systems. No value
// outside the solve range is read: the correction beyond the ends of a line counts as 0.
// Serial runs only: no exchange, no global sum.
#pragma once

#include <cstdint>
#include <string_view>

#include "casefile/stkgrid.h"
#include "les/stkLES.h"

namespace hc {

// The line being solved, indexed by the CV index along the line's direction (1 to
// max(NX, NY, NZ) + 1). Line equation of point i:
//   cap(i)·x(i) = capos(i)·x(i+1) + caneg(i)·x(i-1) + crp(i)
// on a cyclic line of points a..e the point before a is e and the point after e is a.
struct StkATDMA {
  cf::Array1<double> cap;     // diagonal coefficient
  cf::Array1<double> capos;   // coefficient of the next point
  cf::Array1<double> caneg;   // coefficient of the previous point
  cf::Array1<double> crp;     // right-hand side, neighbours across the line included
  cf::Array1<double> cfcor;   // solution on the line
  cf::Array1<double> calfa;   // forward-elimination factor of the next point
  cf::Array1<double> cbeta;   // forward-elimination constant term
  cf::Array1<double> cgamma;  // forward-elimination factor of the last point (cyclic lines)
  cf::Array1<double> cqq;     // cyclic back-substitution factor of the last point
  cf::Array1<double> cpp;     // cyclic back-substitution constant term
};

// Allocates the ten line arrays (in the order of the struct) for the block of L, zero-filled.
// When one cannot be allocated the rest are not made and the result is "ATDMA arrays", the
// name under which the caller reports the allocation error; otherwise an empty view.
std::string_view stkATDMAAlloc(StkATDMA& a, const StkLES& L);
// Releases the line arrays; unallocated ones are skipped.
void stkATDMAFree(StkATDMA& a);

// One solve of the current variable; L.FCOR holds the start correction (zeroed by the
// caller) and receives the result. Passes up to cur.acGetPHIMaxIter(), ending early when
// cur.acLESConverged accepts the residual after a pass. Statistics into cur.CurPHI: LESIter =
// the passes made, BegRes = the start residual, EndRes = the residual after the last pass
// (the start residual when no pass is made).
void stkATDMASolve(StkATDMA& a, StkLES& L, const LesCurrent& cur);

// Solves the line held in the line arrays from index first to index last; the result is in
// cfcor(first..last). eps is added to every pivot, and a point whose pivot is at most eps in
// magnitude gets no correction. A cyclic line of one point takes the point as its own
// neighbour both ways: x = crp / (cap - capos - caneg + eps).
void stkATDMALine(StkATDMA& a, std::int32_t first, std::int32_t last, bool cyclic,
                  double eps = 1e-40);

}  // namespace hc
