// The restart read in whole processes, serially and on several ranks (restart_read): the
// header is checked on process 0 and reaches every process; a file of another grid or a
// missing file stops every process with the message of process 0.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

// A structured 8 x 3 x 1 case with two PHI variables, split over the processes by the solver.
std::string caseText(int NX, int StartMode, const std::string& NameStart) {
  std::string k = "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNX,0," + std::to_string(NX) +
                  "\nNY,0,3\nNZ,0,1\nNOPHI,0,2\nSTARTMODE,0," + std::to_string(StartMode) + "\n";
  if (!NameStart.empty()) k += "NAMESTART,0,\"" + NameStart + "\"\n";
  return k;
}

void copyKrs(const Sandbox& s, const std::string& fixture, const std::string& name) {
  fs::copy_file(fs::path(KV_TESTDATA) / "krs" / fixture, s.work() / name);
}

// Every process holds the header, and its CVs, halo included, hold the file's values; together
// the processes hold every CV of both variables.
TEST(RestartRead, EveryProcessHoldsTheHeaderAndItsCVs) {
  for (const char* fixture : {"field_8x3.krs", "field_8x3_text.krs"}) {
    for (const int ranks : {0, 2, 3}) {
      const std::string what = std::string(fixture) + " on " + std::to_string(ranks);
      Sandbox s("restart" + std::to_string(ranks));
      s.file("case.kid", caseText(8, 2, "field.krs"));
      copyKrs(s, fixture, "field.krs");
      const Ran r =
          s.run(KV_RESTART_READ, ranks > 0 ? Lines{"case.kid", "-p:"} : Lines{"case.kid"}, ranks);
      EXPECT_EQ(r.status, 0) << what;
      EXPECT_EQ(r.out, Lines{}) << what;
      std::set<std::tuple<int, int, int>> seen;
      for (int p = 0; p < std::max(ranks, 1); ++p) {
        const Lines l = readlines(s.work() / ("restart." + std::to_string(p)));
        ASSERT_FALSE(l.empty()) << what;
        EXPECT_EQ(l[0], "1 1 8 3 1 0 0 2 0 0 8 0 0 0") << what;
        int wrong = 0;
        for (std::size_t i = 1; i < l.size(); ++i) {
          std::istringstream in(l[i]);
          int k = 0, ix = 0, iy = 0, iz = 0;
          double v = 0;
          in >> k >> ix >> iy >> iz >> v;
          wrong += v != ix + 10 * iy + 100 * k;
          seen.insert({k, ix, iy});
        }
        EXPECT_EQ(wrong, 0) << what << " process " << p;
        EXPECT_EQ(readlines(s.work() / ("status." + std::to_string(p))), Lines{"0"}) << what;
      }
      EXPECT_EQ(seen.size(), 2u * 8 * 3) << what;
    }
  }
}

// Process 0 finds the fault and every process stops at the collective check: process 0 with
// 777 (status 9), the others, which recorded nothing, with 0.
TEST(RestartRead, FaultsStopEveryProcess) {
  const struct {
    int NX, StartMode;
    const char* NameStart;
    Lines message;
  } cases[] = {
      {9, 2, "field.krs", {"C60", "field.krs", "Field: NX"}},
      {8, 3, "", {"C59", "case.kcp"}},  // the restart file of the case, which is missing
      {8, 2, "case.kid", {"C59", "case.kid"}},
  };
  for (const auto& k : cases) {
    for (const int ranks : {0, 3}) {
      const std::string what = k.message[0] + " on " + std::to_string(ranks);
      Sandbox s("fault" + std::to_string(ranks));
      s.file("case.kid", caseText(k.NX, k.StartMode, k.NameStart));
      copyKrs(s, "field_8x3.krs", "field.krs");
      s.waitForEach();
      const Ran r =
          s.run(KV_RESTART_READ, ranks > 0 ? Lines{"case.kid", "-p:"} : Lines{"case.kid"}, ranks);
      Lines console = {"C1"};
      if (ranks > 0) console.push_back("MaxError =     1 ErrorProcID =     0");
      console.insert(console.end(), k.message.begin(), k.message.end());
      EXPECT_EQ(r.out, console) << what;
      EXPECT_FALSE(fs::exists(s.work() / "restart.0")) << what << ": stopped before any value";
      for (int p = 0; p < std::max(ranks, 1); ++p)
        EXPECT_EQ(readlines(s.work() / ("status." + std::to_string(p))), Lines{p == 0 ? "9" : "0"})
            << what << " process " << p;
    }
  }
}

}  // namespace
