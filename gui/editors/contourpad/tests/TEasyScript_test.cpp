/*
 * Drives the contour script reader on lines held in memory and on files in a temporary folder.
 * Next moves through Lines and leaves the statement's name, arguments, line position and error
 * text in public fields of the reader. GetInt and GetReal then convert arguments of the statement
 * last read, so a test sets the lines, calls Next and only then looks at the fields or converts.
 * Loading and saving are checked down to encoding, line ends and the remembered file name.
 */
#include "gui/editors/contourpad/TEasyScript.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

using contourpad::TEasyScript;
using Lines = std::vector<std::string>;

// Tells a malformed statement from the end of the text: Next returns false for both, but leaves
// the error text empty at the end.
constexpr const char* kBadStructure = "Неверная структура оператора !";

// One call of Next on the lines: what it returns and leaves.
struct Statement {
  Lines lines;
  bool ok;
  std::string name;
  Lines args;
  int curLine;
  std::string error = {};
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Builds the text "1, 2, ..., n" and the arguments expected from it. The blank after a comma stays
// with the argument, so Numbers(2) returns "1, 2", then "1" and " 2".
Lines Numbers(int n) {
  std::string line;
  Lines args;
  for (int i = 1; i <= n; ++i) {
    line += (i > 1 ? ", " : "") + std::to_string(i);
    // Args has the slots 0 to kMaxArg. Numbers beyond them still go into the line but are not
    // expected back, which checks that surplus arguments are dropped.
    if (i <= TEasyScript::kMaxArg + 1) args.push_back((i > 1 ? " " : "") + std::to_string(i));
  }
  args.insert(args.begin(), line);  // the line first, then the arguments stored
  return args;
}

// A quote counts only as the first character of an argument: "a, b" in quotes stays whole, but
// after a blank the quotes are kept as text. Empty arguments disappear, so a,,b has two and b gets
// index 1. An empty line is passed over, unlike a line made of blanks.
TEST(ContourpadReader, StatementForms) {
  const Lines forty = Numbers(40);
  // Both exceed the limit of 255. The second shows that the limit counts characters, not bytes,
  // since ж takes two bytes in UTF-8.
  const std::string longValue = Repeat("1", 300), longCyrillic = Repeat("ж", 300);
  for (const Statement& c : {
           Statement{{"XMAX = 100 ! width"}, true, "XMAX", {"100"}, 1},
           Statement{{"xmax=100"}, true, "XMAX", {"100"}, 1},
           Statement{
               {"FUNX(SIN(X)*2, 0, 10, 20)"}, true, "FUNX", {"SIN(X)*2", " 0", " 10", " 20"}, 1},
           Statement{{"(12.50,30.00)"}, true, "", {"12.50", "30.00"}, 1},
           Statement{{"10, 20"}, true, "", {"10", " 20"}, 1},
           // the pieces join with a blank
           Statement{{"FUNX(X, 0, &", "10, 20)"}, true, "FUNX", {"X", " 0", "  10", " 20"}, 2},
           Statement{{"funx(X, &  ! the rest below", "", "0, 1, 2)"},
                     true,
                     "FUNX",
                     {"X", "  0", " 1", " 2"},
                     3},
           // "&" followed by blanks continues nothing
           Statement{{"1, &  ", "2, 3"}, true, "", {"1", " &"}, 1},
           Statement{{"FUNX(X, 0, 10, 20"}, false, "", {}, 1, kBadStructure},
           Statement{{"FUNX(X, &", "0, 10", "5, 5"}, false, "", {}, 2, kBadStructure},
           Statement{{"F)X(1"}, false, "", {}, 1, kBadStructure},
           // a blank line is a statement; a comment line is none
           Statement{{"   "}, true, "", {}, 1},
           Statement{{"! only a comment", "", "  ! another", "1, 2"}, true, "", {"1", " 2"}, 4},
           Statement{{"\"a, b\", c"}, true, "", {"a, b", " c"}, 1},
           Statement{{"a,,b"}, true, "", {"a", "b"}, 1},
           Statement{{",a,\"b\"c,d\"e"}, true, "", {"a", "b", "c", "d\"e"}, 1},
           Statement{{"a, \"b\""}, true, "", {"a", " \"b\""}, 1},
           Statement{{"T = \"x ! y\" ! z"}, true, "T", {"x ! y"}, 1},
           Statement{{"\"(\",\"=\""}, true, "", {"(", "="}, 1},
           Statement{{"A(1) = 2"}, true, "A(1)", {"2"}, 1},
           Statement{{"ЖX = 1"}, true, "ЖX", {"1"}, 1},  // ASCII letters only upper-cased
           Statement{{"V=" + longValue}, true, "V", {longValue.substr(0, 255)}, 1},
           // the blank after "=" is one of the 255 characters kept
           Statement{{"V = " + longCyrillic}, true, "V", {Repeat("ж", 254)}, 1},
           Statement{{forty[0]}, true, "", Lines(forty.begin() + 1, forty.end()), 1},
           Statement{{}, false, "", {}, 0}, Statement{{"", "! nothing"}, false, "", {}, 2},
           Statement{{"1, &"}, false, "", {}, 1},  // the text ends inside the statement
       }) {
    SCOPED_TRACE(c.lines.empty() ? std::string("(none)") : c.lines[0]);
    TEasyScript s;
    s.SetLines(c.lines);
    // Stale text on purpose: Next must clear it even when the statement is good or the text has
    // ended.
    s.ErrorText = "earlier";
    EXPECT_EQ(s.Next(), c.ok);
    EXPECT_EQ(s.StmtName, c.name);
    EXPECT_EQ(s.ArgCount, static_cast<int>(c.args.size()));
    // Runs over the whole array, not just ArgCount entries, because slots without an argument must
    // read as empty.
    for (int i = 0; i <= TEasyScript::kMaxArg; ++i)
      EXPECT_EQ(s.Args[i], i < static_cast<int>(c.args.size()) ? c.args[i] : "") << i;
    EXPECT_EQ(s.CurLine, c.curLine);
    EXPECT_EQ(s.ErrorText, c.error);
  }
}

// Statement after statement; a bad one is passed over, Reset starts again.
TEST(ContourpadReader, NextAfterABadStatementAndReset) {
  TEasyScript s;
  s.SetLines({"XMAX=1", "FUNX(X, &", "0, 10", "5, 5", "! end"});
  ASSERT_TRUE(s.Next());
  EXPECT_EQ(s.StmtName, "XMAX");
  EXPECT_FALSE(s.Next());
  EXPECT_EQ(s.ErrorText, kBadStructure);
  EXPECT_EQ(s.CurLine, 3);
  ASSERT_TRUE(s.Next());
  EXPECT_EQ(s.ErrorText, "");
  EXPECT_EQ(s.StmtName, "");
  EXPECT_EQ(s.Args[1], " 5");
  EXPECT_EQ(s.CurLine, 4);
  // Only a comment is left, so this is the end of the text and not an error.
  EXPECT_FALSE(s.Next());
  EXPECT_EQ(s.ErrorText, "");
  s.Reset();
  ASSERT_TRUE(s.Next());
  EXPECT_EQ(s.StmtName, "XMAX");
  Lines back;
  s.GetLines(back);
  EXPECT_EQ(back, s.Lines);
}

// Each argument i through the conversion: whether it converts, to what, and the error text
// it leaves.
template <class T>
struct Conversion {
  int i;
  bool ok;
  T v;
};
// Takes the getter as a member pointer so that GetInt and GetReal share one loop. The error text
// is cleared before each case, so a message found afterwards comes from that case.
template <class T>
void CheckConversions(TEasyScript& s, bool (TEasyScript::*get)(int, T&), const std::string& error,
                      std::initializer_list<Conversion<T>> cases) {
  for (const Conversion<T>& c : cases) {
    SCOPED_TRACE(c.i);
    s.ErrorText.clear();
    // A failed conversion must leave the caller's variable alone; no case expects -1 as a
    // converted value.
    T v = -1;
    EXPECT_EQ((s.*get)(c.i, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.v : T(-1));
    EXPECT_EQ(s.ErrorText, c.ok ? "" : error);
  }
}

TEST(ContourpadReader, ArgumentConversions) {
  TEasyScript s;
  // Indices count from 0. Item 3, 1e39, is too large for a float and item 6, 3000000000, for a
  // 32-bit int. Blanks around a number are accepted, as in item 7, but a blank inside it is not,
  // as in item 10.
  s.SetLines({"1.5, abc, 7, 1e39, -3, +4, 3000000000,  -2.5E+002 , .5, 5., 2 3, 1e-3"});
  ASSERT_TRUE(s.Next());
  ASSERT_EQ(s.ArgCount, 12);
  CheckConversions<int>(s, &TEasyScript::GetInt, "Неверное целое значение !",
                        {{2, true, 7},
                         {4, true, -3},
                         {5, true, 4},
                         {0, false, 0},
                         {1, false, 0},
                         {6, false, 0},
                         {10, false, 0}});
  CheckConversions<float>(s, &TEasyScript::GetReal, "Неверное действительное значение !",
                          {{0, true, 1.5f},
                           {7, true, -250},
                           {8, true, 0.5f},
                           {9, true, 5},
                           {11, true, 0.001f},
                           {2, true, 7},
                           {1, false, 0},
                           {3, false, 0},
                           {10, false, 0}});
  // an index past the arguments: false, and the last error stays
  s.ErrorText = "kept";
  int i = 0;
  float r = 0;
  // With 12 arguments the last valid index is 11, so 12 is the first one outside.
  EXPECT_FALSE(s.GetInt(12, i));
  EXPECT_FALSE(s.GetReal(12, r));
  EXPECT_FALSE(s.GetReal(-1, r));
  EXPECT_EQ(s.ErrorText, "kept");
}

// Binary mode keeps line ends untranslated, so a stray CR would show up in the comparison.
std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // reader opens the file.
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(ContourpadReader, LoadAndSaveFiles) {
  QTemporaryDir tmp;
  const std::filesystem::path dir = tmp.path().toStdString();
  // a script of a Windows installation: CP1251, CR LF
  WriteBytes(dir / "old.2gs", "! \xCA\xEE\xED\xF2\xF3\xF0\r\nXMAX=100\r\n1, 2");
  TEasyScript s;
  // A position left from an earlier script; loading must set it back to 0.
  s.CurLine = 5;
  ASSERT_TRUE(s.LoadFromFile((dir / "old.2gs").string()));
  EXPECT_EQ(s.Lines, (Lines{"! Контур", "XMAX=100", "1, 2"}));
  EXPECT_EQ(s.FileName, (dir / "old.2gs").string());
  EXPECT_EQ(s.CurLine, 0);
  // UTF-8 as it is
  WriteBytes(dir / "new.2gs", "! Контур\n\n1, 2\n");
  ASSERT_TRUE(s.LoadFromFile((dir / "new.2gs").string()));
  // The newline at the end of the file closes the third line and does not start a fourth, empty
  // one.
  EXPECT_EQ(s.Lines, (Lines{"! Контур", "", "1, 2"}));
  // an empty file: no line; a missing one: no line, the name kept
  WriteBytes(dir / "empty.2gs", "");
  EXPECT_FALSE(s.LoadFromFile((dir / "empty.2gs").string()));
  EXPECT_TRUE(s.Lines.empty());
  EXPECT_EQ(s.FileName, (dir / "empty.2gs").string());
  // Gives the failing load something to clear.
  s.Lines = {"x"};
  EXPECT_FALSE(s.LoadFromFile((dir / "missing.2gs").string()));
  EXPECT_TRUE(s.Lines.empty());
  EXPECT_EQ(s.FileName, (dir / "empty.2gs").string());

  // saving: UTF-8, LF after every line; the name given becomes FileName
  s.SetLines({"! Обход", "1, 2"});
  ASSERT_TRUE(s.SaveToFile((dir / "saved.2gs").string()));
  EXPECT_EQ(s.FileName, (dir / "saved.2gs").string());
  EXPECT_EQ(ReadBytes(dir / "saved.2gs"), "! Обход\n1, 2\n");
  s.SetLines({"3, 4"});
  // An empty name means the remembered FileName, set by the save just before. The old content is
  // replaced, not added to.
  ASSERT_TRUE(s.SaveToFile(""));
  EXPECT_EQ(ReadBytes(dir / "saved.2gs"), "3, 4\n");
  // no name at all: nothing written
  TEasyScript fresh;
  fresh.SetLines({"1, 2"});
  EXPECT_FALSE(fresh.SaveToFile(""));
  EXPECT_TRUE(fresh.FileName.empty());
  // a folder that is not there
  EXPECT_FALSE(fresh.SaveToFile((dir / "no" / "x.2gs").string()));
}

}  // namespace
