// The equation of the variable being solved on the unstructured grid, in correction form: for
// every cell P of the variable's phase
//
//   Ap(P)·δφ(P) − Σ over the faces of P of a_nb·δφ(nb) = Rp(P)
//
// with Rp the residual of the current field. uskPrepareFVE zeroes the coefficient set of the
// variable's phase, fills the diffusion coefficients (core/equation/uskDiffCoef.h), adds the
// sources and conditions, the time term and the face terms (core/equation/uskFlux.h), and ends
// with uskCalcCoefRes (false time step or relaxation, velocity sinks, residual measures, NaN
// stops). After the linear solve uskAddCOR adds the clipped correction. The module also holds
// the elimination of the gas/solid temperature pair, the species normalisation, the porous
// model sources and the copy of the temperatures between single-material cells.
//
// The term models of the model interface (core/case/acModels.h) add their terms at the sources
// step; the free surface's own time and face terms of TG are still to come (Solver 420 naming
// them).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/base/acKernel.h"
#include "core/equation/uskDiffCoef.h"
#include "core/equation/uskFlux.h"
#include "core/equation/uskWorkState.h"

namespace hc {

struct HcContext;
struct AcPhiIndex;

// The current-equation aliases of the work arrays (uskSetPhaseArrays) as the system the terms
// add into; cell views start at IpCVF.
UskSystem uskSystemOf(UskWorkArrays& w, i32 IpCVF, TResidual& res);

// The diffusion-coefficient arrays of the work arrays.
UskDiffCoef uskDiffCoefOf(UskWorkArrays& w);

// The coefficient set (the kind of uskSetPhaseArrays) and the weight of a variable's Phase:
// no set keeps the one selected before.
struct UskPhaseOf {
  std::optional<AcCoefSet> set = AcCoefSet::Flow;
  AcPhaseMode PhaseMode = AcPhaseMode::All;
};
UskPhaseOf uskPhaseOf(std::int32_t Phase);

// Apos and Aneg of sys zeroed over the inner faces 1..IFXYZ_P, unless passAssigns (the face
// pass to come assigns both on every face of the phase face list, reading neither before) and
// that list is every inner face, so that the zeros would all be overwritten unread.
void uskClearFaceCoefs(const UskGridService& s, const UskSystem& sys, bool passAssigns);

// The equation families of the unstructured grid, each with one assembler.
enum class UskEquationFamily {
  Pressure,     // the pressure correction PF (uskAssemblePressureEq, core/equation/uskPress.h)
  Momentum,     // a velocity component
  Temperature,  // TG and its structure counterpart TS
  Scalar,       // every other variable
};

UskEquationFamily uskEquationFamily(const AcPhiIndex& x, i32 iphi);

// The assembly of the current variable (c.solve) into the work arrays of c: its family's
// assembler. Each but PF's begins the equation (steps 1 to 3 and 5: the phase's lists and
// coefficient set, the scheme and term flags, the zeroed face coefficients and term sum), zeroes
// its cell coefficients (step 4), then adds its terms in this order, each step one call that
// ends with its INFO checkpoint: the diffusion coefficients, the sources (the term models of the
// model interface last among them), the boundary conditions, the gradient, the time term of an
// unsteady run, the face terms, the periodic drive of UGZ (the momentum family), and ends with
// uskCalcCoefRes, the INFO dump, the coefficient listing and the unit diagonal outside the
// phase (steps 15 to 17).
//
// uskAssembleMomentumEq: a velocity component, whose sink of its axis is zeroed with its rows;
// the face pass of uskAddFaceTerms; the drive.
// uskAssembleScalarEq: any other variable that is not a temperature; the face pass.
// uskAssembleTemperatureEq: TG (which zeroes the structure set too) or TS (which zeroes its rows
// only without TG); with species or the free surface TG's conductances first and its face
// routines of the form, else the face pass with TG's kit.
void uskPrepareFVE(HcContext& c);

// The last step of the assembly.
void uskCalcCoefRes(HcContext& c);

// The unstructured time term of the current variable (an unsteady run).
void uskAddTimeTerm(HcContext& c);

// The correction clFCOR added to the field of the current variable within its limits.
void uskAddCOR(HcContext& c);

// Mode ≠ 0: the solid temperature eliminated from the gas equation (the pair set with the flow
// faces), variable gas made current; mode 0: the gas temperature from the solid equation (the
// pair set with the structure faces), variable solid current.
void uskPairEliminate(HcContext& c, int mode, std::int32_t gas, std::int32_t solid);

// The species concentrations of each cell of the phase summed into "SumConcTru" and, with
// "IsSumConcCORR", normalised by their sum.
void uskSumConcCorr(HcContext& c);

// The gas and solid temperatures (with their gradients and boundary values) copied into each
// other in the cells of one material kind.
void uskSyncTGTS(HcContext& c);

// ---- kernels ------------------------------------------------------------------------------

// The time term of one cell: its kit.
struct UskTimeKit {
  UskView<const double> phi, old, old2;
  UskView<const float> rhoOld, rhoOld2, porOld, porOld2, porous, dens;
  AcPhaseMode PhaseMode = AcPhaseMode::All;
  bool three = false;  // the three-level scheme
  double dt = 1, A = 1, B = 0, AmB = 1;
};
// Ap += a, Rp += the increment of cell `cell` of volume V; term takes |increment|.
void uskTimeCell(const UskTimeKit& k, const UskSystem& sys, i32 cell, double V, double& term);

}  // namespace hc
