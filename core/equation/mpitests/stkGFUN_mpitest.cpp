// The structured generation function on a block split along Z over the ranks: every property
// CV, halos included, holds what the serial block holds there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/equation/stkGFUN.h"
#include "core/testing/stkiterbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using stkitertest::Block;
using i32 = std::int32_t;

// 5 x 4 x 4 calculated CVs of unequal widths with a structure CV, cut along Z; UGX, UGY, UGZ.
MgStructSpec zSplit(i32 procs) {
  MgStructSpec sp;
  sp.calc = {5, 4, 4};
  sp.width = {0.5f, 0.25f, 1.0f};
  sp.solid = {{4, 3, 2}, {4, 3, 2}};
  sp.NoSD = {1, 1, procs};
  return sp;
}

void flow(Block& b) {
  AcPhiIndex& x = b.c.cas.PhiIdx;
  x.IUGX = 1;
  x.IUGY = 2;
  x.IUGZ = 3;
  b.field(1, [](double px, double py, double) { return std::sin(3.0 * px) + py * py; });
  b.field(2, [](double px, double py, double) { return px * std::cos(2.0 * py); });
  b.field(3, [](double px, double py, double) { return 0.5 * px * py; });
  const StkGridState& s = b.s();
  b.c.marr.s.GFUN = cf::Array3<float>({s.R[0].IDF, s.R[1].IDF, s.R[2].IDF},
                                      {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL}, -1.0f);
  stkCalcGFUN(b.c);
}

TEST(StkGFUNMpi, SplitBlockMatchesTheSerialOneHalosIncluded) {
  const i32 procs = mpitest::run().NoProc;
  Block one(zSplit(1), nullptr, 3), par(zSplit(procs), &mpitest::run(), 3);
  flow(one);
  flow(par);
  const StkGridState& s = par.s();
  int halo = 0;
  for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        if (iz < s.R[2].ISF || iz > s.R[2].ISL) ++halo;
        const float want = one.c.marr.s.GFUN(ix, iy, iz);
        ASSERT_NEAR(par.c.marr.s.GFUN(ix, iy, iz), want, 1e-5f * std::max(1.0f, want))
            << ix << "," << iy << "," << iz;
      }
  if (procs > 1) {
    EXPECT_GT(halo, 0);
  }
  EXPECT_GT(one.c.marr.s.GFUN(3, 3, 3), 0.0f);
  EXPECT_EQ(one.c.marr.s.GFUN(4, 3, 2), 0.0f);  // the structure CV
}

}  // namespace
