// The flow-property update and the gas properties computed rather than filled, on both grid
// kinds (usk the unstructured twin over the cells IpCVF..IpCVL, halo cells included; stk the
// structured twin over the property CVs of the sub-domain whose flag word has bit 0 clear):
//
// - acCalcFlowProp, called by the run loops at every sweep start and before the first time
//   step: the enthalpy step, density and viscosity, heat capacity and enthalpy, conductivity,
//   each property skipped once its known-constant flag (AcRun::IsFlowPropDone) is set;
// - the conductivity from a Prandtl number or a conductivity property (CalcCondG), the density
//   and viscosity of a gas mixture (CalcMixtureRhoNu, byCONC or byWILKE) and its conductivity
//   (CalcMixtureCond);
// - the thermal expansion coefficient BetaT and the compressibility coefficient BetaP into
//   column 1 of the scratch table (clAUX, stAUX), overwritten by each call;
// - the mixture of an unstructured cell (the structured twins are in core/grid/stkAccess.h);
// - the per-cell callbacks of the volume-weighted mean of |value| of the validation summary.
#pragma once

#include <cstdint>

#include "core/grid/stkAccess.h"

namespace hc {

struct AcFieldViews;
struct HcContext;
struct StkGridState;
struct TVariant;
struct UskGrid;

// The universal gas constant (J/(kmol K)) and its inverse as the single-precision constant the
// compressibility uses.
inline constexpr float kGasConstant = 8314.0f;
inline constexpr float kInvGasConstant = 1.2027904e-4f;
// The factors of the Wilke matrix for the mixture viscosity and the mixture conductivity.
inline constexpr float kWilkeViscFactor = 1.0f;
inline constexpr float kWilkeCondFactor = 1.065f;

// ---- the update ---------------------------------------------------------------------------

// Refreshes RhoG, NuG, CpG, HHG, CoCP, CoHH, LamdaG (and, with HG, TTG) for the grid kind of
// the case; nothing in a case with the volume fraction VOF.
void acCalcFlowProp(HcContext& c);

// ---- conductivity and mixtures ------------------------------------------------------------

// LamdaG: with TypeDiff 3 of TG (HG when TG is not solved) the property NamDiffX ("Cond" when
// blank); otherwise rho cp nu / Pr with the Prandtl number from the property NamDiffX ("Pran"
// when blank) through column 1 of the scratch table. Nothing while IsConstCond is set.
void uskCalcCondG(HcContext& c);
void stkCalcCondG(HcContext& c);
// RhoG and NuG of the species mixture (PropConcModel byCONC or byWILKE), material by material.
void uskCalcMixtureRhoNu(HcContext& c);
void stkCalcMixtureRhoNu(HcContext& c);
// LamdaG of the species mixture.
void uskCalcMixtureCond(HcContext& c);
void stkCalcMixtureCond(HcContext& c);

// ---- expansion and compressibility coefficients -------------------------------------------

// BetaT into column 1 of clAUX (stAUX): the property "BetaT", or with byCONC the mole-fraction
// weighted species values "BetaT." + species.
void uskCalcBeta(HcContext& c);
void stkCalcBeta(HcContext& c);
// BetaP into column 1 of clAUX (stAUX): the property "BetaP", or with byWILKE the ideal gas's
// Mmix / (R (T0 + TG)).
void uskCalcBetaP(HcContext& c);
void stkCalcBetaP(HcContext& c);

// ---- mixture of an unstructured cell ------------------------------------------------------

// The molar mass of the mixture at cell `cell`, with its mole fractions into m.ConcMolFrac.
float uskCalcMixtureMolarMass(const HcContext& c, std::int32_t cell, AcMixState& m);
// The value of the variant at cell `cell`; for Ext and Int variants the argument block of the
// property routines (c.matprop.acPropArgs) is filled first (reference values, mass fractions,
// temperature TG, else TTG with HG, pressure).
float uskCalcMixtureProps(HcContext& c, const TVariant& v, std::int32_t cell);

// ---- validation summary -------------------------------------------------------------------

// The sums of the volume-weighted mean of |value| of variable iAvgPHI.
struct AcAbsAvg {
  std::int32_t iAvgPHI = 0;
  double AvgAbsSum = 0;
  double AvgVolSum = 0;
};
// Adds cell `cell` (CV `at`): its volume to AvgVolSum and |value| x volume to AvgAbsSum.
void uskCellAbsAvgAdd(const UskGrid& g, const cf::Array<double, 2>& usF8, std::int32_t cell,
                      AcAbsAvg& a);
void stkCellAbsAvgAdd(const StkGridState& g, const AcFieldViews& v, const CvPos& at, AcAbsAvg& a);

}  // namespace hc
