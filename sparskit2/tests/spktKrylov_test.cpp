// The reverse-communication protocol of the five Krylov solvers: request sequences, statuses,
// counts, and convergence to a dense direct solve.
#include "sparskit2/spktKrylov.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sparskit2/tests/krylovDriver.h"

namespace hc {
namespace {

using test::Csr;
using test::Dense;
using test::Factors;
using test::Method;

// The 3 x 3 system of the request tables: symmetric positive definite, tridiagonal and
// irreducible (so three distinct eigenvalues, and the right-hand side has a part along each
// eigenvector: CG, GMRES and FOM need all three steps without preconditioning). Its LU
// factors are exact in binary (multipliers -1/2, pivots 4), and so are M^-1 b, M^-1 A b and
// A M^-1 b: with M the exact LU, M^-1 A and A M^-1 map the integer vector b to itself to
// the last bit.
Dense small() {
  Dense d(3);
  d(1, 1) = 4;
  d(2, 2) = d(3, 3) = 5;
  d(1, 2) = d(2, 1) = d(2, 3) = d(3, 2) = -2;
  return d;
}
const std::vector<double> kSmallRhs = {1, 2, 3};

struct RequestCase {
  Method method;
  int mode;
  bool exact;  // M the exact LU (else the identity)
  const char* requests;
  int count;  // ipar(7) at the end
  int status = kSpktConverged;
  int orth = 0;  // ipar(12) at the end
};

// Hand-derived request sequences, each request as code:input>output@count (count = ipar(7)
// when the request is made). n = 3, so slot k starts at work position 3k - 2.
// CG: p in slot 2 (4), q in slot 3 (7), scratch slot 4 (10), the correction in slot 5 (13);
//   the initial product 4>7, then mode 1 left-solves the residual 4>1. Each iteration: mode 0
//   1:4>7; mode 1 1:4>10 then 3:10>7; mode 2 5:4>10 then 1:10>7. Mode 2 ends with the right
//   solve of the correction 5:13>10. Unpreconditioned (or with M = I) CG needs 3 iterations on
//   3 distinct eigenvalues; with the exact LU the operator is the identity: 1 iteration.
// BCGSTAB: the initial product 1>4 (mode 1 then 3:1>4); each iteration v = op(p) from slot 6
//   (16) into slot 5 (13) and t = op(s) from slot 3 (7) into slot 4 (10), scratch slot 7
//   (19); two products per iteration; mode 2 ends with 5:22>19 (correction slot 8). Its BiCG
//   part ends with the third iteration. With the exact LU the first v is p itself, alpha = 1
//   and s = r - v vanishes to the last bit, so <t, t> = 0 is a break-down (-3; mode 2 keeps
//   it in ipar(12) over the final right solve); the half step alpha p is the solution.
// GMRES and FOM (m = 15): the residual product 4>1 (mode 1 then 3:4>1); Arnoldi step k from
//   slot k into slot k+1 (1>4, 4>7, 7>10), through the scratch slot 17 (49) in modes 1 and
//   2; mode 2 ends the cycle with the right solve of the correction 5:1>49. The Krylov space
//   is whole after 3 steps, or after 1 with the exact LU. There the operator maps v1 to
//   itself: in mode 1 v1 is M^-1 b / |M^-1 b| and the image equals it to the last bit, so the
//   orthogonalisation leaves nothing (code -3 in ipar(12), status -3, and the one-column
//   solve is exact); in mode 2 a rounding residue of about 1e-17 remains and the estimate
//   meets the target (status 0).
// FGMRES: as GMRES, but mode 2 right-solves v(k) into z(k) (slot 17 + k: 52, 55, 58) and
//   takes the product of z(k); no right solve at the end.
const std::vector<RequestCase> kRequestCases = {
    {Method::kCG, 0, false, "1:4>7@0 1:4>7@1 1:4>7@2 1:4>7@3 ", 4},
    {Method::kCG, 0, true, "1:4>7@0 1:4>7@1 1:4>7@2 1:4>7@3 ", 4},
    {Method::kCG, 1, false,
     "1:4>7@0 3:4>1@1 1:4>10@1 3:10>7@1 1:4>10@2 3:10>7@2 1:4>10@3 3:10>7@3 ", 4},
    {Method::kCG, 1, true, "1:4>7@0 3:4>1@1 1:4>10@1 3:10>7@1 ", 2},
    {Method::kCG, 2, false,
     "1:4>7@0 5:4>10@1 1:10>7@1 5:4>10@2 1:10>7@2 5:4>10@3 1:10>7@3 5:13>10@4 ", 4},
    {Method::kCG, 2, true, "1:4>7@0 5:4>10@1 1:10>7@1 5:13>10@2 ", 2},

    {Method::kBCGSTAB, 0, false,
     "1:1>4@0 1:16>13@1 1:7>10@2 1:16>13@3 1:7>10@4 1:16>13@5 1:7>10@6 ", 7},
    {Method::kBCGSTAB, 0, true, "1:1>4@0 1:16>13@1 1:7>10@2 1:16>13@3 1:7>10@4 1:16>13@5 1:7>10@6 ",
     7},
    {Method::kBCGSTAB, 1, false,
     "1:1>4@0 3:1>4@1 1:16>19@1 3:19>13@1 1:7>19@2 3:19>10@2 1:16>19@3 3:19>13@3 1:7>19@4 "
     "3:19>10@4 1:16>19@5 3:19>13@5 1:7>19@6 3:19>10@6 ",
     7},
    {Method::kBCGSTAB, 1, true, "1:1>4@0 3:1>4@1 1:16>19@1 3:19>13@1 1:7>19@2 3:19>10@2 ", 3,
     kSpktBreakdown},
    {Method::kBCGSTAB, 2, false,
     "1:1>4@0 5:16>19@1 1:19>13@1 5:7>19@2 1:19>10@2 5:16>19@3 1:19>13@3 5:7>19@4 1:19>10@4 "
     "5:16>19@5 1:19>13@5 5:7>19@6 1:19>10@6 5:22>19@7 ",
     7},
    {Method::kBCGSTAB, 2, true, "1:1>4@0 5:16>19@1 1:19>13@1 5:7>19@2 1:19>10@2 5:22>19@3 ", 3,
     kSpktBreakdown, kSpktBreakdown},

    {Method::kGMRES, 0, false, "1:4>1@0 1:1>4@1 1:4>7@2 1:7>10@3 ", 4},
    {Method::kGMRES, 0, true, "1:4>1@0 1:1>4@1 1:4>7@2 1:7>10@3 ", 4},
    {Method::kGMRES, 1, false,
     "1:4>1@0 3:4>1@1 1:1>49@1 3:49>4@1 1:4>49@2 3:49>7@2 1:7>49@3 3:49>10@3 ", 4},
    {Method::kGMRES, 1, true, "1:4>1@0 3:4>1@1 1:1>49@1 3:49>4@1 ", 2, kSpktBreakdown,
     kMgsDependent},
    {Method::kGMRES, 2, false,
     "1:4>1@0 5:1>49@1 1:49>4@1 5:4>49@2 1:49>7@2 5:7>49@3 1:49>10@3 5:1>49@4 ", 4},
    {Method::kGMRES, 2, true, "1:4>1@0 5:1>49@1 1:49>4@1 5:1>49@2 ", 2},

    {Method::kFOM, 0, false, "1:4>1@0 1:1>4@1 1:4>7@2 1:7>10@3 ", 4},
    {Method::kFOM, 0, true, "1:4>1@0 1:1>4@1 1:4>7@2 1:7>10@3 ", 4},
    {Method::kFOM, 1, false,
     "1:4>1@0 3:4>1@1 1:1>49@1 3:49>4@1 1:4>49@2 3:49>7@2 1:7>49@3 3:49>10@3 ", 4},
    {Method::kFOM, 1, true, "1:4>1@0 3:4>1@1 1:1>49@1 3:49>4@1 ", 2, kSpktBreakdown, kMgsDependent},
    {Method::kFOM, 2, false,
     "1:4>1@0 5:1>49@1 1:49>4@1 5:4>49@2 1:49>7@2 5:7>49@3 1:49>10@3 5:1>49@4 ", 4},
    {Method::kFOM, 2, true, "1:4>1@0 5:1>49@1 1:49>4@1 5:1>49@2 ", 2},

    {Method::kFGMRES, 0, false, "1:4>1@0 1:1>4@1 1:4>7@2 1:7>10@3 ", 4},
    {Method::kFGMRES, 0, true, "1:4>1@0 1:1>4@1 1:4>7@2 1:7>10@3 ", 4},
    {Method::kFGMRES, 1, false,
     "1:4>1@0 3:4>1@1 1:1>49@1 3:49>4@1 1:4>49@2 3:49>7@2 1:7>49@3 3:49>10@3 ", 4},
    {Method::kFGMRES, 1, true, "1:4>1@0 3:4>1@1 1:1>49@1 3:49>4@1 ", 2, kSpktBreakdown,
     kMgsDependent},
    {Method::kFGMRES, 2, false, "1:4>1@0 5:1>52@1 1:52>4@1 5:4>55@2 1:55>7@2 5:7>58@3 1:58>10@3 ",
     4},
    {Method::kFGMRES, 2, true, "1:4>1@0 5:1>52@1 1:52>4@1 ", 2},
};

TEST(SpktRequests, SequencesOnASmallSystem) {
  const Dense d = small();
  const Csr a = test::toCsr(d);
  const Factors lu = test::factorise(a, 3, 0.0);
  ASSERT_EQ(lu.code, 0);
  const std::vector<double> exact = test::denseSolve(d, kSmallRhs);
  for (const RequestCase& c : kRequestCases) {
    SCOPED_TRACE(std::string(test::methodName(c.method)) + " mode " + std::to_string(c.mode) +
                 (c.exact ? " exact LU" : " identity"));
    SpktIPar ipar;
    SpktFPar fpar;
    const int len = test::workLength(c.method, 3);
    test::setParams(ipar, fpar, c.mode, len);
    std::vector<double> work(len), sol(3, 0.0);
    std::vector<test::Request> log;
    const int calls = test::drive(test::makeSolver(c.method), a, c.exact ? &lu : nullptr, kSmallRhs,
                                  sol, ipar, fpar, work, &log);
    EXPECT_EQ(test::toString(log), c.requests);
    EXPECT_EQ(calls, static_cast<int>(log.size()) + 1);
    EXPECT_EQ(ipar(kIpReq), c.status);
    EXPECT_EQ(ipar(kIpSaved), c.orth);
    EXPECT_EQ(ipar(kIpCount), c.count);
    EXPECT_EQ(ipar(kIpResume), 0);
    EXPECT_LT(test::maxDiff(sol, exact), 1e-12);
  }
}

constexpr Method kAll[] = {Method::kCG, Method::kBCGSTAB, Method::kFOM, Method::kGMRES,
                           Method::kFGMRES};

// Runs one solve of the small system (x0 = 0 unless given) and returns the requests.
struct Solve {
  SpktIPar ipar;
  SpktFPar fpar;
  std::vector<double> work, sol;
  std::vector<test::Request> log;
  int calls = 0;
};

Solve solve(Method m, const Csr& a, const Factors* pre, const std::vector<double>& rhs, int mode,
            int limit = 0, double rtol = 1e-10, double atol = 0.0, int krylov = 15,
            std::vector<double> x0 = {}, const test::Hook& hook = {}) {
  Solve r;
  const int len = test::workLength(m, a.n, krylov > 1 ? krylov : 15);
  test::setParams(r.ipar, r.fpar, mode, len, limit, krylov, rtol, atol);
  r.work.assign(static_cast<std::size_t>(len), 0.0);
  r.sol = x0.empty() ? std::vector<double>(static_cast<std::size_t>(a.n), 0.0) : x0;
  r.calls =
      test::drive(test::makeSolver(m), a, pre, rhs, r.sol, r.ipar, r.fpar, r.work, &r.log, hook);
  return r;
}

TEST(SpktBreakdown, DivisorTest) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double d;
    int code;  // 0: no break-down
  } cases[] = {{1.0, 0},
               {-2.0, 0},
               {4.9e-324, 0},
               {0.0, kSpktBreakdown},
               {-0.0, kSpktBreakdown},
               {inf, kSpktAbnormal},
               {-inf, kSpktAbnormal},
               {std::nan(""), kSpktAbnormal}};
  for (const auto& c : cases) {
    SpktIPar ipar;
    ipar(kIpReq) = 7;
    EXPECT_EQ(spktBreakdown(c.d, ipar), c.code != 0) << c.d;
    EXPECT_EQ(ipar(kIpReq), c.code != 0 ? c.code : 7) << c.d;
  }
}

// Statuses that end a solve before any request: -2 (work too short, ipar(4) then holds the
// requirement) and -4 (tolerances out of range). sol is unchanged.
TEST(SpktStatus, EndsBeforeAnyRequest) {
  const Csr a = test::toCsr(small());
  const int n = 3;
  const int need[] = {5 * n, 8 * n, 17 * n + 167, 17 * n + 167, 32 * n + 167};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(test::methodName(kAll[i]));
    for (const bool shortSpan : {false, true}) {
      // Short by one, either as ipar(4) says or as the span holds.
      SpktIPar ipar;
      SpktFPar fpar;
      test::setParams(ipar, fpar, 1, shortSpan ? need[i] : need[i] - 1);
      std::vector<double> work(static_cast<std::size_t>(need[i] - (shortSpan ? 1 : 0)), 9.0);
      std::vector<double> sol = {1, 2, 3};
      EXPECT_EQ(
          test::drive(test::makeSolver(kAll[i]), a, nullptr, kSmallRhs, sol, ipar, fpar, work), 1);
      EXPECT_EQ(ipar(kIpReq), kSpktShortWork);
      EXPECT_EQ(ipar(kIpWorkLen), need[i]);
      EXPECT_EQ(sol, (std::vector<double>{1, 2, 3}));
    }
    const struct {
      double rtol, atol;
    } bad[] = {{1.0, 1e-8}, {-0.1, 1e-8}, {0.5, -1e-8}, {0.0, 0.0}};
    for (const auto& t : bad) {
      const Solve r = solve(kAll[i], a, nullptr, kSmallRhs, 0, 0, t.rtol, t.atol, 15, {1, 2, 3});
      EXPECT_EQ(r.ipar(kIpReq), kSpktBadTolerance) << t.rtol << " " << t.atol;
      EXPECT_TRUE(r.log.empty());
      EXPECT_EQ(r.sol, (std::vector<double>{1, 2, 3}));
    }
  }
}

// -1, -3, -9 and -10 of CG and BCGSTAB, with what sol and the counts hold then.
TEST(SpktStatus, LimitBreakdownAndNaN) {
  const Dense d = small();
  const Csr a = test::toCsr(d);
  // CG with limit 1: the initial product counts, so the stop test after the first iteration's
  // product (count 2) reports -1 without computing the new norm; sol holds that iteration.
  const Solve lim = solve(Method::kCG, a, nullptr, kSmallRhs, 0, 1);
  EXPECT_EQ(lim.ipar(kIpReq), kSpktLimit);
  EXPECT_EQ(lim.ipar(kIpCount), 2);
  EXPECT_EQ(lim.fpar(kFpTested), 0.0);
  EXPECT_EQ(lim.fpar(kFpNorm), std::sqrt(14.0));  // still the initial norm
  EXPECT_EQ(lim.ipar(kIpStopMet), 0);
  const std::vector<double> ab = test::multiply(d, kSmallRhs);
  const double alpha = 14.0 / (ab[0] * 1 + ab[1] * 2 + ab[2] * 3);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(lim.sol[i], alpha * kSmallRhs[i]);

  // A zero initial residual: CG meets d = <p, q> = 0 (-3), BCGSTAB and GMRES end at once
  // with 0 and rate 0; sol stays the initial guess.
  const std::vector<double> x0 = {0.5, -1, 2};
  std::vector<double> b0(3);
  csrMatVec(3, x0, b0, a.a, a.ja, a.ia);
  const Solve cg0 = solve(Method::kCG, a, nullptr, b0, 0, 0, 1e-10, 0.0, 15, x0);
  EXPECT_EQ(cg0.ipar(kIpReq), kSpktBreakdown);
  EXPECT_EQ(cg0.ipar(kIpCount), 2);
  EXPECT_EQ(cg0.sol, x0);
  for (const Method m : {Method::kBCGSTAB, Method::kGMRES}) {
    const Solve r = solve(m, a, nullptr, b0, 0, 0, 1e-10, 0.0, 15, x0);
    EXPECT_EQ(r.ipar(kIpReq), kSpktConverged) << test::methodName(m);
    EXPECT_EQ(r.ipar(kIpCount), 1) << test::methodName(m);
    EXPECT_EQ(r.fpar(kFpRho), 0.0) << test::methodName(m);
    EXPECT_EQ(r.sol, x0) << test::methodName(m);
  }

  // A NaN in the right-hand side reaches the first divisor: -9.
  const Solve nan = solve(Method::kCG, a, nullptr, {1, std::nan(""), 3}, 0);
  EXPECT_EQ(nan.ipar(kIpReq), kSpktAbnormal);
  // A NaN target (atol NaN passes the range test): the first stop test fails the comparison
  // and the solve ends as -10, with the correction of that iteration.
  // (GMRES with m = 2: its cycle ends after two steps and then does not restart.)
  for (const Method m : {Method::kCG, Method::kBCGSTAB, Method::kGMRES}) {
    const Solve r = solve(m, a, nullptr, kSmallRhs, 0, 0, 0.5, std::nan(""), 2);
    EXPECT_EQ(r.ipar(kIpReq), kSpktNotANumber) << test::methodName(m);
    EXPECT_NE(r.sol, std::vector<double>(3, 0.0)) << test::methodName(m);
  }
}

// In mode 2 a break-down still sends the correction through one right solve into sol, and
// the final status is the break-down code kept in ipar(12).
TEST(SpktStatus, RightModeBreakdownAddsTheRightSolvedCorrection) {
  ft::RandomState rs;
  const Dense d = test::randomDominant(12, rs);
  const Csr a = test::toCsr(d);
  const Factors m = test::factorise(a, 1, 1e-2);
  const std::vector<double> b = test::randomVector(12, rs);
  // The second product (CG's second iteration) comes back as NaN: <p, q> is not a number.
  const test::Hook poison = [](const SpktIPar& ipar, const SpktFPar&, std::span<double> out) {
    if (ipar(kIpReq) == kSpktMatVec && ipar(kIpCount) == 2)
      for (double& v : out) v = std::nan("");
  };
  const Solve r = solve(Method::kCG, a, &m, b, 2, 0, 1e-10, 0.0, 15, {}, poison);
  EXPECT_EQ(r.ipar(kIpReq), kSpktAbnormal);
  EXPECT_EQ(r.ipar(kIpSaved), kSpktAbnormal);
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back(), (test::Request{kSpktRightSolve, 4 * 12 + 1, 3 * 12 + 1, 3}));
  // The correction of the first iteration, alpha p with p = b and alpha = <b, b> / <b, A M^-1
  // b>, right-solved.
  std::vector<double> mb(12), amb(12), expect(12);
  csrLUSolve(12, b, mb, m.alu, m.jlu, m.ju);
  csrMatVec(12, mb, amb, a.a, a.ja, a.ia);
  const double alpha = spktDot(12, b.data(), b.data()) / spktDot(12, b.data(), amb.data());
  for (int i = 0; i < 12; ++i) expect[i] = alpha * mb[i];
  EXPECT_LT(test::maxDiff(r.sol, expect), 1e-14);
}

// The counts of BCGSTAB and GMRES against their limits, and of left-preconditioned CG.
TEST(SpktCounts, LimitsAndCalls) {
  ft::RandomState rs;
  const Dense d = test::randomDominant(30, rs);
  const Csr a = test::toCsr(d);
  const std::vector<double> b = test::randomVector(30, rs);
  // BCGSTAB, limit 4: 3 products after the first iteration (the stop test passes), 5 after
  // the second, which ends with -1: the count passes the limit by one.
  const Solve bcg = solve(Method::kBCGSTAB, a, nullptr, b, 0, 4, 1e-14);
  ASSERT_EQ(bcg.log.size(), 5u);
  EXPECT_EQ(bcg.log[3].count, 3);
  EXPECT_EQ(bcg.ipar(kIpReq), kSpktLimit);
  EXPECT_EQ(bcg.ipar(kIpCount), 5);

  // GMRES, m = 15, limit 10: the residual product and nine Arnoldi steps, then the update of
  // sol from the nine columns and -1. The estimate is the true residual norm.
  const Solve gm = solve(Method::kGMRES, a, nullptr, b, 0, 10, 1e-14);
  ASSERT_EQ(gm.log.size(), 10u);
  EXPECT_EQ(gm.log.back(), (test::Request{kSpktMatVec, 8 * 30 + 1, 9 * 30 + 1, 9}));
  EXPECT_EQ(gm.ipar(kIpReq), kSpktLimit);
  EXPECT_EQ(gm.ipar(kIpCount), 10);
  std::vector<double> ax(30), res(30);
  csrMatVec(30, gm.sol, ax, a.a, a.ja, a.ia);
  for (int i = 0; i < 30; ++i) res[i] = b[i] - ax[i];
  EXPECT_NEAR(std::sqrt(spktDot(30, res.data(), res.data())), gm.fpar(kFpNorm), 1e-12);

  // A limit of 1 (the solver's side of an iteration limit of 0): GMRES ends after its first
  // Arnoldi step with count 2 and -1.
  const Solve one = solve(Method::kGMRES, a, nullptr, b, 0, 1, 1e-14);
  EXPECT_EQ(one.ipar(kIpReq), kSpktLimit);
  EXPECT_EQ(one.ipar(kIpCount), 2);

  // Left-preconditioned CG converging in k iterations: k + 1 products, 2k + 3 calls, and the
  // rate log10(initial / final norm) / k.
  const Dense lap = test::laplacian2d(6, 5);
  const Csr al = test::toCsr(lap);
  const Factors ml = test::factorise(al, 5, 1e-4);
  const Solve cg = solve(Method::kCG, al, &ml, test::randomVector(30, rs), 1, 0, 1e-10);
  ASSERT_EQ(cg.ipar(kIpReq), kSpktConverged);
  const int k = cg.ipar(kIpCount) - 1;
  EXPECT_GT(k, 1);
  EXPECT_EQ(cg.ipar(kIpFresh), 1);
  EXPECT_EQ(cg.calls, 2 * k + 3);
  EXPECT_DOUBLE_EQ(cg.fpar(kFpRho), std::log10(cg.fpar(kFpNorm0) / cg.fpar(kFpTested)) / k);
}

// Every method in every mode, preconditioned by an incomplete factorisation, reaches the
// dense direct solution; no limit (position 6 = 0) lets each run to convergence.
TEST(SpktConvergence, ReachTheDenseSolution) {
  ft::RandomState rs;
  const Dense gen = test::randomDominant(30, rs);
  const Dense spd = test::laplacian2d(6, 5);
  for (const Method m : kAll) {
    const Dense& d = m == Method::kCG ? spd : gen;
    const Csr a = test::toCsr(d);
    // CG works on M^-1 A (or A M^-1) with the Euclidean inner product, which is sound only
    // when the factors are close to A: CG gets a fuller factorisation than the others.
    const Factors pre =
        m == Method::kCG ? test::factorise(a, 5, 1e-4) : test::factorise(a, 2, 1e-2);
    const std::vector<double> b = test::randomVector(30, rs);
    const std::vector<double> exact = test::denseSolve(d, b);
    for (int mode = 0; mode <= 2; ++mode) {
      SCOPED_TRACE(std::string(test::methodName(m)) + " mode " + std::to_string(mode));
      // m = 5 makes the restarted solvers restart.
      const Solve r = solve(m, a, &pre, b, mode, 0, 1e-13, 0.0, 5);
      EXPECT_EQ(r.ipar(kIpReq), kSpktConverged);
      EXPECT_LT(test::maxDiff(r.sol, exact), 1e-10);
    }
  }
}

}  // namespace
}  // namespace hc
