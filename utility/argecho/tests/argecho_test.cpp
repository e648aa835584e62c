// argecho run as a program: the line in the file of unit 77 and on the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(ArgechoRun, TheLineInTheFileAndOnTheConsole) {
  const fs::path dir = tooltest::scratch("argecho");
  const std::string a(100, 'a'), b(40, 'b');
  struct Case {
    std::vector<std::string> args;
    std::string line;  // in both outputs
  } cases[] = {
      {{"abc", "def"}, "abc def"},
      {{"  lead", "", "end  "},
       "  lead end"},  // leading blanks stay, an empty argument adds nothing
      {{"one two", "три"}, "one two три"},
      {{a, b}, a + " " + b.substr(0, 27)},  // joined past 128 characters: cut at 128
      {{std::string(130, 'c')}, std::string(128, 'c')},
      {{std::string(60, 'x'), repeat("я", 70)},
       std::string(60, 'x') + " " + repeat("я", 67)},  // characters, not bytes
  };
  for (const Case& c : cases) {
    const tooltest::Run r = tooltest::run("argecho", dir, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " " + c.line + "\n");
    EXPECT_EQ(tooltest::readfile(dir / "fort.77"), " >>>>" + c.line + "<<<<\n");
  }
  // no argument: one blank line, the file as it was
  tooltest::Run r = tooltest::run("argecho", dir, {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " \n");
  EXPECT_EQ(tooltest::readfile(dir / "fort.77"), " >>>>" + cases[5].line + "<<<<\n");

  // FORT77 names the file instead
  r = tooltest::run("argecho", dir, {"x"}, "", {"FORT77=" + (dir / "named.txt").string()});
  EXPECT_EQ(tooltest::readfile(dir / "named.txt"), " >>>>x<<<<\n");
  EXPECT_EQ(tooltest::readfile(dir / "fort.77"), " >>>>" + cases[5].line + "<<<<\n");

  // the Windows rules: CP1251 letters reach the console in code page 866, the file unchanged
  const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2 \xa8\xb8";  // Привет Ёё
  r = tooltest::run("argecho", dir, {cp1251}, "win");
  EXPECT_EQ(r.out, " \x8f\xe0\xa8\xa2\xa5\xe2 \xa8\xb8\n");
  EXPECT_EQ(tooltest::readfile(dir / "fort.77"), " >>>>" + cp1251 + "<<<<\n");

  // a file that cannot be written: the message, no echo
  r = tooltest::run("argecho", dir, {"x"}, "", {"FORT77=" + (dir / "no" / "f").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " *Ошибка: не удается записать файл: " + (dir / "no" / "f").string() + "\n");
}

}  // namespace
