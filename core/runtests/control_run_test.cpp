// hydrocore on the example cavity compiled by casebuild, serially and on 2 processes, watched by
// a test monitor: the reports of the loop reach the monitor and the sweep file at the report
// cadence, a stop file written while the run goes on ends it (after saving, or at once), and a
// start-up that fails ends the session with its code. The tolerance of the case is -1, so no
// error meets it and the loop runs on until its sweep limit or a stop. Texts are exact through
// the test catalogue ("C<N>").
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "control/tests/monitorserver.h"
#include "core/runtests/sandbox.h"
#include "ftools/atString.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The example cavity on 12 x 12 CVs with the sweep limit, the tolerance -1 and more [Control]
// lines.
std::string cavity(int maxSweep, const std::string& control) {
  std::string k;
  for (const std::string& l : exampleCavity(12, maxSweep)) {
    if (l.starts_with("Eps =")) {
      k += "Eps = -1\n";
    } else {
      k += l + "\n";
      if (l == "[Control]") k += control;
    }
  }
  return k;
}

void compile(const Sandbox& s, const std::string& k) {
  s.file("cavity.k", k);
  ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
}

Lines hydrocoreArgs(const montest::Server& server, int ranks) {
  Lines args = {"cavity.kid", "-dlg:5", server.portOption()};
  if (ranks > 0) args.push_back("-p:");
  return args;
}

std::vector<std::int32_t> sequence(int reports, bool end) {
  std::vector<std::int32_t> c = {100, 201, 203, 205, 206, 206, 206, 207, 207, 207, 207, 204};
  for (int k = 0; k < reports; ++k) c.insert(c.end(), {208, 209, 210, 211});
  if (end) c.push_back(102);
  return c;
}

// NoDialogSweep 10 and MaxSweep 25: the monitor sees the layout of the three variables, reports
// after sweeps 1, 10, 20 and 25 and the end with 0; the sweep file holds the same four records.
// The console shows the sweep line at sweep 1 and at the limit (TimeOutSweep 100 keeps the poll
// cadence at 40 sweeps), then the verdict: the sweep limit reached.
TEST(ControlRun, CavityReportsToTheMonitor) {
  const std::regex sweepLine(R"(ISweep= +(\d+) Err\(U?G?[XYPF]+\)= \d\.\d\dE[-+]\d\d )"
                             R"(TotBalance\(U?G?[XYPF]+\)=[- ]\d\.\d\dE[-+]\d\d)");
  for (const int ranks : {0, 2}) {
    Sandbox s("ctl_report" + std::to_string(ranks));
    compile(s, cavity(25, "NoDialogSweep = 10\nTimeOutSweep = 100\n"));
    montest::Server server;
    const Ran r = s.run(kHydrocore, hydrocoreArgs(server, ranks), ranks);
    EXPECT_EQ(r.status, 0) << ranks;
    const Lines banner = hctest::startBanner();
    ASSERT_EQ(r.out.size(), banner.size() + 4) << ranks;
    EXPECT_TRUE(std::equal(banner.begin(), banner.end(), r.out.begin())) << ranks;
    std::smatch m;
    for (const auto& [line, sweep] : {std::pair{banner.size(), "1"}, {banner.size() + 1, "25"}}) {
      ASSERT_TRUE(std::regex_match(r.out[line], m, sweepLine)) << r.out[line];
      EXPECT_EQ(m[1], sweep) << ranks;
    }
    EXPECT_EQ(r.out[banner.size() + 2], "Solver :-) C69     25") << ranks;
    EXPECT_EQ(r.out.back(), "C63 @TIME@") << ranks;
    const std::vector<montest::Message> got = server.messages();
    ASSERT_EQ(server.codes(), sequence(4, true)) << ranks;
    EXPECT_EQ(got[2].ints(), (std::vector<std::int32_t>{0, 25, 3, 4}));
    EXPECT_EQ(got[3].text(), "Lid-driven cavity&&Total Residual&&Monitor Value");
    const Lines names = {"PF", "UGX", "UGY", "TotalMass", "PF", "UGX", "UGY"};
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(ft::trimr(got[4 + i].text()), names[i]) << i;
    EXPECT_EQ(got[11].reals(), (std::vector<float>{0.0f, 0.0f, 0.05f, 0.05f, 0.0f}));
    const float sweeps[] = {1.0f, 10.0f, 20.0f, 25.0f};
    for (std::size_t k = 0; k < 4; ++k) {
      ASSERT_EQ(got[12 + 4 * k].reals().size(), 2u) << k;
      EXPECT_EQ(got[12 + 4 * k].reals()[0], sweeps[k]) << k;
    }
    EXPECT_EQ(got.back().w[4], 0);
    Lines nums;
    const Lines swp = readlines(s.work() / "cavity.cswp");
    for (std::size_t i = 1; i < swp.size(); i += 5) nums.push_back(swp[i]);
    EXPECT_EQ(nums, (Lines{"         1", "        10", "        20", "        25"})) << ranks;
    EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "         0"}));
  }
}

// The monitor writes the stop file when it receives the third sweep report; the run polls after
// every sweep (TimeOutSweep 0) and stops at the next poll: command 1 (CR LF line ends) through
// the stop with a final save (message 61 with the sweep, then the end of the run), command 2 at
// once (message 62 and the residual tables, no run time). Either way .cend and the end message
// carry 0.
TEST(ControlRun, StopFileEndsTheRun) {
  struct Case {
    std::string name, file;
    std::regex line;
    bool runTime;
  };
  const Case cases[] = {
      {"save", "$KCCOM$2.00$\r\n1\r\n", std::regex(R"( Solver :-\) C61: NoSWEEP = (\d+))"), true},
      {"now", "$KCCOM$\n2\n", std::regex(R"( Solver :-\) C62)"), false},
  };
  for (const int ranks : {0, 2}) {
    for (const Case& k : cases) {
      Sandbox s("ctl_stop_" + k.name + std::to_string(ranks));
      compile(s, cavity(20000, "TimeOutSweep = 0\n"));
      std::atomic<int> sweeps = 0;
      const fs::path stop = s.work() / "stop.ccom";
      montest::Server server(montest::Reply::Echo, 0, [&](const montest::Message& m) {
        if (m.w[1] == cf::kMonSweep && ++sweeps == 3)
          std::ofstream(stop, std::ios::binary) << k.file;
      });
      const Ran r = s.run(kHydrocore, hydrocoreArgs(server, ranks), ranks);
      EXPECT_EQ(r.status, 0) << ranks << k.name;
      const std::vector<std::int32_t> codes = server.codes();
      ASSERT_GE(codes.size(), sequence(3, true).size());
      EXPECT_EQ(codes.back(), 102);
      EXPECT_EQ(server.messages().back().w[4], 0);
      const Lines lst = hctest::maskRunTime(readlines(s.work() / "cavity.lst"));
      const auto at = std::find_if(lst.begin(), lst.end(), [&](const std::string& l) {
        return std::regex_match(l, k.line);
      });
      ASSERT_NE(at, lst.end()) << ranks << k.name;
      std::smatch m;
      if (std::regex_match(*at, m, k.line) && m.size() > 1) {
        const int n = std::stoi(m[1].str());
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 20000);
      }
      EXPECT_EQ(std::count(lst.begin(), lst.end(), " C63 @TIME@"), k.runTime ? 1 : 0);
      EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "         0"}));
    }
  }
}

// A NaN error held by process 1 alone stops both processes at the sweep's collective check:
// process 0 prints the error of process 1 and both end with 777 (status 9).
TEST(ControlRun, NaNErrorOnOneProcessStopsAll) {
  Sandbox s("ctl_nan");
  compile(s, cavity(25, ""));
  s.waitForEach();
  const Ran r = s.run(KV_ERROR_RANKS, {"cavity.kid", "-p:", "-nan:1"}, 2);
  Lines console = hctest::startBanner();
  console.insert(console.end(), {"C1", "MaxError =     1 ErrorProcID =     1",
                                 "Current Eps NAN detected!", "PHI=UGX", "iSWEEP=3"});
  EXPECT_EQ(r.out, console);
  for (const char* p : {"status.0", "status.1"})
    EXPECT_EQ(readlines(s.work() / p), Lines{"9"}) << p;
  EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "       777"}));
}

// A case whose grid file is missing stops at start-up with 777 (status 9): the end record and
// the end message carry 777, and no run information or sweep file is written.
TEST(ControlRun, StartUpFailureEndsTheSession) {
  Sandbox s("ctl_nogrid");
  compile(s, cavity(25, ""));
  fs::remove(s.work() / "cavity.kgr");
  montest::Server server;
  const Ran r = s.run(kHydrocore, hydrocoreArgs(server, 0));
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(server.codes(), (std::vector<std::int32_t>{100, 201, 102}));
  EXPECT_EQ(server.messages().back().w[4], 777);
  EXPECT_EQ(readlines(s.work() / "cavity.cend"), (Lines{"$KCEND$2.01$", "       777"}));
  EXPECT_FALSE(fs::exists(s.work() / "cavity.cinf"));
  EXPECT_FALSE(fs::exists(s.work() / "cavity.cswp"));
}

}  // namespace
