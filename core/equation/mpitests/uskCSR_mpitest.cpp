// KIVA_ILU and the SPKT solvers on the unstructured minigrid (refined octant, X periodic, fixed
// cells) cut over 1, 2 and 4 ranks, each reached through its solver entry after the set-up of
// the solvers: KIVA_ILU solves the whole system over all ranks and equals its dense solution;
// an SPKT solver solves each rank's own block (the couplings to halo cells left out) and equals
// the dense solution of that block; a zero row stops every rank with the zero-row report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/testing/uskpoisson.h"
#include "core/testing/usksolvecase.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/atStop.h"
#include "les/tests/gaussSolve.h"
#include "les/tests/hypreDriver.h"

namespace {

using uskpoisson::i32;
using uskpoisson::System;

const hc::NtRun& run() {
  return mpitest::run();
}

// This rank's system on all cells with PF solved by the solver named, "SPKT.LFIL" absent.
struct Case : uskpoisson::SolveCase {
  explicit Case(const char* solver)
      : SolveCase(&run(), uskpoisson::spec(), hc::kUskPhaseSpace, solver, -1, 1e-13f) {}
};

// Largest difference over this rank's own and halo cells, relative to the oracle's largest
// magnitude (by global cell).
double relErrorAll(const System& S, const std::vector<double>& oracle) {
  double diff = 0, big = 0;
  for (double v : oracle) big = std::max(big, std::abs(v));
  for (std::size_t i = 0; i < S.x.size(); ++i) {
    const double d = std::abs(S.x[i] - oracle[static_cast<std::size_t>(S.global[i] - 1)]);
    if (!(d <= diff)) diff = d;
  }
  return diff / big;
}

// The dense solution of this rank's own block: own cells, the faces between them, the
// couplings to halo cells left out; fixed rows read x = Rp / Ap. By own cell (cell - IsCVF).
std::vector<double> blockSolve(const System& S) {
  const hc::UskGrid& g = S.c.ugrid.grid;
  const i32 n = g.IsCVL - g.IsCVF + 1;
  const std::size_t N = static_cast<std::size_t>(n);
  std::vector<double> A(N * N, 0.0), b(N, 0.0);
  const auto at = [&](i32 r, i32 col) -> double& {
    return A[static_cast<std::size_t>(r - g.IsCVF) * N + static_cast<std::size_t>(col - g.IsCVF)];
  };
  for (i32 f = 1; f <= g.IFXYZ_L; ++f) {
    const std::size_t k = static_cast<std::size_t>(f - 1);
    at(g.posCell(f), g.negCell(f)) -= S.apos[k];
    at(g.negCell(f), g.posCell(f)) -= S.aneg[k];
  }
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const double ap = S.Ap[S.idx(cell)];
    at(cell, cell) += ap;
    b[S.idx(cell)] = S.Rp[S.idx(cell)];
    if (ap >= 8.999999761581421e39) {
      for (i32 col = g.IsCVF; col <= g.IsCVL; ++col) at(cell, col) /= ap;
      b[S.idx(cell)] /= ap;
    }
  }
  return lestest::gaussSolve(std::move(A), std::move(b));
}

// KIVA_ILU from a correction that held 7: the whole system over all ranks, own and halo cells,
// for the default factor and for the diagonal one.
TEST(AcSolveKIVA_ILUUskMpi, EqualsDenseSolveOfTheWholeSystem) {
  const std::vector<double> oracle = uskpoisson::denseSolve();
  for (const i32 lfil : {9, 0}) {
    SCOPED_TRACE(lfil);
    Case k("KIVA_ILU");
    if (lfil == 0) {
      k.S.c.lsolv.csr.ilu.mLFIL = 0;
    }
    k.solve(7.0);
    EXPECT_GT(k.pf.LESIter, 0);
    EXPECT_LT(k.pf.LESIter, 400);
    EXPECT_LT(relErrorAll(k.S, oracle), 1e-8);
  }
}

// SPKT.GMRES and SPKT.BCGSTAB: each rank's own cells equal the solution of its own block; on
// one rank that is the whole system.
TEST(AcSolveSPARSKITUskMpi, EqualsDenseSolveOfTheOwnBlock) {
  const std::vector<double> whole = uskpoisson::denseSolve();
  for (const char* name : {"SPKT.GMRES", "SPKT.BCGSTAB"}) {
    SCOPED_TRACE(name);
    Case k(name);
    k.solve(7.0);
    EXPECT_GT(k.pf.LESIter, 0);
    const std::vector<double> block = blockSolve(k.S);
    const hc::UskGrid& g = k.S.c.ugrid.grid;
    double diff = 0, big = 0;
    for (double v : block) big = std::max(big, std::abs(v));
    for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
      const double d = std::abs(k.S.x[k.S.idx(cell)] - block[k.S.idx(cell)]);
      if (!(d <= diff)) diff = d;
    }
    EXPECT_LT(diff / big, 1e-8);
    if (!run().IsParallel) {
      EXPECT_LT(relErrorAll(k.S, whole), 1e-8);
    }
  }
}

// A row left all zero on the last rank: that rank prints the zero-row line with the row's
// position among its own cells (all cells) or the cell's number (the flow list of a grid with
// structure cells), and every rank stops at the check after the factorisation.
TEST(AcCSRFillILUUskMpi, ZeroRowIsReportedWhereItIsAndStopsEveryRank) {
  const struct {
    int phase;
    bool report_position;
  } cases[] = {{hc::kUskPhaseSpace, true}, {hc::kUskPhaseFlow, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.phase);
    hc::MgUnstructSpec sp = uskpoisson::spec();
    sp.solidX = 1;
    System S(&run(), sp);
    hc::HcContext& c = S.c;
    hc::uskSetPhaseCellList(c.ugrid, k.phase);
    hc::uskSetPhaseFaceList(c.ugrid, k.phase);
    const hc::UskGrid& g = c.ugrid.grid;
    const hc::UskListView& cells = c.ugrid.PhaseCells;
    const bool last = run().MyID == run().NoProc - 1;
    // The row: the second own entry of the list (all cells), or the first own entry whose cell
    // number differs from its position (flow list), not a fixed cell.
    i32 row = 0, cell = 0;
    for (i32 p = 2; p <= cells.own() && row == 0; ++p) {
      double v = 0;
      if (uskpoisson::fixedCell(S.global[S.idx(cells.at(p))], v)) continue;
      if (k.report_position || cells.at(p) != p) {
        row = p;
        cell = cells.at(p);
      }
    }
    ASSERT_GT(row, 0);
    if (last) {
      S.Ap[S.idx(cell)] = 0;
      for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
        const std::size_t fi = static_cast<std::size_t>(f - 1);
        if (g.posCell(f) == cell) S.apos[fi] = 0;
        if (g.negCell(f) == cell) S.aneg[fi] = 0;
      }
    }
    hypretest::Driver d(run().MyID, c.run.IsParallel);
    hc::AcCSR csr;
    hc::acCSRPrecondAlloc(csr, d.h.drv, hc::uskCSRSizes(c));
    hc::UskCSRLists lists;
    hc::uskCSRLists(c, lists);
    ASSERT_EQ(lists.in.n, cells.own());
    hc::TPhiInfo pf = hypretest::variable("PF", "KIVA_ILU");
    hc::AcCSRCurrent cur;
    cur.cur = hypretest::current(pf, 1, 3);
    std::vector<std::string> console;
    cur.console = [&console](std::string_view line) { console.emplace_back(line); };
    const hc::AcCSRSystem sys{nullptr, &lists.in, c.run.IsParallel};
    EXPECT_THROW(hc::acCSRFillILU(csr, d.h.drv, sys, cur), ft::StopError);
    if (last) {
      const std::string at = std::to_string(k.report_position ? row : cell);
      EXPECT_EQ(console,
                (std::vector<std::string>{" KIVA_ILU: Coefficient of AP is ZERO ! iCELL = " + at +
                                          ", iSWEEP=" + std::string(11, ' ') + "3"}));
      EXPECT_EQ(d.errors, (std::vector<hypretest::Parts>{{"ERROR of KIVA_ILU:iLUT, RetCode = -5",
                                                          "PHI=PF" + std::string(14, ' '),
                                                          " isweep=3" + std::string(15, ' ')}}));
    } else {
      EXPECT_TRUE(console.empty());
      EXPECT_TRUE(d.errors.empty());
    }
    hc::acCSRPrecondFree(csr);
  }
}

}  // namespace
