// Helpers of the solver's in-process tests: a context set up as the start-up leaves it, and the
// stops and console lines of the routines that end the program.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/kid.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"
#include "ftools/tests/kvtest.h"

namespace hctest {

// The tools' start-up state of the test install tree, whose catalogue gives text N as "C<N>".
inline ft::Tools testtools() {
  ft::Tools t;
  t.pathkvor = std::string(KV_TESTSTAGE) + "/";
  t.lang = "tt";
  return t;
}

// A serial context with the unit table set up and the test catalogue read.
inline void setup(hc::HcContext& c) {
  hc::acInitUnits(c.units);
  c.tools = testtools();
  hc::acReadMessages(c);
}

// A context of process run.MyID with the test catalogue that has read [Main] of the compiled
// case `kid` (opened on process 0 only, as the start-up does) and allocated the case tables.
inline void readMainOn(hc::HcContext& c, const hc::NtRun& run, const std::string& kid) {
  c.run = run;
  setup(c);
  if (run.MyID == 0) hc::acKidOpen(c, kid);
  hc::acReadMain(c);
  hc::acAllocCaseTables(c);
}

// Porous models 1..n of the user kind "$$VF" (the kind a routine of acSetFSModelProc binds to).
inline void userKindModels(hc::HcContext& c, std::size_t n) {
  c.cas.FSmodel.e.assign(n, hc::TFSModel{});
  for (hc::TFSModel& f : c.cas.FSmodel.e) f.NameVF = "$$VF";
}

// A serial context with the test catalogue and the compiled case `kid` open, as the start-up
// leaves it (CaseBase "<folder>/case").
struct OpenCase {
  kvtest::TempDir dir;
  hc::HcContext c;
  explicit OpenCase(const std::string& kid);
};

// An open case whose [Main] is read and whose case tables are allocated.
struct TablesCase : OpenCase {
  explicit TablesCase(const std::string& kid);
};

inline std::vector<std::string> splitlines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

inline std::vector<std::string> readlines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return splitlines(s.str());
}

// How many of the lines start with start.
inline std::size_t countStarting(const std::vector<std::string>& lines, const std::string& start) {
  std::size_t n = 0;
  for (const std::string& l : lines) n += l.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

// The text of the fixture testdata/hydro/<name>, each line ended by a line feed.
inline std::string hydroFixture(const std::string& name) {
  std::string text;
  for (const std::string& l : readlines(std::string(KV_TESTDATA) + "/hydro/" + name))
    text += l + "\n";
  return text;
}

// Makes the folder the working folder for its lifetime, then returns to the previous one.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& p) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(p);
  }
  ~InFolder() { std::filesystem::current_path(saved_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

inline OpenCase::OpenCase(const std::string& kid) {
  setup(c);
  c.main.CaseBase = dir.root() + "case";
  hc::acKidOpen(c, dir.write("case.kid", kid));
}

inline TablesCase::TablesCase(const std::string& kid) : OpenCase(kid) {
  hc::acReadMain(c);
  hc::acAllocCaseTables(c);
}

// What the listing routine writes into the listing of the case (<folder>/case.lst).
template <class F>
std::vector<std::string> listingOf(OpenCase& t, F list) {
  const std::string file = t.dir.root() + "case.lst";
  hc::acOpenUnitChecked(t.c, hc::kLuListing, file);
  list(t.c);
  hc::acCloseAllUnits(t.c.units);
  return readlines(file);
}

// How a call ended: the stop code (INT_MIN when it returned) and its console lines.
struct Ended {
  int code = INT_MIN;
  std::vector<std::string> console;
};

// The run-time line that ends a loop (test catalogue), on the console and (after one blank) in
// the listing, with its time masked as "@TIME@".
inline std::vector<std::string> maskRunTime(std::vector<std::string> lines) {
  static const std::regex re(R"(( ?C63 )\d{3}\.\d{2}\.\d{2}:\d{3})");
  std::smatch m;
  for (std::string& l : lines)
    if (std::regex_match(l, m, re)) l = m[1].str() + "@TIME@";
  return lines;
}

template <class F>
Ended run(F f) {
  Ended e;
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (const ft::StopError& s) {
    e.code = s.code;
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  e.console = maskRunTime(splitlines(testing::internal::GetCapturedStdout()));
  return e;
}

// The smallest case the solver runs to its end: no variables, every [Main] value by default.
inline const char* kSmallestCase = "[PHI VARIABLES]\n[USER DATA]\n[Main]\n";

// Writes the smallest case as the file below the folder with its grid file beside it
// (testdata/hydro/grid_1x1x1.kgr, named as the case without its extension + ".kgr"); returns
// the case's path.
inline std::string writeSmallest(const kvtest::TempDir& d, const std::string& file) {
  const std::string kid = d.write(file, kSmallestCase);
  std::filesystem::copy_file(std::string(KV_TESTDATA) + "/hydro/grid_1x1x1.kgr",
                             std::filesystem::path(kid).replace_extension(".kgr"),
                             std::filesystem::copy_options::overwrite_existing);
  return kid;
}

// The [MAIN] lines of a record, as casebuild writes them.
inline std::vector<std::string> mainLines(const cf::KidMain& m) {
  std::vector<std::string> out;
  for (const cf::KidItem& it : cf::recordItems<cf::KidMain>(cf::kMainFields, m))
    out.push_back(cf::kidKeyLine(it.key, it.index, cf::kidValueText(it.value)));
  return out;
}

// The elapsed-time line the finish writes last into the listing (test catalogue).
inline const char* kElapsedLine = R"( C30 = \d{3}\.\d{2}\.\d{2}:\d{3})";

// The listing of a run that stops right after its start-up (testdata/hydro/listing.golden),
// with the build identification of this build; its last line, the elapsed time, is left out.
inline std::vector<std::string> startListing() {
  std::vector<std::string> g = readlines(std::string(KV_TESTDATA) + "/hydro/listing.golden");
  g.pop_back();
  for (std::string& l : g) {
    const std::size_t at = l.find("@BUILD@");
    if (at != std::string::npos) l.replace(at, 7, ft::compilerinfo());
  }
  return g;
}

// The banner the console shows: the lines of the listing before its first empty line.
inline std::vector<std::string> startBanner() {
  std::vector<std::string> g = startListing();
  g.resize(static_cast<std::size_t>(std::find(g.begin(), g.end(), "") - g.begin()));
  return g;
}

// Removes the case summary of a start-up that ran to its end: from the empty line before its
// header "(C33)" up to the last `tail` lines. False when there is none.
inline bool cutSummary(std::vector<std::string>& lst, std::size_t tail) {
  const auto head = std::find_if(lst.begin(), lst.end(), [](const std::string& l) {
    return l.find("(C33)") != std::string::npos;
  });
  if (head == lst.end() || head == lst.begin() || static_cast<std::size_t>(lst.end() - head) < tail)
    return false;
  lst.erase(head - 1, lst.end() - static_cast<std::ptrdiff_t>(tail));
  return true;
}

// The console of a steady run whose solves leave every residual at 0 and that converges at
// sweep 2: the banner, the sweep line of sweep 1 (no error or balance above 0: "*"; the poll
// cadence measured at sweep 2 leaves sweep 2 without one), then the loop's run time.
inline std::vector<std::string> runBanner() {
  std::vector<std::string> b = startBanner();
  b.push_back("ISweep=     1 Err(*)= 0.00E+00 TotBalance(*)= 0.00E+00");
  b.push_back("Solver :-) C71      2");
  b.push_back("C63 @TIME@");
  return b;
}

// What a steady run whose solves leave every residual at 0 adds to the listing: the banners of
// the prologue and of the loop, convergence at sweep 2, the run time, and the four residual
// tables with one row per solved variable (the names in table order).
inline std::vector<std::string> runListing(const std::vector<std::string>& solved = {}) {
  const std::string rule(56, '=');
  std::vector<std::string> l = {"",
                                rule,
                                "=====  The solution BEFORE SWEEP/TIME loop   ===========",
                                rule,
                                "",
                                rule,
                                "=====     Steady SWEEPS loop            ================",
                                rule,
                                " Solver :-) C71      2",
                                " C63 @TIME@"};
  const std::string dash = " ---------------- ---------- ---------- ----------";
  const std::vector<std::vector<std::string>> tables = {
      {"C64", " PHI              MaxRes/Ref    RefMax      MaxRes", dash},
      {"C65", " PHI              TotRes/Ref    RefTot   TotRes", dash},
      {"C66", " PHI              MaxCor/Ref     RefCor   MaxCor",
       " ---------------- ----------  ---------- ---------"},
      {"C67", " PHI              TotBalance/Ref     Ref     TotBalance",
       " ---------------- --------------  ---------- ---------"}};
  const double refs[] = {1e-20, 1e-20, 1.0, 1e-20};  // RefMax, RefTot, RefCor, RefMax
  const char* row = "(1x,a,1x,3(1Pg10.2,1x))";
  for (std::size_t t = 0; t < 4; ++t) {
    l.insert(l.end(),
             {"", "  ---------(" + tables[t][0] + ")----------------", tables[t][1], tables[t][2]});
    // Names are blank-padded texts of 16 characters (the balance row's label of 32).
    const std::string c68 = "C68" + std::string(29, ' ');
    if (t == 3) l.push_back(ft::fwrite(row, {std::string_view(c68), 0.0, 0.0, 0.0}));
    for (const std::string& n : solved) {
      const std::string name = n + std::string(16 - n.size(), ' ');
      l.push_back(ft::fwrite(row, {std::string_view(name), 0.0, refs[t] + 1e-40, 0.0}));
    }
  }
  return l;
}

// The listing is the start listing followed by the lines `more` and the elapsed time (the run
// time of a loop masked); with `summary`, the case summary stands before the lines `more` (the
// run tests of the summary check what it holds).
inline void expectListing(std::vector<std::string> lst, const std::vector<std::string>& more = {},
                          bool summary = false) {
  lst = maskRunTime(lst);
  ASSERT_FALSE(lst.empty());
  EXPECT_TRUE(std::regex_match(lst.back(), std::regex(kElapsedLine))) << lst.back();
  lst.pop_back();
  if (summary) {
    EXPECT_TRUE(cutSummary(lst, more.size()));
  }
  std::vector<std::string> want = startListing();
  want.insert(want.end(), more.begin(), more.end());
  EXPECT_EQ(lst, want);
}

// User code as a test attaches it: a model whose run events call `event` with the codes of the
// case's user events (1 before and 2 after the initial state, 3 before and 4 after a sweep, 5
// before and 6 after a time step, 7 at the step report, 8 at the finish, 9 at the end of the
// time loop).
struct UserCode : hc::AcNamedModel, hc::AcRunEvents {
  std::function<void(int)> event;
  UserCode() : hc::AcNamedModel("UserCode") {}
  void beforeInit(hc::HcContext&) override { event(1); }
  void afterInit(hc::HcContext&) override { event(2); }
  void beforeSweep(hc::HcContext&) override { event(3); }
  void afterSweep(hc::HcContext&) override { event(4); }
  void beforeTimeStep(hc::HcContext&) override { event(5); }
  void afterTimeStep(hc::HcContext&) override { event(6); }
  void report(hc::HcContext&) override { event(7); }
  void finish(hc::HcContext&) override { event(8); }
  void endRun(hc::HcContext&) override { event(9); }
};

// The same with the user linear solver (the solver name USER) calling `solver` with its mode: 1
// set-up, 2 release, 3 solve.
struct UserCodeSolver final : UserCode, hc::AcLinearSolver {
  std::function<void(int)> solver;
  void setup(hc::HcContext&) override { solver(1); }
  void release(hc::HcContext&) override { solver(2); }
  void solve(hc::HcContext&) override { solver(3); }
};

// Registers user code with the events and, when `solver` is given, the linear solver; an empty
// `event` ignores the events.
inline void addUserCode(hc::HcContext& c, std::function<void(int)> event,
                        std::function<void(int)> solver = {}) {
  if (!event) event = [](int) {};
  if (solver) {
    auto u = std::make_shared<UserCodeSolver>();
    u->event = std::move(event);
    u->solver = std::move(solver);
    hc::acRegisterModel(c.models, std::move(u));
    return;
  }
  auto u = std::make_shared<UserCode>();
  u->event = std::move(event);
  hc::acRegisterModel(c.models, std::move(u));
}

// Registers the model m of a test with the context's models.
template <class M>
void addModel(hc::HcContext& c, M m) {
  hc::acRegisterModel(c.models, std::make_shared<M>(std::move(m)));
}

}  // namespace hctest
