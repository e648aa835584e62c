// The seven-point equation of the variable being solved on the structured grid, in correction
// form: for every CV P of the variable's phase
//
//   AP(P)·δφ(P) − AW·δφ(W) − AE·δφ(E) − AS·δφ(S) − AN·δφ(N) − AL·δφ(L) − AH·δφ(H) = RP(P)
//
// with RP the residual of the current field. stkPrepareFVE zeroes the views of the phase's
// coefficient set, fills the diffusion coefficients, adds conditions and sources, the time term
// and the face coefficients of each axis, and ends with stkCalcCoefRes (relaxation, fixed and
// outside CVs, residual measures, NaN stop). The face routines of each axis are in
// core/equation/stkFlux.h, the diffusion coefficients in core/equation/stkDiffCoef.h.
//
// The pressure and momentum equations and the velocity viscosity go through one narrow
// interface, StkAsmSteps, whose own methods are the solver's routines. The term models of the
// model interface (core/case/acModels.h) add their terms at the sources step; the free surface's
// own time and face terms of TG are still to come (Solver 420 naming them).
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/case/acCore.h"
#include "core/equation/stkAsmState.h"
#include "core/equation/stkHeat.h"
#include "core/equation/stkMom.h"
#include "core/equation/stkSystem.h"
#include "core/grid/stkAccess.h"

namespace hc {

struct HcContext;
struct StkStagSplit;

// ---- the assembly -----------------------------------------------------------------------------

// The equation families of the structured grid, each with one assembler.
enum class StkEquationFamily {
  Pressure,     // the pressure correction PF
  Momentum,     // a staggered velocity component (Ppoint 1, 2 or 3)
  Temperature,  // TG and its structure counterpart TS
  Scalar,       // every other CV-centred variable
};

StkEquationFamily stkEquationFamily(const AcPhiIndex& x, i32 iphi, const TPhiInfo& p);

// The assembly of the current variable: its family's assembler.
void stkPrepareFVE(HcContext& c);

// The assemblers. Each begins the equation (phase, solve range, scheme, the zeroed views and
// term sum), then adds its terms in this order: diffusion coefficients, patch sources and
// boundary conditions, the time term of an unsteady run, the face terms, what follows them
// (the periodic drive of UGZ, the pressure pin), the end step.
//
// PF: no diffusion coefficient or time term; MassCV and the balances zeroed, the free
// pressure level reduced over the processes, the faces and mass change of stkPreparePressFVE,
// the pin, stkPressCoefRes.
void stkAssemblePressureEq(HcContext& c);
// A velocity component along axis: the viscosity, the staggered time term, the faces of
// stkAssembleMom, the drive.
void stkAssembleMomentumEq(HcContext& c, Axis axis);
// A CV-centred variable: the gradient for the schemes above 2, the face term of every axis
// (conductances, mass fluxes and coefficients in one loop), the drive of a UGZ held as a cell
// value.
void stkAssembleScalarEq(HcContext& c);
// TG (which zeroes the structure set too) or TS: their time terms, the conductances of each
// axis, TG's convection by its models (species, free surface, heat capacity flux), the face
// coefficients, their end steps.
void stkAssembleTemperatureEq(HcContext& c);

// The end step: PF, a staggered velocity component, TG and TS their own (stkPressCoefRes,
// stkMomCoefRes, stkCoefResTG, stkCoefResTS), any other variable stkScalarCoefRes.
void stkCalcCoefRes(HcContext& c);

// The end step of a CV-centred variable that is neither PF nor a temperature: over the solve
// range the CVs outside the phase fixed, the residual measures of the free CVs (a species adds
// its negative mass imbalance to AP first), the relaxation of every CV of the phase, the NaN
// stop; then the collective error check and the CV of the largest residual to its record.
void stkScalarCoefRes(HcContext& c);

// The time term of the current variable: the temperatures' routines for TG and TS, the
// staggered split of each flow CV's term for a velocity component, the term of PhaseMode for
// any other variable with LTrans; nothing for PF.
void stkAddTimeTerm(HcContext& c);

// Face coefficients of one axis with the variable's LDif flag of that axis.
void stkAddFluxAxis(HcContext& c, Axis axis, bool LDif);

// stkAddDiffAxis (when LDif), stkAddConvAxis (when the variable has LConv) and stkAddFluxAxis
// of the axis in one loop over its faces, for a variable whose conductances and face mass
// fluxes are the generic ones (neither TG nor TS): the same coefficients and work arrays.
void stkAddFacesAxis(HcContext& c, Axis axis, bool LDif);

// Dwork2 = the face mass fluxes of the axis.
void stkAddConvAxis(HcContext& c, Axis axis);

// Dwork1 = the face conductances of the axis.
void stkAddDiffAxis(HcContext& c, Axis axis);

// The time term a of CV q added to the staggered velocity nodes of its faces; the three-level
// form with a1 and a2 (the current variable is a velocity component).
void stkAddStagTimeTerm(HcContext& c, const CvPos& q, double a);

void stkAddStagTimeTerm3(HcContext& c, const CvPos& q, double a1, double a2);

// ---- the time term's kit and kernels ----------------------------------------------------------

// What a time-term pass is set to besides its arrays.
struct StkTimeSettings {
  // 0 every CV that is not empty (weight 1), 1 the flow CVs (old density and porosity), 2 the
  // structure CVs (structure density and 1 − porosity).
  AcPhaseMode PhaseMode = AcPhaseMode::All;
  bool three = false;  // the three-level scheme (TemporalSheme 2)
  double dt = 1.0;     // the time step
  // The factors of the current, the previous and their difference (A, B, AmB) of the
  // three-level scheme.
  double Cold = 1.0, Cold2 = 0.0, Cp = 1.0;
  Axis axis = Axis::X;  // the axis of a velocity component
};

// The views and settings the time term reads and writes, built once per pass by stkTimeKit.
// Arrays are over the held CVs (one position serves all of them).
struct StkTimeKit {
  double *AP = nullptr, *RP = nullptr;
  const double *phi = nullptr, *old = nullptr;  // the current and the previous level
  const double* old2 = nullptr;                 // the level before (three-level forms)
  const std::int32_t* map = nullptr;
  const float* volume = nullptr;
  const float *rhoOld = nullptr, *rhoOld2 = nullptr;  // RhoGold, RhoGold_2
  const float *porOld = nullptr, *porOld2 = nullptr;  // PorousOld, PorousOld_2
  const float* porous = nullptr;
  const float* dens = nullptr;  // the structure density (stAUX StructDens), PhaseMode 2
  AcPhaseMode PhaseMode = AcPhaseMode::All;
  bool three = false;
  double dt = 1.0, Cold = 1.0, Cold2 = 0.0, Cp = 1.0;
  Axis axis = Axis::X;
  Idx stride = 1;  // step of the held position along the axis
};

// The kit over grid s, the system L and the model arrays of m, for the variable of
// values phi, old and old2 (read by the three-level forms alone; null when not kept).
StkTimeKit stkTimeKit(const StkGridState& s, const StkSystem& L, AcStkModelArrays& m,
                      const double* phi, const double* old, const double* old2,
                      const StkTimeSettings& set);

// The time term of a variable that is not a velocity over the calculated CVs of s, and of a
// velocity component over its flow CVs split over the nodes of their faces; the magnitudes
// added to RP go to the system's term sum.
void stkTimeTerm(const StkGridState& s, const StkTimeKit& k, const StkSystem& sys);
void stkVelocityTimeTerm(const StkGridState& s, const StkTimeKit& k, const StkSystem& sys);

// The time term of a variable that is not a velocity at the CV of held position p, nothing at
// a CV outside the pass's phase: AP += a, RP += a·(target − φ), term += |a·(target − φ)|, with
// a = w·V/Δt and target φold (first order), or the three-level a and target.
void stkScalarTimeCV(const StkTimeKit& k, Idx p, double& term);

// The time term of a velocity component at flow CV q (nothing at another CV), split over the
// nodes of its faces along the kit's axis (split of that axis).
void stkVelocityTimeCV(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q,
                       double& term);

// The time term a of CV q split over the nodes of its faces: at node n AP += a·share, RP +=
// a·share·(φold − φ); the three-level form AP += (a1 − a2)·share, RP += ((φold − φ)·a1 −
// (φold2 − φ)·a2)·share. term takes the magnitudes added to RP.
void stkStagTime(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q, double a,
                 double& term);

void stkStagTime3(const StkTimeKit& k, const StkStagSplit& split, const CvPos& q, double a1,
                  double a2, double& term);

// ---- the temperatures -------------------------------------------------------------------------

// The per-axis dispatch of the temperature face routines.
void stkFaceTermsTS(HcContext& c, Axis axis);

void stkFaceTermsTG(HcContext& c, Axis axis);

// The end steps of TG and TS in place of the generic part of stkCalcCoefRes.
void stkCoefResTG(HcContext& c);

void stkCoefResTS(HcContext& c);

// The phase of a variable's Phase code: mask of MapCV bits, PhaseMode and the selector of
// stkSetPhaseArrays.
struct StkPhaseOf {
  std::int32_t mask = 6;
  AcPhaseMode mode = AcPhaseMode::All;
  AcCoefSet selector = AcCoefSet::Flow;
};

StkPhaseOf stkPhaseOf(std::int32_t Phase);

}  // namespace hc
