// "KIVA" on the structured grid: a preconditioned conjugate-residual iteration (Orthomin(1) in
// the preconditioner's inner product) on the system of les/stkLES.h. The product of the
// matrix with a vector is never formed: each iteration makes a trial update of the
// correction, evaluates the residual again and takes the change of the residual as the
// product. The preconditioner is diagonal scaling (KIVA.NoJacobi 0) or that many Jacobi
// sweeps from zero.
//
// Serial and parallel: in a parallel run every process makes the same halo exchanges and
// global sums in every iteration, also one whose solve range is empty, so all stop together.
#pragma once

#include <cstdint>
#include <string_view>

#include "casefile/stkgrid.h"
#include "les/stkLES.h"

namespace hc {

// The work vectors, over the held CVs, allocated once per run. The names give the roles of
// the stored-vector iteration (KIVA.NoJacobi other than 0); with diagonal scaling the solve
// fuses its passes and KIV_FB holds the trial correction, KIV_RK its residual, KIV_B the
// residual before the trial update and KIV_WRK its preconditioned form, KIV_QB the
// preconditioned product vector.
struct StkKIVA {
  cf::Array3<double> KIV_B;    // current residual r
  cf::Array3<double> KIV_FB;   // preconditioned residual
  cf::Array3<double> KIV_Q;    // product vector of the search direction, -A·KIV_PK
  cf::Array3<double> KIV_QB;   // preconditioned product vector
  cf::Array3<double> KIV_PK;   // search direction
  cf::Array3<double> KIV_RK;   // residual saved before the trial update
  cf::Array3<double> KIV_WRK;  // previous sweep of the Jacobi preconditioner
};

// Allocates the seven vectors over the held CVs of L, zero-filled, in the order KIV_B, KIV_FB,
// KIV_Q, KIV_QB, KIV_PK, KIV_RK, KIV_WRK. Returns the name of the vector that could not be
// allocated (those after it are not made), or an empty view; the caller reports it as an
// allocation error and runs its collective error check.
std::string_view stkKIVAAlloc(StkKIVA& k, const StkLES& L);
// Releases the seven vectors in the same order; unallocated ones are skipped.
void stkKIVAFree(StkKIVA& k);

// One solve of the current variable; the result is in L.FCOR, which the caller has zeroed
// (halo included) and exchanges afterwards in a parallel run. NoJacobi is KIVA.NoJacobi.
// Statistics: LESIter = the iteration in which the loop ended (0 with a limit of 0), BegRes =
// the start residual of this process, EndRes = the global residual sum of the last completed
// step, or the start residual when no step was completed (limit 0, or a breakdown in the first
// iteration). They go to cur.CurPHI; for the pressure correction stage 1 writes them to
// cur.CurPHI and entry 1 of cur.PressStageStat, another stage only to its own entry.
void stkKIVASolve(StkKIVA& k, StkLES& L, const LesCurrent& cur, std::int32_t NoJacobi);

// w = M⁻¹·v over the solve range: n = 0 diagonal scaling; n > 0 n Jacobi sweeps from zero,
// each followed by a halo exchange of w in a parallel run; n < 0 clears KIV_WRK and leaves w
// as it is. Fixed CVs get 0.
void stkKIVAPrecond(StkKIVA& k, const StkLES& L, std::int32_t n, const cf::Array3<double>& v,
                    cf::Array3<double>& w);
// KIV_B = the residual of L.FCOR over the solve range (0 in fixed CVs); s = the sum of its
// magnitudes over the free CVs of this process.
void stkKIVAResidual(StkKIVA& k, const StkLES& L, double& s);

}  // namespace hc
