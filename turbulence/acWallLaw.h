// The wall laws the turbulence models share: friction velocities and friction coefficients of
// the log law and Spalding's law, the Stanton numbers of the thermal wall functions, Kader's
// blending, the log-law constant of a rough wall and omega at the wall. Every routine is a pure
// single-precision function of its arguments and the shared constants of the framework
// (CtKappa, CtE, CtMU and its powers, koUTAU_UAST); nothing allocates.
//
// Roles of the arguments: U the cell's speed along the wall, y its wall distance, nu the
// kinematic viscosity, k the turbulence energy, Re = U·y/nu, Pr the molecular and Prt the
// turbulent Prandtl (Schmidt) number, HR the roughness height. CF = (u_tau/U)^2; St is a
// Stanton number.
//
// The iterations stop when |x_new/x_old - 1| < 1e-4, tested from the second evaluation on, or
// after 40 evaluations; the last value is the result.
#pragma once

#include <cstdint>

#include "turbulence/acTurbState.h"

namespace hc {

// The y+ at which the linear law y+ and the log law ln(E·y+)/kappa meet: from y = 11,
// y = ln(E·y)/kappa repeated at most 40 times, until |y_new/y - 1| < 1e-4; the last y_new
// (11.12 with kappa 0.41 and E 8.6).
float acWallFuncYplusLam(float kappa, float E);

// Kader's blending weights exp(-Gamma) and exp(-1/Gamma).
struct AcKaderWeights {
  float ExpG = 1, ExpInvG = 0;
};
// Gamma = 0.01·(Pr·y+)^4/(1 + 5·Pr^3·y+).
AcKaderWeights acKaderBlend(float yplus, float Pr);
// With the roughness factor beta = exp(E/E'(ks+) - 1): Gamma = 0.01·beta·(Pr·y+)^4/(1 +
// (5/beta)·Pr^3·y+).
AcKaderWeights acKaderBlendRough(const AcTurbSettings& t, float yplus, float ksplus, float Pr);

// E' of a rough wall at ks+ = HR·u_tau/nu: E below 3.7 (smooth), 29.7/ks+ above 100 (fully
// rough), a blend of the two between.
float acWallFuncERough(const AcTurbSettings& t, float ksplus);

// Jayatilleke's P, Spalding's P and the P of a rough wall with log-law constant Er.
float acWallFuncPJ(float Pr, float Prt);
float acWallFuncPS(float Pr, float Prt);
float acWallFuncPRough(const AcTurbSettings& t, float Er, float P, float Pr);

// The friction velocity u_tau and the k-based one u* of the k-omega family.
struct AcWallFriction {
  float Utau = 0, Uast = 0;
};
// A smooth wall, from U, k and nu/y; koUTAU_UAST chooses Kader's blend (1, 3: u*; 2, 3: u_tau)
// or the fourth-power rule between the viscous and the log values.
AcWallFriction acWallFuncUtau(const AcTurbSettings& t, float U, float k, float nuy);
// A rough wall, with nu/HR besides: E'(ks+) in the log law and the rough Kader blend.
AcWallFriction acWallFuncUtauRough(const AcTurbSettings& t, float U, float k, float nuy,
                                   float nuHR);

// CF of the log law at Re (100 below Re 0.01); hru = HR·U/nu of a rough wall.
float acWallFuncCfLog(const AcTurbSettings& t, float Re, bool IsRough, float hru);
// CF of Spalding's law at Re: Newton's steps on x = kappa·u+ of the law with the terms up to
// the fourth order (Re <= 400), the log law with the offset 1.01 above.
float acSpaldingUplus(const AcTurbSettings& t, float Re, bool IsRough, float hru);
// CF of the k-based log law at y~ = sqrt(k)·y/nu; hrk = HR·sqrt(k)/nu.
float acWallFuncCfLS(const AcTurbSettings& t, float ytil, float Re, bool IsRough, float hrk);

// St with Spalding's P.
float acWallFuncStS(const AcTurbSettings& t, float Re, float CF, float Pr, float Prt, bool IsRough,
                    float hru);
// St of the k-based thermal law with Jayatilleke's P.
float acWallFuncStLS(const AcTurbSettings& t, float ytil, float Re, float CF, float Pr, float Prt,
                     bool IsRough, float hrk);
// St with Kader's blending from CFast = (u*/U)^2, smooth and rough.
float acWallFuncStKader(const AcTurbSettings& t, float Re, float CFast, float Pr, float Prt);
float acWallFuncStKaderRough(const AcTurbSettings& t, float Re, float CFast, float Pr, float Prt,
                             float hru);

// Omega at the wall of record IWallRec (1-based) from its Uast, Dist, IsRough and HR.
float acOmegaWallValue(const AcTurbState& s, std::int32_t IWallRec, float nu);

}  // namespace hc
