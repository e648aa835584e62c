// hydrocore runs its loop on the example cavity compiled by casebuild, serially and on 4
// processes: with no equation solved yet every error stays 0, so the steady loop converges at
// sweep 2 and the listing ends with the run's banners, the verdict, the run time and the four
// residual tables. The texts are exact through the test catalogue ("C<N>").
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

TEST(RunLoop, CavityConvergesOnOneAndFourProcesses) {
  for (const int ranks : {0, 4}) {
    Sandbox s("loop_cavity" + std::to_string(ranks));
    fs::copy_file(fs::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k",
                  s.work() / "cavity.k");
    ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
    const Lines args = ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 0) << ranks;
    EXPECT_EQ(r.out, hctest::runBanner()) << ranks;
    Lines lst = hctest::maskRunTime(readlines(s.work() / "cavity.lst"));
    ASSERT_FALSE(lst.empty());
    lst.pop_back();  // the elapsed time of the finish
    const auto at = std::find(lst.begin(), lst.end(),
                              "=====  The solution BEFORE SWEEP/TIME loop   ===========");
    ASSERT_NE(at, lst.end()) << ranks;
    const Lines run(at - 2, lst.end());
    EXPECT_EQ(run, hctest::runListing({"PF", "UGX", "UGY"})) << ranks;
    EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "         0"})) << ranks;
  }
}

}  // namespace
