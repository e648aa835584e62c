// The face-balanced body forces of a flat 16 × 32 box with a refined block, split over the
// ranks (CTest runs 1 to 4), equal the serial box's in every own cell, halo faces and
// exchanges included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/grid/uskExchange.h"
#include "core/testing/uskbodybox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;
using uskbody::V3;

V3 plus(const hc::UskVec3& x) {
  return {1.0 + std::sin(3.0 * x[0]) * x[1], std::cos(2.0 * x[1]) - x[0], 0.5};
}
V3 minus(const hc::UskVec3& x) {
  return {2.0 + x[0] * x[1], 1.0 + 0.1 * x[0], 3.0};
}
V3 velocity(const hc::UskVec3& x) {
  return {0.3 + 0.2 * x[1], 0.1 * std::sin(x[0]), 0.05};
}

void balance(uskbody::Box& b) {
  b.set(plus, minus, velocity);
  hc::uskBalanceBodyForces(b.c);
  if (!b.c.run.IsParallel) return;
  for (auto* set : {&b.w.clForcePLUS, &b.w.clForceMINUS})
    for (cf::Array<double, 2>& a : *set) hc::uskReal8Exchange(b.c.ugrid.grid, a.span());
}

TEST(UskBodyForceMpi, SplitBoxBalancesAsTheSerialOne) {
  const hc::MgUnstructSpec sp = uskbody::flat(8, 16, 0.0625f);
  uskbody::Box one(sp);
  uskbody::Box par(sp, &mpitest::run());
  ASSERT_EQ(one.grid().NFX, 16);
  ASSERT_EQ(one.grid().NFY, 32);
  balance(one);
  balance(par);
  const hc::UskGrid& g = par.grid();
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const i32 G = hc::mgGlobalCell(g, k);
    SCOPED_TRACE("cell " + std::to_string(G));
    const V3 fp = par.plus(k), fm = par.minus(k), wp = one.plus(G), wm = one.minus(G);
    for (std::size_t d = 0; d < 3; ++d) {
      EXPECT_NEAR(fp[d], wp[d], 1e-12 * (1.0 + std::abs(wp[d])));
      EXPECT_NEAR(fm[d], wm[d], 1e-12 * (1.0 + std::abs(wm[d])));
    }
  }
}

}  // namespace
