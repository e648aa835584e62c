#include "gui/common/kvTextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(TextLines, QuoteAwareSearch) {
  struct Case {
    char ch;
    std::string s;
    int first, last;
  };
  const Case cases[] = {
      {'!', R"(A = "x!y" ! z !)", 11, 15},  // the '!' between quotes is passed over
      {'=', R"(Key("a=b") = 1)", 12, 12},
      {'.', R"(a.b."c.d")", 2, 4},
      {',', R"("a,b")", 0, 0},
      {'!', "", 0, 0},
      {'"', R"(a"b"c)", 4, 4},  // every quote flips the state before it is compared
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gui::PosOutsideQuotes(c.ch, c.s), c.first) << c.s;
    EXPECT_EQ(gui::LastPosOutsideQuotes(c.ch, c.s), c.last) << c.s;
  }
}

TEST(TextLines, SplitAssignment) {
  struct Case {
    std::string line;
    int result;
    std::string name, value;
    int pos;
  };
  const std::string longValue(300, 'x');
  std::string cyrillic;
  for (int k = 0; k < 300; ++k) cyrillic += "ж";
  const Case cases[] = {
      {R"(Name = "a b" ! note)", 0, "Name", "a b", 8},
      {"! whole comment", 1, "-", "-", -1},
      {"   ", 1, "-", "-", -1},
      {"   ! indented comment", 1, "-", "-", -1},
      {"= 5", 2, "", "-", -1},  // the name found empty
      {"Key", 2, "-", "-", -1},
      {"Key ! = 5", 2, "-", "-", -1},  // the '=' in the comment does not count
      {R"(A = "x=y")", 0, "A", "x=y", 5},
      {"\tH = L**2 + 1\t", 0, "H", "L**2 + 1", 5},
      {"Name = ", 0, "Name", "", -1},  // an empty value leaves the position
      // The position is the value's own place, not where its text first occurs.
      {"X1 = 1", 0, "X1", "1", 5},
      {"aa = a", 0, "aa", "a", 5},
      // At most 255 characters after the '=', its blank included, then trimmed.
      {"V = " + longValue, 0, "V", std::string(254, 'x'), 4},
      {"V = " + cyrillic, 0, "V", cyrillic.substr(0, 2 * 254), 4},
  };
  for (const Case& c : cases) {
    std::string name = "-", value = "-";
    int pos = -1;
    EXPECT_EQ(gui::SplitAssignment(c.line, name, value, pos), c.result) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(value, c.value) << c.line;
    EXPECT_EQ(pos, c.pos) << c.line;
  }
}

TEST(TextLines, AddWrappedLine) {
  const std::string path = "\"" + std::string(40, 'd') + "/" + std::string(57, 'f') + "\"";
  const std::string token(100, 'A');
  // A blank-free call of 120 characters.
  std::string patch = R"(Patch("a",Flow)";
  while (patch.size() < 119) patch += ",1.25";
  patch += ")";
  ASSERT_EQ(patch.size(), 120u);
  struct Case {
    int width;
    std::string line;
    Lines expected;
  };
  const Case cases[] = {
      {10, "ABC = 1, 2, 3, 4, 5", {"ABC = 1,  &", "2, 3, 4, 5"}},
      {10, "short", {"short"}},
      {10, " zone(1,2)", {" zone(1,2)"}},  // within the width: unchanged, its blank kept
      {10, "! a comment longer than the width", {"! a comment longer than the width"}},
      {10, "             ", {"             "}},  // blank: as it is
      // A quoted text is never cut, slashes and all.
      {80, "Geo = " + path, {"Geo =  &", path}},
      // A token is kept whole, even without a place after it.
      {80, "X = " + token, {"X =  &", token}},
      {10, token, {token}},
      // Cut after the last comma within the width; blank-free lines are cut only there.
      {80, patch, {patch.substr(0, 80) + " &", patch.substr(80)}},
      // The comment is not cut into, nor is a line begun with it.
      {20,
       "Name = 1, 2, 3 ! a long note, with commas",
       {"Name = 1, 2,  &", "3 ! a long note, with commas"}},
      // No line begins with '[' (it would be a section header).
      {8, "A = 1, [x], 2", {"A =  &", "1, [x],  &", "2"}},
      // Widths count characters.
      {10, "А = бв, гд, еж", {"А = бв,  &", "гд, еж"}},
      // With no place within the width, the first one after it.
      {5, "ABCDEFGH(1)", {"ABCDEFGH( &", "1)"}},
      {5, "f(a*b/c)", {"f(a* &", "b/c)"}},
  };
  for (const Case& c : cases) {
    Lines out = {"before"};
    gui::AddWrappedLine(out, c.line, c.width);
    Lines expected = c.expected;
    expected.insert(expected.begin(), "before");
    EXPECT_EQ(out, expected) << c.line << " at " << c.width;
  }
  EXPECT_EQ(patch[79], ',');
}

TEST(TextLines, ContinuesDirectly) {
  struct Case {
    std::string text;
    bool direct;
  };
  const Case cases[] = {
      {"A = 1, ", true},    {"A = 1,", true},     {"f(", true},     {"a*", true},
      {"a/", true},         {"g(a)", true},       {"A = 1", false}, {"A = \"a,", false},
      {"A = \"a\",", true}, {"A = \"a b ", true}, {"", false},      {"x+", false},
  };
  for (const Case& c : cases) EXPECT_EQ(gui::ContinuesDirectly(c.text), c.direct) << c.text;
}

TEST(TextLines, WrapTextLinesAndJoinTrimmedLines) {
  Lines out;
  gui::WrapTextLines(out, "a+b-c*d", 3);
  EXPECT_EQ(out, (Lines{"a+", "b-", "c*d"}));  // no marker
  std::string joined = "old";
  gui::JoinTrimmedLines(joined, out);
  EXPECT_EQ(joined, "a+b-c*d");

  out.clear();
  gui::WrapTextLines(out, "MyTable(X, 0, 20, 0.2, 40)", 10);
  EXPECT_EQ(out, (Lines{"MyTable(", "X, 0, 20, ", "0.2, 40)"}));
  gui::JoinTrimmedLines(joined, out);  // the blank a line ends in is trimmed away with it
  EXPECT_EQ(joined, "MyTable(X, 0, 20,0.2, 40)");

  gui::JoinTrimmedLines(joined, {"  a ", "b", " c"});
  EXPECT_EQ(joined, "abc");
  gui::JoinTrimmedLines(joined, {});
  EXPECT_EQ(joined, "");
}

}  // namespace
