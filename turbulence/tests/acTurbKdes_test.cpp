// The KDES model (TurbModel 11): its lengths, flag and viscosity in both versions with both
// damping kinds near and far from walls, the KSGS sink, the floor of Re_y at KSGS 0 and the
// damping chosen by the special data.
#include "turbulence/acTurbKdes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "turbulence/tests/lesCells.h"

namespace {

using hc::i32;
using lestest::LesCells;

// A KDES kit over the cells of t with the arrays of t (RETN, LDES_KDES and FLES_KDES in rk, l
// and flag).
struct KdesCells {
  explicit KdesCells(std::size_t n) : t(n), rk(n), l(n), flag(n) {}
  LesCells t;
  std::vector<float> rk, l, flag;
  hc::AcTurbKdesKit kit(bool version1, bool norRen) {
    hc::AcTurbKdesKit k;
    k.ops = t.ops();
    k.damp.NorRen = norRen;
    k.damp.AMU = norRen ? 50.1 : 70.0;
    k.damp.AEPS = norRen ? 5.3 : 5.1;
    k.version1 = version1;
    k.C = 0.1;
    k.kappa = 0.41;
    k.CtMU025 = std::pow(0.09f, 0.25f);
    k.CtMU075 = std::pow(0.09f, 0.75f);
    k.cells = k.ops.cells;
    k.k = LesCells::cview(t.k);
    k.LDIS = LesCells::cview(t.LDIS);
    k.NuG = LesCells::cview(t.NuG);
    k.RhoG = LesCells::cview(t.RhoG);
    k.GFUN = LesCells::view(t.GFUN);
    k.NuTur = LesCells::view(t.NuTur);
    k.RETN = LesCells::view(rk);
    k.LDES = LesCells::view(l);
    k.FLES = LesCells::view(flag);
    return k;
  }
  void sweep(const hc::AcTurbKdesKit& k) {
    for (i32 c = 1; c <= static_cast<i32>(rk.size()); ++c) {
      hc::acTurLESStrainSquareCell(k.ops, k.GFUN, c);
      hc::acTurbKdesLengthsCell(k, c);
    }
    for (i32 c = 1; c <= static_cast<i32>(rk.size()); ++c) hc::acTurbKdesViscosityCell(k, c);
  }
};

// k = 1e-4, nu = 1e-5, V = 1e-3 (Delta 0.1 by the volume), C 0.1: Re_y 1 and 50 near a wall,
// 1e4 far from it (the LES length, flag 1; version 2 there nu_t = CtMU^¼·sqrt(k)·C·Delta).
TEST(AcTurbKdes, LengthsFlagAndViscosity) {
  const struct {
    int version;
    bool norRen;
    double Re, lrans, lles;
    float flag;
    double nut;
  } cases[] = {
      {1, false, 1, 0.00041, 0.3746368, 0, 3.185283e-08},
      {1, false, 50, 0.0205, 0.01656288, 1, 4.630807e-05},
      {1, false, 1e4, 4.1, 0.0100023, 1, 5.478487e-05},
      {1, true, 1, 0.00041, 0.3006483, 0, 4.437922e-08},
      {1, true, 50, 0.0205, 0.01448164, 1, 5.008101e-05},
      {1, true, 1e4, 4.1, 0.01000363, 1, 5.479213e-05},
      {2, false, 1, 7.300142e-05, 0.0100023, 0, 5.671468e-09},
      {2, false, 50, 0.02049887, 0.0100023, 1, 5.478487e-05},
      {2, false, 1e4, 4.1, 0.0100023, 1, 5.478487e-05},
      {2, true, 1, 6.507937e-05, 0.0100023, 0, 7.044321e-09},
      {2, true, 50, 0.01853526, 0.0100023, 1, 5.478487e-05},
      {2, true, 1e4, 4.097828, 0.0100023, 1, 5.478487e-05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.norRen ? " nor-ren " : " wolf ") +
                 std::to_string(c.Re));
    KdesCells d(1);
    d.t.k = {1e-4};
    d.t.NuG = {1e-5f};
    d.t.LDIS = {static_cast<float>(c.Re * 1e-3)};
    hc::AcTurbKdesKit k = d.kit(c.version == 1, c.norRen);
    std::vector<float> lles(1), lrans(1), psi(1, -1);
    k.user.iLLES = LesCells::view(lles);
    k.user.iLRANS = LesCells::view(lrans);
    k.user.iF_PSI = LesCells::view(psi);
    d.sweep(k);
    EXPECT_NEAR(d.rk[0], c.Re, 1e-5 * c.Re);
    EXPECT_NEAR(lrans[0], c.lrans, 1e-5 * c.lrans);
    EXPECT_NEAR(lles[0], c.lles, 1e-5 * c.lles);
    EXPECT_EQ(d.flag[0], c.flag);
    EXPECT_FLOAT_EQ(d.l[0], static_cast<float>(c.flag == 1 ? c.lles : c.lrans));
    EXPECT_NEAR(d.t.NuTur[0], c.nut, 1e-5 * c.nut);
    if (c.version != 1) {
      EXPECT_EQ(psi[0], 0.0f);
    }
  }
}

// The KSGS source of one cell: S = (nu_t·G - k·c)·w into Rp (and its size into the source
// norm), c·w onto the diagonal, c = CtMU^0.75·sqrt(k)/l·f_eps in version 1.
TEST(AcTurbKdes, SinkOfKSGS) {
  KdesCells d(1);
  d.t.k = {1e-4};
  d.t.NuG = {1e-5f};
  d.t.LDIS = {0.05f};  // Re_y 50
  d.t.G[0] = lestest::pureShear(10);
  const hc::AcTurbKdesKit k = d.kit(true, false);
  d.sweep(k);
  EXPECT_NEAR(d.t.GFUN[0], 100, 1e-4);
  std::vector<double> Ap(1, 1), Rp(1, 2);
  hc::TResidual res;
  hc::UskSystem sys;
  sys.Ap = LesCells::view(Ap);
  sys.Rp = LesCells::view(Rp);
  sys.res = &res;
  hc::acTurbKdesSourceCell(k, sys, 1);
  EXPECT_NEAR(Ap[0] - 1, 9.921333e-05, 1e-5 * 9.92e-5);
  EXPECT_NEAR(Rp[0] - 2, 4.620886e-06, 1e-4 * 4.62e-6);
  EXPECT_NEAR(res.CurRefTotRes, 4.620886e-06, 1e-4 * 4.62e-6);
}

// KSGS 0 in version 1 (Re_y 0): nu_t 0 and a zero sink, not NaN, with both damping kinds.
TEST(AcTurbKdes, ZeroEnergyGivesNoViscosityAndNoSink) {
  for (const bool norRen : {false, true}) {
    SCOPED_TRACE(norRen);
    KdesCells d(1);
    d.t.k = {0};
    d.t.G[0] = lestest::pureShear(10);
    const hc::AcTurbKdesKit k = d.kit(true, norRen);
    d.sweep(k);
    EXPECT_EQ(d.rk[0], 0.0f);
    EXPECT_EQ(d.t.NuTur[0], 0.0f);
    std::vector<double> Ap(1, 0), Rp(1, 0);
    hc::UskSystem sys;
    sys.Ap = LesCells::view(Ap);
    sys.Rp = LesCells::view(Rp);
    hc::acTurbKdesSourceCell(k, sys, 1);
    EXPECT_EQ(Rp[0], 0.0);
    EXPECT_EQ(Ap[0], 0.0);
  }
}

// The damping functions tend to 1 at large Re_y; psi with them.
TEST(AcTurbKdes, DampingAtLargeReynolds) {
  for (const bool norRen : {false, true}) {
    const hc::AcKdesDamping d{norRen, norRen ? 50.1 : 70.0, norRen ? 5.3 : 5.1};
    EXPECT_NEAR(hc::acTurLESKdesFEps(d, 1e6), 1, 1e-5);
    EXPECT_NEAR(hc::acTurLESKdesFMu(d, 1e6), 1, 1e-5);
    EXPECT_NEAR(hc::acTurLESKdesPsi(d, 1e6), 1, 1e-5);
  }
}

}  // namespace
