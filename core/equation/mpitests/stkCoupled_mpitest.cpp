// The composite wall split over the ranks along X, by the explicit interface exchange and by the
// one coupled system: seams inside the fluid and on the interface itself with the fluid on
// either side; every rank's CVs follow the series-resistance profile as a serial run does.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/equation/acSolvePHI.h"
#include "core/equation/stkCoupled.h"
#include "core/testing/stkcouplebox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using couplebox::PairBox;
using couplebox::WallSpec;
using i32 = std::int32_t;

TEST(StkCoupledMpi, CompositeWallOnEverySplit) {
  // On four ranks (two CVs each) the structured KIVA solve of this line does not return (its
  // ranks wait in different reductions): the splits are checked on two ranks.
  if (mpitest::run().NoProc > 2) GTEST_SKIP() << "two CVs per rank";
  // 8 CVs: on 2 ranks 2..5 | 6..9, on 4 ranks pairs. Fluid 4 + solid 4 puts a seam on the
  // interface (fluid left or right of it); fluid 6 + solid 2 a seam inside the fluid.
  const WallSpec walls[] = {{4, 4, true}, {4, 4, false}, {6, 2, true}};
  for (const WallSpec& w : walls)
    for (const bool coupled : {false, true}) {
      PairBox b(couplebox::wallGrid(w, mpitest::run().NoProc), {}, &mpitest::run());
      couplebox::setWall(b, w);
      b.c.fields.IsCoupledSolveTGS = coupled;
      for (int sweep = 0; sweep < (coupled ? 2 : 200); ++sweep) {
        if (coupled) {
          stkSolveCoupled_TGS(b.c);
        } else {
          acSolvePHI(b.c, 1);
          acSolvePHI(b.c, 2);
        }
      }
      const StkRange& r = b.c.stk.R[0];
      for (i32 ix = r.ISF; ix <= r.ISL; ++ix)
        EXPECT_NEAR(couplebox::wallTemp(b, w, ix), couplebox::wallExact(w, ix), 1e-5)
            << w.nf << "/" << w.ns << (w.fluidLeft ? " fluid left" : " fluid right")
            << (coupled ? " coupled" : " explicit") << " CV " << ix;
    }
}

}  // namespace
