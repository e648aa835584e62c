// The per-cell values of the k-omega model: the damping functions of Re_T, the length and the
// viscosity with their limits on both grid kinds, and the update of smooth and rough wall
// records through the wall laws.
#include "turbulence/acTurbKw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "turbulence/acTurb.h"
#include "turbulence/acWallLaw.h"

namespace {

using namespace hc;

AcTurbSettings defaults() {
  AcTurbSettings t;
  t.TurbModel = 5;
  acTurbDerive(t);
  t.CtMAXLENTUR = 0.5f;
  return t;
}

TEST(AcTurbKwDamping, TablesOfReT) {
  struct Row {
    float ReT, alphaStar, betaFactor, tol;
  };
  const Row rows[] = {
      {0.0f, 0.024f, 0.2667f, 0.0f},
      {6.0f, 0.512f, (0.2667f + 0.31640625f) / 1.31640625f, 1e-7f},
      {8.0f, (0.024f + 8.0f / 6) / (1 + 8.0f / 6), (0.2667f + 1.0f) / 2.0f, 1e-7f},
      {1e4f, 1.0f, 1.0f, 1e-3f},
  };
  for (const Row& r : rows) {
    EXPECT_NEAR(acTurbKwAlphaStar(r.ReT), r.alphaStar, r.tol + 1e-7f) << r.ReT;
    EXPECT_NEAR(acTurbKwBetaStarFactor(r.ReT), r.betaFactor, 1e-6f) << r.ReT;
  }
  // beta* is exactly CtMU above Re_T 100, and just below 1 at 100.
  EXPECT_EQ(acTurbKwBetaStarFactor(100.01f), 1.0f);
  EXPECT_LT(acTurbKwBetaStarFactor(100.0f), 1.0f);
  EXPECT_FLOAT_EQ(acTurbKwAlpha(0.5556f, 0.0f), 0.5556f * 0.111f);
  EXPECT_NEAR(acTurbKwAlpha(0.5556f, 1e6f), 0.5556f, 1e-5f);
  // Re_T in single precision with the guard on omega.
  EXPECT_FLOAT_EQ(acTurbKwRetn(0.01, 10.0, 1e-5f), 100.0f);
  EXPECT_FLOAT_EQ(acTurbKwRetn(0.0, 0.0, 1e-5f), 0.0f);
}

// nu_t = alpha* k / omega in an ordinary cell; omega 0 with k > 0 takes the largest length on
// both grid kinds; k 0 gives nothing.
TEST(AcTurbKwNuTurValue, OrdinaryCellAndLimits) {
  const AcTurbSettings t = defaults();
  for (const double guard : {kKwGuardSt, kKwGuardUs}) {
    const float ReT = acTurbKwRetn(0.01, 10.0, 1e-5f);
    const AcTurbKwNuT v = acTurbKwNuTurValue(t, 0.01, 10.0, ReT, guard);
    EXPECT_NEAR(v.nut, acTurbKwAlphaStar(ReT) * 0.01 / 10.0, 1e-9) << guard;
    EXPECT_NEAR(v.L, acTurbKwAlphaStar(ReT) * 0.1 / (10.0 * t.CtMU025), 1e-8) << guard;

    const AcTurbKwNuT w = acTurbKwNuTurValue(t, 0.04, 0.0, acTurbKwRetn(0.04, 0.0, 1e-5f), guard);
    EXPECT_EQ(w.L, t.CtMAXLENTUR) << guard;
    EXPECT_FLOAT_EQ(w.nut, t.CtMU025 * 0.2f * t.CtMAXLENTUR) << guard;

    const AcTurbKwNuT z = acTurbKwNuTurValue(t, 0.0, 5.0, 0.0f, guard);
    EXPECT_EQ(z.nut, 0.0f) << guard;
    EXPECT_EQ(z.L, 0.0f) << guard;
  }
  const AcTurbKwNuT nan =
      acTurbKwNuTurValue(t, 0.01, std::numeric_limits<double>::quiet_NaN(), 1.0f, kKwGuardSt);
  EXPECT_EQ(nan.L, t.CtMAXLENTUR);
}

// REU, YPLUS, CF, CFast, Uast and DViscWall of a smooth and a rough record from the friction
// velocities of the wall laws; a slow laminar cell keeps the molecular wall viscosity.
TEST(AcTurbKwWallRecord, SmoothRoughAndLaminar) {
  const AcTurbSettings t = defaults();
  struct Row {
    const char* what;
    float vel, dist, k;
    int rough;
    float HR;
  };
  const float nu = 1e-5f, rho = 1000.0f;
  const Row rows[] = {{"smooth", 2.0f, 0.01f, 0.02f, 0, 0.0f},
                      {"rough", 2.0f, 0.01f, 0.02f, 1, 5e-3f},
                      {"laminar", 1e-3f, 1e-4f, 1e-9f, 0, 0.0f}};
  for (const Row& w : rows) {
    TWallTur r;
    r.VelCell = w.vel;
    r.Dist = w.dist;
    r.IsRough = w.rough;
    r.HR = w.HR;
    acTurbKwWallRecord(t, r, w.k, nu, rho);
    const AcWallFriction f = w.rough ? acWallFuncUtauRough(t, w.vel, w.k, nu / w.dist, nu / w.HR)
                                     : acWallFuncUtau(t, w.vel, w.k, nu / w.dist);
    const float q = w.vel * w.vel + 1e-10f;
    EXPECT_FLOAT_EQ(r.REU, w.vel * w.dist / nu) << w.what;
    EXPECT_FLOAT_EQ(r.Uast, f.Uast) << w.what;
    EXPECT_FLOAT_EQ(r.YPLUS, f.Utau * w.dist / nu) << w.what;
    EXPECT_FLOAT_EQ(r.CF, f.Utau * f.Uast / q) << w.what;
    EXPECT_FLOAT_EQ(r.CFast, f.Uast * f.Uast / q) << w.what;
    const float eff = std::max(r.CF * r.REU, 1.0f);
    EXPECT_FLOAT_EQ(r.DViscWall, rho * nu * eff) << w.what;
    // The turbulent records take an effective viscosity above the molecular one.
    if (w.vel > 1) {
      EXPECT_GT(eff, 2.0f) << w.what;
    } else {
      EXPECT_NEAR(eff, 1.0f, 1e-3f) << w.what;
    }
  }
  // The rough wall has the larger friction.
  TWallTur s, r;
  s.VelCell = r.VelCell = 2.0f;
  s.Dist = r.Dist = 0.01f;
  r.IsRough = 1;
  r.HR = 5e-3f;
  acTurbKwWallRecord(t, s, 0.02f, nu, rho);
  acTurbKwWallRecord(t, r, 0.02f, nu, rho);
  EXPECT_GT(r.CF, s.CF);
}

}  // namespace
