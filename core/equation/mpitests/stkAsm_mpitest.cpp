// The end step of the structured assembly on the test block split over the ranks: a NaN
// residual in a CV of one rank stops every rank, and process 0 reports the variable, the sweep
// and the CV.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/testing/stkasmbox.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using asmtest::AsmBox;
using i32 = std::int32_t;

TEST(StkAsmMpi, NaNResidualStopsEveryRank) {
  MgStructSpec spec;
  spec.calc = {6, 5, 4};
  AsmBox b(spec, {"T0", "T1"}, &mpitest::run());
  b.var(2).Phase = 4;
  b.arm(2);
  b.c.loop.iSweep = 12;
  const StkGridState& s = b.c.stk;
  const bool mine = 5 >= s.R[0].ISF && 5 <= s.R[0].ISL && 3 >= s.R[1].ISF && 3 <= s.R[1].ISL &&
                    2 >= s.R[2].ISF && 2 <= s.R[2].ISL;
  if (mine) b.c.les.Rp(5, 3, 2) = std::nan("");
  const int code = stoptest::stopCode(b.c, [&] { stkCalcCoefRes(b.c); });
  EXPECT_EQ(code, stoptest::kCode);
  EXPECT_EQ(code % 256, 9);
  stoptest::expectErrorText(b.c, {" RP NAN detected! PHI=T1", "iSWEEP= 12", "ix,iy,iz= 5 3 2"});
}

}  // namespace
