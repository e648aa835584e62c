// The end step of the pressure correction on the test block split over the ranks: the level
// shift of a closed compressible flow sums over the processes, so every rank moves P0 as the
// serial block does, every CV keeps the serial residual and the residuals of all ranks sum to 0,
// under the one- and the three-level scheme.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "core/equation/stkPress.h"
#include "core/testing/stkcorrbox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using stkitertest::calculates;
using stkitertest::CorrBlock;
using stkitertest::fillHeld;
using stkitertest::splitSpec;
using i32 = std::int32_t;

// The split block with PF current after its assembly: residuals, dρ/dp and porosity from
// functions of the CV, an unsteady compressible run with a free pressure level.
struct LevelBlock : CorrBlock {
  LevelBlock(const NtRun* run, i32 scheme) : CorrBlock(splitSpec(), {"PF"}, run) {
    c.stkWork.need.NoFMat = 1;
    stkInitWorkArrays(c, c.stk, c.stkWork, c.les);
    stkLESSetSolveRange(c.les, c.split, 0);
    const StkGridState& g = s();
    const std::array<i32, 3> lo{g.R[0].IDF, g.R[1].IDF, g.R[2].IDF};
    const std::array<i32, 3> hi{g.R[0].IDL, g.R[1].IDL, g.R[2].IDL};
    AcStkModelArrays& m = c.marr.s;
    m.Porous = cf::Array3<float>(lo, hi, 1.0f);
    StkTable4R4& aux = m.stAUX;
    aux = stkTable4<float>(lo, hi, 1);
    fillHeld(m.Porous, g, [](i32 ix, i32, i32 iz) { return ix == 3 || iz == 4 ? 0.5f : 1.0f; });
    StkArray3<float> psi = aux.view().column(1);
    fillHeld(psi, g,
             [](i32 ix, i32 iy, i32 iz) { return 1e-3f * static_cast<float>(ix + iy + iz); });
    fillHeld(c.les.Rp, g,
             [](i32 ix, i32 iy, i32 iz) { return std::sin(ix + 2.0 * iy) + 0.1 * iz; });
    fillHeld(c.les.Ap, g, [](i32, i32, i32) { return 1.0; });
    c.solve.iCurPHI = 1;
    c.solve.CurPHI = &phi(1);
    c.cur.PhaseMask = kMapFlow;
    c.cas.Main.isSteady = false;
    c.cas.IsCompressible = true;
    c.cas.P0 = 1000.0f;
    c.tgrid.dTime = 0.05;
    c.model.TemporalSheme = static_cast<TimeScheme>(scheme);
    c.solver.A = scheme == 2 ? 3.0f : 1.0f;
    c.solver.B = scheme == 2 ? 4.0f / 3.0f : 0.0f;
    c.solver.AmB = c.solver.A - c.solver.B;
  }
};

TEST(StkPressCoefResMpi, LevelShiftMatchesTheSerialBlock) {
  for (i32 scheme : {1, 2}) {
    SCOPED_TRACE(scheme);
    LevelBlock one(nullptr, scheme), par(&mpitest::run(), scheme);
    stkPressCoefRes(one.c);
    stkPressCoefRes(par.c);
    EXPECT_NE(one.c.cas.P0, 1000.0f);
    EXPECT_FLOAT_EQ(par.c.cas.P0, one.c.cas.P0);
    const StkGridState& s = par.s();
    double sum = 0;
    for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
          ASSERT_TRUE(calculates(s, ix, iy, iz));
          const double rp = par.c.les.Rp(ix, iy, iz);
          EXPECT_NEAR(rp, one.c.les.Rp(ix, iy, iz), 1e-12) << ix << "," << iy << "," << iz;
          sum += rp;
        }
    mpSUM_8(sum);
    EXPECT_NEAR(sum, 0.0, 1e-12);
    // The structure CV stays out of the pressure domain.
    if (calculates(s, 4, 3, 2)) {
      EXPECT_EQ(par.c.les.Ap(4, 3, 2), 1e40);
    }
  }
}

}  // namespace
