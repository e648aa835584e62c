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
#include <cmath>
#include <cstdint>

#include "core/acScheme.h"

namespace hc {

struct HcContext;

void stkAssembleMomX(HcContext& c);
void stkAssembleMomY(HcContext& c);
void stkAssembleMomZ(HcContext& c);

void stkMomCoefResX(HcContext& c);
void stkMomCoefResY(HcContext& c);
void stkMomCoefResZ(HcContext& c);

// GamG of the flow CVs: the laminar viscosity, plus the turbulent part when a turbulence model
// is on and the current variable has LTurb; 0 in every other CV.
void stkCalcGamVel(HcContext& c);
// The per-CV values at the current CV: RhoG·NuG, and GamG + RhoG·NuTur/(sigma + 1e-20).
float stkGamVelLam(const HcContext& c);
float stkGamVelTurb(const HcContext& c, float sigma);

// What one momentum face gives the velocity nodes on its two sides, A (low) and B (high), the
// flux F running from A to B: aB the coefficient of A in B's equation, aA that of B in A's, rB
// and rA the residual coefficients, J the explicit correction (B gets +J, A gets -J).
struct StkMomFace {
  double aB = 0, aA = 0, rB = 0, rA = 0, J = 0;
};

// The face data the schemes read besides F and D: the gradient component along the face
// normal on each side, the difference of the compared values phiB - phiA, the distance dist
// between the sides, the weight w of the exponential scheme and the limiter weights of the
// upwind side for F >= 0 (qPos) and F < 0 (qNeg).
struct StkMomFaceData {
  double gA = 0, gB = 0, delta = 0, dist = 0, w = 0.5, qPos = 0.5, qNeg = 0.5;
};

// The face rule of scheme code (FVESheme 1..9) for flux F and conductance D. Codes 1 and 2 and
// 7 take the scheme's coefficients for the residual and, with IsUPCoefFVE, the upwind ones for
// the matrix; code 7 adds the explicit correction; every other code is a limited scheme: upwind
// coefficients, each residual coefficient lowered by 0.5|F|psi.
inline StkMomFace stkMomFaceRule(std::int32_t code, bool IsUPCoefFVE, float beta, double F,
                                 double D, const StkMomFaceData& d) {
  StkMomFace f;
  if (code == FVES_UPWIND || code == FVES_POWER || code == FVES_SUPERMAK) {
    const SchemeCoefs s = acSchemeCoefs(code, F, D);
    f.rB = s.aP;
    f.rA = s.aN;
    f.aB = IsUPCoefFVE ? s.uP : s.aP;
    f.aA = IsUPCoefFVE ? s.uN : s.aN;
    if (code == FVES_SUPERMAK) f.J = acSchemeExpFlux(F, D, d.gA * d.dist, d.gB * d.dist, d.w);
    return f;
  }
  f.aB = f.rB = D + std::max(F, 0.0);
  f.aA = f.rA = D + std::max(-F, 0.0);
  const bool up = F >= 0.0;
  double r = 0.0;
  if (!(std::abs(d.delta) < 1e-10))
    r = clipto(2.0 * d.dist * (up ? d.gA : d.gB) / (d.delta + 1e-20) - 1.0, -20.0, 20.0);
  const double K = 0.5 * std::abs(F) * acLimiter(code, beta, r, up ? d.qPos : d.qNeg);
  f.rB -= K;
  f.rA -= K;
  return f;
}

}  // namespace hc
