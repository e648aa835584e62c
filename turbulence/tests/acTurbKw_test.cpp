// The per-cell values of the k-omega model: the damping functions of Re_T, the length and the
// viscosity with their limits on both grid kinds, the update of smooth and rough wall records
// through the wall laws, the sources of ordinary and wall cells, the blend of NuTur and the
// listing block of the row.
#include "turbulence/acTurbKw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acPHI.h"
#include "core/testing/hctest.h"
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

// The rows of an ordinary cell (Re_T 200: beta* is CtMU; Re_T 4: the damped beta* and alpha)
// and of a wall cell: k takes its production from the record (NuTur Pk), omega is fixed to the
// wall value whatever the row held.
TEST(AcTurbKwAddSource, OrdinaryAndWallCells) {
  const AcTurbSettings t = defaults();
  const AcTurbKwConstants con;
  const AcTurbKwWall wall{3.0, 250.0};
  struct Row {
    const char* what;
    bool isK, atWall;
    float ReT;
    double Rp, Ap, res;
  };
  // w 2, k 0.5, omega 10, NuTur 0.01, GFUN 400.
  const double bsHigh = 0.09, bsLow = 0.09f * acTurbKwBetaStarFactor(4.0f);
  const double alpha = acTurbKwAlpha(0.5556f, 4.0f);
  const Row rows[] = {{"k, high Re_T", true, false, 200.0f, 1 + (4 - bsHigh * 5) * 2,
                       2 + bsHigh * 10 * 2, std::abs((4 - bsHigh * 5) * 2)},
                      {"k, low Re_T", true, false, 4.0f, 1 + (4 - bsLow * 5) * 2,
                       2 + bsLow * 10 * 2, std::abs((4 - bsLow * 5) * 2)},
                      {"k, wall cell", true, true, 200.0f, 1 + (0.03 - bsHigh * 5) * 2,
                       2 + bsHigh * 10 * 2, std::abs((0.03 - bsHigh * 5) * 2)},
                      {"omega", false, false, 4.0f, 1 + (alpha * 400 - 0.075f * 100) * 2,
                       2 + 0.075f * 10 * 2, std::abs((alpha * 400 - 0.075f * 100) * 2)},
                      {"omega, wall cell", false, true, 4.0f, (250.0 - 10) * 1e40, 1e40, 0}};
  for (const Row& r : rows) {
    AcTurbKwCell x;
    x.w = 2;
    x.k = 0.5;
    x.om = 10;
    x.ReT = r.ReT;
    x.NuTur = 0.01f;
    x.GFUN = 400;
    double Rp = 1, Ap = 2, res = 0;
    acTurbKwAddSource(con, t, r.isK, r.atWall ? &wall : nullptr, x, Rp, Ap, &res);
    // The constants and NuTur are single precision.
    EXPECT_NEAR(Rp, r.Rp, 1e-6 * std::abs(r.Rp)) << r.what;
    EXPECT_NEAR(Ap, r.Ap, 1e-6 * r.Ap) << r.what;
    EXPECT_NEAR(res, r.res, 1e-6 * r.res) << r.what;
  }
}

// A record whose u* (0.1) differs from u_tau (CF VelCell^2 = 0.04 / 2 * 2 gives u_tau 0.2): the
// structured grid produces from u*^2, the octree from CF VelCell^2.
TEST(AcTurbKwWallProduction, TheGridKindsDiffer) {
  TWallTur r;
  r.Dist = 0.01f;
  r.VelCell = 2.0f;
  r.Uast = 0.1f;
  r.CF = 0.1f * 0.2f / 4.0f;
  const double ky = 0.41f * 0.01f;
  EXPECT_NEAR(acTurbKwWallProduction(r, 0.41f, true), 0.01f / (ky * ky), 1e-6 / (ky * ky));
  EXPECT_NEAR(acTurbKwWallProduction(r, 0.41f, false), 0.02f / (ky * ky), 1e-6 / (ky * ky));
}

// The blend of NuTur: none in sweep 1 and without "Relax.NuTur"; the datum clamped to 0.001..1
// from sweep 2; the ramp's factor first.
TEST(AcTurbModelBlend, RampThenTheDatum) {
  hctest::TablesCase t("[MAIN]\nNOPHI,0,0\n");
  const struct {
    const char* what;
    bool datum;
    float relax;
    int sweep, before, ramp;
    bool blend;
    float r;
  } rows[] = {
      {"no datum", false, 0, 5, 0, 0, false, 1}, {"sweep 1", true, 0.5f, 1, 0, 0, false, 1},
      {"above 1", true, 5, 2, 0, 0, true, 1},    {"zero", true, 0, 2, 0, 0, true, 0.001f},
      {"half", true, 0.5f, 3, 0, 0, true, 0.5f}, {"the ramp", true, 0.5f, 15, 10, 10, true, 0.5f}};
  for (const auto& k : rows) {
    t.c.cas.SpeDat.r = {};
    if (k.datum) t.c.cas.SpeDat.r = {{"Relax.NuTur"}, {k.relax}};
    t.c.loop.iSweep = k.sweep;
    TurbSweepState s;
    s.iSweep = k.sweep;
    s.TurbModel = 5;
    s.SweepBeforeKE = k.before;
    s.NoSmoSweepKE = k.ramp;
    float r = -1;
    EXPECT_EQ(acTurbModelBlend(t.c, s, r), k.blend) << k.what;
    if (k.blend) {
      EXPECT_FLOAT_EQ(r, k.r) << k.what;
    }
  }
}

// The row of TurbModel 5 in the listing: its header, NuTur, the four constants of the inner set
// and koUTAU_UAST by name; its Init sets the equations of KTUR and OMTUR.
// A compiled case of UGX, KTUR and OMTUR with TurbModel `model`, read by the framework.
struct OmegaCase : hctest::TablesCase {
  std::shared_ptr<hc::AcTurbFramework> fw;
  explicit OmegaCase(int model)
      : TablesCase(
            "[PHI VARIABLES]\nNAME,1,\"UGX\"\nNAME,2,\"KTUR\"\nNAME,3,\"OMTUR\"\n"
            "[TURBULENCE]\nTURBMODEL,0," +
            std::to_string(model) + "\nNUTVAR,0,0\nCONST,0,0\n[MAIN]\nNOPHI,0,3\n") {
    hc::acReadPHIVariables(c);
    fw = std::make_shared<hc::AcTurbFramework>(hc::acTurbBuiltRows());
    hc::acRegisterModel(c.models, fw);
    hc::acTurbRead(c);
  }
};

TEST(AcTurbKwRow, ListingAndEquationSettings) {
  OmegaCase t(5);
  auto& fw = t.fw;
  ASSERT_NE(dynamic_cast<hc::AcTurbKwRow*>(fw->row()), nullptr);
  fw->row()->init(t.c, fw->state);
  for (const i32 iphi : {2, 3}) {
    EXPECT_EQ(t.c.cas.SigmaTur(iphi).kind, cf::VariantKind::Const) << iphi;
    EXPECT_EQ(t.c.cas.SigmaTur(iphi).value, 2.0f) << iphi;
    EXPECT_EQ(t.c.cas.PhiINFO(iphi).TypeDiff, 2) << iphi;
  }
  EXPECT_EQ(fw->state.set.TurbSolveList[0], 2);
  EXPECT_EQ(fw->state.set.TurbSolveList[1], 3);
  for (const int slot : {1, 2}) EXPECT_EQ(hc::acTurbWallCond(t.c, slot).Coef.value, -2e30f);
  fw->state.set.koUTAU_UAST = 2;
  const std::vector<std::string> lst =
      hctest::listingOf(t, [&](hc::HcContext& c) { fw->row()->print(c, fw->state); });
  EXPECT_EQ(
      lst, (std::vector<std::string>{"", "  --------------(K-OMEGA Wilcox)--------------",
                                     "  1.NuTur...................................= 0.00000",
                                     "  2.CtSigmaK................................= 2.00000  ",
                                     "  3.CtSigmaOM...............................= 2.00000  ",
                                     "  4.CtOmega1................................= 0.555600  ",
                                     "  5.CtOmega2................................= 7.500000E-02  ",
                                     "  6.koUTAU_UAST.............................= "
                                     "UTAU:Menter & UAST:Kader"}));
  EXPECT_EQ(hc::acTurbKwUtauName(0), "UTAU:Menter & UAST:Menter");
  EXPECT_EQ(hc::acTurbKwUtauName(3), "UTAU:Kader & UAST:Kader");
}

// ---- SST ---------------------------------------------------------------------------------------

AcTurbSstCell sstCell(double k, double om, double D, float y) {
  AcTurbSstCell x;
  x.k = k;
  x.om = om;
  x.D = D;
  x.y = y;
  x.nu = 1e-5f;
  x.rho = 1.0f;
  x.G = 100.0f;
  x.ReT = 1e4f;
  return x;
}

// F1: with no or opposite gradients CD is 1e-10 and F1 = tanh(a^4); a far cell goes to 0 (the
// outer constants in SigmaTur), a wall-adjacent cell to 1 (the inner ones).
TEST(AcTurbSstF1Value, TheBlendByDistanceAndGradients) {
  const AcTurbSettings t = defaults();
  const AcTurbKwConstants con = acTurbSstConstants();
  for (const double D : {0.0, -5.0}) {
    const AcTurbSstCell x = sstCell(0.01, 10.0, D, 0.05f);
    const float om = static_cast<float>(10.0 + 1e-20);
    const double a = std::max(500.0 * 1e-5 / (om * 0.05f * 0.05f), 0.1 / (0.09f * om * 0.05f));
    EXPECT_NEAR(acTurbSstF1Value(t, con, x), std::tanh(a * a * a * a), 1e-6) << D;
  }
  const float far = acTurbSstF1Value(t, con, sstCell(0.01, 10.0, 1.0, 10.0f));
  const float wall = acTurbSstF1Value(t, con, sstCell(0.01, 10.0, 1.0, 1e-4f));
  EXPECT_LT(far, 1e-6f);
  EXPECT_EQ(wall, 1.0f);
  EXPECT_NEAR(acTurbSstSigma(con.CtSigmaK, far), 1.0f, 1e-5f);
  EXPECT_NEAR(acTurbSstSigma(con.CtSigmaOM, far), 1.168f, 1e-5f);
  EXPECT_FLOAT_EQ(acTurbSstSigma(con.CtSigmaK, wall), 1.1761f);
  EXPECT_FLOAT_EQ(acTurbSstSigma(con.CtSigmaOM, wall), 2.0f);
  // A large cross-gradient term bounds q1 by b.
  const AcTurbSstCell x = sstCell(0.01, 10.0, 1e6, 0.05f);
  const double CD = 2.0 * 1e6 / static_cast<float>(10.0) / 1.168f;
  const double b = 4.0 * 0.01 / (CD * 1.168f * 0.05f * 0.05f);
  EXPECT_NEAR(acTurbSstF1Value(t, con, x), std::tanh(b * b * b * b), 1e-6);
}

// nu_t: near a wall (F2 = 1) with S F2 > 0.31 omega c the limiter gives 0.31 k / (S F2); in a
// slow cell alpha* k / omega (modified) or k / omega (standard), equal at large Re_T.
TEST(AcTurbSstNuTurValue, TheLimiterAndTheForms) {
  AcTurbSettings t = defaults();
  t.CtMAXLENTUR = 100.0f;
  AcTurbSstCell x = sstCell(0.01, 10.0, 0.0, 1e-3f);
  x.G = 1e6f;  // S = 1000
  for (const bool isStd : {true, false}) {
    const AcTurbSstNuT v = acTurbSstNuTurValue(t, isStd, x, kKwGuardSt);
    EXPECT_FLOAT_EQ(v.F2, 1.0f) << isStd;
    EXPECT_NEAR(v.nut, 0.31 * 0.01 / 1000.0, 1e-9) << isStd;
  }
  x.G = 1e-4f;
  const AcTurbSstNuT s = acTurbSstNuTurValue(t, true, x, kKwGuardUs);
  const AcTurbSstNuT m = acTurbSstNuTurValue(t, false, x, kKwGuardUs);
  EXPECT_NEAR(s.nut, 0.01 / 10.0, 1e-9);
  EXPECT_NEAR(m.nut, acTurbKwAlphaStar(1e4f) * 0.01 / 10.0, 1e-9);
  EXPECT_NEAR(m.nut, s.nut, 1e-3 * s.nut);
  x.ReT = 1.0f;
  EXPECT_NEAR(acTurbSstNuTurValue(t, false, x, kKwGuardUs).nut,
              acTurbKwAlphaStar(1.0f) * 0.01 / 10.0, 1e-9);
}

// The sources: the standard k production never above 20 CtMU k omega (a NaN taking it), the
// modified wall cell's from Uast with the damped beta*; omega's blended coefficients with the
// cross-diffusion, and a wall cell's fixed row.
TEST(AcTurbSstAddSource, ProductionLimitCrossDiffusionAndWallRows) {
  const AcTurbSettings t = defaults();
  const AcTurbKwConstants con = acTurbSstConstants();
  AcTurbKwCell x;
  x.w = 2;
  x.k = 0.5;
  x.om = 10;
  x.ReT = 4;
  x.NuTur = 0.01f;
  x.GFUN = 1e6f;
  const double limit = 20.0 * 0.09f * 0.5 * 10;
  for (const float G : {1e6f, std::numeric_limits<float>::quiet_NaN()}) {
    x.GFUN = G;
    double Rp = 0, Ap = 0;
    acTurbSstAddSource(con, t, true, true, nullptr, x, 1.0f, 0.0, Rp, Ap, nullptr);
    EXPECT_NEAR(Rp, (limit - 0.09f * 10 * 0.5) * 2, 1e-6) << G;
    EXPECT_NEAR(Ap, 0.09f * 10 * 2, 1e-6) << G;
  }
  x.GFUN = 400;
  const AcTurbKwWall wall{3.0, 250.0};
  double Rp = 0, Ap = 0;
  acTurbSstAddSource(con, t, false, true, &wall, x, 1.0f, 0.0, Rp, Ap, nullptr);
  const double bs = 0.09f * acTurbKwBetaStarFactor(4.0f);
  EXPECT_NEAR(Rp, (0.01f * 3.0 - bs * 10 * 0.5) * 2, 1e-7);
  Rp = Ap = 0;
  acTurbSstAddSource(con, t, false, false, &wall, x, 0.3f, 0.0, Rp, Ap, nullptr);
  EXPECT_EQ(Ap, 1e40);
  EXPECT_DOUBLE_EQ(Rp, (250.0 - 10) * 1e40);
  // F1 0.25, D 7: gamma, beta blended; A = 1 standard.
  const double g = 0.25 * 0.5556f + 0.75 * 0.44f, b = 0.25 * 0.075f + 0.75 * 0.0828f;
  const double want = (g * 400 + 2 * 0.75 * 7 / (10 * 1.168f) - b * 100) * 2;
  Rp = Ap = 0;
  double res = 0;
  acTurbSstAddSource(con, t, true, false, nullptr, x, 0.25f, 7.0, Rp, Ap, &res);
  EXPECT_NEAR(Rp, want, 1e-6 * std::abs(want));
  EXPECT_NEAR(Ap, b * 10 * 2, 1e-6);
  EXPECT_NEAR(res, std::abs(want), 1e-6 * std::abs(want));
}

// The standard form's record from the resolved shear: the structured grid takes nu + 1e-20.
TEST(AcTurbSstStdWallRecord, ResolvedShear) {
  for (const bool structured : {true, false}) {
    TWallTur r;
    r.VelCell = 0.5f;
    r.Dist = 1e-4f;
    acTurbSstStdWallRecord(r, 1e-5f, 2e-6f, 1000.0f, structured);
    const float m = 1.2e-5f * 0.5f / 1e-4f;
    EXPECT_FLOAT_EQ(r.REU, 0.5f * 1e-4f / 1e-5f);
    EXPECT_FLOAT_EQ(r.CF, m / 0.25f);
    EXPECT_FLOAT_EQ(r.YPLUS, std::sqrt(m) * 1e-4f / 1e-5f);
    EXPECT_FLOAT_EQ(r.DViscWall, 1.2e-5f * 1000.0f);
  }
}

// The listing blocks of both forms (koUTAU_UAST in the modified one only), the Virt SigmaTur
// and, in the standard form, k held at 0 on the walls (BC_FIXVAL).
TEST(AcTurbSstRow, ListingAndEquationSettings) {
  for (const bool isStd : {false, true}) {
    OmegaCase t(6);
    auto& fw = t.fw;
    auto* row = dynamic_cast<hc::AcTurbSstRow*>(fw->row());
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(t.c.turb.RequestLDIS);
    if (isStd) t.c.cas.SpeDat.l = {{"IsStdSST"}, {true}};
    row->init(t.c, fw->state);
    EXPECT_EQ(row->IsStdSST, isStd);
    EXPECT_EQ(t.c.cas.SigmaTur(2).kind, cf::VariantKind::Virt);
    // The structured routines: the case's grid is structured.
    EXPECT_EQ(t.c.cas.SigmaTur(2).fn, &hc::stkSstSigmaK);
    EXPECT_EQ(t.c.cas.SigmaTur(3).fn, &hc::stkSstSigmaOm);
    EXPECT_EQ(hc::acTurbWallCond(t.c, 1).Coef.value, isStd ? -1e30f : -2e30f);
    EXPECT_EQ(hc::acTurbWallCond(t.c, 2).Coef.value, -2e30f);
    std::vector<std::string> want = {
        "",
        isStd ? "  -----------(STANDART SST Menter)-----------"
              : "  ------------(K-OMEGA SST Menter)------------",
        "  1.NuTur...................................= 0.00000",
        "  2.CtSigmaK(1).............................= 1.17610  ",
        "  3.CtSigmaK(2).............................= 1.00000  ",
        "  4.CtSigmaOM(1)............................= 2.00000  ",
        "  5.CtSigmaOM(2)............................= 1.16800  ",
        "  6.CtOmega1(1).............................= 0.555600  ",
        "  7.CtOmega1(2).............................= 0.440000  ",
        "  8.CtOmega2(1).............................= 7.500000E-02  ",
        "  9.CtOmega2(2).............................= 8.280000E-02  "};
    if (!isStd)
      want.push_back(" 10.koUTAU_UAST.............................= UTAU:Menter & UAST:Menter");
    const std::vector<std::string> lst =
        hctest::listingOf(t, [&](hc::HcContext& c) { row->print(c, fw->state); });
    EXPECT_EQ(lst, want) << isStd;
  }
}

}  // namespace
