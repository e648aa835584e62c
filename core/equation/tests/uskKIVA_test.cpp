// KIVA on the unstructured grid in a serial run: the solution against a dense solve, the
// preconditioner settings, the ends of the iteration, where the statistics go (through the
// solver entry), the profiled phases and the coupled TG lists.
#include "core/equation/uskKIVA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/equation/acSolvers.h"
#include "core/testing/uskpoisson.h"
#include "ftools/atString.h"
#include "ftools/atTimer.h"

namespace {

using uskpoisson::i32;
using uskpoisson::Stop;
using uskpoisson::System;

struct Kiva {
  System S;
  hc::UskKIVA k;
  Stop stop;
  explicit Kiva(const hc::MgUnstructSpec& sp = uskpoisson::spec()) : S(nullptr, sp) {
    S.stat.LESIter = -1;
    S.stat.BegRes = S.stat.EndRes = -1;
    hc::uskKIVAAlloc(S.c, k);
  }
  // A solve to 1e-10 of the reference (MaxIter > 0) or of MaxIter < 0 iterations.
  void solve(i32 MaxIter, i32 NoJacobi, const hc::LesProfiler& prof = {}) {
    hc::LesCurrent cur = uskpoisson::current(MaxIter, 1e-10, S.refRes(), &S.stat, &stop);
    cur.prof = prof;
    hc::uskKIVASolve(k, S.c.ules, S.c.ugrid, cur, NoJacobi, false);
  }
};

TEST(UskKIVA, SolvesTheSystemAndOneJacobiSweepIsTheDiagonalScaling) {
  const std::vector<double> oracle = uskpoisson::denseSolve();
  Kiva d, j1, j3;
  d.solve(500, 0);
  j1.solve(500, 1);
  j3.solve(500, 3);
  EXPECT_LT(uskpoisson::relError(d.S, oracle), 1e-8);
  EXPECT_LT(uskpoisson::relError(j3.S, oracle), 1e-8);
  EXPECT_LT(d.S.stat.EndRes, 1e-10 * d.S.refRes());
  EXPECT_GT(d.S.stat.LESIter, 5);
  EXPECT_EQ(d.S.x, j1.S.x);
  EXPECT_EQ(d.S.stat.LESIter, j1.S.stat.LESIter);
  EXPECT_EQ(d.S.stat.BegRes, j1.S.stat.BegRes);
  EXPECT_EQ(d.S.stat.EndRes, j1.S.stat.EndRes);
  EXPECT_NE(d.S.x, j3.S.x);

  // The fixture tells the two coefficients of a face apart: with them swapped the solution
  // is another one.
  Kiva swapped;
  std::swap(swapped.S.apos, swapped.S.aneg);
  swapped.S.view();
  swapped.solve(500, 0);
  EXPECT_GT(uskpoisson::relError(swapped.S, oracle), 1e-3);
}

// With no fixed cell the passes of the diagonal scaling test none and still make the iterates of
// the stored-vector passes (one Jacobi sweep) bit for bit.
TEST(UskKIVA, WithoutFixedCellsTheScaledPassesMatchTheStoredOnes) {
  Kiva d, j1;
  for (Kiva* k : {&d, &j1})
    for (std::size_t i = 0; i < k->S.Ap.size(); ++i)
      if (k->S.Ap[i] > 1e39) {
        k->S.Ap[i] = 8.0;
        k->S.Rp[i] = 0.5;
      }
  d.solve(-20, 0);
  j1.solve(-20, 1);
  EXPECT_EQ(d.S.stat.LESIter, 20);
  EXPECT_EQ(d.S.x, j1.S.x);
  EXPECT_EQ(d.S.stat.EndRes, j1.S.stat.EndRes);
}

// On boxes whose rows repeat one pattern of neighbours row after row (read by their offsets) and
// whose steps make the next trial residual some rows behind them, the scaled passes still make
// the iterates of the stored-vector passes bit for bit, fixed cells and refined corners
// included.
TEST(UskKIVA, RowPatternsAndTheFusedStepMatchTheStoredPasses) {
  struct Case {
    std::array<i32, 3> coarse;
    bool refine, flat, periodicX;
  };
  for (const Case& cs : {Case{{12, 10, 1}, true, true, false}, Case{{10, 8, 6}, true, false, false},
                         Case{{9, 7, 5}, false, false, true}}) {
    hc::MgUnstructSpec sp;
    sp.coarse = cs.coarse;
    sp.refine = cs.refine;
    sp.flat = cs.flat;
    sp.periodicX = cs.periodicX;
    Kiva d(sp), j1(sp);
    d.solve(-25, 0);
    j1.solve(-25, 1);
    const auto& R = d.k.rows;
    const bool patterned = std::ranges::any_of(R.runs, [](const auto& u) { return u.n != 0; });
    EXPECT_TRUE(patterned) << cs.coarse[0];
    EXPECT_GT(R.lag, 1u);
    EXPECT_EQ(d.S.stat.LESIter, 25);
    EXPECT_EQ(d.S.x, j1.S.x) << cs.coarse[0];
    EXPECT_EQ(d.S.stat.EndRes, j1.S.stat.EndRes);
  }
}

// The first iteration of the diagonal scaling takes the search direction and the product
// vectors as zero without clearing them: a second solve over the work vectors the first one
// left still makes the iterates of the stored-vector passes (which clear them) bit for bit.
TEST(UskKIVA, ASecondSolveStartsFromZeroDirectionsToo) {
  Kiva d, j1;
  for (Kiva* k : {&d, &j1}) {
    k->solve(-7, k == &d ? 0 : 1);
    std::fill(k->S.x.begin(), k->S.x.end(), 0.0);
    for (double& r : k->S.Rp) r *= -0.5;
    k->solve(-7, k == &d ? 0 : 1);
  }
  EXPECT_EQ(d.S.stat.LESIter, 7);
  EXPECT_EQ(d.S.x, j1.S.x);
  EXPECT_EQ(d.S.stat.EndRes, j1.S.stat.EndRes);
}

// Residual by hand on a fixed and a free cell: Rp - Ap x plus fcApos x(NEG) into POS and
// fcAneg x(POS) into NEG; a fixed cell gets only its face terms; the sum counts both.
TEST(UskKIVA, ResidualTakesEachFaceCoefficientOnItsSide) {
  Kiva r;
  System& S = r.S;
  const hc::UskGrid& g = S.c.ugrid.grid;
  for (std::size_t i = 0; i < S.x.size(); ++i) S.x[i] = 0.1 * static_cast<double>(i % 7) - 0.2;
  double sum = 0;
  hc::uskKIVAResidual(r.k, S.c.ules, S.c.ugrid, sum);
  std::vector<double> want(S.x.size(), 0.0);
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const std::size_t i = S.idx(cell);
    if (S.Ap[i] < 1e39) want[i] = S.Rp[i] - S.Ap[i] * S.x[i];
  }
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const std::size_t fi = static_cast<std::size_t>(f - 1);
    want[S.idx(g.posCell(f))] += S.apos[fi] * S.x[S.idx(g.negCell(f))];
    want[S.idx(g.negCell(f))] += S.aneg[fi] * S.x[S.idx(g.posCell(f))];
  }
  double wantSum = 0;
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const std::size_t i = S.idx(cell);
    EXPECT_NEAR(r.k.KIV_B(cell, 1), want[i], 1e-12) << cell;
    wantSum += std::abs(want[i]);
  }
  EXPECT_NEAR(sum, wantSum, 1e-10);
}

// A zero right-hand side and an all-fixed system have nothing to iterate: every sum of the
// first iteration is 0 and the loop ends at its breakdown test, before the stop test.
TEST(UskKIVA, NothingToIterateEndsAtTheFirstBreakdown) {
  Kiva z;
  std::ranges::fill(z.S.Rp, 0.0);
  z.solve(-10, 0);
  EXPECT_EQ(z.S.stat.LESIter, 1);
  EXPECT_EQ(z.S.stat.BegRes, 0.0);
  EXPECT_EQ(z.S.stat.EndRes, 0.0);
  EXPECT_TRUE(z.stop.log.empty());
  EXPECT_TRUE(std::ranges::all_of(z.S.x, [](double v) { return v == 0; }));

  Kiva f;
  for (std::size_t i = 0; i < f.S.Ap.size(); ++i) {
    f.S.Rp[i] = 1e40 * (0.25 * static_cast<double>(i % 9) - 1);
    f.S.Ap[i] = 1e40;
  }
  f.solve(-10, 2);
  EXPECT_EQ(f.S.stat.LESIter, 1);
  EXPECT_TRUE(f.stop.log.empty());
  for (std::size_t i = 0; i < f.S.x.size(); ++i) EXPECT_EQ(f.S.x[i], f.S.Rp[i] / f.S.Ap[i]);
  // The start residual counts the fixed cells' face terms; no step was completed.
  double sum = 0;
  hc::uskKIVAResidual(f.k, f.S.c.ules, f.S.c.ugrid, sum);
  EXPECT_GT(sum, 0.0);
  EXPECT_EQ(f.S.stat.BegRes, sum);
  EXPECT_EQ(f.S.stat.EndRes, sum);
}

TEST(UskKIVA, IterationLimits) {
  Kiva none;
  none.solve(0, 0);
  EXPECT_EQ(none.S.stat.LESIter, 0);
  EXPECT_TRUE(none.stop.log.empty());
  double s0 = 0;
  hc::uskKIVAResidual(none.k, none.S.c.ules, none.S.c.ugrid, s0);
  EXPECT_EQ(none.S.stat.BegRes, s0);
  EXPECT_EQ(none.S.stat.EndRes, s0);
  const hc::UskGrid& g = none.S.c.ugrid.grid;
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const std::size_t i = none.S.idx(cell);
    EXPECT_EQ(none.S.x[i], none.S.Ap[i] > 1e39 ? none.S.Rp[i] / none.S.Ap[i] : 0.0);
  }

  Kiva seven;
  seven.solve(-7, 0);
  EXPECT_EQ(seven.S.stat.LESIter, 7);
  ASSERT_EQ(seven.stop.log.size(), 7u);
  EXPECT_EQ(seven.S.stat.EndRes, seven.stop.log.back()[1]);
  EXPECT_EQ(seven.S.stat.BegRes, s0);
  EXPECT_LT(seven.S.stat.EndRes, s0);
}

// A negative sweep count leaves the output as it is and clears the previous sweep.
TEST(UskKIVA, NegativeSweepCountLeavesThePreconditionedVector) {
  Kiva r;
  hc::UskKIVA& k = r.k;
  std::ranges::fill(k.KIV_WRK.span(), 5.0);
  std::ranges::fill(k.KIV_FB.span(), 3.0);
  hc::uskKIVAPrecond(k, r.S.c.ules, r.S.c.ugrid, -1, r.S.Rp, k.KIV_FB.span());
  EXPECT_TRUE(std::ranges::all_of(k.KIV_FB.span(), [](double v) { return v == 3; }));
  EXPECT_TRUE(std::ranges::all_of(k.KIV_WRK.span(), [](double v) { return v == 0; }));
  hc::uskKIVAPrecond(k, r.S.c.ules, r.S.c.ugrid, 0, r.S.Rp, k.KIV_FB.span());
  for (std::size_t i = 0; i < r.S.Rp.size(); ++i)
    EXPECT_EQ(k.KIV_FB.data()[i], r.S.Ap[i] > 1e39 ? 0.0 : r.S.Rp[i] / (r.S.Ap[i] + 1e-40));
  hc::uskKIVAFree(r.S.c, k);
  EXPECT_TRUE(k.KIV_B.empty() && k.KIV_WRK.empty());
  EXPECT_FALSE(k.KIV_B.allocated());
}

// The phases timed: the prefill outside the iterations, the named phases of each iteration.
TEST(UskKIVA, ProfiledPhases) {
  Kiva r;
  std::vector<std::pair<i32, std::string>> starts;
  i32 open = 0;
  hc::LesProfiler prof;
  prof.start = [&](i32 sel, std::string_view l) {
    starts.emplace_back(sel, std::string(l));
    ++open;
  };
  prof.stop = [&](i32, std::string_view) { --open; };
  r.solve(-2, 0, prof);
  using P = std::pair<i32, std::string>;
  const std::vector<P> want = {{0, "uskFirstPREPARE"}, {1, "uskKiva_4.1"}, {1, "uskKiva_4.2"},
                               {1, "LAMDA"},           {1, "KivaPrecomb"}, {2, "uskKiva_4.1"},
                               {2, "uskKiva_4.2"},     {2, "LAMDA"},       {2, "KivaPrecomb"}};
  EXPECT_EQ(starts, want);
  EXPECT_EQ(open, 0);
}

// The coupled TG solve walks every cell and face, and leaves the lists so.
TEST(UskKIVA, CoupledTemperatureSolveTakesEveryCell) {
  hc::MgUnstructSpec sp = uskpoisson::spec();
  sp.solid = true;
  System S(nullptr, sp);
  hc::UskKIVA k;
  hc::uskKIVAAlloc(S.c, k);
  hc::UskGridService& s = S.c.ugrid;
  hc::uskSetPhaseCellList(s, hc::kUskPhaseFlow);
  hc::uskSetPhaseFaceList(s, hc::kUskPhaseFlow);
  ASSERT_GT(s.PhaseCells.count, 0);
  hc::uskKIVASolve(k, S.c.ules, s, uskpoisson::current(-3, 0, 0, &S.stat), 0, true);
  EXPECT_EQ(s.PhaseCells.count, -(s.grid.IpCVL - s.grid.IpCVF + 1));
  EXPECT_EQ(s.PhaseFaces.count, -s.grid.IFXYZ_P);
  const hc::UskGrid& g = s.grid;
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell)
    if (g.usmatf(cell) == 0 && S.Ap[S.idx(cell)] < 1e39) {
      EXPECT_NE(S.x[S.idx(cell)], 0.0) << cell;
    }
}

// The entry: allocation under the vectors' names, a solve reached from acSolveKIVA, the
// statistics of the pressure stages, the profiler, the release.
TEST(AcSolveKIVA, UnstructuredEntryAndPressureStages) {
  System S;
  hc::HcContext& c = S.c;
  c.cas.PhiINFO.e.resize(2);
  c.cas.PhiINFO(1).Name = "PF";
  c.cas.PhiINFO(2).Name = "TG";
  c.cas.PhiIdx.IPF = 1;
  c.cas.PhiIdx.ITG = 2;
  c.res.CurRefTotRes = S.refRes();
  hc::acSolveKIVA(c, 1);
  EXPECT_TRUE(c.fields.reg.has("KIV_B") && c.fields.reg.has("KIV_WRK"));
  EXPECT_TRUE(c.lsolv.ukiva.KIV_QB.allocated());

  struct Case {
    i32 iphi, stage;
    bool toPhi;
  };
  for (const Case& k : {Case{2, 2, true}, Case{1, 1, true}, Case{1, 2, false}, Case{1, 3, false}}) {
    for (i32 i = 1; i <= 2; ++i) {
      c.cas.PhiINFO(i).LESIter = -1;
      c.cas.PhiINFO(i).MaxIter = -4;
    }
    c.lsolv.PressStageStat = {};
    c.solve.iCurPHI = k.iphi;
    c.solve.CurPHI = &c.cas.PhiINFO(k.iphi);
    c.solve.iPressStage = k.stage;
    std::ranges::fill(S.x, 7.0);
    hc::acSolveKIVA(c, 3);
    EXPECT_EQ(c.solve.CurPHI->LESIter, k.toPhi ? 4 : -1) << k.iphi << k.stage;
    for (i32 st = 1; st <= 3; ++st) {
      const bool filled = k.iphi == 1 && st == k.stage;
      EXPECT_EQ(c.lsolv.PressStageStat[static_cast<std::size_t>(st - 1)].LESIter, filled ? 4 : 0)
          << k.iphi << k.stage << st;
    }
  }

  // The entry hands the run's linear-solver profiler over: iteration 2 of LesProf is timed.
  c.loop.prof.IsSweepProf = true;
  c.loop.prof.LesProf = 2;
  hc::acSolveKIVA(c, 3);
  std::vector<std::string> timed;
  for (const ft::ProfTimer& p : c.timers.prof) timed.push_back(ft::trimr(p.name));
  EXPECT_EQ(timed, (std::vector<std::string>{"uskFirstPREPARE", "uskKiva_4.1", "uskKiva_4.2",
                                             "LAMDA", "KivaPrecomb"}));

  hc::acSolveKIVA(c, 2);
  EXPECT_FALSE(c.fields.reg.has("KIV_B"));
  EXPECT_FALSE(c.lsolv.ukiva.KIV_B.allocated());
}

}  // namespace
