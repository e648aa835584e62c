// The case summary that hydrocore writes into the listing at the end of its start-up, for the
// example cavity compiled by casebuild: serially and on 4 processes against hand-checked golden
// files (testdata/hydro/README.md), and for a time-dependent variant of the heated cavity.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The example's K-file with each pair's first text replaced by its second.
std::string kfile(const std::string& name,
                  const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  std::string text;
  for (const std::string& l :
       readlines(fs::path(KV_TESTDATA) / ".." / "examples" / name / (name + ".k")))
    text += l + "\n";
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// The listing of the compiled example run on `ranks` processes (0: serially), from the empty
// line before the summary's header up to the run loop's first banner (its empty line and rule
// left out); the run ends with 0.
Lines summary(const std::string& name, const std::string& k, int ranks) {
  Sandbox s("summary_" + name + "_" + std::to_string(ranks));
  s.file(name + ".k", k);
  EXPECT_EQ(s.run(kCasebuild, {name + ".k", "-nologo", "-nogenf90"}).status, 2) << name;
  const Lines args = ranks > 0 ? Lines{name + ".kid", "-p:"} : Lines{name + ".kid"};
  EXPECT_EQ(s.run(kHydrocore, args, ranks).status, 0) << name << " on " << ranks;
  const Lines lst = readlines(s.work() / (name + ".lst"));
  const auto head = std::find_if(lst.begin(), lst.end(), [](const std::string& l) {
    return l.find("(C33)") != std::string::npos;
  });
  if (head == lst.end() || head == lst.begin() || lst.empty()) return {};
  EXPECT_TRUE(std::regex_match(lst.back(), kElapsed)) << lst.back();
  const auto loop = std::find(head, lst.end(), hctest::runListing()[2]);
  EXPECT_TRUE(loop != lst.end() && loop - head >= 2);
  if (loop == lst.end() || loop - head < 2) return {};
  return Lines(head - 1, loop - 2);
}

TEST(CaseSummary, CavitySeriallyAndOnFourProcesses) {
  const std::string k = kfile("cavity");
  EXPECT_EQ(summary("cavity", k, 0), readlines(fs::path(KV_TESTDATA) / "hydro" / "cavity.golden"));
  EXPECT_EQ(summary("cavity", k, 4),
            readlines(fs::path(KV_TESTDATA) / "hydro" / "cavity_np4.golden"));
}

// The heated cavity made time-dependent with the three-level scheme, a run-time limit of 30
// minutes and two time intervals: the time table and the TemporalSheme item appear, the limit
// is listed in minutes.
TEST(CaseSummary, UnsteadyHeatedCavity) {
  // The summary is written before the first step; the run stops after 20 of them, long before
  // the coarse grid's three-level scheme would diverge (near 7.5 s).
  const std::string k =
      kfile("heatcav", {{"[Special Data]", "[Special Data]\nI(\"MaxTimeStep\") = 20"},
                        {"N = 40", "N = 6"},
                        {"IsSteady = T", "IsSteady = F\nTimeSolution = 30"},
                        {"MaxSweep = 500", "MaxSweep = 20\nTemporalSheme = 2"},
                        {"[Internal Sources]",
                         "[Time Grid]\nTZone(0, 2, 0.01, 0.5, 0)\n"
                         "TZone(2, 10, 0.05, 2.5, 0)\n[Internal Sources]"}});
  const Lines lst = summary("heatcav", k, 0);
  const Lines table = {"",
                       "  -------------------(C98)-------------------",
                       "",
                       " #    BegTime      EndTime      dTime       StepTimeRes   ModelChange",
                       " --- ------------ ------------ ------------ ------------ ----------------",
                       "   1   0.000       2.000      0.1000E-01  0.5000     const DTime     ",
                       "   2   2.000       10.00      0.5000E-01   2.500     const DTime     "};
  EXPECT_NE(std::search(lst.begin(), lst.end(), table.begin(), table.end()), lst.end());
  for (const char* item : {"  1.C81.....................................= 20",
                           "  3.C82.....................................= 30.0000 min",
                           "  7.TemporalSheme...........................= C445",
                           "  4.C41.....................................=    F "})
    EXPECT_NE(std::find(lst.begin(), lst.end(), item), lst.end()) << item;
}

}  // namespace
