/*
 * Checks the reader of sectioned .k files: finding sections, splitting their lines into
 * statements, looking up values, and decoding the file. FindSection makes a section current and
 * puts the cursor on its first line; NextStatement and NextRawStatement then advance through it
 * and overwrite the same Stmt fields on each step, so a result must be copied before the next
 * call. Tracking lies on top of this: it flags the statements that lookups or MarkUsed take and
 * finally hands back the remaining ones. One group of tests shares the file forms.k, while the
 * others set lines directly or write temporary files.
 */
#include "gui/preproc/model/TAFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"
#include "os/atEncoding.h"

namespace {

using Lines = std::vector<std::string>;

// The expected line numbers and statement indexes below are tied to this file, so a line inserted
// there shifts them.
const std::string kForms = std::string(KV_MODEL_TESTDATA) + "/forms.k";

// Six hundred characters without a blank or comma, to show that a long value is neither cut nor
// split.
std::string LongText() {
  std::string s;
  for (int i = 0; i < 600; ++i) s += "abcdefghij"[i % 10];
  return s;
}

// A copy of the reader's current statement, needed because the reader reuses its fields.
struct Statement {
  int index;
  std::string name, arg, qualifier;
  Lines values;  // StmtValueCount of them
  std::string raw, error;
};

// Every statement of the section as the reader returns it.
std::vector<Statement> ReadAll(cw::TAFile& f, const std::string& section) {
  std::vector<Statement> all;
  // ASSERT macros work only in functions returning void, so this is an EXPECT. If the section is
  // missing, none is current and the loop below ends at once.
  EXPECT_TRUE(f.FindSection(section)) << section;
  while (f.NextStatement()) {
    // StmtValues may hold more entries than StmtValueCount says: "Empty =" leaves one empty text
    // with a count of 0. Copying by the count keeps such leftovers out.
    Lines values(f.StmtValues.begin(), f.StmtValues.begin() + f.StmtValueCount);
    all.push_back(
        {f.StmtIndex, f.StmtName, f.StmtArg, f.StmtQualifier, values, f.StmtRaw, f.ErrorText});
  }
  return all;
}

class KFileReader : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so no test runs on an empty
  // reader.
  void SetUp() override { ASSERT_TRUE(file.LoadFromFile(kForms)) << file.ErrorText; }
  cw::TAFile file;
};

TEST_F(KFileReader, SectionsAndTheirBounds) {
  EXPECT_EQ(file.IsUTF8, 1);
  struct Case {
    std::string title;
    bool found;
    int first, last;
  };
  // The bounds leave out the header and include both ends: Description, 3 to 5, has the three
  // lines that ReadSection returns for it. Titles match without regard to case or outer blanks but
  // must match in full, so "Mai" finds nothing. A failed search sets the bounds and the cursor to
  // -1.
  const Case cases[] = {
      {"Main", true, 7, 30},  // "[Main] ! ..." is a header, "  [Main]" is not
      {" main ", true, 7, 30},   {"Other", true, 32, 32},    {"Description", true, 3, 5},
      {"vf pump", true, 39, 40}, {"$$ x", true, 42, 42},     {"vf y", false, -1, -1},  // no ']'
      {"Mai", false, -1, -1},    {"Nothing", false, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.FindSection(c.title), c.found) << c.title;
    EXPECT_EQ(file.SectionFirst, c.first) << c.title;
    EXPECT_EQ(file.SectionLast, c.last) << c.title;
    EXPECT_EQ(file.Cursor, c.first) << c.title;
    EXPECT_EQ(file.StmtIndex, -1) << c.title;
  }
  // No section current: no statement.
  EXPECT_FALSE(file.NextStatement());
  EXPECT_FALSE(file.NextRawStatement());
}

TEST_F(KFileReader, StatementForms) {
  const std::string bad = "Нарушен баланс скобок";
  // Without '=' the word before the bracket is the qualifier and its arguments are split at the
  // commas, as in Patch(...). After '=' a call such as MYFORM(...) keeps its arguments as one
  // value. Quotes protect commas, exclamation marks and header-like text. Unbalanced brackets
  // still use up an index, 8 and 9, and reading goes on with "After" at 10.
  const std::vector<Statement> expected = {
      {0,
       "VariantTitle",
       "",
       "",
       {"Каверна ! не комментарий"},
       "VariantTitle = \"Каверна ! не комментарий\"",
       ""},
      {1, "", "", "", {"[Main]"}, "[Main]", ""},
      {2, "A", "", "", {"x!y"}, "A = \"x!y\"", ""},
      // A comment line between the lines of a statement is skipped; the line after ", &"
      // follows the comma directly.
      {3, "Name", "", "", {"1", "2", "3", "4"}, "Name = 1, 2, 3,4", ""},
      {4, "Key", "a,b", "", {"1"}, "Key(\"a,b\") = 1", ""},
      {5, "", "", "Patch", {"a,b", "Block", "1"}, "Patch(\"a,b\", Block, 1)", ""},
      {6, "F", "", "MYFORM", {"a*(b+c), d"}, "F = MYFORM(a*(b+c), d)", ""},
      {7, "G", "", "TWO", {"1,2"}, "G = TWO(1,2)", ""},
      {8, "", "", "", {}, "X(1 = 2", bad},
      {9, "Y", "", "", {}, "Y = f(1", bad},
      {10, "After", "", "", {"7"}, "After = 7", ""},
      {11, "Key", "a,b", "", {"2"}, "Key(\"a,b\") = 2", ""},
      {12, "", "", "used", {"UX", "UY"}, "used(UX, UY)", ""},
      {13, "Empty", "", "", {}, "Empty =", ""},
      {14, "", "", "modeltur", {"trKEWall"}, "modeltur(trKEWall)", ""},
      {15, "Join", "", "", {"1 + 2"}, "Join = 1 + 2", ""},  // after one blank
      {16,
       "Path",
       "",
       "",
       {"d:/cases/a b.2gr", "c, d"},
       "Path = \"d:/cases/a b.2gr\",\"c, d\"",
       ""},
      {17, "Long", "", "", {LongText()}, "Long = \"" + LongText() + "\"", ""},  // read whole
  };
  const std::vector<Statement> got = ReadAll(file, "Main");
  // Fatal, because the loop indexes both lists by the same k.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    const Statement &g = got[k], &e = expected[k];
    SCOPED_TRACE(e.raw);
    EXPECT_EQ(g.index, e.index);
    EXPECT_EQ(g.name, e.name);
    EXPECT_EQ(g.arg, e.arg);
    EXPECT_EQ(g.qualifier, e.qualifier);
    EXPECT_EQ(g.values, e.values);
    EXPECT_EQ(g.raw, e.raw);
    EXPECT_EQ(g.error, e.error);
  }
  // The texts of the value: whole, and without the qualifier.
  ASSERT_TRUE(file.FindSection("Main"));
  // Stops with F as the current statement. The two later loops go on from there, so F, Empty and
  // Long have to be sought in file order.
  while (file.NextStatement() && file.StmtName != "F") {
  }
  EXPECT_EQ(file.StmtValueText, "MYFORM(a*(b+c), d)");
  EXPECT_EQ(file.StmtValueBody, "a*(b+c), d");
  while (file.NextStatement() && file.StmtName != "Empty") {
  }
  EXPECT_EQ(file.StmtValues, Lines{""});
  EXPECT_EQ(file.StmtValueCount, 0);
  while (file.NextStatement() && file.StmtName != "Long") {
  }
  // The value text keeps its quotes: 600 characters plus 2.
  EXPECT_EQ(file.StmtValueText.size(), 602u);
  EXPECT_FALSE(file.NextStatement());
}

TEST_F(KFileReader, KeyLookups) {
  struct Case {
    std::string section, key;
    bool call;
    std::string value;
  };
  // "?" means that nothing matched, which stays distinct from the empty text of "Empty =". Lookups
  // start at the top of the section: "used" at index 12 is found after "MODELTUR" at 14.
  // GetCallValue looks at statements without '=' by their qualifier and gives the first value,
  // hence "?" for Name.
  const Case cases[] = {
      {"Main", "key", false, "1"},  // the first of two, every time
      {"Main", "KEY", false, "1"},
      {"MAIN", "After", false, "7"},
      {"Main", "Empty", false, ""},
      {"Main", "Patch", false, "?"},  // a statement without '=' never matches a key
      {"Main", "used", false, "?"},
      {"Main", "X", false, "?"},  // erroneous statements are skipped
      {"Main", "Y", false, "?"},
      {"Main", "", false, "?"},
      {"Main", "Missing", false, "?"},
      {"Nothing", "A", false, "?"},
      {"other", "name", false, "second"},
      {"Main", "MODELTUR", true, "trKEWall"},
      {"Main", "used", true, "UX"},
      {"Main", "Patch", true, "a,b"},
      {"Main", "Name", true, "?"},
  };
  for (const Case& c : cases) {
    const std::string v =
        c.call ? file.GetCallValue(c.section, c.key) : file.GetValue(c.section, c.key);
    EXPECT_EQ(v, c.value) << c.section << " " << c.key;
  }
}

TEST_F(KFileReader, TrackingKeepsTheStatementsNotTaken) {
  // There is one flag per statement, indexes 0 to 17, which gives 18.
  file.BeginTracking("Main");
  EXPECT_EQ(file.TrackTitle, "Main");
  ASSERT_EQ(file.TrackCount, 18);  // the erroneous statements have their flags too
  EXPECT_EQ(file.Used, std::vector<bool>(18, false));
  // A lookup flags the statement it takes. The three here take indexes 4, 10 and 14.
  EXPECT_EQ(file.GetValue("Main", "Key"), "1");
  EXPECT_EQ(file.GetValue("Main", "After"), "7");
  EXPECT_EQ(file.GetCallValue("Main", "modeltur"), "trKEWall");
  // A list object takes statements by walking the section and marking them.
  ASSERT_TRUE(file.FindSection("Main"));
  while (file.NextStatement())
    if (file.StmtQualifier == "Patch" || file.StmtName == "Long") file.MarkUsed();
  Lines unused = {"old"};
  // Of the 18 statements three were taken by lookups and two by MarkUsed, and the two erroneous
  // ones are left out, so 11 remain. The second Key is among them because GetValue took the first.
  // The old content of the list is dropped.
  file.CollectUnused(unused);
  EXPECT_EQ(unused, (Lines{
                        "VariantTitle = \"Каверна ! не комментарий\"",
                        "[Main]",
                        "A = \"x!y\"",
                        "Name = 1, 2, 3,4",
                        "F = MYFORM(a*(b+c), d)",
                        "G = TWO(1,2)",
                        "Key(\"a,b\") = 2",
                        "used(UX, UY)",
                        "Empty =",
                        "Join = 1 + 2",
                        "Path = \"d:/cases/a b.2gr\",\"c, d\"",
                    }));
  // Collecting also ends the tracking, so it can be done once per BeginTracking.
  EXPECT_EQ(file.TrackCount, 0);
  EXPECT_EQ(file.TrackTitle, "");
  EXPECT_TRUE(file.Used.empty());
  // Nothing tracked: nothing collected, and marking is harmless.
  file.MarkUsed();
  file.CollectUnused(unused);
  EXPECT_TRUE(unused.empty());
  file.BeginTracking("Nothing");
  EXPECT_EQ(file.TrackCount, 0);
  EXPECT_EQ(file.TrackTitle, "");
}

TEST_F(KFileReader, RawSectionsRawStatementsAndBlocks) {
  Lines list = {"old"};
  // The list is replaced, not extended, and the lines come as they stand, blank and comment lines
  // included. On failure the list is left empty.
  EXPECT_TRUE(file.ReadSection("Description", list));
  EXPECT_EQ(list, (Lines{"Каверна с подвижной крышкой.", "", "! a comment the description keeps"}));
  EXPECT_TRUE(file.ReadSection("vf pump", list));
  EXPECT_EQ(list, (Lines{"      REAL FUNCTION PUMP(X)", "      PUMP = X"}));
  EXPECT_FALSE(file.ReadSection("vf y", list));
  EXPECT_TRUE(list.empty());

  ASSERT_TRUE(file.FindSection("Macro Variables"));
  Lines raw;
  while (file.NextRawStatement()) raw.push_back(file.StmtRaw);
  EXPECT_EQ(raw, (Lines{"macro(L, H)", "L = 2 ! metres", "H = L**2 + 1"}));

  Lines vf = {"old"}, blocks = {"old"};
  // The names come without their "vf " or "$$ " prefix and with their case kept. "vf y" is missing
  // because its header has no closing bracket.
  file.ListBlockNames(vf, blocks);
  EXPECT_EQ(vf, (Lines{"pump", "Fan"}));
  EXPECT_EQ(blocks, Lines{"x"});

  // Positions count from 1: in "Inlet.Sub.PF" the dots are at 6 and 10. That frees 0 to mean not
  // found.
  EXPECT_EQ(cw::LastCharPos('.', "Inlet.Sub.PF"), 10);
  EXPECT_EQ(cw::LastCharPos('.', "PF"), 0);
  EXPECT_EQ(cw::LastCharPos('.', ""), 0);
}

// Reading is lenient about the layout of the lines: blank lines, tabs and a CR inside, a
// statement continued at the end of its section, a raw statement of empty lines.
TEST(KFileLines, LayoutOfTheLines) {
  cw::TAFile f;
  // The lines are set directly, without a load. B asks for a continuation, but the next line is a
  // header, so the statement ends with its section, and the trailing comma leaves an empty second
  // value.
  f.Lines = {"[S]", "", "\tA\t=\t1\t", "B = 2, &", "[T]", "", "   "};
  ASSERT_TRUE(f.FindSection("S"));
  ASSERT_TRUE(f.NextStatement());
  EXPECT_EQ(f.StmtRaw, "A = 1");
  EXPECT_EQ(f.StmtValues, Lines{"1"});
  ASSERT_TRUE(f.NextStatement());
  EXPECT_EQ(f.StmtRaw, "B = 2,");
  EXPECT_EQ(f.StmtValues, (Lines{"2", ""}));
  EXPECT_FALSE(f.NextStatement());
  ASSERT_TRUE(f.FindSection("T"));
  EXPECT_FALSE(f.NextStatement());
  // The failed NextStatement has used up the section, so it is found again. The two blank lines
  // then give a single empty raw statement.
  ASSERT_TRUE(f.FindSection("T"));
  EXPECT_TRUE(f.NextRawStatement());
  EXPECT_EQ(f.StmtRaw, "");
  EXPECT_FALSE(f.NextRawStatement());
}

// Gives the example case without its mark line, so that the reader has to work out the encoding
// from the bytes.
std::string CavityWithoutMark() {
  const std::string text =
      kvtest::bytesOf(std::string(KV_TESTDATA) + "/../examples/cavity/cavity.k");
  EXPECT_EQ(text.rfind("!$CODE_UTF8\n", 0), 0u);
  std::string body = text.substr(text.find('\n') + 1);
  // A Russian line, so that the two encodings differ.
  const std::size_t d = body.find("[Description]\n");
  EXPECT_NE(d, std::string::npos);
  // The header with its line feed is 14 characters long, so the text lands on the line right below
  // it. Plain ASCII would be the same bytes in both encodings and would prove nothing.
  body.insert(d + 14, "Каверна с подвижной крышкой, Re = 100.\n");
  return body;
}

TEST(KFileEncoding, CP1251AndUTF8CopiesGiveTheSameLines) {
  kvtest::TempDir dir;
  const std::string utf8 = CavityWithoutMark();
  const std::string cp1251 = os::utf8_to_cp1251(utf8);
  ASSERT_NE(cp1251, utf8);
  std::string crlf;
  // Turns each line feed into CR LF and copies the other bytes unchanged.
  for (char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  cw::TAFile a, b, c, marked;
  const std::string utf8file = dir.write("utf8.k", utf8);
  ASSERT_TRUE(a.LoadFromFile(utf8file));
  ASSERT_TRUE(b.LoadFromFile(dir.write("cp1251.k", cp1251)));
  ASSERT_TRUE(c.LoadFromFile(dir.write("crlf.k", crlf)));
  EXPECT_EQ(a.Lines, kvtest::readlines(utf8file));  // valid UTF-8 is not converted a second time
  EXPECT_EQ(b.Lines, a.Lines);
  EXPECT_EQ(c.Lines, a.Lines);
  // IsUTF8 reports the mark, not the encoding: the valid UTF-8 copy gives 0 just like the CP1251
  // one.
  EXPECT_EQ(a.IsUTF8, 0);
  EXPECT_EQ(b.IsUTF8, 0);
  EXPECT_EQ(b.GetValue("Main", "VariantTitle"), "Lid-driven cavity");
  const std::string original = std::string(KV_TESTDATA) + "/../examples/cavity/cavity.k";
  ASSERT_TRUE(marked.LoadFromFile(original));
  EXPECT_EQ(marked.IsUTF8, 1);
  EXPECT_EQ(marked.Lines, kvtest::readlines(original));
  // The mark anywhere in the first line.
  ASSERT_TRUE(a.LoadFromFile(dir.write("mark.k", "! written by casewright !$CODE_UTF8\n[Main]\n")));
  EXPECT_EQ(a.IsUTF8, 1);
}

TEST(KFileEncoding, MissingUnreadableAndEmptyFiles) {
  kvtest::TempDir dir;
  // A missing file, an empty file and the directory itself. The three must give the same message
  // and the same cleared state.
  const std::string names[] = {dir.root() + "missing.k", dir.write("empty.k", ""), dir.str()};
  for (const std::string& name : names) {
    cw::TAFile f;
    // A good file is loaded and a section made current first, so that the failed load has old
    // lines and bounds to clear.
    ASSERT_TRUE(f.LoadFromFile(kForms));
    ASSERT_TRUE(f.FindSection("Main"));
    EXPECT_FALSE(f.LoadFromFile(name)) << name;
    EXPECT_TRUE(f.Lines.empty()) << name;
    EXPECT_EQ(f.ErrorText, "Отсутствует Файл:\n" + name);
    EXPECT_EQ(f.IsUTF8, 0);
    EXPECT_EQ(f.SectionFirst, -1);
    EXPECT_FALSE(f.NextStatement());
    EXPECT_EQ(f.GetValue("Main", "A"), "?");
  }
}

}  // namespace
