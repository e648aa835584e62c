/*
 * Checks how message tables are filled from a catalogue file. The section cases write a small
 * catalogue into a temporary folder, open it through os::Unit and read it with atreadmsgsection
 * into tables of marker texts, so that untouched entries show. The loader tests go one level up:
 * ProgramCase::sections() describes what a program wants, and atloadmessages finds the file from
 * pathkvor and lang in Tools. Later groups read the shipped catalogues under KV_STAGE and compare
 * their languages, line lengths and headers, and the last ones check help arguments and usage
 * lines.
 */
#include "ftools/atMessages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "ftools/tests/kvtest.h"
#include "os/atEncoding.h"

namespace fs = std::filesystem;

namespace {

using kvtest::TempDir;

// Messages are numbered from 1 to max and used directly as indexes, so the table needs max + 1
// entries and entry 0 stays spare.
ft::MsgTable filled(int max, const std::string& text) {
  return ft::MsgTable(max + 1, text);
}

// Reads one section of a catalogue written from `bytes` into a table of `init` texts.
ft::MsgTable readsection(const std::string& bytes, const std::string& section, int max) {
  TempDir d;
  const std::string f = d.write("cat.k", bytes);
  os::Unit u;
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and can't be used
  // in a function that returns a table.
  EXPECT_TRUE(u.open_text_input(f));
  ft::MsgTable t = filled(max, "init");
  ft::atreadmsgsection(u, max, t, section);
  return t;
}

struct SectionCase {
  const char* what;
  std::string file;
  const char* section;
  int max;
  std::map<int, std::string> expect;  // entries that must hold these texts
};
// GoogleTest finds this by argument lookup and prints the case's title in its messages instead of
// a dump of the struct's bytes.
void PrintTo(const SectionCase& c, std::ostream* os) {
  *os << c.what;
}

std::string rep(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}
// The count constructor of std::string repeats a single char, while a Cyrillic letter takes two
// bytes in UTF-8, so whole strings are joined here.
std::string repstr(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Two limits meet in the long cases: 180 characters of a line and 160 characters of a text. With
// 25 blanks and "1# " the text starts after column 28; 150 letters bring it to column 178, so two
// of the four letters in "zzyy" survive. That text is 152 characters long, which keeps the 160
// limit out of play. The same line with Cyrillic letters has more bytes but must be cut at the
// same place.
const SectionCase kSectionCases[] = {
    {"blank separator", "[Solver]\n12# Text\n", "Solver", 500, {{12, "Text"}}},
    {"separator is any character", "[Solver]\n12#Text\n", "Solver", 500, {{12, "ext"}}},
    {"leading blanks before number", "[Solver]\n   7# Text\n", "Solver", 500, {{7, "Text"}}},
    {"number 0, above max and non-number ignored",
     "[Solver]\n0# x\n501# x\nx# y\n500# last\n",
     "Solver",
     500,
     {{1, "init"}, {500, "last"}}},
    {"header letter case is exact", "[solver]\n1# a\n", "Solver", 500, {{1, "init"}}},
    {"blank before bracket is no header", " [Solver]\n1# a\n", "Solver", 500, {{1, "init"}}},
    {"header followed by blanks", "[Solver]    \n1# a\n", "Solver", 500, {{1, "a"}}},
    {"header followed by text is no header", "[Solver] x\n1# a\n", "Solver", 500, {{1, "init"}}},
    {"section ends at next header",
     "[Solver]\n1# a\n[Other]\n2# b\n",
     "Solver",
     500,
     {{1, "a"}, {2, "init"}}},
    {"any line starting with a bracket ends the section",
     "[Solver]\n1# a\n[oops\n2# b\n",
     "Solver",
     500,
     {{1, "a"}, {2, "init"}}},
    {"second header of the same name not read",
     "[Solver]\n1# a\n[X]\n[Solver]\n2# b\n",
     "Solver",
     500,
     {{1, "a"}, {2, "init"}}},
    {"comments and junk skipped",
     "! [Solver]\n[Solver]\n! 1# no\nno number here\n1# yes\n",
     "Solver",
     500,
     {{1, "yes"}}},
    {"later line wins", "[Solver]\n3# first\n3# second\n", "Solver", 500, {{3, "second"}}},
    {"empty text", "[Solver]\n4#\n5# \n", "Solver", 500, {{4, ""}, {5, ""}}},
    {"number with sign and blanks", "[Solver]\n +6 # x\n", "Solver", 500, {{6, "x"}}},
    {"number that is not an integer",
     "[Solver]\n6.0# x\n1 2# y\n",
     "Solver",
     500,
     {{6, "init"}, {1, "init"}, {2, "init"}}},
    {"hash inside the text stays", "[Solver]\n8# a#b\n", "Solver", 500, {{8, "a#b"}}},
    {"missing section", "[Other]\n1# a\n", "Solver", 500, {{1, "init"}}},
    {"section name cut to 16 characters",
     "[ABCDEFGHIJKLMNOP]\n1# a\n",
     "ABCDEFGHIJKLMNOPQRS",
     10,
     {{1, "a"}}},
    {"CRLF line ends", "[Solver]\r\n1# a\r\n", "Solver", 500, {{1, "a"}}},
    {"multi-byte separator dropped whole", "[Solver]\n5#ЖТекст\n", "Solver", 500, {{5, "Текст"}}},
    {"text cut at 160 characters",
     "[Solver]\n1# " + rep('a', 170) + "\n",
     "Solver",
     500,
     {{1, rep('a', 160)}}},
    {"Cyrillic text cut at 160 characters, not bytes",
     "[Solver]\n1# " + repstr("ж", 170) + "\n2# " + repstr("ж", 100) + "\n",
     "Solver",
     500,
     {{1, repstr("ж", 160)}, {2, repstr("ж", 100)}}},
    {"nothing after column 180 is read",
     "[Solver]\n" + rep(' ', 25) + "1# " + rep('a', 150) + "zzyy\n",
     "Solver",
     500,
     {{1, rep('a', 150) + "zz"}}},
    {"column 180 counts characters",
     "[Solver]\n" + rep(' ', 25) + "1# " + repstr("д", 150) + "zzyy\n",
     "Solver",
     500,
     {{1, repstr("д", 150) + "zz"}}},
    {"CP1251 catalogue is converted",
     "[Solver]\n1# \xcf\xf0\xe8\xe2\xe5\xf2\n",
     "Solver",
     500,
     {{1, "Привет"}}},
    {"CP1251 separator byte dropped", "[Solver]\n1#\xc6\xcf\n", "Solver", 500, {{1, "П"}}},
    {"declared UTF-8 is not converted",
     "!$CODE_UTF8\n[Solver]\n1# \xcf\xf0\n",
     "Solver",
     500,
     {{1, "\xcf\xf0"}}},
};

class SectionTest : public testing::TestWithParam<SectionCase> {};

TEST_P(SectionTest, Reads) {
  const SectionCase& c = GetParam();
  const ft::MsgTable t = readsection(c.file, c.section, c.max);
  // ASSERT stops the test here if the size is wrong, since the loops below index up to max without
  // a check of their own.
  ASSERT_EQ(t.size(), static_cast<std::size_t>(c.max) + 1);
  for (const auto& [n, text] : c.expect) EXPECT_EQ(t[n], text) << c.what << ", entry " << n;
  // Entries the case does not name are untouched.
  for (int n = 1; n <= c.max; ++n) {
    // Entry numbers start at 1 here, so a change to entry 0 would not be noticed.
    if (!c.expect.count(n)) {
      EXPECT_EQ(t[n], "init") << c.what << ", entry " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SectionTest, testing::ValuesIn(kSectionCases));

TEST(Catalogue, TwoSectionsInEitherOrder) {
  TempDir d;
  const std::string f = d.write("cat.k", "[A]\n1# a1\n2# a2\n[B]\n1# b1\n3# b3\n");
  os::Unit u;
  ASSERT_TRUE(u.open_text_input(f));
  // Entries that a section does not name must keep "-", such as 3 in [A] and 2 in [B].
  ft::MsgTable a1 = filled(3, "-"), b1 = filled(3, "-"), a2 = filled(3, "-"), b2 = filled(3, "-");
  ft::atreadmsgsection(u, 3, a1, "A");
  ft::atreadmsgsection(u, 3, b1, "B");
  // Section B is asked for twice in a row and then A, which lies before it in the file. A read
  // must therefore not depend on where the previous one left the unit.
  ft::atreadmsgsection(u, 3, b2, "B");
  ft::atreadmsgsection(u, 3, a2, "A");
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
  EXPECT_EQ(a1, (ft::MsgTable{"-", "a1", "a2", "-"}));
  EXPECT_EQ(b1, (ft::MsgTable{"-", "b1", "-", "b3"}));
}

TEST(Catalogue, ShortTableIsExtended) {
  ft::MsgTable t;
  TempDir d;
  const std::string f = d.write("cat.k", "[A]\n2# x\n");
  os::Unit u;
  ASSERT_TRUE(u.open_text_input(f));
  // The table starts empty and max is 3, so it must grow to 4 entries; the new ones that the
  // section does not fill are empty strings.
  ft::atreadmsgsection(u, 3, t, "A");
  EXPECT_EQ(t, (ft::MsgTable{"", "", "x", ""}));
}

TEST(Catalogue, MsgOutsideTableIsPlaceholder) {
  const ft::MsgTable t{"", "one"};
  EXPECT_EQ(ft::atmsg(t, 1), "one");
  // Entry 0 exists in this table and holds an empty string, yet it counts as outside. Index 2 is
  // one past the end.
  EXPECT_EQ(ft::atmsg(t, 0), "?????");
  EXPECT_EQ(ft::atmsg(t, 2), "?????");
}

TEST(Catalogue, FileName) {
  ft::Tools t;
  t.pathkvor = "/opt/kv/";
  t.lang = "en";
  EXPECT_EQ(ft::atcataloguename(t), "/opt/kv/languages/message_en.k");
}

// ---- loaders ------------------------------------------------------------------------------

// The sections each program of the suite loads, and its console text when the catalogue
// cannot be opened (the post-processors name the catalogue file they looked for).
struct ProgramCase {
  const char* main;
  int mainmax;
  const char* calc;
  const char* notfound;
  bool namesfile;  // the catalogue's file name follows the text
  // Builds the loader's request. The text is put together at call time because the catalogue name
  // depends on the folder and language in t. A program with an empty calc name asks for no second
  // section, so its limit is 0 instead of 18.
  ft::MsgSections sections(const ft::Tools& t) const {
    std::string text = notfound;
    if (namesfile) text += ft::atcataloguename(t);
    return {main, mainmax, calc, *calc ? 18 : 0, text};
  }
};
void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.main;
}

const ProgramCase kProgramCases[] = {
    {"Solver", 500, "atByteCode", "Error: Not found (or corrupt) MESSAGE.K", false},
    {"Compiler", 200, "atCalc", "Error: Not found (or corrupt) MESSAGE.K", false},
    {"VIDidev", 200, "", "VIDIdev Error: Not found (or corrupt) ", true},
    {"Dudaz", 200, "", "Dudaz Error: Not found (or corrupt) ", true},
};

class LoaderTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(LoaderTest, MissingCatalogueStopsWithCode8) {
  const ProgramCase& c = GetParam();
  TempDir d;  // an install folder without languages/
  ft::Tools t;
  t.pathkvor = d.path().string() + "/";
  ft::MsgTable main{"untouched"}, calc{"untouched"};
  testing::internal::CaptureStdout();
  // Remains -1 if the loader returns normally, so a missing StopError fails the comparison with 8
  // below.
  int code = -1;
  try {
    ft::atloadmessages(t, c.sections(t), main, calc);
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 8);
  std::string expected = c.notfound;
  // The test never sets t.lang, so this name also fixes "ru" as the default language.
  if (c.namesfile) expected += t.pathkvor + "languages/message_ru.k";
  EXPECT_EQ(out, expected + "\n");
  // A failed load must leave the caller's main table as it was, with its single entry and not
  // resized.
  EXPECT_EQ(main, ft::MsgTable{"untouched"});
}

TEST_P(LoaderTest, CatalogueThatIsAFolderStops) {
  const ProgramCase& c = GetParam();
  TempDir d;
  // On POSIX systems a folder can be opened for reading and fails only when read, so a successful
  // open alone would not prove that there is a catalogue.
  fs::create_directories(d.path() / "languages" / "message_ru.k");
  ft::Tools t;
  t.pathkvor = d.path().string() + "/";
  ft::MsgTable main;
  testing::internal::CaptureStdout();
  // Called without a calculator table: that argument is optional, even for programs that name a
  // calculator section.
  EXPECT_THROW(ft::atloadmessages(t, c.sections(t), main), ft::StopError);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), c.sections(t).notfound + "\n");
}

TEST_P(LoaderTest, TestCatalogueFillsEveryEntry) {
  const ProgramCase& c = GetParam();
  ft::Tools t;
  t.pathkvor = std::string(KV_TESTSTAGE) + "/";
  t.lang = "tt";
  // The main table starts empty and is sized by the loader. The calculator table is given 19
  // entries, for messages 1 to 18, with a marker that shows whether the loader wrote to them.
  ft::MsgTable main, calc(19, "builtin");
  ft::atloadmessages(t, c.sections(t), main, calc);
  ASSERT_EQ(main.size(), static_cast<std::size_t>(c.mainmax) + 1);
  // In this catalogue the text of message n is "C" followed by n, so an entry read into the wrong
  // place would show up.
  for (int n = 1; n <= c.mainmax; ++n) ASSERT_EQ(main[n], "C" + std::to_string(n)) << n;
  for (int n = 1; n <= 18; ++n)
    ASSERT_EQ(calc[n], *c.calc ? "C" + std::to_string(n) : std::string("builtin")) << n;
}

TEST_P(LoaderTest, SectionsMissingFromCatalogue) {
  const ProgramCase& c = GetParam();
  TempDir d;
  d.write("languages/message_xx.k", "[Nothing]\n1# a\n");
  ft::Tools t;
  t.pathkvor = d.path().string() + "/";
  t.lang = "xx";
  ft::MsgTable main, calc(19, "builtin");
  ft::atloadmessages(t, c.sections(t), main, calc);
  ASSERT_EQ(main.size(), static_cast<std::size_t>(c.mainmax) + 1);
  for (int n = 1; n <= c.mainmax; ++n) ASSERT_EQ(main[n], "?????");
  for (int n = 1; n <= 18; ++n) ASSERT_EQ(calc[n], "builtin");
}

INSTANTIATE_TEST_SUITE_P(Programs, LoaderTest, testing::ValuesIn(kProgramCases));

// ---- shipped catalogues --------------------------------------------------------------------

// Numbers present in a section of a shipped catalogue.
std::set<int> shippednumbers(const std::string& lang, const ft::MsgSections& info, bool calc) {
  ft::Tools t;
  t.pathkvor = std::string(KV_STAGE) + "/";
  t.lang = lang;
  os::Unit u;
  EXPECT_TRUE(u.open_text_input(ft::atcataloguename(t))) << lang;
  const int max = calc ? info.calcmax : info.mainmax;
  // Byte 1 marks entries that were not read. An empty string would not do as the marker, because a
  // catalogue may hold a message with an empty text, which still counts as present.
  ft::MsgTable table(max + 1, std::string("\x01"));
  ft::atreadmsgsection(u, max, table, calc ? info.calcsection : info.mainsection);
  std::set<int> s;
  for (int n = 1; n <= max; ++n)
    if (table[n] != "\x01") s.insert(n);
  return s;
}

TEST(ShippedCatalogues, SameNumbersInEveryLanguage) {
  for (const auto& c : kProgramCases) {
    // A default Tools is enough, as only the section names and limits are used here and not the
    // text that contains the path.
    const ft::MsgSections info = c.sections(ft::Tools{});
    for (const bool calc : {false, true}) {
      // Programs without a calculator section have nothing to compare in the second round.
      if (calc && info.calcsection.empty()) continue;
      EXPECT_EQ(shippednumbers("ru", info, calc), shippednumbers("en", info, calc))
          << (calc ? info.calcsection : info.mainsection);
    }
  }
}

TEST(ShippedCatalogues, CalculatorSectionsComplete) {
  for (const auto& c : {kProgramCases[0], kProgramCases[1]}) {  // the solver and casebuild
    const ft::MsgSections info = c.sections(ft::Tools{});
    // The set can hold only numbers from 1 to calcmax, which is 18 for these two programs, so a
    // size of 18 means that no number is missing.
    for (const char* lang : {"ru", "en"})
      EXPECT_EQ(shippednumbers(lang, info, true).size(), 18u) << lang << " " << info.calcsection;
  }
}

TEST(ShippedCatalogues, EveryLineValidAndNoTextCut) {
  for (const char* lang : {"ru", "en"}) {
    const fs::path f = fs::path(KV_STAGE) / "languages" / (std::string("message_") + lang + ".k");
    std::ifstream in(f, std::ios::binary);
    ASSERT_TRUE(in) << f;
    std::string line;
    int no = 0;
    std::set<std::string> headers;
    // The file is read here line by line in its raw form, because atreadmsgsection cuts long lines
    // silently and a table would not show the loss.
    while (std::getline(in, line)) {
      ++no;
      ASSERT_TRUE(os::is_valid_utf8(line)) << f << ":" << no;
      if (!line.empty() && line[0] == '[') headers.insert(line);
      const std::size_t h = line.find('#');
      // Comment lines, headers and lines without # carry no message. Any other line with a # is
      // checked as one, even if no number stands before it.
      if (line.empty() || line[0] == '!' || line[0] == '[' || h == std::string::npos) continue;
      // A message text must fit: nothing beyond column 180 or beyond 160 characters.
      EXPECT_EQ(os::utf8_firstchars(line, 180).size(), line.size()) << f << ":" << no;
      // Skips the # and the one-byte separator. The min is needed for a line that ends in #: h + 2
      // would then lie past the end and substr would throw.
      const std::string text = line.substr(std::min(h + 2, line.size()));
      EXPECT_EQ(os::utf8_firstchars(text, 160).size(), text.size()) << f << ":" << no;
      // The reader drops whatever character follows the #, so a text written without the blank
      // would lose its first letter.
      EXPECT_EQ(line.substr(h + 1, 1), " ") << f << ":" << no;
    }
    for (const char* s :
         {"[Solver]", "[atByteCode]", "[Compiler]", "[atCalc]", "[VIDidev]", "[Dudaz]"})
      EXPECT_TRUE(headers.count(s)) << lang << " " << s;
  }
}

// ---- usage -----------------------------------------------------------------------------------

TEST(Usage, AskedByHelpOrH) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(ft::athelpasked(Args{"--help"}));
  EXPECT_TRUE(ft::athelpasked(Args{"-h"}));
  EXPECT_TRUE(ft::athelpasked(Args{"case.kid", "-h"}));
  // The match is exact: letter case, the number of dashes and extra characters all matter, and an
  // empty argument list asks for nothing.
  for (const Args& a : {Args{}, Args{"case.k"}, Args{"-help"}, Args{"-H"}, Args{"--h"}, Args{"-hx"},
                        Args{"--help:"}, Args{"/h"}})
    EXPECT_FALSE(ft::athelpasked(a)) << (a.empty() ? "" : a[0]);
}

// The lines are the program's messages from its first one on, in the catalogue's language;
// a message the catalogue lacks, or every one when the catalogue cannot be opened, is the
// built-in line.
TEST(Usage, LinesFromTheCatalogueElseBuiltIn) {
  constexpr std::string_view builtin[] = {"Usage: prog <file>", "  -x  the x option",
                                          "Exit status: 0"};
  // Line k of the usage text, counted from 0, is message 7 + k. Messages 7 and 8 come from [Prog];
  // number 9 stands under [Next], so the third line falls back to the built-in one. Of the three
  // blanks after "8#" one is the separator and two remain as indentation.
  const ft::UsageText u{"Prog", 7, builtin};
  TempDir d;
  d.write("languages/message_xx.k",
          "!$CODE_UTF8\n[Other]\n7# не та секция\n[Prog]\n6# не справка\n7# Вызов: prog <файл>\n"
          "8#   -x  ключ x\n[Next]\n9# после секции\n");
  ft::Tools t;
  t.pathkvor = d.root();
  t.lang = "xx";
  EXPECT_EQ(ft::atusagelines(t, u),
            (std::vector<std::string>{"Вызов: prog <файл>", "  -x  ключ x", "Exit status: 0"}));
  t.lang = "yy";  // no such catalogue
  // Unlike atloadmessages, a catalogue that cannot be opened must not raise StopError here: help
  // has to work in an incomplete installation.
  EXPECT_EQ(ft::atusagelines(t, u),
            (std::vector<std::string>(std::begin(builtin), std::end(builtin))));
}

}  // namespace
