// The face questions of every convection term, on both grid kinds: the convection-diffusion
// coefficients of a variable's scheme, the limiter of a TVD scheme, the explicit correction of
// the exponential scheme and the fraction of a face that belongs to a phase; with them the
// Wilke mixing coefficients of a gas mixture and the sweep and save-time tests of the loops.
//
// The per-face functions are inline and allocate nothing: the assembly calls them once per
// face, variable and sweep inside its face loops. What they read of the shared state (the
// variable's scheme code `FVESheme`, the special datum `BetaFVES`, the sweep counter, the
// turbulence delay) the caller passes in, looked up once before its loop.
//
// Scheme arithmetic is double precision; the face fraction, the side of a free surface, the
// Wilke coefficients and the ramp factor are single precision, as the fields they serve.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "core/base/acKernel.h"

namespace hc {

// Scheme codes of a variable (`FVESheme`), by the names the case language gives them.
inline constexpr std::int32_t FVES_UPWIND = 1;
inline constexpr std::int32_t FVES_POWER = 2;
inline constexpr std::int32_t FVES_QUICK = 3;
inline constexpr std::int32_t FVES_SUPERBEE = 4;
inline constexpr std::int32_t FVES_MUSCL = 5;
inline constexpr std::int32_t FVES_GAMMA = 6;
inline constexpr std::int32_t FVES_SUPERMAK = 7;  // exponential scheme
inline constexpr std::int32_t FVES_BoundCD = 8;
inline constexpr std::int32_t FVES_TrueCD = 9;

// Blending bound of the GAMMA and BoundCD limiters when the case gives no `BetaFVES`.
inline constexpr float kBetaFVESDefault = 0.1f;

// Coefficients of one face. The flux F points from the face's side P to its side N: aN is the
// coefficient of N in P's equation, aP that of P in N's equation, so the face carries
// aP·φP − aN·φN from P to N. uP, uN are the same for pure upwinding; r is the scheme factor
// A(|Pe|) that multiplies the conductance.
struct SchemeCoefs {
  double aP = 0, aN = 0, uP = 0, uN = 0, r = 1;
};

// Coefficients of the power-law pair alone.
struct PowerPair {
  double a1 = 0, a2 = 0;
};

// Coefficients of the face with convective flux F and diffusion conductance D for scheme
// FVESheme: upwind for code 1, the exponential scheme for code 7, the power law for every
// other code.
inline SchemeCoefs acSchemeCoefs(std::int32_t FVESheme, double F, double D) {
  SchemeCoefs c;
  if (std::fabs(F) < 1e-30) {
    c.aP = c.aN = c.uP = c.uN = D;
    return c;
  }
  const double Fp = F > 0.0 ? F : 0.0;   // max(F, 0)
  const double Fn = F < 0.0 ? -F : 0.0;  // max(-F, 0)
  c.uP = D + Fp;
  c.uN = c.uP - F;
  if (FVESheme == FVES_UPWIND) {
    c.aP = c.uP;
    c.aN = c.uN;
    return c;
  }
  const double Pe = std::fabs(F) / (D + 1e-40);
  const bool cutoff = FVESheme == FVES_SUPERMAK ? Pe >= 100.0 : Pe > 10.0;
  if (cutoff) {
    c.r = 0.0;
    c.aP = Fp;
    c.aN = Fn;
    return c;
  }
  if (FVESheme == FVES_SUPERMAK) {
    if (!(Pe < 1e-5)) c.r = Pe / (std::exp(Pe) - 1.0);
  } else {
    const double t = 1.0 - Pe / 10.0;  // (1 - Pe/10)^5, also when Pe is not a number
    const double t2 = t * t;
    c.r = t2 * t2 * t;
  }
  c.aP = D * c.r + Fp;
  c.aN = c.aP - F;
  return c;
}

// Explicit correction term of the exponential scheme for the face with flux F and conductance
// D between the values φa and φb, w the face's interpolation weight.
inline double acSchemeExpFlux(double F, double D, double phia, double phib, double w) {
  const double P = F / (D + 1e-20);
  double d, a;
  if (P > 100.0) {
    d = w - 1.0 / P;
    a = 0.0;
  } else if (P < -100.0) {
    d = w - 1.0 - 1.0 / P;
    a = std::fabs(F);
  } else if (std::fabs(P) < 1e-5) {
    d = w - 0.5;
    a = D;
  } else {
    const double e = P / (std::exp(P) - 1.0);
    d = w - (1.0 - e) / P;
    a = D * e;
  }
  return (F * phia + (phia - phib) * a) * d;
}

// v clipped to lo..hi; a NaN stays NaN.
template <class T>
inline T clipto(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Limiter ψ of scheme FVESheme for the gradient ratio r and the upwind-side weight w; beta is
// `BetaFVES`. On a uniform grid (w = 0.5) codes 3, 4 and 5 are the classical QUICK (3 + r)/4,
// SUPERBEE and MUSCL limiters; every code without a limiter gives 2(1 − w), central
// differences. A ratio that is not a number (both differences zero) gives 2 for QUICK, SUPERBEE
// and MUSCL, 0 (upwind) for GAMMA and BoundCD.
inline double acLimiter(std::int32_t FVESheme, float beta, double r, double w) {
  const double c = 2.0 * (1.0 - w);
  const bool nan = std::isnan(r);
  switch (FVESheme) {
    case FVES_QUICK:
      if (nan) return 2.0;
      return clipto(c * (1.0 - 0.5 * w + 0.5 * w * r), 0.0, 2.0);
    case FVES_SUPERBEE:
      if (nan) return 2.0;
      return std::max(std::min(2.0 * r, c), std::max(std::min(c * r, 2.0), 0.0));
    case FVES_MUSCL:
      if (nan) return 2.0;
      return clipto(std::min(2.0 * r, (1.0 + r) * (1.0 - w)), 0.0, 2.0);
    case FVES_GAMMA:
    case FVES_BoundCD: {
      const double x = r / (r + 1.0);  // NaN for a NaN ratio: no branch below is taken
      if (x >= beta && x < 1.0) return c;
      if (x > 0.0 && x < beta) {
        const double xb = x / beta;
        return FVESheme == FVES_GAMMA ? xb * c : c * ((1.0 - xb) * r + xb);
      }
      return 0.0;
    }
    default:
      return c;
  }
}

// The power-law pair of the face with flux F and conductance D: (aP, aN) of the power law.
inline PowerPair acSchemePowerPair(double F, double D) {
  const SchemeCoefs c = acSchemeCoefs(FVES_POWER, F, D);
  return {c.aP, c.aN};
}

// Fraction of a face that belongs to a phase, from the fractions f1 and f2 of its two cells.
// Flow: the fraction of the cell that is not full (the mean when neither is); Struct: one minus
// the fraction of the cell that is not empty (the mean when neither is); All the whole face.
// The result is clipped to 0..1.
inline float acFaceFraction(AcPhaseMode mode, float f1, float f2) {
  float v;
  if (mode == AcPhaseMode::Flow) {
    v = f2 >= 0.999f ? f1 : (f1 >= 0.999f ? f2 : (f1 + f2) / 2.0f);
  } else if (mode == AcPhaseMode::Struct) {
    const float m = f2 <= 0.001f ? f1 : (f1 <= 0.001f ? f2 : (f1 + f2) / 2.0f);
    v = 1.0f - m;
  } else {
    v = 1.0f;
  }
  return clipto(v, 0.0f, 1.0f);
}

// Side of the free surface of a cell with volume fraction f: −1 below 0.4999, +1 above 0.5001,
// 0 between them (and for a NaN).
inline std::int32_t acVofSide(float f) {
  if (f < 0.4999f) return -1;
  if (f > 0.5001f) return 1;
  return 0;
}

// Wilke's mixing coefficients of a gas mixture of at most kWilkeMax components.
inline constexpr int kWilkeMax = 8;

// Phi(a, b), a and b from 1, stored column by column as the mixture routines index it.
struct WilkeMatrix {
  float v[kWilkeMax][kWilkeMax] = {};  // v[b - 1][a - 1] = Phi(a, b)
  float& operator()(int a, int b) { return v[b - 1][a - 1]; }
  float operator()(int a, int b) const { return v[b - 1][a - 1]; }
};

// Fills Phi(a, b) for a, b = 1..n from the component viscosities mu and molar masses M (n =
// M.size(), at most kWilkeMax; mu holds at least n values): 1 on the diagonal, else
// s·[1 + (mu_a/mu_b)^(1/2)·(M_b/M_a)^(1/4)]² / (8·(1 + M_a/M_b))^(1/2). Elements beyond n keep
// their values. std::invalid_argument when n or mu break these bounds.
void acWilkeCoefs(std::span<const float> M, std::span<const float> mu, WilkeMatrix& Phi, float s);

// The save-time test of the loops: results are due when Time has reached the next results-save
// time within a tenth of the time step, in every sweep of a steady run, and on a stop request
// with final save.
bool acIsSaveTime(double Time, double dTime, double NextSaveTime, bool isSteady,
                  bool IsStopCommand);

// What the turbulence sweep tests read: the sweep counter and the turbulence settings.
struct TurbSweepState {
  std::int32_t iSweep = 1;
  std::int32_t TurbModel = 0;
  std::int32_t SweepBeforeKE = 0;  // sweeps before a transport model gives the viscosity
  std::int32_t NoSmoSweepKE = 0;   // length of the start-up ramp after them
};

// True once the sweep counter is past the delay and the model is a transport model.
bool acTurbTransportActive(const TurbSweepState& t);
// True from the second sweep on, or in every sweep without a delay.
bool acTurbUpdateAllowed(const TurbSweepState& t);
// True once the sweep counter is past the delay.
bool acTurbIsActive(const TurbSweepState& t);
// True up to the end of the ramp.
bool acTurbInRamp(const TurbSweepState& t);
// True in sweep 2 of a run with a delay.
bool acTurbSecondSweep(const TurbSweepState& t);
// True while the sweep counter lies in [delay, delay + ramp], with f the ramp's progress
// (i − delay)/ramp clipped to 0..1 (1 for a ramp of length 0 or a quotient that is not a
// number); false outside, with f = 1.
bool acTurbRampFactor(const TurbSweepState& t, float& f);

}  // namespace hc
