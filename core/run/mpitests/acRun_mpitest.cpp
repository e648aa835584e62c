// The steady loop in a parallel run: the decisions taken on process 0 (the poll cadence at
// sweep 2, the convergence verdict) reach every process, so all of them run the same sweeps
// even when their own clocks and errors differ. CTest runs it on 1 to 4 ranks.
#include <gtest/gtest.h>

#include <string>

#include "core/base/acContext.h"
#include "core/case/acCase.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acUserCalc.h"
#include "core/run/acRun.h"
#include "core/testing/hctest.h"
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
  // The solve advances the clock by the process's time per sweep; no user event.
  struct Steps final : AcLoopSteps {
    double& now;
    bool zero;
    std::int32_t solves = 0;
    Steps(double& n, bool z) : now(n), zero(z) {}
    void acSolvePHI(HcContext& cc, std::int32_t i) override {
      now += zero ? 0.01 : 3.0;
      ++solves;
      cc.cas.PhiINFO(i).Err = zero && cc.loop.iSweep >= 4 ? 0.0f : 1.0f;
      cc.cas.PhiINFO(i).IsSolvedEarly = true;
    }
    void acCalcUserEvent(HcContext&, std::int32_t) override {}
  } steps(now, zero);
  c.loop.steps = &steps;
  testing::internal::CaptureStdout();
  acRunSteady(c);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(c.loop.NoPollSweep, 40);
  EXPECT_EQ(c.loop.iSweep, 4);
  EXPECT_EQ(steps.solves, 4);
}

}  // namespace
