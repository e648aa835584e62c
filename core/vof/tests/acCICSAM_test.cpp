// The CICSAM face weighting: the table of the weighting factor's cases and the normalisation
// with the shift.
#include "core/vof/acCICSAM.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

using hc::AcCICSAMFace;

// A face with the normal at `deg` degrees from the line of centres d = (1, 0, 0).
AcCICSAMFace face(double D, double A, double UU, double CoD, double deg = 0) {
  AcCICSAMFace r;
  r.alphaD = D;
  r.alphaA = A;
  r.alphaUU = UU;
  r.CoD = CoD;
  const double a = deg * 3.14159265358979323846 / 180.0;
  r.n = {std::cos(a), std::sin(a), 0};
  r.d = {1, 0, 0};
  return r;
}

TEST(AcCICSAM, WeightingFactorTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    AcCICSAMFace r;
    float Kgamma;
    double beta;
  };
  const Case cases[] = {
      // t 0.5, CoD 0.5, g 1: c 1, q 0.625, f 1, beta (1 − 0.5)/0.5.
      {"t 0.5 CoD 0.5 along the normal", face(0.5, 1, 0, 0.5), 1, 1.0},
      // alphaA = alphaUU: t 1, beta 0.
      {"uniform", face(0.3, 0.7, 0.7, 0.5), 1, 0.0},
      // t below 0 and above 1: the donor's value.
      {"t below 0", face(-0.2, 1, 0, 0.5), 1, 0.0},
      {"t above 1", face(1.4, 1, 0, 0.5), 1, 0.0},
      {"t not a number", face(nan, 1, 0, 0.5), 1, 0.0},
      // CoD 0: c = t, q = min(0.375 + 0.75 t, t) = t, f = t.
      {"no outflow", face(0.5, 1, 0, 0), 1, 0.0},
      // The normal across the line of centres: g 0, f the ULTIMATE-QUICKEST value 0.625,
      // beta (0.625 − 0.5)/0.5.
      {"normal across the centres", face(0.5, 1, 0, 0.5, 90), 1, 0.25},
      // Kγ 0.5 along the normal: g 0.5, f 0.5·1 + 0.5·0.625, beta 0.625.
      {"g = Kgamma below 1", face(0.5, 1, 0, 0.5), 0.5f, 0.625},
      // Kγ 3 along the normal: g 1.
      {"g capped at 1", face(0.5, 1, 0, 0.5), 3, 1.0},
      // t within 1e-20 of 1.
      {"t at 1", face(1.0 - 1e-21, 1, 0, 0.5), 1, 0.0},
  };
  for (const Case& k : cases) EXPECT_NEAR(hc::acCICSAMBeta(k.r, k.Kgamma), k.beta, 1e-6) << k.what;
  // Kγ 2 at 45 degrees: cos 2θ = 0, g = 2·0.5 = 1, so beta 1 as along the normal.
  EXPECT_NEAR(hc::acCICSAMBeta(face(0.5, 1, 0, 0.5, 45), 2), 1.0, 1e-6);
  // The ULTIMATE-QUICKEST value is single-precision: t 0.3, CoD 0.1, g 0.
  const double q = static_cast<float>((8 * 0.1 * 0.3 + 0.9 * (6 * 0.3 + 3)) * 0.125);
  EXPECT_NEAR(hc::acCICSAMBeta(face(0.3, 1, 0, 0.1, 90), 1), (q - 0.3) / 0.7, 1e-15);
}

TEST(AcCICSAM, NormalisationWithTheShift) {
  const double D = 1e-3;
  EXPECT_EQ(hc::acNormVecVOF8({0, 0, 0}, D), (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(hc::acNormVecVOF4({0, 0, 0}, D), (std::array<float, 3>{0, 0, 0}));
  // A long vector is nearly unit, a short one clearly shorter.
  const std::array<double, 3> l = hc::acNormVecVOF8({300, 0, 400}, D);
  EXPECT_NEAR(l[0], 300 / (500 + D), 1e-15);
  EXPECT_NEAR(l[2], 400 / (500 + D), 1e-15);
  const std::array<float, 3> s = hc::acNormVecVOF4({3e-3f, 0, 4e-3f}, D);
  const float len = std::sqrt(s[0] * s[0] + s[2] * s[2]);
  EXPECT_NEAR(len, 5e-3 / (5e-3 + D), 1e-6);
  EXPECT_LT(len, 1.0f);
  // The 4-byte form: the length in single precision, the division in double, stored as float.
  const std::array<float, 3> v{0.1f, 0.2f, 0.3f};
  const float lf = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  const std::array<float, 3> n = hc::acNormVecVOF4(v, D);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(n[i], static_cast<float>(v[i] / (lf + D)));
}

}  // namespace
