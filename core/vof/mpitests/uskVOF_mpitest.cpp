// The free-surface step and the point solution on the minigrid box cut over the ranks: the
// fields, marks, face fractions and node values of the ranks are those of the serial run, and
// the point solution brings the halo up to date.
#include <gtest/gtest.h>

#include <cmath>

#include "core/equation/acSolvers.h"
#include "core/testing/uskvofbox.h"
#include "core/vof/uskVOF.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;
using uskvof::VofBox;

TEST(UskVOFMpi, StepOnTheRanksGivesTheSerialFields) {
  // The front box at twice the resolution: Courant 0.5 at a step of 1/32.
  hc::MgUnstructSpec sp = uskvof::frontBox();
  sp.coarse = {16, 8, 1};
  sp.extent[2] = 0.0625f;
  VofBox one(sp, nullptr, uskvof::kFrontDt / 2);
  VofBox part(sp, &mpitest::run(), uskvof::kFrontDt / 2);
  uskvof::front(one);
  uskvof::front(part);
  const double total = part.liquid();
  for (int s = 1; s <= 5; ++s) {
    one.step();
    part.step();
  }
  EXPECT_NEAR(part.liquid(), total, 1e-10 * total);
  const hc::UskGrid& g = part.grid();
  // More nodes than one reduction buffer of the small sums holds.
  ASSERT_GT(g.NoNodes, 256);
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const i32 at = hc::mgGlobalCell(g, k);
    EXPECT_EQ(part.c.marr.u.clMapVOFCV(k, 1), one.c.marr.u.clMapVOFCV(at, 1)) << "cell " << at;
  }
  for (i32 n = 1; n <= g.NoNodes; ++n)
    EXPECT_NEAR(part.v.a.ndVOF(n, 1), one.v.a.ndVOF(n, 1), 1e-6f) << "node " << n;
  uskvof::expectSerialFields(part, one, 1e-6, 1e-6f);
}

// A passive variable without convection and diffusion, and one with "P2P.<name>": the
// correction is Rp / Ap in every own cell, and the halo holds its owner's.
TEST(UskVOFMpi, PointSolutionWithItsHalo) {
  for (const bool p2p : {false, true}) {
    uskeq::Box b(uskeq::line(8, 2), {"T"}, &mpitest::run());
    hc::HcContext& c = b.c;
    hc::TPhiInfo& p = b.phi(1);
    p.LConv = p2p;
    p.LDifX = p.LDifY = p.LDifZ = false;
    if (p2p) b.logical("P2P.T", true);
    b.make(1);
    hc::uskSetPhaseArrays(c, c.uskWork, c.ules, hc::AcCoefSet::Flow);
    const hc::UskGrid& g = b.grid();
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      b.ApG(k, 1) = 2.0;
      b.RpG(k, 1) = k;
    }
    std::fill(b.FCOR.span().begin(), b.FCOR.span().end(), 0.0);
    hc::acRunLES(c);
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
      EXPECT_EQ(b.FCOR(k, 1), hc::mgGlobalCell(g, k) / 2.0) << "cell " << k << " p2p " << p2p;
  }
}

}  // namespace
