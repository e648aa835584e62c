// The state that the first sweep of a continued run works with, compared in this process with
// the state at the end of the run that wrote its file: the example cavity (16 x 16 CVs) solved
// to convergence, then continued from its results file (StartMode 2). The file holds the
// fields as real32 values and no face mass fluxes, so the start-up must form the fluxes from
// the restored velocities before the first momentum solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/equation/acSolvePHI.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

// What a sweep starts from: the face mass fluxes of X and Y, the fields and the pressure level.
struct SweepState {
  std::vector<double> MFlowX, MFlowY;
  std::vector<double> F8;
  float P0 = 0;
};

SweepState stateOf(hc::HcContext& c) {
  const auto copy = [](std::span<const double> s) {
    return std::vector<double>(s.begin(), s.end());
  };
  SweepState s;
  s.MFlowX = copy(c.stkWork.dir[0].MFlow.span());
  s.MFlowY = copy(c.stkWork.dir[1].MFlow.span());
  s.F8.assign(c.fields.F8.begin(), c.fields.F8.end());
  s.P0 = c.cas.P0;
  return s;
}

// The largest |a - b| over the largest |a|: 1 when b is all zero and a is not.
template <class T>
double relativeDifference(const std::vector<T>& a, const std::vector<T>& b) {
  EXPECT_EQ(a.size(), b.size());
  double d = 0, m = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    d = std::max(d, std::abs(double{a[i]} - double{b[i]}));
    m = std::max(m, std::abs(double{a[i]}));
  }
  return m > 0 ? d / m : d;
}

// The case of the work folder run to its end in this process, with the loops' steps `probe`
// when given. The state at the end of the run.
SweepState runHere(const Sandbox& s, hc::AcLoopSteps* probe = nullptr) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  hctest::InFolder here(s.work());
  hc::HcContext c;
  c.args = {"cavity.kid"};
  hc::acSolverInit(c);
  hc::acRunTakeSettings(c);
  if (probe) c.loop.steps = probe;
  hc::acRunCase(c);
  return stateOf(c);
}

TEST(RestartState, FirstSweepOfAContinuedRunStartsFromTheWritersEndState) {
  const std::pair<std::string, std::string> kGrid16 = {"N = 40", "N = 16"};
  Sandbox s("state");
  compileCavity(s, {kGrid16});
  const SweepState end = runHere(s);
  ASSERT_GT(convergedAt(s), 0);
  fs::copy_file(s.work() / "cavity0.krs", s.work() / "converged.krs",
                fs::copy_options::overwrite_existing);

  compileCavity(s, {kGrid16, {"MaxSweep = 3000", "MaxSweep = 1"}},
                "StartMode = 2\nNameStart = \"converged.krs\"\n");
  bool seen = false;
  SweepState start;
  // The state the first solve of the continued run starts from.
  struct Probe final : hc::AcLoopSteps {
    bool& seen;
    SweepState& start;
    Probe(bool& s, SweepState& st) : seen(s), start(st) {}
    void acSolvePHI(hc::HcContext& c, std::int32_t i) override {
      if (!seen) start = stateOf(c);
      seen = true;
      hc::AcLoopSteps::acSolvePHI(c, i);
    }
  } probe(seen, start);
  (void)runHere(s, &probe);
  ASSERT_TRUE(seen);
  EXPECT_EQ(start.P0, end.P0);
  // The fields come back as real32 values, the fluxes are formed from them.
  EXPECT_LT(relativeDifference(end.F8, start.F8), 1e-6);
  EXPECT_LT(relativeDifference(end.MFlowX, start.MFlowX), 1e-6);
  EXPECT_LT(relativeDifference(end.MFlowY, start.MFlowY), 1e-6);
}

}  // namespace
