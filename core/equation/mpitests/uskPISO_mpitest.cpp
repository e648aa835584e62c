// The PISO correction of the unstructured grid on every rank (CTest runs it on 1 to 4 ranks):
// the H vector of each own and halo cell of a cut octree box equals that of the whole box, and
// a NaN in one process's correction stops every process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/equation/uskPISO.h"
#include "core/testing/uskpisobox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;
using uskpiso::Piso;

TEST(UskCalcH_VEC, OwnAndHaloCellsHoldTheWholeBoxValues) {
  const hc::NtRun& run = mpitest::run();
  Piso whole;
  Piso part(&run);
  part.c.loop.set.IsBodyForce = whole.c.loop.set.IsBodyForce = true;
  const hc::UskGrid& g = part.b.grid();
  for (std::size_t d = 0; d < 3; ++d) {
    hc::uskCalcH_VEC(whole.c, static_cast<i32>(d + 1), whole.w.clCorr_UG[d]);
    hc::uskCalcH_VEC(part.c, static_cast<i32>(d + 1), part.w.clCorr_UG[d]);
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const double want = whole.w.clH_VEC[d](hc::mgGlobalCell(g, k), 1);
      EXPECT_NEAR(part.w.clH_VEC[d](k, 1), want, 1e-14 * (1 + std::abs(want)))
          << "component " << d << ", cell " << k << " of process " << run.MyID;
    }
  }
  if (run.NoProc > 1) {
    EXPECT_GT(g.IpCVL, g.IsCVL) << "the part has halo cells";
  }
}

// The NaN on process 1 (process 0 in a serial run): every process stops, process 0 and the one
// that met it with the error code (status 9; the others with 0, as every collective stop
// leaves them), the process that met it records the message and the sweep, process 0 prints
// them.
TEST(UskAddPISOCorr, NaNOnOneProcessStopsEveryProcess) {
  const hc::NtRun& run = mpitest::run();
  Piso t(&run);
  hc::HcContext& c = t.c;
  c.loop.iSweep = 3;
  const bool bad = run.MyID == std::min(1, run.NoProc - 1);
  if (bad) t.w.clFCOR(t.b.grid().IsCVF, 1) = std::nan("");
  const hctest::Ended e = hctest::run([&] { hc::uskAddPISOCorr(c); });
  EXPECT_EQ(e.code, bad || run.MyID == 0 ? hc::kErrorStopCode : 0);
  if (bad) {
    EXPECT_EQ(c.err.ErrorText[1], " PISO P-Correction NAN detected!");
    EXPECT_EQ(c.err.ErrorText[3], "iSWEEP= 3");
  }
  if (run.MyID == 0) {
    EXPECT_NE(std::find(e.console.begin(), e.console.end(), " PISO P-Correction NAN detected!"),
              e.console.end());
    EXPECT_NE(std::find(e.console.begin(), e.console.end(), "iSWEEP= 3"), e.console.end());
  }
}

}  // namespace
