// The particle model through the programs: an octree channel with particles injected in size
// groups on its inlet, compiled by casebuild and run by hydrocore. The run prints the model's
// settings block and stops at the first tracking pass, which is not built yet; a parallel run
// and a structured grid are refused at the set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/runtests/sandbox.h"
#include "core/runtests/uskchannel.h"
#include "core/testing/hctest.h"
#include "omodels/tests/dpmlisting.h"

namespace {

using namespace runtest;
using namespace omtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The particle settings of the channel's inlet: five size groups on every second inlet face.
const std::string kParticles =
    "[Special Data]\n"
    "R(\"CorrEpsStopLES\") = 0.01\n"
    "L(\"IsUseLDPM\") = T\n"
    "C(\"TypeInlet\") = \"VolFrac\"\n"
    "C(\"PatchInlet\") = \"Inlet\"\n"
    "I(\"NoPartInGroup\") = 5\n"
    "I(\"PStepFaces\") = 2\n"
    "R(\"VolFracIN\") = 0.001\n"
    "R(\"DPartMEAN\") = 1.0E-4\n"
    "R(\"DensPartIN\") = 1000\n"
    "R(\"Bottom.REFL_N\") = 0.5\n";

// The uniform channel (64 × 32 cells, its inlet 32 faces) with the particles, three sweeps.
std::string particleChannel() {
  std::string k = channel::channelCase(channel::kGrids[0]);
  const auto swap = [&](const std::string& from, const std::string& to) {
    const std::size_t at = k.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) k.replace(at, from.size(), to);
  };
  swap("[Special Data]\nR(\"CorrEpsStopLES\") = 0.01\n", kParticles);
  swap("MaxSweep = 3000", "MaxSweep = 3");
  return k;
}

// The lines from the one that begins with `first` to the one before `end` (both included when
// found; `end` not found: to the last line).
Lines between(const Lines& l, const std::string& first, const std::string& end) {
  const auto a = std::find_if(
      l.begin(), l.end(), [&](const std::string& s) { return s.find(first) != std::string::npos; });
  const auto b = std::find_if(
      a, l.end(), [&](const std::string& s) { return s.find(end) != std::string::npos; });
  return Lines(a, b == l.end() ? b : b + 1);
}

TEST(DpmChannelRun, PrintsTheSettingsAndStopsAtTheFirstTrackingPass) {
  Sandbox s("dpm_channel");
  s.file("channel.k", particleChannel());
  ASSERT_EQ(s.run(kCasebuild, {"channel.k", "-nologo", "-nogenf90"}).status, 2);
  const Ran r = s.run(kHydrocore, {"channel.kid"});
  EXPECT_EQ(r.status, 9) << ::testing::PrintToString(r.out);
  // One report, the last lines of the console.
  ASSERT_GE(r.out.size(), 3u);
  EXPECT_EQ(Lines(r.out.end() - 3, r.out.end()), (Lines{"C1", "C420", "omDPMTrackAll"}))
      << ::testing::PrintToString(r.out);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "omDPMTrackAll"), 1);

  const Lines lst = readlines(s.work() / "channel.lst");
  const Lines block = between(lst, "LDPM: Дискретная Двухфазная Модель", "  4Top");
  const Lines patches = {"",
                         "   ----- Патчи, влияющие на движение частиц --------",
                         "",
                         " - # --- Name --- Стенка --- E_NORM --- E_TAN ---",
                         "  1Inlet               F  0.000  0.000",
                         "  2Outlet              F  0.000  0.000",
                         "  3Bottom              T  0.500  1.000",
                         "  4Top                 T  1.000  1.000"};
  // The block from its header line on.
  const Lines head = settingsHead("85");
  const Lines want =
      Lines(head.begin() + 1, head.end()) + groupItems("5", "1.000000E-03") + kFiveGroups + patches;
  EXPECT_EQ(block, want) << ::testing::PrintToString(lst);
}

// The set-up's refusals that only a program shows: a run on two processes, a structured grid.
TEST(DpmChannelRun, RefusedInParallelAndOnTheStructuredGrid) {
  {
    Sandbox s("dpm_parallel");
    s.file("channel.k", particleChannel());
    ASSERT_EQ(s.run(kCasebuild, {"channel.k", "-nologo", "-nogenf90", "-p:2"}).status, 2);
    const Ran r = s.run(kHydrocore, {"channel.kid", "-p:"}, 2);
    const Lines tail = {"Двухфазная LDPM модель:", "нельзя использовать в параллельном режиме"};
    ASSERT_GE(r.out.size(), 2u) << ::testing::PrintToString(r.out);
    EXPECT_EQ(Lines(r.out.end() - 2, r.out.end()), tail) << ::testing::PrintToString(r.out);
  }
  Sandbox s("dpm_structured");
  std::string k = particleChannel();
  k.replace(k.find("TypeMesh = 3"), 12, "TypeMesh = 1");
  s.file("channel.k", k);
  ASSERT_EQ(s.run(kCasebuild, {"channel.k", "-nologo", "-nogenf90"}).status, 2);
  const Ran r = s.run(kHydrocore, {"channel.kid"});
  EXPECT_EQ(r.status, 9);
  ASSERT_GE(r.out.size(), 2u) << ::testing::PrintToString(r.out);
  EXPECT_EQ(Lines(r.out.end() - 2, r.out.end()),
            (Lines{"Двухфазная LDPM модель:", "нельзя использовать структурные сетки"}))
      << ::testing::PrintToString(r.out);
}

}  // namespace
