// The buoyancy production per cell: the sign of the simple form under stable and unstable
// stratification, the general form on one cell by hand with its guards, and the gravity of a
// cylindrical grid.
#include "turbulence/acKEBuoy.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using namespace hc;

// g = (0, 0, -9.81), BetaT > 0: a temperature rising with height damps (G_b < 0), falling with
// height produces; sigma_T divides.
TEST(AcKEBuoySimpleValue, SignOfTheStratification) {
  const AcVec3 g{0, 0, -9.81};
  struct Row {
    const char* what;
    double dTdz, want;
  };
  const Row rows[] = {{"stable", 2.0, 3e-3 * (0.01 / 0.9) * -19.62},
                      {"unstable", -2.0, 3e-3 * (0.01 / 0.9) * 19.62},
                      {"neutral", 0.0, 0.0}};
  for (const Row& r : rows)
    EXPECT_NEAR(acKEBuoySimpleValue(3e-3, 0.01, 0.9, g, {0.5, -1.0, r.dTdz}), r.want, 1e-12)
        << r.what;
  // A horizontal gradient under vertical gravity produces nothing.
  EXPECT_EQ(acKEBuoySimpleValue(3e-3, 0.01, 0.9, g, {4.0, 5.0, 0.0}), 0.0);
}

// k 0.5, eps 0.2, CtTETA 0.3: m = 0.75; A with one off-diagonal element 1 (row 1, column 2),
// NuTur 0.01: tau = diag(1/3) with tau_12 = -0.02; grad T (1, 3, 2), g (1, 2, -9.81):
// P = 0.75 (1/3 - 0.06, 1, 2/3) and G_b = BetaT (0.205 + 1.5 - 4.905).
TEST(AcKEBuoyGeneralValue, OneCellByHandAndTheGuards) {
  AcTensor3 A{};
  A[0][1] = 1.0;
  const AcVec3 g{1, 2, -9.81}, gradT{1, 3, 2};
  const double third = 0.6666667f * 0.5;
  const double want = 1e-3 * 0.75 * (1 * (third - 0.06) + 2 * 3 * third - 9.81 * 2 * third);
  EXPECT_NEAR(acKEBuoyGeneralValue(1e-3, 0.01, 0.5, 0.2, 0.3, A, g, gradT), want, 1e-12);
  EXPECT_NEAR(want, 1e-3 * (0.205 + 1.5 - 4.905), 1e-9);
  // The tensor is read row by row: its transpose gives another value.
  AcTensor3 At{};
  At[1][0] = 1.0;
  EXPECT_GT(std::abs(acKEBuoyGeneralValue(1e-3, 0.01, 0.5, 0.2, 0.3, At, g, gradT) - want), 1e-6);
  // eps 0 is taken as 1e-10 in the time scale, k 0 as 1e-10.
  const AcTensor3 zero{};
  const AcVec3 up{0, 0, -9.81}, dz{0, 0, 1};
  const double m = 0.3 * 0.5 / 1e-10;
  EXPECT_NEAR(acKEBuoyGeneralValue(1e-3, 0.01, 0.5, 0.0, 0.3, zero, up, dz),
              1e-3 * -9.81 * m * (0.6666667f * 0.5), 1e-6 * m);
  EXPECT_NEAR(acKEBuoyGeneralValue(1e-3, 0.01, 0.0, 1.0, 0.3, zero, up, dz),
              1e-3 * -9.81 * 0.3e-10 * (0.6666667f * 1e-10), 1e-30);
}

// At theta = 90 degrees the radial gravity is AGravY and the angular one -AGravX; at 0 the
// components stay.
TEST(AcKEBuoyCylGravity, TurnedToTheAngle) {
  const AcVec3 g{1.5, -9.81, 0.25};
  const AcVec3 at90 = acKEBuoyCylGravity(g, std::numbers::pi / 2);
  EXPECT_NEAR(at90[0], -9.81, 1e-12);
  EXPECT_NEAR(at90[1], -1.5, 1e-12);
  EXPECT_EQ(at90[2], 0.25);
  const AcVec3 at0 = acKEBuoyCylGravity(g, 0.0);
  EXPECT_EQ(at0, g);
}

}  // namespace
