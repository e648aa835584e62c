// KIVA in a serial run: the preconditioner settings, the ends of the iteration (breakdown,
// limits), where the statistics go, and the profiled phases.
#include "les/stkKIVA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ftools/atStop.h"
#include "les/tests/stkPoisson.h"

namespace {

using lestest::i32;
using lestest::Problem;
using lestest::System;

Problem threeD() {
  Problem P = lestest::problem({8, 7, 6});
  P.fixed = {{{3, 4, 3}, 1.2}, {{6, 2, 5}, -0.5}};
  P.cyclic = {false, false, true};
  return P;
}

struct KivaRun {
  System S;
  hc::StkKIVA k;
  hc::LesPhi stat = lestest::untouchedPhi();
  lestest::StopLog log;
};

// Sets up the problem and solves it once with the stop test recorded (MaxIter < 0) or with a
// relative stop at 1e-10 (MaxIter > 0).
// Sets up the problem and allocates the work vectors.
void prepare(KivaRun& r, const Problem& P) {
  lestest::setup(r.S, P, lestest::serialSplit(P));
  ASSERT_EQ(hc::stkKIVAAlloc(r.k, r.S.L), "");
}

void solve(KivaRun& r, const Problem& P, i32 MaxIter, i32 NoJacobi) {
  prepare(r, P);
  hc::LesCurrent cur = MaxIter < 0 ? lestest::recording(MaxIter, r.log, &r.stat)
                                   : lestest::current(MaxIter, 1e-10, lestest::refRes(P), &r.stat);
  hc::stkKIVASolve(r.k, r.S.L, cur, NoJacobi);
}

TEST(StkKIVA, OneJacobiSweepIsTheDiagonalScaling) {
  KivaRun d, j;
  solve(d, threeD(), 500, 0);
  solve(j, threeD(), 500, 1);
  EXPECT_TRUE(std::ranges::equal(d.S.L.FCOR.span(), j.S.L.FCOR.span()));
  EXPECT_EQ(d.stat.LESIter, j.stat.LESIter);
  EXPECT_EQ(d.stat.BegRes, j.stat.BegRes);
  EXPECT_EQ(d.stat.EndRes, j.stat.EndRes);
  EXPECT_LT(d.stat.EndRes, 1e-10 * lestest::refRes(threeD()));
  lestest::BlockField oracle = lestest::denseSolve(threeD());
  EXPECT_LT(lestest::relError(d.S.L, oracle), 1e-8);
}

// Diagonal scaling runs its own fused passes; one Jacobi sweep runs the stored-vector passes
// with the same arithmetic. Both must give the same bits everywhere: the correction over the
// held CVs, the residual vector, every argument of the stop test and the statistics, whether
// the loop runs out, converges or (a single CV, solved exactly in the first iteration) breaks
// down in the second iteration and keeps its trial correction. The fused residual of a
// symmetric system reads the upper coefficients through the lower ones; the skewed systems
// keep them apart.
TEST(StkKIVA, DiagonalScalingFusedPassesGiveTheStoredPassesBits) {
  Problem cycX = lestest::problem({9, 6, 1});
  cycX.cyclic = {true, false, false};
  cycX.fixed = {{{2, 3, 1}, 0.7}, {{8, 4, 1}, -1.1}};
  Problem faceX = lestest::problem({8, 5, 6});
  faceX.Ppoint = 1;
  faceX.outward = 4;
  faceX.sink = 0.3;
  faceX.fixed = {{{7, 2, 3}, 0.25}};
  Problem faceZ = lestest::problem({5, 7, 7});
  faceZ.Ppoint = 3;
  faceZ.cyclic = {false, true, false};
  faceZ.seed = 5;
  Problem skew3D = threeD();
  skew3D.skew = 0.4;
  Problem skewX = cycX;
  skewX.skew = -0.3;
  struct Case {
    const char* name;
    Problem P;
    i32 MaxIter;
    i32 iters;  // expected iterations, 0: not checked
  };
  const Case cases[] = {
      {"3-D cyclic Z, one iteration", threeD(), -1, 1},
      {"3-D cyclic Z, six iterations", threeD(), -6, 6},
      {"3-D cyclic Z, converged", threeD(), 500, 0},
      {"2-D cyclic X, five iterations", cycX, -5, 5},
      {"2-D cyclic X, converged", cycX, 500, 0},
      {"X faces, outward coefficients, sink", faceX, -4, 4},
      {"X faces, converged", faceX, 500, 0},
      {"Z faces, cyclic Y, converged", faceZ, 500, 0},
      {"3-D skewed, six iterations", skew3D, -6, 6},
      {"3-D skewed, converged", skew3D, 500, 0},
      {"2-D cyclic X skewed, converged", skewX, 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivaRun d, j;
    for (auto [r, NoJacobi] : {std::pair{&d, 0}, std::pair{&j, 1}}) {
      prepare(*r, c.P);
      hc::LesCurrent cur = c.MaxIter < 0
                               ? lestest::recording(c.MaxIter, r->log, &r->stat)
                               : lestest::current(c.MaxIter, 1e-10, lestest::refRes(c.P), &r->stat);
      hc::stkKIVASolve(r->k, r->S.L, cur, NoJacobi);
    }
    if (c.iters > 0) {
      EXPECT_EQ(d.stat.LESIter, c.iters);
    }
    EXPECT_EQ(d.stat.LESIter, j.stat.LESIter);
    EXPECT_EQ(d.stat.BegRes, j.stat.BegRes);
    EXPECT_EQ(d.stat.EndRes, j.stat.EndRes);
    EXPECT_EQ(d.log, j.log);
    EXPECT_TRUE(std::ranges::equal(d.S.L.FCOR.span(), j.S.L.FCOR.span()));
    lestest::forRange(d.S.L, [&](i32 ix, i32 iy, i32 iz) {
      ASSERT_EQ(d.k.KIV_B(ix, iy, iz), j.k.KIV_B(ix, iy, iz)) << ix << " " << iy << " " << iz;
    });
    if (c.MaxIter > 0) {
      EXPECT_LT(d.stat.EndRes, 1e-10 * lestest::refRes(c.P));
      EXPECT_LT(lestest::relError(d.S.L, lestest::denseSolve(c.P)), 1e-8);
    }
  }

  // 2·x = 1 on one CV: the first trial update is the exact solution, alpha is -1 and the step
  // keeps it with a zero residual; the second iteration has nothing left (every sum 0) and
  // ends at its breakdown test with the trial correction 0.5 + 0.
  for (i32 NoJacobi : {0, 1}) {
    SCOPED_TRACE("KIVA.NoJacobi " + std::to_string(NoJacobi));
    KivaRun r;
    lestest::constantSystem(r.S, {3, 1, 1}, {2, 0, 0, 0, 0, 0, 0},
                            [](i32, i32, i32) { return 1.0; });
    ASSERT_EQ(hc::stkKIVAAlloc(r.k, r.S.L), "");
    hc::stkKIVASolve(r.k, r.S.L, lestest::recording(-5, r.log, &r.stat), NoJacobi);
    EXPECT_EQ(r.stat.LESIter, 2);
    EXPECT_EQ(r.stat.BegRes, 1.0);
    EXPECT_EQ(r.stat.EndRes, 0.0);
    EXPECT_EQ(r.log, (lestest::StopLog{{0.0, 0.0, 0.5}}));
    EXPECT_EQ(r.S.L.FCOR(2, 1, 1), 0.5);
    EXPECT_EQ(r.k.KIV_B(2, 1, 1), 0.0);
  }
}

// A zero right-hand side and an all-fixed system have nothing to iterate: every sum of the
// first iteration is 0 and the loop ends at its breakdown test, before the stop test.
TEST(StkKIVA, NothingToIterateEndsAtTheFirstBreakdown) {
  Problem zero = lestest::problem({6, 5, 4});
  KivaRun z;
  lestest::setup(z.S, zero, lestest::serialSplit(zero));
  std::ranges::fill(z.S.set.Rp.span(), 0.0);
  ASSERT_EQ(hc::stkKIVAAlloc(z.k, z.S.L), "");
  hc::stkKIVASolve(z.k, z.S.L, lestest::recording(-10, z.log, &z.stat), 0);
  EXPECT_EQ(z.stat.LESIter, 1);
  EXPECT_EQ(z.stat.BegRes, 0.0);
  EXPECT_EQ(z.stat.EndRes, 0.0);
  EXPECT_TRUE(z.log.empty());
  EXPECT_TRUE(std::ranges::all_of(z.S.L.FCOR.span(), [](double v) { return v == 0; }));

  Problem all = lestest::problem({5, 4, 1});
  lestest::forRange(all, [&](i32 ix, i32 iy, i32 iz) {
    all.fixed.push_back({{ix, iy, iz}, 0.25 * ix - iy});
  });
  KivaRun f;
  solve(f, all, -10, 2);
  EXPECT_EQ(f.stat.LESIter, 1);
  EXPECT_EQ(f.stat.BegRes, 0.0);  // fixed CVs are not summed
  EXPECT_EQ(f.stat.EndRes, 0.0);
  EXPECT_TRUE(f.log.empty());
  lestest::forRange(all, [&](i32 ix, i32 iy, i32 iz) {
    EXPECT_EQ(f.S.L.FCOR(ix, iy, iz), f.S.set.Rp(ix, iy, iz) / f.S.set.Ap(ix, iy, iz));
  });
  double sum = 0, max = 0;
  hc::stkCalcResidual(f.S.L, sum, max);
  EXPECT_EQ(sum, 0.0);
  EXPECT_EQ(max, -1.0);  // no free CV
}

TEST(StkKIVA, IterationLimits) {
  // Limit 0: only the fixed CVs get their values; BegRes is the residual of that correction
  // (its free neighbours see the fixed values) and EndRes the same.
  KivaRun none;
  solve(none, threeD(), 0, 0);
  EXPECT_EQ(none.stat.LESIter, 0);
  EXPECT_DOUBLE_EQ(none.S.L.FCOR(3, 4, 3), 1.2);
  EXPECT_EQ(none.S.L.FCOR(4, 4, 3), 0.0);
  double sum = 0, max = 0;
  hc::stkCalcResidual(none.S.L, sum, max);
  EXPECT_EQ(none.stat.BegRes, sum);
  EXPECT_GT(none.stat.BegRes, lestest::refRes(threeD()));
  EXPECT_EQ(none.stat.EndRes, none.stat.BegRes);

  KivaRun seven;
  solve(seven, threeD(), -7, 0);
  EXPECT_EQ(seven.stat.LESIter, 7);
  ASSERT_EQ(seven.log.size(), 7u);
  EXPECT_EQ(seven.stat.EndRes, seven.log.back()[1]);
  EXPECT_EQ(seven.stat.BegRes, none.stat.BegRes);
}

// A negative sweep count leaves the output as it is and clears the previous sweep over the
// property CVs.
TEST(StkKIVA, NegativeSweepCountLeavesThePreconditionedVector) {
  Problem P = threeD();
  KivaRun r;
  prepare(r, P);
  System& S = r.S;
  hc::StkKIVA& k = r.k;
  std::ranges::fill(k.KIV_WRK.span(), 5.0);
  std::ranges::fill(k.KIV_FB.span(), 3.0);
  hc::stkKIVAPrecond(k, S.L, -1, S.set.Rp, k.KIV_FB);
  EXPECT_TRUE(std::ranges::all_of(k.KIV_FB.span(), [](double v) { return v == 3; }));
  for (i32 iz = S.L.IPF[2]; iz <= S.L.IPL[2]; ++iz)
    for (i32 iy = S.L.IPF[1]; iy <= S.L.IPL[1]; ++iy)
      for (i32 ix = S.L.IPF[0]; ix <= S.L.IPL[0]; ++ix) ASSERT_EQ(k.KIV_WRK(ix, iy, iz), 0.0);
  // n = 0: Rp / Ap in free CVs, 0 in fixed ones.
  hc::stkKIVAPrecond(k, S.L, 0, S.set.Rp, k.KIV_FB);
  EXPECT_EQ(k.KIV_FB(3, 4, 3), 0.0);
  EXPECT_EQ(k.KIV_FB(4, 4, 3), S.set.Rp(4, 4, 3) / S.set.Ap(4, 4, 3));
  hc::stkKIVAFree(k);
  EXPECT_TRUE(k.KIV_B.empty() && k.KIV_WRK.empty());
}

TEST(StkKIVA, StatisticsOfThePressureStages) {
  const Problem P = threeD();
  struct Case {
    bool IsPF;
    i32 stage;
    bool toCurPHI;
  };
  for (const Case& c :
       {Case{false, 2, true}, Case{true, 1, true}, Case{true, 2, false}, Case{true, 3, false}}) {
    SCOPED_TRACE("PF " + std::to_string(c.IsPF) + " stage " + std::to_string(c.stage));
    KivaRun r;
    prepare(r, P);
    const hc::LesStat untouched{-1, -1, -1};
    hc::LesPhi phi = lestest::untouchedPhi();
    hc::PressStageStats stages{untouched, untouched, untouched};
    hc::LesCurrent cur = lestest::current(-3, 0, 1, &phi);
    cur.IsPF = c.IsPF;
    cur.iPressStage = c.stage;
    cur.PressStageStat = &stages;
    hc::stkKIVASolve(r.k, r.S.L, cur, 0);
    const hc::LesStat solved =
        c.toCurPHI ? hc::LesStat{phi.LESIter, phi.BegRes, phi.EndRes} : stages[c.stage - 1];
    EXPECT_EQ(solved.LESIter, 3);
    EXPECT_GT(solved.BegRes, solved.EndRes);
    EXPECT_GT(solved.EndRes, 0.0);
    EXPECT_EQ(phi.LESIter, c.toCurPHI ? 3 : -1);
    for (i32 s = 1; s <= 3; ++s) {
      const bool filled = c.IsPF && s == c.stage;
      EXPECT_EQ(stages[s - 1].LESIter, filled ? 3 : -1) << "stage entry " << s;
      if (filled) {
        EXPECT_EQ(stages[s - 1].EndRes, solved.EndRes);
      }
    }
  }
}

TEST(StkKIVA, ProfiledPhasesOfASerialSolve) {
  const Problem P = threeD();
  KivaRun r;
  prepare(r, P);
  System& S = r.S;
  hc::StkKIVA& k = r.k;
  std::vector<std::string> calls;
  hc::LesCurrent cur = lestest::current(-2, 0, 1);
  const auto mark = [&](char c, i32 sel, std::string_view l) {
    std::string line(1, c);
    line.append(std::to_string(sel)).append(" ").append(l);
    calls.push_back(line);
  };
  cur.prof.start = [&](i32 sel, std::string_view l) { mark('+', sel, l); };
  cur.prof.stop = [&](i32 sel, std::string_view l) { mark('-', sel, l); };
  hc::stkKIVASolve(k, S.L, cur, 0);
  const std::vector<std::string> want{
      "+0 stkZeroFCOR",  "-0 stkZeroFCOR", "+0 stkKivRES",   "-0 stkKivRES",   "+0 stkZeroArray",
      "-0 stkZeroArray", "+1 stkKivRES-2", "-1 stkKivRES-2", "+2 stkKivRES-2", "-2 stkKivRES-2"};
  EXPECT_EQ(calls, want);
}

// A system the solvers cannot read stops the run instead of reading outside its arrays.
TEST(StkLES, SystemsTheSolversRefuse) {
  const Problem P = threeD();
  KivaRun r;
  prepare(r, P);
  System& S = r.S;
  hc::StkKIVA& k = r.k;
  const hc::LesCurrent cur = lestest::current(5, 0, 1);
  double sum = 0, max = 0;

  hc::StkLES shortAn = S.L;
  shortAn.An.hi[1] -= 1;
  EXPECT_THROW(hc::stkCalcResidual(shortAn, sum, max), ft::StopError);

  hc::StkLES outside = S.L;
  outside.SolveL[0] = outside.IDL[0] + 1;
  EXPECT_THROW(hc::stkKIVASolve(k, outside, cur, 0), ft::StopError);

  // The cyclic Z direction held as the first of two sub-domains.
  System half;
  hc::StkSplit split = lestest::serialSplit(P);
  split.Z = hc::stkSplitRange(P.N[2], 2, 0, true, false, true);
  lestest::setup(half, P, split);
  EXPECT_THROW(hc::stkCalcResidual(half.L, sum, max), ft::StopError);
}

}  // namespace
