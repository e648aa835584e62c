// In-process checks of the listing texts, the diagnostic line, the statement parser, the
// derived names and the shared tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "compile/codata.h"
#include "compile/coIO.h"
#include "compile/comain.h"
#include "compile/coReader.h"
#include "compile/tests/casebuild_run.h"

using namespace co;
using Strings = std::vector<std::string>;

namespace {

// A context whose compiler message N reads "C<N>".
struct Ctx {
  CoContext c;
  Ctx() {
    c.msgs.compiler.assign(201, "");
    for (int n = 1; n <= 200; ++n) c.msgs.compiler[n] = "C" + std::to_string(n);
    for (int k = 1; k <= 13; ++k) c.io.slot[k].entry = -(k + 100);
  }
};

}  // namespace

TEST(CoListing, ItemNumberFields) {
  EXPECT_EQ(coItemText(9, "Key", "v"), "  9.Key" + std::string(33, '.') + "= v");
  EXPECT_EQ(coItemText(10, "Key", "v").substr(0, 4), " 10.");
  EXPECT_EQ(coItemText(100, "Key", "v").substr(0, 4), "100.");
  EXPECT_EQ(coItemText(1000, "Key", "v").substr(0, 7), "1000Key");
  EXPECT_EQ(coItemText(12345, "Key", "v").substr(0, 7), "1234Key");
}

TEST(CoListing, LabelsAreCutAt35AndTheEqualsSignStaysInColumn41) {
  const std::string l40(40, 'L');
  EXPECT_EQ(coItemText(1, l40, "x"), "  1." + std::string(35, 'L') + ".= x");
  const std::string t = coItemText(1, "Ключ", "x");  // four characters, eight bytes
  EXPECT_EQ(t, "  1.Ключ" + std::string(32, '.') + "= x");
}

TEST(CoListing, Titles) {
  EXPECT_EQ(coTitleText(""), "   " + std::string(40, '-'));
  EXPECT_EQ(coTitleText("Main"), "   " + std::string(19, '-') + "(Main)" + std::string(19, '-'));
  const std::string t40(40, 'T'), t41(41, 'T');
  EXPECT_EQ(coTitleText(t40), "   -(" + t40 + ")-");
  EXPECT_EQ(coTitleText(t41), "  -(" + t41 + ")-");
}

TEST(CoDiagnostics, LineForms) {
  Ctx x;
  CoContext& c = x.c;
  EXPECT_EQ(coDiagLine(c, "text"), " : text");
  c.rd.filename = "case.k";
  EXPECT_EQ(coDiagLine(c, "text"), "case.k : text");
  c.rd.line = 13;
  EXPECT_EQ(coDiagLine(c, "text"), "case.k(13) : text");
  c.rd.section = "Main";
  c.rd.headerline = 10;
  EXPECT_EQ(coDiagLine(c, "text"), "case.k(13) : {Main}: text");
  c.set.offline = true;
  EXPECT_EQ(coDiagLine(c, "text"), "case.k(-3) : {Main}: text");
  c.rd.line = 10;
  EXPECT_EQ(coDiagLine(c, "text"), "case.k(0) : {Main}: text");
  EXPECT_EQ(coDiagLine(c, std::string(300, 'x')).size(), 256u);
}

TEST(CoDiagnostics, WarningRaisesTheCodeErrorStops) {
  Ctx x;
  x.c.io.retcode = 0;
  coReportError(x.c, "w", 0);
  EXPECT_EQ(x.c.io.retcode, 2);
  try {
    coReportError(x.c, "e");
    FAIL() << "an error must stop";
  } catch (const ft::StopError& e) {
    EXPECT_EQ(e.code, 8);
  }
}

TEST(CoSlots, OpenTwiceKeepsTheFirstFileAndConIsNeverDeleted) {
  Ctx x;
  const auto dir = std::filesystem::temp_directory_path() / ("coslots_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string a = (dir / "a.txt").string(), b = (dir / "b.txt").string();
  ASSERT_TRUE(coOpenTextUnit(x.c, 7, a, true));
  EXPECT_TRUE(coOpenTextUnit(x.c, 7, b, true));
  coWriteSlot(x.c, 7, "line");
  coCloseUnit(x.c, 7);
  EXPECT_EQ(cbtest::readlines(a), (Strings{"line"}));
  EXPECT_FALSE(std::filesystem::exists(b));
  // a disabled slot opens "successfully" and swallows writes
  coDisableUnit(x.c, 6);
  EXPECT_TRUE(coOpenTextUnit(x.c, 6, b, true));
  coWriteSlot(x.c, 6, "x");
  EXPECT_FALSE(std::filesystem::exists(b));
  std::filesystem::remove_all(dir);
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
  const char* argtext = "?";
  int argindex = 0;
};

class CoParse : public ::testing::TestWithParam<Parse> {};

TEST_P(CoParse, Statement) {
  const Parse& p = GetParam();
  Ctx x;
  coParseStmt(x.c, p.text);
  EXPECT_EQ(coStmtName(x.c), p.name);
  EXPECT_EQ(coStmtFunc(x.c), p.func);
  Strings got;
  for (int i = 1; i <= coStmtValueCount(x.c); ++i) got.push_back(coStmtValue(x.c, i));
  EXPECT_EQ(got, p.values);
  EXPECT_EQ(coStmtArgText(x.c), p.argtext);
  EXPECT_EQ(coStmtArgIndex(x.c), p.argindex);
}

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
};

INSTANTIATE_TEST_SUITE_P(All, CoParse, ::testing::ValuesIn(kParses));

TEST(CoParse, ErrorsStop) {
  const char* bad[] = {"Key = a(b", "Key = \"(\"", "Name(1 = 2", "Name)1( = 2", "Name(\"a)b\") = 1"};
  for (const char* t : bad) {
    Ctx x;
    EXPECT_THROW(coParseStmt(x.c, t), ft::StopError) << t;
  }
}

// ---- reading a file -------------------------------------------------------------------

TEST(CoReader, LinesCommentsContinuationAndColumns) {
  const auto dir = std::filesystem::temp_directory_path() / ("coreader_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string f = (dir / "r.k").string();
  cbtest::writefile(f,
                    "[Grid]\nq = 0\n[Grid Zones]\n"
                    "x = 1 ! note\n"
                    "y = \"a!b\"\n"
                    "   ! indented comment\n"
                    "A = 1, &\n! between\n\n2\n"
                    "L = " + std::string(120, 'v') + "WWWWWWWWWWWWWWWWWWWWWW\n"
                    "Last = 7, &\n");
  Ctx x;
  coOpenInput(x.c, f);
  coFindSection(x.c, "grid zones");  // [Grid] comes first and matches as a prefix
  EXPECT_EQ(x.c.rd.headerline, 1);
  coFindSection(x.c, "Grid Zones", {});
  Strings got;
  while (coNextStmt(x.c)) {
    std::string s = coStmtName(x.c) + "=";
    for (int i = 1; i <= coStmtValueCount(x.c); ++i) s += (i > 1 ? "|" : "") + coStmtValue(x.c, i);
    got.push_back(s);
  }
  // the [Grid] header matched first: its statement q, then the section ends at [Grid Zones]
  EXPECT_EQ(got, (Strings{"Q=0"}));
  // a header that is the sought name in other letter case
  cbtest::writefile(f,
                    "[grid zones]\n"
                    "x = 1 ! note\n"
                    "y = \"a!b\"\n"
                    "   ! indented comment\n"
                    "A = 1, &\n! between\n\n2\n"
                    "L = " + std::string(120, 'v') + "WWWWWWWWWWWWWWWWWWWWWW\n"
                    "Last = 7, &\n");
  coCloseNested(x.c);
  coOpenInput(x.c, f);
  coFindSection(x.c, "Grid Zones");
  got.clear();
  while (coNextStmt(x.c)) {
    std::string s = coStmtName(x.c) + "=";
    for (int i = 1; i <= coStmtValueCount(x.c); ++i) s += (i > 1 ? "|" : "") + coStmtValue(x.c, i);
    got.push_back(s);
  }
  EXPECT_EQ(got, (Strings{"X=1", "Y=a!b", "A=1|2", "L=" + std::string(120, 'v') + "WWWW",
                          "LAST=7|"}));
  coCloseNested(x.c);
  std::filesystem::remove_all(dir);
}

// ---- shared tables -------------------------------------------------------------------

TEST(CoTables, LongMaterialNamesFindTheirOwnEntry) {
  Ctx x;
  const std::string longname = "Stainless_steel_AISI_316";  // 24 characters, stored as 16
  const int k = coAddFlowMat(x.c, longname);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(coAddFlowMat(x.c, longname), 1);
  EXPECT_EQ(x.c.names.fmat.size(), 1u);
  EXPECT_EQ(coAddStructMat(x.c, "steel"), 1);
  EXPECT_EQ(coAddStructMat(x.c, "STEEL"), 1);
}

TEST(CoTables, MaterialTableFullIsAnError) {
  Ctx x;
  for (int i = 0; i < kMaxMaterials; ++i) coAddStructMat(x.c, "m" + std::to_string(i));
  EXPECT_THROW(coAddStructMat(x.c, "one_more"), ft::StopError);
  EXPECT_EQ(x.c.names.smat.size(), static_cast<std::size_t>(kMaxMaterials));
}

TEST(CoTables, PorousModelDefinedTwice) {
  Ctx x;
  EXPECT_EQ(coAddFSModel(x.c, "Bundle", 1), 1);
  EXPECT_EQ(coAddFSModel(x.c, "bundle", 0), 1);
  EXPECT_THROW(coAddFSModel(x.c, "BUNDLE", 1), ft::StopError);
}

TEST(CoTables, SectionLookupSetsTheKeyChecking) {
  Ctx x;
  coInitSectionDir(x.c);
  EXPECT_EQ(x.c.sections.size(), 31u);
  EXPECT_EQ(coFindSectionDir(x.c, "special data"), 5);
  EXPECT_EQ(x.c.curkeycheck, 1);
  EXPECT_EQ(coFindSectionDir(x.c, "USER DATA"), 28);
  EXPECT_EQ(x.c.curkeycheck, 0);
  EXPECT_EQ(coFindSectionDir(x.c, "Nothing"), 0);
}

TEST(CoTables, SpecialDataGettersTakeTheFirstMatch) {
  Ctx x;
  x.c.spe.r.names = {"Gap", "gap"};
  x.c.spe.r.values = {1.0f, 2.0f};
  float v = -1;
  EXPECT_TRUE(coGetRealSpeDat(x.c, "GAP", v));
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(coGetRealSpeDat(x.c, "none", v));
  EXPECT_EQ(v, 0.0f);
  x.c.spe.c.names = {"T"};
  x.c.spe.c.values = {"abcdef"};
  std::string t;
  EXPECT_TRUE(coGetCharSpeDat(x.c, "t", t, 3));
  EXPECT_EQ(t, "abc");
}
