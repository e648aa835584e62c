// The example cavity as shipped (relaxation 0.9 and 0.1, QUICK, a few linear iterations per
// sweep) compiled by casebuild and solved by hydrocore converges on coarse grids of either
// parity. The pressure correction must balance the face mass fluxes of the velocities the
// momentum solves of the same sweep gave: fed with the fluxes of the sweep before, its
// correction lags one sweep and the sweeps of the 20 x 20 grid fall into a two-sweep cycle at
// an error of 4.8e-4.
#include <gtest/gtest.h>

#include <string>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

TEST(CavityGrid, ExampleConvergesOnEachCoarseGrid) {
  for (const int n : {12, 16, 20, 24}) {
    SCOPED_TRACE(n);
    Sandbox s("grid" + std::to_string(n));
    compileCavity(s, {{"N = 40", "N = " + std::to_string(n)}});
    ASSERT_EQ(runCavity(s, 0).status, 0);
    EXPECT_GT(convergedAt(s), 0);
  }
}

}  // namespace
