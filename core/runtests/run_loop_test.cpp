// hydrocore runs its loop on the example cavity (12 x 12 CVs) compiled by casebuild, serially
// and on 4 processes: SIMPLE converges to the case's tolerance well before the sweep limit, the
// listing ends with the loop's verdict, the run time and the four residual tables with one row
// per solved variable, and the end record carries 0. The texts are exact through the test
// catalogue ("C<N>").
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

TEST(RunLoop, CavityConvergesOnOneAndFourProcesses) {
  constexpr int kLimit = 2000;
  for (const int ranks : {0, 4}) {
    Sandbox s("loop_cavity" + std::to_string(ranks));
    s.file("cavity.k", joined(exampleCavity(12, kLimit)));
    ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
    const Lines args = ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 0) << ranks;
    EXPECT_TRUE(ranToEnd(r.out)) << ranks;
    const Lines lst = hctest::maskRunTime(readlines(s.work() / "cavity.lst"));
    // The verdict of a converged loop with its sweep count, then the run time.
    const std::regex verdict(R"( Solver :-\) C71 +(\d+))");
    std::smatch m;
    const auto at = std::find_if(
        lst.begin(), lst.end(), [&](const std::string& l) { return std::regex_match(l, verdict); });
    ASSERT_NE(at, lst.end()) << ranks;
    ASSERT_TRUE(std::regex_match(*at, m, verdict));
    EXPECT_LT(std::stoi(m[1]), kLimit) << ranks;
    EXPECT_EQ(*(at + 1), " C63 @TIME@") << ranks;
    for (const char* table : {"C64", "C65", "C66", "C67"})
      EXPECT_NE(std::find(at, lst.end(), "  ---------(" + std::string(table) + ")----------------"),
                lst.end())
          << table << " " << ranks;
    EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "         0"})) << ranks;
  }
}

}  // namespace
