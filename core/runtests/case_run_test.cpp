// hydrocore on compiled cases and on the hand-written fixtures of testdata/hydro: what the case
// reader takes from the .kid on each process, the debug and parallel information files, and
// the stops of the process-grid and case checks, serially and under mpirun (at most 4 ranks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The lines of a section of a .kid, without its header.
Lines sectionLines(const Lines& kid, const std::string& header) {
  Lines out;
  bool in = false;
  for (const std::string& l : kid) {
    if (!l.empty() && l[0] == '[') {
      in = l == header;
      continue;
    }
    if (in) out.push_back(l);
  }
  return out;
}

// The file with each line of a key (the text before the first comma) replaced by the line of
// that key in `lines`.
void replaceLines(const fs::path& file, const std::vector<std::string>& lines) {
  const auto key = [](const std::string& l) { return l.substr(0, l.find(',')); };
  Lines kept = readlines(file);
  std::ofstream out(file, std::ios::binary);
  for (std::string& l : kept) {
    for (const std::string& to : lines)
      if (key(l) == key(to)) l = to;
    out << l << "\n";
  }
}

// The console of a run that stops at start-up: the banner, then the error report.
Lines stopped(const Lines& report) {
  Lines out = hctest::startBanner();
  out.insert(out.end(), report.begin(), report.end());
  return out;
}

// Each K-file is compiled by casebuild; the solver's reader then holds, on each process,
// exactly the [MAIN] values casebuild wrote (written back as casebuild writes them), and on 2
// processes the [PARALL] values too. For the runs on several processes the grid counts and the
// split are set in the compiled case, so every fixture splits on 2 and 4 processes. hydrocore ends
// with 0 serially and on 4 processes; the steady fixture asks for PIMPLE in a steady run and stops.
TEST(CompiledCase, ReaderHoldsWhatCasebuildWrote) {
  struct Case {
    const char* folder;
    const char* kfile;
    const char* extra;  // a file the K-file reads, or ""
    const char* kid;
    bool runs;  // hydrocore ends normally
  };
  const Case cases[] = {
      {"kid", "steady.k", "", "steady.kid", false},
      {"kid", "formulas.k", "heat.tab", "formulas.kid", true},
      {"../examples/cavity", "cavity.k", "", "cavity.kid", true},
  };
  for (const Case& k : cases) {
    Sandbox s(std::string("compiled_") + k.kfile);
    const fs::path from = fs::path(KV_TESTDATA) / k.folder;
    fs::copy_file(from / k.kfile, s.work() / k.kfile);
    if (*k.extra) fs::copy_file(from / k.extra, s.work() / k.extra);
    // no user-code sources: the solver's run here loads none
    const Ran built = s.run(kCasebuild, {k.kfile, "-nologo", "-nogenf90"});
    ASSERT_EQ(built.status, 2) << k.kfile;
    const fs::path kid = s.work() / k.kid;

    const Ran serial = s.run(KV_CASE_DUMP, {k.kid});
    EXPECT_EQ(serial.status, 0) << k.kfile;
    EXPECT_EQ(readlines(s.work() / "main.0"), sectionLines(readlines(kid), "[MAIN]")) << k.kfile;

    const Ran solver = s.run(kHydrocore, {k.kid});
    if (k.runs) {
      EXPECT_EQ(solver.status, 0) << k.kfile;
      EXPECT_EQ(solver.out, hctest::startBanner()) << k.kfile;
    } else {
      EXPECT_EQ(solver.status, 9) << k.kfile;
      EXPECT_EQ(solver.out, stopped({"C1", "C19", ":PIMPLE & IsSTEADY = .TRUE.", "!!!"}))
          << k.kfile;
    }

    replaceLines(kid, {"NX,0,12", "NY,0,12", "NZ,0,1", "TYPESPLIT,0,2", "NOSUBDOMY,0,2"});
    const Ran two = s.run(KV_CASE_DUMP, {k.kid, "-p:"}, 2);
    EXPECT_EQ(two.status, 0) << k.kfile;
    const Lines kidLines = readlines(kid);
    for (const char* rank : {"0", "1"}) {
      EXPECT_EQ(readlines(s.work() / (std::string("main.") + rank)),
                sectionLines(kidLines, "[MAIN]"))
          << k.kfile << " process " << rank;
      EXPECT_EQ(readlines(s.work() / (std::string("parall.") + rank)),
                sectionLines(kidLines, "[PARALL]"))
          << k.kfile << " process " << rank;
    }
    if (k.runs) {
      replaceLines(kid, {"TYPESPLIT,0,1"});
      const Ran four = s.run(kHydrocore, {k.kid, "-p:"}, 4);
      EXPECT_EQ(four.status, 0) << k.kfile;
      EXPECT_EQ(four.out, hctest::startBanner()) << k.kfile;
    }
  }
}

// IsDbgMain opens <case>.deb serially and <case>_P_<rank>.deb on each process of a parallel
// run, each with its first line; IsParInfo writes INFOPAR.P<rank> on each process: its first
// line, then the split's report (golden files of parall/, checked by hand).
TEST(CaseFiles, DebugAndParallelInformation) {
  const Lines debug = {" ----[ Debug information] ----"};
  {
    Sandbox s("deb_serial");
    s.fixture("xpipe.kid", "case.kid");
    EXPECT_EQ(s.run(kHydrocore, {"case.kid"}).status, 0);
    EXPECT_EQ(s.files(), (Lines{"case.cend", "case.deb", "case.kid", "case.lst"}));
    EXPECT_EQ(readlines(s.work() / "case.deb"), debug);
  }
  Sandbox s("deb_parallel");
  s.fixture("xpipe.kid", "case.kid");
  EXPECT_EQ(s.run(kHydrocore, {"case.kid", "-p:"}, 2).status, 0);
  EXPECT_EQ(s.files(), (Lines{"INFOPAR.P000", "INFOPAR.P001", "case.cend", "case.kid", "case.lst",
                              "case_P_000.deb", "case_P_001.deb"}));
  for (const char* rank : {"000", "001"})
    EXPECT_EQ(readlines(s.work() / (std::string("case_P_") + rank + ".deb")), debug) << rank;
  for (const char* rank : {"0", "1"}) {
    Lines want = {std::string(" ----[ Parallel Info: MyID=   ") + rank + " ] ----"};
    const Lines split =
        readlines(fs::path(KV_PARALL_GOLDEN) / (std::string("xpipe_p") + rank + ".txt"));
    want.insert(want.end(), split.begin(), split.end());
    EXPECT_EQ(readlines(s.work() / (std::string("INFOPAR.P00") + rank)), want) << rank;
  }
}

// Stops of the process grid and of the case checks: process 0 prints the message (after the
// count line in a parallel run) and ends with 777, status 9.
TEST(CaseChecks, StopsWithTheirMessages) {
  const std::string count1 = "MaxError =     1 ErrorProcID =     0";
  struct Case {
    const char* fixture;
    int ranks;
    Lines report;
  };
  const Case cases[] = {
      {"given3.kid", 2, {"C1", count1, "C31", "NoProc=2", "NoSub=3"}},
      {"onecv.kid", 2, {"C1", count1, "C136", "X", "NoSub=2"}},
      {"unstruct4.kid", 3, {"C1", count1, "C31", "NoProc=3", "NoSub=4"}},
      {"cyclicy.kid", 2, {"C1", count1, "C45", "C46 Y"}},
      {"nx6.kid", 3, {"C1", count1, "C32", "NoProc=3", "NoCV=4x1x1"}},
      {"excess.kid", 4, {"C1", count1, "C423", "X", "NoSub=4 NoCV=3"}},
      {"pimple.kid", 0, {"C1", "C19", ":PIMPLE & IsSTEADY = .TRUE.", "!!!"}},
      {"pimple.kid",
       2,
       {"C1", "MaxError =     2 ErrorProcID =     0", "C19", ":PIMPLE & IsSTEADY = .TRUE.", "!!!"}},
  };
  for (const Case& k : cases) {
    const std::string name = std::string(k.fixture) + std::to_string(k.ranks);
    Sandbox s("check_" + name);
    s.fixture(k.fixture, "case.kid");
    const Lines args = k.ranks > 0 ? Lines{"case.kid", "-p:"} : Lines{"case.kid"};
    const Ran r = s.run(kHydrocore, args, k.ranks);
    EXPECT_EQ(r.status, 9) << name;
    EXPECT_EQ(r.out, stopped(k.report)) << name;
    Lines listed;
    for (std::size_t i = 0; i < k.report.size(); ++i)
      listed.push_back(std::string(i == 0 ? 1 : i == 1 && k.ranks > 0 ? 2 : 6, ' ') + k.report[i]);
    hctest::expectListing(readlines(s.work() / "case.lst"), listed);
  }
}

}  // namespace
