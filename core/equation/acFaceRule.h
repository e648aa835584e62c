// The face term of convection and diffusion, one face at a time, for every grid kind: a face
// with mass flux F (positive from its low side A to its high side B) and conductance D gives
// the two matrix coefficients, the two residual coefficients and the explicit correction of
// the variable's scheme (FVESheme 1..9). The structured cell-centred faces, the staggered
// momentum faces and the cell faces of the unstructured grid all take it; what a grid kind
// supplies is the face data (the gradients, distances and weights of its own geometry).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/case/acScheme.h"

namespace hc {

// What one face gives its two sides: aB the coefficient of A in B's equation, aA that of B in
// A's, rB and rA the residual coefficients, J the explicit correction (B gets +J, A gets −J).
// Side B's residual takes rB·(φA − φB) + J, side A's rA·(φB − φA) − J. For the record of a
// face: factor, the scheme factor of codes 1, 2 and 7 (1 for the others); ratio and psi, the
// gradient ratio and the limiter of a limited scheme (0 for the others).
struct AcFaceCoefs {
  double aB = 0, aA = 0, rB = 0, rA = 0, J = 0;
  double factor = 1, ratio = 0, psi = 0;
};

// The face data the schemes read besides F and D: the gradient component along the face
// normal on each side (read by codes above 2), the difference of the compared values φB − φA,
// the distance dist between the sides, the weight w of the exponential scheme and the limiter
// weights of the upwind side for F >= 0 (qPos) and F < 0 (qNeg).
struct AcFaceData {
  double gA = 0, gB = 0, delta = 0, dist = 0, w = 0.5, qPos = 0.5, qNeg = 0.5;
};

// How the upwind coefficient of side A is formed on a limited face: D + max(−F, 0), or, on
// the cell-centred faces of the structured grid, as the high side's less the flux,
// D + max(F, 0) − F. The two agree but for rounding.
enum class AcUpwindA { Own, FromB };

// The face rule of scheme code for flux F and conductance D. Codes 1, 2 and 7 take the
// scheme's coefficients for the residual and, with IsUPCoefFVE, the upwind ones for the matrix;
// code 7 adds the explicit correction; every other code is a limited scheme: upwind
// coefficients, each residual coefficient lowered by 0.5·|F|·ψ.
template <AcUpwindA Form = AcUpwindA::Own>
[[gnu::always_inline]] inline AcFaceCoefs acFaceRule(std::int32_t code, bool IsUPCoefFVE,
                                                     float beta, double F, double D,
                                                     const AcFaceData& d) {
  AcFaceCoefs f;
  if (code == FVES_UPWIND || code == FVES_POWER || code == FVES_SUPERMAK) {
    const SchemeCoefs s = acSchemeCoefs(code, F, D);
    f.rB = s.aP;
    f.rA = s.aN;
    f.aB = IsUPCoefFVE ? s.uP : s.aP;
    f.aA = IsUPCoefFVE ? s.uN : s.aN;
    f.factor = s.r;
    if (code == FVES_SUPERMAK) f.J = acSchemeExpFlux(F, D, d.gA * d.dist, d.gB * d.dist, d.w);
    return f;
  }
  f.aB = f.rB = D + std::max(F, 0.0);
  if constexpr (Form == AcUpwindA::FromB) {
    f.aA = f.rA = f.aB - F;
  } else {
    f.aA = f.rA = D + std::max(-F, 0.0);
  }
  const bool up = F >= 0.0;
  double r = 0.0;
  if (!(std::abs(d.delta) < 1e-10))
    r = clipto(2.0 * d.dist * (up ? d.gA : d.gB) / (d.delta + 1e-20) - 1.0, -20.0, 20.0);
  f.ratio = r;
  f.psi = acLimiter(code, beta, r, up ? d.qPos : d.qNeg);
  const double K = 0.5 * std::abs(F) * f.psi;
  f.rB -= K;
  f.rA -= K;
  return f;
}

}  // namespace hc
