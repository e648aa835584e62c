// Scheme coefficients, limiters, face fractions and the Wilke coefficients against hand values,
// the exponential scheme against the exact solution of steady 1-D convection-diffusion, and the
// sweep and save-time tests of the loops.
//
// Expected values marked "hand" were evaluated from the formulas with 30-digit arithmetic
// (mpmath); their leading four digits were checked by a calculation on paper.
#include "core/case/acScheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using namespace hc;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(AcSchemeCoefs, NoFluxGivesTheConductanceForEveryCode) {
  for (std::int32_t code = 0; code <= 10; ++code) {
    for (double F : {0.0, 1e-31, -1e-31}) {
      const SchemeCoefs c = acSchemeCoefs(code, F, 2.0);
      EXPECT_EQ(c.aP, 2.0) << code;
      EXPECT_EQ(c.aN, 2.0) << code;
      EXPECT_EQ(c.uP, 2.0) << code;
      EXPECT_EQ(c.uN, 2.0) << code;
      EXPECT_EQ(c.r, 1.0) << code;
    }
  }
}

TEST(AcSchemeCoefs, TableOfSchemes) {
  const double e1 = 1.0 / (std::exp(1.0) - 1.0);  // hand: 0.58197670686932642
  struct Case {
    std::int32_t code;
    double F, D;
    double aP, aN, uP, uN, r;
  };
  const Case cases[] = {
      // upwind: the conductance plus the flux on the upwind side, r stays 1
      {FVES_UPWIND, 5, 1, 6, 1, 6, 1, 1},
      {FVES_UPWIND, -5, 1, 1, 6, 1, 6, 1},
      // power law, Pe 5: r = 0.5^5
      {FVES_POWER, 5, 1, 5.03125, 0.03125, 6, 1, 0.03125},
      {FVES_QUICK, -5, 1, 0.03125, 5.03125, 1, 6, 0.03125},
      {FVES_TrueCD, 5, 1, 5.03125, 0.03125, 6, 1, 0.03125},
      {0, 5, 1, 5.03125, 0.03125, 6, 1, 0.03125},
      // power law, Pe exactly 10: r = 0 by the formula; above 10 by the cut-off
      {FVES_MUSCL, 10, 1, 10, 0, 11, 1, 0},
      {FVES_GAMMA, -20, 1, 0, 20, 1, 21, 0},
      // power law without conductance: the cut-off
      {FVES_BoundCD, 3, 0, 3, 0, 3, 0, 0},
      // exponential: Pe 1, r = 1/(e - 1)
      {FVES_SUPERMAK, -1, 1, e1, 1 + e1, 1, 2, e1},
      {FVES_SUPERMAK, 1, 1, 1 + e1, e1, 2, 1, e1},
      // exponential, Pe exactly 100: the cut-off
      {FVES_SUPERMAK, 100, 1, 100, 0, 101, 1, 0},
      {FVES_SUPERMAK, -100, 1, 0, 100, 1, 101, 0},
      // exponential, Pe below 1e-5: r stays 1 (central differences plus the flux)
      {FVES_SUPERMAK, 1e-6, 1, 1 + 1e-6, 1, 1 + 1e-6, 1, 1},
  };
  for (const Case& k : cases) {
    const SchemeCoefs c = acSchemeCoefs(k.code, k.F, k.D);
    SCOPED_TRACE(testing::Message() << "code " << k.code << " F " << k.F << " D " << k.D);
    EXPECT_NEAR(c.r, k.r, 1e-15);
    EXPECT_NEAR(c.aP, k.aP, 1e-14);
    EXPECT_NEAR(c.aN, k.aN, 1e-14);
    EXPECT_NEAR(c.uP, k.uP, 1e-14);
    EXPECT_NEAR(c.uN, k.uN, 1e-14);
  }
  EXPECT_NEAR(e1, 0.58198, 1e-5);
}

TEST(AcSchemeCoefs, PecletThatIsNotANumberIsNoCutOff) {
  for (std::int32_t code : {FVES_POWER, FVES_SUPERMAK}) {
    const SchemeCoefs c = acSchemeCoefs(code, 1.0, kNaN);
    EXPECT_TRUE(std::isnan(c.r)) << code;
    EXPECT_TRUE(std::isnan(c.aP)) << code;
  }
}

TEST(AcSchemePowerPair, EqualsThePowerLawCoefficients) {
  for (double F : {0.0, 5.0, -5.0, 10.0, -10.5, 0.3}) {
    const PowerPair p = acSchemePowerPair(F, 1.0);
    const SchemeCoefs c = acSchemeCoefs(FVES_POWER, F, 1.0);
    EXPECT_EQ(p.a1, c.aP) << F;
    EXPECT_EQ(p.a2, c.aN) << F;
  }
  const PowerPair p = acSchemePowerPair(5.0, 1.0);
  EXPECT_DOUBLE_EQ(p.a1, 5.03125);
  EXPECT_DOUBLE_EQ(p.a2, 0.03125);
  const PowerPair q = acSchemePowerPair(-11.0, 1.0);
  EXPECT_EQ(q.a1, 0.0);
  EXPECT_EQ(q.a2, 11.0);
}

TEST(AcSchemeExpFlux, EveryRowOfThePecletTable) {
  struct Case {
    double F, D, phia, phib, w, expect;
  };
  const Case cases[] = {
      // no flux: (phia - phib)·D·(w - 0.5)
      {0, 2, 3, 1, 0.75, 1.0},
      {0, 2, 3, 1, 0.5, 0.0},
      // P = 250: d = w - 1/P, a = 0
      {500, 2, 3, 1, 0.6, 894.0},
      // P = -250: d = w - 1 - 1/P, a = |F|
      {-500, 2, 3, 1, 0.6, 198.0},
      // P = 1 and P = -1.5, e = P/(exp(P) - 1); hand values
      {1, 1, 2, 1, 0.5, 0.211661947642455531},
      {-3, 2, 1, 4, 0.25, 5.40445770466540310},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(acSchemeExpFlux(k.F, k.D, k.phia, k.phib, k.w), k.expect,
                1e-13 * (1 + std::fabs(k.expect)))
        << "F " << k.F << " D " << k.D;
}

TEST(AcLimiter, TableByCode) {
  struct Case {
    std::int32_t code;
    float beta;
    double r, w, expect;
  };
  const float b = kBetaFVESDefault;
  const double x05 = 0.05 / 1.05;  // r / (r + 1) at r = 0.05
  const Case cases[] = {
      // QUICK: (3 + r)/4 at w = 0.5, clipped to 0..2
      {FVES_QUICK, b, 1, 0.5, 1},
      {FVES_QUICK, b, 3, 0.5, 1.5},
      {FVES_QUICK, b, 9, 0.5, 2},
      {FVES_QUICK, b, -5, 0.5, 0},
      {FVES_QUICK, b, 1, 0.25, 1.5},
      // SUPERBEE
      {FVES_SUPERBEE, b, 0.5, 0.5, 1},
      {FVES_SUPERBEE, b, 0.25, 0.5, 0.5},
      {FVES_SUPERBEE, b, 1.5, 0.5, 1.5},
      {FVES_SUPERBEE, b, 3, 0.5, 2},
      {FVES_SUPERBEE, b, -1, 0.5, 0},
      // MUSCL
      {FVES_MUSCL, b, -1, 0.5, 0},
      {FVES_MUSCL, b, 0.2, 0.5, 0.4},
      {FVES_MUSCL, b, 0.5, 0.5, 0.75},
      {FVES_MUSCL, b, 5, 0.5, 2},
      // GAMMA: 0 at and below r = 0, the blend below beta, c above, 0 for r < -1
      {FVES_GAMMA, b, 0, 0.5, 0},
      {FVES_GAMMA, b, 1, 0.5, 1},
      {FVES_GAMMA, b, 1, 0.25, 1.5},
      {FVES_GAMMA, b, 0.05, 0.5, x05 / 0.1},
      {FVES_GAMMA, b, -0.5, 0.5, 0},
      {FVES_GAMMA, b, -2, 0.5, 0},
      {FVES_GAMMA, 0.5f, 0.5, 0.5, 2.0 / 3.0},
      // BoundCD
      {FVES_BoundCD, b, 0, 0.5, 0},
      {FVES_BoundCD, b, 1, 0.5, 1},
      {FVES_BoundCD, b, 0.05, 0.5, (1 - x05 / 0.1) * 0.05 + x05 / 0.1},
      {FVES_BoundCD, b, -2, 0.5, 0},
      {FVES_BoundCD, 0.5f, 0.5, 0.5, 0.5 / 3.0 + 2.0 / 3.0},
      // codes without a limiter: 2(1 - w)
      {FVES_UPWIND, b, 7, 0.5, 1},
      {FVES_POWER, b, -7, 0.25, 1.5},
      {FVES_SUPERMAK, b, 0, 0.5, 1},
      {FVES_TrueCD, b, 0.3, 0.5, 1},
      {0, b, 0.3, 1.0, 0},
  };
  for (const Case& k : cases) {
    // beta is single precision: values that divide by it agree to about 1e-8
    EXPECT_NEAR(acLimiter(k.code, k.beta, k.r, k.w), k.expect, 1e-7)
        << "code " << k.code << " r " << k.r << " w " << k.w;
  }
}

TEST(AcLimiter, RatioThatIsNotANumber) {
  for (double w : {0.5, 0.25}) {
    EXPECT_EQ(acLimiter(FVES_QUICK, kBetaFVESDefault, kNaN, w), 2.0);
    EXPECT_EQ(acLimiter(FVES_SUPERBEE, kBetaFVESDefault, kNaN, w), 2.0);
    EXPECT_EQ(acLimiter(FVES_MUSCL, kBetaFVESDefault, kNaN, w), 2.0);
    EXPECT_EQ(acLimiter(FVES_GAMMA, kBetaFVESDefault, kNaN, w), 0.0);
    EXPECT_EQ(acLimiter(FVES_BoundCD, kBetaFVESDefault, kNaN, w), 0.0);
    EXPECT_EQ(acLimiter(FVES_UPWIND, kBetaFVESDefault, kNaN, w), 2.0 * (1.0 - w));
  }
}

TEST(AcFaceFraction, ModesAndClipping) {
  struct Case {
    std::int32_t mode;
    float f1, f2, expect;
  };
  const Case cases[] = {
      {1, 0.2f, 1.0f, 0.2f},     // the other cell is full: this cell's fraction
      {1, 0.999f, 0.3f, 0.3f},   // this cell is full: the other's
      {1, 0.4f, 0.6f, 0.5f},     // neither: the mean
      {1, 1.5f, 1.2f, 1.0f},     // clipped above
      {1, -0.4f, 0.2f, 0.0f},    // clipped below
      {2, 0.0005f, 0.6f, 0.4f},  // this cell is empty: one minus the other's
      {2, 0.7f, 0.001f, 0.3f},   // the other cell is empty: one minus this one's
      {2, 0.2f, 0.4f, 0.7f},     // neither: one minus the mean
      {2, 1.6f, 0.5f, 0.0f},     // clipped below
      {0, 0.3f, 0.3f, 1.0f},    {3, 0.0f, 0.0f, 1.0f}, {-1, 0.5f, 0.1f, 1.0f},
  };
  for (const Case& k : cases)
    EXPECT_FLOAT_EQ(acFaceFraction(static_cast<hc::AcPhaseMode>(k.mode), k.f1, k.f2), k.expect)
        << "mode " << k.mode << " f1 " << k.f1 << " f2 " << k.f2;
}

TEST(AcVofSide, ThreeBands) {
  EXPECT_EQ(acVofSide(0.5f), 0);
  EXPECT_EQ(acVofSide(0.4999f), 0);
  EXPECT_EQ(acVofSide(0.5001f), 0);
  EXPECT_EQ(acVofSide(0.49985f), -1);
  EXPECT_EQ(acVofSide(0.50015f), 1);
  EXPECT_EQ(acVofSide(0.0f), -1);
  EXPECT_EQ(acVofSide(1.0f), 1);
  EXPECT_EQ(acVofSide(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Steady 1-D convection-diffusion F dphi/dx = Gamma d2phi/dx2 on 0..L, phi(0) = 0, phi(L) = 1,
// on 20 uniform cells whose end faces carry the fixed values at half a cell from the first and
// last centres. Each face's coefficients come from acSchemeCoefs; the face k between cells k and
// k+1 carries aP·phi(k) - aN·phi(k+1), and every cell balances its two faces. The system is
// solved by the tridiagonal algorithm.
std::vector<double> convectionDiffusion(std::int32_t code, double F, double cellPe) {
  const int n = 20;
  const double D = std::fabs(F) / cellPe;  // Gamma/h with cell Peclet |F|·h/Gamma
  std::vector<SchemeCoefs> face(n + 1);    // face k between cells k and k+1; 0 and n the ends
  for (int k = 0; k <= n; ++k) face[k] = acSchemeCoefs(code, F, (k == 0 || k == n) ? 2 * D : D);
  // cell i (1..n): -lower·phi(i-1) + diag·phi(i) - upper·phi(i+1) = rhs
  std::vector<double> lower(n + 1), diag(n + 1), upper(n + 1), rhs(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    lower[i] = face[i - 1].aP;
    upper[i] = face[i].aN;
    diag[i] = face[i].aP + face[i - 1].aN;
  }
  rhs[n] = upper[n] * 1.0;  // the fixed end phi(L) = 1 moves to the right-hand side
  upper[n] = 0;             // and phi(0) = 0 adds nothing
  for (int i = 2; i <= n; ++i) {
    const double m = lower[i] / diag[i - 1];
    diag[i] -= m * upper[i - 1];
    rhs[i] += m * rhs[i - 1];
  }
  std::vector<double> phi(n + 2, 0.0);
  for (int i = n; i >= 1; --i) phi[i] = (rhs[i] + upper[i] * phi[i + 1]) / diag[i];
  return phi;
}

// (e^(Pe x) - 1)/(e^Pe - 1) at x in 0..1, written so that no exponential overflows.
double exactProfile(double Pe, double x) {
  if (Pe > 0) return (std::exp(Pe * (x - 1)) - std::exp(-Pe)) / -std::expm1(-Pe);
  return std::expm1(Pe * x) / std::expm1(Pe);
}

double maxError(std::int32_t code, double F, double cellPe) {
  const std::vector<double> phi = convectionDiffusion(code, F, cellPe);
  const double Pe = 20 * cellPe * (F > 0 ? 1 : -1);
  double err = 0;
  for (int i = 1; i <= 20; ++i)
    err = std::fmax(err, std::fabs(phi[i] - exactProfile(Pe, (i - 0.5) / 20)));
  return err;
}

TEST(AcSchemeCoefs, ExponentialSchemeIsExactForSteadyConvectionDiffusion) {
  for (double F : {1.0, -1.0}) {
    for (double cellPe : {0.1, 1.0, 10.0, 50.0}) {
      SCOPED_TRACE(testing::Message() << "F " << F << " cell Peclet " << cellPe);
      EXPECT_LE(maxError(FVES_SUPERMAK, F, cellPe), 1e-12);
      if (cellPe <= 10) {
        EXPECT_GT(maxError(FVES_POWER, F, cellPe), 1e-5);
      }
    }
  }
  // the profile itself, by hand: Pe 2 at x = 0.5 gives 1/(e + 1)
  EXPECT_NEAR(exactProfile(2.0, 0.5), 1.0 / (std::exp(1.0) + 1.0), 1e-15);
  EXPECT_NEAR(exactProfile(-2.0, 0.5), std::exp(1.0) / (std::exp(1.0) + 1.0), 1e-15);
}

TEST(AcWilkeCoefs, TwoGasViscosityByHand) {
  // hydrogen and nitrogen, mole fractions 0.4 and 0.6
  const float M[] = {2.016f, 28.014f};
  const float mu[] = {8.76e-6f, 1.76e-5f};
  const double x[] = {0.4, 0.6};
  WilkeMatrix Phi;
  acWilkeCoefs(M, mu, Phi, 1.0f);
  EXPECT_EQ(Phi(1, 1), 1.0f);
  EXPECT_EQ(Phi(2, 2), 1.0f);
  EXPECT_NEAR(Phi(1, 2), 1.90533148663294327, 1e-6 * 1.9053);  // hand
  EXPECT_NEAR(Phi(2, 1), 0.27548281337199730, 1e-6 * 0.2755);  // hand
  double mix = 0;
  for (int a = 1; a <= 2; ++a) {
    double den = 0;
    for (int b = 1; b <= 2; ++b) den += x[b - 1] * Phi(a, b);
    mix += x[a - 1] * mu[a - 1] / den;
  }
  const double hand = 1.71398030657709110e-5;  // hand: sum of x_a mu_a / sum_b x_b Phi(a, b)
  EXPECT_NEAR(mix, hand, 1e-6 * hand);
}

TEST(AcWilkeCoefs, ScaleSymmetryOneComponentAndUntouchedElements) {
  const float M[] = {16.04f, 44.01f, 28.014f};
  const float mu[] = {1.1e-5f, 1.5e-5f, 1.76e-5f};
  WilkeMatrix Phi;
  for (auto& col : Phi.v)
    for (float& e : col) e = -7.0f;
  acWilkeCoefs(M, mu, Phi, 2.0f);
  for (int a = 1; a <= 8; ++a) {
    for (int b = 1; b <= 8; ++b) {
      if (a > 3 || b > 3) {
        EXPECT_EQ(Phi(a, b), -7.0f) << a << "," << b;
      } else if (a == b) {
        EXPECT_EQ(Phi(a, b), 1.0f) << "the diagonal is not scaled";
      } else {
        // Wilke's pairs: Phi(b, a) = Phi(a, b)·(mu_b/mu_a)·(M_a/M_b)
        const double ratio = double(mu[b - 1]) / mu[a - 1] * M[a - 1] / M[b - 1];
        EXPECT_NEAR(Phi(b, a), Phi(a, b) * ratio, 1e-6 * Phi(b, a)) << a << "," << b;
      }
    }
  }
  WilkeMatrix one;
  acWilkeCoefs(std::span<const float>(M, 1), mu, one, 1.0f);
  EXPECT_EQ(one(1, 1), 1.0f);
  EXPECT_EQ(one(1, 2), 0.0f);

  WilkeMatrix unscaled;
  acWilkeCoefs(M, mu, unscaled, 1.0f);
  EXPECT_FLOAT_EQ(Phi(1, 2), 2.0f * unscaled(1, 2));

  const float nine[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_THROW(acWilkeCoefs(nine, nine, Phi, 1.0f), std::invalid_argument);
  EXPECT_THROW(acWilkeCoefs(M, std::span<const float>(mu, 2), Phi, 1.0f), std::invalid_argument);
}

TEST(AcIsSaveTime, DueTimeSteadyAndStop) {
  // due within a tenth of the step before the save time
  EXPECT_TRUE(acIsSaveTime(9.95, 1.0, 10.0, false, false));
  EXPECT_TRUE(acIsSaveTime(10.0, 1.0, 10.0, false, false));
  EXPECT_FALSE(acIsSaveTime(9.85, 1.0, 10.0, false, false));
  EXPECT_TRUE(acIsSaveTime(9.85, 1.0, 10.0, false, true));
  // a steady run saves in every sweep
  for (double t : {0.0, 1.0, 1e9}) EXPECT_TRUE(acIsSaveTime(t, 0.0, 1e30, true, false));
}

TEST(AcTurbSweep, RampFactorOverTheSweeps) {
  struct Case {
    std::int32_t iSweep;
    bool in;
    float f;
  };
  const Case cases[] = {{1, false, 1},     {99, false, 1}, {100, true, 0},
                        {120, true, 0.5f}, {140, true, 1}, {141, false, 1}};
  for (const Case& k : cases) {
    TurbSweepState t{k.iSweep, 2, 100, 40};
    float f = -3;
    EXPECT_EQ(acTurbRampFactor(t, f), k.in) << k.iSweep;
    EXPECT_FLOAT_EQ(f, k.f) << k.iSweep;
  }
  // without a ramp: true at the delay alone, factor 1
  float f = -3;
  EXPECT_TRUE(acTurbRampFactor({5, 2, 5, 0}, f));
  EXPECT_EQ(f, 1.0f);
  EXPECT_FALSE(acTurbRampFactor({6, 2, 5, 0}, f));
}

TEST(AcTurbSweep, Predicates) {
  struct Case {
    TurbSweepState t;
    bool transport, update, active, ramp, second;
  };
  const Case cases[] = {
      {{1, 2, 100, 40}, false, false, false, true, false},
      {{2, 2, 100, 40}, false, true, false, true, true},
      {{101, 2, 100, 40}, true, true, true, true, false},
      {{141, 2, 100, 40}, true, true, true, false, false},
      {{101, 1, 100, 40}, false, true, true, true, false},  // not a transport model
      {{1, 2, 0, 0}, true, true, true, false, false},       // no delay: from sweep 1
      {{2, 0, 0, 0}, false, true, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "sweep " << k.t.iSweep << " model " << k.t.TurbModel
                                    << " delay " << k.t.SweepBeforeKE);
    EXPECT_EQ(acTurbTransportActive(k.t), k.transport);
    EXPECT_EQ(acTurbUpdateAllowed(k.t), k.update);
    EXPECT_EQ(acTurbIsActive(k.t), k.active);
    EXPECT_EQ(acTurbInRamp(k.t), k.ramp);
    EXPECT_EQ(acTurbSecondSweep(k.t), k.second);
  }
}

}  // namespace
