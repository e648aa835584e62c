// A statement written with AddWrappedLine reads back through TAFile as exactly its text, and
// that text written again gives the same lines: a case saved and opened again is unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gui/common/kvTextLines.h"
#include "gui/preproc/model/TAFile.h"

namespace {

using Lines = std::vector<std::string>;

class StatementMaker {
 public:
  explicit StatementMaker(unsigned seed) : gen_(seed) {}

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }

  std::string name() {
    const char* names[] = {"Init", "VAL", "Geo", "PROP", "X", "IsSteady", "zone", "EntryCalc"};
    return names[pick(8)];
  }
  // A quoted text with the characters a wrap must not cut at; parentheses only where the
  // language allows them (not in the argument before '=', as casebuild reads it).
  std::string quoted(bool parentheses = true) {
    const char* pieces[] = {"a",   "b c", "!",         ",", "/", "*",  "ж", "Вход",
                            "[x]", " ",   "d:/cases/", "&", ".", "  ", "(", ")"};
    std::string s = "\"";
    for (int k = pick(12); k >= 0; --k) s += pieces[pick(parentheses ? 16 : 14)];
    return s + "\"";
  }
  std::string number() {
    const char* numbers[] = {"0", "1.5", "-2", "1.0E-6", "273.15", "100000", "0.001"};
    return numbers[pick(7)];
  }
  std::string formula(int depth) {
    if (depth == 0 || pick(3) == 0) return pick(2) ? number() : std::string("TG");
    const char* ops[] = {"*", "/", "+", " * ", " / ", " - ", "  +  ", "**"};
    switch (pick(3)) {
      case 0:
        return std::string("(").append(formula(depth - 1)).append(")");
      case 1:
        return std::string("f(")
            .append(formula(depth - 1))
            .append(pick(2) ? ", " : ",")
            .append(formula(depth - 1))
            .append(")");
      default:
        return formula(depth - 1) + ops[pick(8)] + formula(depth - 1);
    }
  }
  std::string item() {
    switch (pick(5)) {
      case 0:
        return quoted();
      case 1:
        return number();
      case 2:
        return std::string("MyForm(").append(formula(3)).append(")");
      case 3:
        return std::string("Patch(").append(quoted()).append(",Flow,").append(number()).append(")");
      default:
        return formula(3);
    }
  }
  // The statement's text, and in comment a trailing comment (or "").
  std::string statement(std::string& comment) {
    std::string s = name();
    if (pick(2)) s.append("(").append(quoted(false)).append(")");
    s += pick(4) ? " = " : "=";
    const char* separators[] = {", ", ",", " , ", ",  "};
    for (int k = pick(8); k >= 0; --k) {
      s += item();
      if (k > 0) s += separators[pick(4)];
    }
    comment = pick(4) ? "" : " ! a note, with / and (";
    return s;
  }

 private:
  std::mt19937 gen_;
};

TEST(WrapRoundTrip, WrittenStatementsReadBackExactly) {
  StatementMaker make(2024);
  for (int k = 0; k < 3000; ++k) {
    std::string comment;
    const std::string text = make.statement(comment);
    const int width = 10 + make.pick(71);
    Lines written;
    gui::AddWrappedLine(written, text + comment, width);
    SCOPED_TRACE(
        std::string(text).append(comment).append(" at width ").append(std::to_string(width)));

    cw::TAFile file;
    file.Lines = {"[S]"};
    file.Lines.insert(file.Lines.end(), written.begin(), written.end());
    file.Lines.push_back("Next = 1");
    ASSERT_TRUE(file.FindSection("S"));
    ASSERT_TRUE(file.NextStatement());
    const std::string read = file.StmtRaw;
    ASSERT_EQ(read, text);
    EXPECT_EQ(file.ErrorText, "");
    ASSERT_TRUE(file.NextStatement());  // the statement ended where it should
    EXPECT_EQ(file.StmtRaw, "Next = 1");

    Lines again;
    gui::AddWrappedLine(again, read, width);
    if (comment.empty()) {
      EXPECT_EQ(again, written);
    } else {  // the same lines, but for the comment that reading drops
      Lines plain;
      gui::AddWrappedLine(plain, text, width);
      EXPECT_EQ(again, plain);
    }
    // The raw reading of the macro section joins the lines the same way.
    ASSERT_TRUE(file.FindSection("S"));
    ASSERT_TRUE(file.NextRawStatement());
    EXPECT_EQ(file.StmtRaw, text + comment);
  }
}

}  // namespace
