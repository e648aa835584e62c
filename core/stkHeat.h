// The heat equations: the gas temperature TG (or the enthalpy HG) of the flow and the structure
// temperature TS, on the structured grid (and the diffusion coefficient of HG on the
// unstructured one).
//
// - Diffusion coefficients, filled before the face conductances: HG Γ = λ/cp, TG Γ = λ (0 in
//   CVs that are not flow), each plus ρ·νt·cp/σ with a turbulence model and LTurb; TS the
//   anisotropic structure conductivities of its property names and the contact resistances of
//   its faces. The per-CV rules of the flow scalars (ρν/Sc, ρD and the turbulent addition) are
//   here too.
// - Face routines, called by the face iterator (core/stkIter.h) through the assembly's named
//   calls with the face status (0 the face leaves the pass's phase, 1 an ordinary face between
//   CV i − 1 and the current CV i, 2 the wrap face of a cyclic axis between CV N − 1 and CV 2,
//   whose values are also stored at index N): the conduction conductance of a TS face (Dwork1),
//   the heat-capacity flux of a TG face (Dwork2) and the complete face coefficients of TG with
//   species. Each family is one template over the axis.
// - Energy sources of TG and HG (pressure work, viscous heating, the periodic temperature
//   drive) and the time terms of TG and TS.
//
// Single-precision quantities are formed in single precision, as the fields they come from.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;
template <class T>
struct UskTable;

// ---- diffusion coefficients -------------------------------------------------------------------

// HG on the unstructured grid: clGamG over the local cells (own and halo). With a turbulence
// model the turbulent part is added whatever LTurb of HG says, and clWork3D gets CpG.
void uskCalcGamHG(HcContext& c, UskTable<float>& clGamG);
// HG: GamG = LamdaG / CpG over the property CVs; empty and boundary CVs keep their value.
// A case without velocities has no LamdaG: the conductivity of the flow materials (a material
// property, TypeDiff 3; any other kind stops with Solver 420) stands for it, 0 in the CVs
// that are not flow.
void stkCalcGamHG(HcContext& c);
// TG: GamG = LamdaG in flow CVs, 0 elsewhere; the turbulent part with stWork3D = cp. Without
// velocities the conductivity of the flow materials as for HG.
void stkCalcGamTG(HcContext& c);
// TS: GamSX, GamSY, GamSZ and, when the case has contact-resistance patches, ContResX/Y/Z.
void stkCalcGamTS(HcContext& c);

// Per-CV values at the current CV (AcCurrent ix, iy, iz).
float stkGamSchmidtCV(HcContext& c);      // RhoG·NuG / (1e-20 + DDifG)
float stkGamDiffusivityCV(HcContext& c);  // RhoG·DDifG
float stkGamTurbAddCV(HcContext& c);      // RhoG·NuTur / (σ + 1e-20) + GamG, σ of the variable
float stkCVLamdaG(HcContext& c);          // LamdaG
float stkCVCpMix(HcContext& c);           // CpG, or Σ CoCP(k)·Ck with species
float stkCVGamTGTurb(HcContext& c);       // GamG + RhoG·NuTur / (σ(TG) + 1e-20)·stWork3D

// ---- face routines ------------------------------------------------------------------------------

// Conduction conductance of a TS face from the working coefficient StkAsmState::Gam: the two
// half conductances 2Γ/h in series, with the contact resistance of the face when the case has
// them, times the solid share of the face and its area.
void stkFaceCondX(HcContext& c, int status);
void stkFaceCondY(HcContext& c, int status);
void stkFaceCondZ(HcContext& c, int status);
// Heat-capacity flux of a TG face: the face mass flux times the effective specific heat.
void stkFaceHeatCapFluxX(HcContext& c, int status);
void stkFaceHeatCapFluxY(HcContext& c, int status);
void stkFaceHeatCapFluxZ(HcContext& c, int status);
// Whether the effective specific heat of the current CV P against another state, whose
// temperature is TG(P) − dT, is the enthalpy secant rather than CpG(P): the specific heats are
// not constant (HHG is filled), the flow material of P has an enthalpy and |dT| ≥ DELTMIN.
bool stkUsesEnthalpySecant(HcContext& c, double dT);
// The effective specific heat between the current CV P and CV (ix, iy, iz): the secant
// (HHG(P) − HHG(O)) / (TG(P) − TG(O)) where stkUsesEnthalpySecant says so; CpG(P) otherwise.
float stkFaceCpEff(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz);
// Face coefficients of TG with species: diffusion from Dwork1 and the species enthalpy fluxes,
// into the neighbour coefficients, the diagonals, the residuals and the residual sum.
void stkFaceTGCoefX(HcContext& c, int status);
void stkFaceTGCoefY(HcContext& c, int status);
void stkFaceTGCoefZ(HcContext& c, int status);

// The weighted sum of boundary values of the periodic temperature drive.
struct StkBoundSum {
  double Weight = 0;
  double Sum = 0;
};
// At the current patch CV: Weight += w, Sum += w · (value variant of boundary entry b there).
void stkSumBoundValue(HcContext& c, std::int32_t b, float w, StkBoundSum& sum);

// ---- sources and time terms -------------------------------------------------------------------

// Pressure work, viscous heating and (without HG) the periodic temperature drive of the current
// equation (TG or HG) at the flow CVs of the calculated range.
void stkEnergySources(HcContext& c);
// The unsteady terms of TG at the flow CVs and of TS at the structure CVs of the calculated
// range, one or three time levels. Without velocities (no density or heat-capacity arrays)
// the TG term takes the density and heat capacity of the flow materials, as TS does of the
// structure materials.
void stkTimeTermTG(HcContext& c);
void stkTimeTermTS(HcContext& c);

}  // namespace hc
