// The staggered momentum equations of the structured grid. The velocity component along an axis
// is stored on the low face of each CV; its control volume reaches from the centre of CV k-1 to
// the centre of CV k. stkAssembleMomX/Y/Z add the convection and diffusion terms of the
// component in correction form, in three passes: the faces across the component's own axis (at
// the CV centres, between the two velocity nodes of a CV), then the faces of the other two
// axes in the order X, Y, Z, each face split between the velocity nodes of its CVs.
// stkMomCoefResX/Y/Z finish the equation: residual measures, relaxation, the velocity-correction
// coefficient ApUGX/Y/Z of the pressure correction, the nodes that are not solved, the NaN stop.
// stkCalcGamVel fills the effective viscosity GamG the diffusion terms read.
//
// A component along an axis of one CV (UGZ with NZ 1, UGX with NX 1, UGY with NY 1) is a cell
// value: it is solved in every flow CV and its cross-face terms stand at its own index.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/equation/acFaceRule.h"
#include "core/equation/stkSystem.h"

namespace hc {

struct HcContext;
struct AcCurrent;
struct AcStkModelArrays;
struct StkGridState;
struct StkWorkArrays;

// The faces of the component along axis K, and its end step; the X, Y, Z entries are these on
// their axis.
void stkAssembleMom(HcContext& c, Axis K);
void stkMomCoefRes(HcContext& c, Axis K);

void stkAssembleMomX(HcContext& c);
void stkAssembleMomY(HcContext& c);
void stkAssembleMomZ(HcContext& c);

void stkMomCoefResX(HcContext& c);
void stkMomCoefResY(HcContext& c);
void stkMomCoefResZ(HcContext& c);

// GamG of the flow CVs: the laminar viscosity, plus the turbulent part when a turbulence model
// is on and the current variable has LTurb; 0 in every other CV.
void stkCalcGamVel(HcContext& c);
// The per-CV values at held position p: RhoG·NuG, and GamG + RhoG·NuTur/(sigma + 1e-20).
float stkGamVelLam(const AcStkModelArrays& m, Idx p);
float stkGamVelTurb(const AcStkModelArrays& m, const float* GamG, Idx p, float sigma);

// ---- the kit of the face passes -------------------------------------------------------------

// How the faces of a momentum equation are discretised: the scheme code (FVESheme), the upwind
// matrix (IsUPCoefFVE), convection and diffusion per axis (LConv, LDifX/Y/Z), the PISO copies
// of the neighbour coefficients (IsPISO) and the limiter parameter (BetaFVES).
struct StkMomScheme {
  i32 FVESheme = 1;
  bool IsUPCoefFVE = true, LConv = true, IsPISO = false;
  std::array<bool, 3> LDif{};
  float BetaFVES = 0.1f;
};

// The component being assembled and what every face of its equation reads: raw arrays over the
// held CVs (one position serves them all) and the settings.
struct StkMomVar {
  const i32* map = nullptr;
  const double* phi = nullptr;    // the component
  const float* gam = nullptr;     // GamG
  const float* por = nullptr;     // Porous, null when not allocated (1)
  const float* radius = nullptr;  // X centres (element 0 is index 1), read on a cylindrical grid
  double* AP = nullptr;
  double* RP = nullptr;
  i32 scheme = 1;
  bool IsUP = true, LConv = true, cyl = false;
  float beta = 0.1f;
};

// The faces normal to one axis: the axis (its step in the held arrays, its CVs, the cyclic seam
// and whether this process holds both of its ends), the diffusion flag of the axis, the axis
// arrays (element 0 is index 1) and the arrays over the held CVs.
struct StkMomAxis {
  Idx stride = 1;
  i32 N = 1;
  bool cyclic = false;
  bool seamHeld = false;  // indices 2 and N - 1 are both held
  double period = 0;      // the length of a cyclic axis
  bool LDif = false;
  const double* mflow = nullptr;  // MFlowX/Y/Z, null when not allocated
  const float* area = nullptr;    // areaw/areas/areal
  const float* width = nullptr;   // dx/dy/dz
  const float* centre = nullptr;
  const float* wlow = nullptr;   // cxp/cyp/czp
  const float* whigh = nullptr;  // cxe/cyn/czh
  const double* grad = nullptr;  // Grad_X/Y/Z, null when not allocated
  double* Alow = nullptr;        // Aw/As/Al
  double* Ahigh = nullptr;       // Ae/An/Ah
  // With PISO the copies of the component's coefficients on these faces (A_UG), else null.
  double* copyLow = nullptr;
  double* copyHigh = nullptr;
};

// One momentum equation, built once per assembly.
struct StkMomKit {
  StkMomVar var;
  std::array<StkMomAxis, 3> axis;
};

// The kit of the component along axis K with values phi: the equation's current views of L,
// the mass fluxes, GamG and the PISO copies of w, the porosity and the gradients of m.
StkMomKit stkMomKit(Axis K, const StkMomScheme& scheme, const double* phi, const StkGridState& s,
                    const StkSystem& L, StkWorkArrays& w, const AcStkModelArrays& m);
// The convection and diffusion terms of component K in correction form, pass by pass (own
// axis, then the other two in the order X, Y, Z); every residual increment is added in
// absolute value to norm (CurRefTotRes).
void stkMomFaces(Axis K, const StkGridState& s, const StkMomKit& k, double& norm);

// ---- the kit of the finish --------------------------------------------------------------------

// What the finish of component K reads and writes over its solve range lo..hi: a node is live
// where its flag word has a bit of `live`; relaxation Relax (negative: a false time step by
// density·volume·Porous); ApUG divided by the unrelaxed Ap (null when not allocated); the
// residual copied into aux (stAUX MomRes, null when not there).
struct StkMomFinishKit {
  std::array<i32, 3> lo{1, 1, 1}, hi{1, 1, 1};
  i32 live = 0;
  float relax = 1.0f;
  const i32* map = nullptr;
  const double* phi = nullptr;
  const float* rho = nullptr;
  const float* vol = nullptr;
  const float* por = nullptr;  // null: 1
  double* AP = nullptr;
  double* RP = nullptr;
  double* ApUG = nullptr;
  float* aux = nullptr;
};

// The residual measures of the finish: the largest |Rp| and the node where it is first reached
// (index 0 for none), Σ|Rp|, ΣRp, the largest |phi|, and the first node whose Rp is not a number
// (index 0 for none).
struct StkMomFinish {
  double CurMaxRes = 0, CurTotRes = 0, CurSumRes = 0, CurRefMaxCor = 0;
  std::array<i32, 3> at{0, 0, 0};
  std::array<i32, 3> nanAt{0, 0, 0};
};

StkMomFinishKit stkMomFinishKit(Axis K, float relax, const double* phi, const StkGridState& s,
                                const StkSystem& L, StkWorkArrays& w, AcStkModelArrays& m);
// Over the solve range: a node that is not live gets Ap 1e40, Rp 0 and ApUG 0; a live node
// enters the measures, then its Ap is relaxed and its ApUG divided by the unrelaxed Ap.
StkMomFinish stkMomFinishPass(const StkGridState& s, const StkMomFinishKit& k);

}  // namespace hc
