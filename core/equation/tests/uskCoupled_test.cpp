// The correction of the coupled gas/structure temperature solve on the minigrid line of 4
// cells whose last column is structure: each cell's row adds the correction to the temperature
// it holds, clipped by its material's limits, into both fields; a NaN correction leaves its cell
// and stops the run after every other cell was updated.
#include "core/equation/uskCoupled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;

struct CoupledLine {
  hc::MgUnstructSpec sp = [] {
    hc::MgUnstructSpec s = uskeq::line(4, 1);
    s.solidX = 1;
    return s;
  }();
  Box b{sp, {"TG", "TS"}};
  hc::HcContext& c = b.c;
  CoupledLine() {
    c.cas.PhiIdx.ITG = 1;
    c.cas.PhiIdx.ITS = 2;
    b.phi(1).Phase = 4;
    b.phi(2).Phase = 5;
    b.phi(1).MaxValue = 400;  // TG's limit
    b.phi(2).MinValue = 250;  // TS's limit
    for (i32 k = 1; k <= 4; ++k) {
      c.fields.usF8(k, 1) = 300;
      c.fields.usF8(k, 2) = 280;  // the structure cell's own temperature
    }
    c.loop.iSweep = 7;
  }
};

// Cells 1-3 are flow rows (TG + δ, TG's limits), cell 4 the structure row (TS + δ, TS's limits).
TEST(UskAddCORTGS, EachRowCorrectsItsTemperature) {
  CoupledLine l;
  const double cor[] = {10, 150, -5, -40};
  for (i32 k = 1; k <= 4; ++k) l.b.FCOR(k, 1) = cor[k - 1];
  hc::uskAddCORTGS(l.c);
  const double want[] = {310, 400, 295, 250};
  for (i32 k = 1; k <= 4; ++k) {
    EXPECT_EQ(l.c.fields.usF8(k, 1), want[k - 1]) << k;
    EXPECT_EQ(l.c.fields.usF8(k, 2), want[k - 1]) << k;
  }
  EXPECT_EQ(l.c.res.CurMaxCor, 150.0);
  EXPECT_EQ(l.c.res.CurMinPHI, 250.0);
  EXPECT_EQ(l.c.res.CurMaxPHI, 400.0);
}

// A NaN in cell 2: cells 1, 3 and 4 are still corrected, then the stop names TG, the sweep and
// the cell.
TEST(UskAddCORTGS, NaNCorrectionStopsAfterThePass) {
  CoupledLine l;
  for (i32 k = 1; k <= 4; ++k) l.b.FCOR(k, 1) = 1.0;
  l.b.FCOR(2, 1) = std::numeric_limits<double>::quiet_NaN();
  const hctest::Ended e = hctest::run([&] { hc::uskAddCORTGS(l.c); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(l.c.err.ErrorText[1], " Correction NAN detected!");
  EXPECT_EQ(l.c.err.ErrorText[2], " PHI=TG");
  EXPECT_EQ(l.c.err.ErrorText[3], "iSWEEP= 7 idCV= 2");
  EXPECT_EQ(l.c.fields.usF8(1, 1), 301.0);
  EXPECT_EQ(l.c.fields.usF8(2, 1), 300.0);
  EXPECT_EQ(l.c.fields.usF8(3, 1), 301.0);
  EXPECT_EQ(l.c.fields.usF8(4, 2), 281.0);
}

}  // namespace
