/*
 * Computes tube-flow friction factors and Nusselt numbers, properties of water and steam along the
 * saturation line, and properties of steam, air and hydrogen as ideal gases. The saturation fits
 * are tables of polynomial pieces: a wrapper bundles a table with its scale and end values, and
 * eval picks the piece for the temperature. Pressure-based lookups first turn pressure into
 * saturation temperature. The gas functions take a TbGasState and write through a reference, a
 * common signature that lets atPoint adapt the hydrogen ones to the property fill, where prpBindH2
 * finds them by name. Nothing is kept between calls, so they may come in any order.
 */
#include "tbsm/tbProps.h"

#include <array>
#include <cctype>
#include <cmath>

#include "core/base/acContext.h"
#include "ftools/atString.h"

namespace hc {

// ---- tube flow ---------------------------------------------------------------------------------

float tbFrictionTurb(float Re) {
  // g passes through zero near Re = 8, so Re has to be well into the turbulent range;
  // tbFrictionTube calls this only from 4000 up. There g = 4.916 and the factor is 0.0414.
  const float g = 1.82f * std::log10(Re) - 1.64f;
  return 1.0f / (g * g);
}

float tbFrictionTube(float Re) {
  // Holds the laminar law at its Re = 1 value, so a flow at rest does not divide by zero.
  if (Re <= 1.0f) return 64.0f;
  if (Re <= 2000.0f) return 64.0f / Re;
  if (Re >= 4000.0f) return tbFrictionTurb(Re);
  // The straight line joins both laws without a jump: 64/2000 = 0.032 at its foot, and 0.032 +
  // 4.6914292e-6 * 2000 = 0.04138 at Re = 4000, the value of tbFrictionTurb there. A change to
  // either law needs a new slope.
  return 0.032f + 4.6914292e-6f * (Re - 2000.0f);
}

float tbNuTube(float Re, float Pr, float C) {
  if (Re <= 2000.0f) return 4.0f;
  if (Re >= 3800.0f) return C * std::pow(Re, 0.8f) * std::pow(Pr, 0.4f);
  // 730.8478 is 3800^0.8, so the bracket is the turbulent value at Re = 3800 less the laminar 4,
  // and the ramp meets both neighbours.
  return 4.0f + (Re - 2000.0f) / 1800.0f * (730.8478f * C * std::pow(Pr, 0.4f) - 4.0f);
}

namespace {

// The friction Nusselt number turbulent from Re `turb` (3800 or 4000), 1 + 900/turb written
// as `k`.
float nuFriction(float Re, float Pr, float turb, float k) {
  if (Re <= 2000.0f) return 4.0f;
  const float f8 = tbFrictionTube(Re) / 8.0f, s = std::sqrt(f8);
  // The Prandtl correction: zero at Pr = 1 and negative below it.
  const float Q = 12.7f * s * (std::pow(Pr, 0.6666667f) - 1.0f);
  if (Re >= turb) return f8 * Re * Pr / (1.0f + 900.0f / Re + Q);
  // Only the explicit Re is frozen at turb here; f8 and Q still follow the actual Re. At Re = turb
  // the weight is 1 and k equals 1 + 900/turb, so the ramp ends on the turbulent formula.
  return 4.0f + (Re - 2000.0f) / (turb - 2000.0f) * (turb * f8 * Pr / (k + Q) - 4.0f);
}

}  // namespace

float tbNuFriction(float Re, float Pr) {
  // 1.2368422 is 1 + 900/3800; the two arguments have to change together.
  return nuFriction(Re, Pr, 3800.0f, 1.2368422f);
}

float tbNuFriction4000(float Re, float Pr) {
  return nuFriction(Re, Pr, 4000.0f, 1.225f);
}

// ---- the saturation line -----------------------------------------------------------------------

namespace {

// IAPWS-IF97, region 4.
constexpr double n1 = 0.11670521452767e4, n2 = -0.72421316703206e6, n3 = -0.17073846940092e2,
                 n4 = 0.12020824702470e5, n5 = -0.32325550322333e7, n6 = 0.14915108613530e2,
                 n7 = -0.48232657361591e4, n8 = 0.40511340542057e6, n9 = -0.23855557567849,
                 n10 = 0.65017534844798e3;

}  // namespace

float wsPsat(float t) {
  const double T = static_cast<double>(t) + 273.15;
  // th has a pole at T = n10, about 650 K, so t must stay below it.
  const double th = T + n9 / (T - n10);
  const double A = th * th + n1 * th + n2, B = n3 * th * th + n4 * th + n5,
               C = n6 * th * th + n7 * th + n8;
  // The root of A p^2 + B p + C = 0, written with C on top. p is the fourth root of the pressure
  // in MPa, hence the fourth power and the 1e6 to give Pa.
  const double p = 2.0 * C / (-B + std::sqrt(B * B - 4.0 * A * C));
  return static_cast<float>(p * p * p * p * 1e6);
}

float wsTsat(float P) {
  // The inverse of wsPsat: the same relation is solved for th (here D) with the fourth root of the
  // pressure in MPa known.
  const double b = std::pow(static_cast<double>(P) / 1e6, 0.25);
  const double E = b * b + n3 * b + n6, F = n1 * b * b + n4 * b + n7, G = n2 * b * b + n5 * b + n8;
  const double D = 2.0 * G / (-F - std::sqrt(F * F - 4.0 * E * G));
  // Undoes th = T + n9 / (T - n10), which is a quadratic in T. The smaller root is taken because
  // the other lies next to n10, beyond the saturation line.
  const double T = (n10 + D - std::sqrt((n10 + D) * (n10 + D) - 4.0 * (n9 + n10 * D))) / 2.0;
  return static_cast<float>(T - 273.15);
}

float wsSurfTension(float t) {
  // tau is the relative distance from 647.15 K and reaches zero at t = 374. Above that pow would
  // get a negative base and return NaN, so t must not exceed it.
  const float tau = (647.15f - (273.15f + t)) / 647.15f;
  return 0.2356f * std::pow(tau, 1.256f) * (1.0f - 0.625f * tau);
}

// ---- the fits ----------------------------------------------------------------------------------

namespace {

// A piece of a fit: from lo (held) to hi (not held, but by the top piece), the coefficients of
// t^0, t^1, ...
struct Piece {
  float lo, hi;
  std::array<double, 8> c;
  // The number of coefficients in use; the rest of c is zero-filled and not read.
  int n;
};

// A fit: its pieces in ascending order, the scale of the polynomials, whether the polynomial
// is the reciprocal of the value, and the values above the top and elsewhere.
struct Fit {
  // A view only: the tables it points to are constants that outlive any Fit.
  std::span<const Piece> pieces;
  double scale;
  // When set, eval returns 1 / polynomial and ignores scale.
  bool reciprocal;
  float high, low;
};

// In double: the high pieces cancel terms of 1e4 to a value of 1e2, which single precision
// would leave some 1e-5 off the polynomial.
double poly(const Piece& p, float t) {
  // Horner's scheme from the highest coefficient down, so n must be at least 1. For {2502, -2.416}
  // at t = 50: -2.416 * 50 + 2502 = 2381.2.
  double v = p.c[static_cast<std::size_t>(p.n - 1)];
  for (int i = p.n - 2; i >= 0; --i) v = v * t + p.c[static_cast<std::size_t>(i)];
  return v;
}

float eval(const Fit& f, float t) {
  const Piece& top = f.pieces.back();
  // Strictly above, so t equal to the top bound still uses the top polynomial.
  if (t > top.hi) return f.high;
  for (const Piece& p : f.pieces)
    if (t >= p.lo && (t < p.hi || (&p == &top && t <= p.hi))) {
      const double v = poly(p, t);
      return static_cast<float>(f.reciprocal ? 1.0 / v : f.scale * v);
    }
  // Reached below the first piece, and also for a NaN, which fails every comparison above.
  return f.low;
}

constexpr Piece kLiqEnthalpy[] = {
    {10, 370, {-14.29, 5.291, -0.02254, 1.801e-4, -6.06e-7, 7.573e-10}, 6}};
constexpr Piece kLatentHeat[] = {
    {0, 100, {2502, -2.416}, 2},
    {100, 300, {2571, -3.833, 0.01058, -3.583e-5}, 4},
    {300, 370, {9347, -17.5, -0.03492, -3.228e-4, 6.899e-7, 1.999e-9, 4.292e-12, -2.013e-14}, 8}};
constexpr Piece kLiqDensity[] = {{0, 90, {1000, 0.02615, -0.006154, 1.77e-5}, 4},
                                 {90, 300, {1031, -0.7385, 7.64e-4, -6.091e-6}, 4},
                                 {300, 370, {7358, -54.83, 0.1232, 4.274e-5, -3.01e-7}, 5}};
constexpr Piece kLiqViscosity[] = {
    {0, 90, {1752, -54.78, 1.107, -0.01421, 1.019e-4, -3.048e-7}, 6},
    {90, 190, {884.7, -10.01, 0.04263, 4.444e-5, -9.07e-7, 2.016e-9}, 6},
    {190, 300, {507, -3.526, 0.01087, -1.248e-5}, 4},
    {300,
     370,
     {336, -0.4413, -0.001328, -1.091e-5, 2.145e-8, 7.163e-11, 1.349e-13, -6.596e-16},
     8}};
constexpr Piece kLiqConductivity[] = {{0, 90, {0.5604, 0.001978, -7.979e-6, 3.271e-9}, 4},
                                      {90, 300, {0.5846, 0.0015, -5.494e-6}, 3},
                                      {300, 360, {0.7096, 7.381e-4, -4.263e-6}, 3}};
constexpr Piece kLiqCp[] = {
    {0, 50, {4.212, -0.002379, 4.864e-5, -3.225e-7}, 4},
    {50, 270, {4.083, 0.002415, -1.875e-5, 8.578e-8}, 4},
    {270, 350, {-48.82, 0.6411, -0.002567, 3.454e-6}, 4},
    {350,
     370,
     {-2318, 18.14, -0.02404, -2.134e-5, -6.053e-8, 2.552e-10, -1.773e-12, 4.141e-15},
     8}};
// Specific volume, which eval inverts to a density: at t = 100 the piece starting there gives
// 13.91 - 19.18 + 6.944 = 1.674, so 0.597 kg/m3.
constexpr Piece kVapVolume[] = {
    {0, 11, {206.3, -14.17, 0.5153, -0.009727}, 4},
    {11, 42, {198.7, -12.32, 0.3594, -0.005455, 3.431e-5}, 5},
    {42, 64, {82.12, -1.905, -0.004484, 4.503e-4, -3.183e-6}, 5},
    {64, 90, {37.27, -0.5236, -0.002047, 2.399e-5, 5.649e-7, -4.366e-9}, 6},
    {90, 100, {20.93, -0.3302, 0.001376}, 3},
    {100, 123.27, {13.91, -0.1918, 6.944e-4}, 3},
    {123.27, 169.37, {5.649, -0.02097, -6.1174e-4, 5.165e-6, -1.142e-8}, 5},
    {169.37, 226.03, {2.08, -0.01077, -3.017e-5, 1.397e-7, 4.644e-11, 2.76e-12, -1.043e-14}, 7},
    {226.03, 271.09, {0.8355, -0.00539, 8.991e-6}, 3},
    {271.09, 299.24, {0.07645, 7.886e-4, -2.767e-6, -1.238e-8, 3.605e-11}, 5},
    {299.24, 351, {0.08789, 3.545e-4, -3.486e-6, 5.224e-9}, 4},
    {351, 370, {0.001068, 2.659e-5, 2.463e-7, 9.255e-13, -2.12e-12}, 5}};
constexpr Piece kVapViscosity[] = {
    {0, 290, {9.221, 0.02322, 1.169e-4, -5.192e-7, 8.641e-10}, 5},
    {290, 330, {36.99, -0.1667, 3.639e-4}, 3},
    {330, 360, {253.9, -1.467, 0.002314}, 3},
    {360, 370, {430.2, -0.4344, -0.002265, -7.15e-6, 7.873e-9, 3.083e-11, 2.766e-14}, 7}};
constexpr Piece kVapConductivity[] = {
    {0, 300, {16.97, 0.07268, -3.891e-4, 7.476e-6, -3.327e-8, 5.483e-11}, 6},
    {300, 350, {-2316, 15.53, -0.02574, 7.842e-5, -5.156e-7, 8.646e-10}, 6},
    {350, 370, {68670, -391.1, 0.558}, 3},
    {370, 372, {-20370, 55.99}, 2},
    {372, 373, {-53480, 145}, 2}};
constexpr Piece kVapCp[] = {
    {0, 120, {1.863, 4.657e-4, 3.72e-6, 8.717e-8}, 4},
    {120, 280, {0.2434, 0.03071, -1.84e-4, 4.81e-7}, 4},
    {280, 340, {-58.02, 0.1861, 9.824e-4, -1.131e-6, -6.407e-9, -3.001e-11, 1.033e-13}, 7},
    {340, 360, {704.4, 0.8435, -0.01163, -2.441e-5, 9.913e-8}, 5},
    {360, 370, {-3073, 8.611}, 2},
    {370, 371, {-14100, 38.4}, 2},
    {371, 372, {-28380, 76.91}, 2},
    {372, 373, {-84890, 228.8}, 2}};
// The bounds are in J/kg but the coefficients expect kJ/kg. wsTempFromLiqEnthalpy calls poly
// directly and repeats the bounds itself, so a new range has to be entered in both places.
constexpr Piece kTempFromLiqEnthalpy[] = {
    {42040, 1892500, {-0.4523, 0.2438, -1.172e-5, 9.012e-9, -8.54e-12}, 5}};

}  // namespace

// In this and the following wrappers the last two numbers are the value above the table and then
// the value below it, in the unit of the result, already scaled.
float wsLiqEnthalpy(float t) {
  return eval({kLiqEnthalpy, 1000, false, 1892500, 42040}, t);
}
float wsLatentHeat(float t) {
  return eval({kLatentHeat, 1000, false, 438400, 2501000}, t);
}
float wsLiqDensity(float t) {
  return eval({kLiqDensity, 1, false, 450.5f, 999.9f}, t);
}
float wsLiqViscosity(float t) {
  return eval({kLiqViscosity, 1e-6, false, 5.69e-5f, 1.7525e-3f}, t);
}
float wsLiqConductivity(float t) {
  return eval({kLiqConductivity, 1, false, 0.4231f, 0.56f}, t);
}
float wsLiqCp(float t) {
  return eval({kLiqCp, 1000, false, 40321, 4212}, t);
}
float wsVapDensity(float t) {
  return eval({kVapVolume, 1, true, 225.63176f, 0.0048468164f}, t);
}
float wsVapViscosity(float t) {
  return eval({kVapViscosity, 1e-6, false, 30.2e-6f, 9.22e-6f}, t);
}
float wsVapConductivity(float t) {
  return eval({kVapConductivity, 0.001, false, 1.7f, 0.0171f}, t);
}
float wsVapCp(float t) {
  return eval({kVapCp, 1000, false, 6198000, 1864}, t);
}

float wsVapPrandtl(float t) {
  // 373 is where the conductivity and heat capacity tables end. The viscosity table ends at 370,
  // so between the two its held upper value enters the quotient.
  if (t > 373.0f) return 144.0f;
  // The negated test also sends a NaN to 1.
  if (!(t >= 120.0f)) return 1.0f;
  return wsVapCp(t) * wsVapViscosity(t) / wsVapConductivity(t);
}

float wsLiqEnthalpyAtP(float P) {
  return wsLiqEnthalpy(wsTsat(P));
}

// The quartic is in kJ/kg.
float wsTempFromLiqEnthalpy(float h) {
  // The result is held at both ends. Inside, h = 1e6 J/kg is passed as 1000 and gives about 232.1.
  // This is a fit of its own, so a round trip through wsLiqEnthalpy is only approximate.
  if (h > 1892500.0f) return 370.0f;
  if (!(h >= 42040.0f)) return 10.0f;
  return static_cast<float>(poly(kTempFromLiqEnthalpy[0], h / 1000.0f));
}

float wsTsatFit(float P) {
  // Also catches a NaN, which would fail P < 610.8.
  if (!(P >= 610.8f)) return 0.0f;
  if (P > 2.1053e7f) return 370.0f;
  const float p = P / 1e5f;
  // A cubic in bar for this range only: p = 1 gives 65.96 + 42.18 - 9.345 + 0.9269 = 99.72.
  // Elsewhere between the limits wsTsat answers.
  if (p >= 1.0f && p < 3.61f) return 65.96f + p * (42.18f + p * (-9.345f + p * 0.9269f));
  return wsTsat(P);
}

// Linear interpolation, held at the end values outside the table. xs must be non-empty and
// ascending, and ys at least as long.
float wsTableInterp(std::span<const float> xs, std::span<const float> ys, float x) {
  const std::size_t n = xs.size();
  if (n == 1 || x <= xs[0]) return ys[0];
  if (x >= xs[n - 1]) return ys[n - 1];
  // x is now below the last xs, so the search stops inside the table. For wsLiqKinViscTable(25) it
  // stops at i = 2, between 20 and 30: 1.006 - 0.0206 * 5 = 0.903, then scaled by 1e-6.
  std::size_t i = 1;
  while (x > xs[i]) ++i;
  return ys[i - 1] + (ys[i] - ys[i - 1]) / (xs[i] - xs[i - 1]) * (x - xs[i - 1]);
}

namespace {

constexpr float kTens[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
constexpr float kKinVisc[] = {1.306f, 1.006f, 0.8f, 0.65f, 0.55f, 0.46f, 0.4f, 0.351f, 0.311f};
constexpr float kExpansion[] = {0.8f, 2.07f, 3.06f, 3.9f, 4.6f, 5.3f, 5.9f, 6.4f, 7.0f};
constexpr float kPrandtl[] = {9.28f, 6.94f, 5.39f, 4.3f, 3.54f, 2.96f, 2.53f};

}  // namespace

float wsLiqKinViscTable(float t) {
  return 1e-6f * wsTableInterp(kTens, kKinVisc, t);
}
float wsLiqExpansionTable(float t) {
  return 1e-4f * wsTableInterp(kTens, kExpansion, t);
}
float wsLiqPrandtlTable(float t) {
  // kPrandtl has seven values, so the temperatures are cut to 10..70; with all nine, a higher t
  // would read past its end. Above 70 the result stays 2.53.
  return wsTableInterp(std::span<const float>(kTens, 7), kPrandtl, t);
}

// ---- ideal gases -------------------------------------------------------------------------------

namespace {

// The gas formulas need kelvin: gasT0 is the offset that makes gasT absolute, and the sum must not
// be zero.
float absT(const TbGasState& g) {
  return g.gasT0 + g.gasT;
}

}  // namespace

void steamGasDensity(const TbGasState& g, float& out) {
  out = g.gasP / (461.91113f * absT(g));
}
void steamGasViscosity(const TbGasState& g, float& out) {
  const float T = absT(g);
  float rho = 0;
  steamGasDensity(g, rho);
  // The final division by density makes this a kinematic viscosity, as in airViscosity and
  // prp_H2_VISC, so gasP must not be zero.
  out = 2.613e-6f * std::pow(T, 1.5f) / (1200.0f + T) / rho;
}
void steamGasConductivity(const TbGasState& g, float& out) {
  // The polynomial is in degrees Celsius, with coefficients linear in pressure. At 1e5 Pa and tc =
  // 100 it gives 5.175e-4 + 7.113e-3 + 0.0176 = 0.0252.
  const float tc = absT(g) - 273.15f, P = g.gasP;
  out = (1.75e-14f * P + 5e-8f) * tc * tc + (-1.87e-11f * P + 7.3e-5f) * tc + (6e-9f * P + 0.017f);
}
void steamGasCp(const TbGasState& g, float& out) {
  const float T = absT(g);
  out = -1.4363e-4f * T * T + 0.9732f * T + 1463.35f;
}
void steamGasExpansion(const TbGasState& g, float& out) {
  out = 1.0f / absT(g);
}
void steamGasEnthalpy(const TbGasState& g, float& out) {
  const float T = absT(g);
  // The integral of steamGasCp from 0 K: 1.4363e-4 / 3 and 0.9732 / 2 are the leading
  // coefficients. Change both functions together.
  out = -4.7876663e-5f * T * T * T + 0.4866f * T * T + 1463.35f * T;
}

void airDensity(const TbGasState& g, float& out) {
  out = g.gasP / (286.70346f * absT(g));
}
void airViscosity(const TbGasState& g, float& out) {
  const double tc = static_cast<double>(absT(g) - 273.15f);
  const double mu = 1e-6 * (17.162 + 0.049894 * tc - 2.935e-5 * tc * tc + 1.133e-8 * tc * tc * tc);
  float rho = 0;
  airDensity(g, rho);
  // At 20 degrees and 101325 Pa, mu = 18.15e-6 and rho = 1.206, giving 1.505e-5.
  out = static_cast<float>(mu / rho);
}
void airConductivity(const TbGasState& g, float& out) {
  const double tc = static_cast<double>(absT(g) - 273.15f);
  out = static_cast<float>(0.001 *
                           (24.407 + 0.07978 * tc - 3.154e-5 * tc * tc + 8.02e-9 * tc * tc * tc));
}
void airCp(const TbGasState&, float& out) {
  out = 1004.0f;
}
void airExpansion(const TbGasState& g, float& out) {
  out = 1.0f / absT(g);
}
void airEnthalpy(const TbGasState& g, float& out) {
  // Uses the constant of airCp, so the two have to stay equal.
  out = 1004.0f * absT(g);
}

void prp_H2_DENS(const TbGasState& g, float& out) {
  out = g.gasP / (4157.2f * absT(g));
}
void prp_H2_VISC(const TbGasState& g, float& out) {
  const float T = absT(g);
  float rho = 0;
  prp_H2_DENS(g, rho);
  out = 8.554e-7f * std::pow(T, 1.5f) * (650.39f + T) / ((19.55f + T) * (1175.9f + T)) / rho;
}
void prp_H2_COND(const TbGasState& g, float& out) {
  out = 0.0004451413f * absT(g) + 0.046322282f;
}
void prp_H2_BETAT(const TbGasState& g, float& out) {
  out = 1.0f / absT(g);
}

// ---- the hydrogen property routines ------------------------------------------------------------

namespace {

// The gas function at the point: T0, P0 and T of the property fill's arguments.
template <void (*F)(const TbGasState&, float&)>
void atPoint(const VariantAt& at, float& value) {
  // The arguments are read from the context at call time, so the property fill must have set them
  // for this point before calling.
  const MixPropArgs& a = at.ctx->matprop.acPropArgs;
  // The state is filled by position, so T0, P0, T must follow the field order of TbGasState.
  F(TbGasState{a.T0, a.P0, a.T}, value);
}

struct H2Routine {
  std::string_view name;
  VariantFn fn;
};
// The names a case can use; a further hydrogen function becomes reachable only through an entry
// here.
constexpr H2Routine kH2[] = {{"prp_H2_DENS", atPoint<prp_H2_DENS>},
                             {"prp_H2_VISC", atPoint<prp_H2_VISC>},
                             {"prp_H2_COND", atPoint<prp_H2_COND>},
                             {"prp_H2_BETAT", atPoint<prp_H2_BETAT>}};

// Compares without regard to case. Only a is trimmed, so b, the table name, must carry no blanks.
bool sameName(std::string_view a, std::string_view b) {
  const std::string x = ft::trim(a);
  if (x.size() != b.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(x[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// Returns false and leaves fn untouched when no name matches, a result that
// TbH2Properties::bindRoutine passes straight on.
bool prpBindH2(std::string_view name, VariantFn& fn) {
  for (const H2Routine& r : kH2)
    if (sameName(name, r.name)) {
      fn = r.fn;
      return true;
    }
  return false;
}

}  // namespace hc
