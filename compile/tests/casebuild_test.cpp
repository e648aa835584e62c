// End-to-end runs of casebuild against the test catalogue (message N reads "C<N>").
#include <gtest/gtest.h>

#include <iterator>

#include "ftools/atTOOLS.h"
#include "ftools/tests/casebuild_run.h"

using cbtest::Finding;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

using cbtest::kfile;

// The [Main] lines of the default K-file (lines 3 and 4).
const std::string kMain = cbtest::KParts{}.main;

// The default K-file without the first occurrence of the text (a header or a line).
std::string without(const std::string& text) {
  std::string k = kfile();
  return k.erase(k.find(text), text.size());
}

}  // namespace

// The complete output is compared, so an additional line fails the test as well as a lost one.
// With no K-file to name, the place before the colon in the error line is empty, which gives the
// two blanks in "Error:  :".
TEST(CasebuildCli, NoArgumentsGivesTwoWarningsAndTheUsage) {
  Sandbox sb("noargs");
  const Result r = sb.run({});
  EXPECT_EQ(r.rc, 8);
  // The release line is built with the same ft::compilerinfo() call in the test, so the
  // expectation holds with whatever compiler the tests are built.
  EXPECT_EQ(r.out, (Lines{" : casebuild : Compiler K-language", " : Release: " + ft::compilerinfo(),
                          "Error:  :  Usage: casebuild <K-file> -nologo -nogenf90 /err:<File>"}));
}

TEST(CasebuildCli, MissingKFileIsMessage59) {
  Sandbox sb("missing");
  const Result r = sb.run({"nofile.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, (Lines{"Error: nofile.k : C59"}));
  // Without -nologo other lines may come before the error, so only the last one is compared here.
  // The path also has a folder that does not exist, and it must come back in the message as it was
  // typed.
  const Result q = sb.run({"folder/nothere.k", "-list"});
  EXPECT_EQ(q.rc, 8);
  EXPECT_EQ(q.out.back(), "Error: folder/nothere.k : C59");
}

// --help and -h print the usage, messages 111 to 119, and end with 0 before anything else: no
// banner, no K-file looked for, no file written, whatever the other arguments.
TEST(CasebuildCli, HelpPrintsTheUsageAndEndsWith0) {
  const Lines usage = {"C111", "C112", "C113", "C114", "C115", "C116", "C117", "C118", "C119"};
  // The third set names a K-file that the sandbox does not contain and asks for a listing. Had the
  // arguments been handled in order, it would end with message 59 and return code 8 instead of the
  // usage and 0.
  for (const Lines& args : {Lines{"--help"}, Lines{"-h"}, Lines{"case.k", "-list", "-h"}}) {
    Sandbox sb("help");
    const Result r = sb.run(args);
    EXPECT_EQ(r.rc, 0) << args[0];
    EXPECT_EQ(r.out, usage) << args[0];
    // A default-constructed directory_iterator is the end position, so the distance is the number
    // of entries in the working folder. One entry is there before the run, and a listing or an
    // error file would raise the count to two.
    EXPECT_EQ(
        std::distance(cbtest::fs::directory_iterator(sb.work()), cbtest::fs::directory_iterator()),
        1)
        << "only exezz/";
  }
}

TEST(CasebuildCli, BannerUnlessNologo) {
  Sandbox sb("banner");
  sb.fixture("base.k");
  const Result r = sb.run({"base.k"});
  EXPECT_EQ(r.rc, 2);
  // This guards the indexed checks below, which reach element 8. Without -nologo the banner and
  // the edition block take elements 0 to 7, and the line with the K-file's name follows them.
  ASSERT_GE(r.out.size(), 9u);
  EXPECT_EQ(r.out[0], "Kvor: Compiler K-language. Version 3.01 (000001)");
  EXPECT_EQ(r.out[1], "Release: " + ft::compilerinfo());
  EXPECT_EQ(r.out[2], "Date of version: December 2023");
  // the test catalogue sets message 160, so the edition block follows
  EXPECT_EQ(r.out[4], "*** -----");
  EXPECT_EQ(r.out[5], "*** Edition: C160");
  EXPECT_EQ(r.out[7], "*** -----");
  EXPECT_EQ(r.out[8], "base.k :");
  // The shortened option in capitals must act like -nologo. The whole output shrinks to the single
  // line that stood at index 8 in the first run.
  const Result q = sb.run({"base.k", "-NOL"});
  EXPECT_EQ(q.out, (Lines{"base.k :"}));
}

TEST(CasebuildCli, CompileToTheEndReturns2AndListingEndsWithRetCode) {
  Sandbox sb("end");
  sb.fixture("base.k");
  // A compile that reaches its end returns 2, even with the warning about the point patch; 8 is
  // the code of a compile stopped by an error. The warning does not show on the console here: it
  // is looked for in the listing below.
  const Result r = sb.run({"base.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"base.k :"}));
  const Lines lst = cbtest::readlines(sb.work() / "base.kclst");
  ASSERT_FALSE(lst.empty());
  EXPECT_EQ(lst.front(), "Kvor: Compiler K-language. Version 3.01 (000001)");
  EXPECT_EQ(lst.back(), "RetCode= 2");
  EXPECT_NE(std::find(lst.begin(), lst.end(), "*** ------"), lst.end());
  // the K-file check comes before the listing is opened, so only the banner, the case
  // summary, the geometry stage with the domain listing and the structured grid precede the
  // end; the grid has one cell, blocked, so the object of the point patch covers no cell
  // (columns checked by hand against the formats (a,2(1X,g12.5)), (1x,i3,1x,a,1x,a,1X,a,1x,i5),
  // (1x,i3,1x,a,1x,6(1x,1Pg12.5)), (i3,1x,a,1x,a,6(1X,i3),1X,l7) and (i3,1x,a,1x,a,4(1X,g12.4)))
  ASSERT_EQ(lst.size(), 54u);
  // The 54 lines are checked in pieces. Indices 8 to 14 hold the case summary and the start of the
  // first stage, 15 its time, 16 to 50 the geometry and the structured grid, and 51 to 53 the time
  // of the second stage, a blank line and the return code. A line added to the listing shifts
  // these offsets, so the size is asserted before anything is indexed.
  EXPECT_EQ(Lines(lst.begin() + 8, lst.begin() + 15),
            (Lines{" ", "   --------------------(C2)--------------------",
                   "  1.VariantTitle........................= Kvor7qt Calculation",
                   "  2.PrefixResFiles......................= base",
                   "  3.TypeMesh............................= TM_Cartes", " ", "C92 C4 ..."}));
  // rfind with start position 0 can match only at the beginning of the line, so this is a test for
  // the prefix. The time behind it differs from run to run and cannot be compared.
  EXPECT_EQ(lst[15].rfind("C93 C4, time=", 0), 0u);
  EXPECT_EQ(
      Lines(lst.begin() + 16, lst.end() - 3),
      (Lines{"",
             " ",
             "   -------------------(C30)-------------------",
             "  C31",
             "  2. Xbeg,SizeX.........=    0.0000       1.0000",
             "  3. Ybeg,SizeY.........=    0.0000       1.0000",
             "  4. Zbeg,SizeZ.........=    0.0000       1.0000",
             "  5. Material ..........= Block",
             " ",
             "   -------------------(C34)-------------------",
             "",
             "#   Name             Type   TypeObject    NoElement",
             "   1 Probe            Point        Point      0",
             "",
             "#   Name           XF        XL       YF       YL     ZF       ZL",
             "   1 Probe               0.0000       0.0000       0.0000       0.0000       0.0000"
             "       0.0000",
             " ",
             "   -------------------(C94)-------------------",
             "  1.IniDomain...........................= Block",
             "  2.NX..................................= 1",
             "  3.NY..................................= 1",
             "  4.NZ..................................= 1",
             " ",
             "C92 C95 ...",
             "Warning: base.k(20) : {Patches}: C103 \"Probe\" !",
             " ",
             "   -------------------(C97)-------------------",
             "",
             " ------- C98 -------",
             "#   Name             Type     ixF ixL iyF iyL izF izL IsMapCV",
             "  1 Probe            POINT      0   0   0   0   0   0       T",
             "",
             " ------- C99 -------",
             "#   Name             Type     Vol(True) Vol(Solver) Area(True) Area(Solver)",
             "  1 Probe            POINT       0.000        0.000        0.000        0.000"}));
  EXPECT_EQ(lst[lst.size() - 3].rfind("C93 C95, time=", 0), 0u);
  EXPECT_EQ(lst[lst.size() - 2], "");
  const Lines kid = cbtest::readlines(sb.work() / "base.kid");
  EXPECT_EQ(cbtest::headers(kid),
            (Lines{"[PARALL]", "[TIME GRID]", "[SOLVER]", "[CONTROL]", "[PHI VARIABLES]",
                   "[USER VARIABLES]", "[BOUNDARY CONDITIONS]", "[SOURCES]", "[FLOW MATERIALS]",
                   "[STRUCT MATERIALS]", "[PROPERTIES]", "[POROUS MODELS]", "[TURBULENCE]",
                   "[User Data]", "[Internal Sources]", "[MAIN]"}));
  // The returned section has its header as element 0 and the keys follow from element 1; tests
  // further down that index into a section rely on this. Without -p the split type and all four
  // sub-domain counts are 1.
  EXPECT_EQ(cbtest::section(kid, "[PARALL]"),
            (Lines{"[PARALL]", "TYPESPLIT,0,1", "NOSUBDOMX,0,1", "NOSUBDOMY,0,1", "NOSUBDOMZ,0,1",
                   "NOSUBDOMUS,0,1"}));
}

// Letter case does not matter, and characters after "-list" are accepted, but "-lis" is too short
// to ask for the listing. The return code stays 2 for "-lis" and "-x" too, so an option that is
// not recognised does not stop the compile.
TEST(CasebuildCli, ListOptionAndItsPrefixes) {
  struct Case {
    const char* opt;
    bool listing;
  } cases[] = {
      {"-list", true}, {"-LIST", true}, {"-listing", true}, {"-lis", false}, {"-x", false}};
  for (const auto& k : cases) {
    Sandbox sb("list");
    sb.fixture("base.k");
    const Result r = sb.run({"base.k", "-nologo", k.opt});
    EXPECT_EQ(r.rc, 2) << k.opt;
    EXPECT_EQ(std::filesystem::exists(sb.work() / "base.kclst"), k.listing) << k.opt;
  }
}

TEST(CasebuildCli, ShortOptionsActAsTheirLongForms) {
  Sandbox sb("short");
  sb.file("case.k", kfile({.main = "PrefixResFiles = t\nTypeMesh = (1\n"}));
  // -off is -offline: the line number counts from the header (line 2) to the line (4)
  const Result r = sb.run({"case.k", "-nol", "-off", "-nog"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, (Lines{"case.k :", "Error: case.k(-2) : {Main}: C44"}));
}

TEST(CasebuildCli, ErrOptionWithAndWithoutValue) {
  {
    // With nothing after the colon the name report.log is used. The file receives the line with
    // the K-file's name and then the error in the same words as the console, including its "Error:
    // " prefix.
    Sandbox sb("err_empty");
    sb.file("case.k", kfile({.main = "PrefixResFiles = t\nTypeMesh = (1\n"}));
    const Result r = sb.run({"case.k", "-nologo", "-err:"});
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(cbtest::readlines(sb.work() / "report.log"),
              (Lines{"case.k :", "Error: case.k(4) : {Main}: C44"}));
  }
  {
    Sandbox sb("err_named");
    sb.fixture("base.k");
    // The option is given in capitals, and the name after the colon is used for the file. Unlike
    // an error, a warning is written to this file without a severity prefix, and it leaves the
    // return code at 2.
    const Result r = sb.run({"base.k", "-nologo", "-ERR:my.err"});
    EXPECT_EQ(r.rc, 2);
    // the point patch of base.k lies in a blocked domain: its object covers no cell
    EXPECT_EQ(cbtest::readlines(sb.work() / "my.err"),
              (Lines{"base.k :", "base.k(20) : {Patches}: C103 \"Probe\" !"}));
    EXPECT_FALSE(std::filesystem::exists(sb.work() / "report.log"));
  }
  {
    Sandbox sb("err_none");
    sb.fixture("base.k");
    const Result r = sb.run({"base.k", "-nologo", "-err"});  // no colon: matches no option
    EXPECT_EQ(r.rc, 2);
    EXPECT_FALSE(std::filesystem::exists(sb.work() / "report.log"));
  }
}

// Of two file arguments the later one is compiled, even with an option between them, and the
// earlier one leaves no trace. Both K-files set their own PrefixResFiles, so the name of the
// compiled case tells which of them was read.
TEST(CasebuildCli, SecondFileArgumentIsCompiled) {
  Sandbox sb("twofiles");
  sb.fixture("base.k");
  sb.file("other.k", kfile({.main = "PrefixResFiles = other\nTypeMesh = 1\n"}));
  const Result r = sb.run({"base.k", "-nologo", "other.k"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"other.k :"}));
  EXPECT_TRUE(std::filesystem::exists(sb.work() / "other.kid"));
  EXPECT_FALSE(std::filesystem::exists(sb.work() / "base.kid"));
}

TEST(CasebuildCli, AbsoluteKFilePathIsAFileName) {
  Sandbox sb("abs");
  sb.fixture("base.k");
  // An absolute path starts with a slash on Linux, and the usage text also shows an option written
  // with a slash, /err:<File>. The argument must still be taken as the K-file, and the path is
  // printed as it was given.
  const std::string path = (sb.work() / "base.k").string();
  const Result r = sb.run({path, "-nologo"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{path + " :"}));
}

// The count given with -p goes into NOSUBDOMUS, and text that is not a number gives 1 without an
// error. The case of base.k has a structured grid, so this test looks only at the compiled key and
// not at a split.
TEST(CasebuildCli, ProcessCountGoesToParall) {
  struct Case {
    const char* opt;
    const char* line;
  } cases[] = {{"-p:4", "NOSUBDOMUS,0,4"}, {"-p:abc", "NOSUBDOMUS,0,1"}};
  for (const auto& k : cases) {
    Sandbox sb("nproc");
    sb.fixture("base.k");
    const Result r = sb.run({"base.k", "-nologo", k.opt});
    EXPECT_EQ(r.rc, 2);
    const Lines kid = cbtest::readlines(sb.work() / "base.kid");
    // Element 5 is the last key of [PARALL], the first section of the compiled case: the header,
    // TYPESPLIT and the three axis counts come before it. The size is asserted so that a short
    // file fails here and is not read past its end.
    ASSERT_GE(kid.size(), 6u);
    EXPECT_EQ(kid[5], k.line) << k.opt;
  }
}

// ---- findings of the reader, the macros and Special Data ---------------------------------

class CasebuildFindings : public ::testing::TestWithParam<Finding> {};

// Runs one row of kFindings in a sandbox named after the row. The K-file is written under the
// fixed name case.k, because the expected lines contain that name, and the row's own options are
// added after -nologo. Both the return code and the complete console output must agree.
TEST_P(CasebuildFindings, DiagnosticLines) {
  const Finding& f = GetParam();
  Sandbox sb(f.name);
  sb.file("case.k", f.text);
  // The file is written for all rows, though only table_badfile names it. Its first line is the
  // number of points, so the reader has to notice that the second pair does not come.
  sb.file("bad.tab", "2\n1 2\n");  // two points announced, one given
  std::vector<std::string> args = {"case.k", "-nologo"};
  args.insert(args.end(), f.args.begin(), f.args.end());
  const Result r = sb.run(args);
  EXPECT_EQ(r.rc, f.rc);
  // The rows leave out what is common to all of them: the opening line with the K-file's name and
  // the severity before each finding. They also write <etc> and <inst> for folders that differ
  // from sandbox to sandbox. The two helpers complete the lines. The return code goes with them
  // because the rows that expect 2 hold warnings and those that expect 8 hold errors.
  EXPECT_EQ(r.out, sb.console(cbtest::marked(f.out, f.rc)));
}

std::string manyvalues() {
  std::string s;
  for (int i = 0; i < 21; ++i) s += "1,1,1,1,1,1,1,1,1,1, &\n";
  return s + "1\n";
}

// The number in the header makes the names different, so n headers stand for n different sections.
// The sections are empty, since only their count matters for the limit of the section directory.
std::string manysections(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "[Extra " + std::to_string(i) + "]\n";
  return s;
}

// The same entry is repeated n times, so the row with 33 entries shows that the limit of [Macro
// Sub] counts entries and not different files. The text goes in front of the K-file, because
// [Macro Sub] is written before the other sections in these tests.
std::string manyentries(int n) {
  return "[Macro Sub]\n" + cbtest::repeat("Warn(One)\n", n);
}

// The default K-file with lines after Used(P) of [PHI Variables]: the first is line 10.
std::string phi(const std::string& lines) {
  // Used(P) has to stay in front: a K-file without a declared variable is refused, as the row
  // phi_missing shows, and most of the added statements refer to P by name.
  return kfile({.phi = "Used(P)\n" + lines});
}

// The default K-file with [User Data] statements: the first is line 13.
std::string user(const std::string& lines) {
  return kfile({.userdata = lines});
}

// n declarations Used(V1) ... Used(Vn), one per line.
std::string manyphi(int n) {
  // Together with the Used(P) that phi() puts in front, n declarations give n + 1 variables.
  // manyphi(255) therefore makes 256 and is refused at its last line, 9 + 255 = 264, while
  // manyphi(254) makes the 255 that are still accepted.
  std::string s;
  for (int i = 1; i <= n; ++i) s += "Used(V" + std::to_string(i) + ")\n";
  return s;
}

// Each row gives a name, the K-file, additional options, the return code and the expected
// findings. The line numbers count in the composed text, so a line added to the default K-file
// moves many of them. The table must stay below kMain: some rows read it, and such objects are
// initialised in the order of their definition. Reals in the messages have single precision: 1e30
// is shown as 1.00000002E+30, and 1e30 * 1e30 exceeds the largest value, about 3.4E+38, and
// becomes Infinity.
const Finding kFindings[] = {
    // statement reader
    {"brackets",
     kfile({.main = "PrefixResFiles = t\nTypeMesh = (1\n"}),
     {},
     8,
     {"case.k(4) : {Main}: C44"}},
    {"brackets_quoted",
     kfile({.main = "PrefixResFiles = \"(\"\n"}),
     {},
     8,
     {"case.k(3) : {Main}: C44"}},
    {"offline",
     kfile({.main = "PrefixResFiles = t\nTypeMesh = (1\n"}),
     {"-offline"},
     8,
     {"case.k(-2) : {Main}: C44"}},
    {"values", kfile({.main = "x = " + manyvalues()}), {}, 8, {"case.k(24) : {Main}: C45"}},
    {"namepart", kfile({.main = "Name(1 = 2\n"}), {}, 8, {"case.k(3) : {Main}: C46"}},
    {"namepart_quoted", kfile({.main = "Name(\"a)b\") = 2\n"}), {}, 8, {"case.k(3) : {Main}: C46"}},
    {"argformula", kfile({.main = "Name(zz) = 1\n"}), {}, 8, {"case.k(3) : {Main}: C47C3 (ZZ)"}},
    {"nosection",
     "[Macro Variables]\n[Special Data]\n",
     {},
     8,
     {"case.k(2) : {Main}: C41 \"Main\""}},
    // a continuation that never ends is read after its section has ended
    {"outside", kfile({.tail = "a = (1, &\n"}), {}, 8, {"case.k(15) : C44"}},
    // macro-sub files
    {"macrosub_error", "[Macro Sub]\nBad(A)\n" + kfile(), {}, 8, {"<etc>/bad.km(3) : {Main}: C44"}},
    {"macrosub_noblock",
     "[Macro Sub]\nWarn(Three)\n" + kfile(),
     {},
     2,
     {"<etc>/warn.km(6) : {Main}: C42 #case(Three)",
      "<etc>/warn.km(6) : {Parall}: C42 #case(Three)"}},
    {"macrosub_nosection",
     "[Macro Sub]\nWarn(Two)\n" + kfile(),
     {},
     2,
     {"<etc>/warn.km(6) : {Parall}: C43 \"Parall\""}},
    {"macrosub_missing", "[Macro Sub]\nNofile(A)\n" + kfile(), {}, 8, {"case.k : C63 \"Nofile\""}},
    {"macrosub_unknown", "[Macro Sub]\nBogus(A)\n" + kfile(), {}, 8, {"case.k : C64 \"Bogus\""}},
    {"macrosub_33", manyentries(33) + kfile(), {}, 8, {"case.k : C62"}},
    // macro variables
    {"macro_twice",
     "[Macro Variables]\nmacro(h)\nmacro(H)\n[Main]\n",
     {},
     8,
     {"case.k(3) : {Macro Variables}: C65C2 (H)"}},
    {"macro_unknown",
     "[Macro Variables]\nq = 1\n[Main]\n",
     {},
     8,
     {"case.k(2) : {Macro Variables}: C66 C12 (Q)"}},
    {"macro_nameless",
     "[Macro Variables]\njusttext\n[Main]\n",
     {},
     8,
     {"case.k(2) : {Macro Variables}: C67"}},
    {"macro_nosection",
     "[Main]\n",
     {},
     8,
     {"case.k(1) : {Macro Variables}: C41 \"Macro Variables\""}},
    {"macro_selfref",
     "[Macro Variables]\nmacrochar(s, u)\ns = \"x%u%\"\nu = \"%s%\"\n[Main]\nVariantTitle = %s%\n",
     {},
     8,
     {"case.k(6) : {Main}: VariantTitle: macro variable %S% refers to itself"}},
    // Special Data
    {"spe_vector",
     kfile({.spedata = "V(\"Dir\") = 1, 2\n"}),
     {},
     8,
     {"case.k(7) : {Special Data}: V(Dir): C15"}},
    {"spe_logical",
     kfile({.spedata = "L(\"On\") = maybe\n"}),
     {},
     8,
     {"case.k(7) : {Special Data}: C48 \"L\""}},
    {"spe_real",
     kfile({.spedata = "R(\"Gap\") = qq\n"}),
     {},
     8,
     {"case.k(7) : {Special Data}: R(Gap): C3 (QQ)"}},
    {"spe_int",
     kfile({.spedata = "I(\"N\") = zz\n"}),
     {},
     8,
     {"case.k(7) : {Special Data}: I(N): C3 (ZZ)"}},
    // every integer is read through one conversion: a value that is not finite or lies outside
    // 32 bits is message 182 with the key and the value
    {"int_key",
     kfile({.solver = "MaxSweep = 3e9\n"}),
     {},
     8,
     {"case.k(11) : {Solver}: C182 \"MaxSweep\" = 3.00000000E+09"}},
    {"int_key_infinite",
     kfile({.solver = "MaxSweep = 1e30 * 1e30\n"}),
     {},
     8,
     {"case.k(11) : {Solver}: C182 \"MaxSweep\" = Infinity"}},
    {"int_spedata",
     kfile({.spedata = "I(\"N\") = 1e30\n"}),
     {},
     8,
     {"case.k(7) : {Special Data}: C182 \"I(N)\" = 1.00000002E+30"}},
    {"int_macro",
     "[Macro Variables]\nmacroint(n)\nn = 1e30\n[Main]\n",
     {},
     8,
     {"case.k(3) : {Macro Variables}: C182 \"N\" = 1.00000002E+30"}},
    {"int_phi",
     phi("MaxIter(\"P\") = -3e9\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C182 \"P.MAXITER\" = -3.00000000E+09"}},
    {"int_user",
     user("int(n)\nn = 2^40\n"),
     {},
     8,
     {"case.k(14) : {User Data}: C182 \"N\" = 1.09951163E+12"}},
    {"int_argument",
     user("real(a)\na(1e10) = 1\n"),
     {},
     8,
     {"case.k(14) : {User Data}: C182 \"a(1e10)\" = 1.00000000E+10"}},
    // user sections
    {"user_undeclared",
     kfile({.tail = "[My Data]\nzz = 1\n"}),
     {},
     8,
     {"case.k(15) : {MY DATA}: C50 \"ZZ\""}},
    {"user_quoted",
     kfile({.tail = "[My Data]\nreal(a)\na(\"x\") = 1\n"}),
     {},
     8,
     {"case.k(16) : {MY DATA}: C69 \"A\""}},
    {"user_twovalues",
     kfile({.tail = "[My Data]\nreal(a)\na = MAX(1, 2)\n"}),
     {},
     8,
     {"case.k(16) : {MY DATA}: C48 \"A\""}},
    // [Main]: the required keys, in the order of the checks; -2 counts as not given
    // the checks follow the section's last statement: the line is the next header's
    {"main_prefix", kfile({.main = "TypeMesh = 1\n"}), {}, 8, {"case.k(5) : C1 PrefixResFiles"}},
    {"main_wayofsolve",
     "[Macro Variables]\n[Main]\nPrefixResFiles = t\nWayOfSolve = 3\nWayOfSolve = -2\n[Solver]\n",
     {},
     8,
     {"case.k(6) : C1 WayOfSolve"}},
    {"main_typemesh",
     kfile({.main = "PrefixResFiles = t\nTypeMesh = -1 - 1\n"}),
     {},
     8,
     {"case.k(6) : C1 TypeMesh"}},
    {"main_quote",
     kfile({.main = kMain + "VariantTitle = a\"b\n"}),
     {},
     8,
     {"case.k(5) : {Main}: C73 VariantTitle"}},
    {"solver_quote",
     kfile({.solver = "LESSolver = a\"b\n"}),
     {},
     8,
     {"case.k(11) : {Solver}: C73 LESSolver"}},
    {"main_logical",
     kfile({.main = kMain + "IsSteady = maybe\n"}),
     {},
     8,
     {"case.k(5) : {Main}: C48 \"ISSTEADY\""}},
    {"main_namestart_quote",
     kfile({.main = kMain + "NameStart = a\"b\n"}),
     {},
     8,
     {"case.k(5) : {Main}: C73 NameStart"}},
    {"main_formula",
     kfile({.main = kMain + "StartMode = zz\n"}),
     {},
     8,
     {"case.k(5) : {Main}: C53C3 (ZZ)"}},
    {"main_twovalues",
     kfile({.main = kMain + "StartMode = 1, 2\n"}),
     {},
     8,
     {"case.k(5) : {Main}: C48 \"StartMode\""}},
    {"solver_formula",
     kfile({.solver = "Eps = 1/zz\n"}),
     {},
     8,
     {"case.k(11) : {Solver}: C53C3 (ZZ)"}},
    {"control_formula", kfile({.control = "MonX = (\n"}), {}, 8, {"case.k(12) : {Control}: C44"}},
    // the three sections and both standard user sections must be in the K-file
    {"solver_missing", without("[Solver]\n"), {}, 8, {"case.k(27) : {Solver}: C41 \"Solver\""}},
    {"control_missing", without("[Control]\n"), {}, 8, {"case.k(27) : {Control}: C41 \"Control\""}},
    {"userdata_missing",
     without("[User Data]\n"),
     {},
     8,
     {"case.k(27) : {User Data}: C41 \"User Data\""}},
    {"intsources_missing",
     without("[Internal Sources]\n"),
     {},
     8,
     {"case.k(27) : {Internal Sources}: C41 \"Internal Sources\""}},
    // [PHI Variables]
    {"phi_missing", without("Used(P)\n"), {}, 8, {"case.k(9) : PHI-variables missing !"}},
    {"phi_twice", phi("Used(q, p)\n"), {}, 8, {"case.k(10) : {PHI Variables}: C80 \"p\""}},
    {"phi_256", phi(manyphi(255)), {}, 8, {"case.k(264) : {PHI Variables}: C81"}},
    {"phi_undeclared",
     phi("Relax(\"Q\") = 0.5\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C78 \"Q\""}},
    {"phi_key",
     phi("Relaxx(\"p\") = 0.5\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C79 \"p.RELAXX\""}},
    {"phi_ppoint",
     phi("PPoint(\"P\") = 4\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C72 \"P.PPOINT\""}},
    {"phi_typediff",
     phi("TypeDiff(\"P\") = 0\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C72 \"P.TYPEDIFF\""}},
    {"phi_phase",
     phi("Phase(\"P\") = 7\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C72 \"P.PHASE\""}},
    {"phi_typeendsweep",
     phi("TypeEndSweep(\"P\") = 4\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C72 \"P.TYPEENDSWEEP\""}},
    {"phi_formula",
     phi("Relax(\"P\") = zz\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: P.RELAX: C3 (ZZ)"}},
    {"phi_quote",
     phi("NamDiff(\"P\") = a\"b\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C73 P.NAMDIFF"}},
    // variant values
    {"variant_qualifier",
     phi("Init(\"P\") = Table(X, 1, 2)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C72 Variant !"}},
    {"variant_novalue", phi("Init(\"P\") =\n"), {}, 8, {"case.k(10) : {PHI Variables}: C57"}},
    {"variant_formula",
     phi("Init(\"P\") = Const(2 * qq)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: PHI.INIT: C3 (QQ)"}},
    {"variant_myform",
     phi("Init(\"P\") = MyForm(1 + (2)))\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C44"}},
    {"variant_myform_empty",
     phi("Init(\"P\") = MyForm(\" \")\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: PHI.INIT: C15"}},
    {"variant_myform_macro",
     phi("Init(\"P\") = MyForm(%NOPE% * 2)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: PHI.INIT: C12 (NOPE)"}},
    {"variant_virt",
     phi("Init(\"P\") = Virt(NoBody)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C54 \"NoBody\""}},
    {"variant_noroutine",
     phi("Init(\"P\") = Exter()\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C57"}},
    {"table_argument",
     phi("Init(\"P\") = MyTable(QQ, 1, 2)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C152: QQ"}},
    {"table_even",
     phi("Init(\"P\") = MyTable(X, 1, 2, 3)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C154"}},
    {"table_formula",
     phi("Init(\"P\") = MyTable(X, 1, zz)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C154"}},
    {"table_empty",
     phi("Init(\"P\") = MyTable(X)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C189"}},
    {"table_nofile",
     phi("Init(\"P\") = MyTable(X, FILE:none.tab)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C153 <inst>/property/none.tab"}},
    {"table_badfile",
     phi("Init(\"P\") = MyTable(X, FILE:bad.tab)\n"),
     {},
     8,
     {"case.k(10) : {PHI Variables}: C153 bad.tab"}},
    {"user_variant",
     user("var(h)\nh = Virtual(Body)\n"),
     {},
     8,
     {"case.k(14) : {User Data}: C54 \"Body\""}},
    {"user_textquote", user("cha(s)\ns = a\"b\n"), {}, 8, {"case.k(14) : {User Data}: C73 S"}},
    {"spe_quote",
     kfile({.spedata = "C(\"T\") = a\"b\n"}),
     {},
     8,
     {"case.k(7) : {Special Data}: C73 C(T)"}},
    // the section directory holds 1024 sections: 31 standard and 993 of the K-file
    {"sections_full", kfile({.tail = manysections(994)}), {}, 8, {"case.k : C61"}},
};

// The row's name becomes the last part of the test name, so a failing row can be found and run
// alone. GoogleTest requires these names to be unique and made only of letters, digits and
// underscores, which binds every new row.
INSTANTIATE_TEST_SUITE_P(All, CasebuildFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

// This is the accepted side of the limit whose refused side is the row phi_256: the 254 variables
// of manyphi and P make 255.
TEST(CasebuildFindings, TableTakes255PHIVariables) {
  Sandbox sb("phi_255");
  sb.file("case.k", phi(manyphi(254)));
  EXPECT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  // The size grows by 24 bytes for each PHI variable, and the other terms add 32 bytes that do not
  // depend on their number: 24 x 255 + 32 = 6152. It shows that all 255 variables were written and
  // not only accepted.
  EXPECT_EQ(std::filesystem::file_size(sb.work() / "t.kphi"), 12u + 12u + 24u * 255u + 4u + 4u);
}

TEST(CasebuildFindings, VariablesFileThatCannotBeCreatedIsMessage76) {
  Sandbox sb("kphi_dir");
  sb.file("case.k", kfile());
  // A folder in the place of the file makes it impossible to create. The entry x inside matters:
  // an empty folder could be removed by an ordinary delete before the file is opened, a filled one
  // cannot.
  std::filesystem::create_directories(sb.work() / "t.kphi" / "x");
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  ASSERT_EQ(r.out.size(), 2u);
  // Only the part from the first " : " on is compared, that is the message number and the suffix
  // of the file. What stands before it is left open.
  EXPECT_EQ(r.out[1].substr(r.out[1].find(" : ")), " : C76 .kphi");
}

// The 31 standard sections and the 993 of this K-file fill the directory exactly, 31 + 993 = 1024.
// One more, as in the row sections_full, makes 1025 and ends in message 61.
TEST(CasebuildFindings, SectionDirectoryTakes1024) {
  Sandbox sb("sections_ok");
  sb.file("case.k", kfile({.tail = manysections(993)}));
  EXPECT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
}

TEST(CasebuildFindings, MissingSystemMacroFileIsMessage40) {
  Sandbox sb("nosystem");
  sb.fixture("base.k");
  // The file is removed from the sandbox's own install folder after the sandbox has been set up,
  // so other tests keep theirs. The message must name the full path of the file that was looked
  // for.
  std::filesystem::remove(sb.inst() / "etc" / "system.k");
  const Result r = sb.run({"base.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, (Lines{"base.k :",
                          "Error: base.k : C40 " + (sb.inst() / "etc" / "system.k").string()}));
}

// ---- outputs ---------------------------------------------------------------------------

TEST(CasebuildOutputs, MacroSubBlocksComeFirstAndTheKFileWins) {
  Sandbox sb("macrosub");
  sb.fixture("macrosub.k");
  const Result r = sb.run({"macrosub.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"macrosub.k :"}));
  // block Variant1 sets X = 3 and Y = 5, the K-file X = 2; block Variant2 (Y = 7) is not read
  const Lines kid = cbtest::readlines(sb.work() / "msub.kid");
  // [PARALL] shows the three possible outcomes side by side: X is set by both and takes the
  // K-file's 2, Y is set by the block alone and keeps 5, and Z is set by neither and stays at the
  // default 1.
  EXPECT_EQ(cbtest::section(kid, "[PARALL]"),
            (Lines{"[PARALL]", "TYPESPLIT,0,1", "NOSUBDOMX,0,2", "NOSUBDOMY,0,5", "NOSUBDOMZ,0,1",
                   "NOSUBDOMUS,0,1"}));
  // The whole section is compared, not single lines, so the order of the keys is checked too: B
  // has to come before A. An empty [Internal Sources] still gets its header.
  EXPECT_EQ(cbtest::section(kid, "[User Data]"),
            (Lines{"[User Data]", "B,0,4.00000", "A,0,1.00000"}));
  EXPECT_EQ(cbtest::section(kid, "[Internal Sources]"), (Lines{"[Internal Sources]"}));
}

TEST(CasebuildOutputs, SpecialDataSections) {
  Sandbox sb("spedata");
  sb.fixture("spedata.k");
  const Result r = sb.run({"spedata.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "spe.kid");
  // The five sections are joined, headers included, so that one comparison covers their content.
  // Names keep their letter case and are told apart by it: "Gap" with 0.5 and "gap" with 2 are two
  // entries. A vector takes one line for each component.
  Lines spe;
  for (const char* h :
       {"[CHAR SPEDATA]", "[INT SPEDATA]", "[REAL SPEDATA]", "[VEC SPEDATA]", "[LOG SPEDATA]"}) {
    const Lines part = cbtest::section(kid, h);
    spe.insert(spe.end(), part.begin(), part.end());
  }
  EXPECT_EQ(
      spe,
      (Lines{"[CHAR SPEDATA]",    "NAME,1,\"Txt\"",     "VALUE,1,\"a, b\"", "NAME,2,\"Cut\"",
             "VALUE,2,\"a\"",     "[INT SPEDATA]",      "NAME,1,\"N\"",     "VALUE,1,3",
             "[REAL SPEDATA]",    "NAME,1,\"Gap\"",     "VALUE,1,0.500000", "NAME,2,\"gap\"",
             "VALUE,2,2.00000",   "[VEC SPEDATA]",      "NAME,1,\"Dir\"",   "VALUE_X,1,1.00000",
             "VALUE_Y,1,0.00000", "VALUE_Z,1,0.500000", "[LOG SPEDATA]",    "NAME,1,\"On\"",
             "VALUE,1,T",         "NAME,2,\"Off\"",     "VALUE,2,F"}));
  // the counts of [MAIN]
  const Lines main = cbtest::section(kid, "[MAIN]");
  // The counts must agree with the entries listed above: two reals, one integer, one vector, two
  // logicals and two texts. For the vector it is the entry that counts, not its three components.
  for (const char* l :
       {"NORSPEDAT,0,2", "NOISPEDAT,0,1", "NORVSPEDAT,0,1", "NOLSPEDAT,0,2", "NOCSPEDAT,0,2"})
    EXPECT_NE(std::find(main.begin(), main.end(), l), main.end()) << l;
}

TEST(CasebuildOutputs, CavityExampleCompilesToTheEnd) {
  Sandbox sb("cavity");
  // The example is taken from the examples folder next to the test data, not from a copy made for
  // the tests. An edit of the example's values or objects therefore has to be carried over to the
  // expectations below.
  std::filesystem::copy_file(
      std::filesystem::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k",
      sb.work() / "cavity.k");
  const Result r = sb.run({"cavity.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"cavity.k :"}));
  const Lines lst = cbtest::readlines(sb.work() / "cavity.kclst");
  ASSERT_FALSE(lst.empty());
  EXPECT_EQ(lst.back(), "RetCode= 2");
  const Lines kid = cbtest::readlines(sb.work() / "cavity.kid");
  // Unlike the compiled base.k, this case has the five SPEDATA sections, and they have a fixed
  // place between [USER VARIABLES] and [BOUNDARY CONDITIONS]. [MAIN] remains the last section.
  EXPECT_EQ(
      cbtest::headers(kid),
      (Lines{"[PARALL]",        "[TIME GRID]",      "[SOLVER]",           "[CONTROL]",
             "[PHI VARIABLES]", "[USER VARIABLES]", "[CHAR SPEDATA]",     "[INT SPEDATA]",
             "[REAL SPEDATA]",  "[VEC SPEDATA]",    "[LOG SPEDATA]",      "[BOUNDARY CONDITIONS]",
             "[SOURCES]",       "[FLOW MATERIALS]", "[STRUCT MATERIALS]", "[PROPERTIES]",
             "[POROUS MODELS]", "[TURBULENCE]",     "[User Data]",        "[Internal Sources]",
             "[MAIN]"}));
  // The lid (object 1) holds UGX (variable 2) at Ulid = 0.001 by the K-file's entry, set by
  // two statements, and UGY (variable 3, WALLFIXNULL) at 0 by the wall's own entry; the other
  // three walls (objects 2 to 4) hold UGX and UGY at 0 by their own entries; PF has no wall
  // condition. No sources.
  Lines bound = {"[BOUNDARY CONDITIONS]", "IPHI,1,2", "IPATCH,1,1", "COEF,1,0",
                 "CONST,0,-1.000000E+30", "IPHI,1,2", "IPATCH,1,1", "VAL,1,0",
                 "CONST,0,1.000000E-03"};
  // Entry 1 is written out above because its number and object lines appear twice, once with COEF
  // and once with VAL. The entries from 2 on follow a pattern: even ones are for variable 3, odd
  // ones for variable 2, and two consecutive entries share a wall. By integer division entry 2
  // belongs to object 3 / 2 = 1, entries 3 and 4 to object 2, and entry 8 to object 9 / 2 = 4.
  for (int e = 2; e <= 8; ++e) {
    const std::string n = std::to_string(e);
    bound.insert(bound.end(),
                 {"IPHI," + n + "," + (e % 2 == 0 ? "3" : "2"),
                  "IPATCH," + n + "," + std::to_string((e + 1) / 2), "COEF," + n + ",0",
                  "CONST,0,-1.000000E+30", "VAL," + n + ",0", "CONST,0,0.00000"});
  }
  EXPECT_EQ(cbtest::section(kid, "[BOUNDARY CONDITIONS]"), bound);
  EXPECT_EQ(cbtest::section(kid, "[SOURCES]"), (Lines{"[SOURCES]"}));
  // the water of the domain with its density and the viscosity Nu of the macro variables
  EXPECT_EQ(cbtest::section(kid, "[FLOW MATERIALS]"),
            (Lines{"[FLOW MATERIALS]", "NAME,1,\"Water\""}));
  EXPECT_EQ(cbtest::section(kid, "[PROPERTIES]"),
            (Lines{"[PROPERTIES]", "P0,0,0.00000", "T0,0,0.00000", "DELTMIN,0,1.00000",
                   "PROPNAME,1,\"Dens\"", "MATINDEX,1,1", "PROPINDEX,1,1", "PROPVALUE,1,0",
                   "CONST,0,1000.00", "PROPNAME,2,\"Visc\"", "MATINDEX,2,1", "PROPINDEX,2,2",
                   "PROPVALUE,2,0", "CONST,0,1.000000E-06"}));
  const Lines phi = cbtest::section(kid, "[PHI VARIABLES]");
  for (const char* l :
       {"NAME,1,\"PF\"", "TYPEDIFF,1,1", "NAMDIFFX,1,\"*\"", "LCONV,1,F", "MAXITER,1,10",
        "RELAX,1,0.100000", "EPS,1,1.000000E-06", "NAME,2,\"UGX\"", "PPOINT,2,1",
        "NAMDIFFX,2,\"Visc\"", "WALLFIXNULL,2,T", "RELAX,3,0.900000", "PPOINT,3,2"})
    EXPECT_NE(std::find(phi.begin(), phi.end(), l), phi.end()) << l;
  const Lines main = cbtest::section(kid, "[MAIN]");
  // The header and 63 keys make 64 lines, the same length as the list in defaultmain. The fixed
  // positions used below are valid only as long as no key is added or moved, and NOBOUND must
  // equal the eight entries built above.
  ASSERT_EQ(main.size(), 64u);
  EXPECT_EQ(main[1], "VARTITLE,0,\"Lid-driven cavity\"");
  EXPECT_EQ(main[13], "NOPHI,0,3");
  EXPECT_EQ(Lines(main.begin() + 17, main.begin() + 19), (Lines{"NOSOURCE,0,0", "NOBOUND,0,8"}));
  EXPECT_EQ(Lines(main.begin() + 19, main.begin() + 23),
            (Lines{"NOFMAT,0,1", "NOSMAT,0,0", "NOPROPERTY,0,2", "NOPROPNAME,0,2"}));
  EXPECT_EQ(cbtest::section(kid, "[SOLVER]")[9], "XPFZERO,0,5.000000E-02");
  // three PHI variables, no user variable or scalar, and the vector G-Velocity of UGX and UGY
  EXPECT_EQ(std::filesystem::file_size(sb.work() / "cavity.kphi"),
            12u + 12u + 3u * 24u + 4u + 4u + 28u);
}

TEST(CasebuildOutputs, ListingCarriesWarningsAndErrors) {
  Sandbox sb("listing");
  sb.file("case.k", "[Macro Sub]\nWarn(Two)\n" + kfile({.tail = "[My Data]\nzz = 1\n"}));
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  EXPECT_EQ(r.rc, 8);
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  ASSERT_GE(lst.size(), 3u);
  const std::string etc = (sb.inst() / "etc").string();
  // the warning of [Parall] comes before the geometry stage, the error after it
  const auto warning = std::find(lst.begin(), lst.end(),
                                 "Warning: " + etc + "/warn.km(6) : {Parall}: C43 \"Parall\"");
  // If the warning is not in the listing, find returns the end, which is not below end - 2, so
  // this one check covers both that the line exists and that it stands before the last two lines.
  EXPECT_LT(warning, lst.end() - 2);
  EXPECT_EQ(lst[lst.size() - 2], "Error: case.k(17) : {MY DATA}: C50 \"ZZ\"");
  EXPECT_EQ(lst.back(), "RetCode= 8");
}

// ---- [Main], [Solver], [Control], their compiled sections and [MAIN] --------------------

namespace {

// The [MAIN] lines of a case with every setting at its default and no stage counts; the
// structured cell counts are n along every axis.
Lines defaultmain(const std::string& title = "Kvor7qt Calculation", const std::string& n = "0") {
  // The position in this list is part of its use: the header is element 0, and the test of all
  // keys replaces elements by index. A key that is added in the middle moves the indices behind
  // it. NOPHI is 1 and not 0, because a K-file has to declare at least one variable to compile.
  return {"[MAIN]",
          "VARTITLE,0,\"" + title + "\"",
          "NAMESTART,0,\"\"",
          "STARTMODE,0,1",
          "ISBINFORMAT,0,T",
          "ISCYCLEBCX,0,F",
          "ISCYCLEBCY,0,F",
          "ISCYCLEBCZ,0,F",
          "ISDBGMAIN,0,F",
          "ISPARINFO,0,F",
          "WAYOFSOLVE,0,2",
          "ISSTEADY,0,T",
          "TYPEMESH,0,1",
          "NOPHI,0,1",
          "NOUSER,0,0",
          "NOUSERSCAL,0,0",
          "NOPATCH,0,0",
          "NOSOURCE,0,0",
          "NOBOUND,0,0",
          "NOFMAT,0,0",
          "NOSMAT,0,0",
          "NOPROPERTY,0,0",
          "NOPROPNAME,0,0",
          "NOFSMODEL,0,0",
          "NOFSPARAM,0,0",
          "NOL2MODEL,0,0",
          "NORSPEDAT,0,0",
          "NOISPEDAT,0,0",
          "NORVSPEDAT,0,0",
          "NOLSPEDAT,0,0",
          "NOCSPEDAT,0,0",
          "TYPEFLOWPHASE,0,1",
          "TYPEENDSWEEP,0,2",
          "NX,0," + n,
          "NY,0," + n,
          "NZ,0," + n,
          "NoCELLS,0,0",
          "NoFaceALL,0,0",
          "NoFaceXYZ,0,0",
          "NoFaceBS,0,0",
          "NoFaceFS,0,0",
          "NoNodes,0,0",
          "NFX,0,0",
          "NFY,0,0",
          "NFZ,0,0",
          "MAXLEVEL,0,0",
          "ISCUTCELL,0,F",
          "IsSAveVTKbin,0,T",
          "IsSaveVTKRES,0,F",
          "IsSaveKVORRES,0,T",
          "STEPOUTCP,0,-1",
          "CycleBC_ID_X,0,-1",
          "CycleBC_ID_Y,0,-1",
          "CycleBC_ID_Z,0,-1",
          "MODELCELLTONODES,0,1",
          "ISCYCLEBC_INCL,0,F",
          "CYCLEBC_ID_AXY,0,-1",
          "CYCLEBC_ID_BXY,0,-1",
          "VEC_AC_X,0,0.00000",
          "VEC_AC_Y,0,0.00000",
          "VEC_AC_Z,0,0.00000",
          "VEC_BD_X,0,0.00000",
          "VEC_BD_Y,0,0.00000",
          "VEC_BD_Z,0,0.00000"};
}

}  // namespace

TEST(CasebuildMainSections, OnlyTheRequiredKeysGiveEveryDefault) {
  Sandbox sb("main_defaults");
  sb.fixture("base.k");
  ASSERT_EQ(sb.run({"base.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "base.kid");
  // These are the values a case gets when the K-file is silent. On the structured grid the place
  // of the pressure zero point and of the monitor point is given by an index along each axis, here
  // 1, and the single-cell numbers IDCVPFZERO and IDMON stay 0.
  EXPECT_EQ(
      cbtest::section(kid, "[SOLVER]"),
      (Lines{"[SOLVER]", "MAXSWEEP,0,100", "MAXBEFORESWEEP,0,1000", "TIMESOLUTION,0,-1.00000",
             "FVESHEME,0,2", "TEMPORALSHEME,0,1", "LESSOLVER,0,\"KIVA\"", "SPEEDRES,0,0.500000",
             "RHOFACEMODEL,0,2", "XPFZERO,0,0.00000", "YPFZERO,0,0.00000", "ZPFZERO,0,0.00000",
             "IXPFZERO,0,1", "IYPFZERO,0,1", "IZPFZERO,0,1", "IDCVPFZERO,0,0"}));
  EXPECT_EQ(cbtest::section(kid, "[CONTROL]"),
            (Lines{"[CONTROL]", "TYPERESWIN,0,2", "TYPEMONWIN,0,1", "TIMEOUTSWEEP,0,2.00000",
                   "MONX,0,0.00000", "MONY,0,0.00000", "MONZ,0,0.00000", "IMONX,0,1", "IMONY,0,1",
                   "IMONZ,0,1", "IDMON,0,0", "NoDialogSweep,0,1"}));
  // without grid sections every axis of the structured grid is one cell
  EXPECT_EQ(cbtest::section(kid, "[MAIN]"), defaultmain("Kvor7qt Calculation", "1"));
  ASSERT_FALSE(kid.empty());
  EXPECT_EQ(kid.back(), "VEC_BD_Z,0,0.00000");  // [MAIN] is the last section
  // The two settings are also written for each PHI variable. Nothing sets them here, so variable 1
  // gets 2 and 1E-5; the next test gives them in [Solver] and expects the same lines to follow.
  const Lines phi = cbtest::section(kid, "[PHI VARIABLES]");
  for (const char* l : {"TYPEENDSWEEP,1,2", "EPS,1,1.000000E-05"})
    EXPECT_NE(std::find(phi.begin(), phi.end(), l), phi.end()) << l;
}

TEST(CasebuildMainSections, EveryKeyReachesItsLine) {
  // The K-file also holds IsSteadyState = T and MaxSweeps = 99, written after IsSteady = No and
  // MaxSweep = 11. The results must stay F and 11, which shows that a longer name is not taken for
  // the key it begins with. The formulas use H = 2 and N = 3: WayOfSolve = 3 - 2 = 1, TimeSolution
  // = 2 + 0.5 = 2.5 and YpfZERO = -2.
  Sandbox sb("main_every");
  // keys in any letter case; values as formulas with macro variables; an unstructured grid,
  // where the monitor point outside every cell gives cell 1
  sb.file(
      "all.k",
      "[Macro Variables]\nmacro(H)\nmacroint(N)\nH = 2\nN = 3\n"
      "[Time Grid]\n[Main]\nvariantTITLE = Every key\nPREFIXRESFILES = All\nNameStart = "
      "Runs\\Old\\Start\n"
      "StartMode = 3\nWayOfSolve = N - 2\nTypeFlowPhase = 2\nTypeMesh = 3\nTimeSolution = H + 0.5\n"
      "IsSteady = No\nIsCycleBCX = Y\nIsCycleBCY = T\nIsCycleBCZ = Yes\nIsDbgMain = T\n"
      "IsParInfo = T\nIsBinFormat = F\nIsSaveStlObj = T\nIsSaveVTKgrid = T\nIsSaveVTKbin = F\n"
      "IsSaveVTKRES = T\nIsSaveKVORRES = F\nStepOutCP = 7\nIsPrintMyTable = T\n"
      "ModelCellToNodes = 0\nIsSteadyState = T\n"
      "[Special Data]\n[Parall]\n[PHI Variables]\nUsed(P)\n"
      "[Solver]\nTypeEndSweep = 1\nFVESheme = 4\nTemporalSheme = 2\nLESSolver = Hypre\n"
      "SpeedRES = 0.25\nRhoFaceModel = 1\nMaxSweep = 11\nMaxBeforeSweep = 12\nXpfZERO = 1.5\n"
      "YpfZERO = -H\nZpfZERO = 1.0E-3\nEps = 1.0E-4\nMaxSweeps = 99\n"
      "[Control]\nTypeResWin = 3\nTypeMonWin = 4\nTimeOutSweep = 0.75\nMonX = 0.125\nMonY = -1\n"
      "MonZ = 1234567\nNoDialogSweep = 0\n"
      "[User Data]\n[Internal Sources]\n[Patches]\n" +
          cbtest::kWaterPatches + "[Properties]\n" + cbtest::kWaterProperty +
          cbtest::kEmptyUserSections);
  const Result r = sb.run({"all.k", "-nologo", "-list"});
  ASSERT_EQ(r.rc, 2);
  // the monitor point outside the grid is taken to its edge, in the one cell: no warning, and
  // IDMON 1 below
  EXPECT_EQ(
      std::count_if(r.findings.begin(), r.findings.end(),
                    [](const std::string& l) { return l.find(": C180 ") != std::string::npos; }),
      0);
  // PREFIXRESFILES was given as All, but the files are opened as all.kid and all.kclst: the prefix
  // is turned to lower case, as the summary in the listing shows too.
  const Lines kid = cbtest::readlines(sb.work() / "all.kid");
  EXPECT_EQ(cbtest::section(kid, "[SOLVER]"),
            (Lines{"[SOLVER]", "MAXSWEEP,0,11", "MAXBEFORESWEEP,0,12", "TIMESOLUTION,0,2.50000",
                   "FVESHEME,0,4", "TEMPORALSHEME,0,2", "LESSOLVER,0,\"Hypre\"",
                   "SPEEDRES,0,0.250000", "RHOFACEMODEL,0,1", "XPFZERO,0,1.50000",
                   "YPFZERO,0,-2.00000", "ZPFZERO,0,1.000000E-03", "IXPFZERO,0,0", "IYPFZERO,0,0",
                   "IZPFZERO,0,0", "IDCVPFZERO,0,1"}));  // no cell holds it: the first cell
  // On the unstructured grid the roles are reversed against the defaults test: the three axis
  // indices are 0 and the cell is given by its number, IDMON 1. The coordinates themselves are
  // written unchanged, although MonY and MonZ lie outside the grid.
  EXPECT_EQ(cbtest::section(kid, "[CONTROL]"),
            (Lines{"[CONTROL]", "TYPERESWIN,0,3", "TYPEMONWIN,0,4", "TIMEOUTSWEEP,0,0.750000",
                   "MONX,0,0.125000", "MONY,0,-1.00000", "MONZ,0,1.234567E+06", "IMONX,0,0",
                   "IMONY,0,0", "IMONZ,0,0", "IDMON,0,1", "NoDialogSweep,0,0"}));
  // the base grid without grid sections: one cell of water along every axis, not refined, its
  // faces cyclic along Y and Z
  Lines main = defaultmain("Every key", "1");
  // Only the differences from the defaults are listed; a key that is not in the list must keep its
  // default, CycleBC_ID_X at -1 among them. In NAMESTART the backslashes become slashes and only
  // the last part of the path is turned to lower case. The single cell has 8 nodes, and its
  // opposite sides along Y and along Z are joined into one face each, which makes the 2 faces.
  const struct {
    int at;
    const char* line;
  } changed[] = {{2, "NAMESTART,0,\"Runs/Old/start\""},
                 {3, "STARTMODE,0,3"},
                 {4, "ISBINFORMAT,0,F"},
                 {5, "ISCYCLEBCX,0,T"},
                 {6, "ISCYCLEBCY,0,T"},
                 {7, "ISCYCLEBCZ,0,T"},
                 {8, "ISDBGMAIN,0,T"},
                 {9, "ISPARINFO,0,T"},
                 {10, "WAYOFSOLVE,0,1"},
                 {11, "ISSTEADY,0,F"},
                 {12, "TYPEMESH,0,3"},
                 {16, "NOPATCH,0,3"},
                 {19, "NOFMAT,0,1"},
                 {21, "NOPROPERTY,0,1"},
                 {22, "NOPROPNAME,0,1"},
                 {31, "TYPEFLOWPHASE,0,2"},
                 {32, "TYPEENDSWEEP,0,1"},
                 {36, "NoCELLS,0,1"},
                 {37, "NoFaceALL,0,2"},
                 {38, "NoFaceXYZ,0,2"},
                 {41, "NoNodes,0,8"},
                 {42, "NFX,0,1"},
                 {43, "NFY,0,1"},
                 {44, "NFZ,0,1"},
                 {45, "MAXLEVEL,0,3"},
                 {47, "IsSAveVTKbin,0,F"},
                 {48, "IsSaveVTKRES,0,T"},
                 {49, "IsSaveKVORRES,0,F"},
                 {50, "STEPOUTCP,0,7"},
                 {52, "CycleBC_ID_Y,0,1"},
                 {53, "CycleBC_ID_Z,0,2"},
                 {54, "MODELCELLTONODES,0,0"}};
  // The index is used without a check, so a new row must stay within the 64 elements. An index
  // that is off by one puts a line in the wrong place and shows up as two differences in the
  // comparison below.
  for (const auto& k : changed) main[k.at] = k.line;
  EXPECT_EQ(cbtest::section(kid, "[MAIN]"), main);
  const Lines phi = cbtest::section(kid, "[PHI VARIABLES]");
  for (const char* l : {"TYPEENDSWEEP,1,1", "EPS,1,1.000000E-04"})
    EXPECT_NE(std::find(phi.begin(), phi.end(), l), phi.end()) << l;
  const Lines lst = cbtest::readlines(sb.work() / "all.kclst");
  const auto at =
      std::find(lst.begin(), lst.end(), "   --------------------(C2)--------------------");
  ASSERT_NE(at, lst.end());
  ASSERT_GE(lst.end() - at, 8);
  // The block with title C3 lists the macro variables of the K-file with their values, the real H
  // as 2.00000 and the integer N as 3. The next test checks that the block is left out when the
  // K-file has none.
  EXPECT_EQ(Lines(at, at + 8), (Lines{"   --------------------(C2)--------------------",
                                      "  1.VariantTitle........................= Every key",
                                      "  2.PrefixResFiles......................= all",
                                      "  3.TypeMesh............................= TM_UnCartes", " ",
                                      "   --------------------(C3)--------------------",
                                      "  1.H...................................= 2.00000",
                                      "  2.N...................................= 3"}));
  // the settings of the unstructured grid, with the defaults, and its fine counts
  const Lines us = cbtest::usdefaultsettings("1", "1");
  const auto usat = std::find(lst.begin(), lst.end(), us[0]);
  // This also catches a title that was not found: the distance is then 0. The comparison of 24
  // lines requires the helper's list to have exactly that length.
  ASSERT_GE(lst.end() - usat, 24);
  EXPECT_EQ(Lines(usat, usat + 24), us);
}

TEST(CasebuildMainSections, GridKindInTheSummary) {
  const struct {
    const char* mesh;
    const char* text;
  } cases[] = {{"1", "TM_Cartes"}, {"2", "TM_Cylind"}, {"3", "TM_UnCartes"}, {"4", "TM_UnCylind"}};
  // The four kinds are the complete range that [Main] accepts; the values around it are refused in
  // the test after this one. One and the same K-file has to compile to the end for all four, with
  // only TypeMesh changed.
  for (const auto& k : cases) {
    Sandbox sb("main_mesh");
    // a flow domain: the unstructured grid of a blocked one would have no cell
    sb.file("case.k", kfile({.main = "PrefixResFiles = t\nTypeMesh = " + std::string(k.mesh) + "\n",
                             .patches = cbtest::kWaterPatches,
                             .properties = cbtest::kWaterProperty}));
    ASSERT_EQ(sb.run({"case.k", "-nologo", "-list"}).rc, 2) << k.mesh;
    const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
    EXPECT_NE(std::find(lst.begin(), lst.end(),
                        "  3.TypeMesh............................= " + std::string(k.text)),
              lst.end())
        << k.mesh;
    // only the system macros: no title of the K-file's macro variables
    EXPECT_EQ(std::find(lst.begin(), lst.end(), "   --------------------(C3)--------------------"),
              lst.end());
  }
}

// A grid kind the solver does not know is refused with the key, before anything is written.
TEST(CasebuildMainSections, UnknownGridKindIsRefused) {
  // 0 and 5 lie directly beside the accepted range 1 to 4. The value -2 is not among these on
  // purpose of the check order: it counts as not given and ends in message 1, as the row
  // main_typemesh shows, not in message 182.
  for (const char* mesh : {"0", "-1", "5", "66", "65536"}) {
    Sandbox sb("main_badmesh");
    sb.file("case.k",
            kfile({.main = "PrefixResFiles = t\nTypeMesh = " + std::string(mesh) + "\n"}));
    const Result r = sb.run({"case.k", "-nologo", "-list"});
    EXPECT_EQ(r.rc, 8) << mesh;
    EXPECT_EQ(r.out, (Lines{"case.k :", "Error: case.k(4) : {Main}: C182 \"TypeMesh\" = " +
                                            std::string(mesh) + ", not 1..4"}))
        << mesh;
    // The refusal has to come while [Main] is being read, as the line number 4 in the message
    // shows, so that no compiled case with an unusable grid kind is left behind.
    EXPECT_FALSE(std::filesystem::exists(sb.work() / "t.kid")) << mesh;
  }
}

TEST(CasebuildMainSections, TextValuesKeepTheirLeadingBlanks) {
  Sandbox sb("main_blanks");
  // One text goes through a key of [Main] and one through a declared variable of a user section,
  // so both ways are covered. The quotes protect the leading blanks, while the two trailing blanks
  // of the title are dropped: "  Lead  " becomes "  Lead".
  sb.file("case.k", kfile({.main = kMain + "VariantTitle = \"  Lead  \"\n",
                           .tail = "[My Data]\ncha(s)\ns = \"  x\"\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::section(kid, "[MAIN]")[1], "VARTITLE,0,\"  Lead\"");
  EXPECT_EQ(cbtest::section(kid, "[MY DATA]"), (Lines{"[MY DATA]", "S,0,\"  x\""}));
}

TEST(CasebuildMainSections, UserSectionsComeBeforeMain) {
  Sandbox sb("user_sections");
  // [My Data] is written before all standard sections and [Other] after [User Data], yet in the
  // compiled case both follow [Internal Sources], in the order of the K-file, with [MAIN] last.
  // The place of a section in the K-file therefore does not move it in front of the standard ones.
  sb.file("case.k",
          "[My Data]\nreal(a)\nint(n)\nlog(f)\ncha(s)\na(2) = 1\nn(3) = 4.6\nf = Y\n"
          "s = \"x, y\"\n" +
              kfile({.userdata = "real(u)\nu = 2\n", .tail = "[Other]\n"}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::headers(kid),
            (Lines{"[PARALL]", "[TIME GRID]", "[SOLVER]", "[CONTROL]", "[PHI VARIABLES]",
                   "[USER VARIABLES]", "[BOUNDARY CONDITIONS]", "[SOURCES]", "[FLOW MATERIALS]",
                   "[STRUCT MATERIALS]", "[PROPERTIES]", "[POROUS MODELS]", "[TURBULENCE]",
                   "[User Data]", "[Internal Sources]", "[MY DATA]", "[OTHER]", "[MAIN]"}));
  EXPECT_EQ(cbtest::section(kid, "[User Data]"), (Lines{"[User Data]", "U,0,2.00000"}));
  // The middle field is the index from the statement, 2 for a(2) and 3 for n(3), and 0 for a name
  // without one. An integer is rounded to the nearest value and not cut off, so 4.6 gives 5. The
  // comma inside the text stays, because the value is quoted.
  EXPECT_EQ(cbtest::section(kid, "[MY DATA]"),
            (Lines{"[MY DATA]", "A,2,1.00000", "N,3,5", "F,0,T", "S,0,\"x, y\""}));
  EXPECT_EQ(cbtest::section(kid, "[OTHER]"), (Lines{"[OTHER]"}));
}

TEST(CasebuildMainSections, CompiledCaseThatCannotBeCreatedIsMessage58) {
  Sandbox sb("kid_dir");
  sb.file("case.k", kfile());
  // As with the variables file, the folder has an entry inside, so that it can neither be opened
  // as a file nor be removed by an ordinary delete. The compiled case has a message number of its
  // own, and no suffix follows it.
  std::filesystem::create_directories(sb.work() / "t.kid" / "x");
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  ASSERT_EQ(r.out.size(), 2u);
  EXPECT_EQ(r.out[1].substr(r.out[1].find(" : ")), " : C58");
}

// ---- compiled case and variables file: golden files -------------------------------------

namespace {

// This folder holds the K-files of the golden tests, the point table they read and, under the same
// base name, the expected .kid and .kphi files.
const std::filesystem::path kKid = std::filesystem::path(KV_TESTDATA) / "kid";

}  // namespace

TEST(CasebuildGolden, CompiledCaseAndVariablesFile) {
  for (const char* name : {"steady", "formulas", "models"}) {
    Sandbox sb(std::string("golden_") + name);
    const std::string k = std::string(name) + ".k";
    std::filesystem::copy_file(kKid / k, sb.work() / k);
    std::filesystem::copy_file(kKid / "heat.tab", sb.work() / "heat.tab");
    const Result r = sb.run({k, "-nologo", "-list"});
    EXPECT_EQ(r.rc, 2) << name;
    EXPECT_EQ(r.out, (Lines{k + " :"})) << name;
    // The outputs are looked up under the name of the K-file, so the prefix set inside each of
    // them must match it. The comparison is by bytes and also covers line ends and the binary
    // variables file. The check for content comes first, since an empty output would otherwise
    // equal an empty golden file. An intended change of the format means new golden files for all
    // three cases.
    for (const char* ext : {".kid", ".kphi"}) {
      const std::string out = cbtest::readbytes(sb.work() / (std::string(name) + ext));
      EXPECT_FALSE(out.empty()) << name << ext;
      EXPECT_EQ(out, cbtest::readbytes(kKid / (std::string(name) + ext))) << name << ext;
    }
  }
}

TEST(CasebuildGolden, PointTablesInTheListing) {
  Sandbox sb("golden_tables");
  std::filesystem::copy_file(kKid / "formulas.k", sb.work() / "formulas.k");
  std::filesystem::copy_file(kKid / "heat.tab", sb.work() / "heat.tab");
  ASSERT_EQ(sb.run({"formulas.k", "-nologo", "-list"}).rc, 2);
  const Lines lst = cbtest::readlines(sb.work() / "formulas.kclst");
  const auto at =
      std::find(lst.begin(), lst.end(), "========== INIT.2::MyTable =======================");
  ASSERT_NE(at, lst.end());
  // The comparison starts one line before the title and takes 22 lines: 7 for the first table with
  // its blank line, 8 for the second and 7 for the third. The end is guarded here; a line before
  // the title exists because the listing begins with the banner.
  ASSERT_GE(lst.end() - at, 21);
  // The parentheses matter: this constructor repeats the character 63 times, while braces would be
  // read as a list of two characters.
  const std::string rule(63, '=');
  EXPECT_EQ(Lines(at - 1, at + 21), (Lines{"",
                                           "========== INIT.2::MyTable =======================",
                                           " TG(HG)            Value",
                                           "   0.0000       1.5000",
                                           "   100.00       2.5000",
                                           "   200.00       3.5000",
                                           rule,
                                           "",
                                           "",
                                           "========== INIT.3::MyTable =======================",
                                           " X                 Value",
                                           "   0.0000       300.00",
                                           "  0.50000       350.00",
                                           "   1.0000       320.00",
                                           rule,
                                           "",
                                           "",
                                           "========== DENS::MyTable =======================",
                                           " Time              Value",
                                           "   0.0000       1.2000",
                                           "   10.000       1.1000",
                                           rule}));
}

TEST(CasebuildGolden, TableFileFromTheInstallPropertyFolder) {
  Sandbox sb("table_property");
  // The K-file asks for CP.tab and the file is called cp.tab, so on a file system that tells
  // letter case apart the name must be turned to lower case before the search. The working folder
  // has no such file, which leads the search to the property folder of the installation.
  cbtest::writefile(sb.inst() / "property" / "cp.tab", "2\n1 2\n3 4\n");
  sb.file("case.k", phi("Init(\"P\") = MyTable(X, FILE:CP.tab)\n"));
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  const Lines phi = cbtest::section(kid, "[PHI VARIABLES]");
  const auto at = std::find(phi.begin(), phi.end(), "INIT,1,4");
  ASSERT_NE(at, phi.end());
  // The point count comes from the first line of the file, and each pair becomes one line of the
  // compiled case with the argument before the value.
  EXPECT_EQ(Lines(at, at + 5), (Lines{"INIT,1,4", "NOPOINTTABLE,0,2", "NOARGTABLE,0,-1",
                                      "1.00000,2.00000", "3.00000,4.00000"}));
}
