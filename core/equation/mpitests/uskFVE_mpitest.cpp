// The unstructured assembly on the minigrid box cut over the ranks: conduction between two
// held columns gives the serial linear profile, and a NaN residual in a cell of another rank
// stops every rank with the cell named.
#include <gtest/gtest.h>

#include <cmath>

#include "core/equation/uskFVE.h"
#include "core/testing/stopall.h"
#include "core/testing/uskeqbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;
using uskeq::Box;
using uskeq::line;

TEST(UskFVEMpi, ConductionGivesTheLinearProfile) {
  for (const i32 ny : {1, 10}) {
    Box b(line(10, ny), {"T"}, &mpitest::run());
    hc::HcContext& c = b.c;
    b.materials({{1, "Cond", proprows::constant(2.0f)}});
    hc::TPhiInfo& p = b.phi(1);
    p.TypeDiff = 3;
    p.NamDiffX = "Cond";
    p.LConv = false;
    b.assemble(1);
    b.hold(1, [&](i32 k, double& v) {
      const float x = b.grid().cells(k).Centre[0];
      v = x < 1 ? 1.0 : 3.0;
      return x < 1 || x > 9;
    });
    b.solveAndCorrect();
    for (i32 k = b.grid().IsCVF; k <= b.grid().IsCVL; ++k) {
      const double x = b.grid().cells(k).Centre[0];
      EXPECT_NEAR(c.fields.usF8(k, 1), 1.0 + 2.0 * (x - 0.5) / 9.0, 1e-10) << ny << " " << k;
    }
  }
}

// The NaN in the last cell of the grid (owned by the last rank).
TEST(UskFVEMpi, NaNResidualStopsEveryRank) {
  Box b(line(10, 1), {"T1"}, &mpitest::run());
  hc::HcContext& c = b.c;
  b.make(1);
  for (i32 k = b.grid().IpCVF; k <= b.grid().IpCVL; ++k) b.ApG(k, 1) = 1;
  if (b.grid().IsCVL == 10) b.RpG(10, 1) = std::nan("");
  c.loop.iSweep = 3;
  const int code = stoptest::stopCode(c, [&] { hc::uskCalcCoefRes(c); });
  stoptest::expectErrorStop(code, c,
                            {" Residual RP NAN detected! PHI=T1", "iSWEEP= 3", "idCV= 10"});
}

// A NaN correction on the last rank: every rank stops.
TEST(UskFVEMpi, NaNCorrectionStopsEveryRank) {
  Box b(line(10, 1), {"T1"}, &mpitest::run());
  hc::HcContext& c = b.c;
  b.make(1);
  if (b.grid().IsCVL == 10) b.FCOR(10, 1) = std::nan("");
  c.loop.iSweep = 3;
  const int code = stoptest::stopCode(c, [&] { hc::uskAddCOR(c); });
  stoptest::expectErrorStop(code, c,
                            {" Correction NAN detected!", " PHI=T1", "iSWEEP= 3 idCV= 10"});
}

}  // namespace
