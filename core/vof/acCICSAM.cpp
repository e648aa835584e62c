/*
 * Normalises the donor value, blends two bounded face values by the interface angle and converts
 * the result into the acceptor's weight. The mixed 4-byte and 8-byte steps affect the rounding, so
 * changing a type changes results. The normalising helpers supply unit normals.
 */
#include "core/vof/acCICSAM.h"

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

// The 4-byte 1e-20 held in an 8-byte real.
constexpr double kTiny = static_cast<double>(1e-20f);
constexpr double kCoDZero = 1e-40;

}  // namespace

double acCICSAMBeta(const AcCICSAMFace& r, float KgammaCICSAM) {
  // 1. The normalised donor value.
  const double span = r.alphaA - r.alphaUU;
  // Equal acceptor and far-upwind values give t = 1, which step 5 turns into a beta of 0.
  const double t = std::abs(span) > kTiny ? (r.alphaD - r.alphaUU) / span : 1.0;
  // 2. The bounded normalised face values.
  double c = t, q = t;
  if (t >= 0.0 && t <= 1.0) {
    if (r.CoD > kCoDZero) {
      c = std::min(t / (r.CoD + kCoDZero), 1.0);
      if (std::isnan(c)) c = 1.0;
    }
    // For t = 0.5 and CoD = 0.5, c is 1 and u is 0.625; g = 0 then gives beta 0.25, g = 1 gives 1.
    double u = (8.0 * r.CoD * t + (1.0 - r.CoD) * (6.0 * t + 3.0)) * 0.125;
    if (u > c || std::isnan(u)) u = c;
    q = static_cast<float>(u);
  }
  // 3. The angle weight.
  const double len = std::sqrt(r.d[0] * r.d[0] + r.d[1] * r.d[1] + r.d[2] * r.d[2]);
  const double cosTheta = (r.n[0] * r.d[0] + r.n[1] * r.d[1] + r.n[2] * r.d[2]) / len;
  const float theta = std::acos(static_cast<float>(std::abs(cosTheta)));
  float g = KgammaCICSAM * (std::cos(2.0f * theta) + 1.0f) * 0.5f;
  // A cosine rounded above 1 makes theta not a number, and g becomes 1.
  if (g > 1.0f || std::isnan(g)) g = 1.0f;
  // 4. The normalised face value, (1 − g)·q in 4-byte reals.
  const float gq = (1.0f - g) * static_cast<float>(q);
  const double f = double{g} * c + double{gq};
  // 5. The weighting factor.
  if (std::abs(1.0 - t) <= kTiny) return 0.0;
  const double b = (f - t) / (1.0 - t);
  if (b < 0.0 || std::isnan(b)) return 0.0;
  return std::min(b, 1.0);
}

std::array<double, 3> acNormVecVOF8(const std::array<double, 3>& v, double D_ZERO_GRAD) {
  // A positive shift makes a zero vector return zeros instead of dividing by zero.
  const double s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + D_ZERO_GRAD;
  return {v[0] / s, v[1] / s, v[2] / s};
}

std::array<float, 3> acNormVecVOF4(const std::array<float, 3>& v, double D_ZERO_GRAD) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const double s = double{len} + D_ZERO_GRAD;
  return {static_cast<float>(v[0] / s), static_cast<float>(v[1] / s), static_cast<float>(v[2] / s)};
}

}  // namespace hc
