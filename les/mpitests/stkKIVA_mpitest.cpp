// KIVA on the structured split: on every process grid that 1, 2 and 4 ranks can hold, the same
// iterations and, within rounding, the same correction as the serial solve of the whole block,
// and the dense direct solution of the system. The fixed CVs sit beside the split planes, so a
// process sees them only through its halo. A cyclic direction is never split (as the start-up
// requires), so each process grid takes the last direction it leaves whole as the cyclic one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fmpich/ntMpich.h"
#include "fmpich/testing/mpitest.h"
#include "les/mpitests/splitCases.h"
#include "les/stkKIVA.h"
#include "les/tests/stkPoisson.h"
#include "parall/stkSplit.h"
#include "parall/tests/stkTestGrid.h"

namespace {

using lestest::A3;
using lestest::i32;
using lestest::Problem;
using lestest::System;

using splitcases::block;
using splitcases::name;
using splitcases::P;
using splitcases::processGrids;

// The system of the problem over this process's sub-domain of the process grid g.
void setupSplit(System& S, const Problem& p, const A3& g) {
  hc::StkSplit split;
  split.NoSD = g;
  EXPECT_EQ(hc::stkSplitDomain(split, mpitest::run(), p.N, p.cyclic, stktest::kCart, nullptr), "");
  lestest::setup(S, p, split);
  S.L.IsParallel = P() > 1;
  S.L.split = &S.split;
}

struct Result {
  hc::LesPhi stat;
  System S;
};

void kiva(Result& r, const Problem& p, const A3* g, i32 NoJacobi) {
  if (g)
    setupSplit(r.S, p, *g);
  else
    lestest::setup(r.S, p, lestest::serialSplit(p));
  hc::StkKIVA k;
  EXPECT_EQ(hc::stkKIVAAlloc(k, r.S.L), "");
  hc::stkKIVASolve(k, r.S.L, lestest::current(400, 1e-10, lestest::refRes(p), &r.stat), NoJacobi);
  if (r.S.L.IsParallel) hc::stkReal8Exchange(*r.S.L.split, hc::stkView(r.S.L.FCOR), false);
}

// Largest difference over the own solve range between the split and the serial correction.
double difference(const System& split, const System& serial) {
  double d = 0;
  lestest::forRange(split.L, [&](i32 ix, i32 iy, i32 iz) {
    const double e = std::abs(split.L.FCOR(ix, iy, iz) - serial.L.FCOR(ix, iy, iz));
    if (!(e <= d)) d = e;  // a NaN sticks
  });
  return d;
}

// The dense solution of a block, kept per choice of the cyclic direction: several process
// grids make the same choice.
const lestest::BlockField& oracleOf(const Problem& p) {
  static std::map<std::array<bool, 3>, lestest::BlockField> solved;
  auto it = solved.find(p.cyclic);
  if (it == solved.end()) it = solved.emplace(p.cyclic, lestest::denseSolve(p)).first;
  return it->second;
}

TEST(StkKIVASplit, SameIterationsAndCorrectionAsTheSerialSolve) {
  for (const A3& g : processGrids())
    for (bool cyclic : {false, true}) {
      const Problem p = block(g, cyclic);
      SCOPED_TRACE(name(g) + (cyclic ? " cyclic" : ""));
      const lestest::BlockField& oracle = oracleOf(p);
      // KIVA.NoJacobi 1 gives the numbers of 0 (the test below).
      for (i32 NoJacobi : {0, 2}) {
        SCOPED_TRACE("KIVA.NoJacobi " + std::to_string(NoJacobi));
        Result serial, split;
        kiva(serial, p, nullptr, NoJacobi);
        kiva(split, p, &g, NoJacobi);
        EXPECT_EQ(split.stat.LESIter, serial.stat.LESIter);
        EXPECT_LT(difference(split.S, serial.S), 1e-11);
        EXPECT_LT(lestest::relError(split.S.L, oracle), 1e-8);
        EXPECT_LT(split.stat.EndRes, 1e-10 * lestest::refRes(p));
      }
    }
}

// NoJacobi 1 only adds a halo exchange to the diagonal scaling: the same numbers, also where
// the symmetric system's fused residual reads the upper coefficients through the lower ones
// (the last CVs before a split plane read their own) and on the skewed system that cannot.
TEST(StkKIVASplit, OneJacobiSweepIsTheDiagonalScaling) {
  for (const A3& g : processGrids())
    for (double skew : {0.0, 0.4}) {
      SCOPED_TRACE(name(g) + " skew " + std::to_string(skew));
      Problem p = block(g, true);
      p.skew = skew;
      Result d, j;
      kiva(d, p, &g, 0);
      kiva(j, p, &g, 1);
      EXPECT_EQ(d.stat.LESIter, j.stat.LESIter);
      EXPECT_EQ(d.stat.EndRes, j.stat.EndRes);
      EXPECT_EQ(difference(d.S, j.S), 0.0);
    }
}

// Faces of an X velocity component on X sub-domains one CV wide: the first process has no face
// to solve (face 2 is not calculated) and still joins every exchange and sum.
TEST(StkKIVASplit, AProcessWithAnEmptyRangeJoinsEveryCollective) {
  // Serially the block keeps two faces to solve.
  Problem p = lestest::problem({P() > 1 ? 2 + P() : 5, 6, 5});
  p.Ppoint = 1;
  p.fixed = {{{p.N[0] - 1, 3, 3}, 0.4}};
  const A3 g{P(), 1, 1};
  lestest::BlockField oracle = lestest::denseSolve(p);
  // Diagonal scaling runs fused passes, one Jacobi sweep the stored-vector passes.
  for (i32 NoJacobi : {0, 1}) {
    SCOPED_TRACE("KIVA.NoJacobi " + std::to_string(NoJacobi));
    Result serial, split;
    kiva(serial, p, nullptr, NoJacobi);
    kiva(split, p, &g, NoJacobi);
    if (mpitest::run().MyID == 0 && P() > 1) {
      EXPECT_GT(split.S.L.SolveF[0], split.S.L.SolveL[0]);
    }
    EXPECT_EQ(split.stat.LESIter, serial.stat.LESIter);
    EXPECT_LT(difference(split.S, serial.S), 1e-11);
    EXPECT_LT(lestest::relError(split.S.L, oracle), 1e-8);
  }
}

// In a parallel run the exchange of the correction and the global sums are profiled too, in
// every iteration under its number (the step makes the next iteration's exchange, trial
// residual and sum ahead, and times them as that iteration's).
TEST(StkKIVASplit, ProfiledPhasesOfAParallelSolve) {
  const A3 g{P(), 1, 1};
  const Problem p = block(g, true);
  for (i32 iters : {1, 3}) {
    SCOPED_TRACE(std::to_string(iters) + " iterations");
    System S;
    setupSplit(S, p, g);
    hc::StkKIVA k;
    EXPECT_EQ(hc::stkKIVAAlloc(k, S.L), "");
    std::vector<std::string> started;
    hc::LesCurrent cur = lestest::current(-iters, 0, 1);
    cur.prof.start = [&](i32 sel, std::string_view l) {
      std::string line = std::to_string(sel);
      started.push_back(line.append(" ").append(l));
    };
    hc::stkKIVASolve(k, S.L, cur, 0);
    std::vector<std::string> want{"0 stkZeroFCOR", "0 stkKivRES", "0 stkZeroArray"};
    for (i32 it = 1; it <= iters; ++it) {
      const std::string n = std::to_string(it) + " ";
      if (P() > 1)
        want.insert(want.end(), {n + "stkReal8Exchange", n + "stkKivRES-2", n + "mpSUMN_8"});
      else
        want.push_back(n + "stkKivRES-2");
    }
    EXPECT_EQ(started, want);
  }
}

// The line of 8 CVs split over the processes along X (two CVs each on four), where whole
// sub-domains hold no free CV, and a free CV whose diagonal (1e30, below the fixed ones) makes
// the iteration with diagonal scaling stall above a tight tolerance, so that it runs to its
// limit, as the boundary CV of a conduction line does. Every process leaves the loop in the
// iteration the serial solve leaves it, with the serial correction and the same statistics on
// every process.
TEST(StkKIVASplit, ProcessesWithoutFreeCVsLeaveWithTheOthers) {
  struct Case {
    const char* name;
    std::vector<std::pair<A3, double>> fixed;
    bool stiff;   // CV 2 takes the diagonal 1e30
    i32 MaxIter;  // < 0: the stop test never stops
    double eps;
  };
  const Case cases[] = {
      {"converges", {}, false, 400, 1e-10},
      {"CVs 4, 5 fixed", {{{4, 1, 1}, 0.5}, {{5, 1, 1}, -0.25}}, false, 400, 1e-10},
      {"CVs 6..9 fixed, stalls",
       {{{6, 1, 1}, 0.5}, {{7, 1, 1}, 0.5}, {{8, 1, 1}, 0.5}, {{9, 1, 1}, 0.5}},
       true,
       60,
       1e-15},
      {"CVs 2, 3 fixed, limit", {{{2, 1, 1}, 1.0}, {{3, 1, 1}, 2.0}}, false, -7, 0},
  };
  for (const Case& c : cases)
    for (i32 NoJacobi : {0, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", KIVA.NoJacobi " + std::to_string(NoJacobi));
      Problem p = lestest::problem({10, 1, 1});
      p.fixed = c.fixed;
      const A3 g{P(), 1, 1};
      Result serial, split;
      for (Result* r : {&serial, &split}) {
        if (r == &split)
          setupSplit(r->S, p, g);
        else
          lestest::setup(r->S, p, lestest::serialSplit(p));
        hc::StkLES& L = r->S.L;
        if (c.stiff && L.IDF[0] <= 2 && 2 <= L.IDL[0]) r->S.set.Ap(2, 1, 1) = 1e30;
        hc::StkKIVA k;
        EXPECT_EQ(hc::stkKIVAAlloc(k, L), "");
        hc::stkKIVASolve(k, L, lestest::current(c.MaxIter, c.eps, lestest::refRes(p), &r->stat),
                         NoJacobi);
        if (L.IsParallel) hc::stkReal8Exchange(*L.split, hc::stkView(L.FCOR), false);
      }
      if (c.stiff && NoJacobi == 0) {
        EXPECT_EQ(serial.stat.LESIter, c.MaxIter);
      }
      EXPECT_EQ(split.stat.LESIter, serial.stat.LESIter);
      EXPECT_LT(difference(split.S, serial.S), 1e-11);
      EXPECT_NEAR(split.stat.EndRes, serial.stat.EndRes, 1e-12 + 1e-9 * serial.stat.EndRes);
      // The same iteration count and end residual on every process.
      const double it = split.stat.LESIter, end = split.stat.EndRes;
      const double mine[4] = {it, -it, end, -end};
      double most[4];
      hc::ntAllReduceMaxR8(mine, most, 4);
      EXPECT_EQ(most[0], -most[1]);
      EXPECT_EQ(most[2], -most[3]);
    }
}

// The residual norms of the assembly's stop tests are those of the whole block.
TEST(StkKIVASplit, ResidualNormsOfTheWholeBlock) {
  for (const A3& g : processGrids()) {
    SCOPED_TRACE(name(g));
    const Problem p = block(g, true);
    System serial, split;
    lestest::setup(serial, p, lestest::serialSplit(p));
    setupSplit(split, p, g);
    const auto field = [](i32 ix, i32 iy, i32 iz) { return std::sin(ix + 2.0 * iy + 3.0 * iz); };
    for (System* s : {&serial, &split})
      for (i32 iz = s->L.IDF[2]; iz <= s->L.IDL[2]; ++iz)
        for (i32 iy = s->L.IDF[1]; iy <= s->L.IDL[1]; ++iy)
          for (i32 ix = s->L.IDF[0]; ix <= s->L.IDL[0]; ++ix) {
            const bool calc =
                ix > 1 && ix < p.N[0] && iy > 1 && iy < p.N[1] && iz > 1 && iz < p.N[2];
            s->L.FCOR(ix, iy, iz) = calc ? field(ix, iy, iz) : 0.0;
          }
    double sum1 = 0, max1 = 0, sum = 0, max = 0;
    hc::stkCalcResidual(serial.L, sum1, max1);
    hc::stkCalcResidual(split.L, sum, max);
    EXPECT_NEAR(sum, sum1, 1e-12 * sum1);
    EXPECT_EQ(max, max1);
  }
}

}  // namespace
