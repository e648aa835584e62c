// The wall laws against roots found independently (bisection of each law's defining equation),
// the published constants of the rough-wall law and hand-checked values.
#include "turbulence/acWallLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "turbulence/acTurb.h"

namespace {

hc::AcTurbSettings defaults(std::int32_t koUTAU_UAST = 0) {
  hc::AcTurbSettings t;
  t.TurbModel = 2;
  hc::acTurbDerive(t);
  t.koUTAU_UAST = koUTAU_UAST;
  return t;
}

// The root of f in [a, b] (f(a), f(b) of opposite signs) to 1e-9 of the interval.
double bisect(const std::function<double(double)>& f, double a, double b) {
  double fa = f(a);
  for (int i = 0; i < 200 && b - a > 1e-12 * (1 + std::fabs(a)); ++i) {
    const double m = 0.5 * (a + b);
    const double fm = f(m);
    if ((fm < 0) == (fa < 0)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  return 0.5 * (a + b);
}

constexpr double kKappa = 0.41, kE = 8.6;

TEST(AcWallFuncERough, SmoothFullyRoughAndContinuousBetween) {
  const hc::AcTurbSettings t = defaults();
  EXPECT_FLOAT_EQ(hc::acWallFuncERough(t, 3.0f), 8.6f);
  EXPECT_NEAR(hc::acWallFuncERough(t, 100.0f), 0.297f, 1e-6);
  EXPECT_NEAR(hc::acWallFuncERough(t, 150.0f), 0.198f, 1e-6);
  // No jump where the blend starts and ends.
  EXPECT_NEAR(hc::acWallFuncERough(t, 3.7f), 8.6f, 0.05f);
  EXPECT_NEAR(hc::acWallFuncERough(t, 99.99f), 0.297f, 1e-4f);
  // Rougher walls have a smaller constant.
  EXPECT_GT(hc::acWallFuncERough(t, 10.0f), hc::acWallFuncERough(t, 50.0f));
}

TEST(AcWallFuncCfLog, ViscousGuardAndTheLogLawRoot) {
  const hc::AcTurbSettings t = defaults();
  EXPECT_EQ(hc::acWallFuncCfLog(t, 0.005f, false, 0.0f), 100.0f);
  for (const double Re : {50.0, 300.0, 1e4, 1e6}) {
    // 1/c = ln(E·Re·c + 1.001)/kappa with c = sqrt(CF).
    const double c = bisect(
        [&](double c) { return 1.0 / c - std::log(kE * Re * c + 1.001) / kKappa; }, 1e-4, 1.0);
    const float CF = hc::acWallFuncCfLog(t, static_cast<float>(Re), false, 0.0f);
    EXPECT_NEAR(std::sqrt(CF) / c, 1.0, 1e-4) << Re;
    // A rough wall below ks+ 3.7 is smooth.
    EXPECT_EQ(hc::acWallFuncCfLog(t, static_cast<float>(Re), true, 1e-3f), CF) << Re;
  }
  // A rough wall has more friction.
  EXPECT_GT(hc::acWallFuncCfLog(t, 1e4f, true, 2000.0f), hc::acWallFuncCfLog(t, 1e4f, false, 0));
}

// u+ = 1/sqrt(CF) of Spalding's law: Newton's steps on the law with the terms up to x^4.
TEST(AcSpaldingUplus, RootsOfTheFourthOrderLawAndTheLogBranch) {
  const hc::AcTurbSettings t = defaults();
  const auto uplus = [&](double Re) {
    return 1.0 / std::sqrt(hc::acSpaldingUplus(t, static_cast<float>(Re), false, 0.0f));
  };
  const auto spalding = [](double Re) {
    const double ke = kKappa / kE;
    return bisect(
               [&](double x) {
                 const double H =
                     ke * (std::exp(x) - 1 - x - x * x / 2 - x * x * x / 6 - x * x * x * x / 24);
                 return x * x + x * H - kKappa * kKappa * Re;
               },
               0.01, 20.0) /
           kKappa;
  };
  struct Case {
    double Re, uplus;
  };
  // The sign of the x^4 term: with "+" the steps reach 8.711 and 12.622 instead.
  for (const Case& k : {Case{100, 9.206}, Case{400, 13.261}}) {
    EXPECT_NEAR(uplus(k.Re), k.uplus, 1e-3) << k.Re;
    EXPECT_NEAR(uplus(k.Re) / spalding(k.Re), 1.0, 1e-4) << k.Re;
  }
  EXPECT_NEAR(uplus(1.0) / spalding(1.0), 1.0, 1e-4);
  // Above Re 400 the log law kappa·u+ = ln(E·Re/u+ + 1.01).
  const double x =
      bisect([](double x) { return x - std::log(kE * kKappa * 1000.0 / x + 1.01); }, 0.5, 20.0);
  EXPECT_NEAR(uplus(1000.0) / (x / kKappa), 1.0, 1e-4);
  // Smooth below ks+ 3.7.
  EXPECT_EQ(hc::acSpaldingUplus(t, 100.0f, true, 1e-3f), hc::acSpaldingUplus(t, 100.0f, false, 0));
}

TEST(AcWallFuncCfLS, KBasedLogLaw) {
  const hc::AcTurbSettings t = defaults();
  // CF·Re = kappa·Cmu^0.25·y~/ln(E·Cmu^0.25·y~ + 1.001).
  const double cmu = std::pow(0.09, 0.25);
  const double want = kKappa * cmu * 30.0 / (500.0 * std::log(kE * cmu * 30.0 + 1.001));
  EXPECT_NEAR(hc::acWallFuncCfLS(t, 30.0f, 500.0f, false, 0.0f) / want, 1.0, 1e-5);
  EXPECT_EQ(hc::acWallFuncCfLS(t, 30.0f, 500.0f, true, 1e-3f),
            hc::acWallFuncCfLS(t, 30.0f, 500.0f, false, 0.0f));
}

TEST(AcKaderBlend, WeightsAtYplus10) {
  // Gamma = 0.01·7^4/(1 + 5·0.343·10) = 24.01/18.15.
  const hc::AcKaderWeights w = hc::acKaderBlend(10.0f, 0.7f);
  EXPECT_NEAR(w.ExpG, 0.266366, 1e-5);
  EXPECT_NEAR(w.ExpInvG, 0.469571, 1e-5);
  // A smooth ks+ leaves the blend as it is (beta = 1).
  const hc::AcTurbSettings t = defaults();
  const hc::AcKaderWeights r = hc::acKaderBlendRough(t, 10.0f, 1.0f, 0.7f);
  EXPECT_FLOAT_EQ(r.ExpG, w.ExpG);
  EXPECT_FLOAT_EQ(r.ExpInvG, w.ExpInvG);
}

TEST(AcWallFuncStanton, LaminarFallbackAndReynoldsAnalogy) {
  const hc::AcTurbSettings t = defaults();
  // A liquid metal (Pr 0.01): the log-law factor is negative, St falls back to 1/(Re·Pr).
  EXPECT_FLOAT_EQ(hc::acWallFuncStS(t, 100.0f, 0.01f, 0.01f, 0.9f, false, 0), 1.0f / (100 * 0.01f));
  EXPECT_FLOAT_EQ(hc::acWallFuncStLS(t, 10.0f, 100.0f, 0.01f, 0.01f, 0.9f, false, 0),
                  1.0f / (100 * 0.01f));
  // Pr = Prt: P = 0 and St = CF/Prt.
  EXPECT_FLOAT_EQ(hc::acWallFuncStS(t, 1e4f, 0.004f, 0.9f, 0.9f, false, 0), 0.004f / 0.9f);
  EXPECT_FLOAT_EQ(hc::acWallFuncStLS(t, 30.0f, 1e3f, 0.004f, 0.9f, 0.9f, false, 0), 0.004f / 0.9f);
  EXPECT_NEAR(hc::acWallFuncPJ(0.9f, 0.9f), 0.0f, 1e-6f);
  // Kader's in the viscous sublayer (y+ 1): T+ = Pr·y+, St = 1/(Re·Pr).
  const float c = 0.05f, Re = 20.0f;
  EXPECT_NEAR(hc::acWallFuncStKader(t, Re, c * c, 0.7f, 0.9f) * Re * 0.7f, 1.0f, 1e-3f);
  EXPECT_FLOAT_EQ(hc::acWallFuncStKaderRough(t, Re, c * c, 0.7f, 0.9f, 1e-3f),
                  hc::acWallFuncStKader(t, Re, c * c, 0.7f, 0.9f));
  // In the log layer (y+ 1000) T+ is the log law's, St = c/T_log, well above the laminar wall's.
  const float ReLog = 2e4f;
  const float Tlog =
      0.9f * (std::log(t.CtE * ReLog * c + 1.001f) / t.CtKappa + hc::acWallFuncPJ(0.7f, 0.9f));
  const float St = hc::acWallFuncStKader(t, ReLog, c * c, 0.7f, 0.9f);
  EXPECT_NEAR(St, c / Tlog, 1e-3f * St);
  EXPECT_GT(St * ReLog * 0.7f, 10.0f);
}

// u* and u_tau by koUTAU_UAST: 0 both by the fourth power, 1 u* by Kader's blend, 2 u_tau by
// Kader's blend, 3 both by the blend.
TEST(AcWallFuncUtau, KoUtauUastMatrix) {
  const float U = 1.0f, k = 0.01f, nu = 1e-5f, y = 1e-3f, nuy = nu / y;
  const double uv = std::sqrt(U * nuy), uk = std::pow(0.09, 0.25) * std::sqrt(k);
  const auto kader = [](double yplus, double a, double b) {
    const double g = 0.01 * std::pow(yplus, 4) / (1 + 5 * yplus);
    return std::exp(-g) * a + std::exp(-1 / g) * b;
  };
  const auto fourth = [](double a, double b) {
    return std::pow(a * a * a * a + b * b * b * b, 0.25);
  };
  const auto ulog = [&](double u) { return kKappa * U / std::log(kE * u / nuy + 1.001); };
  const double uastFourth = fourth(uv, uk), uastKader = kader(uk / nuy, uv, uk);
  const double utauFourth = bisect([&](double u) { return u - fourth(uv, ulog(u)); }, 1e-3, 1.0);
  const double utauKader =
      bisect([&](double u) { return u - kader(u / nuy, uv, ulog(u)); }, 1e-3, 1.0);
  ASSERT_GT(std::fabs(uastFourth / uastKader - 1), 0.05);
  ASSERT_GT(std::fabs(utauFourth / utauKader - 1), 0.05);
  struct Case {
    std::int32_t mode;
    double utau, uast;
  };
  for (const Case& m : {Case{0, utauFourth, uastFourth}, Case{1, utauFourth, uastKader},
                        Case{2, utauKader, uastFourth}, Case{3, utauKader, uastKader}}) {
    const hc::AcWallFriction f = hc::acWallFuncUtau(defaults(m.mode), U, k, nuy);
    EXPECT_NEAR(f.Utau / m.utau, 1.0, 1e-3) << m.mode;
    EXPECT_NEAR(f.Uast / m.uast, 1.0, 1e-5) << m.mode;
    // A rough wall of ks+ below 3.7 is the smooth wall.
    const hc::AcWallFriction r = hc::acWallFuncUtauRough(defaults(m.mode), U, k, nuy, 1.0f);
    EXPECT_FLOAT_EQ(r.Utau, f.Utau) << m.mode;
    EXPECT_FLOAT_EQ(r.Uast, f.Uast) << m.mode;
  }
}

TEST(AcOmegaWallValue, ViscousValueAndRoughCaps) {
  hc::AcTurbState s;
  s.set = defaults();
  hc::TWallTur w;
  w.Uast = 0.1f;
  w.Dist = 2e-4f;  // y+ 2 at nu 1e-5
  s.WALLTUR = {w};
  const float nu = 1e-5f;
  const auto omega = [&](double wplus, double y) {
    return std::hypot(wplus * 0.01 / nu, 0.1 / (0.3 * 0.41 * y));
  };
  // 6/(0.09·4) = 16.67, below the cap 2500.
  EXPECT_NEAR(hc::acOmegaWallValue(s, 1, nu) / omega(6.0 / 0.36, 2e-4), 1.0, 1e-5);
  // Rough walls with y+ 0.02 (w_v far above the caps): (50/ks+)^2 up to ks+ 25, 100/ks+ above.
  s.WALLTUR[0].Dist = 2e-6f;
  s.WALLTUR[0].IsRough = 1;
  struct Case {
    float HR;
    double cap;
  };
  for (const Case& k : {Case{1e-3f, 25.0}, Case{5e-3f, 2.0}, Case{5e-5f, 2500.0}}) {
    s.WALLTUR[0].HR = k.HR;  // ks+ 10, 50, 0.5
    EXPECT_NEAR(hc::acOmegaWallValue(s, 1, nu) / omega(k.cap, 2e-6), 1.0, 1e-5) << k.HR;
  }
}

}  // namespace
