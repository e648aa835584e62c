// The CICSAM step on the minigrid box: its kernels on a line of cells with prescribed volume
// fluxes (donor, weighting, Courant numbers, the two variants' updates, the bounding correction,
// the final bounding, the compression flux), the step's counters and sweeps, and shapes carried
// by a uniform velocity across a refined corner of the box in both variants.
#include "core/vof/uskCICSAM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/testing/hctest.h"
#include "core/testing/uskvofbox.h"
#include "ftools/tests/kvtest.h"

namespace {

using hc::i32;
using uskvof::VofBox;

// A box of the CICSAM scheme: its arrays, the VOF variable's lists and coefficient set.
struct CicsamBox : VofBox {
  explicit CicsamBox(const hc::MgUnstructSpec& sp, double dt = 0.1, bool ubbink = false)
      : VofBox(sp, nullptr, dt) {
    uskvof::cicsam(*this, ubbink);
    hc::uskSetPhaseCellList(c.ugrid, 4);
    hc::uskSetPhaseFaceList(c.ugrid, 4);
    hc::uskSetPhaseArrays(c, c.uskWork, c.ules, hc::AcCoefSet::Flow);
  }
  // The kernels' kit over the box's arrays (the step's own, as the step fills it).
  hc::UskCICSAMKit kit() {
    hc::UskCICSAMKit k;
    hc::AcUskModelArrays& a = c.marr.u;
    const hc::UskSystem s = b.sys();
    k.s = &c.ugrid;
    k.run = &c.run;
    k.vof = hc::uskView(c.fields.usF8, 1);
    k.vofOld = hc::uskView(std::as_const(c.fields.usF8OLD), 1);
    k.grad = hc::uskGradView(c.fields.clgrad, 1);
    k.fcVolflow = hc::uskView(std::as_const(c.uskWork.fcVolflow));
    k.fcVolFlowBV = hc::uskView(std::as_const(c.uskWork.fcVolFlowBV));
    k.fcFracVOF = hc::uskView(a.fcFracVOF);
    k.fcFracVOFPrev = hc::uskView(std::as_const(a.fcFracVOFPrev));
    k.fcBeta = hc::uskView(a.fcBeta_CICSAM);
    k.clBP = hc::uskView(a.clBP_CICSAM);
    k.C = s.Ap;
    k.Rp = s.Rp;
    k.mark = hc::uskView(std::as_const(a.clMapVOFCV));
    k.dt = c.tgrid.dTime;
    k.D_ZERO_GRAD = c.model.D_ZERO_GRAD;
    k.ubbink = c.model.IsUseBetaF_UBbink;
    k.MaxIter = b.phi(1).MaxIter;
    k.Relax = b.phi(1).Relax;
    k.Eps = b.phi(1).Eps;
    return k;
  }
  double& flux(i32 face) { return c.uskWork.fcVolflow(face, 1); }
  double& beta(i32 face) { return c.marr.u.fcBeta_CICSAM(face, 1); }
  float& frac(i32 face) { return c.marr.u.fcFracVOF(face, 1); }
  double& Ap(i32 cell) { return b.sys().Ap(cell); }
  double& Rp(i32 cell) { return b.sys().Rp(cell); }
  // The i-th cell of the line along X (from 1).
  i32 at(i32 i) const {
    const hc::UskGrid& g = grid();
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
      if (std::abs(g.cells(k).Centre[0] - (i - 0.5f)) < 0.25f) return k;
    ADD_FAILURE() << "no cell " << i;
    return 0;
  }
  // The inner face between cells a and b of the line.
  i32 face(i32 a, i32 z) const {
    const hc::UskGrid& g = grid();
    for (i32 f = 1; f <= g.IFXYZ_P; ++f)
      if ((g.negCell(f) == a && g.posCell(f) == z) || (g.negCell(f) == z && g.posCell(f) == a))
        return f;
    ADD_FAILURE() << "no face " << a << " " << z;
    return 0;
  }
};

// The repeated terms of the plain variant counted, the right-hand side left as it is.
struct CountedTerms : hc::UskCICSAMTerms {
  int terms_ = 0, gradients = 0;
  void terms() override { ++terms_; }
  void gradient() override { ++gradients; }
};

TEST(UskCICSAM, DonorIsUpstreamAndAFlatFieldTakesTheDonorValue) {
  CicsamBox t(uskeq::line(4));
  const i32 f = t.face(2, 3);
  const i32 N = t.grid().negCell(f), P = t.grid().posCell(f);
  for (i32 k = 1; k <= 4; ++k) t.vof(k) = 0.1 * k;
  struct Row {
    double F;
    i32 donor;
  };
  for (const Row r : {Row{0.0, N}, Row{1.0, N}, Row{-1e-30, P}, Row{-2.0, P}}) {
    t.flux(f) = r.F;
    const hc::UskCICSAMFaceInputs in = hc::uskFaceInputsCICSAM(t.kit(), f);
    EXPECT_EQ(in.D, r.donor) << r.F;
    EXPECT_EQ(in.A, r.donor == N ? P : N) << r.F;
    EXPECT_EQ(in.r.alphaD, t.vof(in.D));
  }
  // No gradient: the far-upwind value is the acceptor's, β 0 and the face value the donor's.
  t.flux(f) = 1.0;
  hc::uskBetaVOF_CICSAM(t.kit());
  EXPECT_EQ(t.beta(f), 0.0);
  EXPECT_FLOAT_EQ(t.frac(f), static_cast<float>(t.vof(N)));
  // A gradient along the line: αU = αA − 2·∇α·d limited to 0..1.
  for (i32 k = 1; k <= 4; ++k) t.c.fields.clgrad(1, k, 1) = 0.1;
  const hc::UskCICSAMFaceInputs in = hc::uskFaceInputsCICSAM(t.kit(), f);
  const double d = t.grid().cells(P).Centre[0] - t.grid().cells(N).Centre[0];
  EXPECT_NEAR(in.r.alphaUU, std::clamp(t.vof(P) - 0.2 * d, 0.0, 1.0), 1e-12);
  EXPECT_NEAR(in.r.n[0], 1.0, 1e-6);
}

TEST(UskCICSAM, CourantNumbersTakeEachDonorsOutflowBoundaryIncluded) {
  // Four cells of volume 1 at Δt 0.1: fluxes 2 (1 → 2), −3 (3 → 2), 0.5 (3 → 4); cell 4 loses 4
  // through a boundary face, cell 1 gains 1 through another.
  CicsamBox t(uskeq::line(4), 0.1);
  const hc::UskGrid& g = t.grid();
  std::fill(t.c.uskWork.fcVolflow.span().begin(), t.c.uskWork.fcVolflow.span().end(), 0.0);
  const auto set = [&](i32 from, i32 to, double F) {
    const i32 f = t.face(t.at(from), t.at(to));
    t.flux(f) = g.negCell(f) == t.at(from) ? F : -F;
  };
  set(1, 2, 2.0);
  set(3, 2, 3.0);
  set(3, 4, 0.5);
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const i32 cell = g.facebs(b).Cell;
    const bool end = std::abs(g.facebs(b).Normal[0]) > 0.5f;
    t.c.uskWork.fcVolFlowBV(b, 1) = !end ? 0.0f : cell == t.at(4) ? -4.0f : 1.0f;
  }
  const auto reset = [&] {  // what the conditions left in the coefficients
    for (i32 i = 1; i <= 4; ++i) t.Ap(t.at(i)) = i == 2 ? 1.0 : 0.0;
  };
  reset();
  const double v[] = {0.0005, 0.5, 0.0, 0.999};
  for (i32 i = 1; i <= 4; ++i) t.vof(t.at(i)) = v[i - 1];
  const hc::UskCourantVOF co = hc::uskCourantVOF_CICSAM(t.kit());
  const double want[] = {0.2, 0.1, 0.35, 0.4};
  for (i32 i = 1; i <= 4; ++i) EXPECT_NEAR(t.Ap(t.at(i)), want[i - 1], 1e-7) << i;
  EXPECT_FLOAT_EQ(co.CoMax, 0.4f);
  // Only cells 2 and 4 lie in 0.001..0.999.
  EXPECT_FLOAT_EQ(co.CoInt, 0.4f);
  t.vof(t.at(4)) = 0.9991;
  reset();
  EXPECT_FLOAT_EQ(hc::uskCourantVOF_CICSAM(t.kit()).CoInt, 0.1f);
}

TEST(UskCICSAM, PlainUpdateClipsBeforeTheResidualAndUbbinkOnlyAtTheEnd) {
  for (const bool ubbink : {false, true}) {
    CicsamBox t(uskeq::line(2), 1.0, ubbink);
    std::fill(t.c.uskWork.fcVolflow.span().begin(), t.c.uskWork.fcVolflow.span().end(), 0.0);
    for (i32 k = 1; k <= 2; ++k) t.vof(k) = t.old(k) = 0.5;
    // Cell 1 gains 0.8 per unit time through its terms: 1.3 after the update.
    t.Rp(1) = 0.8;
    t.Rp(2) = 0.0;
    t.b.phi(1).MaxIter = 1;
    CountedTerms terms;
    std::int32_t n = 0;
    double r = -1;
    hc::uskIterVOF_CICSAM(t.kit(), terms, n, r);
    EXPECT_EQ(n, 1);
    EXPECT_DOUBLE_EQ(t.vof(1), ubbink ? 1.3 : 1.0) << ubbink;
    EXPECT_NEAR(r, ubbink ? 0.8 : 0.5, 1e-12) << ubbink;
    // The plain variant takes its gradient and β before the first iteration, its terms again
    // only before later ones.
    EXPECT_EQ(terms.gradients, ubbink ? 0 : 1);
    EXPECT_EQ(terms.terms_, 0);
    hc::uskClipVOF_CICSAM(t.kit());
    EXPECT_DOUBLE_EQ(t.vof(1), 1.0) << ubbink;
    EXPECT_DOUBLE_EQ(t.vof(2), 0.5) << ubbink;
  }
}

TEST(UskCICSAM, IterationsStopAtTheToleranceAndNoneWithoutMaxIter) {
  CicsamBox t(uskeq::line(4), 0.1);
  for (i32 i = 1; i <= 4; ++i) t.vof(t.at(i)) = t.old(t.at(i)) = i <= 2 ? 1.0 : 0.0;
  t.velocity({1, 0, 0});
  const std::vector<double> before = {t.vof(1), t.vof(2), t.vof(3), t.vof(4)};
  struct Row {
    i32 MaxIter;
    float Eps;
    i32 count;  // -1: more than one, fewer than MaxIter
  };
  for (const Row row : {Row{0, 1e-9f, 0}, Row{-3, 1e-9f, 0}, Row{1, 1e-9f, 1}, Row{2, 1.0f, 2},
                        Row{50, 1e-9f, -1}}) {
    for (i32 k = 1; k <= 4; ++k) t.vof(k) = before[static_cast<std::size_t>(k - 1)];
    std::fill(t.c.marr.u.fcFracVOF.span().begin(), t.c.marr.u.fcFracVOF.span().end(), 0.0f);
    t.b.phi(1).MaxIter = row.MaxIter;
    t.b.phi(1).Eps = row.Eps;
    CountedTerms terms;
    std::int32_t n = -1;
    double r = -1;
    hc::uskIterVOF_CICSAM(t.kit(), terms, n, r);
    if (row.count >= 0) {
      EXPECT_EQ(n, row.count) << row.MaxIter;
    } else {
      EXPECT_GT(n, 1);
      EXPECT_LT(n, row.MaxIter);
      EXPECT_LT(r, 1e-9);
    }
    if (row.MaxIter <= 0) {
      EXPECT_EQ(r, 0.0);
      for (i32 k = 1; k <= 4; ++k) EXPECT_EQ(t.vof(k), before[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(terms.gradients, 0);
    } else {
      EXPECT_EQ(terms.terms_, n - 1);
      // The liquid moves along, none lost.
      EXPECT_GT(t.vof(t.at(3)), 0.0);
      EXPECT_NEAR(t.vof(1) + t.vof(2) + t.vof(3) + t.vof(4), 2.0, 1e-12);
    }
  }
}

TEST(UskCICSAM, UbbinkCorrectionLowersBetaByHand) {
  // Two cells of volume 1 at Δt 0.5; the face's flux 1 from donor 1 to acceptor 2: c = 0.5.
  struct Row {
    const char* what;
    double aD, aD0, aA, aA0, beta;
    double want;  // β after the pass; NaN: untouched
    bool counted;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Below 0: G = 0.5 − (−0.05) / 2 ... I = 2 + c − 2cβ, Δβ = I·(−αD)/((αD + G)·2c).
  const auto low = [](double aD, double aD0, double aA, double aA0, double b) {
    const double c = 0.5, G = (aA0 + aA) / 2 - (aD0 + aD) / 2, I = 2 + c - 2 * c * b;
    return std::max(b - std::min(I * -aD / ((aD + G) * 2 * c), b), 0.0);
  };
  const auto high = [](double aD, double aD0, double aA, double aA0, double b) {
    const double c = 0.5, G = (aA0 + aA) / 2 - (aD0 + aD) / 2, I = 2 + c - 2 * c * b;
    return std::max(b - std::min(I * (aD - 1) / ((-G - (aD - 1)) * 2 * c), b), 0.0);
  };
  const std::vector<Row> rows = {
      {"below 0", -0.05, 0.0, 1.0, 1.0, 0.8, low(-0.05, 0.0, 1.0, 1.0, 0.8), true},
      {"below 0, dbeta capped at beta", -0.4, 0.0, 1.0, 1.0, 0.3, 0.0, true},
      {"above 1", 1.05, 1.0, 0.0, 0.0, 0.8, high(1.05, 1.0, 0.0, 0.0, 0.8), true},
      {"bounded donor", 0.5, 0.5, 1.0, 1.0, 0.8, nan, false},
      {"beta below 0.01", -0.05, 0.0, 1.0, 1.0, 0.0099, nan, false},
      {"below 0, acceptor no higher", -0.05, 0.0, 0.0, 0.0, 0.8, nan, false},
  };
  for (const Row& r : rows) {
    CicsamBox t(uskeq::line(2), 0.5, true);
    const i32 f = t.face(1, 2);
    t.flux(f) = t.grid().negCell(f) == 1 ? 1.0 : -1.0;
    t.vof(1) = r.aD;
    t.old(1) = r.aD0;
    t.vof(2) = r.aA;
    t.old(2) = r.aA0;
    t.beta(f) = r.beta;
    EXPECT_EQ(hc::uskCorrBetaUbbink(t.kit()), r.counted ? 1 : 0) << r.what;
    if (std::isnan(r.want))
      EXPECT_EQ(t.beta(f), r.beta) << r.what;
    else
      EXPECT_NEAR(t.beta(f), r.want, 1e-6) << r.what;
    EXPECT_GE(t.beta(f), 0.0) << r.what;
    EXPECT_LE(t.beta(f), r.beta) << r.what;
  }
  // A weight whose correction is not a number becomes 0: αD + G = 0 below 0 cannot occur
  // (G > −αD), so a NaN β itself stands for it: it is not ≥ 0.01 and stays.
  CicsamBox t(uskeq::line(2), 0.5, true);
  const i32 f = t.face(1, 2);
  t.flux(f) = 1e300;
  t.vof(1) = -1e300;
  t.old(1) = 0;
  t.vof(2) = t.old(2) = 1e300;
  t.beta(f) = 0.5;
  EXPECT_EQ(hc::uskCorrBetaUbbink(t.kit()), 1);
  EXPECT_EQ(t.beta(f), 0.0);
}

TEST(UskCICSAM, FinalBoundingSnapsOutsideTheInterfaceOnly) {
  struct Row {
    double v;
    bool interface, ubbink;
    double want;
  };
  for (const Row r :
       {Row{0.9995, false, false, 1.0}, Row{0.9995, true, false, 0.9995},
        Row{5e-5, false, false, 0.0}, Row{5e-5, true, false, 5e-5}, Row{0.5, false, false, 0.5},
        Row{-0.2, true, true, 0.0}, Row{1.3, true, true, 1.0}, Row{1.3, true, false, 1.3},
        Row{std::nan(""), true, true, 1.0}}) {
    CicsamBox t(uskeq::line(1), 0.1, r.ubbink);
    t.vof(1) = r.v;
    t.c.marr.u.clMapVOFCV(1, 1) = r.interface ? 16 | 2 : 4;
    hc::uskClipVOF_CICSAM(t.kit());
    EXPECT_DOUBLE_EQ(t.vof(1), r.want) << r.v << " " << r.interface << " " << r.ubbink;
  }
}

TEST(UskCICSAM, FluxSumsOfBothVariantsAndTheCompressionTerm) {
  CicsamBox t(uskeq::line(2), 0.1);
  const i32 f = t.face(1, 2);
  const i32 N = t.grid().negCell(f), P = t.grid().posCell(f);
  t.flux(f) = 2.0;
  t.frac(f) = 0.6f;
  t.c.marr.u.fcFracVOFPrev(f, 1) = 0.2f;
  hc::UskCICSAMKit k = t.kit();
  hc::uskFluxVOF_CICSAM(k);
  const auto BP = [&](i32 cell) { return t.c.marr.u.clBP_CICSAM(cell, 1); };
  const double plain = 2.0 * static_cast<float>((0.2f + 0.6f) * 0.5f);
  EXPECT_DOUBLE_EQ(BP(P), plain);
  EXPECT_DOUBLE_EQ(BP(N), -plain);
  // The first time step has no earlier face value: fP = fc.
  k.firstStep = true;
  hc::uskFluxVOF_CICSAM(k);
  EXPECT_DOUBLE_EQ(BP(P), 2.0 * 0.6f);
  // Compression: G = |F|·(n̂f·n) with the gradient along the face's normal, times fc·(1 − fc).
  k.firstStep = false;
  k.compress = true;
  const hc::UskVec3& n = t.grid().facexyz(f).Normal;
  for (i32 cell : {N, P})
    for (int d = 0; d < 3; ++d) t.c.fields.clgrad(d + 1, cell, 1) = 3.0 * n[d];
  const double G = hc::uskCompressFluxVOF(k, f);
  EXPECT_NEAR(G, 2.0, 1e-7);
  hc::uskFluxVOF_CICSAM(k);
  EXPECT_NEAR(BP(P), plain + G * 0.6f * (1.0f - 0.6f), 1e-12);
  EXPECT_NEAR(BP(N), -BP(P), 1e-15);
  // Against the normal: negative.
  t.flux(f) = -2.0;
  for (int d = 0; d < 3; ++d)
    t.c.fields.clgrad(d + 1, N, 1) = t.c.fields.clgrad(d + 1, P, 1) = -n[d];
  EXPECT_NEAR(hc::uskCompressFluxVOF(k, f), -2.0, 1e-6);
  // Ubbink: ½·(β·(αA⁰ + αA) + (1 − β)·(αD⁰ + αD)), β in single precision; the face value kept.
  t.flux(f) = 2.0;
  k.ubbink = true;
  t.vof(N) = 0.9;
  t.old(N) = 0.7;
  t.vof(P) = 0.1;
  t.old(P) = 0.3;
  t.beta(f) = 0.3;
  hc::uskFluxVOF_CICSAM(k);
  const double b = 0.3f;
  const double face = (b * (0.3 + 0.1) + (1 - b) * (0.7 + 0.9)) * 0.5;
  EXPECT_FLOAT_EQ(t.frac(f), static_cast<float>(face));
  EXPECT_DOUBLE_EQ(BP(P), 2.0 * face);
}

// ---- the step ------------------------------------------------------------------------------

// A flat box of 32 × 32 coarse cells, its low quarter refined (1/64 there).
hc::MgUnstructSpec advectionBox() {
  hc::MgUnstructSpec sp;
  sp.coarse = {32, 32, 1};
  sp.extent = {1.0f, 1.0f, 1.0f / 32};
  sp.flat = true;
  return sp;
}

// Courant 0.5 on the finest cells at the velocity (1, 0.5): Δt·1.5·64 = 0.5.
constexpr double kAdvDt = 0.5 / (1.5 * 64);

TEST(UskCICSAM, StepCountsItsIterationsAndLeavesVOFInLaterSweeps) {
  for (const bool ubbink : {false, true}) {
    CicsamBox t(advectionBox(), kAdvDt, ubbink);
    t.fill([](const hc::UskVec3& x) { return x[0] < 0.3f && x[1] < 0.3f ? 1.0 : 0.0; });
    t.velocity({1.0f, 0.5f, 0});
    t.step();
    const hc::AcRunSettings& s = t.c.loop.set;
    EXPECT_GE(s.CicsamIter, 2) << ubbink;
    EXPECT_LE(s.CicsamIter, t.b.phi(1).MaxIter) << ubbink;
    if (!ubbink) {
      EXPECT_EQ(s.VofCorrStep, 0);
    }
    EXPECT_EQ(s.IsVofSubStep, ubbink);
    EXPECT_NEAR(t.c.solver.VofCourantAll, 0.5, 1e-5) << ubbink;
    // A sharp field has no cell in 0.001..0.999 at the step's start.
    EXPECT_EQ(t.c.solver.VofCourantFS, 0.0) << ubbink;
    const hc::TPhiInfo& p = t.b.phi(1);
    EXPECT_TRUE(p.IsSolvedEarly);
    EXPECT_EQ(p.LESIter, 1);
    EXPECT_EQ(p.RefMax, 1.0);
    EXPECT_TRUE(p.MaxRes < p.Eps || s.CicsamIter == p.MaxIter) << p.MaxRes;
    // Sweep 2: nothing moves.
    std::vector<double> after;
    for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k) after.push_back(t.vof(k));
    t.b.phi(1).IsSolvedEarly = false;
    t.c.loop.iSweep = 2;
    hc::uskSolveVOF(t.c, t.v);
    EXPECT_TRUE(p.IsSolvedEarly);
    for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k)
      EXPECT_EQ(t.vof(k), after[static_cast<std::size_t>(k - t.grid().IpCVF)]);
  }
}

TEST(UskCICSAM, UbbinkWithNothingToCorrectRunsOneUpdate) {
  // Liquid everywhere turned by a vortex: no donor leaves 0..1.
  CicsamBox t(advectionBox(), kAdvDt, true);
  t.fill([](const hc::UskVec3&) { return 1.0; });
  uskvof::vortex(t, 0.5 / 64 / kAdvDt / 3.14159265358979323846);
  t.step();
  EXPECT_EQ(t.c.loop.set.VofCorrStep, 0);
  EXPECT_EQ(t.c.loop.set.CicsamIter, 2);
  for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k) ASSERT_DOUBLE_EQ(t.vof(k), 1.0);
}

TEST(UskCICSAM, TraceFileOfTheInfoCellHoldsItsHeaderOnly) {
  kvtest::TempDir d;
  CicsamBox t(advectionBox(), kAdvDt);
  t.c.main.CaseBase = d.root() + "Pipe";
  t.fill([](const hc::UskVec3& x) { return x[0] < 0.3f ? 1.0 : 0.0; });
  t.velocity({1.0f, 0.5f, 0});
  t.step();
  const std::string file = d.root() + "pipe_time_cell_0.dat";
  EXPECT_FALSE(std::filesystem::exists(file));
  t.b.integer("INFO.CELLID", 20);
  t.step();
  const std::string traced = d.root() + "pipe_time_cell_20.dat";
  EXPECT_EQ(hctest::readlines(traced),
            (std::vector<std::string>{" iTime Time  VOF  VOF_TRU  TG  QV"}));
  // Once per run.
  std::filesystem::remove(traced);
  t.step();
  EXPECT_FALSE(std::filesystem::exists(traced));
}

// The exact field of a shape at x0 carried by u over time T, sampled at the cells' centres:
// the L1 distance Σ V·|VOF − exact| over the liquid Σ V·exact.
template <class Inside>
double shapeError(VofBox& t, Inside&& inside) {
  double e = 0, s = 0;
  const hc::UskGrid& g = t.grid();
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    const double x = inside(g.cells(k).Centre) ? 1.0 : 0.0;
    e += g.cells(k).Volume * std::abs(t.vof(k) - x);
    s += g.cells(k).Volume * x;
  }
  return e / s;
}

TEST(UskCICSAM, ShapesCarriedAcrossTheRefinedCornerKeepVolumeBoundsAndForm) {
  // A square of side 0.2 and a disc of radius 0.1 from (0.3, 0.3) moved by (1, 0.5) over 60
  // steps to (0.6125, 0.45625), out of the refined quarter. The limits are 10 % above the
  // measured drift of the liquid (the snapping of the final bounding and, plain, the clipping of
  // the updates) and the L1 shape errors against the exact shape sampled at the centres.
  struct Row {
    bool ubbink, disc;
    double drift, shape;
  };
  const hc::UskVec3 u{1.0f, 0.5f, 0};
  const int steps = 60;
  const double T = steps * kAdvDt;
  for (const Row r : {Row{false, false, 0.0042, 0.296}, Row{false, true, 0.00175, 0.385},
                      Row{true, false, 0.00092, 0.217}, Row{true, true, 0.0019, 0.262}}) {
    const auto inside = [&](const hc::UskVec3& x, double t) {
      const double dx = x[0] - 0.3 - u[0] * t, dy = x[1] - 0.3 - u[1] * t;
      return r.disc ? dx * dx + dy * dy < 0.01 : std::abs(dx) < 0.1 && std::abs(dy) < 0.1;
    };
    CicsamBox t(advectionBox(), kAdvDt, r.ubbink);
    t.fill([&](const hc::UskVec3& x) { return inside(x, 0) ? 1.0 : 0.0; });
    t.velocity(u);
    const double start = t.liquid();
    for (int s = 1; s <= steps; ++s) {
      t.step();
      for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k) {
        ASSERT_GE(t.vof(k), 0.0) << "step " << s << " cell " << k;
        ASSERT_LE(t.vof(k), 1.0) << "step " << s << " cell " << k;
      }
    }
    EXPECT_LT(std::abs(t.liquid() - start) / start, r.drift) << r.ubbink << r.disc;
    EXPECT_LT(shapeError(t, [&](const hc::UskVec3& x) { return inside(x, T); }), r.shape)
        << r.ubbink << r.disc;
  }
}

}  // namespace
