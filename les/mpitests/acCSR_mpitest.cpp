// KIVA_ILU and the SPKT solvers on the structured split, on every process grid that 1, 2 and 4
// ranks can hold. KIVA_ILU solves the whole block over all processes: the dense direct solution
// of the block, and with the diagonal factor ("SPKT.LFIL" 0, the same on every split) the
// iterations of the serial solve. The SPKT solvers solve each process's own block alone: the
// dense solution of that block. A process without rows joins every collective.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fmpich/testing/mpitest.h"
#include "les/acKIVA_ILU.h"
#include "les/acSPARSKIT.h"
#include "les/mpitests/splitCases.h"
#include "les/tests/csrTest.h"
#include "parall/stkSplit.h"
#include "parall/tests/stkTestGrid.h"
#include "sparskit2/tests/testSupport.h"

namespace {

using csrtest::A3;
using csrtest::CsrRun;
using csrtest::i32;
using lestest::Problem;

using splitcases::block;
using splitcases::name;
using splitcases::P;
using splitcases::processGrids;

// A run over this process's sub-domain of the process grid g (a serial run without g).
struct SplitRun : CsrRun {
  SplitRun() : CsrRun(mpitest::run().MyID, P() > 1) {}
  void setup(const Problem& p, const A3* g) {
    if (!g) {
      csrtest::setup(*this, p);
      return;
    }
    hc::StkSplit split;
    split.NoSD = *g;
    EXPECT_EQ(hc::stkSplitDomain(split, mpitest::run(), p.N, p.cyclic, stktest::kCart, nullptr),
              "");
    lestest::setup(S, p, split);
    S.L.IsParallel = P() > 1;
    S.L.split = &S.split;
  }
};

struct KivaIluRun : SplitRun {
  hc::AcKIVA_ILU k;
  void solve(const Problem& p, const A3* g, i32 lfil) {
    drv.integer("SPKT.LFIL", lfil);
    setup(p, g);
    variable("PF", 400, 1e-10, lestest::refRes(p));
    hc::acKIVA_ILUInit(k, csr, d(), hc::acCSRStkSizes(S.L));
    hc::acKIVA_ILUSolve(k, csr, d(), sys(), cur);
  }
};

TEST(AcKIVA_ILUSplit, SolvesTheWholeBlock) {
  for (const A3& g : processGrids())
    for (bool cyclic : {false, true}) {
      const Problem p = block(g, cyclic);
      SCOPED_TRACE(name(g) + (cyclic ? " cyclic" : ""));
      const lestest::BlockField oracle = lestest::denseSolve(p);
      // The diagonal factor on the cyclic block, the default fill on the other.
      {
        const i32 lfil = cyclic ? 0 : 9;
        SCOPED_TRACE("SPKT.LFIL " + std::to_string(lfil));
        KivaIluRun serial, split;
        serial.solve(p, nullptr, lfil);
        split.solve(p, &g, lfil);
        EXPECT_LT(lestest::relError(split.S.L, oracle), 1e-8);
        EXPECT_LT(split.phi.EndRes, 1e-10 * lestest::refRes(p));
        EXPECT_NEAR(split.phi.BegRes, serial.phi.BegRes, 1e-12 * serial.phi.BegRes);
        // The diagonal factor does not depend on the split.
        if (lfil == 0) {
          EXPECT_EQ(split.phi.LESIter, serial.phi.LESIter);
        }
      }
    }
}

// Faces of an X velocity component on X sub-domains one CV wide: the first process has no row
// and still joins every exchange, sum and error check.
TEST(AcKIVA_ILUSplit, AProcessWithoutRowsJoinsEveryCollective) {
  Problem p = lestest::problem({P() > 1 ? 2 + P() : 5, 6, 5});
  p.Ppoint = 1;
  p.fixed = {{{p.N[0] - 1, 3, 3}, 0.4}};
  const A3 g{P(), 1, 1};
  KivaIluRun split;
  split.solve(p, &g, 9);
  if (mpitest::run().MyID == 0 && P() > 1) {
    EXPECT_EQ(split.csr.mNRow, 0);
  }
  EXPECT_LT(lestest::relError(split.S.L, lestest::denseSolve(p)), 1e-8);
}

// The dense solution of the system on this process's own solve range alone (its stencil
// without any coupling beyond the range), by Gaussian elimination.
std::vector<double> ownBlockSolve(const hc::StkLES& L) {
  std::vector<double> b;
  lestest::forRange(L, [&](i32 ix, i32 iy, i32 iz) { b.push_back(L.Rp(ix, iy, iz)); });
  const int n = static_cast<int>(b.size());
  hc::test::Dense A(n);
  for (int j = 1; j <= n; ++j) {
    std::vector<double> e(static_cast<std::size_t>(n), 0.0);
    e[static_cast<std::size_t>(j - 1)] = 1;
    const std::vector<double> col = csrtest::stencilProduct(L, e);
    for (int i = 1; i <= n; ++i) A(i, j) = col[static_cast<std::size_t>(i - 1)];
  }
  return hc::test::denseSolve(A, b);
}

TEST(AcSPARSKITSplit, EachProcessSolvesItsOwnBlock) {
  for (const A3& g : processGrids()) {
    const Problem p = block(g, true);
    for (const char* method : {"GMRES", "BCGSTAB"}) {
      SCOPED_TRACE(name(g) + " " + method);
      SplitRun r;
      hc::AcSPARSKIT k;
      r.drv.real("SPKT.TOL", 1e-14f);
      r.setup(p, &g);
      r.variable("T", 500, 0, 1);
      hc::acSPARSKITInit(k, r.csr, r.d(), hc::acCSRStkSizes(r.S.L), method, 1e-12f);
      hc::acSPARSKITSolve(k, r.csr, r.d(), r.sys(), r.cur, method);
      EXPECT_EQ(k.mIPAR(hc::kIpReq), hc::kSpktConverged);
      const std::vector<double> want = ownBlockSolve(r.S.L);
      double big = 0, diff = 0;
      std::size_t i = 0;
      lestest::forRange(r.S.L, [&](i32 ix, i32 iy, i32 iz) {
        big = std::max(big, std::abs(want[i]));
        diff = std::max(diff, std::abs(r.S.L.FCOR(ix, iy, iz) - want[i]));
        ++i;
      });
      EXPECT_LT(diff, 1e-8 * big);
    }
  }
}

// A failed factorisation on one process stops every process at the closing check; a process
// without rows reaches it too.
TEST(AcSPARSKITSplit, AFailureOnOneProcessStopsAll) {
  Problem p = lestest::problem({P() > 1 ? 2 + P() : 5, 6, 5});
  p.Ppoint = 1;
  const A3 g{P(), 1, 1};
  SplitRun r;
  hc::AcSPARSKIT k;
  r.setup(p, &g);
  r.variable("T", 50, 0, 1);
  hc::acSPARSKITInit(k, r.csr, r.d(), hc::acCSRStkSizes(r.S.L), "GMRES", 0.5f);
  const bool last = mpitest::run().MyID == P() - 1;
  if (last) {
    csrtest::isolate(r.S.set, r.S.L.SolveL[0], 3, 3);
  }
  EXPECT_THROW(hc::acSPARSKITSolve(k, r.csr, r.d(), r.sys(), r.cur, "GMRES"), ft::StopError);
  EXPECT_EQ(r.drv.errors.size(), last ? 1u : 0u);
}

}  // namespace
