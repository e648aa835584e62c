// "P.CGS": conjugate gradients with the diagonal incomplete-Cholesky preconditioner on the
// structured system of les/stkLES.h. The preconditioner keeps the matrix's off-diagonal
// coefficients and modifies only the diagonal, so one array of reciprocal pivots describes
// it; it is built from the couplings inside the solve range. A cyclic direction couples the
// first and last CV of each line in the matrix product only: the preconditioner stays the
// symmetric one of the other couplings, so the iteration is a true conjugate-gradient one.
//
// Serial runs only: no halo value enters, no exchange and no global sum is made. Writes no
// statistics.
#pragma once

#include <string_view>

#include "casefile/stkgrid.h"
#include "les/stkLES.h"

namespace hc {

// The previous inner product before the first iteration: the single-precision 1e20 widened.
inline constexpr double kCGSStart = static_cast<double>(1.0e20f);

struct StkCGS {
  cf::Array3<double> cgsD;    // reciprocal pivot of the incomplete factor
  cf::Array3<double> cgsZK;   // preconditioned residual, then the product A·p
  cf::Array3<double> cgsPK;   // search direction
  cf::Array3<double> cgsRES;  // residual
};

// Allocates the four arrays over the held CVs of L, zero-filled, in the order of the struct;
// returns the name of an array that could not be allocated (those after it are not made), or
// an empty view. The release skips unallocated arrays.
std::string_view stkCGSAlloc(StkCGS& c, const StkLES& L);
void stkCGSFree(StkCGS& c);

// One solve of the current variable; L.FCOR holds 0 on entry (the caller zeroes it) and the
// result afterwards. Up to cur.acGetPHIMaxIter() iterations, ending when cur.acLESConverged
// accepts the residual after an iteration's update.
void stkCGSSolve(StkCGS& c, StkLES& L, const LesCurrent& cur);

}  // namespace hc
