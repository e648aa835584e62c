// "KIVA" on the unstructured grid: the preconditioned conjugate-residual iteration of the
// structured KIVA (les/kivaLoop.h) on the system of core/uskLES.h, over the own cells of the
// current phase cell list and the faces of the current phase face list. The product of the
// matrix with a vector is the change of the residual after a trial update of the correction;
// the preconditioner is diagonal scaling (KIVA.NoJacobi 0) or that many Jacobi sweeps from
// zero.
//
// Serial and parallel: in a parallel run every process makes the same halo exchanges and
// global sums in every iteration, also one whose cell list is empty, so all stop together.
#pragma once

#include <cstdint>
#include <span>

#include "core/equation/acFields.h"
#include "core/equation/uskKIVAState.h"
#include "core/grid/uskService.h"
#include "les/stkLES.h"
#include "les/uskLES.h"

namespace hc {

struct HcContext;

// Allocates the seven vectors, zero-filled, under their names in the order KIV_B, KIV_FB,
// KIV_Q, KIV_QB, KIV_PK, KIV_RK, KIV_WRK (a failure is an allocation error naming the
// vector), then runs the collective error check.
void uskKIVAAlloc(HcContext& c, UskKIVA& k);

// Releases the seven vectors in the same order; unallocated ones are skipped.
void uskKIVAFree(HcContext& c, UskKIVA& k);

// One solve of the current variable; the result is in L.clFCOR, which the caller has zeroed
// (halo included) and exchanges afterwards in a parallel run. NoJacobi is KIVA.NoJacobi.
// allCells (the coupled gas/structure temperature solve of TG) first sets the current phase
// lists of s to every local cell and every inner face, and leaves them so.
// Statistics (as the structured KIVA): LESIter = the iteration in which the loop ended (0 with
// a limit of 0), BegRes = the start residual summed over the processes, EndRes = the global
// residual sum of the last completed step, or the start residual when no step was completed.
void uskKIVASolve(UskKIVA& k, const UskLES& L, UskGridService& s, const LesCurrent& cur,
                  std::int32_t NoJacobi, bool allCells);

// w = M⁻¹·v over the own cells of the current list: n = 0 diagonal scaling (0 in fixed
// cells); n > 0 n Jacobi sweeps from zero, fixed cells keeping the sum of their face terms
// undivided, each sweep followed by a halo exchange of w in a parallel run; n < 0 clears
// KIV_WRK and leaves w as it is. v and w hold the local cells (element c - IpCVF).
void uskKIVAPrecond(UskKIVA& k, const UskLES& L, UskGridService& s, std::int32_t n,
                    std::span<const double> v, std::span<double> w);

// KIV_B = the residual of L.clFCOR over the own cells of the current list (face terms reach
// fixed cells and halo cells too); sum = the sum of its magnitudes over the own cells of the
// list, fixed cells included, on this process. An empty cell list leaves KIV_B alone, sum 0.
void uskKIVAResidual(UskKIVA& k, const UskLES& L, const UskGridService& s, double& sum);

}  // namespace hc
