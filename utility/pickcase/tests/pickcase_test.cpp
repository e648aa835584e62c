// pickcase run as a program on small session files, under both rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/atEncoding.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

// The session file as work/proj.kses under the Linux rules and as the file named
// c:\work\proj.kses under the Windows rules (the Linux file system takes "\" in a name).
struct Answer {
  int status;
  std::string linux_out;
  std::string win_out;
};

// Runs the program once under each rule on the same session text. The second file has backslashes
// inside a single name, so it lies in the scratch directory itself and not in work.
Answer pick(const std::string& name, const std::string& session) {
  const fs::path d = tooltest::scratch(name);
  fs::create_directories(d / "work");
  tooltest::writefile(d / "work" / "proj.kses", session);
  tooltest::writefile(d / "c:\\work\\proj.kses", session);
  const tooltest::Run r = tooltest::run("pickcase", d, {"work/proj.kses"});
  const tooltest::Run w = tooltest::run("pickcase", d, {"c:\\work\\proj.kses"}, "win");
  // Only the Linux status is returned, so the two are compared here.
  EXPECT_EQ(r.status, w.status);
  return {r.status, r.out, w.out};
}

TEST(Pickcase, ActiveEntryTable) {
  struct Case {
    const char* name;
    std::string session;
    std::string entry;
  };
  // Each row isolates one rule of the choice. In "laterstar" the last star, two, wins although the
  // starless three follows it. In "nohash" the WorkDir line holds ".k" but no "#", so case1 stays.
  // In "headers" the bracketed lines and the line that starts with "!" are skipped, and the cut at
  // "!" leaves "good.k#x ", which gives good.
  const std::vector<Case> cases = {
      {"starred", "case1.k#first\n*case2.k#blue#second\n", "case2"},
      {"laststarless", "case1.k#a\ncase3.k#b\n", "case3"},
      {"laterstar", "*one.k#a\n*two.k#b\nthree.k#c\n", "two"},
      {"blanks", "  * case2.k # text\n", "case2"},
      {"nohash", "case1.k#a\nWorkDir=c:\\other.k\n", "case1"},
      {"capitals", "CASE.K#x\n", "CASE"},
      {"lastdotk", "case1.kses#x\n", "case1"},
      {"reference", "*$(CASES)/c.k#x\n", "$(CASES)/c"},
      {"headers", "[Group]\n! *bad.k#x\n[Level 1]\ngood.k#x ! *no.k#y\n[*not.k#z]\n", "good"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, as all rows share the same expectations.
    SCOPED_TRACE(c.name);
    const Answer a = pick(c.name, c.session);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.linux_out, " work/" + c.entry + "\n");
    EXPECT_EQ(a.win_out, " k_file=c:\\work\\" + c.entry + "\n");
  }
}

// Without a delimiter in the argument the folder is empty, and the entry is printed alone.
TEST(Pickcase, SessionFileWithoutFolder) {
  const fs::path d = tooltest::scratch("bare");
  tooltest::writefile(d / "proj.kses", "case1.k#a\n");
  EXPECT_EQ(tooltest::run("pickcase", d, {"proj.kses"}).out, " case1\n");
  EXPECT_EQ(tooltest::run("pickcase", d, {"proj.kses"}, "win").out, " k_file=case1\n");
}

TEST(Pickcase, WindowsSessionFile) {
  // A session file in CP1251 gives its entry in the text of the rules.
  const Answer a = pick("cp1251", os::utf8_to_cp1251("*Расчёт.k#Синий\n"));
  // The same CP1251 input comes out as UTF-8 under the Linux rules and as CP1251 bytes under the
  // Windows rules.
  EXPECT_EQ(a.linux_out, " work/Расчёт\n");
  EXPECT_EQ(a.win_out, " k_file=c:\\work\\" + os::utf8_to_cp1251("Расчёт") + "\n");
}

TEST(Pickcase, FailuresAnswerKerror) {
  // No line here gives an entry: a header, a name without ".k", a name without "#", and a comment
  // whose star must not count.
  const Answer a = pick("noentry", "[Group]\ncase.txt#x\ncase1.k\n! *c.k#y\n");
  EXPECT_EQ(a.status, 8);
  EXPECT_EQ(a.linux_out, " _kerror\n");
  EXPECT_EQ(a.win_out, " kerror=8\n");
  const fs::path d = tooltest::scratch("args");
  tooltest::writefile(d / "proj.kses", "case1.k#a\n");
  // The valid proj.kses is in place, so the first two argument lists can fail only by their count;
  // the third names a file that does not exist.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"proj.kses", "proj.kses"},
        std::vector<std::string>{"missing.kses"}}) {
    tooltest::expectkerror("pickcase", d, args);
  }
}

}  // namespace
