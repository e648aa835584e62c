// cfgquery run as a program: its result lines under both rules and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/atEncoding.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::string file;               // kvor.kcfg beside the run
  std::vector<std::string> args;  // besides -f:kvor.kcfg
  std::string linux_out;
  std::string win_out;
  std::vector<std::string> env = {};
};

void runcases(const std::vector<Case>& cases, int status) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = tooltest::scratch(c.name);
    tooltest::writefile(d / "kvor.kcfg", c.file);
    std::vector<std::string> args = c.args;
    args.push_back("-f:kvor.kcfg");
    for (const char* rules : {"", "win"}) {
      SCOPED_TRACE(rules);
      const tooltest::Run r = tooltest::run("cfgquery", d, args, rules, c.env);
      EXPECT_EQ(r.status, status);
      EXPECT_EQ(r.out, rules[0] ? c.win_out : c.linux_out);
    }
  }
}

TEST(Cfgquery, ResultLines) {
  const std::string longvalue(130, 'v');
  runcases(
      {
          {"plain", "sEdit := notepad.exe\n", {"sEdit"}, " notepad.exe\n", " sEdit=notepad.exe\n"},
          {"lettercase",
           "sEdit := notepad.exe\n",
           {"SEDIT"},
           " notepad.exe\n",
           " SEDIT=notepad.exe\n"},
          {"blank",
           "sp = my editor.exe\n",
           {"sp"},
           " \"my editor.exe\"\n",
           " sp=\"my editor.exe\"\n"},
          {"divider",
           "cmd := a=b\nopt = a := b\n",
           {"cmd", "opt", "opt = a"},
           " a=b\n _blank\n b\n",
           " cmd=a=b\n opt=_blank\n opt = a=b\n"},
          {"comments",
           "a := x#y\nb := p!q\n#c := 1\n!d := 2\ne := m # n ! o\n  # f := 3\n",
           {"a", "b", "c", "d", "e", "f"},
           " x\n p\n _blank\n _blank\n m\n _blank\n",
           " a=x\n b=p\n c=_blank\n d=_blank\n e=m\n f=_blank\n"},
          // A name defined further down is not known yet: the environment gives the value.
          {"laterfromenv",
           "first := $(SECOND)/a\nsecond := file\nthird := $(second)/b\n",
           {"first", "third"},
           " fromenv/a\n file/b\n",
           " first=fromenv/a\n third=file/b\n",
           {"SECOND=fromenv"}},
          {"twice", "k := one\nK = two\n", {"k"}, " two\n", " k=two\n"},
          {"empty", "e :=\nf := x\n", {"e", "f"}, " \n x\n", " e=\n f=x\n"},
          {"onlyfile", "e := x\n", {}, "", ""},
          {"unclosed", "a := $(open\n", {"a"}, " $(open\n", " a=$(open\n"},
          // The reference produced by a replacement is expanded too; the value holds 128
          // characters, its leading blank among them.
          {"rescan",
           "inner := $(\nref := $(inner)outer)\nlong := " + longvalue + "\n",
           {"ref", "long"},
           " never\n " + std::string(127, 'v') + "\n",
           " ref=never\n long=" + std::string(127, 'v') + "\n",
           {"outer=never"}},
          // An environment variable that names itself ends after 64 replacements.
          {"selfnaming",
           "a := $(LOOP)\n",
           {"a"},
           " $(LOOP)" + std::string(64, 'x') + "\n",
           " a=$(LOOP)" + std::string(64, 'x') + "\n",
           {"LOOP=$(LOOP)x"}},
      },
      0);
}

TEST(Cfgquery, FailuresAnswerKerror) {
  runcases(
      {{"commentsonly", "# nothing\n! here\n\nno divider\n", {"a"}, " _kerror\n", " kerror=8\n"},
       {"emptyfile", "", {"a"}, " _kerror\n", " kerror=8\n"}},
      8);
  const fs::path d = tooltest::scratch("failures");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "-f:missing.kcfg"}}) {
    tooltest::expectkerror("cfgquery", d, args);
  }
}

TEST(Cfgquery, StagedConfigurationExpandsTheInstallFolder) {
  // The tests' KVOR7QT is the staged tree with a trailing "/".
  const fs::path d = tooltest::scratch("staged");
  const tooltest::Run r = tooltest::run("cfgquery", d, {"rFComp", "sNotDefined"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(" ").append(KV_STAGE).append("//bin/casebuild\n _blank\n"));
}

TEST(Cfgquery, WindowsFileOfCyrillicNames) {
  // A file that is not UTF-8 is read as CP1251: names fold without regard to letter case, and
  // values come out in the text of the rules.
  const fs::path d = tooltest::scratch("cp1251");
  tooltest::writefile(d / "kvor.kcfg", os::utf8_to_cp1251("Редактор := Блокнот\n"));
  const tooltest::Run r = tooltest::run("cfgquery", d, {"редактор", "-f:kvor.kcfg"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " Блокнот\n");
  const tooltest::Run w =
      tooltest::run("cfgquery", d, {os::utf8_to_cp1251("РЕДАКТОР"), "-f:kvor.kcfg"}, "win");
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.out, os::utf8_to_cp1251(" РЕДАКТОР=Блокнот\n"));
}

}  // namespace
