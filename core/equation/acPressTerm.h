// The rules of the pressure correction that both grid kinds share: the coefficient and the mass
// inflow of a PF condition or source by its kind, the mixture density that turns the mass of a
// free-surface condition into volume, the shift of the pressure level by the reference cell's
// correction and the level fix of a closed compressible domain.
#pragma once

#include "core/case/acSources.h"
#include "core/equation/acBCTerm.h"

namespace hc {

struct HcContext;

// The coefficient of a fixed pressure per unit weight.
inline constexpr double kPressFixCoef = 1000.0;

// What one PF entry adds at its cell: DCOEF to the diagonal, DMASS (the mass inflow) to the
// right-hand side and the mass imbalance; fixes: the entry fixes the pressure level.
struct AcPressTerm {
  double DCOEF = 0, DMASS = 0;
  bool fixes = true;
};

// Kind BC_FIXMASS: the mass flux Value per unit weight, the level free; BC_FIXPRESS: the
// pressure Value held with 1000·w; any other kind a resistance Coef·w towards Value. Pc is the
// cell's pressure, w the weight.
inline AcPressTerm acPressTerm(StkBCKind kind, double Value, double Coef, double Pc, double w) {
  if (kind == StkBCKind::BC_FIXMASS) return {0.0, Value * w, false};
  const double K = (kind == StkBCKind::BC_FIXPRESS ? kPressFixCoef : Coef) * w;
  return {K, K * (Value - Pc), true};
}

// The same from the values at a CV (Pc its own correction φP). The outlet pressure of a
// condition has a formula of its own; here it is a resistance like any other kind.
inline AcPressTerm acPressTerm(const AcBCValues& v, double w) {
  return acPressTerm(v.kind, v.Val, v.Coef, v.phiP, w);
}

// The shift of the pressure level: corr where this process owns the reference cell, summed over
// the processes (collective in a parallel run).
double acPressLevelShift(HcContext& c, bool owns, double corr);

// The level fix of a closed compressible domain from this process's sums S1 of Rp and S2 of the
// weights C0·BetaP·Porous·V/Δt: both summed over the processes, f = S1 / (1e-40 + S2) added to
// P0 and returned; each cell's Rp then loses its weight times f.
double acPressLevelFix(HcContext& c, double S1, double S2);

}  // namespace hc
