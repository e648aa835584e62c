// The solve sequence on the 10-cell unstructured line cut over 1, 2 and 4 processes: the
// monitor value comes from the process that owns the monitor cell, the extremes (widened by
// the boundary values) are those of the whole line, and ATDMA's refusal is recorded on every
// process.
#include <gtest/gtest.h>

#include <string>

#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/testing/uskline.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::HcContext;
using usktest::Line;

// The monitor cell is the last cell of the last process, its value negative so that the
// others' 0 would win a maximum; the others hold no monitor cell (0) and a field of 99 in
// their own and halo cells, which must not count. A boundary value of -20 on the first
// process widens the minimum everywhere.
TEST(UskCalcPHIResidual, MonitorValueOfTheOwner) {
  const hc::NtRun& run = mpitest::run();
  Line l(&run);
  HcContext& c = l.c;
  l.prepare({"T"}, 1.0);
  const hc::UskGrid& g = c.ugrid.grid;
  const bool owner = run.MyID == run.NoProc - 1;
  for (std::int32_t id = g.IpCVF; id <= g.IpCVL; ++id) c.fields.usF8(id, 1) = owner ? 1.0 : 99.0;
  if (owner) c.fields.usF8(g.IsCVL, 1) = -8.5;
  c.solve.IDMon = owner ? g.IsCVL : 0;
  if (run.MyID == 0) c.fields.usFBV(1, 1) = -20.0;
  hc::acSolvePHI(c, 1);
  const hc::TPhiInfo& p = c.cas.PhiINFO(1);
  EXPECT_EQ(p.MonValue, -8.5);
  EXPECT_EQ(p.CurMinValue, -20.0);
  EXPECT_EQ(p.CurMaxValue, run.NoProc > 1 ? 99.0 : 1.0);
  // Without a monitor cell anywhere the value is 0 on every process.
  c.solve.IDMon = 0;
  hc::acSolvePHI(c, 1);
  EXPECT_EQ(p.MonValue, 0.0);
}

// A parallel run (every run of these tests, one process included) records the refusal of
// ATDMA on the line on every process: not unstructured, not parallel.
TEST(UskCheckSolverName, AtdmaRefusedOnEveryProcess) {
  Line l(&mpitest::run());
  HcContext& c = l.c;
  std::string atdma = "ATDMA";
  hc::acCheckSolverName(c, atdma);
  ASSERT_TRUE(c.err.ErrorFlag);
  EXPECT_EQ(c.err.ErrorText[1], "C111 ATDMA");
  EXPECT_EQ(c.err.ErrorText[2], " /C113 /C114");
}

}  // namespace
