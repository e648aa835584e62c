// logfilter: the rewriting of location lines, and the program on small logs.
#include "utility/logfilter/logfilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/atEncoding.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

// Calls logfilter::gfortran directly, so the console, the exit status and the deletion of the log
// play no part here.
TEST(Logfilter, LocationLines) {
  struct Case {
    std::string line;
    std::string shown;
    bool location;
  };
  // Longer than the limit on purpose: the rest "1.2: " takes 5 of the 130 characters, so 125 of
  // the 200 letters survive.
  const std::string longmessage(200, 'm');
  const std::vector<Case> cases = {
      {"In file solver.f90:125", "solver.f90:125:", true},
      {"  gfortran: In file solver.f90:125  ", "solver.f90:125:", true},
      {"solver.f90:125.10:", "solver.f90:125:10:", true},
      {"prog.f:7.3:", "prog.f:7:3:", true},
      {"Prog.F:7.3: Error", "Prog.F:7:3: Error", true},
      {"m.F08:1.2:", "m.F08:1:2:", true},
      {"old.FOR:12.1:", "old.FOR:12:1:", true},
      // ".f90:" comes before ".F90:" in the order of the patterns.
      {"a.F90:1.1: included from b.f90:2.5:", "a.F90:1.1: included from b.f90:2:5:", true},
      // A line already in the form has the full stop of its message turned.
      {"solver.f90:125:10: Error: Symbol 'x' has no IMPLICIT type.",
       "solver.f90:125:10: Error: Symbol 'x' has no IMPLICIT type:", true},
      {"solver.f90:125:10: Error: no full stop", "solver.f90:125:10: Error: no full stop", true},
      {"bad.f90:3:3:", "bad.f90:3:3:", true},
      {"Compiling a.f90: 3 warnings", "Compiling a.f90: 3 warnings", false},
      {"a.f90:", "a.f90:", false},
      {"Error: Unclassifiable statement at (1)", "Error: Unclassifiable statement at (1)", false},
      {"    5 |   x = y.", "    5 |   x = y.", false},
      {"", "", false},
      // The rest after the colon is cut to 130 characters.
      {"s.f90:1.2: " + longmessage, "s.f90:1:2: " + std::string(125, 'm'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    // Starts at 0 for each case, because gfortran sets 4 on a location and otherwise leaves result
    // alone; a value carried over would hide a missed reset.
    int result = 0;
    logfilter::gfortran(line, result, ut::OsRule::Linux);
    EXPECT_EQ(line, c.shown);
    EXPECT_EQ(result, c.location ? 4 : 0);
  }
}

// Its first line is the one location; the exit status must stay 4 although four lines without a
// location follow it.
const std::string kLog =
    "solver.f90:125.10:\n"
    "\n"
    "   x = y +\n"
    "         1\n"
    "Error: Symbol 'y' at (1) has no IMPLICIT type\n";
const std::string kShown =
    "solver.f90:125:10:\n"
    "\n"
    "   x = y +\n"
    "         1\n"
    "Error: Symbol 'y' at (1) has no IMPLICIT type\n";

// Runs the whole program on a log in a scratch directory and compares its exit status, its output
// and whether the log is still there.
TEST(Logfilter, ShowsTheLogAndDeletesIt) {
  struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> args;
    const char* file;  // the log the run reads
    bool kept;
    int status;
    std::string out;
  };
  // Near misses: "a.f90" ends its line without the colon that the patterns need, and "done." has a
  // full stop but no pattern. Both pass unchanged and the status stays 0.
  const std::string plain = "gfortran -c a.f90\ndone. 0 errors\n";
  // Exceeds the 256 characters of a log line; the 44 beyond them must vanish, not come out as a
  // second line.
  const std::string wide(300, 'w');
  const std::vector<Case> cases = {
      {"default", kLog, {}, "report.log", false, 4, kShown},
      {"plain", plain, {}, "report.log", false, 0, plain},
      {"nodelete", kLog, {"-nd"}, "report.log", true, 4, kShown},
      {"named", plain, {"other.log"}, "other.log", false, 0, plain},
      {"namednodelete", kLog, {"-nd", "first.log", "other.log"}, "other.log", true, 4, kShown},
      {"long", wide + "\n", {}, "report.log", false, 0, std::string(256, 'w') + "\n"},
      {"crlf", "a.f90:1.2:\r\nok\r\n", {}, "report.log", false, 4, "a.f90:1:2:\nok\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = tooltest::scratch(c.name);
    tooltest::writefile(d / c.file, c.log);
    const tooltest::Run r = tooltest::run("logfilter", d, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // Deletion depends on -nd alone: "plain" loses its log without holding a location, and
    // "nodelete" keeps one that holds it.
    EXPECT_EQ(fs::exists(d / c.file), c.kept);
  }
}

TEST(Logfilter, LogOfTheCompiler) {
  // gfortran writes its locations as file:line:column: already; they still count.
  const fs::path d = tooltest::scratch("gfortran");
  tooltest::writefile(d / "bad.f90", "program p\n  implicit none\n  x = 1\nend program p\n");
  const int rc =
      kvtest::spawnWait({"/usr/bin/gfortran", "-c", "bad.f90"}, kvtest::environWithout({}), d,
                        d / "report.log", d / "report.log");
  // The compilation has to fail, or there would be no error location to look for.
  ASSERT_NE(rc, 0);
  const std::string log = tooltest::readfile(d / "report.log");
  // Checks the premise first: the 13 characters are the location and its line end. With no "."
  // after the colon, gfortran must recognise the line by its digits and leave it as it is.
  ASSERT_EQ(log.substr(0, 13), "bad.f90:3:3:\n");
  const tooltest::Run r = tooltest::run("logfilter", d, {});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, log);
  EXPECT_FALSE(fs::exists(d / "report.log"));
}

// Without a log LogfilterMain returns before ft::stopcode, so the caller sees the same status 0 as
// for a log without locations.
TEST(Logfilter, MissingLogShowsNothing) {
  const fs::path d = tooltest::scratch("missing");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"nothere.log"}}) {
    const tooltest::Run r = tooltest::run("logfilter", d, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Logfilter, CyrillicLogUnderBothRules) {
  // A UTF-8 log and a CP1251 one: UTF-8 on the console under the Linux rules, code page 866
  // under the Windows rules.
  const std::string text = "Ошибка: a.f90:3.1:\n";
  const std::string oem = "\x8e\xe8\xa8\xa1\xaa\xa0: a.f90:3:1:\n";
  // Both encodings of the log must give the same output, so the expected texts do not depend on
  // which one was read.
  for (const std::string& log : {text, os::utf8_to_cp1251(text)}) {
    const fs::path d = tooltest::scratch("cyrillic");
    tooltest::writefile(d / "report.log", log);
    // -nd keeps the log for the second run below, which reads the same file.
    const tooltest::Run r = tooltest::run("logfilter", d, {"-nd"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "Ошибка: a.f90:3:1:\n");
    const tooltest::Run w = tooltest::run("logfilter", d, {}, "win");
    EXPECT_EQ(w.status, 4);
    EXPECT_EQ(w.out, oem);
  }
}

}  // namespace
