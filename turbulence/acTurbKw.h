// The k-omega family (TurbModel 5, 6 and 9): the constants the three models share and the
// per-cell values of Wilcox's low-Reynolds k-omega model, the damping functions of Re_T, the
// turbulence length and viscosity, and the update of a wall record from the wall laws.
#pragma once

#include <array>
#include <cstdint>

#include "turbulence/acTurbState.h"

namespace hc {

// The constant block of the family (no keys): each pair the inner (first) and the outer
// (second) set; k-omega sets the first and 0 in the second.
struct AcTurbKwConstants {
  std::array<float, 2> CtSigmaK{2.0f, 0.0f}, CtSigmaOM{2.0f, 0.0f};
  std::array<float, 2> CtOmega1{0.5556f, 0.0f}, CtOmega2{0.075f, 0.0f};
};

// The length guard on omega: structured grid 1e-20, octree 1e-40.
inline constexpr double kKwGuardSt = 1e-20, kKwGuardUs = 1e-40;

// Re_T = k / ((omega + 1e-20) nu), in single precision.
float acTurbKwRetn(double k, double om, float nu);

// alpha* = (0.024 + Re_T/6) / (1 + Re_T/6).
float acTurbKwAlphaStar(float ReT);

// The factor f of beta* = CtMU f: (0.2667 + (Re_T/8)^4) / (1 + (Re_T/8)^4) up to Re_T 100,
// exactly 1 above.
float acTurbKwBetaStarFactor(float ReT);

// alpha = CtOmega1 (0.111 + Re_T/2.95) / (1 + Re_T/2.95).
float acTurbKwAlpha(float CtOmega1, float ReT);

// The turbulence length l = alpha* sqrt(k) / ((omega + guard) CtMU^(1/4)), a NaN or a value
// above CtMAXLENTUR taken as CtMAXLENTUR, and nu_t = CtMU^(1/4) sqrt(k) l.
struct AcTurbKwNuT {
  float nut = 0, L = 0;
};
AcTurbKwNuT acTurbKwNuTurValue(const AcTurbSettings& t, double k, double om, float ReT,
                               double guard);

// The update of one wall record from its cell's k, nu and rho (acTurbLimitREU applied before):
// REU, u_tau and u* from the smooth or the rough wall law, Uast, YPLUS, CF, CFast and
// DViscWall = rho nu' max(CF REU, 1), nu' = nu + 1e-20.
void acTurbKwWallRecord(const AcTurbSettings& t, TWallTur& r, float k, float nu, float rho);

}  // namespace hc
