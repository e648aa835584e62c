// The PISO correction of the unstructured grid on an octree box with unequal face
// coefficients: the H vector, the source and flux of a face with and without the free surface
// and a pressure-dependent density, the correction of a pass (reference cell, bounds, no
// relaxation, velocities), the number of passes and the balance the passes keep, the NaN stop.
#include "core/equation/uskPISO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/equation/uskGrad.h"
#include "core/equation/uskPress.h"
#include "core/testing/uskpisobox.h"

namespace {

using hc::HcContext;
using hc::i32;
using uskpiso::Piso;

// H(c) = Σ neighbour coefficient × correction / divisor over every inner face of the serial
// box, by hand.
std::vector<double> handH(const Piso& t, std::size_t d) {
  const hc::UskGrid& g = t.b.grid();
  std::vector<double> H(static_cast<std::size_t>(g.IpCVL + 1), 0.0);
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const i32 P = g.posCell(f), N = g.negCell(f);
    H[static_cast<std::size_t>(P)] += t.w.fcApos_UXYZ(f, 1) * t.w.clCorr_UG[d](N, 1);
    H[static_cast<std::size_t>(N)] += t.w.fcAneg_UXYZ(f, 1) * t.w.clCorr_UG[d](P, 1);
  }
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) H[static_cast<std::size_t>(k)] /= t.divisor(d, k);
  return H;
}

// Every component, with and without the body-force part of the divisor.
TEST(UskCalcH_VEC, NeighbourSumOverTheMomentumDiagonal) {
  for (const bool body : {false, true}) {
    SCOPED_TRACE(body ? "body force" : "no body force");
    Piso t;
    HcContext& c = t.c;
    c.loop.set.IsBodyForce = body;
    const hc::UskGrid& g = t.b.grid();
    ASSERT_GT(g.IsCVL, 32);  // the refined octant holds cells of two sizes
    for (std::size_t d = 0; d < 3; ++d) {
      hc::uskCalcH_VEC(c, static_cast<i32>(d + 1), t.w.clCorr_UG[d]);
      const std::vector<double> want = handH(t, d);
      for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
        EXPECT_NEAR(t.w.clH_VEC[d](k, 1), want[static_cast<std::size_t>(k)],
                    1e-14 * (1 + std::abs(want[static_cast<std::size_t>(k)])))
            << d << " " << k;
    }
  }
}

// The source and the flux of one face between cells of two sizes: H_f interpolated with the
// face weight, s = ρf·H_f·n·A (ρf 1 with the free surface), the flux gains the pressure term,
// ρf·H_f·n·A with the interpolated density, and with a pressure-dependent density the upwind
// J; the volume flux moves only with the free surface.
TEST(UskPISOFaces, SourceAndFluxOfAFace) {
  struct Row {
    const char* what;
    bool gala, densP;
  };
  for (const Row& r : {Row{"plain", false, false}, Row{"free surface", true, false},
                       Row{"pressure-dependent density", false, true}}) {
    SCOPED_TRACE(r.what);
    Piso t;
    HcContext& c = t.c;
    c.model.IsGALA = r.gala;
    c.cas.IsCompressible = r.densP;
    hc::AcUskModelArrays& m = c.marr.u;
    const hc::UskGrid& g = t.b.grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      m.RhoG(k, 1) = static_cast<float>(1.0 + 0.01 * k);
      m.clAUX(k, hc::auxColumn(hc::AuxCol::BetaP)) = static_cast<float>(0.02 * k);
      t.w.clFCOR(k, 1) = std::cos(0.7 * k);
      for (std::size_t d = 0; d < 3; ++d) t.w.clH_VEC[d](k, 1) = std::sin(1.3 * k + d);
    }
    // A face whose cells differ in size.
    i32 f = 0;
    for (i32 e = 1; e <= g.IFXYZ_P && f == 0; ++e)
      if (g.cells(g.posCell(e)).Volume != g.cells(g.negCell(e)).Volume &&
          g.facexyz(e).Weight != 0.5f)
        f = e;
    ASSERT_NE(f, 0);
    const hc::UskFaceXYZ& x = g.facexyz(f);
    const i32 P = g.posCell(f), N = g.negCell(f);
    float hn = 0;
    for (std::size_t d = 0; d < 3; ++d)
      hn += static_cast<float>((1 - x.Weight) * t.w.clH_VEC[d](P, 1) +
                               x.Weight * t.w.clH_VEC[d](N, 1)) *
            x.Normal[d];
    const float hA = hn * x.Area;
    const double m0 = t.w.fcMflow(f, 1), v0 = t.w.fcVolflow(f, 1);
    const float lin = hc::uskFaceValueInterp(hc::uskFaceDensKit(c), f, m0);
    EXPECT_FLOAT_EQ(lin, x.Weight * m.RhoG(N, 1) + (1 - x.Weight) * m.RhoG(P, 1));
    const hc::UskSystem s = t.b.sys();
    std::fill_n(s.Rp.p, static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 0.0);
    const hc::UskPISOFaceKit k = hc::uskPISOFaceKit(c);
    hc::uskPISOSourceFace(k, f);
    const float rhoS = r.gala ? 1.0f : lin;
    EXPECT_FLOAT_EQ(static_cast<float>(s.Rp(P)), rhoS * hA);
    EXPECT_EQ(s.Rp(N), -s.Rp(P));
    hc::uskPISOFluxFace(k, f);
    const double dp = t.w.clFCOR(N, 1) - t.w.clFCOR(P, 1);
    double J = 0;
    if (r.densP) {
      const double bN = m.clAUX(N, hc::auxColumn(hc::AuxCol::BetaP));
      const double bP = m.clAUX(P, hc::auxColumn(hc::AuxCol::BetaP));
      J = std::max(m0, 0.0) * bN * t.w.clFCOR(N, 1) - std::max(-m0, 0.0) * bP * t.w.clFCOR(P, 1);
      EXPECT_NE(J, 0.0);
    }
    EXPECT_NEAR(t.w.fcMflow(f, 1), m0 + t.w.fcARG(f, 1) * dp + double{lin * hA} + J, 1e-12);
    if (r.gala) {
      EXPECT_NEAR(t.w.fcVolflow(f, 1), v0 + static_cast<float>(t.w.fcVolARG(f, 1) * dp) + hA,
                  1e-12);
    } else {
      EXPECT_EQ(t.w.fcVolflow(f, 1), v0);
    }
  }
}

// One pass's correction: PF + p'' − r within PF's bounds with no relaxation, r the reference
// cell's correction that P0 takes; each velocity gains u'' = H − V·ε/a·∇p'', kept in clCorr_UG.
TEST(UskAddPISOCorr, ReferenceBoundsAndVelocities) {
  Piso t(nullptr, 6);
  HcContext& c = t.c;
  c.loop.set.IsBodyForce = true;
  hc::TPhiInfo& pf = t.b.phi(1);
  pf.Relax = 0.5f;  // not applied
  pf.MaxValue = 0.4;
  const hc::UskGrid& g = t.b.grid();
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    t.w.clFCOR(k, 1) = 0.3 * std::sin(0.9 * k) + 0.05 * k;
    c.fields.usF8(k, 1) = 0.1;
    for (std::size_t d = 0; d < 3; ++d) t.w.clH_VEC[d](k, 1) = 0.01 * (k + d);
  }
  std::vector<double> u[3];
  for (std::size_t d = 0; d < 3; ++d)
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
      u[d].push_back(c.fields.usF8(k, static_cast<i32>(d + 2)));
  const double r = t.w.clFCOR(6, 1);
  c.cas.P0 = 2.0f;
  hc::uskAddPISOCorr(c);
  EXPECT_EQ(c.cas.P0, static_cast<float>(2.0 + r));
  int clipped = 0;
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    const double want = std::min(0.4, 0.1 + t.w.clFCOR(k, 1) - r);
    clipped += want == 0.4;
    EXPECT_DOUBLE_EQ(c.fields.usF8(k, 1), want) << k;
    for (std::size_t d = 0; d < 3; ++d) {
      const double V = g.cells(k).Volume * double{c.marr.u.Porous(k, 1)};
      const double v = t.w.clH_VEC[d](k, 1) -
                       V / t.divisor(d, k) * c.fields.clgradcor(static_cast<i32>(d + 1), k, 1);
      EXPECT_NEAR(t.w.clCorr_UG[d](k, 1), v, 1e-14) << d << " " << k;
      EXPECT_NEAR(c.fields.usF8(k, static_cast<i32>(d + 2)),
                  u[d][static_cast<std::size_t>(k - 1)] + v, 1e-14)
          << d << " " << k;
    }
  }
  EXPECT_GT(clipped, 0);
  EXPECT_LT(clipped, g.IsCVL);
  // The fluxes took the correction of every face.
  EXPECT_NE(c.fields.clgradcor(1, 3, 1), 0.0);
}

// The net mass inflow of every own cell.
std::vector<double> balances(const Piso& t) {
  const hc::UskGrid& g = t.b.grid();
  std::vector<double> v;
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) v.push_back(t.netInflow(k));
  return v;
}

// NoPISOIter: absent one pass, 0 none (the velocities' boundary values still refreshed), 2
// two passes. With 2 passes solved to their end, no cell's flux balance moves by more than
// 1e-6 of the sum of |s| over its faces in both passes, while the first pass's source is far
// above that bound (a right-hand side kept from the first pass would leave it in the balance).
TEST(UskPISO, PassesAndTheBalanceTheyKeep) {
  struct Row {
    const char* what;
    bool set;
    i32 value;
    std::vector<i32> stages;
  };
  for (const Row& r : {Row{"absent", false, 0, {1, 2}}, Row{"0", true, 0, {1}},
                       Row{"-3", true, -3, {1}}, Row{"2", true, 2, {1, 2, 2}}}) {
    SCOPED_TRACE(r.what);
    Piso t;
    HcContext& c = t.c;
    if (r.set) t.speDat("NoPISOIter", r.value);
    const hc::UskGrid& g = t.b.grid();
    // |s| of both passes by cell, and the first pass's right-hand side.
    std::vector<double> sumS(static_cast<std::size_t>(g.IpCVL + 1), 0.0), first;
    t.onSolve = [&] {
      if (c.solve.iPressStage != 2) return;
      const hc::UskPISOFaceKit k = hc::uskPISOFaceKit(c);
      for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
        const double s = std::abs(hc::uskPISOFaceFlux(k, f) * 1.0);
        sumS[static_cast<std::size_t>(g.posCell(f))] += s;
        sumS[static_cast<std::size_t>(g.negCell(f))] += s;
      }
      if (first.empty())
        for (i32 q = g.IsCVF; q <= g.IsCVL; ++q) first.push_back(t.b.sys().Rp(q));
    };
    // The low X side a patch without conditions: its faces take the cell values.
    const i32 side =
        t.x.patch([&](i32 f) { return hc::uskFaceSignedDir(g.facebs(f).flags) == -1; });
    hc::uskSolvePressCorr(c);
    const std::vector<double> before = balances(t);
    for (const i32 f : c.cas.Patches(side).fcLIst) c.fields.usFBV(f, 2) = 99.0;
    hc::uskPISO(c);
    EXPECT_EQ(t.stages, r.stages);
    EXPECT_EQ(c.solve.iCurPHI, 1);
    ASSERT_FALSE(c.cas.Patches(side).fcLIst.empty());
    for (const i32 f : c.cas.Patches(side).fcLIst)
      ASSERT_EQ(c.fields.usFBV(f, 2), c.fields.usF8(g.facebs(f).Cell, 2)) << f;
    if (r.value != 2) continue;
    const std::vector<double> after = balances(t);
    double worst = 0, firstMax = 0;
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      const std::size_t i = static_cast<std::size_t>(k - 1);
      const double bound = 1e-6 * sumS[static_cast<std::size_t>(k)];
      EXPECT_LE(std::abs(after[i] - before[i]), bound) << k;
      worst = std::max(worst, bound);
      firstMax = std::max(firstMax, std::abs(first[i]));
    }
    EXPECT_GT(firstMax, 1e3 * worst);
  }
}

// The one-iteration stop test reads the linear iterations of the last PISO solve: stage 2 of
// the pressure stages' statistics.
TEST(UskPISO, KeepsTheIterationsOfItsLastSolve) {
  Piso t;
  HcContext& c = t.c;
  t.speDat("NoPISOIter", 2);
  i32 solves = 0;
  t.onSolve = [&] { c.lsolv.PressStageStat[1].LESIter = 3 + solves++; };
  hc::uskPISO(c);
  EXPECT_EQ(solves, 2);
  EXPECT_EQ(c.loop.set.PisoLESIter, 4);
  EXPECT_EQ(c.solve.iPressStage, 2);
}

// A NaN in a pass's correction stops the run: " PISO P-Correction NAN detected!" and the sweep.
TEST(UskAddPISOCorr, NaNStops) {
  Piso t;
  HcContext& c = t.c;
  c.loop.iSweep = 5;
  t.w.clFCOR(3, 1) = std::nan("");
  const hctest::Ended e = hctest::run([&] { hc::uskAddPISOCorr(c); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(c.err.ErrorText[1], " PISO P-Correction NAN detected!");
  EXPECT_EQ(c.err.ErrorText[3], "iSWEEP= 5");
}

}  // namespace
