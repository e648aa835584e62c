// "KIVA_ILU": a preconditioned conjugate-residual iteration (Orthomin with one direction, the
// orthogonality taken in the preconditioner's inner product) over the CSR store, with the ILUT
// factors of the store as preconditioner M. The product with the matrix is never formed on its
// own: it is the change of the residual over a trial step.
//
// One system over all processes of a parallel run: the inner products are summed over the
// processes and the halo values of the solution are exchanged before every residual. A process
// without rows makes every exchange, sum and error check with the others.
#pragma once

#include <cstdint>
#include <span>

#include "les/acCSR.h"

namespace hc {

// The six work vectors, over the store's allocated rows.
struct AcKIVA_ILU {
  CsrArray<double> mKIV_R;      // r = b - A x
  CsrArray<double> mKIV_RSAVE;  // the residual before the trial step
  CsrArray<double> mKIV_P;      // p, the search direction
  CsrArray<double> mKIV_PDASH;  // z = M^-1 r
  CsrArray<double> mKIV_Q;      // q = A p
  CsrArray<double> mKIV_QDASH;  // M^-1 q
};

// Allocates the store and its factor arrays with the ILUT settings of the case ("SPKT.TOL",
// "SPKT.LFIL"), lists them under "Солвер KIVA_ILU" while the listing is open, then the
// collective error check.
void acCSRPrecondAlloc(AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size);
// Set-up (mode 1): acCSRPrecondAlloc, the six vectors, the collective error check.
void acKIVA_ILUInit(AcKIVA_ILU& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size);
// Release (mode 2).
void acKIVA_ILUFree(AcKIVA_ILU& k, AcCSR& s);
// out = (LU)^-1 in over the n rows; nothing when n = 0.
void acKIVA_ILUPrecond(const AcCSR& s, std::span<const double> in, std::span<double> out);
// One solve of the current variable; the correction goes to FCOR or clFCOR (which the caller
// has zeroed and exchanges afterwards in a parallel run). Statistics: LESIter = the passes
// made (0 with a limit of 0), BegRes = the start residual summed over the processes, EndRes =
// the residual sum after the last step, or BegRes when no step was completed (a limit of 0, or
// the denominator test ending the first pass); to the record, or for the pressure correction
// to its stage's PressStageStat entry (and at stage 1 to its record).
void acKIVA_ILUSolve(AcKIVA_ILU& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSystem& sys,
                     const AcCSRCurrent& cur);

}  // namespace hc
