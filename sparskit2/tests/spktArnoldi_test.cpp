// The restarted Arnoldi solvers: plane rotation, orthogonalisation, cycles and restarts, and
// the endings of a cycle whose orthogonalisation fails.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sparskit2/spktKrylov.h"
#include "sparskit2/tests/krylovDriver.h"

namespace hc {
namespace {

using test::Csr;
using test::Dense;
using test::Method;

TEST(SpktGivens, Table) {
  const double nan = std::nan("");
  const double r2 = std::sqrt(2.0);
  const struct {
    const char* what;
    double x, y;
    double c, s, r, yAfter;
  } cases[] = {
      {"(0, 0)", 0, 0, 1, 0, 0, 0},
      // t = 3 / -4, tau = 1.25, s = -0.8 (sign of y), c = t s = 0.6, r = |tau y| = 5.
      {"|y| > |x|", 3, -4, 0.6, -0.8, 5, -4},
      // t = 3 / -4, tau = 1.25, c = -0.8 (sign of x), s = t c = 0.6, r = |x tau|; y := tau.
      {"|y| <= |x|", -4, 3, -0.8, 0.6, 5, 1.25},
      {"|y| = |x|", 2, 2, 1 / r2, 1 / r2, 2 * r2, r2},
      {"NaN in x", nan, 1, 1, 0, 0, 0},
      {"NaN in y", 1, nan, 1, 0, 0, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    double x = t.x, y = t.y, c = -7, s = -7;
    spktGivens(x, y, c, s);
    EXPECT_DOUBLE_EQ(c, t.c);
    EXPECT_DOUBLE_EQ(s, t.s);
    EXPECT_DOUBLE_EQ(x, t.r);
    EXPECT_DOUBLE_EQ(y, t.yAfter);
    if (!std::isnan(t.x) && !std::isnan(t.y)) {
      // The rotation maps (x, y) to (r, 0).
      EXPECT_NEAR(c * t.x + s * t.y, t.r, 1e-15);
      EXPECT_NEAR(c * t.y - s * t.x, 0.0, 1e-15);
    }
  }
}

// The second pass of the orthogonalisation happens exactly when f^2 > 0.98 nu. Against a
// basis vector v = 2 e1 (not of unit length, so that a second pass changes the result) the
// vector w = (1, w2) has f = <w, v> = 2 and nu = 1 + w2^2: w2 = 1.7554 gives 0.98 nu =
// 3.99977 < 4 (two passes), w2 = 1.7555 gives 4.000144 > 4 (one pass).
//   one pass:   h1 = 2, w = (1, w2) - 2 v = (-3, w2)
//   two passes: then f' = <(-3, w2), v> = -6: h1 = 2 - 6 = -4, w = (-3 + 12, w2) = (9, w2)
// h2 is the remaining norm and w comes back normalised.
TEST(SpktMGSReorth, SecondPassExactlyAboveTheThreshold) {
  const struct { double w2, h1, w1; } cases[] = {{1.7554, -4, 9}, {1.7555, 2, -3}};
  for (const auto& t : cases) {
    std::vector<double> basis = {2, 0, 1, t.w2};  // slot 1: v, slot 2: w
    std::vector<double> h(2, -1);
    EXPECT_EQ(spktMGSReorth(2, basis, 1, h), 0);
    const double rho = std::hypot(t.w1, t.w2);
    EXPECT_DOUBLE_EQ(h[0], t.h1) << t.w2;
    EXPECT_DOUBLE_EQ(h[1], rho) << t.w2;
    EXPECT_DOUBLE_EQ(basis[2], t.w1 / rho) << t.w2;
    EXPECT_DOUBLE_EQ(basis[3], t.w2 / rho) << t.w2;
  }
  // Failures: a zero vector (-1) and abnormal numbers (-2) write nothing; a vector in the
  // span of the basis (-3) gets its coefficients and a zero norm, and is not scaled.
  std::vector<double> zero = {1, 0, 0, 0}, inf = {1, 0, INFINITY, 0}, dep = {1, 0, 3, 0};
  std::vector<double> h(2, -1);
  EXPECT_EQ(spktMGSReorth(2, zero, 1, h), kMgsZeroVector);
  EXPECT_EQ(spktMGSReorth(2, inf, 1, h), kMgsAbnormal);
  EXPECT_EQ(h, (std::vector<double>{-1, -1}));
  EXPECT_EQ(spktMGSReorth(2, dep, 1, h), kMgsDependent);
  EXPECT_EQ(h, (std::vector<double>{3, 0}));
  EXPECT_EQ(dep, (std::vector<double>{1, 0, 0, 0}));
}

struct Solve {
  SpktIPar ipar;
  SpktFPar fpar;
  std::vector<double> work, sol;
  std::vector<test::Request> log;
};

Solve solve(Method m, const Csr& a, const test::Factors* pre, const std::vector<double>& rhs,
            int mode, int krylov, int limit = 0, double rtol = 1e-12, double atol = 0.0,
            const test::Hook& hook = {}) {
  Solve r;
  const int len = test::workLength(m, a.n, krylov);
  test::setParams(r.ipar, r.fpar, mode, len, limit, krylov, rtol, atol);
  r.work.assign(static_cast<std::size_t>(len), 0.0);
  r.sol.assign(static_cast<std::size_t>(a.n), 0.0);
  test::drive(test::makeSolver(m), a, pre, rhs, r.sol, r.ipar, r.fpar, r.work, &r.log, hook);
  return r;
}

// Cycles of m steps: each starts with the product for a fresh residual (output slot 1). In
// mode 2 GMRES makes one right solve per step and one per cycle, FGMRES one per step.
TEST(SpktArnoldi, RestartsAfterMSteps) {
  ft::RandomState rs;
  const Dense d = test::randomDominant(30, rs);
  const Csr a = test::toCsr(d);
  const test::Factors pre = test::factorise(a, 1, 1e-1);
  const std::vector<double> b = test::randomVector(30, rs);
  const std::vector<double> exact = test::denseSolve(d, b);
  for (const Method m : {Method::kFOM, Method::kGMRES, Method::kFGMRES}) {
    SCOPED_TRACE(test::methodName(m));
    const Solve r = solve(m, a, &pre, b, 2, 2);
    ASSERT_EQ(r.ipar(kIpReq), kSpktConverged);
    EXPECT_LT(test::maxDiff(r.sol, exact), 1e-10);
    int products = 0, fresh = 0, right = 0;
    for (const test::Request& q : r.log) {
      if (q.code == kSpktRightSolve) ++right;
      if (q.code != kSpktMatVec) continue;
      if (q.out == 1) {
        EXPECT_EQ(q.count % 3, 0) << "a cycle of the residual product and 2 steps";
        ++fresh;
      }
      ++products;
    }
    EXPECT_EQ(r.ipar(kIpFresh), fresh);
    EXPECT_GT(fresh, 2);
    const int steps = products - fresh;
    // Every cycle but a last one that converged at its start ends with a correction.
    const int cycles = r.log.back().out == 1 ? fresh - 1 : fresh;
    EXPECT_EQ(right, m == Method::kFGMRES ? steps : steps + cycles);
  }
}

// Krylov dimension 0 or 1 in ipar(5) means 15: the requirement of a short work array shows it.
TEST(SpktArnoldi, DefaultDimension) {
  const Csr a = test::toCsr(test::laplacian2d(2, 2));
  for (const int krylov : {0, 1}) {
    SpktIPar ipar;
    SpktFPar fpar;
    test::setParams(ipar, fpar, 0, 10, 0, krylov);
    std::vector<double> work(10), sol(4);
    test::drive(test::makeSolver(Method::kGMRES), a, nullptr, std::vector<double>(4, 1.0), sol,
                ipar, fpar, work);
    EXPECT_EQ(ipar(kIpReq), kSpktShortWork);
    EXPECT_EQ(ipar(kIpWorkLen), 17 * 4 + 167);
  }
}

// A restart whose fresh residual meets the target ends at once with 0, the product that
// computed it counted. The fresh residual and the last estimate of the cycle before differ by
// rounding only: a first solve finds both, a second one puts the target between them.
TEST(SpktArnoldi, RestartMeetingTheTargetEndsWithZero) {
  ft::RandomState rs;
  const Csr a = test::toCsr(test::randomDominant(30, rs));
  const std::vector<double> b = test::randomVector(30, rs);
  // m = 2: cycle 1 makes products 1-3; the residual product of cycle 2 is requested at count
  // 3 (fpar(6) then holds the cycle's last estimate) and its first step at count 4 (fpar(5)
  // then holds the fresh residual norm).
  double estimate = 0, fresh = 0;
  const test::Hook look = [&](const SpktIPar& ipar, const SpktFPar& fpar, std::span<double>) {
    if (ipar(kIpOut) == 1 && ipar(kIpCount) == 3) estimate = fpar(kFpTested);
    if (ipar(kIpOut) != 1 && ipar(kIpCount) == 4) fresh = fpar(kFpNorm);
  };
  solve(Method::kGMRES, a, nullptr, b, 0, 2, 0, 1e-14, 0.0, look);
  ASSERT_GT(estimate, fresh);
  const Solve r = solve(Method::kGMRES, a, nullptr, b, 0, 2, 0, 0.0, (estimate + fresh) / 2);
  EXPECT_EQ(r.ipar(kIpReq), kSpktConverged);
  EXPECT_EQ(r.ipar(kIpCount), 4);
  EXPECT_EQ(r.ipar(kIpFresh), 2);
  ASSERT_EQ(r.log.size(), 4u);
  EXPECT_EQ(r.log.back().out, 1);
  EXPECT_EQ(r.fpar(kFpTested), fresh);
}

// Orthogonalisation failures end the cycle with status -3 and the code in ipar(12): the
// correction from the columns that hold something is still added.
TEST(SpktArnoldi, OrthogonalisationFailures) {
  const double t = 1e-12;
  // -3 at step 2: A swaps the two unknowns, b = e1. Step 1: v2 = A e1 = e2. Step 2: A e2 = e1
  // lies in the basis: the column (1, 0, 0) joins after the first rotation (c = 0, s = 1):
  // R = [1 0; 0 -1], g = (0, -1), so y = (0, 1) and x = e2, which solves A x = e1.
  const Csr swap{2, {1, 1}, {2, 1}, {1, 2, 3}};
  for (const Method m : {Method::kFOM, Method::kGMRES, Method::kFGMRES}) {
    const Solve r = solve(m, swap, nullptr, {1, 0}, 0, 15, 0, t);
    EXPECT_EQ(r.ipar(kIpReq), kSpktBreakdown) << test::methodName(m);
    EXPECT_EQ(r.ipar(kIpSaved), kMgsDependent) << test::methodName(m);
    EXPECT_EQ(r.ipar(kIpCount), 3) << test::methodName(m);
    EXPECT_EQ(r.sol, (std::vector<double>{0, 1})) << test::methodName(m);
  }
  // -1 at step 2: A maps e2 to e1 and e1 to 0; b = e2. Step 1: v2 = e1, step 2: A e1 = 0.
  // Column 2 holds nothing and stays out: y1 = g1 / r11 with g1 = 0 after the first
  // rotation, so sol stays 0 (the least-squares solution over span{e2, e1}).
  const Csr nil{2, {1}, {2}, {1, 2, 2}};
  const Solve z = solve(Method::kGMRES, nil, nullptr, {0, 1}, 0, 15, 0, t);
  EXPECT_EQ(z.ipar(kIpReq), kSpktBreakdown);
  EXPECT_EQ(z.ipar(kIpSaved), kMgsZeroVector);
  EXPECT_EQ(z.sol, (std::vector<double>{0, 0}));
  // -4: the first product vanishes (A e1 = 0 with b = e1): no column has a diagonal.
  const Csr first{2, {1}, {2}, {1, 1, 2}};
  const Solve f = solve(Method::kGMRES, first, nullptr, {1, 0}, 0, 15, 0, t);
  EXPECT_EQ(f.ipar(kIpReq), kSpktBreakdown);
  EXPECT_EQ(f.ipar(kIpSaved), kMgsNoDiagonal);
  EXPECT_EQ(f.sol, (std::vector<double>{0, 0}));
}

// A step of a later cycle whose product comes back as zero leaves its column out: the
// correction is that of the cycle's earlier steps, exactly what a limit ending the cycle
// there gives (GMRES and FGMRES; FOM's limit ending keeps the Galerkin form of the last
// column), and no column of the previous cycle takes its place.
TEST(SpktArnoldi, FailedStepOfALaterCycleUsesOnlyItsOwnColumns) {
  ft::RandomState rs;
  const Dense d = test::randomDominant(30, rs);
  const Csr a = test::toCsr(d);
  const std::vector<double> b = test::randomVector(30, rs);
  // m = 4: cycle 1 makes products 1-5, cycle 2 its residual product 6 and steps 7, 8, 9.
  const test::Hook zeroStep3 = [](const SpktIPar& ipar, const SpktFPar&, std::span<double> out) {
    if (ipar(kIpCount) == 8)
      for (double& v : out) v = 0.0;
  };
  for (const Method m : {Method::kGMRES, Method::kFGMRES}) {
    SCOPED_TRACE(test::methodName(m));
    const Solve failed = solve(m, a, nullptr, b, 0, 4, 0, 1e-14, 0.0, zeroStep3);
    EXPECT_EQ(failed.ipar(kIpReq), kSpktBreakdown);
    EXPECT_EQ(failed.ipar(kIpSaved), kMgsZeroVector);
    EXPECT_EQ(failed.ipar(kIpCount), 9);
    const Solve limited = solve(m, a, nullptr, b, 0, 4, 8, 1e-14);
    EXPECT_EQ(limited.ipar(kIpReq), kSpktLimit);
    EXPECT_EQ(failed.sol, limited.sol);
  }
}

}  // namespace
}  // namespace hc
