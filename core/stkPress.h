// The pressure-correction equation of the structured grid: the mass balance of every flow CV,
// with the velocity-correction coefficients ApUGX, ApUGY, ApUGZ of the momentum finish as the
// link between the correction p' and the face fluxes,
//
//   Ap(P)·p'(P) = Σ A(nb)·p'(nb) + Rp(P),   Rp the net inflow into the CV.
//
// Normally the equation balances mass: the coefficients carry the face density and Rp the face
// mass fluxes MFlowX/Y/Z. With the free-surface model (IsGALA) it balances volume: the
// coefficients carry no density and Rp sums the face volume fluxes, while MassCV still sums the
// mass fluxes. With a compressible flow (IsCompressible) the face density is the upwind one and
// dρ/dp (column 1 of stAUX) adds its convective and time terms to the coefficients.
//
// stkPrepareFVE calls stkPreparePressFVE for PF after the conditions and the time term of the
// common assembly, and stkCalcCoefRes hands PF to stkPressCoefRes instead of the relaxation of
// the other variables.
#pragma once

namespace hc {

struct HcContext;

// The face coefficients and fluxes of every axis with more than one CV (X, Y, Z), then, in an
// unsteady run, the mass-change term of every flow CV (one- or three-level by TemporalSheme).
// Selects the INFO trace CV first and, for a compressible flow, refreshes dρ/dp (stkCalcBetaP).
void stkPreparePressFVE(HcContext& c);

// The face between the current CV and its low neighbour along X, Y or Z, by the mode the face
// iterator passes: 0 a cut face (its two coefficients are 0, no flux), 1 an interior face, 2 the
// wrap face of a cyclic axis (CV 2 coupled with CV N-1, face data at CV 2). Adds the two
// coefficients, the face flux to Rp and MassCV of both CVs and the references CurRefTotRes,
// RefMassBal (and RefVolBal with the free surface). Writes the four-line trace of a side that
// is the INFO trace CV.
void stkPressFaceX(HcContext& c, int mode);
void stkPressFaceY(HcContext& c, int mode);
void stkPressFaceZ(HcContext& c, int mode);

// The end step of PF: CVs that are empty or structure get Ap 1e40 and Rp 0; the residual
// measures CurMaxRes (and its CV), CurTotRes, CurSumRes, CurRefMaxCor and the balances
// SumMassBal, SumVolBal over the others. An unsteady compressible run without a condition that
// fixes the pressure level (IsPLevelFree) and without the free surface then shifts the level:
// P0 moves by ΣRp / Σ C0·ψ·Porous·V/Δt (summed over the processes) and every such CV's Rp
// loses C0·ψ·(δ/Δt)·Porous·V, so that ΣRp is 0 afterwards under both time schemes (C0 = 1 for
// the one-level scheme).
void stkPressCoefRes(HcContext& c);

}  // namespace hc
