// The linear-solver checks of a whole run: the example cavity with KIVA as the [Solver]
// default, compiled by casebuild, starts and finishes serially and on 4 processes.
#include <gtest/gtest.h>

#include <string>

#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

TEST(LinearSolvers, CavityWithKivaPassesTheChecks) {
  const Lines kfile = exampleCavity();
  for (const int ranks : {0, 4}) {
    Sandbox s("solvers_kiva_" + std::to_string(ranks));
    std::string text;
    for (const std::string& l : kfile)
      text += l + (l == "[Solver]" ? "\nLESSolver = kiva\n" : "\n");
    s.file("cavity.k", text);
    ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
    const Lines args = ranks > 0 ? Lines{"cavity.kid", "-p:"} : Lines{"cavity.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 0) << ranks;
    EXPECT_TRUE(ranToEnd(r.out)) << ranks;
  }
}

}  // namespace
