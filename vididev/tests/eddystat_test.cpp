// The eddystat program as its users start it: console, listing and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "vididev/tests/lstest.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The left list is taken by value, so banner + usage builds a new list and leaves the fixture's
// banner unchanged for the next comparison.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// GoogleTest builds a new fixture for each test, so tests share no files. The cases looped over
// inside one test do share dir, and files left by an earlier case are still there for the next.
class Eddystat : public ::testing::Test {
 protected:
  // The program runs with dir as its working folder, so relative names in args, such as
  // -i:case.txt, refer to files made with write(). Each env entry has the form NAME=value.
  lstest::Run run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return lstest::run(install, args, dir.path(), env);
  }
  std::string write(const std::string& rel, const std::string& text) {
    return dir.write(rel, text);
  }
  lstest::Install install;
  kvtest::TempDir dir;  // the working folder of the runs
  const Lines banner = lstest::banner();
};

TEST_F(Eddystat, WithoutArgumentsTheUsage) {
  const lstest::Run r = run({});
  EXPECT_EQ(r.status, 8);
  const Lines usage{"Kvor : LES PostProcessor", banner[1],
                    " Usage: eddystat.exe -i:<script-file> [-od:<OutFolder>]"};
  EXPECT_EQ(r.console, banner + usage);
  // The comparison above takes its banner from the helper; these checks pin the helper's lines to
  // fixed text.
  EXPECT_EQ(banner[0], "Kvor: LES postprocessor. Version 3.01 (000001)");
  EXPECT_EQ(banner[1], "Release: " + ft::compilerinfo());
  EXPECT_EQ(banner[2], "Date of version: December 2023");
}

// --help and -h print the usage, messages 52 to 55, and end with 0 before anything else: no
// banner, no script looked for, no file written.
TEST_F(Eddystat, HelpPrintsTheUsageAndEndsWith0) {
  // In the third case the help switch follows a script name that does not exist, and must still
  // win over it.
  for (const Lines& args : {Lines{"--help"}, Lines{"-h"}, Lines{"-i:nothere.txt", "-h"}}) {
    SCOPED_TRACE(args[0]);
    const lstest::Run r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, (Lines{"C52", "C53", "C54", "C55"}));
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST_F(Eddystat, CommandLineErrors) {
  // The file is there for its folder: out must exist so that -i:out names a folder and not a
  // missing path.
  write("out/keep.txt", "");
  struct Case {
    std::vector<std::string> args;
    std::string last;
  };
  const Case cases[] = {
      {{"-od:out"}, "Error: C3 -i:<Script-file>"},
      {{"-I"}, "Error: C5"},
      {{"-i:nothere.txt"}, "Error: C5 nothere.txt"},
      {{"-i:out"}, "Error: C5 out"},                                   // a folder is no script
      {{"-i:case.txt", "-od:missing"}, "Error: C2 missing/case.lst"},  // the folder is not made
  };
  // The last case needs an existing script, so that the missing output folder is the only thing
  // wrong with it.
  write("case.txt", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const lstest::Run r = run(c.args);
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.console, banner + Lines{c.last});
  }
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  // A script that would be its own listing is kept.
  write("out/run.lst", "oper = KRS\n");
  // The listing takes the script's stem and goes to the -od folder: out/run.lst with -od:out gives
  // out/run.lst again, the script itself.
  const lstest::Run r = run({"-i:out/run.lst", "-od:out"});
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.console, banner + Lines{"Error: C2 out/run.lst"});
  // Comparing the bytes shows that the script was not emptied by being opened as the listing
  // before the error.
  EXPECT_EQ(kvtest::bytesOf(dir.root() + "out/run.lst"), "oper = KRS\n");
}

TEST_F(Eddystat, WithoutCatalogue) {
  kvtest::TempDir empty;
  // case.txt is not written here, yet the error expected is the catalogue's, without a banner: the
  // catalogue is needed before either the banner or the script.
  const lstest::Run r = run({"-i:case.txt"}, {"KVOR7QT=" + empty.str()});
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(
      r.console,
      (Lines{"VIDIdev Error: Not found (or corrupt) " + empty.root() + "languages/message_ru.k",
             "Looked for " + empty.root() +
                 "languages/message_ru.k (install folder from KVOR7QT=" + empty.str() + ")"}));
}

TEST_F(Eddystat, TheListingIsNamedAfterTheScript) {
  write("out/.keep", "");
  struct Case {
    std::vector<std::string> args;
    std::string script, listing;
  };
  // The listing drops the script's folder and only its last extension: v1.2/run.a.b gives
  // run.a.lst. A dot in a folder name does not count, so v1.2/plain gives plain.lst. The spelling
  // is that of the command line, hence CASE.lst for case.txt.
  const Case cases[] = {
      {{"-i:\"my dir/run.txt\""}, "my dir/run.txt", "run.lst"},
      {{"-i:case.txt", "-od:out"}, "case.txt", "out/case.lst"},
      {{"-i:case.txt", "-OD:out/"}, "case.txt", "out/case.lst"},
      {{"-i:./tests/case.txt"}, "tests/case.txt", "case.lst"},
      {{"-i:case"}, "case", "case.lst"},
      {{"-i:v1.2/run.a.b"}, "v1.2/run.a.b", "run.a.lst"},
      {{"-i:v1.2/plain"}, "v1.2/plain", "plain.lst"},
      {{"-i:CASE.TXT"}, "case.txt", "CASE.lst"},  // found by its name in another letter case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    write(c.script, "");  // an empty script: the banner only
    const fs::path listing = dir.path() / c.listing;
    // Some cases share a listing name, such as out/case.lst, so a file left by the previous run
    // could pass for this one's. Removing a file that does not exist is no error.
    fs::remove(listing);
    const lstest::Run r = run(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, banner);
    EXPECT_EQ(kvtest::readlines(listing), banner);
  }
}

TEST_F(Eddystat, BlocksAreFramedByStageLines) {
  write("case.txt",
        "Lines before a block are skipped\n"
        "oper = timevalues\n"
        "  PlotFontSize = 12\n"
        "  Spectrum(U)\n"
        "OPER = krs\n"
        "oper = Patch2D ! a comment\n"
        "oper = TimeValues\n");
  const lstest::Run r = run({"-i:case.txt"});
  EXPECT_EQ(r.status, 0);
  const std::string dashes(44, '-');
  // Three lines for each of the four blocks: dashes, start, end. Block names match in any letter
  // case, and the text after ! is dropped.
  const Lines frame = {dashes,           "C11 C3 ...",     "C12 C3, time=", dashes,
                       "C11 C32 ...",    "C12 C32, time=", dashes,          "C11 C42 ...",
                       "C12 C42, time=", dashes,           "C11 C3 ...",    "C12 C3, time="};
  // This must stop the test on a mismatch, because the loop below indexes the console by the size
  // of frame.
  ASSERT_EQ(r.console.size(), banner.size() + frame.size());
  const std::regex time(R"(\d{3}\.\d{2}\.\d{2}:\d{3})");
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::string& got = r.console[banner.size() + i];
    if (frame[i].ends_with("time=")) {
      // An assertion again, since substr below throws when the line is shorter than the expected
      // start.
      ASSERT_TRUE(got.starts_with(frame[i])) << got;
      EXPECT_TRUE(std::regex_match(got.substr(frame[i].size()), time)) << got;
    } else {
      EXPECT_EQ(got, frame[i]);
    }
  }
  // Stage lines go to the console only; these blocks add nothing to the listing.
  EXPECT_EQ(kvtest::readlines(dir.path() / "case.lst"), banner);
}

// A TimeValues block as a user runs it: the table's report and the entries of its statistics
// in the listing, their tables in the output folder, a graph shown for each; a statistic that
// cannot be formed stops the run at its line with exit code 8.
TEST_F(Eddystat, TimeValuesStatisticsOfATable) {
  std::string table = "Time U\n";
  // Both ends are included, giving the 65 points expected in the listing. U repeats 0, 1, 0, -1,
  // which gives the minimum of -1.
  for (int i = 0; i <= 64; ++i)
    table += std::to_string(0.25 * i) + " " +
             std::to_string(i % 4 == 1   ? 1
                            : i % 4 == 3 ? -1
                                         : 0) +
             "\n";
  write("probe.dat", table);
  write("out/.keep", "");
  write("case.txt",
        "oper = TimeValues\nPrefixOutFiles = run_\nIsOUT = T\nFile(probe.dat)\nPDF(U, 3)\n"
        "SPECTRA(U)\n");
  const std::string log = dir.root() + "kvrecord.log";
  lstest::Run r = run({"-i:case.txt", "-od:out"}, {"KVRECORD_LOG=" + log});
  EXPECT_EQ(r.status, 0);
  const Lines l = kvtest::readlines(dir.path() / "out" / "case.lst");
  // Whole lines are compared, so the padding counts, but their order is not checked.
  for (const std::string& want :
       {std::string(" ===    C13"),
        std::string(" 2. No. of Point......................= " + std::string(8, ' ') + "65"),
        std::string(" ---    C18"),
        std::string(" 4. Min. Value.....................=   -1.0000    "),
        std::string(" ---    C22"),
        std::string(" 6. NoFreqData.....................= " + std::string(11, ' ') + "33")})
    EXPECT_NE(std::find(l.begin(), l.end(), want), l.end()) << want;
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "run_-pdf-U.dat"));
  EXPECT_TRUE(fs::exists(dir.path() / "out" / "run_-spectrum-U.dat"));
  // One record for each statistic, PDF and SPECTRA.
  EXPECT_EQ(kvtest::readKvRecords(log).size(), 2u);

  write("case.txt", "oper = TimeValues\nIsPLOT = F\nFile(probe.dat)\n\nPDF(U, 1)\n");
  r = run({"-i:case.txt"});
  EXPECT_EQ(r.status, 8);
  ASSERT_FALSE(r.console.empty());
  EXPECT_EQ(r.console.back(), "Error (5): C70 1");
}

TEST_F(Eddystat, ScriptErrorsStopAtTheirLine) {
  struct Case {
    std::string script;
    std::string last;
  };
  const Case cases[] = {
      {"oper = Statistics\n", "Error (1): C4: Statistics"},
      {"! comment\n\noper = TimeValues\n  Name\n", "Error (4): C6"},
      {"oper = KRS\nTitle = \"a, b ! c\", 2\n  Name)x(\n", "Error (3): C6"},
      {"oper = TimeValues\nIsPLOT = 1\n", "Error (2): C7"},
      {"oper = PATCH2D\nPlotFontSize = 12.5\n", "Error (2): C8"},
      {"oper = TimeValues\n\nFracPoints = 1.5d0\n", "Error (3): C9"},
      {"oper = TimeValues\noper = KRS\n\n! end\noper =\n", "Error (5): C4:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    write("case.txt", c.script);
    const lstest::Run r = run({"-i:case.txt"});
    EXPECT_EQ(r.status, 8);
    ASSERT_FALSE(r.console.empty());
    // Only the last line is compared, as the banner and any stage lines come before it.
    EXPECT_EQ(r.console.back(), c.last);
    // What was written stays: the listing holds the banner.
    EXPECT_EQ(kvtest::readlines(dir.path() / "case.lst"), banner);
  }
}

}  // namespace
