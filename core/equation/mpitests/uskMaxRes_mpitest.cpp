// The history row of the largest residual on the ranks of a run: every rank stores the row of
// the rank with the largest |RP| (the lowest of equal ones; rank 0's when all are 0), and the
// residual recomputed after a solve is summed over the ranks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/equation/acModel.h"
#include "core/equation/uskMaxRes.h"
#include "core/testing/uskeqbox.h"
#include "fmpich/ntMpich.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using i32 = std::int32_t;

TEST(UskLogMaxResMpi, RowOfTheLargestResidual) {
  const hc::NtRun& run = mpitest::run();
  const i32 n = run.NoProc, me = run.MyID;
  struct Case {
    const char* what;
    double (*rp)(i32 rank, i32 n);
    i32 winner;  // -1: the last rank
  };
  const std::vector<Case> cases = {
      {"growing", [](i32 r, i32) { return (r % 2 == 0 ? 1.0 : -1.0) * (r + 1); }, -1},
      {"equal", [](i32 r, i32) { return r % 2 == 0 ? 2.0 : -2.0; }, 0},
      {"zero", [](i32, i32) { return 0.0; }, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    uskeq::Box b(uskeq::line(8), {"T"}, &run);
    hc::HcContext& c = b.c;
    c.marr.u.UskFVEInfoIter.assign(1, hc::acFreshFVEInfoIter());
    c.cas.SpeDat.l.names = {"INFO.PrintMAXRES"};
    c.cas.SpeDat.l.values = {true};
    b.make(1);
    c.loop.iSweep = 5;
    const i32 first = c.ugrid.grid.IsCVF;
    const i32 cell = c.ugrid.grid.IsCVL >= first ? first : 0;
    b.ApG(first, 1) = 10.0 + me;
    b.RpG(first, 1) = k.rp(me, n);
    c.fields.usF8(first, 1) = 0.1 * me;
    hc::uskLogMaxRes(c, 1, cell);
    // The first own cell of every rank.
    std::vector<i32> firsts(static_cast<std::size_t>(n), 0), all(firsts.size(), 0);
    firsts[static_cast<std::size_t>(me)] = cell;
    hc::ntAllReduceSumI4(firsts.data(), all.data(), n);
    const i32 w = k.winner < 0 ? n - 1 : k.winner;
    const hc::AcFVEInfoIter& got = c.marr.u.UskFVEInfoIter[0];
    EXPECT_EQ(got.CellID[4], all[static_cast<std::size_t>(w)]);
    EXPECT_EQ(got.RP[4], k.rp(w, n));
    EXPECT_EQ(got.AP[4], 10.0 + w);
    EXPECT_EQ(got.F[4], static_cast<double>(static_cast<float>(0.1 * w)));
  }
}

}  // namespace
