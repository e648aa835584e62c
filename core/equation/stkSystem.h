// The equation being assembled on the structured grid, as one value the terms add into: the
// seven-point coefficient views of the current phase, the right-hand side, the solve range of
// the variable and its residual accumulators (the sum of the magnitudes added to Rp, which
// scales the residual, and the measures of the end step).
//
// Rows of the system are held positions (one index serves every array over the held CVs). A
// term is a function of its inputs: the system, a kit of the arrays and settings it reads, and
// the CV or face it works on. The row terms below are the ones every family shares: a row
// outside the pass, a row tied to another variable, the pinned reference, the relaxation.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/case/acCoreState.h"
#include "les/stkLES.h"

namespace hc {

// A diagonal above this marks a fixed CV (the single-precision 5e19 widened).
inline constexpr double kStkFixedApFVE = 5.000000100204387e19;

// The diagonal of a CV outside the phase, or pinned by a model.
inline constexpr double kStkOutsideAp = 1e40;

// The diagonal of the pinned pressure reference CV (the single-precision 1e20 widened).
inline constexpr double kStkPinAp = 1.0000000200408773e20;

struct StkSystem {
  StkArray3<double> Ap, Rp, Aw, Ae, As, An, Al, Ah;
  std::array<i32, 3> SolveF{1, 1, 1}, SolveL{1, 1, 1};  // solve range of the variable
  TResidual* res = nullptr;
};

// What a term model (core/case/acModelsState.h) reads of the structured equation it adds to:
// the variable, its values, the CV volumes and flag words (bit 1 a flow CV, bit 2 a structure
// CV), each over the held CVs as the system's views are; the rows to fill are the system's
// solve range.
struct StkTermInputs {
  i32 iphi = 0;
  StkArray3<const double> phi;
  StkArray3<const float> volume;
  StkArray3<const i32> mapcv;
};

// The system of the current phase views of L and the accumulators r.
inline StkSystem stkSystemOf(const StkLES& L, TResidual& r) {
  return {L.Ap, L.Rp, L.Aw, L.Ae, L.As, L.An, L.Al, L.Ah, L.SolveF, L.SolveL, &r};
}

// ---- row terms --------------------------------------------------------------------------------

// A row outside the pass (or not solved): AP 1e40, RP 0, so that its correction is 0.
inline void stkFixRow(const StkSystem& sys, Idx p) {
  sys.Ap.data[p] = kStkOutsideAp;
  sys.Rp.data[p] = 0.0;
}

// A row tied to the value `other` of another variable: AP 1e40, RP (other − φ)·1e40.
inline void stkTieRow(const StkSystem& sys, Idx p, double other, double phi) {
  sys.Ap.data[p] = kStkOutsideAp;
  sys.Rp.data[p] = (other - phi) * kStkOutsideAp;
}

// The pinned reference level at row p: AP 1e20 (single precision widened), RP 0.
inline void stkPinRow(const StkSystem& sys, Idx p) {
  sys.Ap.data[p] = kStkPinAp;
  sys.Rp.data[p] = 0.0;
}

// The relaxation of a diagonal ap: with Relax < 0 a false time step adds u/|Relax| (u the
// row's capacity, V·ρ·porosity or the like); otherwise ap/Relax.
inline double stkRelaxAp(double ap, float relax, double u) {
  if (relax < 0) return ap + u / std::abs(relax);
  return ap / relax;
}

}  // namespace hc
