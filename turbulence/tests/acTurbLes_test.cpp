// The velocity-gradient operators of the LES family and the sub-grid models of TurbModel 7 on
// the classic flows (pure shear, solid-body rotation, pure strain), the polar forms about
// PolarCenter, the filter widths, the Piomelli damping and the once-only zeroing of pseudo-DNS.
#include "turbulence/acTurbLes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "turbulence/acTurLESOps.h"
#include "turbulence/tests/lesCells.h"

namespace {

using hc::i32;
using lestest::LesCells;

// ---- operators ------------------------------------------------------------------------------

// |S|, the WALE operator (0 for pure shear alone), F_CS and the CSM coefficient of the three
// flows.
TEST(AcTurLESOps, ClassicFlows) {
  constexpr double g = 3.0;
  const struct {
    const char* flow;
    hc::AcMat3 G;
    double S, wale, Fcs, csm;  // csm in units of C'
  } cases[] = {
      {"shear", lestest::pureShear(g), g, 0, 0, 0},
      {"rotation", lestest::solidRotation(g), 0, g * std::pow(2.0 / 3.0, 0.25), 1, 0},
      {"strain", lestest::pureStrain(g), 2 * g,
       std::pow(2.0 / 3.0 * g * g * g * g, 1.5) /
           (std::pow(2 * g * g, 2.5) + std::pow(2.0 / 3.0 * g * g * g * g, 1.25)),
       -1, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.flow);
    hc::AcMat3 S, W;
    hc::acTurLESStrainRot(k.G, S, W);
    EXPECT_NEAR(hc::acTurLESStrainNorm(S), k.S, 1e-12);
    const hc::AcMat3 Sd = hc::acTurLESWaleTensor(S, W);
    EXPECT_NEAR(hc::acTurLESWaleOp(S, Sd), k.wale, 1e-9);
    // The CSM kernel on one cell: F_CS, 1 - F_CS and sqrt(C) into the user variables.
    LesCells t(1);
    t.G[0] = k.G;
    hc::AcTurbLesKit kit;
    kit.ops = t.ops();
    kit.model = hc::AcLesModel::CSM;
    kit.CtConstCSM = 1.0 / 22.0;
    kit.cells = kit.ops.cells;
    kit.GFUN = LesCells::view(t.GFUN);
    kit.NuTur = LesCells::view(t.NuTur);
    std::vector<float> fcs(1), fom(1), csgs(1);
    kit.user.iF_CS = LesCells::view(fcs);
    kit.user.iF_OMEGA = LesCells::view(fom);
    kit.user.iCSGS_VAR = LesCells::view(csgs);
    bool first = true;
    hc::acTurbLesGfun(kit, t.list());
    EXPECT_NEAR(t.GFUN[0], k.S, 1e-6);
    hc::acTurbLesViscosity(kit, t.list(), first);
    EXPECT_NEAR(fcs[0], k.Fcs, 1e-6);
    EXPECT_NEAR(fom[0], 1 - k.Fcs, 1e-6);
    const double C = k.csm / 22.0;
    EXPECT_NEAR(csgs[0] * csgs[0], C, 1e-7);
    const double d = std::pow(1e-3, 0.33333);
    EXPECT_NEAR(t.NuTur[0], d * d * C * k.S, 1e-7);
  }
}

// W and the vorticity of a general gradient.
TEST(AcTurLESOps, SpinAndVorticity) {
  LesCells t(1);
  t.G[0] = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}};
  const hc::AcMat3 W = hc::acTurLESSpinTensor(t.G[0]);
  EXPECT_EQ(W[0][1], -1.0);
  EXPECT_EQ(W[1][0], 1.0);
  EXPECT_EQ(W[0][2], -2.0);
  EXPECT_EQ(W[2][1], 1.0);
  EXPECT_EQ(W[1][1], 0.0);
  hc::AcTurLESCell w;
  const std::array<float, 3> v = hc::acTurLESVorticity(t.ops(), w, 1);
  EXPECT_EQ(v, (std::array<float, 3>{8 - 6, 3 - 7, 4 - 2}));
  EXPECT_EQ(w.G, t.G[0]);
}

// A solid-body rotation about PolarCenter: Ur 0, Ut = w·r, dUt/dr = w, every polar strain 0;
// the temperature T = x has the polar gradient (cos teta, -sin teta, 0).
TEST(AcTurLESOps, PolarRotationAboutTheCentre) {
  constexpr double w0 = 2.5;
  const std::array<float, 3> centre{0.3f, -0.2f, 0};
  LesCells t(1);
  t.cells[0].Centre = {0.3f + 0.4f, -0.2f + 0.3f, 0.7f};  // r 0.5
  t.G[0] = lestest::solidRotation(w0);
  t.U[0] = {-w0 * 0.3, w0 * 0.4, 0};
  const hc::AcTurLESKit k = t.ops(true, centre);
  hc::AcTurLESCell w;
  hc::acTurLESVelGrad(k, w, 1);
  hc::acTurLESPolarCoords(k, w, 1);
  hc::acTurLESPolarVelocity(k, w, 1);
  hc::acTurLESPolarGrad(k, w);
  EXPECT_NEAR(w.r, 0.5, 1e-6);
  EXPECT_NEAR(w.Ur, 0, 1e-6);
  EXPECT_NEAR(w.Ut, w0 * 0.5, 1e-6);
  EXPECT_NEAR(w.polar[3], w0, 1e-6);
  const hc::AcMat3 S = hc::acTurLESPolarStrain(w);
  for (const auto& row : S)
    for (const double v : row) EXPECT_NEAR(v, 0, 1e-6);
  const std::vector<double> dT{1, 0, 0};
  const hc::UskGradView gT(dT.data(), 1);
  const std::array<float, 3> g = hc::acTurLESPolarScalarGrad(k, w, &gT, 1);
  EXPECT_NEAR(g[0], 0.8, 1e-6);
  EXPECT_NEAR(g[1], -0.6, 1e-6);
  EXPECT_EQ(g[2], 0.0f);
}

// A centre on the axis drops the 1/r terms (no division by zero); without the LES options every
// polar value is 0.
TEST(AcTurLESOps, PolarOnTheAxisAndWithoutOptions) {
  LesCells t(1);
  t.G[0] = lestest::solidRotation(1.0);
  t.U[0] = {1, 2, 0};
  for (const bool options : {true, false}) {
    SCOPED_TRACE(options);
    const hc::AcTurLESKit k = t.ops(options);
    hc::AcTurLESCell w;
    hc::acTurLESVelGrad(k, w, 1);
    hc::acTurLESPolarCoords(k, w, 1);
    hc::acTurLESPolarVelocity(k, w, 1);
    hc::acTurLESPolarGrad(k, w);
    for (const double v : w.polar) EXPECT_TRUE(std::isfinite(v));
    const hc::AcMat3 S = hc::acTurLESPolarStrain(w);
    for (const auto& row : S)
      for (const double v : row) EXPECT_TRUE(std::isfinite(v));
    const std::vector<double> dT{1, 2, 3};
    const hc::UskGradView gT(dT.data(), 1);
    const std::array<float, 3> g = hc::acTurLESPolarScalarGrad(k, w, &gT, 1);
    if (options) {
      EXPECT_EQ(w.r, 0.0f);
      // Along the polar axis teta = 0: the radial components are x, the angular ones y.
      EXPECT_NEAR(w.polar[1], -1.0, 1e-12);  // dUx/dy, no Ut/r
      EXPECT_NEAR(w.polar[4], 0.0, 1e-12);   // dUy/dy, no Ur/r
      EXPECT_EQ(g, (std::array<float, 3>{1, 2, 3}));
    } else {
      EXPECT_EQ(w.Ur, 0.0);
      EXPECT_EQ(w.Ut, 0.0);
      for (const double v : w.polar) EXPECT_EQ(v, 0.0);
      EXPECT_EQ(g, (std::array<float, 3>{0, 0, 0}));
    }
  }
}

// ---- the sub-grid models ----------------------------------------------------------------------

// LesMODEL, the constants' defaults and the combinations the models enforce.
TEST(AcTurbLes, DefaultsByModel) {
  const struct {
    i32 model, sgls;
    bool damping;
    float C, Cset;
    hc::AcLesModel want;
    i32 wantSgls;
    bool wantDamping;
    float wantC;
  } cases[] = {
      {-1, 1, true, hc::kTurbUnset, 0, hc::AcLesModel::Smagorinsky, 1, true, 0.1f},
      {9, 2, false, hc::kTurbUnset, 0, hc::AcLesModel::Smagorinsky, 2, false, 0.2f},
      {1, 3, false, hc::kTurbUnset, 0, hc::AcLesModel::Smagorinsky, 3, false, 0.2f},
      {2, 2, true, hc::kTurbUnset, 0, hc::AcLesModel::WALE, 2, false, 0.325f},
      {3, 2, true, hc::kTurbUnset, 0, hc::AcLesModel::CSM, 1, false, hc::kTurbUnset},
      {4, 1, false, hc::kTurbUnset, 0, hc::AcLesModel::PseudoDNS, 1, false, 0.0f},
      {1, 1, false, 0.17f, 0, hc::AcLesModel::Smagorinsky, 1, false, 0.17f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.model);
    hc::AcTurbLesSettings s;
    s.CtConstSGS = k.C;
    hc::AcLesFamily f;
    f.ModelSGLS = k.sgls;
    f.IsDumpPiomelli = k.damping;
    hc::acTurbLesDefaults(k.model, s, f);
    EXPECT_EQ(s.LesMODEL, k.want);
    EXPECT_EQ(f.ModelSGLS, k.wantSgls);
    EXPECT_EQ(f.IsDumpPiomelli, k.wantDamping);
    EXPECT_FLOAT_EQ(s.CtConstSGS, k.wantC);
    EXPECT_FLOAT_EQ(s.CtConstCSM, 0.045454547f);
  }
}

// A Smagorinsky or WALE kit over the cells of t.
hc::AcTurbLesKit smagorinsky(LesCells& t, hc::AcLesModel model, double C) {
  hc::AcTurbLesKit k;
  k.ops = t.ops();
  k.model = model;
  k.C = C;
  k.cells = k.ops.cells;
  k.GFUN = LesCells::view(t.GFUN);
  k.NuTur = LesCells::view(t.NuTur);
  k.LDIS = LesCells::cview(t.LDIS);
  k.RhoG = LesCells::cview(t.RhoG);
  k.NuG = LesCells::cview(t.NuG);
  return k;
}

// Pure shear: Smagorinsky NuTur = (C·V^0.3333)²·gamma, WALE 0; the Shur width
// min(h_max, 0.15·max(h_max, d_w)) bounded by kappa·d_w.
TEST(AcTurbLes, ViscosityAndWidths) {
  constexpr double g = 40.0;
  const struct {
    const char* what;
    hc::AcLesModel model;
    bool shur;
    float hmax, dw;
    double l;  // the mixing length expected
  } cases[] = {
      {"volume", hc::AcLesModel::Smagorinsky, false, 0.1f, 1, 0.1 * std::pow(1e-3, 0.3333)},
      {"shur, far", hc::AcLesModel::Smagorinsky, true, 0.1f, 1.0f, 0.2 * 0.1},
      {"shur, 0.15 d_w", hc::AcLesModel::Smagorinsky, true, 0.1f, 0.5f, 0.2 * 0.075},
      {"shur, kappa d_w", hc::AcLesModel::Smagorinsky, true, 0.1f, 0.005f, 0.41 * 0.005},
      {"wale", hc::AcLesModel::WALE, false, 0.1f, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LesCells t(1);
    t.G[0] = lestest::pureShear(g);
    t.cells[0].size = {c.hmax / 2, c.hmax, c.hmax / 4};
    t.LDIS[0] = c.dw;
    hc::AcTurbLesKit k = smagorinsky(t, c.model, c.shur ? 0.2 : 0.1);
    k.Shur = c.shur;
    std::vector<float> dles(1), sgls(1);
    k.user.iDLES = LesCells::view(dles);
    k.user.iSGLS = LesCells::view(sgls);
    bool first = true;
    hc::acTurbLesGfun(k, t.list());
    hc::acTurbLesViscosity(k, t.list(), first);
    if (c.model == hc::AcLesModel::WALE) {
      EXPECT_NEAR(t.NuTur[0], 0, 1e-12);
      continue;
    }
    EXPECT_NEAR(dles[0], c.l, 1e-7);
    EXPECT_NEAR(sgls[0], c.l, 1e-7);
    EXPECT_NEAR(t.NuTur[0], c.l * c.l * g, 1e-5 * c.l * c.l * g);
  }
}

// The Piomelli damping with the wall shear stress of the cell's Z layer: at y+ 25 the factor is
// sqrt(1 - e^-1) = 0.7951; solid rotation gives 0 whatever the length.
TEST(AcTurbLes, PiomelliDampingAndRotation) {
  LesCells t(2);
  t.G[0] = lestest::pureShear(10);
  t.G[1] = lestest::solidRotation(10);
  t.cells[0].iz = 2;
  // u_tau = sqrt(tau/rho) = 0.05, y+ = d_w·u_tau/nu = 25.
  t.RhoG = {1000, 1000};
  t.NuG = {1e-6f, 1e-6f};
  t.LDIS = {5e-4f, 5e-4f};
  const std::vector<float> tauw{99, 2.5f};
  hc::AcTurbLesKit k = smagorinsky(t, hc::AcLesModel::Smagorinsky, 0.1);
  k.Piomelli = true;
  k.tauw = tauw;
  std::vector<float> yplus(2);
  k.user.iYPLUS = LesCells::view(yplus);
  bool first = true;
  hc::acTurbLesGfun(k, t.list());
  hc::acTurbLesViscosity(k, t.list(), first);
  EXPECT_NEAR(yplus[0], 25, 1e-4);
  const double l = 0.1 * std::pow(1e-3, 0.3333) * std::sqrt(1 - std::exp(-1.0));
  EXPECT_NEAR(std::sqrt(1 - std::exp(-1.0)), 0.7951, 1e-4);
  EXPECT_NEAR(t.NuTur[0], l * l * 10, 1e-6 * l * l * 10);
  EXPECT_EQ(t.NuTur[1], 0.0f);
}

// Pseudo-DNS sets NuTur to 0 at its first update only.
TEST(AcTurbLes, PseudoDNSZeroesOnce) {
  LesCells t(3);
  t.NuTur = {1, 2, 3};
  hc::AcTurbLesKit k = smagorinsky(t, hc::AcLesModel::PseudoDNS, 0);
  bool first = true;
  hc::acTurbLesViscosity(k, t.list(), first);
  EXPECT_EQ(t.NuTur, (std::vector<float>{0, 0, 0}));
  EXPECT_FALSE(first);
  t.NuTur = {4, 5, 6};
  hc::acTurbLesViscosity(k, t.list(), first);
  EXPECT_EQ(t.NuTur, (std::vector<float>{4, 5, 6}));
}

}  // namespace
