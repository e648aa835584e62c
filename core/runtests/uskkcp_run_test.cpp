// The companion files of the restart file of a time-dependent run on the octree cavity of
// examples/cavityoct (three-level scheme, SIMPLE), compiled by casebuild and run by hydrocore:
// the gradient file and the old-level file beside cavityoct.kcp, the console lines of every
// variable's extremes, and a restart from the restart file that takes the old levels back and
// keeps them through the start of the time loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

// The example with the lines edited (each line equal to a first replaced by its second).
std::string cavity(const std::vector<std::pair<std::string, std::string>>& edits) {
  std::string text;
  for (std::string l :
       hctest::readlines(fs::path(KV_TESTDATA) / ".." / "examples" / "cavityoct" / "cavityoct.k")) {
    for (const auto& [from, to] : edits)
      if (l == from) l = to;
    text += l + "\n";
  }
  return text;
}

// Three steps of 0.1 of the three-level scheme, the restart file at the end, the gradient file
// beside it, the extremes of the variables at steps 1 and 2.
std::vector<std::pair<std::string, std::string>> unsteady(const std::string& start) {
  return {{"IsSteady = T", "IsSteady = F\nStepOutCP = -1" + start},
          {"MaxSweep = 3000", "MaxSweep = 20"},
          {"FVESheme = 3", "FVESheme = 3\nTemporalSheme = 2"},
          {"[Special Data]",
           "[Special Data]\nL(\"SaveGrad\") = T\nL(\"IsOutMinMaxPHI\") = T\nI(\"NoOutTime\") = 2"},
          {"[Parall]", "[Time Grid]\nTZone(0, 0.25, 0.1, 1, 0)\n[Parall]"}};
}

float realAt(const std::string& b, std::size_t at) {
  float v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(UskCompanionRun, ThreeLevelRunWritesThemAndItsRestartKeepsTheOldLevels) {
  Sandbox s("uskkcp");
  s.file("cavityoct.k", cavity(unsteady("")));
  ASSERT_EQ(s.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
  const Ran r = s.run(kHydrocore, {"cavityoct.kid"});
  ASSERT_EQ(r.status, 0);
  // Step 1 and step 2: one line per variable, in table order.
  Lines extremes;
  for (const std::string& l : r.out)
    if (l.rfind("*Min/Max(", 0) == 0) extremes.push_back(l.substr(0, l.find(')') + 1));
  EXPECT_EQ(extremes, (Lines{"*Min/Max(PF)", "*Min/Max(UGX)", "*Min/Max(UGY)", "*Min/Max(PF)",
                             "*Min/Max(UGX)", "*Min/Max(UGY)"}));
  const Krs kcp = readKrs(s.work() / "cavityoct.kcp");
  const auto N = static_cast<std::size_t>(kcp.h.Head.NoCELLS);
  ASSERT_GT(N, 0u);
  // One Z column: X and Y components of the three variables.
  EXPECT_EQ(bytes(s.work() / "cavityoct.kcpgrad").size(), 20 + 4 * N * 2 * 3);
  std::string old = bytes(s.work() / "cavityoct.kcp00");
  ASSERT_EQ(old.size(), 24 + 4 * N * (2 + 3)) << "RhoGold, PorousOld and the three variables";
  EXPECT_EQ(old.substr(0, 12), "$KCP-OLD2$$$");
  EXPECT_FLOAT_EQ(realAt(old, 20), 0.1f);

  // The restart from cavityoct.kcp: the old levels of the file on their cells, the previous
  // time step, and IsTimeRestart, which the start of the time loop honours (the density and
  // the porosity of the previous level are not taken from the current ones). The file's
  // density and porosity are made to differ from the run's.
  for (std::size_t k = 0; k < 2 * N; ++k) {
    const float v = k < N ? 900.0f + static_cast<float>(k) : 0.5f;
    std::memcpy(old.data() + 24 + 4 * k, &v, 4);
  }
  s.file("cavityoct.kcp00", old);
  s.file("cavityoct.k", cavity(unsteady("\nStartMode = 3")));
  ASSERT_EQ(s.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  hctest::InFolder here(s.work());
  hc::HcContext c;
  c.args = {"cavityoct.kid"};
  hc::acSolverInit(c);
  EXPECT_TRUE(c.loop.set.IsTimeRestart);
  EXPECT_EQ(c.loop.dTimeOld, 0.1f);
  const hc::UskGrid& g = c.ugrid.grid;
  hc::AcUskModelArrays& m = c.marr.u;
  const auto at = [&](std::size_t array, hc::i32 k) {
    return realAt(old, 24 + 4 * (array * N + static_cast<std::size_t>(k - 1)));
  };
  hc::acRunTakeSettings(c);
  hc::acRunFlowPropInit(c);
  for (hc::i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    ASSERT_EQ(m.RhoGold(k, 1), at(0, k)) << k;
    ASSERT_EQ(m.PorousOld(k, 1), at(1, k)) << k;
    for (hc::i32 i = 1; i <= 3; ++i)
      ASSERT_EQ(static_cast<float>(c.fields.usF8OLD(k, i)), at(1 + static_cast<std::size_t>(i), k))
          << k << " " << i;
  }
  const hctest::Ended e = hctest::run([&] { hc::acSolverStop(c, 0); });
  EXPECT_EQ(e.code, 0);
}

}  // namespace
