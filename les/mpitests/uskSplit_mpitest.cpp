// KIVA_ILU and the SPKT solvers on the unstructured minigrid (refined octant, X periodic, fixed
// cells) cut over the ranks of the run, each set up and reached through its solver entry, and
// the same system solved serially on every rank beside it. With the diagonal factor
// ("SPKT.LFIL" 0, which no cut changes) KIVA_ILU makes the same passes on every cut as the
// serial solve and ends at its correction, on all cells and on the flow cells of a grid with
// structure columns, and where a rank holds no flow row. Every SPKT method solves each rank's
// own block alone, and a rank without rows keeps a zero correction. The store filled from the
// lists of each phase is the system of the faces, halo couplings included, on the minigrid and
// on the compiled octree cavity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/testing/uskcavity.h"
#include "core/testing/uskpoisson.h"
#include "core/testing/usksolvecase.h"
#include "fmpich/testing/mpitest.h"
#include "les/tests/gaussSolve.h"
#include "les/tests/hypreDriver.h"
#include "sparskit2/csrKernels.h"

namespace {

using uskpoisson::i32;
using uskpoisson::System;

// PF stops at 1e-12 of the reference and every solve starts from a correction of 3.
struct Case : uskpoisson::SolveCase {
  Case(const hc::NtRun* run, const hc::MgUnstructSpec& sp, int phase, const char* solver, i32 lfil)
      : SolveCase(run, sp, phase, solver, lfil, 1e-12f) {}
  void solve() { SolveCase::solve(3.0); }
};

// Largest difference of the own cells of the split case from the serial one, relative to the
// serial correction's largest magnitude (NaN sticks).
double relDiff(const Case& split, const Case& serial) {
  const i32 cells = serial.S.c.ugrid.grid.NoCells;
  const std::vector<double> a = split.byGlobal(cells), b = serial.byGlobal(cells);
  double big = 0;
  for (double v : b) big = std::max(big, std::abs(v));
  double diff = 0;
  const hc::UskGrid& g = split.S.c.ugrid.grid;
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const std::size_t k = static_cast<std::size_t>(split.S.global[split.S.idx(cell)] - 1);
    const double d = std::abs(a[k] - b[k]);
    if (!(d <= diff)) diff = d;
  }
  return diff / big;
}

const hc::NtRun* split() {
  return &mpitest::run();
}

// A grid of 2 x 2 x 2 coarse cells whose top layer is structure: its flow cells are the first
// four of the numbering, so on 2 and 4 ranks the last rank holds no flow row.
hc::MgUnstructSpec flowFirst() {
  hc::MgUnstructSpec sp = uskpoisson::spec();
  sp.coarse = {2, 2, 2};
  sp.refine = false;
  sp.solid = true;
  return sp;
}

bool lastRankEmpty() {
  return mpitest::run().NoProc > 1 && mpitest::run().MyID == mpitest::run().NoProc - 1;
}

TEST(AcKIVA_ILUUskSplit, DiagonalFactorMakesTheSerialPassesOnEveryCut) {
  hc::MgUnstructSpec withSolid = uskpoisson::spec();
  withSolid.solidX = 1;
  const struct {
    const char* what;
    hc::MgUnstructSpec sp;
    int phase;
  } cases[] = {{"all cells", uskpoisson::spec(), hc::kUskPhaseSpace},
               {"flow cells", withSolid, hc::kUskPhaseFlow},
               {"flow cells, a rank without rows", flowFirst(), hc::kUskPhaseFlow}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Case serial(nullptr, k.sp, k.phase, "KIVA_ILU", 0);
    serial.solve();
    Case cut(split(), k.sp, k.phase, "KIVA_ILU", 0);
    cut.solve();
    EXPECT_GT(serial.pf.LESIter, 1);
    EXPECT_LT(serial.pf.LESIter, 400);
    EXPECT_EQ(cut.pf.LESIter, serial.pf.LESIter);
    EXPECT_NEAR(cut.pf.BegRes, serial.pf.BegRes, 1e-12 * serial.pf.BegRes);
    EXPECT_LT(relDiff(cut, serial), 1e-9);
  }
  // On all cells both equal the dense solution of the whole system.
  Case cut(split(), uskpoisson::spec(), hc::kUskPhaseSpace, "KIVA_ILU", 0);
  cut.solve();
  EXPECT_LT(uskpoisson::relError(cut.S, uskpoisson::denseSolve()), 1e-8);
}

// The dense solution of the rows the store of this rank holds (its own block, without the
// couplings to other ranks' cells), by row.
std::vector<double> storeSolve(const hc::AcCSR& s) {
  const std::size_t n = static_cast<std::size_t>(s.mNRow);
  std::vector<double> A(n * n, 0.0), b(n, 0.0);
  for (i32 i = 1; i <= s.mNRow; ++i) {
    const std::size_t r = static_cast<std::size_t>(i - 1);
    for (i32 k = s.mIA(i); k < s.mIA(i + 1); ++k)
      A[r * n + static_cast<std::size_t>(s.mJA(k) - 1)] += s.mA(k);
    b[r] = s.mRP(i);
  }
  return lestest::gaussSolve(std::move(A), std::move(b));
}

// Every SPKT method on every cut, on all cells and on the flow cells of a grid where the last
// rank has no flow row (it skips the solve, joins the check and the barrier, keeps a zero
// correction): each rank's rows equal the dense solution of its own block, on one rank the
// dense solution of the whole system.
TEST(AcSPARSKITUskSplit, EveryMethodSolvesTheOwnBlock) {
  const bool serialRun = mpitest::run().NoProc == 1;
  const std::vector<double> whole = uskpoisson::denseSolve();
  for (const char* name : {"SPKT.GMRES", "SPKT.BCGSTAB", "SPKT.FGMRES", "SPKT.FOM"})
    for (const bool flow : {false, true}) {
      SCOPED_TRACE(std::string(name) + (flow ? " flow cells" : " all cells"));
      Case cut(split(), flow ? flowFirst() : uskpoisson::spec(),
               flow ? hc::kUskPhaseFlow : hc::kUskPhaseSpace, name, -1);
      cut.solve();
      const hc::AcCSR& s = cut.S.c.lsolv.csr;
      if (flow && lastRankEmpty()) {
        EXPECT_EQ(s.mNRow, 0);
      }
      if (s.mNRow == 0) {
        EXPECT_TRUE(flow && !serialRun);
        const hc::UskGrid& g = cut.S.c.ugrid.grid;
        for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) EXPECT_EQ(cut.S.x[cut.S.idx(c)], 0.0);
        continue;
      }
      // A block of two flow rows (4 ranks) exhausts its Krylov space: a break-down with the
      // exact solution.
      if (!flow) {
        EXPECT_EQ(cut.S.c.lsolv.spkt.mIPAR(hc::kIpReq), hc::kSpktConverged);
      }
      const std::vector<double> block = storeSolve(s);
      const std::vector<i32>& cell = cut.S.c.lsolv.uskcsr.posCell;
      double big = 0, diff = 0;
      for (std::size_t i = 0; i < block.size(); ++i) {
        big = std::max(big, std::abs(block[i]));
        const double d = std::abs(cut.S.x[static_cast<std::size_t>(cell[i] - 1)] - block[i]);
        if (!(d <= diff)) diff = d;
      }
      EXPECT_LT(diff / big, 1e-8);
      if (serialRun && !flow) {
        EXPECT_LT(uskpoisson::relError(cut.S, whole), 1e-8);
      }
    }
}

// The store filled from each phase's lists of a grid with flow and structure cells, on every
// cut: the product of the matrix with a vector over the list's own and halo positions, plus the
// halo couplings, is Ap·x - sum of the face coefficient times the other cell's x over the faces
// whose two cells are both in the list, each row divided by a fixed-value diagonal.
void checkFill(System& S, int phase) {
  SCOPED_TRACE(phase);
  hc::HcContext& c = S.c;
  hc::uskSetPhaseCellList(c.ugrid, phase);
  hc::uskSetPhaseFaceList(c.ugrid, phase);
  const hc::UskGrid& g = c.ugrid.grid;
  hypretest::Driver d(mpitest::run().MyID, c.run.IsParallel);
  hc::AcCSR csr;
  hc::acCSRAlloc(csr, d.h.drv, hc::uskCSRSizes(c));
  hc::UskCSRLists lists;
  hc::uskCSRLists(c, lists);
  const hc::AcCSRSystem sys{nullptr, &lists.in, c.run.IsParallel};
  hc::acCSRClear(csr);
  hc::acCSRFill(csr, sys);
  const i32 n = csr.mNRow;
  ASSERT_EQ(n, lists.in.n);
  ASSERT_GT(n, 0);
  EXPECT_EQ(csr.mNCoup > 0, mpitest::run().NoProc > 1);
  // x by position, from the global cell; the position of every local cell (0: not listed).
  const std::size_t nExt = static_cast<std::size_t>(lists.in.nExt);
  std::vector<double> x(nExt);
  std::vector<i32> at(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 0);
  for (std::size_t p = 0; p < nExt; ++p) {
    const std::size_t local = static_cast<std::size_t>(lists.in.posCell[p] - 1);
    at[local] = static_cast<i32>(p) + 1;
    x[p] = 1 + lestest::hash01(static_cast<std::uint64_t>(S.global[local]) * 31ULL);
    csr.mSOL(static_cast<i32>(p) + 1) = x[p];
  }
  std::vector<double> y(static_cast<std::size_t>(n));
  hc::csrMatVec(n, x, y, csr.mA.span(), csr.mJA.span(), csr.mIA.span());
  for (i32 k = 1; k <= csr.mNCoup; ++k)
    y[static_cast<std::size_t>(csr.mISOL(k) - 1)] += csr.mHA(k) * csr.mSOL(csr.mIHALO(k));
  std::vector<double> want(static_cast<std::size_t>(n), 0.0);
  const auto row = [&](i32 cell) { return at[S.idx(cell)]; };
  const auto own = [&](i32 p) { return p >= 1 && p <= n; };
  for (i32 p = 1; p <= n; ++p) {
    const std::size_t i = static_cast<std::size_t>(p - 1);
    want[i] = S.Ap[static_cast<std::size_t>(lists.in.posCell[i] - 1)] * x[i];
  }
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const i32 P = row(g.posCell(f)), N = row(g.negCell(f));
    if (P == 0 || N == 0) continue;
    const std::size_t fi = static_cast<std::size_t>(f - 1);
    if (own(P))
      want[static_cast<std::size_t>(P - 1)] -= S.apos[fi] * x[static_cast<std::size_t>(N - 1)];
    if (own(N))
      want[static_cast<std::size_t>(N - 1)] -= S.aneg[fi] * x[static_cast<std::size_t>(P - 1)];
  }
  double big = 0;
  for (i32 p = 1; p <= n; ++p) {
    const std::size_t i = static_cast<std::size_t>(p - 1);
    const double ap = S.Ap[static_cast<std::size_t>(lists.in.posCell[i] - 1)];
    if (ap >= hc::kStkFixedAp) want[i] /= ap;
    big = std::max(big, std::abs(want[i]));
  }
  for (i32 p = 1; p <= n; ++p) {
    const std::size_t i = static_cast<std::size_t>(p - 1);
    EXPECT_NEAR(y[i], want[i], 1e-13 * big) << "row " << p;
  }
  hc::acCSRFree(csr);
}

TEST(AcCSRFillUskSplit, MatrixAndCouplingsAreTheFaceSystem) {
  hc::MgUnstructSpec sp = uskpoisson::spec();
  sp.solidX = 1;
  for (const int phase : {hc::kUskPhaseSpace, hc::kUskPhaseFlow, hc::kUskPhaseStruct}) {
    System S(split(), sp);
    checkFill(S, phase);
  }
}

// The same on the octree cavity as casebuild compiles and splits it and uskLoadGrid reads it:
// the rows and the halo couplings of the real lists (all cells flow: the implicit lists).
TEST(AcCSRFillUskSplit, CompiledCavity) {
  ASSERT_EQ(usktest::cavity().rc, 2);
  for (const int phase : {hc::kUskPhaseSpace, hc::kUskPhaseFlow}) {
    System S(split(), usktest::loadCavityRows);
    ASSERT_LT(S.c.ugrid.lists.NoFlowCells, 0);
    checkFill(S, phase);
  }
}

}  // namespace
