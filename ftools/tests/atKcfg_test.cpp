/*
 * Runs kcfgsplitline over a table of lines and compares the success flag, the name and the value;
 * rejected lines must leave both strings empty.
 */
#include "ftools/atKcfg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Kcfgsplitline, LinesTable) {
  struct Case {
    std::string line;
    bool ok;
    std::string name, value;
  };
  // A := wins over an earlier =, so "opt = a := b" is divided before " b". The value keeps its
  // blanks but ends at the first # or !.
  const std::vector<Case> cases = {
      {"  sEdit := notepad.exe", true, "sEdit", " notepad.exe"},
      {"opt = a := b", true, "opt = a", " b"},
      {"a=b=c", true, "a", "b=c"},
      {"v := x#y!z", true, "v", " x"},
      {"v := x!y#z", true, "v", " x"},
      {"w = 1 ! note", true, "w", " 1 "},
      {"# a := 1", false, "", ""},
      {"! a := 1", false, "", ""},
      {"   ", false, "", ""},
      {"no divider", false, "", ""},
      {"  := value", false, "", ""},
      {"a #:= 1", false, "", ""},
      {std::string(40, 'n') + " = 1", true, std::string(32, 'n'), " 1"},
      // Under the Linux rules the name is cut after 32 whole characters.
      {std::string(16, 'a') + "яяяяяяяяяяяяяяяяяя = 1", true,
       std::string(16, 'a') + "яяяяяяяяяяяяяяяя", " 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string name, value;
    EXPECT_EQ(ft::kcfgsplitline(c.line, 32, ft::OsRule::Linux, name, value), c.ok);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(value, c.value);
  }
  std::string name, value;
  // Three bytes with a limit of 2 leave two: the Win rule counts bytes, not UTF-8 characters.
  ASSERT_TRUE(ft::kcfgsplitline("\xdf\xdf\xdf = 1", 2, ft::OsRule::Win, name, value));
  EXPECT_EQ(name, "\xdf\xdf");
}

}  // namespace
