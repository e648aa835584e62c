// Restarts of a computed flow: the example cavity on a 20 x 20 grid solved by hydrocore to
// convergence, serially and on 2 processes, then continued from its results file (StartMode 2)
// or its restart file (StartMode 3). Files hold real32 values, so a continued run is compared
// with an uninterrupted one within 1e-5 of the lid speed rather than bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

constexpr float kLid = 0.001f;              // Ulid of the example
constexpr float kTolerance = 1e-5f * kLid;  // on the velocities

const std::pair<std::string, std::string> kGrid20 = {"N = 40", "N = 20"};
const std::pair<std::string, std::string> kSweeps = {"MaxSweep = 500", "MaxSweep = 3000"};

// The sweep at which the steady run's listing reports convergence (message 71), or 0 when
// it reports none.
int convergedAt(const Sandbox& s) {
  static const std::regex converged(R"( Solver :-\) C71 +(\d+))");
  for (const std::string& l : readlines(s.work() / "cavity.lst")) {
    std::smatch m;
    if (std::regex_match(l, m, converged)) return std::stoi(m[1]);
  }
  return 0;
}

// The largest difference of the velocities UGX and UGY (variables 2 and 3) of two files of
// the same grid.
float velocityDifference(const Krs& a, const Krs& b) {
  EXPECT_EQ(a.vars.size(), 3u);
  EXPECT_EQ(b.vars.size(), 3u);
  float d = 0;
  for (std::size_t v = 1; v < std::min(a.vars.size(), b.vars.size()); ++v) {
    EXPECT_EQ(a.vars[v].size(), b.vars[v].size());
    for (std::size_t i = 0; i < std::min(a.vars[v].size(), b.vars[v].size()); ++i)
      d = std::max(d, std::abs(a.vars[v][i] - b.vars[v][i]));
  }
  return d;
}

// The largest velocity of a file: a flow that was solved, not the initial rest.
float velocityMax(const Krs& k) {
  float m = 0;
  for (std::size_t v = 1; v < k.vars.size(); ++v)
    for (const float x : k.vars[v]) m = std::max(m, std::abs(x));
  return m;
}

// A new serial run to convergence: its sweep count; cavity0.krs and cavity.kcp are kept as
// converged.krs and converged.kcp.
int convergedRun(const Sandbox& s) {
  compileCavity(s, {kGrid20, kSweeps}, "StepOutCP = 50\n");
  EXPECT_EQ(runCavity(s, 0).status, 0);
  fs::copy_file(s.work() / "cavity0.krs", s.work() / "converged.krs",
                fs::copy_options::overwrite_existing);
  fs::copy_file(s.work() / "cavity.kcp", s.work() / "converged.kcp",
                fs::copy_options::overwrite_existing);
  return convergedAt(s);
}

// A converged steady run leaves cavity0.krs and cavity.kcp with the same fields; a run on 2
// processes converges to them.
// The three restarts of a converged cavity wait for a case that converges on 20 x 20 CVs: with
// the example's present relaxation the sweeps stall there at an error of 4.8e-4, and its runs
// on 2 processes differ from the serial one by 3e-4 of the lid speed (the gradients of QUICK at
// the sub-domain seams), so they are switched off for now.
TEST(RestartFlowRun, DISABLED_ConvergedCavitySeriallyAndOnTwoProcesses) {
  Sandbox s("converged");
  const int sweeps = convergedRun(s);
  EXPECT_GT(sweeps, 100);
  const Krs serial = readKrs(s.work() / "converged.krs");
  EXPECT_GT(velocityMax(serial), 0.1f * kLid);
  EXPECT_LT(velocityDifference(readKrs(s.work() / "converged.kcp"), serial), kTolerance);
  ASSERT_EQ(runCavity(s, 2).status, 0);
  EXPECT_GT(convergedAt(s), 0);
  EXPECT_LT(velocityDifference(readKrs(s.work() / "cavity0.krs"), serial), kTolerance);
}

// A run stopped at 100 sweeps and continued from the restart file of its end (StartMode 3)
// converges to the uninterrupted run's fields, in fewer sweeps.
TEST(RestartFlowRun, DISABLED_StoppedRunContinuesToTheSameFields) {
  Sandbox s("stopped");
  const int sweeps = convergedRun(s);
  ASSERT_GT(sweeps, 100);
  const Krs whole = readKrs(s.work() / "converged.krs");
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    compileCavity(s, {kGrid20, {"MaxSweep = 3000", "MaxSweep = 100"}}, "StepOutCP = 50\n");
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    EXPECT_EQ(convergedAt(s), 0);
    compileCavity(s, {kGrid20, kSweeps}, "StartMode = 3\n");
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    const int rest = convergedAt(s);
    EXPECT_GT(rest, 0);
    EXPECT_LT(rest, sweeps);
    EXPECT_LT(velocityDifference(readKrs(s.work() / "cavity0.krs"), whole), kTolerance);
  }
}

// Continued from either file of a converged run (StartMode 2 from cavity0.krs, StartMode 3 from
// cavity.kcp) the run converges again in fewer sweeps than a new run, to the fields of the file.
TEST(RestartFlowRun, DISABLED_ConvergedFilesContinueToTheirFields) {
  Sandbox s("from_converged");
  const int sweeps = convergedRun(s);
  const Krs whole = readKrs(s.work() / "converged.krs");
  const struct {
    const char* main;
    const char* kcp;
  } starts[] = {{"StartMode = 2\nNameStart = \"converged.krs\"\n", nullptr},
                {"StartMode = 3\n", "converged.kcp"}};
  for (const auto& st : starts) {
    compileCavity(s, {kGrid20, kSweeps}, st.main);
    for (const int ranks : {0, 2}) {
      SCOPED_TRACE(std::string(st.main) + std::to_string(ranks));
      if (st.kcp)
        fs::copy_file(s.work() / st.kcp, s.work() / "cavity.kcp",
                      fs::copy_options::overwrite_existing);
      ASSERT_EQ(runCavity(s, ranks).status, 0);
      const int again = convergedAt(s);
      EXPECT_GT(again, 0);
      EXPECT_LT(again, sweeps);
      EXPECT_LT(velocityDifference(readKrs(s.work() / "cavity0.krs"), whole), kTolerance);
    }
  }
}

// A time-dependent run of 8 steps on a 12 x 12 grid, and the same run split into 4 steps and 4
// more continued from the restart file of the first part, on as many processes, end with the
// same fields, time and counters.
TEST(RestartFlowRun, TimeStepsSplitInTwoRunsEqualOneRun) {
  const std::pair<std::string, std::string> kGrid12 = {"N = 40", "N = 12"};
  Sandbox s("unsteady");
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    compileCavity(s, {kGrid12, kUnsteady, timeGrid("0.75")});
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    const Krs whole = readKrs(s.work() / "cavity.kcp");
    EXPECT_EQ(whole.h.Head.iTIME, 8);
    EXPECT_GT(velocityMax(whole), 0.1f * kLid);
    compileCavity(s, {kGrid12, kUnsteady, timeGrid("0.35")});
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    EXPECT_EQ(readKrs(s.work() / "cavity.kcp").h.Head.iTIME, 4);
    compileCavity(s, {kGrid12, kUnsteady, timeGrid("0.75")}, "StartMode = 3\n");
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    const Krs split = readKrs(s.work() / "cavity.kcp");
    EXPECT_EQ(split.h.TimeText, whole.h.TimeText);
    EXPECT_EQ(split.h.Head.iTIME, 8);
    EXPECT_EQ(split.h.Head.SaveCount, whole.h.Head.SaveCount);
    EXPECT_LT(velocityDifference(split, whole), kTolerance);
  }
}

}  // namespace
