// Heat cases compiled by casebuild and run by the solver: the start-up refusal of a
// temperature source the run cannot honour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/acMain.h"
#include "core/runtests/sandbox.h"
#include "core/tests/hctest.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The text with each `from` replaced by `to` (each must be there).
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& subs) {
  for (const auto& [from, to] : subs) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

std::string fixtureText(const std::string& name) {
  std::string text;
  for (const std::string& l : readlines(fs::path(KV_TESTDATA) / "hydro" / name)) text += l + "\n";
  return text;
}

// The console of a run that stops at start-up: the banner, then the error report.
Lines stopped(const Lines& report) {
  Lines out = hctest::startBanner();
  out.insert(out.end(), report.begin(), report.end());
  return out;
}

// The cavity with species C1 and C3 and a steel block in it, whose flow-side faces (FS_Blk)
// carry a TG source: with species tracking the heat of such a source has no place, and the
// case stops while it is read (Solver 462 naming the patch), before any sweep, serially and on
// every process.
TEST(HeatCase, InterfaceTGSourceWithSpeciesStopsAtStartUp) {
  const std::string k =
      edited(fixtureText("species.k"),
             {{"H0G.C1 = 100\n",
               "H0G.C1 = 100\nPROP(\"Steel.Dens\") = 7800\nPROP(\"Steel.Cond\") = 50\n"
               "PROP(\"Steel.CP\") = 500\n"},
              {"Bot = PATCH(Bot, 3, 0, 0, 0, L, 0, 0.01)\n",
               "Bot = PATCH(Bot, 3, 0, 0, 0, L, 0, 0.01)\nIsCreateSF = T\n"
               "Blk = PATCH(Blk, 8, 0.04, 0.04, 0, 0.02, 0.02, 0.01, Steel)\n"},
              {"[Sources]\n", "[Sources]\nCOEF(\"FS_Blk.TG\") = 2\nVAL(\"FS_Blk.TG\") = 300\n"}});
  {
    Sandbox s("heat_fs_species_inproc");
    s.file("species.k", k);
    ASSERT_EQ(s.run(kCasebuild, {"species.k", "-nologo", "-nogenf90"}).status, 2);
    ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"species.kid"};
    const hctest::Ended e = hctest::run([&] { hc::acSolverInit(c); });
    // The start-up itself stops: no sweep is reached.
    EXPECT_EQ(e.code, 777);
    EXPECT_EQ(e.console, stopped({"C1", "C462", "FS_Blk"}));
  }
  for (const int ranks : {0, 2}) {
    Sandbox s("heat_fs_species_" + std::to_string(ranks));
    s.file("species.k", k);
    ASSERT_EQ(s.run(kCasebuild, {"species.k", "-nologo", "-nogenf90"}).status, 2);
    const Lines args = ranks > 0 ? Lines{"species.kid", "-p:"} : Lines{"species.kid"};
    const Ran r = s.run(kHydrocore, args, ranks);
    EXPECT_EQ(r.status, 9) << ranks;
    Lines report = {"C1", "C462", "FS_Blk"};
    if (ranks > 0) report.insert(report.begin() + 1, "MaxError =     2 ErrorProcID =     0");
    EXPECT_EQ(r.out, stopped(report)) << ranks;
  }
}

}  // namespace
