// KIVA_ILU in a serial run on the structured grid: the solution of a Poisson problem with fixed
// CVs and a periodic direction against the dense direct solve, the ends of the iteration (zero
// right-hand side, limits 0, 1 and a negative MaxIter), the per-stage statistics of the
// pressure correction, the listing block and the profiled phases.
#include "les/acKIVA_ILU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ftools/atStop.h"
#include "les/tests/csrTest.h"

namespace {

using csrtest::CsrRun;
using csrtest::i32;
using Lines = std::vector<std::string>;

lestest::Problem poisson() {
  lestest::Problem P = lestest::problem({9, 8, 7});
  P.fixed = {{{3, 4, 3}, 1.2}, {{6, 2, 5}, -0.5}};
  P.cyclic = {false, true, false};
  return P;
}

struct KivaIlu : CsrRun {
  hc::AcKIVA_ILU k;
  void init() { hc::acKIVA_ILUInit(k, csr, d(), hc::acCSRStkSizes(S.L)); }
  void solve() { hc::acKIVA_ILUSolve(k, csr, d(), sys(), cur); }
};

// Sets up the problem with the variable and its stop test (relative 1e-12 to the reference),
// allocates and solves.
void run(KivaIlu& r, const lestest::Problem& P, i32 MaxIter, std::string_view name = "T") {
  csrtest::setup(r, P);
  r.variable(name, MaxIter, 1e-12, lestest::refRes(P));
  r.init();
  r.solve();
}

TEST(AcKIVA_ILU, SolvesThePoissonProblem) {
  const lestest::Problem P = poisson();
  const lestest::BlockField oracle = lestest::denseSolve(P);
  for (i32 lfil : {9, 0, 2}) {
    SCOPED_TRACE("SPKT.LFIL " + std::to_string(lfil));
    KivaIlu r;
    r.drv.integer("SPKT.LFIL", lfil);
    run(r, P, 300);
    EXPECT_LT(lestest::relError(r.S.L, oracle), 1e-8);
    EXPECT_GT(r.phi.LESIter, 1);
    EXPECT_LT(r.phi.LESIter, 300);
    EXPECT_LT(r.phi.EndRes, 1e-12 * lestest::refRes(P));
    EXPECT_GT(r.phi.BegRes, 0.0);
  }
}

// The full factors (no drop, fill beyond the band) are the exact LU: one pass solves it.
TEST(AcKIVA_ILU, ExactFactorsSolveInOnePass) {
  const lestest::Problem P = lestest::problem({6, 5, 4});
  KivaIlu r;
  r.drv.integer("SPKT.LFIL", 40);
  r.drv.real("SPKT.TOL", 0.0f);
  run(r, P, 50);
  EXPECT_EQ(r.phi.LESIter, 1);
  EXPECT_LT(lestest::relError(r.S.L, lestest::denseSolve(P)), 1e-12);
}

TEST(AcKIVA_ILU, ZeroRightHandSideEndsInTheFirstPass) {
  KivaIlu r;
  const lestest::Problem P = poisson();
  csrtest::setup(r, P);
  std::ranges::fill(r.S.set.Rp.span(), 0.0);
  r.variable("T", 50, 1e-12, 1.0);
  r.init();
  r.solve();
  EXPECT_EQ(r.phi.LESIter, 1);
  EXPECT_EQ(r.phi.BegRes, 0.0);
  EXPECT_EQ(r.phi.EndRes, 0.0);
  EXPECT_TRUE(std::ranges::all_of(r.S.L.FCOR.span(), [](double v) { return v == 0; }));
}

// The limit: 0 makes no pass (EndRes the start residual, no correction), 1 exactly one pass,
// a negative MaxIter its magnitude of passes with the stop test never met.
TEST(AcKIVA_ILU, IterationLimits) {
  const lestest::Problem P = poisson();
  const struct { i32 MaxIter, passes; } cases[] = {{0, 0}, {1, 1}, {-7, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.MaxIter);
    KivaIlu r;
    run(r, P, c.MaxIter);
    EXPECT_EQ(r.phi.LESIter, c.passes);
    EXPECT_GT(r.phi.BegRes, 0.0);
    if (c.passes == 0) {
      EXPECT_EQ(r.phi.EndRes, r.phi.BegRes);
      EXPECT_TRUE(std::ranges::all_of(r.S.L.FCOR.span(), [](double v) { return v == 0; }));
    } else {
      EXPECT_LT(r.phi.EndRes, r.phi.BegRes);
    }
  }
}

TEST(AcKIVA_ILU, PressureStagesKeepTheirOwnStatistics) {
  const lestest::Problem P = poisson();
  KivaIlu r;
  csrtest::setup(r, P);
  r.variable("PF", 200, 1e-12, lestest::refRes(P));
  r.cur.cur.les.IsPF = true;
  r.init();
  r.solve();  // stage 1
  const hc::LesPhi stage1 = r.phi;
  EXPECT_EQ(r.stages[0].LESIter, stage1.LESIter);
  EXPECT_EQ(r.stages[0].EndRes, stage1.EndRes);

  // Stage 2 with another right-hand side and a limit of 3 passes.
  for (double& v : r.S.set.Rp.span()) v *= 0.5;
  r.cur.cur.les.iPressStage = 2;
  r.cur.cur.les.acGetPHIMaxIter = [] { return 3; };
  std::ranges::fill(r.S.L.FCOR.span(), 0.0);
  r.solve();
  EXPECT_EQ(r.stages[1].LESIter, 3);
  EXPECT_NEAR(r.stages[1].BegRes, 0.5 * stage1.BegRes, 1e-12 * stage1.BegRes);
  EXPECT_EQ(r.phi.LESIter, stage1.LESIter);
  EXPECT_EQ(r.phi.BegRes, stage1.BegRes);
  EXPECT_EQ(r.phi.EndRes, stage1.EndRes);
  EXPECT_EQ(r.stages[2].LESIter, 0);
}

// Hand-checked: a header of width 40 centres the 15-character title in (40 - 15 + 2) / 2 = 13
// dashes on each side; an item is "  N." with its label dotted to 40 characters, "= " and the
// value; SPKT.TOL is (1Pg16.8), trimmed, then a blank and the unit " ". The 4-byte 1e-6 widens
// to 9.99999997E-07.
TEST(AcKIVA_ILU, ListingBlockAndDefaults) {
  const std::string header =
      "  " + std::string(13, '-') + "(Солвер KIVA_ILU)" + std::string(13, '-');
  const auto item = csrtest::listingItem;
  {
    KivaIlu r;
    csrtest::setup(r, lestest::problem({6, 5, 4}));
    r.init();
    EXPECT_EQ(r.csr.ilu.mLFIL, 9);
    EXPECT_EQ(r.csr.ilu.mDropTol, 1e-8);
    EXPECT_EQ(r.csr.ilu.mIWK, (2 * 24 + 2) * 10);  // 4 x 3 x 2 rows
    EXPECT_EQ(r.csr.mALU.v.size(), 500u);
    EXPECT_EQ(r.csr.mWORK.v.size(), 25u);
    EXPECT_EQ(r.k.mKIV_QDASH.v.size(), 24u);
    EXPECT_EQ(r.drv.listing(), (Lines{"", header, item(1, "SPKT.TOL", "1.00000000E-08  "),
                                      item(2, "SPKT.LFIL", "9")}));
  }
  KivaIlu r;
  r.drv.real("spkt.tol", 1e-6f);
  r.drv.integer("SPKT.LFIL", 3);
  csrtest::setup(r, lestest::problem({6, 5, 4}));
  r.init();
  EXPECT_EQ(r.csr.ilu.mDropTol, static_cast<double>(1e-6f));
  EXPECT_EQ(r.csr.ilu.mIWK, 50 * 4);
  EXPECT_EQ(r.drv.listing(), (Lines{"", header, item(1, "SPKT.TOL", "9.99999997E-07  "),
                                    item(2, "SPKT.LFIL", "3")}));
  hc::acKIVA_ILUFree(r.k, r.csr);
  EXPECT_FALSE(r.csr.mALU.allocated);
  EXPECT_FALSE(r.k.mKIV_R.allocated);
}

TEST(AcKIVA_ILU, ProfiledPhases) {
  KivaIlu r;
  run(r, lestest::problem({5, 4, 3}), 5, "UG1");
  EXPECT_EQ(r.drv.prof, (Lines{"start UG1KIVA_ILU::FillCSR. 3", "stop UG1KIVA_ILU::FillCSR.",
                               "start UG1KIVA_ILU::ilut. 3", "stop UG1KIVA_ILU::ilut.",
                               "start UG1KIVA_ILU::Run. 3", "stop UG1KIVA_ILU::Run."}));
}

}  // namespace
