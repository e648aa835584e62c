// KIVA on the unstructured grid cut over 1, 2 and 4 ranks: the solution of the whole system,
// the same iterations as the serial solve, the diagonal scaling equal to one Jacobi sweep, and
// the first-iteration breakdown of a zero right-hand side on every rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/equation/uskKIVA.h"
#include "core/testing/uskpoisson.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using uskpoisson::i32;
using uskpoisson::System;

struct Kiva {
  System S;
  hc::UskKIVA k;
  explicit Kiva(const hc::NtRun* run, const hc::MgUnstructSpec& sp = uskpoisson::spec())
      : S(run, sp) {
    hc::uskKIVAAlloc(S.c, k);
  }
  // A solve to 1e-10 of the global reference (MaxIter > 0) or of MaxIter < 0 iterations.
  void solve(i32 MaxIter, i32 NoJacobi) {
    double ref = S.refRes();
    if (S.c.run.IsParallel) hc::mpSUM_8(ref);
    hc::uskKIVASolve(k, S.c.ules, S.c.ugrid, uskpoisson::current(MaxIter, 1e-10, ref, &S.stat),
                     NoJacobi, false);
  }
};

TEST(UskKIVAMpi, SolvesTheWholeSystemInTheSerialIterations) {
  const std::vector<double> oracle = uskpoisson::denseSolve();
  Kiva serial(nullptr);  // the whole box on this rank, no MPI call
  serial.solve(500, 0);
  ASSERT_GT(serial.S.stat.LESIter, 5);

  const hc::NtRun& run = mpitest::run();
  Kiva d(&run), j1(&run), j2(&run);
  if (run.NoProc > 1) {
    EXPECT_GT(d.S.c.ugrid.grid.NoCellHALO, 0);
  }
  d.solve(500, 0);
  j1.solve(500, 1);
  j2.solve(500, 2);
  EXPECT_LT(uskpoisson::relError(d.S, oracle), 1e-8);
  EXPECT_LT(uskpoisson::relError(j2.S, oracle), 1e-8);
  EXPECT_EQ(d.S.stat.LESIter, serial.S.stat.LESIter);
  EXPECT_NEAR(d.S.stat.BegRes, serial.S.stat.BegRes, 1e-12 * serial.S.stat.BegRes);
  EXPECT_EQ(d.S.x, j1.S.x);
  EXPECT_EQ(d.S.stat.LESIter, j1.S.stat.LESIter);
  EXPECT_EQ(d.S.stat.EndRes, j1.S.stat.EndRes);
}

// On a larger box, whose rows repeat one pattern of neighbours, the step that exchanges the
// next trial correction and reduces its sums with its norms still makes the iterates of the
// stored-vector passes bit for bit, halo included, and those of the serial solve.
TEST(UskKIVAMpi, TheFusedStepMatchesTheStoredPasses) {
  hc::MgUnstructSpec sp;
  sp.coarse = {10, 8, 6};
  const hc::NtRun& run = mpitest::run();
  Kiva d(&run, sp), j1(&run, sp), serial(nullptr, sp);
  d.solve(-30, 0);
  j1.solve(-30, 1);
  serial.solve(-30, 0);
  EXPECT_EQ(d.S.x, j1.S.x);
  EXPECT_EQ(d.S.stat.EndRes, j1.S.stat.EndRes);
  const hc::UskGrid& g = d.S.c.ugrid.grid;
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell)
    EXPECT_NEAR(d.S.x[d.S.idx(cell)], serial.S.x[serial.S.idx(hc::mgGlobalCell(g, cell))], 1e-9)
        << cell;
}

// Fixed cells that are halo cells of another rank: their values must reach the neighbours
// before the first residual, which the solve above relies on.
TEST(UskKIVAMpi, SomeFixedCellIsAHaloCell) {
  const hc::NtRun& run = mpitest::run();
  System S(&run);
  const hc::UskGrid& g = S.c.ugrid.grid;
  double n = 0;
  for (i32 cell = g.IsCVL + 1; cell <= g.IpCVL; ++cell)
    if (S.Ap[S.idx(cell)] > 1e39) ++n;
  hc::mpSUM_8(n);
  if (run.NoProc > 1) {
    EXPECT_GT(n, 0.0);
  }
}

TEST(UskKIVAMpi, ZeroRightHandSideEndsAtTheFirstBreakdownEverywhere) {
  Kiva z(&mpitest::run());
  std::ranges::fill(z.S.Rp, 0.0);
  z.solve(-10, 1);
  EXPECT_EQ(z.S.stat.LESIter, 1);
  EXPECT_EQ(z.S.stat.BegRes, 0.0);
  EXPECT_EQ(z.S.stat.EndRes, 0.0);
}

}  // namespace
