// A binary that must fail: CTest runs it on several ranks through harness_check.cmake, which
// checks that a failure on the last rank alone fails the test and that rank 0 alone prints,
// with the last rank's message.
#include <gtest/gtest.h>

#include "fmpich/testing/mpitest.h"

TEST(MpiHarness, PassesOnEveryRank) {
  SUCCEED();
}

TEST(MpiHarness, FailsOnLastRankOnly) {
  const hc::NtRun& run = mpitest::run();
  EXPECT_NE(run.MyID, run.NoProc - 1) << "deliberate failure on the last rank";
}
