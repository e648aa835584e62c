// Serial tests of the MPI binding layer: what it decides before any MPI call. The program never
// initialises MPI, which kv_nompi_check verifies after the last test.
#include "fmpich/ntMpich.h"

#include <gtest/gtest.h>

#include "ftools/atStop.h"

namespace {

TEST(NtRankText, ThreeDigitsAndABlankThenAsterisks) {
  const struct {
    std::int32_t id;
    const char* text;
  } cases[] = {{0, "000 "},    {7, "007 "},    {42, "042 "}, {999, "999 "},
               {1000, "*** "}, {1023, "*** "}, {-1, "*** "}};
  for (const auto& c : cases) EXPECT_EQ(hc::ntRankText(c.id), c.text) << "rank " << c.id;
}

TEST(NtCheckProcCount, RefusesMoreThan999Processes) {
  EXPECT_EQ(hc::ntCheckProcCount(1), 0);
  EXPECT_EQ(hc::ntCheckProcCount(999), 0);
  EXPECT_EQ(hc::ntCheckProcCount(1000), hc::kNtTooManyProcs);
  EXPECT_EQ(hc::ntCheckProcCount(4096), hc::kNtTooManyProcs);
  // Never an MPI code, which are 0 and above, so the driver's report is unambiguous.
  EXPECT_LT(hc::kNtTooManyProcs, 0);
}

TEST(NtRun, DefaultsAreTheSerialRun) {
  const hc::NtRun run;
  EXPECT_FALSE(run.IsParallel);
  EXPECT_EQ(run.NoProc, 1);
  EXPECT_EQ(run.MyID, 0);
  EXPECT_EQ(run.ProcText, "000 ");
}

TEST(NtWaitAll, RefusesCountsBeyondItsStatusStorageBeforeCallingMpi) {
  for (int count : {hc::kNtMaxRequests + 1, 100000, -1}) {
    try {
      hc::ntWaitAll(count, nullptr);
      ADD_FAILURE() << count << " requests accepted";
    } catch (const ft::StopError& e) {
      EXPECT_EQ(e.code, 777);
      EXPECT_NE(std::string(e.what()).find(std::to_string(count)), std::string::npos) << e.what();
    }
  }
}

}  // namespace
