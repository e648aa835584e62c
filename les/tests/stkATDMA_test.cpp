// ATDMA: one pass solves a single line exactly (plain and cyclic), the line solve's guards, the
// pass count and the statistics.
#include "les/stkATDMA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "les/tests/stkPoisson.h"

namespace {

using lestest::i32;
using lestest::Problem;
using lestest::System;

struct LineCase {
  std::string name;
  Problem P;
};

TEST(StkATDMA, OnePassSolvesASingleLineExactly) {
  std::vector<LineCase> cases;
  Problem x = lestest::problem({14, 1, 1});
  x.fixed = {{{6, 1, 1}, 0.3}};
  cases.push_back({"X line", x});
  Problem xc = lestest::problem({14, 1, 1});
  xc.cyclic = {true, false, false};
  xc.sink = 0.25;  // a cyclic line of pure diffusion is singular
  cases.push_back({"cyclic X line", xc});
  cases.push_back({"Z line", lestest::problem({1, 1, 11})});
  Problem zc = lestest::problem({1, 1, 11});
  zc.cyclic = {false, false, true};
  zc.fixed = {{{1, 1, 4}, -0.6}};
  cases.push_back({"cyclic Z line with a fixed CV", zc});
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    lestest::BlockField oracle = lestest::denseSolve(c.P);
    System S;
    lestest::setup(S, c.P, lestest::serialSplit(c.P));
    hc::StkATDMA a;
    ASSERT_EQ(hc::stkATDMAAlloc(a, S.L), "");
    hc::LesPhi stat;
    hc::stkATDMASolve(a, S.L, lestest::current(-1, 0, 1, &stat));
    EXPECT_EQ(stat.LESIter, 1);
    EXPECT_LT(lestest::relError(S.L, oracle), 1e-12);
  }
}

TEST(StkATDMA, LineGuards) {
  hc::StkATDMA a;
  System S;
  lestest::setup(S, lestest::problem({6, 1, 1}), lestest::serialSplit(lestest::problem({6, 1, 1})));
  ASSERT_EQ(hc::stkATDMAAlloc(a, S.L), "");
  ASSERT_EQ(a.cap.size(), 7);  // max(NX, NY, NZ) + 1
  // A cyclic line of one point is its own neighbour both ways: 4 / (5 - 1 - 2).
  a.cap(3) = 5;
  a.capos(3) = 1;
  a.caneg(3) = 2;
  a.crp(3) = 4;
  hc::stkATDMALine(a, 3, 3, true);
  EXPECT_EQ(a.cfcor(3), 2.0);
  // A vanishing pivot (point 2: 1 - 1·1 + 1e-40) gives zero factors at that point, which
  // decouples the points before it from those after it.
  const double line[3][4] = {{1, 0, 1, 3}, {1, 1, 7, 9}, {2, 1, 1e30, 4}};  // cap caneg capos crp
  for (i32 i = 1; i <= 3; ++i) {
    a.cap(i) = line[i - 1][0];
    a.caneg(i) = line[i - 1][1];
    a.capos(i) = line[i - 1][2];
    a.crp(i) = line[i - 1][3];
  }
  hc::stkATDMALine(a, 1, 3, false);
  EXPECT_EQ(a.calfa(2), 0.0);
  EXPECT_EQ(a.cbeta(2), 0.0);
  EXPECT_EQ(a.cfcor(3), 2.0);  // (1·0 + 4) / 2; the outward capos(3) is not used
  EXPECT_EQ(a.cfcor(2), 0.0);
  EXPECT_EQ(a.cfcor(1), 3.0);
  hc::stkATDMAFree(a);
  EXPECT_TRUE(a.cap.empty() && a.cpp.empty());
}

TEST(StkATDMA, PassesAndStatistics) {
  Problem P = lestest::problem({9, 7, 1});
  P.fixed = {{{3, 3, 1}, 0.5}};
  const double ref = lestest::refRes(P);
  System S;
  lestest::setup(S, P, lestest::serialSplit(P));
  hc::StkATDMA a;
  ASSERT_EQ(hc::stkATDMAAlloc(a, S.L), "");

  // MaxIter 0: no pass; the correction stays 0, EndRes = BegRes = the start residual.
  hc::LesPhi stat = lestest::untouchedPhi();
  hc::stkATDMASolve(a, S.L, lestest::current(0, 0, 1, &stat));
  EXPECT_EQ(stat.LESIter, 0);
  EXPECT_DOUBLE_EQ(stat.BegRes, ref);
  EXPECT_EQ(stat.EndRes, stat.BegRes);
  EXPECT_TRUE(std::ranges::all_of(S.L.FCOR.span(), [](double v) { return v == 0; }));

  // MaxIter -4: four passes, the stop test asked after each; LESIter counts passes.
  lestest::StopLog log;
  hc::stkATDMASolve(a, S.L, lestest::recording(-4, log, &stat));
  EXPECT_EQ(stat.LESIter, 4);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_DOUBLE_EQ(stat.BegRes, ref);
  EXPECT_EQ(stat.EndRes, log.back()[1]);
  double sum = 0, max = 0;
  hc::stkCalcResidual(S.L, sum, max);
  EXPECT_EQ(log.back()[0], max);
  for (std::size_t k = 1; k < log.size(); ++k) EXPECT_LT(log[k][1], log[k - 1][1]);

  // A 2-D case makes no Z lines: a Z line of NZ = 1 would fill index 1 of the line arrays,
  // which no X or Y line of the range 2..N-1 reaches.
  EXPECT_EQ(a.cap(1), 0.0);
  EXPECT_EQ(a.crp(1), 0.0);

  // A positive limit ends at the pass whose residual passes the test.
  std::ranges::fill(S.L.FCOR.span(), 0.0);
  hc::stkATDMASolve(a, S.L, lestest::current(100, 1e-6, ref, &stat));
  EXPECT_GT(stat.LESIter, 1);
  EXPECT_LT(stat.LESIter, 100);
  EXPECT_LT(stat.EndRes, 1e-6 * ref);
}

}  // namespace
