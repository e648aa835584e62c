// The solver's start-up and finish in a serial run, in-process (the program links the check
// that fails it when anything initialised MPI).
#include "core/run/acMain.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/grid/stkGrid.h"
#include "core/run/acProgram.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"
#include "os/atEncoding.h"

namespace {

using namespace hc;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The start-up reads the install folder from the environment: the test install tree, whose
// catalogue gives text N as "C<N>", for the time of a test.
class SolverRun : public testing::Test {
 protected:
  void SetUp() override {
    const char* v = std::getenv("KVOR7QT");
    had_ = v != nullptr;
    if (had_) saved_ = v;
    setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  }
  void TearDown() override {
    if (had_) {
      setenv("KVOR7QT", saved_.c_str(), 1);
    } else {
      unsetenv("KVOR7QT");
    }
  }
  // Runs the whole solver on the arguments.
  hctest::Ended solve(HcContext& c, const Lines& args) {
    c.args = args;
    return hctest::run([&] { acSolverMain(c); });
  }
  bool had_ = false;
  std::string saved_;
};

bool elapsed(const std::string& line) {
  return std::regex_match(line, std::regex(hctest::kElapsedLine));
}

TEST_F(SolverRun, NoArgumentStopsWith8) {
  HcContext c;
  const hctest::Ended e = solve(c, {});
  EXPECT_EQ(e.code, 8);
  EXPECT_EQ(e.console, (Lines{"Invalid arguments of the KVOR solver!"}));
}

TEST_F(SolverRun, NormalEndWritesTheElapsedTime) {
  kvtest::TempDir d;
  HcContext c;
  const hctest::Ended e = solve(c, {hctest::writeSmallest(d, "case.kid")});
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.console, hctest::runBanner());
  hctest::expectListing(hctest::readlines(d.path() / "case.lst"), hctest::runListing(), true);
  EXPECT_FALSE(c.run.IsParallel);
  EXPECT_EQ(c.run.NoProc, 1);
  for (int L = 1; L <= UnitTable::kUnits; ++L) EXPECT_FALSE(c.units.isOpen(L)) << L;
}

// The finish releases the field tables with the rest of the run's data.
TEST_F(SolverRun, FinishReleasesTheFieldTables) {
  kvtest::TempDir d;
  HcContext c;
  c.args = {hctest::writeSmallest(d, "case.kid")};
  acSolverInit(c);
  // The tables of two variables over the one CV, as the field set-up leaves them.
  for (StkTable4<double>* t : {&c.fields.F8, &c.fields.F8OLD})
    *t = stkTable4<double>({1, 1, 1}, {1, 1, 1}, 2, 1.0);
  c.fields.reg.names = {"F8", "F8OLD"};
  const hctest::Ended e = hctest::run([&] { acSolverStop(c, 0); });
  EXPECT_EQ(e.code, 0);
  EXPECT_TRUE(c.fields.F8.empty());
  EXPECT_TRUE(c.fields.F8OLD.empty());
  EXPECT_TRUE(c.fields.reg.names.empty());
}

// The case opens as given, then with its last component lower-cased, then matched without
// regard to letter case in its folder; folder names are never changed. The listing takes the
// name that opened without the extension of its last component.
TEST_F(SolverRun, CaseFileAndListingName) {
  struct Case {
    const char* name;
    const char* file;   // the file made below the folder
    const char* given;  // argument 1 below the folder
    const char* listing;
  };
  const Case cases[] = {
      {"as given", "case.kid", "case.kid", "case.lst"},
      {"last component lower-cased", "sub/case.kid", "sub/CASE.KID", "sub/case.lst"},
      {"case-blind match", "sub/cAsE.kId", "sub/Case.Kid", "sub/cAsE.lst"},
      {"point in a folder name", "run.v2/case", "run.v2/case", "run.v2/case.lst"},
      {"no extension", "case", "case", "case.lst"},
      {"last point only", "case.a.kid", "case.a.kid", "case.a.lst"},
      {"Windows delimiters", "sub/case.kid", "sub\\case.kid", "sub/case.lst"},
  };
  for (const Case& k : cases) {
    kvtest::TempDir d;
    hctest::writeSmallest(d, k.file);
    HcContext c;
    const hctest::Ended e = solve(c, {d.root() + k.given});
    EXPECT_EQ(e.code, 0) << k.name;
    const Lines lst = hctest::readlines(d.path() / k.listing);
    ASSERT_FALSE(lst.empty()) << k.name;
    EXPECT_TRUE(elapsed(lst.back())) << k.name;
  }
}

// A missing case: message 29 with the path, status 777, no listing.
TEST_F(SolverRun, MissingCaseIsMessage29) {
  struct Case {
    const char* name;
    std::string made;   // file made below the folder, or ""
    std::string given;  // argument 1 below the folder
  };
  const Case cases[] = {
      {"no such file", "", "nosuch.kid"},
      {"folder letter case is kept", "Sub/case.kid", "SUB/case.kid"},
      {"a folder", "sub/x", "sub"},
      {"longer than 256", "", std::string(300, 'a') + ".kid"},
  };
  for (const Case& k : cases) {
    kvtest::TempDir d;
    if (!k.made.empty()) d.write(k.made, "[Main]\n");
    HcContext c;
    const std::string given = d.root() + k.given;
    const hctest::Ended e = solve(c, {given});
    EXPECT_EQ(e.code, 777) << k.name;
    ASSERT_EQ(e.console.size(), 3u) << k.name;
    EXPECT_EQ(e.console[0], "C1") << k.name;
    EXPECT_EQ(e.console[1], "C29") << k.name;
    EXPECT_EQ(e.console[2], ft::trimr(os::utf8_firstchars(given, kErrorTextLen))) << k.name;
    for (const auto& f : fs::recursive_directory_iterator(d.path()))
      EXPECT_NE(f.path().extension(), ".lst") << k.name;
  }
}

// Serial runs: "p:" without a leading character is no option, and the case itself is never
// read as one (a case named "xp" would otherwise read as the parallel option).
TEST_F(SolverRun, OptionsAfterTheCase) {
  for (const char* name : {"case.kid", "xp", "-p:"}) {
    kvtest::TempDir d;
    hctest::writeSmallest(d, name);
    hctest::InFolder here(d.path());
    HcContext c;
    const hctest::Ended e = solve(c, {name, "p:", "-rep:1"});
    EXPECT_EQ(e.code, 0) << name;
    EXPECT_FALSE(c.run.IsParallel) << name;
  }
}

// The start-up registers the models anew (from the program's folders: none here), so user code
// attached before it is gone; the finish calls the user event with code 8.
TEST_F(SolverRun, UserEvents) {
  kvtest::TempDir d;
  HcContext c;
  c.args = {hctest::writeSmallest(d, "case.kid")};
  std::vector<int> calls;
  const auto record = [&](int code) { calls.push_back(code); };
  hctest::addUserCode(c, record, record);
  acSolverInit(c);
  EXPECT_TRUE(c.models.models.empty());
  EXPECT_TRUE(c.models.events.empty());
  EXPECT_TRUE(calls.empty());
  hctest::addUserCode(c, record);
  const hctest::Ended e = hctest::run([&] { acSolverStop(c, 0); });
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(calls, (std::vector<int>{8}));
}

// An error raised during the finish is printed but does not enter the finish again: the
// process ends with the code the finish began with.
TEST_F(SolverRun, ErrorDuringTheFinishKeepsTheFirstCode) {
  kvtest::TempDir d;
  HcContext c;
  c.args = {hctest::writeSmallest(d, "case.kid")};
  acSolverInit(c);
  int finishes = 0;
  hctest::addUserCode(c, [&](int) {
    ++finishes;
    acError(c, "late", " ", " ");
  });
  const hctest::Ended e = hctest::run([&] { acSolverStop(c, 5); });
  EXPECT_EQ(e.code, 5);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(e.console, (Lines{"C1", "late"}));
  hctest::expectListing(hctest::readlines(d.path() / "case.lst"), {}, true);
}

// The estimate of a structured case against the memory the process may take: the 3-D
// laminar cavity of 100^3 CVs needs about the 425 bytes per CV its run measures at its peak;
// a limit below the need stops the start-up (777) with message 513, the need and the limit in
// whole MB and what sets the limit; a limit above it lets the start-up go on.
TEST(AcCheckMemory, RefusesANeedAboveTheLimit) {
  HcContext c;
  hctest::setup(c);
  c.cas.Main.NX = c.cas.Main.NY = c.cas.Main.NZ = 100;
  c.cas.Main.NoPHI = 4;  // PF, UGX, UGY, UGZ
  c.cas.Main.isSteady = true;
  stkSetSerialRanges(c);
  const double need = acMemoryNeed(c);
  const double cvs = 1.0e6;
  EXPECT_GT(need / cvs, 400);
  EXPECT_LT(need / cvs, 460);
  // a time-dependent case keeps two levels of each variable, a 2-D one saves the Z arrays
  c.cas.Main.isSteady = false;
  EXPECT_GT(acMemoryNeed(c), need);
  c.cas.Main.isSteady = true;

  struct Case {
    os::MemoryLimit limit;
    Lines tail;  // none: the start-up goes on
  };
  const double mb = 1048576;
  const std::string needMB = std::to_string(static_cast<long>(std::ceil(need / mb)));
  const Case cases[] = {
      {{need + 1, os::MemoryBound::Cgroup}, {}},
      {{std::numeric_limits<double>::infinity(), os::MemoryBound::None}, {}},
      {{need - 1, os::MemoryBound::Cgroup},
       {"C1", "C513", needMB + " MB > " + needMB + " MB", "cgroup"}},
      {{256 * mb, os::MemoryBound::AddressSpace},
       {"C1", "C513", needMB + " MB > 256 MB", "RLIMIT_AS"}},
      {{100.5 * mb, os::MemoryBound::Physical}, {"C1", "C513", needMB + " MB > 101 MB", "RAM"}},
  };
  for (const Case& k : cases) {
    HcContext t;
    hctest::setup(t);
    t.cas.Main = c.cas.Main;
    stkSetSerialRanges(t);
    const hctest::Ended e = hctest::run([&] { acCheckMemory(t, k.limit); });
    EXPECT_EQ(e.code, k.tail.empty() ? INT_MIN : 777) << k.limit.bytes;
    EXPECT_EQ(e.console, k.tail) << k.limit.bytes;
  }
}

// How a program's body ended becomes its exit status; a serial run makes no MPI call here
// either (no MPI is running, so nothing is ended).
TEST(AcRunProgram, ExitStatusOfEachEnd) {
  struct Case {
    const char* name;
    void (*body)(HcContext&);
    int status;
    Lines console;
  };
  const Case cases[] = {
      {"returns", [](HcContext&) {}, 0, {}},
      {"normal stop", [](HcContext&) { throw ft::StopError(0); }, 0, {}},
      {"fatal error", [](HcContext&) { throw ft::StopError(777); }, 9, {}},
      {"other exception",
       [](HcContext&) { throw std::runtime_error("boom"); },
       8,
       {"prog: internal error: boom"}},
      {"anything else", [](HcContext&) { throw 1; }, 8, {"prog: internal error"}},
  };
  for (const Case& k : cases) {
    HcContext c;
    int status = -1;
    const hctest::Ended e = hctest::run([&] { status = acRunProgram(c, "prog", k.body); });
    EXPECT_EQ(status, k.status) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
}

TEST(AcExitStatus, CodeModulo256) {
  EXPECT_EQ(acExitStatus(0), 0);
  EXPECT_EQ(acExitStatus(8), 8);
  EXPECT_EQ(acExitStatus(777), 9);
  EXPECT_EQ(acExitStatus(256), 0);
  EXPECT_EQ(acExitStatus(-1), 255);
}

}  // namespace
