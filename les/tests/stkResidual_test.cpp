// The residual norm of the structured system on 3 x 3 calculated CVs against sums worked out by
// hand: Ap 4, Aw 1, Ae 2, As 0.5, An 1.5, Rp 1, and a correction of 1 in one CV, 0 elsewhere.
#include <gtest/gtest.h>

#include "les/stkLES.h"
#include "les/tests/stkPoisson.h"

namespace {

using lestest::System;
using i32 = std::int32_t;

void handSystem(System& S) {
  lestest::constantSystem(S, {5, 5, 1}, {4, 1, 2, 0.5, 1.5, 0, 0},
                          [](i32, i32, i32) { return 1.0; });
}

std::pair<double, double> residual(const System& S) {
  double sum = 0, max = 0;
  hc::stkCalcResidual(S.L, sum, max);
  return {sum, max};
}

TEST(StkCalcResidual, HandWorkedSystem) {
  // x = 1 at the centre (3, 3): the centre has 1 - 4 = -3, its west neighbour 1 + Ae = 3, east
  // 1 + Aw = 2, south 1 + An = 2.5, north 1 + As = 1.5, the four corners 1 each: 16, max 3.
  System S;
  handSystem(S);
  S.L.FCOR(3, 3, 1) = 1;
  S.L.FCOR(1, 3, 1) = 100;  // a boundary CV beyond the range: no term
  EXPECT_EQ(residual(S), std::make_pair(16.0, 3.0));
  // A diagonal at the fixed threshold still counts; above it the CV (a corner, 1) drops out.
  S.set.Ap(2, 2, 1) = hc::kStkFixedAp;
  EXPECT_EQ(residual(S), std::make_pair(16.0, 3.0));
  S.set.Ap(2, 2, 1) = 1e40;
  EXPECT_EQ(residual(S), std::make_pair(15.0, 3.0));
}

TEST(StkCalcResidual, CyclicDirectionWrapsTheRange) {
  // x = 1 at (4, 3), the last CV of the range: its west neighbour has 1 + Ae = 3, and across
  // the wrap the first CV (2, 3) has 1 + Aw = 2 (1 without the wrap).
  System S;
  handSystem(S);
  S.L.IsCycleBC[0] = true;
  S.L.FCOR(4, 3, 1) = 1;
  EXPECT_EQ(residual(S), std::make_pair(16.0, 3.0));
  S.L.IsCycleBC[0] = false;
  EXPECT_EQ(residual(S), std::make_pair(15.0, 3.0));
}

TEST(StkCalcResidual, NoFreeCV) {
  System S;
  handSystem(S);
  for (i32 iy = 2; iy <= 4; ++iy)
    for (i32 ix = 2; ix <= 4; ++ix) S.set.Ap(ix, iy, 1) = 1e40;
  EXPECT_EQ(residual(S), std::make_pair(0.0, -1.0));
}

}  // namespace
