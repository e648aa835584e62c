/*
 * Checks the script reader from single lines up to blocks of statements, and the word, data-line
 * and file helpers beside it. Most tests write a script into a temporary folder through Reader and
 * call the ft routines on its LsScript, which carries the current line, its number and the block
 * from one call to the next. Order therefore matters: a successful parse moves on to a new
 * statement, and the word getters answer for the statement read last. Errors arrive as
 * LsScriptError, which small helpers turn into a kind that can be compared.
 */
#include "ftools/lsScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

namespace {

using ft::LsErrorKind;
using kvtest::TempDir;

// A reader on a script of the given text.
class Reader {
 public:
  // GoogleTest's ASSERT macros cannot stand in a constructor, so a failed open is only recorded
  // here and the test goes on to fail in its reads.
  explicit Reader(const std::string& text) {
    path_ = dir_.write("script.txt", text);
    EXPECT_TRUE(ft::lsOpenText(s.unit, path_));
  }
  ft::LsScript s;

 private:
  TempDir dir_;
  std::string path_;
};

// Words are numbered from 1, so the loop runs up to and including the count.
std::vector<std::string> words(const ft::LsScript& s) {
  std::vector<std::string> w;
  for (int k = 1; k <= ft::lsWordCount(s); ++k) w.push_back(ft::lsGetWord(s, k));
  return w;
}

// The kind of the error the statement's read throws, none when it reads.
std::optional<LsErrorKind> parseerror(ft::LsScript& s) {
  // A read that returns false at the end of a block also gives nullopt, so callers that need a
  // statement must assert the parse itself. Exceptions of other types pass through and fail the
  // test.
  try {
    ft::lsParseStatement(s);
  } catch (const ft::LsScriptError& e) {
    return e.kind;
  }
  return std::nullopt;
}

// The comma goes before each word but the first: three times "w" gives "w,w,w", so n words carry n
// - 1 commas.
std::string repeated(const std::string& w, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + w;
  return s;
}

struct SplitCase {
  std::string line;
  std::string name;
  std::vector<std::string> words;
};

TEST(LsScript, StatementsSplitIntoNameAndWords) {
  // An empty place between or beside commas counts as a word of one blank, so "Signal(U, , V)" has
  // three words. Quotes keep commas and "!" inside a word, an unclosed quote runs to the end of
  // the line, and text after the closing bracket is dropped.
  const SplitCase cases[] = {
      {"Title = \"a, b ! c\", 2", "Title", {"a, b ! c", "2"}},
      {"Signal(U, , V)", "Signal", {"U", " ", "V"}},
      {"Signal(U,)", "Signal", {"U", " "}},
      {"Signal(,U)", "Signal", {" ", "U"}},
      {"PDF ( U ,  20 ) trailing text", "PDF", {"U", "20"}},
      {"File = \"my data.dat\" , 0.5,2  ! window", "File", {"my data.dat", "0.5", "2"}},
      {"Open = \"no closing quote", "Open", {"no closing quote"}},
      {"\tIsOUT\t=\tT", "IsOUT", {"T"}},
      {"Sum = a\"=\"b, \"(x)\"", "Sum", {"a\"=\"b", "(x)"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.line);
    Reader r(c.line + "\n");
    ASSERT_TRUE(ft::lsParseStatement(r.s));
    EXPECT_EQ(ft::lsGetStatementName(r.s), c.name);
    EXPECT_EQ(words(r.s), c.words);
    // Numbers outside 1 to the word count give an empty string and no error, which differs from
    // the single blank of an empty place.
    EXPECT_EQ(ft::lsGetWord(r.s, 0), "");
    EXPECT_EQ(ft::lsGetWord(r.s, ft::lsWordCount(r.s) + 1), "");
  }
}

TEST(LsScript, SyntaxErrorsAtTheirPhysicalLine) {
  // Comment and blank lines are counted, so each error shows the number of its own line.
  const std::string bad[] = {"Name =", "Name", "Name)x(", "Name(", "Name = ! all comment", "()"};
  for (const std::string& b : bad) {
    SCOPED_TRACE(b);
    Reader r("! a comment\n\n   ! another\n" + b + "\n");
    EXPECT_EQ(parseerror(r.s), LsErrorKind::Syntax);
    EXPECT_EQ(r.s.lineno, 4);
    EXPECT_EQ(ft::lsErrorText(r.s, "C6  "), "Error (4): C6");
  }
}

TEST(LsScript, LineNumbersHaveNoWidthLimit) {
  Reader r(std::string(100001, '\n') + "Name\n");
  EXPECT_EQ(parseerror(r.s), LsErrorKind::Syntax);
  EXPECT_EQ(ft::lsErrorText(r.s, "C6"), "Error (100002): C6");
}

TEST(LsScript, SixtyFourWordsAtMost) {
  Reader r("A = " + repeated("w", 64) + "\nB = " + repeated("w", 65) +
           "\nC = " + repeated("w", 64) + ",\n");
  ASSERT_TRUE(ft::lsParseStatement(r.s));
  EXPECT_EQ(ft::lsWordCount(r.s), 64);
  EXPECT_EQ(parseerror(r.s), LsErrorKind::Syntax);
  EXPECT_EQ(r.s.lineno, 2);
  EXPECT_EQ(parseerror(r.s), LsErrorKind::Syntax);  // a final comma begins word 65 too
  EXPECT_EQ(r.s.lineno, 3);
}

TEST(LsScript, BlocksHandOverTheirOperLine) {
  Reader r(
      "Lines before the first block are skipped\n"
      "a = b\n"
      "oper = TimeValues ! the first block\n"
      "File = probe.dat\n"
      "  OPER = KRS\n"
      "\n"
      "Signal(U)\n");
  ASSERT_TRUE(ft::lsNextStatement(r.s));
  EXPECT_EQ(r.s.block, "TimeValues");
  EXPECT_EQ(r.s.blockline, 3);
  ASSERT_TRUE(ft::lsParseStatement(r.s));
  EXPECT_EQ(ft::lsGetStatementName(r.s), "File");
  EXPECT_FALSE(ft::lsParseStatement(r.s));  // the KRS line ends the block
  // The parse that ended the first block has already taken the new block's name, and no words of
  // the old statement remain.
  EXPECT_EQ(r.s.block, "KRS");
  EXPECT_EQ(ft::lsWordCount(r.s), 0);
  ASSERT_TRUE(ft::lsNextStatement(r.s));  // and starts the next without a read
  EXPECT_EQ(r.s.block, "KRS");
  EXPECT_EQ(r.s.blockline, 5);
  ASSERT_TRUE(ft::lsParseStatement(r.s));
  EXPECT_EQ(ft::lsGetStatementName(r.s), "Signal");
  EXPECT_EQ(r.s.lineno, 7);
  EXPECT_FALSE(ft::lsParseStatement(r.s));  // the end of the script
  // With the script used up the line number falls back to 0, and the error text then leaves out
  // the bracketed number.
  EXPECT_EQ(r.s.lineno, 0);
  EXPECT_EQ(r.s.line, "");
  EXPECT_EQ(ft::lsErrorText(r.s, "C14 U"), "Error: C14 U");
  EXPECT_FALSE(ft::lsNextStatement(r.s));
}

TEST(LsScript, LinesAreCutCommentedAndCleaned) {
  // Nine characters up to the opening quote, 300 in the title and the closing quote make 310, more
  // than a line may keep.
  const std::string longline = "Title = \"" + std::string(300, 'x') + "\"";
  // The last line mixes control characters and tabs: each inner one becomes a blank and the
  // leading ones vanish, giving "B = 1".
  Reader r("!whole line\n" + longline + "\nA = \"x ! y\" ! z\n\x01\tB\x1f=\t1\n");
  ASSERT_TRUE(ft::lsReadLine(r.s));
  EXPECT_EQ(r.s.line.size(), ft::kLsLineLen);
  EXPECT_EQ(r.s.lineno, 2);
  EXPECT_EQ(r.s.linenotext, "2");
  ASSERT_TRUE(ft::lsReadLine(r.s));
  EXPECT_EQ(r.s.line, "A = \"x ! y\"");
  ASSERT_TRUE(ft::lsReadLine(r.s));
  EXPECT_EQ(r.s.line, "B = 1");
  EXPECT_FALSE(ft::lsReadLine(r.s));
}

TEST(LsScript, WordConversions) {
  // The calls below pick words by position, and the empty place between "No" and "Y" counts as
  // word 6, so "1e-3" is word 9 and "2.5" word 15.
  Reader r("V = .F., yes, 1, .t., No, , Y, 1.5d0, 1e-3, 12, 1.5, +, -7, 99999999999, 2.5\n");
  ASSERT_TRUE(ft::lsParseStatement(r.s));
  // Takes the read as a callable, so one wrapper serves the logical, integer and real getters.
  const auto kind = [&](auto read) -> std::optional<LsErrorKind> {
    try {
      read();
    } catch (const ft::LsScriptError& e) {
      return e.kind;
    }
    return std::nullopt;
  };
  EXPECT_FALSE(ft::lsGetWordBool(r.s, 1));
  EXPECT_TRUE(ft::lsGetWordBool(r.s, 2));
  EXPECT_EQ(kind([&] { ft::lsGetWordBool(r.s, 3); }), LsErrorKind::Logical);
  EXPECT_TRUE(ft::lsGetWordBool(r.s, 4));
  EXPECT_FALSE(ft::lsGetWordBool(r.s, 5));
  EXPECT_EQ(kind([&] { ft::lsGetWordBool(r.s, 6); }), LsErrorKind::Logical);  // a blank word
  EXPECT_EQ(kind([&] { ft::lsGetWordBool(r.s, 99); }), LsErrorKind::Logical);
  EXPECT_TRUE(ft::lsGetWordBool(r.s, 7));
  // An exponent written with "d" is refused, while the "e" form of word 9 reads.
  EXPECT_EQ(kind([&] { ft::lsGetWordReal(r.s, 8); }), LsErrorKind::Real);
  EXPECT_EQ(ft::lsGetWordReal(r.s, 9), 1e-3f);
  EXPECT_EQ(ft::lsGetWordInt(r.s, 10), 12);
  EXPECT_EQ(ft::lsGetWordReal(r.s, 10), 12.0f);
  EXPECT_EQ(kind([&] { ft::lsGetWordInt(r.s, 11); }), LsErrorKind::Integer);
  EXPECT_EQ(kind([&] { ft::lsGetWordInt(r.s, 12); }), LsErrorKind::Integer);
  EXPECT_EQ(kind([&] { ft::lsGetWordReal(r.s, 12); }), LsErrorKind::Real);
  EXPECT_EQ(ft::lsGetWordInt(r.s, 13), -7);
  // 99999999999 lies beyond the 32-bit range and must give an error, not a wrapped number.
  EXPECT_EQ(kind([&] { ft::lsGetWordInt(r.s, 14); }), LsErrorKind::Integer);
  // A double-precision word carries single precision.
  EXPECT_EQ(ft::lsGetWordReal8(r.s, 9), static_cast<double>(1e-3f));
  // 2.5 is exact in binary, so single precision loses nothing here, unlike 1e-3 above.
  EXPECT_EQ(ft::lsGetWordReal8(r.s, 15), 2.5);
}

TEST(LsScript, WordsCutAtWholeCharacters) {
  Reader r("Name = Фуксия\n");
  ASSERT_TRUE(ft::lsParseStatement(r.s));
  // Each of these letters takes two bytes in UTF-8 and the limit counts bytes: 6 holds three
  // letters, while 5 holds two and drops the half letter.
  EXPECT_EQ(ft::lsGetWord(r.s, 1, 6), "Фук");
  EXPECT_EQ(ft::lsGetWord(r.s, 1, 5), "Фу");
}

TEST(LsScript, SplitWordsOfADataLine) {
  struct Case {
    std::string text;
    std::size_t table;
    std::vector<std::string> words;
  };
  // The table's size bounds the result too: four words into a table of two return 2 and keep the
  // first two.
  const Case cases[] = {
      {"0.1 \"wall shear\" 2", 8, {"0.1", "wall shear", "2"}},
      {"  t\tU  \"V W", 8, {"t", "U", "V W"}},
      {"\"t\"\t\"U\"", 8, {"t", "U"}},
      {"a b c d", 2, {"a", "b"}},
      {"", 4, {}},
      {"   ", 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Old text in every slot shows that the split clears those it does not fill.
    std::vector<std::string> table(c.table, "stale");
    const int n = ft::lsSplitWords(c.text, table, 32);
    ASSERT_EQ(n, static_cast<int>(c.words.size()));
    for (std::size_t k = 0; k < table.size(); ++k)
      EXPECT_EQ(table[k], k < c.words.size() ? c.words[k] : "");
  }
  std::vector<std::string> one(1);
  // The last argument is the greatest length of a word, so eight letters are cut to three.
  EXPECT_EQ(ft::lsSplitWords("abcdefgh", one, 3), 1);
  EXPECT_EQ(one[0], "abc");
}

TEST(LsScript, FileRoutines) {
  TempDir d;
  const std::string old = d.write("out.dat", "old contents");
  os::Unit u;
  ASSERT_TRUE(ft::lsOpenText(u, old, true));  // the old file is replaced
  u.write_line("new");
  ft::lsCloseFile(u);
  // The unit is closed before the bytes are compared, so that the whole line has reached the file.
  EXPECT_EQ(kvtest::bytesOf(old), "new\n");
  EXPECT_FALSE(ft::lsOpenText(u, d.str()));  // a folder is no input file
  EXPECT_FALSE(ft::lsOpenText(u, d.root() + "missing.txt"));
  EXPECT_FALSE(ft::lsOpenBinary(u, d.root() + "missing.bin"));
  const std::string bin = d.root() + "data.bin";
  ASSERT_TRUE(ft::lsOpenBinary(u, bin, true));
  u.write_bytes("ab", 2);
  ft::lsCloseFile(u);
  ASSERT_TRUE(ft::lsOpenBinary(u, bin, true));  // replaced, not refused
  ft::lsCloseFile(u);
  // Opening for replacement already emptied the file, so "ab" is gone although nothing was written
  // after it.
  EXPECT_EQ(kvtest::bytesOf(bin), "");
}

TEST(LsScript, FileHeaders) {
  struct Case {
    std::string bytes;
    int kind;
    std::string kindtext, version;
  };
  // "$B$" gives kind 1 and "$T$" kind 2; another letter or a short file gives 0. The four zero
  // bytes are appended as a counted string because a plain literal would end at the first of them.
  const Case cases[] = {
      {std::string("$B$KRS$3.01$") + std::string(4, '\0'), 1, "KRS", "3.01"},
      {"$T$KGR$2.10$\nrest", 2, "KGR", "2.10"},
      {"$X$KGR$2.10$", 0, "old", "text"},
      {"$B$KRS$3.0", 0, "old", "text"},  // shorter than a header
  };
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string f = d.write("file", c.bytes);
    int kind = -1;
    // Preset texts show that a refused header leaves them as they were, while the kind is still
    // changed from -1 to 0.
    std::string kt = "old", ver = "text";
    ft::lsReadFileHeader(f, kind, kt, ver);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(kt, c.kindtext);
    EXPECT_EQ(ver, c.version);
  }
  int kind = -1;
  std::string kt, ver;
  // A file that does not exist is reported as kind 0, like an unknown header.
  ft::lsReadFileHeader(d.root() + "none", kind, kt, ver);
  EXPECT_EQ(kind, 0);
}

}  // namespace
