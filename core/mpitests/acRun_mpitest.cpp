// The steady loop in a parallel run: the decisions taken on process 0 (the poll cadence at
// sweep 2, the convergence verdict) reach every process, so all of them run the same sweeps
// even when their own clocks and errors differ. CTest runs it on 1 to 4 ranks.
#include <gtest/gtest.h>

#include <string>

#include "core/acContext.h"
#include "core/acRun.h"
#include "core/tests/hctest.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;

TEST(AcRunSteadyParallel, ProcessZeroDecides) {
  // Process 0 measures 0.01 s per sweep (cadence 40) and converges at sweep 4; the others
  // would measure 3 s per sweep (cadence 1) and never converge.
  HcContext c;
  c.run = mpitest::run();
  hctest::setup(c);
  const bool zero = c.run.MyID == 0;
  double now = 0;
  c.timers.clock = [&] { return now; };
  acAllocTable(c, c.cas.PhiINFO, 1, "PhiINFO");
  c.cas.PhiINFO(1).Name = "UGX";
  std::int32_t solves = 0;
  c.loop.calls.solvePHI = [&](HcContext& cc, std::int32_t i) {
    now += zero ? 0.01 : 3.0;
    ++solves;
    cc.cas.PhiINFO(i).Err = zero && cc.loop.iSweep >= 4 ? 0.0f : 1.0f;
    cc.cas.PhiINFO(i).IsSolvedEarly = true;
  };
  c.loop.calls.calcUserEvent = [](HcContext&, std::int32_t) {};
  c.loop.calls.writeUserSensors = nullptr;
  testing::internal::CaptureStdout();
  acRunSteady(c);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(c.loop.NoPollSweep, 40);
  EXPECT_EQ(c.loop.iSweep, 4);
  EXPECT_EQ(solves, 4);
}

}  // namespace
