// The postbatch program as workbench starts it: console, listing and exit status.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "post/tests/bptest.h"

namespace {

namespace fs = std::filesystem;
using bptest::Lines;

// The left list is taken by value, so the fixture's const banner and load can be the left operand
// and stay unchanged. Chains such as banner + load + frame work left to right on copies.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Compares console lines whole; an expected line ending in "time=" stands for that text and an
// elapsed-time text.
void expectConsole(const Lines& got, const Lines& want) {
  static const std::regex time(R"(\d{3}\.\d{2}\.\d{2}:\d{3})");
  // A differing count ends this function here, which keeps got[i] in range below. It returns from
  // this helper only; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].ends_with("time=")) {
      // The prefix has to hold before the next line cuts it off, as substr throws when the start
      // lies past the end of a shorter line.
      ASSERT_TRUE(got[i].starts_with(want[i])) << got[i];
      // regex_match takes the whole remainder, so text after the elapsed time fails too. A
      // remainder such as 000.00.01:234 has the accepted form.
      EXPECT_TRUE(std::regex_match(got[i].substr(want[i].size()), time)) << got[i];
    } else {
      EXPECT_EQ(got[i], want[i]) << "line " << i;
    }
  }
}

// GoogleTest builds a new fixture object for each test, so scripts, listings and moved case files
// of one test are not seen by another.
class Postbatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two cells in a row along x, hence two numbers for each variable below: U is 1 and 2, T is 3
    // and 4.
    grid = bptest::box(2, 1, 1);
    step.names = {"U", "T"};
    step.values = {{1, 2}, {3, 4}};
    // Writes case.kphi, case.kgr and, with the default step "0", case0.krs, the last two in binary
    // form.
    bptest::writeCase(dir.root() + "case", grid, step);
  }
  bptest::Run run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const std::string& input = "\n") {
    // The temporary folder is the working folder of the run, so relative names in the arguments
    // and in the expected messages start from it.
    return bptest::run(args, dir.path(), env, input);
  }
  std::string write(const std::string& rel, const std::string& text) {
    return dir.write(rel, text);
  }
  kvtest::TempDir dir;  // the working folder of the runs, holding the case "case"
  bptest::Grid grid;
  bptest::Step step;
  const Lines banner = bptest::banner();
  // the console of loading the case
  const Lines load = {"C1 C14 KPHI ...",   "C2 C14 KPHI, time=", "C1 C14 KGR ...",
                      "C2 C14 KGR, time=", "C1 C14 KRS ...",     "  **read = U",
                      "  **read = T",      "C2 C14 KRS, time="};
};

TEST_F(Postbatch, WithoutArgumentsTheUsage) {
  const bptest::Run r = run({});
  EXPECT_EQ(r.status, 8);
  // The other tests compare the console with what bptest::banner() returns; only the checks here
  // tie its lines to fixed wording.
  EXPECT_EQ(banner[0], "Kvor: Batch postprocessor. Version 3.01 (000001)");
  EXPECT_EQ(banner[1], "Release: " + ft::compilerinfo());
  EXPECT_EQ(banner[2], "Date of version: December 2023");
  const Lines usage{"Kvor : Batch postprocessor", banner[1],
                    " Usage: postbatch.exe -i:<script-file> -r:<PrefRes> [-od:<OutFolder>]",
                    "         [-nt:<No. time step>]"};
  EXPECT_EQ(r.console, banner + usage);
}

TEST_F(Postbatch, CommandLineChecksInOrder) {
  write("run.kpsc", "");
  // Makes sub an existing folder for the last case: a prefix that names a folder is still
  // completed to sub.kgr, which is not there.
  write("sub/other.kgr", "");
  const struct {
    std::vector<std::string> args;
    std::string last;
  } cases[] = {
      {{"-r:case"}, "Error: C3 -i:<Script-file>"},
      {{"-i:run.kpsc"}, "Error: C3 -r:<PrefRes>"},
      {{"-i:nothere.kpsc"}, "Error: C3 -r:<PrefRes>"},
      {{"-r:none", "-i:run.kpsc"}, "Error: C4 none.kgr"},
      {{"-r:none"}, "Error: C4 none.kgr"},  // the grid is looked for before the script
      {{"-R:case", "-I:nothere.kpsc"}, "Error: C4 nothere.kpsc"},
      {{"-r:sub", "-i:run.kpsc"}, "Error: C4 sub.kgr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const bptest::Run r = run(c.args);
    EXPECT_EQ(r.status, 8);
    // The whole console is compared, so a loading line printed before the error would fail the
    // case.
    EXPECT_EQ(r.console, banner + Lines{c.last});
  }
}

TEST_F(Postbatch, WithoutCatalogue) {
  kvtest::TempDir empty;
  // An env entry starting with KVOR7QT= keeps bptest::run from adding the test catalogue. No
  // run.kpsc is written either: the missing catalogue is reported first, without a banner.
  const bptest::Run r = run({"-r:case", "-i:run.kpsc"}, {"KVOR7QT=" + empty.str()});
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(
      r.console,
      (Lines{"Dudaz Error: Not found (or corrupt) " + empty.root() + "languages/message_ru.k",
             "Looked for " + empty.root() +
                 "languages/message_ru.k (install folder from KVOR7QT=" + empty.str() + ")"}));
}

TEST_F(Postbatch, AScriptWithoutStatementsLoadsTheCaseAndWritesTheListing) {
  write("run.kpsc", "! nothing to do\nPostFix = x\n");
  const bptest::Run r = run({"-r:case", "-i:run.kpsc"});
  EXPECT_EQ(r.status, 0);
  expectConsole(r.console, banner + load);
  // The heading is entry 0, so the index equals the item's number. The text says cells because
  // Step::percell is true by default.
  EXPECT_EQ(kvtest::readlines(dir.path() / "case.lst").at(8),
            "8. Хранение полей...........= в ячейках");
}

TEST_F(Postbatch, StatementsRunBetweenTheirProgressLines) {
  // Keywords and statement names come in mixed case, and one line carries a trailing comment; all
  // must be recognised.
  write("run.kpsc",
        "lines before the first statement are skipped\n"
        "oper = graph\n"
        "  Dir = X\n"
        "OPER = SectVTK\n"
        "oper = patchvtk ! a comment\n"
        "oper = RotRectVTK\n"
        "oper = User\n"
        "  Fields(U, T)\n");
  const bptest::Run r = run({"-r:case", "-i:run.kpsc"});
  EXPECT_EQ(r.status, 0);
  // Parentheses matter: with braces this would be a string of two characters, the one with code 44
  // and a dash.
  const std::string dashes(44, '-');
  // Five statements give five rows of dashes but four pairs of progress lines. The second
  // statement, SectVTK, prints its row alone, which is why two rows meet after C11.
  const Lines frame{dashes,
                    "C1 C11 ...",
                    "C2 C11, time=",
                    dashes,
                    dashes,
                    "C1 C13 ...",
                    "C2 C13, time=",
                    dashes,
                    "C1 C13 ...",
                    "C2 C13, time=",
                    dashes,
                    "C1 Произвольная обработка ...",
                    "C2 Произвольная обработка, time="};
  expectConsole(r.console, banner + load + frame);
}

TEST_F(Postbatch, ScriptErrorsStopAtTheirLine) {
  const struct {
    std::string script;
    std::string last;
  } cases[] = {
      {"! one\n! two\noper = Graphs\n", "Error (3): C6: Graphs"},
      {"oper = Graph\n\n  Dir\n", "Error (3): C7"},
      {"oper = SectVTK\n  Fields()\n", "Error (2): C7"},
      {"oper = User\n  Fields = a,\n  Fields(\n", "Error (3): C7"},
      {"oper = User\noper = Graph\n\n! end\noper =\n", "Error (5): C6:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    write("run.kpsc", c.script);
    const bptest::Run r = run({"-r:case", "-i:run.kpsc"});
    EXPECT_EQ(r.status, 8);
    ASSERT_FALSE(r.console.empty());
    EXPECT_EQ(r.console.back(), c.last);
    // the listing was written before the script was read, and stays
    EXPECT_EQ(kvtest::readlines(dir.path() / "case.lst").size(), 27u);
  }
}

TEST_F(Postbatch, WaitForEnterAtEveryEnd) {
  write("run.kpsc", "oper = Graph\n");
  write("bad.kpsc", "oper = Graphs\n");
  const Lines wait = {".", ".......... Press ENTER ............"};
  const bptest::Run ok = run({"-r:case", "-i:run.kpsc", "-wait"});
  EXPECT_EQ(ok.status, 0);
  // Stepping back two from the end is undefined on a shorter list, so the size is asserted first.
  ASSERT_GE(ok.console.size(), 2u);
  EXPECT_EQ(Lines(ok.console.end() - 2, ok.console.end()), wait);
  const bptest::Run bad = run({"-r:case", "-i:bad.kpsc", "-WAIT"});
  EXPECT_EQ(bad.status, 8);
  ASSERT_GE(bad.console.size(), 3u);
  EXPECT_EQ(Lines(bad.console.end() - 3, bad.console.end()),
            (Lines{"Error (1): C6: Graphs"} + wait));
  // before the case is read, and with no input at all
  const bptest::Run early = run({"-r:none", "-i:run.kpsc", "-wait"}, {}, "");
  EXPECT_EQ(early.status, 8);
  EXPECT_EQ(early.console, banner + Lines{"Error: C4 none.kgr"} + wait);
  // without -wait nothing is waited for
  const bptest::Run plain = run({"-r:case", "-i:run.kpsc"});
  // Only the first six characters are compared, since an elapsed time ends the line.
  EXPECT_EQ(plain.console.back().substr(0, 6), "C2 C11");
}

TEST_F(Postbatch, TheListingGoesToTheOutputFolder) {
  write("run.kpsc", "");
  write("out/.keep", "");
  fs::create_directories(dir.path() / "data");
  // Moves the case out of the working folder, so that the prefix has a folder part and the
  // listing's default place differs from the working folder.
  for (const char* ext : {".kphi", ".kgr", "0.krs"})
    fs::rename(dir.path() / (std::string("case") + ext),
               dir.path() / "data" / (std::string("case") + ext));
  const struct {
    std::vector<std::string> args;
    std::string listing;
  } cases[] = {
      {{"-r:data/case", "-i:run.kpsc"}, "data/case.lst"},
      {{"-r:data/case", "-i:run.kpsc", "-od:out"}, "out/case.lst"},
      {{"-r:data/case", "-i:run.kpsc", "-od:out/"}, "out/case.lst"},
      {{"-r:./data/case", "-i:run.kpsc", "-od:."}, "case.lst"},
  };
  for (const auto& c : cases) {
    // Picks the -od argument where there is one: 2 % 3 is 2, while 2 % 2 falls back to argument 0.
    SCOPED_TRACE(c.args[2 % c.args.size()]);
    const fs::path listing = dir.path() / c.listing;
    // Two cases expect out/case.lst; without the removal the later one could pass on the listing
    // of the earlier.
    fs::remove(listing);
    const bptest::Run r = run(c.args);
    EXPECT_EQ(r.status, 0);
    const Lines l = kvtest::readlines(listing);
    ASSERT_EQ(l.size(), 27u);
    // The result name is listed without its folder, although the prefix is data/case.
    EXPECT_EQ(l[1], "1. Файл результатов.........= case");
  }
}

TEST_F(Postbatch, AListingThatCannotBeMadeIsSaidAndTheRunGoesOn) {
  write("run.kpsc", "oper = Graph\n");
  const bptest::Run r = run({"-r:case", "-i:run.kpsc", "-od:missing"});
  EXPECT_EQ(r.status, 0);
  const Lines tail{"C42 missing/case.lst", std::string(44, '-'), "C1 C11 ...", "C2 C11, time="};
  expectConsole(r.console, banner + load + tail);
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  // a script of the listing's name is read, not replaced
  const std::string script = "oper = Graph\n";
  // The default listing for this prefix is case.lst in the working folder, the very file given as
  // the script.
  write("case.lst", script);
  const bptest::Run same = run({"-r:case", "-i:case.lst"});
  EXPECT_EQ(same.status, 0);
  // This index is the line right after the loading lines, where the refused listing is reported.
  EXPECT_EQ(same.console.at(banner.size() + load.size()), "C42 case.lst");
  EXPECT_EQ(kvtest::bytesOf(dir.root() + "case.lst"), script);
}

}  // namespace
