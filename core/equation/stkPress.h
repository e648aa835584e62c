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
// dρ/dp (stAUX BetaP) adds its convective and time terms to the coefficients.
//
// stkPrepareFVE calls stkPreparePressFVE for PF after the conditions and the time term of the
// common assembly, and stkCalcCoefRes hands PF to stkPressCoefRes instead of the relaxation of
// the other variables.
#pragma once

#include <array>

#include "core/base/acKernel.h"
#include "core/equation/stkSystem.h"
#include "core/grid/stkGrid.h"

namespace os {
class Unit;
}

namespace hc {

struct HcContext;
struct TResidual;
struct AcStkModelArrays;

// What a pressure-correction pass is set to besides its arrays.
struct PressSettings {
  i32 mask = kMapFlow;  // the phase mask: a face between two CVs of the mask is open
  AcPhaseMode PhaseMode = AcPhaseMode::Flow;  // the open fraction of a face from its CVs' porosity
  i32 RhoFaceModel = 0;                       // 1: the face density is the upwind one
  bool compressible = false;                  // dρ/dp terms; the face density is the upwind one
  bool gala = false;                          // free surface: the equation balances volume
  // The time scheme of the mass change: TTS_3LEVEL the three-level one with the factors C1, C2
  // of the current and the previous step; dt the time step.
  TimeScheme TemporalSheme = TimeScheme::TTS_IMPLICIT;
  float C1 = 1.0f, C2 = 0.0f;
  double dt = 1.0;
  // The INFO trace: its CV (ix 0: none) and the listing its lines go to (null: closed).
  std::array<i32, 3> trace{0, 0, 0};
  os::Unit* listing = nullptr;
};

// The views and settings the faces of one axis read and write, built once per pass by
// pressKit. Arrays are over the held CVs (one position serves all of them); axis arrays
// (wP, wN) have index 1 at element 0.
struct PressKit {
  Axis axis = Axis::X;
  i32 N = 1;       // CVs of the axis, boundary CVs included
  Idx stride = 1;  // step of the held position along the axis
  bool cyclic = false;
  double *AP = nullptr, *RP = nullptr, *Alow = nullptr, *Ahigh = nullptr, *MassCV = nullptr;
  const double* u = nullptr;  // the velocity component of the axis (null: none, taken as 0)
  const double* d = nullptr;  // ApUGX/Y/Z
  const double* mflow = nullptr;
  const float* area = nullptr;
  const float* rho = nullptr;
  const float* porous = nullptr;  // null: not allocated, every face open
  const float* psi = nullptr;     // dρ/dp, null unless the flow is compressible
  const float* wP = nullptr;      // cxp/cyp/czp
  const float* wN = nullptr;      // cxe/cyn/czh
  const i32* map = nullptr;
  i32 mask = kMapFlow;
  AcPhaseMode PhaseMode = AcPhaseMode::Flow;
  bool gala = false, upwind = false;
  std::array<i32, 3> trace{0, 0, 0};
  os::Unit* listing = nullptr;
};

// The kit of axis a: the views of the system L, MassCV and the axis arrays of w,
// the density, porosity and dρ/dp (stAUX BetaP) of m, u the velocity component of the
// axis (null when the case has none).
PressKit pressKit(Axis a, const StkGridState& s, const StkSystem& L, StkWorkArrays& w,
                  AcStkModelArrays& m, const double* u, const PressSettings& set);

// The face of the kit's axis whose high-side CV is q, by the kind the face iterator passes: a
// Cut face (its two coefficients are 0, no flux), an Interior face, the Wrap face of a cyclic
// axis (CV 2 coupled with CV N-1, face data at CV 2). Adds the two coefficients, the
// face flux to Rp and MassCV of both CVs and the references CurRefTotRes, RefMassBal (and
// RefVolBal with the free surface) of r. Writes the four-line trace of a side that is the INFO
// trace CV.
void pressFace(const PressKit& k, const CvPos& q, FaceKind mode, TResidual& r);

// The face coefficients and fluxes of every axis with more than one CV (X, Y, Z), then, in an
// unsteady run, the mass-change term of every flow CV (one- or three-level by TemporalSheme).
// Selects the INFO trace CV first and, for a compressible flow, refreshes dρ/dp (stkCalcBetaP).
void stkPreparePressFVE(HcContext& c);

// pressFace at CV q along an axis, with the kit of the pass the context is set up for; the X,
// Y, Z entries are this on their axis.
void stkPressFace(HcContext& c, Axis a, const CvPos& q, FaceKind mode);
void stkPressFaceX(HcContext& c, const CvPos& q, FaceKind mode);
void stkPressFaceY(HcContext& c, const CvPos& q, FaceKind mode);
void stkPressFaceZ(HcContext& c, const CvPos& q, FaceKind mode);

// The end step of PF: CVs that are empty or structure get Ap 1e40 and Rp 0; the residual
// measures CurMaxRes (and its CV), CurTotRes, CurSumRes, CurRefMaxCor and the balances
// SumMassBal, SumVolBal over the others. An unsteady compressible run without a condition that
// fixes the pressure level (IsPLevelFree) and without the free surface then shifts the level:
// P0 moves by ΣRp / Σ C0·ψ·Porous·V/Δt (summed over the processes) and every such CV's Rp
// loses C0·ψ·(δ/Δt)·Porous·V, so that ΣRp is 0 afterwards under both time schemes (C0 = 1 for
// the one-level scheme).
void stkPressCoefRes(HcContext& c);

}  // namespace hc
