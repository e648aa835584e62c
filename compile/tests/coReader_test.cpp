// In-process checks of the listing texts, the diagnostic line, the statement parser, the
// derived names and the shared tables.
#include "compile/coReader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "compile/coIO.h"
#include "compile/coSpeDat.h"
#include "compile/codata.h"
#include "compile/comain.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/kvtest.h"

using namespace co;
using Strings = std::vector<std::string>;

namespace {

using kvtest::numbered;

constexpr ft::OsRule kLinux = ft::OsRule::Linux;

// A context whose compiler message N reads "C<N>".
struct Ctx {
  // Messages 1 to 200 are used as indices directly, so the vector holds 201 entries and entry 0
  // stays blank. Slots 1 to 13 start at -(k + 100), which lets later tests tell an untouched or
  // closed slot by number: slot 3 rests at -103, slot 9 at -109.
  CoContext c;
  Ctx() {
    c.diag.msgs.compiler.assign(201, "");
    for (int n = 1; n <= 200; ++n) c.diag.msgs.compiler[n] = numbered('C', n);
    for (int k = 1; k <= 13; ++k) c.diag.slot[k].entry = -(k + 100);
  }
};

// A statement as NAME=value1|value2...
std::string stmttext(const CoStmt& st) {
  // The bar is written only between values, so "X=3|" stands for two values of which the second is
  // empty. A statement with no value and one with a single empty value both read "X=".
  std::string s = st.name;
  s += '=';
  for (int i = 1; i <= coStmtValueCount(st); ++i) {
    if (i > 1) s += '|';
    s += coStmtValue(st, i);
  }
  return s;
}

}  // namespace

// The number is right-aligned in three columns and followed by a dot. With the four-column number
// field, "Key" and 33 dots fill 40 columns, and the equals sign lands in column 41.
TEST(CoListing, ItemNumberFields) {
  EXPECT_EQ(coItemText(9, "Key", "v", kLinux), "  9.Key" + std::string(33, '.') + "= v");
  EXPECT_EQ(coItemText(10, "Key", "v", kLinux).substr(0, 4), " 10.");
  EXPECT_EQ(coItemText(100, "Key", "v", kLinux).substr(0, 4), "100.");
  // Four digits take the whole field and push out the dot; a fifth digit is cut from the right, so
  // 12345 shows as 1234.
  EXPECT_EQ(coItemText(1000, "Key", "v", kLinux).substr(0, 7), "1000Key");
  EXPECT_EQ(coItemText(12345, "Key", "v", kLinux).substr(0, 7), "1234Key");
}

TEST(CoListing, LabelsAreCutAt35AndTheEqualsSignStaysInColumn41) {
  const std::string l40(40, 'L');
  // 4 columns of number, 35 of label and one dot make 40, so even a cut label keeps a dot before
  // the equals sign.
  EXPECT_EQ(coItemText(1, l40, "x", kLinux), "  1." + std::string(35, 'L') + ".= x");
  const std::string t = coItemText(1, "Ключ", "x", kLinux);  // four characters, eight bytes
  // Padding is counted in characters: 4 + 4 + 32 = 40. Counting the eight bytes would give 28 dots
  // and shift the column.
  EXPECT_EQ(t, "  1.Ключ" + std::string(32, '.') + "= x");
}

TEST(CoListing, Titles) {
  EXPECT_EQ(coTitleText("", kLinux), "   " + std::string(40, '-'));
  // A titled line is 47 characters wide: 3 blanks, then 19 + 6 + 19. The dashes on each side
  // shrink as the title grows, down to one at 40 characters. With 41 the line gives up a leading
  // blank instead, and the width is still 47.
  EXPECT_EQ(coTitleText("Main", kLinux),
            "   " + std::string(19, '-') + "(Main)" + std::string(19, '-'));
  const std::string t40(40, 'T'), t41(41, 'T');
  EXPECT_EQ(coTitleText(t40, kLinux), "   -(" + t40 + ")-");
  EXPECT_EQ(coTitleText(t41, kLinux), "  -(" + t41 + ")-");
}

TEST(CoDiagnostics, LineForms) {
  Ctx x;
  CoContext& c = x.c;
  // With no file set, the separator is still written, so the line starts with a blank. The
  // assignments below add one part at a time: file, line number, then section.
  EXPECT_EQ(coDiagLine(c.diag, "text"), " : text");
  c.diag.where.file = "case.k";
  EXPECT_EQ(coDiagLine(c.diag, "text"), "case.k : text");
  c.diag.where.line = 13;
  EXPECT_EQ(coDiagLine(c.diag, "text"), "case.k(13) : text");
  c.diag.where.section = "Main";
  c.diag.where.headerline = 10;
  EXPECT_EQ(coDiagLine(c.diag, "text"), "case.k(13) : {Main}: text");
  c.diag.offline = true;
  // Offline, the number is the header line minus the current line: 10 - 13 = -3. On the header
  // itself it is 0.
  EXPECT_EQ(coDiagLine(c.diag, "text"), "case.k(-3) : {Main}: text");
  c.diag.where.line = 10;
  EXPECT_EQ(coDiagLine(c.diag, "text"), "case.k(0) : {Main}: text");
  // The limit of 256 covers the whole line, prefix included, so a long text loses its end and the
  // position stays readable.
  EXPECT_EQ(coDiagLine(c.diag, std::string(300, 'x')).size(), 256u);
  // the cut counts characters: a Cyrillic text keeps 256 characters, not 256 bytes
  std::string ru;
  for (int i = 0; i < 300; ++i) ru += "Ж";
  EXPECT_EQ(ft::strlenchars(coDiagLine(c.diag, ru), kLinux), 256);
}

TEST(CoDiagnostics, WarningRaisesTheCodeErrorStops) {
  Ctx x;
  x.c.diag.retcode = 0;
  coReportError(x.c.diag, "w", CoSeverity::Warning);
  EXPECT_EQ(x.c.diag.retcode, 2);
  // The exception is caught by hand because its code is checked too; a warning only raises retcode
  // to 2 and returns, while an error leaves by StopError with code 8.
  try {
    coReportError(x.c.diag, "e");
    FAIL() << "an error must stop";
  } catch (const ft::StopError& e) {
    EXPECT_EQ(e.code, 8);
  }
}

TEST(CoSlots, OpenTwiceKeepsTheFirstFileAndConIsNeverDeleted) {
  Ctx x;
  kvtest::TempDir dir;
  const std::string a = (dir.path() / "a.txt").string(), b = (dir.path() / "b.txt").string();
  ASSERT_TRUE(coOpenTextUnit(x.c.diag, 7, a, true));
  // Opening a slot that is already open reports success but leaves it on the first file, so the
  // line written next goes to a and b is not created.
  EXPECT_TRUE(coOpenTextUnit(x.c.diag, 7, b, true));
  coWriteSlot(x.c.diag, 7, "line");
  coCloseUnit(x.c.diag, 7);
  EXPECT_EQ(cbtest::readlines(a), (Strings{"line"}));
  EXPECT_FALSE(std::filesystem::exists(b));
  // a disabled slot opens "successfully" and swallows writes
  coDisableUnit(x.c.diag, 6);
  EXPECT_TRUE(coOpenTextUnit(x.c.diag, 6, b, true));
  coWriteSlot(x.c.diag, 6, "x");
  EXPECT_FALSE(std::filesystem::exists(b));
  // "con" is the console: no file of that name is deleted, truncated or created
  const bool hadcon = std::filesystem::exists("con");
  // The working directory may already hold a file of this name. Its size is read only when it
  // exists, since file_size throws on a missing path.
  const auto consize = hadcon ? std::filesystem::file_size("con") : 0;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(coOpenTextUnit(x.c.diag, 9, "con", true));
  coWriteSlot(x.c.diag, 9, "to the console");
  coCloseUnit(x.c.diag, 9);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");
  EXPECT_EQ(std::filesystem::exists("con"), hadcon);
  if (hadcon) {
    EXPECT_EQ(std::filesystem::file_size("con"), consize);
  }
  // Closing puts back the resting value that Ctx gave the slot, -(9 + 100).
  EXPECT_EQ(x.c.diag.slot[9].entry, -109);
}

TEST(CoSlots, NoOutputReplacesTheKFile) {
  kvtest::TempDir d;
  Ctx x;
  const std::string k = d.write("case.k", "[Main]\n");
  x.c.diag.kfile = k;
  // The extra "." makes the path text differ from kfile while naming the same file, so a plain
  // string comparison would not catch it.
  const std::string other = (d.path() / "." / "case.k").string();  // the same file
  EXPECT_FALSE(coOpenTextUnit(x.c.diag, 3, other, true));
  EXPECT_FALSE(coOpenBinUnit(x.c.diag, 7, k, true));
  // The binary open is refused even without the last argument, unlike the text open of slot 2
  // below, which succeeds in that form.
  EXPECT_FALSE(coOpenBinUnit(x.c.diag, 7, k));
  // The refusal has to come before anything is truncated: the K-file still has its line, and slot
  // 3 keeps its resting value and can open another file afterwards.
  EXPECT_EQ(cbtest::readlines(k), Strings{"[Main]"});
  EXPECT_EQ(x.c.diag.slot[3].entry, -103);
  EXPECT_TRUE(coOpenTextUnit(x.c.diag, 2, k));  // reading it is fine
  EXPECT_TRUE(coOpenTextUnit(x.c.diag, 3, (d.path() / "case.err").string(), true));
}

TEST(CoNames, CasePathAndFolder) {
  struct Case {
    const char* kfile;
    const char* path;
    const char* folder;
  } cases[] = {
      {"case.k", "case", ""},
      {"runs.old/case", "runs.old/case", "runs.old/"},
      {"runs.old/case.k", "runs.old/case", "runs.old/"},
      {"/a/b.c/d.e.k", "/a/b.c/d.e", "/a/b.c/"},
      {"noext", "noext", ""},
  };
  // The extension is sought after the last slash only, so the dot in "runs.old/case" stays, and
  // "d.e.k" loses just ".k". The folder keeps its trailing slash and is empty when the name has
  // none.
  for (const auto& k : cases) {
    EXPECT_EQ(coCasePath(k.kfile), k.path) << k.kfile;
    EXPECT_EQ(coCaseFolder(k.kfile), k.folder) << k.kfile;
  }
}

// ---- statement parsing -------------------------------------------------------------------

struct Parse {
  const char* text;
  const char* name;
  const char* func;
  Strings values;
  // "?" and 0 are what a statement holds when its name has no bracketed argument. A quoted
  // argument gives its text and index -1; a formula gives an empty text and the rounded number.
  // Rows without an argument can therefore stop after the values.
  const char* argtext = "?";
  int argindex = 0;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Parse. A
// failure then shows the statement text instead of raw bytes.
void PrintTo(const Parse& p, std::ostream* os) {
  *os << p.text;
}

// The parameterised cases run under the suite name "All/CoParse", so the plain TEST(CoParse, ...)
// cases below form a separate suite and do not clash with this fixture.
class CoParse : public ::testing::TestWithParam<Parse> {};

TEST_P(CoParse, Statement) {
  const Parse& p = GetParam();
  Ctx x;
  const CoStmt s = coParseStmt(x.c.calc, x.c.diag, p.text);
  EXPECT_EQ(s.name, p.name);
  EXPECT_EQ(s.func, p.func);
  Strings got;
  // Value numbers start at 1. Comparing the collected list as a whole also catches a wrong count.
  for (int i = 1; i <= coStmtValueCount(s); ++i) got.push_back(coStmtValue(s, i));
  EXPECT_EQ(got, p.values);
  EXPECT_EQ(s.argtext, p.argtext);
  EXPECT_EQ(s.argindex, p.argindex);
}

// Names and function words come out in upper case. The first equals sign outside quotes splits the
// statement; without one, the whole text is the value side and the name is blank. A function's
// argument runs from the first bracket to the last, so f(a)*g(b) yields "a)*g(b". TWO keeps its
// argument whole, where MAX splits at commas. Commas at the ends make empty values (",5," gives
// three), yet "Key =" gives none. Quoted text keeps leading blanks but loses trailing ones.
const Parse kParses[] = {
    {"Key = 1, 2, 3", "KEY", "", {"1", "2", "3"}},
    {"Key = \"1, 2\", 3", "KEY", "", {"1, 2", "3"}},
    {"Key = MAX(1, 2)", "KEY", "MAX", {"1", "2"}},
    {"Key = TWO(a, b, c)", "KEY", "TWO", {"a, b, c"}},
    {"Key = \"MAX(1,2)\"", "KEY", "", {"MAX(1,2)"}},
    {"Key = f(a)*g(b)", "KEY", "F", {"a)*g(b"}},
    {"Key = ,5,", "KEY", "", {"", "5", ""}},
    {"Key =", "KEY", "", {}},
    {"real(a, b)", "", "REAL", {"a", "b"}},
    {"Name(\"Inlet\") = 1", "NAME", "", {"1"}, "Inlet", -1},
    {"Key = myform(\"x*2\")", "KEY", "MYFORM", {"x*2"}},
    {"Key = \"", "KEY", "", {"\""}},
    {"Key = a\"b\"c", "KEY", "", {"a\"b\"c"}},
    // argument formulas: nearest integer, halves away from zero
    {"Name(2+1) = 1", "NAME", "", {"1"}, "", 3},
    {"Name(2.5) = 1", "NAME", "", {"1"}, "", 3},
    {"Name(-2.5) = 1", "NAME", "", {"1"}, "", -3},
    {"Name( \"Inlet\" ) = 1", "NAME", "", {"1"}, "Inlet", -1},
    // the qualifier needs a word before the first bracket
    {"Key = (1+2)*3", "KEY", "", {"(1+2)*3"}},
    {"Key = MAX (1, 2)", "KEY", "MAX", {"1", "2"}},
    {"Key = TWO(\"a, b\")", "KEY", "TWO", {"a, b"}},
    {"Key = \" a \", b", "KEY", "", {" a", "b"}},
    {"Key = 1 = 2", "KEY", "", {"1 = 2"}},
    {"\"a=b\", c", "", "", {"a=b", "c"}},
};

INSTANTIATE_TEST_SUITE_P(All, CoParse, ::testing::ValuesIn(kParses),
                         [](const ::testing::TestParamInfo<Parse>& i) {
                           // Test names may hold only letters, digits and underscores, so the
                           // statement text cannot serve. The index follows the table order, and a
                           // row inserted in the middle renames those after it.
                           return "S" + std::to_string(i.index);
                         });

// Brackets must pair up in order on both sides of the equals sign. Quotes give no exemption: a
// lone "(" as a quoted value, or a ")" inside a quoted argument, stops the parse as well.
TEST(CoParse, ErrorsStop) {
  const char* bad[] = {"Key = a(b", "Key = \"(\"", "Name(1 = 2", "Name)1( = 2",
                       "Name(\"a)b\") = 1"};
  for (const char* t : bad) {
    // A new context for each text keeps whatever a stopped parse left behind out of the next one.
    Ctx x;
    EXPECT_THROW(coParseStmt(x.c.calc, x.c.diag, t), ft::StopError) << t;
  }
}

TEST(CoParse, AtMost201Values) {
  const auto values = [](int n) {
    // Builds n ones joined by n - 1 commas; values(3) is "1,1,1".
    std::string v = "1";
    for (int i = 1; i < n; ++i) v += ",1";
    return v;
  };
  {
    Ctx x;
    EXPECT_EQ(coStmtValueCount(coParseStmt(x.c.calc, x.c.diag, "Key = " + values(201))), 201);
  }
  {
    Ctx x;
    EXPECT_THROW(coParseStmt(x.c.calc, x.c.diag, "Key = " + values(202)), ft::StopError);
  }
  {
    Ctx x;  // a comma after the 201st value ends it: an empty 202nd value follows
    EXPECT_THROW(coParseStmt(x.c.calc, x.c.diag, "Key = " + values(201) + ","), ft::StopError);
  }
  {
    Ctx x;  // TWO takes the whole text as one value
    // 300 commas-and-ones would exceed the limit if split, but the limit applies to values, and
    // here there is one.
    const CoStmt s = coParseStmt(x.c.calc, x.c.diag, "Key = TWO(" + values(300) + ")");
    EXPECT_EQ(coStmtValueCount(s), 1);
  }
}

// ---- reading a file -------------------------------------------------------------------

namespace {

// The lines a context's error file (slot 3) received; the slot is closed first.
Strings errorfile(CoContext& c, const std::string& name) {
  coCloseUnit(c.diag, 3);
  return cbtest::readlines(name);
}

}  // namespace

TEST(CoReader, CaseBlocksOfAMacroSubFile) {
  kvtest::TempDir d;
  // This value differs from those in the macro-sub file, so reading X=9 at the end proves that the
  // reader is back in the K-file.
  const std::string k = d.write("k.k", "[Main]\nx = 9\n");
  const std::string m = d.write("m.km",
                                "[Parall]\n"      // 1: before any block
                                "x = 0\n"         // 2
                                "#case()\n"       // 3: a blank case text never matches
                                "[Parall]\n"      // 4
                                "x = 1\n"         // 5
                                "#CASE(var)\n"    // 6: leading characters of the case name
                                "[Parall]\n"      // 7
                                "x = 2\n"         // 8
                                "[User Data]\n"   // 9
                                "y = 2\n"         // 10
                                "#case(Other)\n"  // 11: ends the block before it
                                "[Parall]\n"      // 12
                                "x = 3, &\n");    // 13
  struct Case {
    const char* section;
    const char* casename;
    Strings stmts;
    // Line of the header that was found, or 0 when the search failed.
    int header;
    int rc;
    std::string diag;  // the finding after the file name
  } cases[] = {
      {"Parall", "VARIANT1", {"X=2"}, 7, 0, ""},
      {"user data", "Variant", {"Y=2"}, 9, 0, ""},
      {"Parall", "other", {"X=3|"}, 12, 0, ""},
      {"Parall", "", {"X=0"}, 1, 0, ""},
      {"Parall", "None", {}, 0, 2, "(13) : {Parall}: C42 #case(None)"},
      {"Main", "var", {}, 0, 2, "(11) : {Main}: C43 \"Main\""},
      {"Main", "Other", {}, 0, 2, "(13) : {Main}: C43 \"Main\""},
  };
  for (const auto& t : cases) {
    Ctx x;
    // Starting from 0 makes the final value show just what this search raised: 2 for a warning, 0
    // for no finding.
    x.c.diag.retcode = 0;
    const std::string err = (d.path() / "err.txt").string();
    ASSERT_TRUE(coOpenTextUnit(x.c.diag, 3, err, true));
    coOpenInput(x.c.rd, x.c.diag, k);
    // Gives the K-file a section and a header line, which the close of the nested file must
    // restore.
    coFindSection(x.c.rd, x.c.diag, "Main");
    // Opening a second file while the K-file is open nests it instead of replacing the K-file.
    coOpenInput(x.c.rd, x.c.diag, m);
    EXPECT_EQ(x.c.rd.mode, CoReaderMode::Nested);
    // A failed search warns and returns, and coNextStmt then delivers nothing, so the loop below
    // needs no special case.
    coFindSection(x.c.rd, x.c.diag, t.section, t.casename);
    EXPECT_EQ(x.c.diag.where.headerline, t.header) << t.section << "/" << t.casename;
    Strings got;
    while (coNextStmt(x.c.rd, x.c.diag, x.c.calc)) got.push_back(stmttext(x.c.rd.stmt));
    // The last block ends in "3, &" with no line to continue on. The comma still opens a second
    // value, hence "X=3|".
    EXPECT_EQ(got, t.stmts) << t.section << "/" << t.casename;
    EXPECT_EQ(x.c.diag.retcode, t.rc) << t.section << "/" << t.casename;
    EXPECT_EQ(errorfile(x.c, err), t.diag.empty() ? Strings{} : Strings{m + t.diag})
        << t.section << "/" << t.casename;
    // closing returns to the K-file with its context
    coCloseNested(x.c.rd, x.c.diag);
    EXPECT_EQ(x.c.rd.mode, CoReaderMode::KFile);
    EXPECT_EQ(x.c.diag.where.file, k);
    EXPECT_EQ(x.c.diag.where.section, "Main");
    EXPECT_EQ(x.c.diag.where.headerline, 1);
    coFindSection(x.c.rd, x.c.diag, "Main");
    ASSERT_TRUE(coNextStmt(x.c.rd, x.c.diag, x.c.calc));
    EXPECT_EQ(stmttext(x.c.rd.stmt), "X=9");
  }
}

TEST(CoReader, EachFileIsReadOnceAndMacroSubBlocksComeFirst) {
  kvtest::TempDir d;
  // The [Macro Sub] lines name b before a, against alphabetical order, so the expected results
  // show that the listed order counts. The word in brackets is the case to select: b(Two) takes
  // the block #case(Two) of etc/b.km.
  const std::string k =
      d.write("k.k", "[Macro Sub]\nb(Two)\na(One)\n[Parall]\nx = k\n[Main]\ny = k\n");
  const std::string a = d.write("etc/a.km", "#case(One)\n[Parall]\nx = a\n");
  const std::string b = d.write("etc/b.km", "#case(Two)\n[Parall]\nx = b\n[Main]\ny = b\n");
  Ctx x;
  // The macro-sub files are looked up under this root, in etc, so it must be set before the scan.
  x.c.diag.tools.pathkvor = d.root();
  x.c.set.kfile = k;
  // The section table has to be filled before the scan, which marks the sections found in it and
  // appends new ones.
  coInitSectionDir(x.c.rd.dir);
  coScanSections(x.c.rd, x.c.diag, k);
  // the scan read the K-file and both macro-sub files; nothing is read from disk again
  for (const auto& f : {k, a, b}) std::filesystem::remove(f);
  coOpenInput(x.c.rd, x.c.diag, k);
  // The second pass shows that walking a section leaves the stored files and the reader fit for
  // walking it again.
  for (int pass = 0; pass < 2; ++pass) {
    const struct {
      const char* section;
      Strings want;  // the selected blocks in [Macro Sub] order, then the K-file
    } cases[] = {{"Parall", {"X=b", "X=a", "X=k"}}, {"Main", {"Y=b", "Y=k"}}};
    for (const auto& c : cases) {
      Strings got;
      coForEachStmt(x.c.rd, x.c.diag, x.c.calc, c.section,
                    [&](const CoStmt& st) { got.push_back(stmttext(st)); });
      EXPECT_EQ(got, c.want) << c.section << " pass " << pass;
    }
  }
  EXPECT_EQ(x.c.rd.files.size(), 3u);
  // a.km has no [Main] block, and walking Main simply passes it over. A direct coFindSection for a
  // section its case lacks would have raised the code to 2.
  EXPECT_EQ(x.c.diag.retcode, 0);
}

TEST(CoReader, RawLinesAreDeliveredUnchanged) {
  kvtest::TempDir d;
  const std::string k = d.write("k.k", "[VF Flux]\n  x = 1 ! keep\n\n\tz = \"a\"\n[Next]\ny\n");
  const std::string m =
      d.write("m.km", "#case(A)\n[VF Flux]\n  call a()\n#case(B)\n[VF Flux]\n  call b()\n");
  Ctx x;
  coOpenInput(x.c.rd, x.c.diag, k);
  coFindSection(x.c.rd, x.c.diag, "VF Flux");
  Strings got;
  std::string l;
  while (coNextLine(x.c.rd, x.c.diag, l)) got.push_back(l);
  // Indentation, the comment, the empty line, the tab and the quotes come through as written;
  // coNextStmt would have stripped or converted them.
  EXPECT_EQ(got, (Strings{"  x = 1 ! keep", "", "\tz = \"a\""}));
  EXPECT_EQ(x.c.diag.where.line, 4);  // the header that ended the section is not counted
  EXPECT_FALSE(x.c.rd.insection);
  EXPECT_EQ(x.c.diag.where.section, "");
  coOpenInput(x.c.rd, x.c.diag, m);
  coFindSection(x.c.rd, x.c.diag, "VF Flux", "A");
  got.clear();
  while (coNextLine(x.c.rd, x.c.diag, l)) got.push_back(l);
  EXPECT_EQ(got, (Strings{"  call a()"}));  // the next "#case(" line ends the section
  coCloseNested(x.c.rd, x.c.diag);
  EXPECT_EQ(x.c.diag.where.file, k);
  // The position inside the macro-sub file is dropped and the K-file's last delivered line, 4,
  // comes back.
  EXPECT_EQ(x.c.diag.where.line, 4);
}

TEST(CoReader, ControlCharactersBecomeBlanks) {
  kvtest::TempDir d;
  // The tab is replaced inside quotes too, so "x<tab>y" gives "x y", and a comment indented by a
  // tab is still recognised as one.
  const std::string k = d.write("k.k", "[S]\n\tb =\t2\n\t! tabbed comment\nc = \"x\ty\"\n");
  Ctx x;
  coOpenInput(x.c.rd, x.c.diag, k);
  coFindSection(x.c.rd, x.c.diag, "S");
  Strings got;
  while (coNextStmt(x.c.rd, x.c.diag, x.c.calc)) got.push_back(stmttext(x.c.rd.stmt));
  EXPECT_EQ(got, (Strings{"B=2", "C=x y"}));
}

TEST(CoReader, BlankOrMissingFileIsMessage40) {
  kvtest::TempDir d;
  const std::string missing = (d.path() / "none.k").string();
  const struct {
    std::string name;
    std::string diag;
  } cases[] = {
      {"", "Error:  : C40"}, {"   ", "Error:  : C40"}, {missing, "Error:  : C40 " + missing}};
  for (const auto& t : cases) {
    Ctx x;
    const std::string err = (d.path() / "err.txt").string();
    ASSERT_TRUE(coOpenTextUnit(x.c.diag, 3, err, true));
    EXPECT_THROW(coOpenInput(x.c.rd, x.c.diag, t.name), ft::StopError) << t.name;
    // Slot 3 is read back without being closed here, so the message must have reached the file by
    // the time the stop is thrown.
    EXPECT_EQ(cbtest::readlines(err), Strings{t.diag}) << t.name;
  }
}

// ---- stage lines, section scan, command line ----------------------------------------------

TEST(CoListing, StageLinesWithTheElapsedTime) {
  kvtest::TempDir d;
  Ctx x;
  const std::string lst = (d.path() / "t.kclst").string();
  ASSERT_TRUE(coOpenTextUnit(x.c.diag, 6, lst, true));
  double now = 100.0;
  // The clock reads the local variable by reference, so advancing now moves the time without
  // waiting. It must be set before the Start line, from which the time is measured.
  x.c.diag.timers.clock = [&now] { return now; };
  testing::internal::CaptureStdout();
  coReportStage(x.c.diag, "Grid  ", CoStageLine::Start);
  // 3661.25 s is 1 h 1 min 1 s and 250 ms, shown as 001.01.01:250. The quarter is exact in binary,
  // so rounding cannot disturb the milliseconds.
  now += 3661.25;
  coReportStage(x.c.diag, "Grid", CoStageLine::End);
  const std::string out = testing::internal::GetCapturedStdout();
  coCloseUnit(x.c.diag, 6);
  EXPECT_EQ(out, "C92 Grid ...\nC93 Grid, time=001.01.01:250\n");
  // The listing gets a blank line before the start and an empty one after the end, which the
  // console does not. The trailing blanks of "Grid  " are dropped in both.
  EXPECT_EQ(cbtest::readlines(lst),
            (Strings{" ", "C92 Grid ...", "C93 Grid, time=001.01.01:250", ""}));
  // a disabled listing: stage lines and echoed lines still reach the console, titles and
  // items go nowhere and are not counted
  Ctx y;
  coDisableUnit(y.c.diag, 6);
  y.c.diag.timers.clock = [] { return 5.0; };
  testing::internal::CaptureStdout();
  coReportStage(y.c.diag, "Grid", CoStageLine::Start);
  coReportStage(y.c.diag, "Grid", CoStageLine::End);
  coPrintLine(y.c.diag, "echoed", true);
  coPrintLine(y.c.diag, "not echoed");
  coPrintTitle(y.c.diag, "Title");
  coPrintItem(y.c.diag, "Label", "value");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "C92 Grid ...\nC93 Grid, time=000.00.00:000\nechoed\n");
  EXPECT_EQ(y.c.diag.item, 0);
}

TEST(CoScan, HeadersRegisterUserSections) {
  kvtest::TempDir d;
  Ctx x;
  // Headers that add nothing: [main] matches a section already in the table, [a] is too short, "
  // [Indented]" does not begin in the first column, and [my data] repeats [My Data]. Four remain,
  // so the table grows from 31 to 35.
  x.c.set.kfile = d.write(
      "k.k", "[main]\n[My Data]\n[VF Flux]\n[$$Notes]\n[ab]\n[a]\n [Indented]\n[my data]\n");
  coInitSectionDir(x.c.rd.dir);
  coScanSections(x.c.rd, x.c.diag, x.c.set.kfile);
  EXPECT_FALSE(coIsOpen(x.c.diag, 2));
  ASSERT_EQ(x.c.rd.dir.sections.size(), 35u);
  EXPECT_EQ(x.c.rd.dir.sections[3].presence, CoPresence::InKFile);     // Main
  EXPECT_EQ(x.c.rd.dir.sections[4].presence, CoPresence::Registered);  // Special Data
  const struct {
    const char* name;
    CoSectionMode mode;
  } want[] = {{"MY DATA", CoSectionMode::Statements},
              {"VF FLUX", CoSectionMode::FreeText},
              {"$$NOTES", CoSectionMode::NotRead},
              {"AB", CoSectionMode::Statements}};
  for (int i = 0; i < 4; ++i) {
    // New sections follow the 31 initial ones in the order of their headers, with names in upper
    // case.
    const CoSection& s = x.c.rd.dir.sections[31 + i];
    EXPECT_EQ(s.name, want[i].name);
    EXPECT_EQ(s.mode, want[i].mode) << s.name;
    EXPECT_EQ(s.keycheck, CoKeyCheck::Declared) << s.name;
    EXPECT_EQ(s.presence, CoPresence::InKFile) << s.name;
    EXPECT_EQ(s.mask, 0u) << s.name;
  }
  // a K-file that cannot be opened for the scan
  Ctx y;
  y.c.set.kfile = (d.path() / "none.k").string();
  const std::string err = (d.path() / "err.txt").string();
  ASSERT_TRUE(coOpenTextUnit(y.c.diag, 3, err, true));
  EXPECT_THROW(coScanSections(y.c.rd, y.c.diag, y.c.set.kfile), ft::StopError);
  EXPECT_EQ(cbtest::readlines(err), Strings{"Error:  : C60"});
}

// A normal return gives 0, and a StopError sets the status without printing, 2 staying 2 and 777
// becoming 9. Other exceptions give 8 and one console line, which carries the text only for a
// std::exception.
TEST(CoProgram, ExitStatusOfEveryWayOut) {
  const struct {
    const char* what;
    std::function<void()> body;
    int status;
    std::string console;
  } cases[] = {
      {"returns", [] {}, 0, ""},
      {"stops with 2", [] { throw ft::StopError(2); }, 2, ""},
      {"stops with 777", [] { throw ft::StopError(777); }, 9, ""},
      {"throws", [] { throw std::runtime_error("no room"); }, 8,
       "casebuild: internal error: no room\n"},
      {"throws anything", [] { throw 5; }, 8, "casebuild: internal error\n"},
  };
  for (const auto& c : cases) {
    // GoogleTest allows one stdout capture at a time, so each round must fetch its text before the
    // next begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(coRunGuarded(c.body), c.status) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.what;
  }
}

struct Cli {
  const char* name;
  bool win;
  Strings args;       // "<k>" stands for the K-file's path
  int rc;             // 2 after the K-file check, 8 when it stopped
  const char* kfile;  // "<k>" for the K-file's path
  bool logo, offline, genf90, list;
  // The expected prefix after delimiter conversion, which is why the Windows row has a backslash
  // here though its argument has a slash.
  const char* f90;
  int nproc;
};

void PrintTo(const Cli& c, std::ostream* os) {
  *os << c.name;
}

class CoCommandLine : public ::testing::TestWithParam<Cli> {};

TEST_P(CoCommandLine, Settings) {
  const Cli& t = GetParam();
  kvtest::TempDir d;
  const std::string k = d.write("case.k", "[Main]\n");
  // Set for each case before parsing, as the settings take kfiledir from it. StopError is caught
  // below, so the variable is removed again after a stopped parse too and does not leak into later
  // tests.
  setenv("KFILEDIR", "geo", 1);
  Ctx x;
  x.c.diag.tools.os = kvtest::rules(t.win);
  for (const auto& a : t.args) x.c.set.args.push_back(a == "<k>" ? k : a);
  int rc = 0;
  try {
    coParseCommandLine(x.c.set, x.c.diag);
    rc = x.c.diag.retcode;
  } catch (const ft::StopError& e) {
    rc = e.code;
  }
  unsetenv("KFILEDIR");
  const CoSettings& s = x.c.set;
  EXPECT_EQ(rc, t.rc);
  // Compared as std::string: == on the two pointers would compare addresses, not text.
  std::string kfile = std::string(t.kfile) == "<k>" ? k : t.kfile;
  EXPECT_EQ(s.kfile, kfile);
  EXPECT_EQ(x.c.diag.where.file, kfile);
  EXPECT_EQ(s.logo, t.logo);
  EXPECT_EQ(s.offline, t.offline);
  EXPECT_EQ(s.genf90, t.genf90);
  EXPECT_EQ(s.list, t.list);
  EXPECT_EQ(x.c.diag.slot[6].entry == 0, !t.list);  // without -list the listing slot is disabled
  EXPECT_EQ(s.f90prefix, t.f90);
  EXPECT_EQ(s.nproc, t.nproc);
  EXPECT_EQ(s.errfile, "?");
  // The derived paths are compared only when parsing got past the K-file check. The folder from
  // the environment gains the delimiter of the rule set, so "geo" becomes "geo/" under Linux
  // rules.
  if (rc == 2) {
    EXPECT_EQ(s.casepath, d.str() + "/case");
    EXPECT_EQ(s.casefolder, d.str() + "/");
    EXPECT_EQ(s.kfiledir, t.win ? "geo\\" : "geo/");
  }
}

// Options ignore letter case and may be shortened: -NOL, -off and -nog work, while -of and -lis
// are passed over like the unknown -x. The last mention wins: an empty -F90: brings back the
// default prefix, -P:x puts the count back to 1, and a second file name replaces the first. Under
// Linux rules "/nologo" is therefore a file name, and the run stops with 8.
const Cli kClis[] = {
    {"nologo", false, {"<k>", "-nologo"}, 2, "<k>", false, false, true, false, "exezz/atempzz", 1},
    {"short",
     false,
     {"<k>", "-NOL", "-off", "-nog", "-LIST"},
     2,
     "<k>",
     false,
     true,
     false,
     true,
     "exezz/atempzz",
     1},
    {"too_short",
     false,
     {"-nologo", "<k>", "-lis", "-of", "-x"},
     2,
     "<k>",
     false,
     false,
     true,
     false,
     "exezz/atempzz",
     1},
    {"f90",
     false,
     {"<k>", "-nologo", "-f90:out/user"},
     2,
     "<k>",
     false,
     false,
     true,
     false,
     "out/user",
     1},
    {"f90_empty",
     false,
     {"<k>", "-nologo", "-f90:out", "-F90:"},
     2,
     "<k>",
     false,
     false,
     true,
     false,
     "exezz/atempzz",
     1},
    {"nproc",
     false,
     {"<k>", "-nologo", "-p:4"},
     2,
     "<k>",
     false,
     false,
     true,
     false,
     "exezz/atempzz",
     4},
    {"nproc_bad",
     false,
     {"<k>", "-nologo", "-p:4", "-P:x"},
     2,
     "<k>",
     false,
     false,
     true,
     false,
     "exezz/atempzz",
     1},
    {"two_files",
     false,
     {"first.k", "-nologo", "<k>"},
     2,
     "<k>",
     false,
     false,
     true,
     false,
     "exezz/atempzz",
     1},
    {"slash_linux",
     false,
     {"<k>", "-nologo", "/nologo"},
     8,
     "/nologo",
     false,
     false,
     true,
     false,
     "exezz/atempzz",
     1},
    // under the Windows rules "/" begins an option, and the delimiters are converted
    {"slash_win",
     true,
     {"/nologo", "sub/case.k", "/f90:out/user"},
     8,
     "sub\\case.k",
     false,
     false,
     true,
     false,
     "out\\user",
     1},
    {"no_kfile", false, {"-nologo"}, 8, "", false, false, true, false, "exezz/atempzz", 1},
};

INSTANTIATE_TEST_SUITE_P(All, CoCommandLine, ::testing::ValuesIn(kClis),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CoReader, LinesCommentsContinuationAndColumns) {
  kvtest::TempDir dir;
  const std::string f = (dir.path() / "r.k").string();
  // An exclamation mark inside quotes does not start a comment. The continued A skips the comment
  // and the empty line to reach its 2. The L line is longer than is read: "L = " with 120 v and 4
  // W makes 128 columns, and the rest is dropped.
  const std::string zones =
      "x = 1 ! note\n"
      "y = \"a!b\"\n"
      "   ! indented comment\n"
      "A = 1, &\n! between\n\n2\n"
      "L = " +
      std::string(120, 'v').append("WWWWWWWWWWWWWWWWWWWWWW\n") + "Last = 7, &\n";
  cbtest::writefile(f, "[Grid]\nq = 0\n[Grid Zones]\n" + zones);
  Ctx x;
  coOpenInput(x.c.rd, x.c.diag, f);
  coFindSection(x.c.rd, x.c.diag, "grid zones");  // [Grid] comes first and matches as a prefix
  EXPECT_EQ(x.c.diag.where.headerline, 1);
  coFindSection(x.c.rd, x.c.diag, "Grid Zones", {});
  Strings got;
  while (coNextStmt(x.c.rd, x.c.diag, x.c.calc)) {
    got.push_back(stmttext(x.c.rd.stmt));
  }
  // the [Grid] header matched first: its statement q, then the section ends at [Grid Zones]
  EXPECT_EQ(got, (Strings{"Q=0"}));
  // a header that is the sought name in other letter case (another file: a reader reads each
  // file once)
  const std::string f2 = (dir.path() / "r2.k").string();
  cbtest::writefile(f2, "[grid zones]\n" + zones);
  // Without this close the next open would find a file still open and nest the new one under it.
  coCloseNested(x.c.rd, x.c.diag);
  coOpenInput(x.c.rd, x.c.diag, f2);
  coFindSection(x.c.rd, x.c.diag, "Grid Zones");
  got.clear();
  while (coNextStmt(x.c.rd, x.c.diag, x.c.calc)) {
    got.push_back(stmttext(x.c.rd.stmt));
  }
  EXPECT_EQ(got, (Strings{"X=1", "Y=a!b", "A=1|2",
                          std::string("L=").append(120, 'v').append("WWWW"), "LAST=7|"}));
  coCloseNested(x.c.rd, x.c.diag);
}

// ---- shared tables -------------------------------------------------------------------

TEST(CoTables, LongMaterialNamesFindTheirOwnEntry) {
  Ctx x;
  const std::string longname = "Stainless_steel_AISI_316";  // 24 characters, stored as 16
  const int k = coAddFlowMat(x.c.names, x.c.calc, x.c.diag, longname);
  EXPECT_EQ(k, 1);
  // The name is stored as 16 characters, so the lookup must cut the sought name the same way;
  // comparing all 24 would miss the entry and add a second one.
  EXPECT_EQ(coAddFlowMat(x.c.names, x.c.calc, x.c.diag, longname), 1);
  EXPECT_EQ(x.c.names.fmat.size(), 1u);
  // Structural materials have their own table and numbering, so the first one is 1 although a flow
  // material already has that number. Letter case does not matter.
  EXPECT_EQ(coAddStructMat(x.c.names, x.c.calc, x.c.diag, "steel"), 1);
  EXPECT_EQ(coAddStructMat(x.c.names, x.c.calc, x.c.diag, "STEEL"), 1);
}

TEST(CoTables, MaterialTableFullIsAnError) {
  Ctx x;
  // The names must differ, because a repeated name returns its existing entry and would not fill
  // the table. The loop ends at exactly kMaxMaterials, and the rejected extra name leaves the size
  // there.
  for (int i = 0; i < kMaxMaterials; ++i)
    coAddStructMat(x.c.names, x.c.calc, x.c.diag, numbered('m', i));
  EXPECT_THROW(coAddStructMat(x.c.names, x.c.calc, x.c.diag, "one_more"), ft::StopError);
  EXPECT_EQ(x.c.names.smat.size(), static_cast<std::size_t>(kMaxMaterials));
}

TEST(CoTables, PorousModelDefinedTwice) {
  Ctx x;
  EXPECT_EQ(coAddFSModel(x.c.names, x.c.diag, "Bundle", 1), 1);
  // With 0 as the last argument a known name just returns its number; a second call with 1 for the
  // same name, in whatever letter case, stops.
  EXPECT_EQ(coAddFSModel(x.c.names, x.c.diag, "bundle", 0), 1);
  EXPECT_THROW(coAddFSModel(x.c.names, x.c.diag, "BUNDLE", 1), ft::StopError);
}

TEST(CoTables, SectionLookupSetsTheKeyChecking) {
  Ctx x;
  coInitSectionDir(x.c.rd.dir);
  EXPECT_EQ(x.c.rd.dir.sections.size(), 31u);
  // The lookup returns a position counted from 1, leaving 0 for an unknown name. Position 5 is
  // therefore sections[4], and 28 is sections[27].
  EXPECT_EQ(coFindSectionDir(x.c.rd.dir, "special data", kLinux), 5);
  EXPECT_EQ(x.c.rd.dir.sections[4].keycheck, CoKeyCheck::ByName);
  EXPECT_EQ(coFindSectionDir(x.c.rd.dir, "USER DATA", kLinux), 28);
  EXPECT_EQ(x.c.rd.dir.sections[27].keycheck, CoKeyCheck::Declared);
  EXPECT_EQ(coFindSectionDir(x.c.rd.dir, "Nothing", kLinux), 0);
}

TEST(CoTables, SpecialDataGettersTakeTheFirstMatch) {
  Ctx x;
  // Names and values are parallel lists matched by index. Both names equal "GAP" when letter case
  // is ignored, so the result 1 rather than 2 shows that the search ends at the first.
  x.c.spe.r.names = {"Gap", "gap"};
  x.c.spe.r.values = {1.0f, 2.0f};
  float v = -1;
  EXPECT_TRUE(coGetRealSpeDat(x.c.spe, "GAP", v, kLinux));
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(coGetRealSpeDat(x.c.spe, "none", v, kLinux));
  // A miss overwrites the variable with 0, so a caller cannot keep a default in it across the
  // call.
  EXPECT_EQ(v, 0.0f);
  x.c.spe.c.names = {"T"};
  x.c.spe.c.values = {"abcdef"};
  std::string t;
  // The 3 limits the length of the returned text, cutting "abcdef" to "abc".
  EXPECT_TRUE(coGetCharSpeDat(x.c.spe, "t", t, 3, kLinux));
  EXPECT_EQ(t, "abc");
}
