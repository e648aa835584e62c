// Restarts of a computed flow: the example cavity on a 16 x 16 grid solved by hydrocore to
// convergence, serially and on 2 processes, then continued from its results file (StartMode 2)
// or its restart file (StartMode 3). Files hold real32 values, so a continued run is compared
// with an uninterrupted one within 1e-5 of the lid speed rather than bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
constexpr float kEps = 1e-6f;               // Eps of the example
// The round-off of a real32 value of the lid speed's size.
constexpr float kRoundOff = std::numeric_limits<float>::epsilon() * kLid;

const std::pair<std::string, std::string> kGrid16 = {"N = 40", "N = 16"};

// The error of the first sweep on the console line of sweep 1, or -1 when there is none.
float firstSweepError(const Ran& r) {
  static const std::regex line(R"(ISweep= +1 Err\(\w+\)= +(\S+) .*)");
  for (const std::string& l : r.out) {
    std::smatch m;
    if (std::regex_match(l, m, line)) return std::stof(m[1]);
  }
  return -1.0f;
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

// A new run to convergence on `ranks` processes (0: serially) with the K-file edited by
// `edits` besides the grid: its sweep count; cavity0.krs and cavity.kcp are kept as
// converged.krs and converged.kcp.
int convergedRun(const Sandbox& s, int ranks,
                 const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  std::vector<std::pair<std::string, std::string>> e{kGrid16};
  e.insert(e.end(), edits.begin(), edits.end());
  compileCavity(s, e, "StepOutCP = 50\n");
  EXPECT_EQ(runCavity(s, ranks).status, 0);
  fs::copy_file(s.work() / "cavity0.krs", s.work() / "converged.krs",
                fs::copy_options::overwrite_existing);
  fs::copy_file(s.work() / "cavity.kcp", s.work() / "converged.kcp",
                fs::copy_options::overwrite_existing);
  return convergedAt(s);
}

// A converged steady run leaves cavity0.krs and cavity.kcp with the same fields; a run on 2
// processes converges to them.
TEST(RestartFlowRun, ConvergedCavitySeriallyAndOnTwoProcesses) {
  Sandbox s("converged");
  EXPECT_GT(convergedRun(s, 0), 100);
  const Krs serial = readKrs(s.work() / "converged.krs");
  EXPECT_GT(velocityMax(serial), 0.1f * kLid);
  EXPECT_LT(velocityDifference(readKrs(s.work() / "converged.kcp"), serial), kTolerance);
  ASSERT_EQ(runCavity(s, 2).status, 0);
  EXPECT_GT(convergedAt(s), 0);
  EXPECT_LT(velocityDifference(readKrs(s.work() / "cavity0.krs"), serial), kTolerance);
}

// A run stopped at 40 sweeps, short of convergence, and continued from the restart file of its
// end (StartMode 3) converges to the uninterrupted run's fields on as many processes, in fewer
// sweeps.
TEST(RestartFlowRun, StoppedRunContinuesToTheSameFields) {
  Sandbox s("stopped");
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    const int sweeps = convergedRun(s, ranks);
    ASSERT_GT(sweeps, 40);
    const Krs whole = readKrs(s.work() / "converged.krs");
    compileCavity(s, {kGrid16, {"MaxSweep = 3000", "MaxSweep = 40"}}, "StepOutCP = 50\n");
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    EXPECT_EQ(convergedAt(s), 0);
    EXPECT_GT(velocityDifference(readKrs(s.work() / "cavity0.krs"), whole), 10 * kTolerance);
    compileCavity(s, {kGrid16}, "StartMode = 3\n");
    ASSERT_EQ(runCavity(s, ranks).status, 0);
    const int rest = convergedAt(s);
    EXPECT_GT(rest, 0);
    EXPECT_LT(rest, sweeps);
    EXPECT_LT(velocityDifference(readKrs(s.work() / "cavity0.krs"), whole), kTolerance);
  }
}

// Continued from either file of a converged run (StartMode 2 from cavity0.krs, StartMode 3 from
// cavity.kcp) the run starts converged: the error of its first sweep is at the converged
// level, it stops converged within a few sweeps (a loop never stops after its first sweep; the
// file's real32 values can leave the error a hair above the tolerance for a sweep), and its
// fields are those of the file within the round-off of real32 values.
TEST(RestartFlowRun, ConvergedFilesContinueToTheirFields) {
  Sandbox s("from_converged");
  const struct {
    const char* main;
    const char* kcp;
  } starts[] = {{"StartMode = 2\nNameStart = \"converged.krs\"\n", nullptr},
                {"StartMode = 3\n", "converged.kcp"}};
  for (const int ranks : {0, 2}) {
    EXPECT_GT(convergedRun(s, ranks), 100);
    const Krs whole = readKrs(s.work() / "converged.krs");
    for (const auto& st : starts) {
      SCOPED_TRACE(std::string(st.main) + std::to_string(ranks));
      compileCavity(s, {kGrid16}, st.main);
      if (st.kcp)
        fs::copy_file(s.work() / st.kcp, s.work() / "cavity.kcp",
                      fs::copy_options::overwrite_existing);
      const Ran r = runCavity(s, ranks);
      ASSERT_EQ(r.status, 0);
      const float first = firstSweepError(r);
      EXPECT_GE(first, 0.0f);
      EXPECT_LT(first, 10 * kEps);
      EXPECT_GE(convergedAt(s), 2);
      EXPECT_LE(convergedAt(s), 5);
      EXPECT_LT(velocityDifference(readKrs(s.work() / "cavity0.krs"), whole), kRoundOff);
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
