// The heat equations: the gas temperature TG (or the enthalpy HG) of the flow and the structure
// temperature TS, on the structured grid (and the diffusion coefficient of HG on the
// unstructured one).
//
// - Diffusion coefficients, filled before the face conductances: HG Γ = λ/cp, TG Γ = λ (0 in
//   CVs that are not flow), each plus ρ·νt·cp/σ with a turbulence model and LTurb; TS the
//   anisotropic structure conductivities of its property names and the contact resistances of
//   its faces. The per-CV rules of the flow scalars (ρν/Sc, ρD and the turbulent addition) are
//   here too.
// - Face kernels, called by the face loop (core/grid/stkIter.h) of one axis with the CV q on the
//   high side of the face and the face's kind (Cut, the face leaves the pass's phase; Interior,
//   between CV i − 1 and CV i = q; Wrap, the wrap face of a cyclic axis between CV N − 1 and
//   CV 2 = q, whose values are also stored at index N): the conduction conductance of a TS face
//   (Dwork1), the heat-capacity flux of a TG face (Dwork2) and the complete face coefficients of TG
//   with species. Each family is one template over the axis A (0 X, 1 Y, 2 Z) reading a kit built
//   once per axis pass.
// - Energy sources of TG and HG (pressure work, viscous heating, the periodic temperature
//   drive) and the time terms of TG and TS: per-CV kernels of their kits.
//
// Single-precision quantities are formed in single precision, as the fields they come from.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/base/acKernel.h"
#include "core/equation/acModel.h"

namespace hc {

struct HcContext;
struct AcCase;
struct AcFields;
struct StkGridState;
struct StkWorkArrays;
struct StkLES;
struct StkSystem;

// ---- the effective specific heat ---------------------------------------------------------------

// Whether flow material m has the enthalpy of slot k (1 the gas, k species k) in the enthalpy
// slots HgId of the NoHgId flow materials (element m − 1 for material m).
inline bool stkHasEnthalpy(const std::array<i32, 8>* HgId, i32 NoHgId, i32 m, i32 k) {
  if (m < 1 || m > NoHgId || k < 1 || k > 8) return false;
  return HgId[m - 1][static_cast<std::size_t>(k - 1)] != 0;
}

// The rule of the enthalpy secant on either grid: the effective specific heat of a cell against
// a state dT colder is the secant of the enthalpy, not CpG, when the specific heats vary (the
// enthalpy HHG is filled), the cell's flow material has an enthalpy and |dT| ≥ DELTMIN.
inline bool stkUsesEnthalpySecant(bool varyingCp, bool materialEnthalpy, double dT,
                                  double DELTMIN) {
  return varyingCp && materialEnthalpy && std::abs(dT) >= DELTMIN;
}

// What the effective specific heat of TG between two CVs reads: TG, CpG, the enthalpy HHG
// (null while the specific heats are constant, so that no secant applies), the flow material of
// each CV and the enthalpy slots of the flow materials.
struct StkCpEffKit {
  const double* T = nullptr;
  const float* CpG = nullptr;
  const float* HHG = nullptr;
  const cf::Array3<std::int8_t>* MatF = nullptr;
  const std::array<i32, 8>* HgId = nullptr;  // element m − 1 for flow material m
  i32 NoHgId = 0;
  double DELTMIN = 0;
  // Whether flow material m has the enthalpy of slot k (1 the gas, k species k).
  bool hasEnthalpy(i32 m, i32 k) const { return stkHasEnthalpy(HgId, NoHgId, m, k); }
  i32 material(const CvPos& q) const { return (*MatF)(q.ix, q.iy, q.iz); }
};
// constCP: the specific heats are constant (the flow-property update found them so).
StkCpEffKit stkCpEffKit(const StkGridState& s, AcStkModelArrays& m, AcFields& f, const AcCase& cas,
                        bool constCP);

// Whether the effective specific heat of CV q against another state, whose temperature is
// TG(q) − dT, is the enthalpy secant rather than CpG(q): the specific heats are not constant
// (HHG is filled), the flow material of q has an enthalpy and |dT| ≥ DELTMIN.
bool stkUsesEnthalpySecant(const StkCpEffKit& k, const CvPos& q, double dT);
// The effective specific heat between CV q and the CV at held position o: the secant
// (HHG(q) − HHG(o)) / (TG(q) − TG(o)) where stkUsesEnthalpySecant says so; CpG(q) otherwise.
float stkFaceCpEff(const StkCpEffKit& k, const CvPos& q, Idx o);

// ---- face kernels -------------------------------------------------------------------------------

// The conduction conductance of the TS faces of one axis: the two half conductances 2Γ/h in
// series (h an arc length at the radius of the CV centres along the angle of a cylindrical
// grid), with the contact resistance of the face when the case has them, times the solid share
// of the face and its area, into Dwork1 at the high CV.
struct StkCondFaceKit {
  i32 N = 1;       // CVs of the axis, boundary CVs included
  Idx stride = 1;  // step of the held position along the axis
  double* D1 = nullptr;
  const float* gam = nullptr;      // the working coefficient of the axis
  const float* width = nullptr;    // dx/dy/dz, element 0 is index 1
  const float* radius = nullptr;   // X centres along Y of a cylindrical grid, else null
  const float* contRes = nullptr;  // ContRes of the axis when the case has them, else null
  const float* porous = nullptr;   // null: not allocated, the whole face conducts
  const float* area = nullptr;     // areaw/areas/areal
  AcPhaseMode PhaseMode = AcPhaseMode::All;
};
// a: the axis; gam the working coefficient; contRes the case's contact-resistance flag.
StkCondFaceKit stkCondFaceKit(const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                              const cf::Array3<float>& gam, bool contRes, AcPhaseMode PhaseMode,
                              Axis a);
template <int A>
void stkCondFace(const StkCondFaceKit& k, const CvPos& q, FaceKind status);

// The heat-capacity flux of the TG faces of one axis: the face mass flux times the effective
// specific heat of the high CV against the low one, into Dwork2 at the high CV.
struct StkHeatCapFaceKit {
  i32 N = 1;
  Idx stride = 1;
  double* D2 = nullptr;
  const double* mflow = nullptr;  // MFlowX/Y/Z
  StkCpEffKit cp;
};
StkHeatCapFaceKit stkHeatCapFaceKit(const StkGridState& s, StkWorkArrays& w, const StkCpEffKit& cp,
                                    Axis a);
template <int A>
void stkHeatCapFace(const StkHeatCapFaceKit& k, const CvPos& q, FaceKind status);

// The face coefficients of TG with species: diffusion D from Dwork1 (none without diffusion
// along the axis) and the species enthalpy fluxes Fh = Σ q_k·c_k (c_k tabulated, or the secant
// of the species enthalpies), into the neighbour coefficients, the diagonals, the residuals and
// the residual sum tot.
struct StkTGCoefFaceKit {
  Axis axis = Axis::X;
  i32 mask = 6;  // the MapCV bits of the pass's phase
  i32 N = 1;
  Idx stride = 1;
  double *AP = nullptr, *RP = nullptr, *Alow = nullptr, *Ahigh = nullptr;
  const double* D1 = nullptr;  // null: no diffusion along the axis
  i32 nConc = 0;               // species with fluxes and heat capacities, else 0
  std::array<const float*, kMaxConc> flux{}, cpk{}, hhk{};  // CoFlux, CoCP, CoHH columns
  bool secant = false;  // the specific heats vary and the species enthalpies are held
  i32 scheme = 2;
  bool IsUPCoefFVE = true;
  StkCpEffKit cp;  // TG, the materials and their enthalpy slots
};
// The kit over the system L for the faces of axis a in the phase of mask.
StkTGCoefFaceKit stkTGCoefFaceKit(const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                                  const StkSystem& L, const AcModel& md, const StkCpEffKit& cp,
                                  bool constCP, bool LDif, i32 scheme, bool IsUPCoefFVE, Axis a,
                                  i32 mask);
template <int A>
void stkTGCoefFace(const StkTGCoefFaceKit& k, const CvPos& q, FaceKind status, double& tot);
// The face coefficients of TG with species over every face of the kit's axis and phase, into
// the system sys and its term sum.
void stkTGCoefTerm(const StkGridState& s, const StkTGCoefFaceKit& k, const StkSystem& sys);

// The face passes of one axis over the faces of the pass's phase (the conduction conductances
// read the working coefficient StkAsmState::Gam).
void stkCondFaces(HcContext& c, Axis axis);
void stkHeatCapFaces(HcContext& c, Axis axis);
void stkTGCoefFaces(HcContext& c, Axis axis);

// The same kernels at one face of an axis, each with its kit built from the context; the X, Y,
// Z entries are these on their axis.
void stkFaceCond(HcContext& c, Axis axis, const CvPos& q, FaceKind status);
void stkFaceHeatCapFlux(HcContext& c, Axis axis, const CvPos& q, FaceKind status);
void stkFaceTGCoef(HcContext& c, Axis axis, const CvPos& q, FaceKind status);
void stkFaceCondX(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceCondY(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceCondZ(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceHeatCapFluxX(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceHeatCapFluxY(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceHeatCapFluxZ(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceTGCoefX(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceTGCoefY(HcContext& c, const CvPos& q, FaceKind status);
void stkFaceTGCoefZ(HcContext& c, const CvPos& q, FaceKind status);
// The effective specific heat kit of the context, and whether the secant applies at CV q.
StkCpEffKit stkCpEffKit(HcContext& c);
bool stkUsesEnthalpySecant(HcContext& c, const CvPos& q, double dT);

// ---- diffusion coefficients -------------------------------------------------------------------

// The per-CV arrays the diffusion-coefficient rules of the flow read.
struct StkGamCVKit {
  const float *LamdaG = nullptr, *CpG = nullptr, *RhoG = nullptr, *NuG = nullptr;
  const float *NuTur = nullptr, *DDifG = nullptr, *GamG = nullptr, *Work3D = nullptr;
  i32 nConc = 0;  // species with heat capacities, else 0
  std::array<const float*, kMaxConc> cpk{};
  std::array<const double*, kMaxConc> Y{};
};
StkGamCVKit stkGamCVKit(StkWorkArrays& w, AcStkModelArrays& m, AcFields& f, const AcModel& md);
// The property views of k from the model arrays m of either grid kind, gam the diffusion
// coefficient and work the work array (each null where its array is not allocated).
template <class M, class A>
void stkGamCVViews(StkGamCVKit& k, M& m, A& gam, A& work) {
  k.LamdaG = raw(m.LamdaG);
  k.CpG = raw(m.CpG);
  k.RhoG = raw(m.RhoG);
  k.NuG = raw(m.NuG);
  k.NuTur = raw(m.NuTur);
  k.DDifG = raw(m.DDifG);
  k.GamG = raw(gam);
  k.Work3D = raw(work);
}

// Per-CV values at held position p; sigma the turbulent Prandtl or Schmidt number there.
float stkGamSchmidtCV(const StkGamCVKit& k, Idx p);               // RhoG·NuG / (1e-20 + DDifG)
float stkGamDiffusivityCV(const StkGamCVKit& k, Idx p);           // RhoG·DDifG
float stkGamTurbAddCV(const StkGamCVKit& k, Idx p, float sigma);  // RhoG·NuTur / (σ + 1e-20) + GamG
float stkCVLamdaG(const StkGamCVKit& k, Idx p);                   // LamdaG
float stkCVCpMix(const StkGamCVKit& k, Idx p);                    // CpG, or Σ CoCP(k)·Ck
// GamG + RhoG·NuTur / (σ + 1e-20)·stWork3D
float stkCVGamTGTurb(const StkGamCVKit& k, Idx p, float sigma);

// A case without velocities has no LamdaG: the diffusion coefficient of TG or HG (iphi) is the
// conductivity of the flow materials, the material property of the variable's name (TypeDiff
// 3, "Cond" when blank), its name into name; any other TypeDiff stops with Solver 420 (false).
bool acConductivityWithoutFlow(HcContext& c, std::int32_t iphi, std::string& name);

// HG on the unstructured grid: clGamG over the local cells (own and halo). With a turbulence
// model the turbulent part is added whatever LTurb of HG says, and clWork3D gets CpG.
void uskCalcGamHG(HcContext& c, cf::Array<float, 2>& clGamG);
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

// The per-CV rules at CV q of the context's arrays, σ of the current variable (TG for
// stkCVGamTGTurb).
float stkGamSchmidtCV(HcContext& c, const CvPos& q);
float stkGamDiffusivityCV(HcContext& c, const CvPos& q);
float stkGamTurbAddCV(HcContext& c, const CvPos& q);
float stkCVLamdaG(HcContext& c, const CvPos& q);
float stkCVCpMix(HcContext& c, const CvPos& q);
float stkCVGamTGTurb(HcContext& c, const CvPos& q);

// The weighted sum of boundary values of the periodic temperature drive.
struct StkBoundSum {
  double Weight = 0;
  double Sum = 0;
};
// At patch CV `at`: Weight += w, Sum += w · (value variant of boundary entry b there).
void stkSumBoundValue(HcContext& c, const CvPos& at, std::int32_t b, float w, StkBoundSum& sum);

// ---- sources and time terms -------------------------------------------------------------------

// The pressure work of a flow CV: V·porosity·(P0 + PF − P0 − PFold)/Δt when unsteady, plus over
// each axis with a velocity and more than one CV the inflow through the high and the low face
// (|area|·max(∓U, 0), a NaN velocity counting as 0) times the pressure difference toward the
// upwind CV and the flow share of the face.
struct StkPressWorkKit {
  struct Axis {
    const double* U = nullptr;  // velocity at the low face of each CV
    const float* area = nullptr;
    Idx stride = 1;
    bool clipArea = false;  // Z: areas below 0 (and NaN) count as 0
  };
  std::array<Axis, 3> ax{};
  int nAxes = 0;
  const double *P = nullptr, *Po = nullptr;  // Po null in a steady run
  const float *vol = nullptr, *porous = nullptr;
  double dt = 0, P0 = 0, P0Old = 0;
};
StkPressWorkKit stkPressWorkKit(const StkGridState& s, AcStkModelArrays& m, AcFields& f,
                                const AcCase& cas, bool unsteady, double dt);
double stkPressWorkCV(const StkPressWorkKit& k, Idx p);

// The viscous heating of a cell of either grid, porosity·ρ·ν·GFUN·V in single precision (ν
// with the turbulent viscosity where a turbulence model acts).
inline double acViscHeat(float porosity, float rho, float nu, float G, float V) {
  return porosity * rho * nu * G * V;
}
// The periodic temperature drive of a constant streamwise gradient at a cell of either grid,
// carried by the axial velocity w: −DTDZ·w·cp·porosity·ρ·V.
inline double acTempDriveGrad(double w, float cp, float porosity, float rho, float V, float DTDZ) {
  const double heat = double{cp} * porosity * rho * V;
  return -(DTDZ * w * heat);
}

// The viscous heating of a flow CV: porosity·ρ·(ν + νt)·GFUN·V (νt only with a turbulence
// model).
struct StkViscHeatKit {
  const float *rho = nullptr, *nu = nullptr, *nut = nullptr, *G = nullptr;
  const float *vol = nullptr, *porous = nullptr;
};
double stkViscHeatCV(const StkViscHeatKit& k, Idx p);

// The periodic temperature drive of a flow CV, carried by the axial velocity w: mode 2
// −DTDZ·w·cp·porosity·ρ·V; mode 1 the same times (TWALL − TG) / (TWALL − TBULK + 1e-10).
struct StkTempDriveKit {
  i32 mode = 0;
  const double *W = nullptr, *T = nullptr;
  const float *cp = nullptr, *rho = nullptr, *vol = nullptr, *porous = nullptr;
  float DTDZ = 0, TWALL = 0, TBULK = 0;
};
double stkTempDriveCV(const StkTempDriveKit& k, Idx p);

// Pressure work, viscous heating and (without HG) the periodic temperature drive of the current
// equation (TG or HG) at the flow CVs of the calculated range.
void stkEnergySources(HcContext& c);

// The unsteady term of TG at a flow CV: AP += a, RP += a·(target − TG) with, one level, a =
// ρold·porosity_old·V/Δt·c (c the secant against the old level, or with species Σ c_j·Y_j(old))
// and target TGold; three levels a = V/Δt·(L − M) and target (L·TGold − M·TGold2) / (L − M),
// L = ρold·A·porosity_old·c1, M = ρold2·B·porosity_old2·c2.
struct StkTimeTGKit {
  bool three = false;
  double dt = 0, C1 = 0, C2 = 0;
  const double *T = nullptr, *To = nullptr, *Too = nullptr;
  const float *vol = nullptr, *cp = nullptr, *rhoO = nullptr, *rhoOO = nullptr;
  const float *porO = nullptr, *porOO = nullptr;            // null: not allocated, read as 1
  const float *H = nullptr, *Ho = nullptr, *Hoo = nullptr;  // null without enthalpies
  i32 nConc = 0;  // species with heat capacities (one level), else 0
  std::array<const double*, kMaxConc> Yo{};
  std::array<const float*, kMaxConc> cpk{}, hk{}, hko{};
  StkCpEffKit mat;  // the materials and their enthalpy slots
};
// The term a and its target at CV q.
void stkTimeTGCV(const StkTimeTGKit& k, const CvPos& q, double& a, double& target);

// The unsteady term of TS at a structure CV: a = ρ·cp·V·(1 − porosity)/Δt toward TSold, three
// levels a·AmB toward (A·TSold − B·TSold2) / AmB.
struct StkTimeTSKit {
  bool three = false;
  double dt = 0, C0 = 0, C1 = 0, C2 = 0;
  const double *S = nullptr, *So = nullptr, *Soo = nullptr;
  const float *dens = nullptr, *cp = nullptr, *vol = nullptr, *porous = nullptr;
};
void stkTimeTSCV(const StkTimeTSKit& k, Idx p, double& a, double& target);

// The unsteady terms of TG at the flow CVs and of TS at the structure CVs of the calculated
// range, one or three time levels. Without velocities (no density or heat-capacity arrays)
// the TG term takes the density and heat capacity of the flow materials, as TS does of the
// structure materials.
void stkTimeTermTG(HcContext& c);
void stkTimeTermTS(HcContext& c);

}  // namespace hc
