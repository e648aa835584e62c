/*
 * Computes friction velocities, friction coefficients, Stanton numbers and wall omega from the
 * state of a wall cell. The implicit laws share one capped fixed-point loop, whose step
 * re-evaluates the rough log constant at the current iterate, so roughness and friction settle
 * together. The Stanton routines take a friction coefficient already found and use its square root
 * as the ratio of friction velocity to U, so friction has to be computed before heat.
 */
#include "turbulence/acWallLaw.h"

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

// x_{i+1} = step(x_i) from x0 until the relative change falls below 1e-4 (tested from the
// second evaluation on) or after 40 evaluations; the last value.
template <class F>
float iterate(float x, F&& step) {
  for (int i = 1; i <= 40; ++i) {
    const float next = step(x);
    // An iterate of 0 makes the quotient infinite or NaN, which fails the comparison, so the loop
    // goes on instead of stopping early.
    if (i >= 2 && std::fabs(next / x - 1.0f) < 1e-4f) return next;
    x = next;
  }
  return x;
}

float pow4(float x) {
  const float x2 = x * x;
  return x2 * x2;
}

// At gamma 0 the second exponent is minus infinity, giving weights 1 and 0, the purely viscous
// case. The weights need not add up to 1: at gamma 1 both are 0.368.
AcKaderWeights weights(float gamma) {
  return {std::exp(-gamma), std::exp(-1.0f / gamma)};
}

// The fourth-power rule between the viscous value uv and the log value ul.
float fourth(float uv, float ul) {
  return std::pow(pow4(uv) + pow4(ul), 0.25f);
}

float blend(const AcKaderWeights& w, float uv, float ul) {
  return w.ExpG * uv + w.ExpInvG * ul;
}

bool kaderUast(const AcTurbSettings& t) {
  return t.koUTAU_UAST == 1 || t.koUTAU_UAST == 3;
}
bool kaderUtau(const AcTurbSettings& t) {
  return t.koUTAU_UAST == 2 || t.koUTAU_UAST == 3;
}

// The friction velocities of algorithm 5 (smooth) and 6 (rough, nuHR = nu/HR > 0): E of the
// log law and the Kader blend at u, by ks+ = u/nuHR.
AcWallFriction friction(const AcTurbSettings& t, float U, float k, float nuy, float nuHR,
                        bool rough) {
  const float uv = std::sqrt(U * nuy);
  const float uk = t.CtMU025 * std::sqrt(k);
  const auto kader = [&](float yplus, float u) {
    return rough ? acKaderBlendRough(t, yplus, u / nuHR, 1.0f) : acKaderBlend(yplus, 1.0f);
  };
  AcWallFriction f;
  f.Uast = kaderUast(t) ? blend(kader(uk / nuy, uk), uv, uk) : fourth(uv, uk);
  // Starting from uk = 0 (no turbulence energy) is allowed: y+ is then 0 and the offset 1.001
  // keeps the logarithm above zero.
  f.Utau = iterate(uk, [&](float u) {
    const float yplus = u / nuy;
    const float E = rough ? acWallFuncERough(t, u / nuHR) : t.CtE;
    const float ulog = t.CtKappa * U / std::log(E * yplus + 1.001f);
    return kaderUtau(t) ? blend(kader(yplus, u), uv, ulog) : fourth(uv, ulog);
  });
  return f;
}

// St of algorithm 12 at c = u*/U, with E and P of the wall and the blend weights. The log-layer
// term is the smaller of T_log and the laminar Pr·y+: the larger would be Pr·y+ throughout the
// log layer, the heat transfer of a laminar wall in a turbulent flow.
float stKader(const AcTurbSettings& t, float yplus, float c, float E, float P, float Prt, float Pr,
              const AcKaderWeights& w) {
  const float Tlog = Prt * (std::log(E * yplus + 1.001f) / t.CtKappa + P);
  const float py = Pr * yplus;
  // Near the wall the weights tend to 1 and 0, T+ becomes Pr·y+, and with y+ = Re·c the result is
  // the laminar 1/(Re·Pr).
  const float Tplus = py * w.ExpG + std::min(py, Tlog) * w.ExpInvG;
  return c / Tplus;
}

}  // namespace

float acWallFuncYplusLam(float kappa, float E) {
  float y = 11.0f;
  float ynew = y;
  for (int i = 0; i < 40; ++i) {
    ynew = std::log(E * y) / kappa;
    if (std::fabs(ynew / y - 1.0f) < 1e-4f) break;
    y = ynew;
  }
  return ynew;
}

AcKaderWeights acKaderBlend(float yplus, float Pr) {
  // With Pr 1 and y+ 10, Gamma = 100/51 = 1.96 and the weights are 0.141 and 0.600; at y+ 5 they
  // are 0.786 and 0.016, nearly all viscous.
  return weights(0.01f * pow4(Pr * yplus) / (1.0f + 5.0f * Pr * Pr * Pr * yplus));
}

AcKaderWeights acKaderBlendRough(const AcTurbSettings& t, float yplus, float ksplus, float Pr) {
  // Below ks+ 3.7 the two constants are equal, beta is 1 and the smooth weights result. A smaller
  // E' raises beta, which moves the change to the log branch to a lower y+.
  const float beta = std::exp(t.CtE / acWallFuncERough(t, ksplus) - 1.0f);
  return weights(0.01f * beta * pow4(Pr * yplus) / (1.0f + (5.0f / beta) * Pr * Pr * Pr * yplus));
}

float acWallFuncERough(const AcTurbSettings& t, float ksplus) {
  if (ksplus < 3.7f) return t.CtE;
  const float Er = 29.7f / ksplus;
  if (ksplus > 100.0f) return Er;
  // s runs from about 1.03 at ks+ 3.7 to 0 at 100, so f goes from nearly 0 to 1. A is then r² at
  // the lower end, giving back E, and 1 at the upper end, giving Er, so the three ranges join
  // without a visible jump.
  const float s = 0.02248f * (100.0f - ksplus) * std::pow(ksplus, -0.564f);
  const float f = 1.0f - 3.0f * s * s + 2.0f * s * s * s;
  const float r = Er / t.CtE;
  const float A = f + (1.0f - f) * r * r;
  return Er / std::sqrt(A);
}

float acWallFuncPJ(float Pr, float Prt) {
  const float r = Pr / Prt;
  return 9.24f * (std::pow(r, 0.75f) - 1.0f) * (1.0f + 0.28f * std::exp(-0.007f * r));
}

float acWallFuncPS(float Pr, float Prt) {
  const float r = Pr / Prt;
  return 9.0f * (r - 1.0f) * std::pow(r, -0.25f);
}

float acWallFuncPRough(const AcTurbSettings& t, float Er, float P, float Pr) {
  // For Er = E the ratio is 1, the first term vanishes and P comes back unchanged. The fabs keeps
  // pow from a negative base, which would give NaN.
  const float ratio = t.CtE / Er;
  return 3.15f * std::pow(Pr, 0.695f) * std::pow(std::fabs(ratio - 1.0f) / t.CtE, 0.359f) +
         std::pow(ratio, -0.6f) * P;
}

AcWallFriction acWallFuncUtau(const AcTurbSettings& t, float U, float k, float nuy) {
  return friction(t, U, k, nuy, 1.0f, false);
}

AcWallFriction acWallFuncUtauRough(const AcTurbSettings& t, float U, float k, float nuy,
                                   float nuHR) {
  return friction(t, U, k, nuy, nuHR, true);
}

float acWallFuncCfLog(const AcTurbSettings& t, float Re, bool IsRough, float hru) {
  // The limit matches the laminar CF = 1/Re at Re 0.01 and keeps Re = 0 out of the starting value
  // 1/sqrt(Re).
  if (Re < 0.01f) return 100.0f;
  const float c = iterate(1.0f / std::sqrt(Re), [&](float c) {
    const float E = IsRough ? acWallFuncERough(t, hru * c) : t.CtE;
    return t.CtKappa / std::log(E * Re * c + 1.001f);
  });
  return c * c;
}

float acSpaldingUplus(const AcTurbSettings& t, float Re, bool IsRough, float hru) {
  const float kappa = t.CtKappa;
  // The start stands for u+ = 20, since u_tau/U = kappa/x. Roughness therefore enters as
  // hru·kappa/x, which is ks+.
  const float x = iterate(kappa / 0.05f, [&](float x) {
    const float E = IsRough ? acWallFuncERough(t, hru * kappa / x) : t.CtE;
    if (Re > 400.0f) return (1.0f + std::log(E * kappa * Re / x + 1.01f)) / (1.0f + 1.0f / x);
    const float ke = kappa / E;
    const float x2 = x * x;
    // h stops at the cubic term because it is the derivative of the law's bracket, which goes one
    // order further. The quartic term comes back in the denominator, the derivative of x² +
    // x·bracket - kappa²·Re.
    const float h = ke * (std::exp(x) - 1.0f - x - 0.5f * x2 - 0.1666667f * x2 * x);
    return ((h + 1.0f) * x2 + kappa * kappa * Re) /
           (2.0f * x + (x + 1.0f) * h - 0.04166667f * ke * x2 * x2);
  });
  const float r = kappa / x;
  return r * r;
}

float acWallFuncCfLS(const AcTurbSettings& t, float ytil, float Re, bool IsRough, float hrk) {
  const float Estar =
      IsRough ? acWallFuncERough(t, t.CtMU025 * hrk) * t.CtMU025 : t.CtE * t.CtMU025;
  return t.CtKappa * t.CtMU025 * ytil / ((Re + 1e-20f) * std::log(Estar * ytil + 1.001f));
}

float acWallFuncStS(const AcTurbSettings& t, float Re, float CF, float Pr, float Prt, bool IsRough,
                    float hru) {
  const float c = std::sqrt(CF);
  float P = acWallFuncPS(Pr, Prt);
  if (IsRough) P = acWallFuncPRough(t, acWallFuncERough(t, hru * c), P, Pr);
  const float d = P * c + 1.0f;
  // P is negative for Pr below Prt and can drive d to zero or beyond: Pr 0.02, Prt 0.9 and c 0.05
  // give P = -22.8 and d = -0.14. The laminar value then replaces the quotient.
  if (d < 0.02f) return 1.0f / (Re * Pr);
  return CF / (d * Prt);
}

float acWallFuncStLS(const AcTurbSettings& t, float ytil, float Re, float CF, float Pr, float Prt,
                     bool IsRough, float hrk) {
  float P = acWallFuncPJ(Pr, Prt);
  if (IsRough) P = acWallFuncPRough(t, acWallFuncERough(t, t.CtMU025 * hrk), P, Pr);
  const float a = P / t.CtMU025;
  // CF·Re/ytil divided by CtMU025 equals CF·U/u*, which takes the place of sqrt(CF) in
  // acWallFuncStS.
  const float d = a * CF * Re / ytil + 1.0f;
  if (d < 0.02f) return 1.0f / (Re * Pr);
  return CF / Prt / d;
}

float acWallFuncStKader(const AcTurbSettings& t, float Re, float CFast, float Pr, float Prt) {
  const float c = std::sqrt(CFast);
  const float yplus = Re * c;
  return stKader(t, yplus, c, t.CtE, acWallFuncPJ(Pr, Prt), Prt, Pr, acKaderBlend(yplus, Pr));
}

float acWallFuncStKaderRough(const AcTurbSettings& t, float Re, float CFast, float Pr, float Prt,
                             float hru) {
  const float c = std::sqrt(CFast);
  const float yplus = Re * c;
  const float ksplus = hru * c;
  const float Er = acWallFuncERough(t, ksplus);
  const float P = acWallFuncPRough(t, Er, acWallFuncPJ(Pr, Prt), Pr);
  return stKader(t, yplus, c, Er, P, Prt, Pr, acKaderBlendRough(t, yplus, ksplus, Pr));
}

float acOmegaWallValue(const AcTurbState& s, std::int32_t IWallRec, float nu) {
  const AcTurbSettings& t = s.set;
  const TWallTur& w = s.WALLTUR[static_cast<std::size_t>(IWallRec - 1)];
  const float ua = w.Uast;
  const float yplus = ua * w.Dist / nu;
  const float wv = 6.0f / (t.CtMU * yplus * yplus);
  const float ksplus = w.HR * ua / nu;
  // The caps meet at their limits: (50/1)² = 2500 at ks+ 1, and (50/25)² = 100/25 = 4 at ks+ 25.
  float cap = 2500.0f;
  if (w.IsRough != 0 && ksplus > 25.0f) {
    cap = 100.0f / ksplus;
  } else if (w.IsRough != 0 && ksplus > 1.0f) {
    const float r = 50.0f / ksplus;
    cap = r * r;
  }
  // std::min would return a NaN first argument, so that case takes the cap explicitly.
  const float wplus = std::isnan(wv) ? cap : std::min(wv, cap);
  const float a = wplus * ua * ua / nu;
  const float b = ua / (t.CtMU05 * t.CtKappa * w.Dist);
  return std::sqrt(a * a + b * b);
}

}  // namespace hc
