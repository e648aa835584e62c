// The structured correction on the test block split over the ranks: the pressure level moves
// P0 on every rank, the corrected velocities match the serial block in every property CV, and a
// NaN on one rank stops every rank.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/equation/stkCorr.h"
#include "core/testing/stkcorrbox.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using stkitertest::calculates;
using stkitertest::CorrBlock;
using stkitertest::fillHeld;
using stkitertest::splitSpec;
using i32 = std::int32_t;

// The solve's steps without the face mass fluxes of the correction.
struct NoFluxes final : AcSolveSteps {
  void stkGMassFlux(HcContext&) override {}
};

// PF with the reference CV (5, 4, 3) on the process that calculates it.
void pressure(CorrBlock& b, double (*fcor)(i32, i32, i32)) {
  static NoFluxes none;
  b.phi(b.c.cas.PhiIdx.IPF).Relax = 0.8f;
  b.c.solve.steps = &none;
  b.c.cur.PhaseMask = kMapFlow;
  const bool mine = calculates(b.s(), 5, 4, 3);
  b.c.solver.Set.IxpfZERO = mine ? 5 : 0;
  b.c.solver.Set.IypfZERO = mine ? 4 : 0;
  b.c.solver.Set.IzpfZERO = mine ? 3 : 0;
  b.c.cas.P0 = 2.0f;
  fillHeld(b.c.les.FCOR, b.s(), fcor);
  for (StkDirArrays& d : b.c.stkWork.dir)
    fillHeld(d.ApUG, b.s(), [](i32, i32, i32) { return 1.5; });
}

TEST(StkCorrMpi, UniformPressureCorrectionRaisesP0OnEveryRank) {
  CorrBlock b(splitSpec(), {"PF"}, &mpitest::run());
  const StkArray3<double> pf = b.c.views.F8.column(1);
  fillHeld(pf, b.s(), [](i32 ix, i32 iy, i32 iz) { return ix + 0.5 * iy - iz; });
  pressure(b, [](i32, i32, i32) { return 0.25; });
  b.addCOR(1);
  EXPECT_EQ(b.c.cas.P0, 2.25f);
  const StkGridState& s = b.s();
  for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix)
        ASSERT_EQ(pf(ix, iy, iz), ix + 0.5 * iy - iz) << ix << "," << iy << "," << iz;
}

TEST(StkCorrMpi, CorrectedVelocitiesMatchTheSerialBlock) {
  const auto fcor = [](i32 ix, i32 iy, i32 iz) { return std::sin(ix + 2.0 * iy) + 0.3 * iz * iz; };
  CorrBlock one(splitSpec(), {"UGX", "UGY", "UGZ", "PF"}),
      par(splitSpec(), {"UGX", "UGY", "UGZ", "PF"}, &mpitest::run());
  for (CorrBlock* b : {&one, &par}) {
    pressure(*b, fcor);
    b->addCOR(4);
  }
  EXPECT_EQ(par.c.cas.P0, one.c.cas.P0);
  const StkGridState& s = par.s();
  for (i32 k = 1; k <= 4; ++k) {
    const StkArray3<double> a = par.c.views.F8.column(k), b = one.c.views.F8.column(k);
    for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
      for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
        for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix)
          ASSERT_EQ(a(ix, iy, iz), b(ix, iy, iz))
              << "variable " << k << " at " << ix << "," << iy << "," << iz;
  }
}

TEST(StkCorrMpi, NaNCorrectionStopsEveryRank) {
  CorrBlock b(splitSpec(), {"TG"}, &mpitest::run());
  b.c.loop.iSweep = 3;
  const StkGridState& s = b.s();
  fillHeld(b.c.les.FCOR, s, [](i32, i32, i32) { return 1.0; });
  // The last calculated CV: on the last rank only.
  if (calculates(s, 7, 6, 5)) b.c.les.FCOR(7, 6, 5) = std::numeric_limits<double>::quiet_NaN();
  const int code = stoptest::stopCode(b.c, [&] { b.addCOR(1); });
  stoptest::expectErrorStop(code, b.c, {" Correction NAN detected!", " PHI=TG", "iSWEEP= 3"});
}

}  // namespace
