// validmerge run as a program on small K-files, and the validation loop of the heated cavity:
// reference values of one run merged into the case, which a second run then agrees with.
#include "utility/validmerge/validmerge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

// The second line ends in two blanks that the expected copies below lack, because nextline trims
// the reference lines just as it trims those of the K-file.
const std::string kInfo = "R(\"valid.PF\")= 1.25000E-03\nR(\"valid.UGX\")= 2.50000E-04  \n";

// The program runs inside the temporary folder, so bare file names in the arguments and
// validinfo.txt itself are looked up there.
tooltest::Run validmerge(const kvtest::TempDir& t, std::vector<std::string> args) {
  return tooltest::run("validmerge", t.path(), std::move(args));
}

// Whole contents are compared, so a leftover trailing blank or a missing line end fails the test.
std::string read(const kvtest::TempDir& t, const std::string& name) {
  return kvtest::bytesOf(t.str() + "/" + name);
}

// The input holds a line for each rule of the copy: a reference value before the header, a header
// in capitals with text after it, an old block, and a line longer than the limit. The second run
// takes the first run's output as input and must give the same bytes, which shows that blocks
// replace one another instead of piling up.
TEST(Validmerge, PutsOneDatedBlockAfterTheHeaderHoweverOftenItRuns) {
  kvtest::TempDir t;
  const std::string longline = "! " + std::string(300, 'x');
  t.write("validinfo.txt", kInfo);
  t.write("a.k",
          "[Main]   \nR(\"valid.PF\")= 9 ! before the section: kept\n[SPECIAL DATA] data\n"
          "R(\"CorrEpsStopLES\") = 0.01\n!----- Base data added =01.01.2020\n"
          "r ( \"valid.TG\")= 3 ! not the statement's start: kept\n"
          "  r(\"VALID.TG\")= 3\n! a comment in the old block\n!----- Base data finish -----\n" +
              longline + "\n[Solver]\nI(\"valid.count\") = 2\n");
  ASSERT_EQ(validmerge(t, {"a.k", "b.k"}).out, "");
  const std::string marker = validmerge::addedmarker();
  EXPECT_TRUE(
      std::regex_match(marker, std::regex(R"(!----- Base data added =\d\d\.\d\d\.20\d\d)")));
  // The 24 characters of kAddedMarker and the 10 of DD.MM.YYYY.
  EXPECT_EQ(marker.size(), 34u);
  // Past the header the two old markers and the indented r("VALID.TG") are gone. The comment that
  // stood between the markers stays, since testoper judges lines one by one and not the block as a
  // whole. I("valid.count") stays because it is no R statement, and the long line of 302
  // characters ends at 256.
  const std::string merged =
      "[Main]\nR(\"valid.PF\")= 9 ! before the section: kept\n[SPECIAL DATA] data\n" + marker +
      "\nR(\"valid.PF\")= 1.25000E-03\nR(\"valid.UGX\")= 2.50000E-04\n"
      "!----- Base data finish -----\nR(\"CorrEpsStopLES\") = 0.01\n"
      "r ( \"valid.TG\")= 3 ! not the statement's start: kept\n! a comment in the old block\n" +
      longline.substr(0, 256) + "\n[Solver]\nI(\"valid.count\") = 2\n";
  EXPECT_EQ(read(t, "b.k"), merged);
  // merged again (into its own file through another name too): the same one block
  const tooltest::Run again = validmerge(t, {"b.k", "c.k"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(read(t, "c.k"), merged);
  // The exact list of names also shows that the replaced output leaves no helper file behind.
  EXPECT_EQ(tooltest::names(t.path()),
            (std::vector<std::string>{"a.k", "b.k", "c.k", "validinfo.txt"}));
}

TEST(Validmerge, HeaderInAnyCaseAndAnEmptyReferenceFile) {
  kvtest::TempDir t;
  t.write("validinfo.txt", "");
  t.write("a.k", "[Special]\nR(\"valid.PF\")= 1\n");
  const tooltest::Run r = validmerge(t, {"a.k", "b.k"});
  EXPECT_EQ(r.status, 0);
  // The old R("valid.PF") is dropped although nothing takes its place: an empty validinfo.txt
  // still gives a block, made of the two markers alone. The short header "[Special]" suffices
  // because only its first eight characters are compared.
  EXPECT_EQ(read(t, "b.k"), "[Special]\n" + validmerge::addedmarker() + "\n" +
                                std::string(validmerge::kFinishMarker) + "\n");
}

// Every refusal must give status 1, its exact message and an untouched b.k. The missing header is
// the hardest case, since it is noticed only after the whole input has been copied to the
// replacement.
TEST(Validmerge, RefusesWithoutWritingAnything) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string kfile;  // a.k
    bool info;          // validinfo.txt present
    std::string out;
  };
  const std::string files = " *Error validmerge: Input/Output files\n";
  const std::string usage = " *Error validmerge: Command line = myKCOPY K-in K-out\n";
  const Case cases[] = {
      {"the input as output", {"a.k", "a.k"}, "[Special Data]\n", true, files},
      {"the input as output by another name", {"a.k", "./link.k"}, "[Special Data]\n", true, files},
      {"no header",
       {"a.k", "b.k"},
       "[Main]\n [Special Data] not in column 1\n",
       true,
       " *Error validmerge: Not found section [Special Data] in a.k\n"},
      {"no validinfo.txt", {"a.k", "b.k"}, "[Special Data]\n", false, files},
      {"no input", {"none.k", "b.k"}, "", true, files},
      {"one argument", {"a.k"}, "[Special Data]\n", true, usage},
      {"three arguments", {"a.k", "b.k", "c.k"}, "[Special Data]\n", true, usage},
  };
  for (const Case& c : cases) {
    kvtest::TempDir t;
    // An empty kfile means that a.k is not created; link.k then points at nothing, and the later
    // read of a.k is expected to give an empty text.
    if (!c.kfile.empty()) t.write("a.k", c.kfile);
    if (c.info) t.write("validinfo.txt", kInfo);
    t.write("b.k", "the earlier output\n");
    // Gives the input a second name, which a plain comparison of the two arguments would not
    // recognise.
    fs::create_symlink("a.k", t.path() / "link.k");
    // Taken after the set-up and before the run, so a new or vanished file shows as a difference.
    const auto before = tooltest::names(t.path());
    const tooltest::Run r = validmerge(t, c.args);
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(read(t, "a.k"), c.kfile) << c.what;
    EXPECT_EQ(read(t, "b.k"), "the earlier output\n") << c.what;
    EXPECT_EQ(tooltest::names(t.path()), before) << c.what;
  }
}

// The heated cavity, coarse and a few sweeps: the reference values of a run with -rep:getvalid
// merged into the case; the case compiled again and run with -rep:valid agrees with them.
TEST(Validmerge, ValidationLoopOfTheHeatedCavity) {
  kvtest::TempDir t;
  std::string text;
  for (const std::string& l :
       kvtest::readlines(fs::path(KV_TESTDATA) / "../examples/heatcav/heatcav.k"))
    text += (l == "N = 40" ? "N = 10" : l.starts_with("MaxSweep") ? "MaxSweep = 10" : l) + "\n";
  t.write("heatcav.k", text);
  fs::create_directories(t.path() / "exezz");
  const auto run = [&](const std::string& program, const std::vector<std::string>& args) {
    return tooltest::run(program, t.path(), args);
  };
  tooltest::Run r = run("casebuild", {"heatcav.k", "-nologo", "-nogenf90"});
  // The test expects status 2 from casebuild here, while the solver and the merge must end with 0.
  ASSERT_EQ(r.status, 2) << r.out;
  r = run("hydrocore", {"heatcav.kid", "-rep:getvalid"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> refs = kvtest::readlines(t.path() / "validinfo.txt");
  // The fixed offsets used on the merged file below rest on this count.
  ASSERT_EQ(refs.size(), 4u);  // PF, UGX, UGY, TG
  r = run("validmerge", {"heatcav.k", "merged.k"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> merged = kvtest::readlines(t.path() / "merged.k");
  const auto header = std::find(merged.begin(), merged.end(), "[Special Data]");
  ASSERT_NE(header, merged.end());
  EXPECT_EQ(*(header + 1), validmerge::addedmarker());
  // Counted from the header: 1 is the dated marker, 2 to 5 the four reference lines in their
  // order, 6 the closing marker.
  EXPECT_EQ(std::vector<std::string>(header + 2, header + 6), refs);
  EXPECT_EQ(*(header + 6), validmerge::kFinishMarker);
  r = run("casebuild", {"merged.k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.status, 2) << r.out;
  // The solver is given heatcav.kid again although the compiled input is now merged.k, so the test
  // counts on casebuild putting the new case under that same name.
  r = run("hydrocore", {"heatcav.kid", "-rep:valid"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> v = kvtest::readlines(t.path() / "validate.txt");
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.back(), "   >Validation = OK!");
}

}  // namespace
