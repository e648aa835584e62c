// Initial fields and user variables on the unstructured test box cut over 1, 2 and 4 ranks: every
// local cell, own or halo, holds what the serial box gives the same global cell, so each process
// computes its own cells and the exchanges bring the owners' values into the halos. The patch
// lies in the top (last numbered) layer, so with more than one rank the first holds none of it
// and still takes part in the exchange.
#include <gtest/gtest.h>

#include <string>

#include "core/equation/acInitFields.h"
#include "core/equation/acUserCalc.h"
#include "core/testing/uskfields.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using namespace uskfields;

TEST(UskInitUserParallel, HalosHoldTheOwnersValues) {
  const NtRun& run = mpitest::run();
  kvtest::TempDir d;
  HcContext c;
  c.run = run;
  setup(c, d);
  const UskGrid& g = c.ugrid.grid;
  if (run.NoProc > 1) {
    EXPECT_GT(g.NoCellHALO, 0);
  }
  if (run.NoProc > 1 && run.MyID == 0) {
    EXPECT_EQ(c.cas.Patches(1).active, 0) << "the patch lies on the last rank";
  }
  acInitPhiFields(c);
  for (i32 i = 1; i <= 3; ++i) CalcUser(c, i);

  UskGridService serial;
  mgUnstructBox(box(), serial);
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const UskCell& whole = serial.grid.cells(mgGlobalCell(g, cell));
    for (i32 i = 1; i <= 5; ++i)
      EXPECT_NEAR(c.fields.usF8(cell, i), phiValue(whole, i), 1e-6)
          << "process " << run.MyID << " cell " << cell << " variable " << i;
    for (i32 i = 1; i <= 4; ++i)
      EXPECT_NEAR(c.fields.usF4(cell, i), userValue(whole, i), 1e-6)
          << "process " << run.MyID << " cell " << cell << " user variable " << i;
  }
}

}  // namespace
