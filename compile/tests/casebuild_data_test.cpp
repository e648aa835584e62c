// End-to-end runs of casebuild (test catalogue: message N reads "C<N>") for Special Data, the
// macro variables of the system macro file and the K-file, the typed keys of user sections and
// [Parall].
#include <gtest/gtest.h>

#include <algorithm>

#include "ftools/tests/casebuild_run.h"

using cbtest::kfile;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// n logical items named x0, x1, ...
std::string manyitems(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "L(\"x" + std::to_string(i) + "\") = T\n";
  return s;
}

const std::string kSys = "[Macro]\nmacro(PI, GRAV)\nPI = 3.14159265\nGRAV = 9.80665\n[Variables]\n";

struct Finding {
  const char* name;
  std::string text;    // the K-file
  std::string system;  // etc/system.k; empty: the one of the test install tree
  int rc;
  Lines out;  // console lines after the K-file line; <etc> is the install etc folder
};

void PrintTo(const Finding& f, std::ostream* os) {
  *os << f.name;
}

class CasebuildDataFindings : public ::testing::TestWithParam<Finding> {};

TEST_P(CasebuildDataFindings, DiagnosticLines) {
  const Finding& f = GetParam();
  Sandbox sb(std::string("data_") + f.name);
  sb.file("case.k", f.text);
  if (!f.system.empty()) cbtest::writefile(sb.inst() / "etc" / "system.k", f.system);
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, f.rc);
  EXPECT_EQ(r.out, sb.console(cbtest::marked(f.out, f.rc)));
}

// Line numbers: with no macro lines [Special Data] is line 6 and its first item line 7.
const Finding kFindings[] = {
    // Special Data
    {"spe_argument",
     kfile({.spedata = "R(zz) = 1\n"}),
     "",
     8,
     {"case.k(7) : {Special Data}: C47C3 (ZZ)"}},
    {"spe_vector_bracket",
     kfile({.spedata = "V(\"d\") = 1, (2)\n"}),
     "",
     8,
     {"case.k(7) : {Special Data}: V(d): C15"}},
    {"spe_vector_formula",
     kfile({.spedata = "V(\"d\") = 1, 2, 3/0\n"}),
     "",
     8,
     {"case.k(7) : {Special Data}: V(d): C7"}},
    {"spe_text_quote",
     kfile({.spedata = "C(\"T\") = Run (a\"b)\n"}),
     "",
     8,
     {"case.k(7) : {Special Data}: C73 C(T)"}},
    // each kind holds 90000 items: the 90001st is an error
    {"spe_full",
     kfile({.spedata = manyitems(90001)}),
     "",
     8,
     {"case.k(90007) : {Special Data}: Too many items of one kind in [Special Data] (at most "
      "90000): \"x90000\""}},
    // a character macro variable whose text leads back to itself: in a formula, in a
    // statement argument, in a text of a user section
    {"selfref_formula",
     kfile(
         {.macros = "macrochar(s, u)\ns = \"x%u%\"\nu = \"%s%\"\n", .spedata = "R(\"a\") = %s%\n"}),
     "",
     8,
     {"case.k(10) : {Special Data}: R(a): macro variable %S% refers to itself"}},
    {"selfref_direct",
     kfile({.macros = "macrochar(s)\ns = \"%s%\"\n", .spedata = "I(\"a\") = 1 + %s%\n"}),
     "",
     8,
     {"case.k(9) : {Special Data}: I(a): macro variable %S% refers to itself"}},
    {"selfref_argument",
     kfile({.macros = "macrochar(s)\ns = \"%s%\"\n", .spedata = "R(%s%) = 1\n"}),
     "",
     8,
     {"case.k(9) : {Special Data}: C47macro variable %S% refers to itself"}},
    {"selfref_user",
     kfile({.macros = "macrochar(s, u)\ns = \"%u%\"\nu = \"%s%\"\n",
            .userdata = "cha(t)\nt = %u%\n"}),
     "",
     8,
     {"case.k(17) : {User Data}: MacroChar: macro variable %U% refers to itself"}},
    {"selfref_system",
     kfile({.spedata = "R(\"a\") = %s%\n"}),
     "[Macro]\nmacrochar(s)\ns = \"(%s%)\"\n[Variables]\n",
     8,
     {"case.k(7) : {Special Data}: R(a): macro variable %S% refers to itself"}},
    // a chain without a loop, and the same variable twice, are no self-reference
    {"chain_ok",
     kfile({.macros = "macrochar(s, u)\ns = \"%u%%u%\"\nu = \"1\"\n",
            .spedata = "R(\"a\") = %s%\n",
            .userdata = "cha(t)\nt = %s%\n"}),
     "",
     2,
     {}},
    // the system macro file
    {"system_nomacro", kfile(), "[Variables]\n", 8, {"<etc>/system.k(1) : {Macro}: C41 \"Macro\""}},
    {"system_novariables",
     kfile(),
     "[Macro]\nmacro(a)\n",
     8,
     {"<etc>/system.k(2) : {Variables}: C41 \"Variables\""}},
    {"system_notdeclaration",
     kfile(),
     kSys + "real(k1)\nk2 = 1\n",
     8,
     {"<etc>/system.k(7) : {Variables}: C51"}},
    {"system_declaretwice",
     kfile(),
     "[Macro]\nmacro(a)\nmacroint(b, A)\n[Variables]\n",
     8,
     {"<etc>/system.k(3) : {Macro}: C65 \"A\":C2 (A)"}},
    {"system_assign",
     kfile(),
     "[Macro]\nq = 1\n[Variables]\n",
     8,
     {"<etc>/system.k(2) : {Macro}: C66C12 (Q)"}},
    {"system_assign_formula",
     kfile(),
     "[Macro]\nmacro(a)\na = 1/0\n[Variables]\n",
     8,
     {"<etc>/system.k(3) : {Macro}: C66C7"}},
    // an assignment with two values and a nameless statement are passed over in the system
    // file (in the K-file a nameless statement is an error): a keeps no value
    {"system_skipped",
     kfile({.spedata = "R(\"a\") = a\n"}),
     "[Macro]\nmacro(a)\na = 1, 2\njusttext\n[Variables]\n",
     8,
     {"case.k(7) : {Special Data}: R(a): C3 (A)"}},
    // a standard section that only a selected macro-sub file holds: the K-file must have it too
    {"msub_only",
     "[Macro Sub]\nPipes(Variant1)\n" +
         [] {
           std::string k = kfile();
           return k.erase(k.find("[Parall]\n"), 9);
         }(),
     "",
     8,
     {"case.k(29) : {Parall}: C41 \"Parall\""}},
    // [Parall]
    {"parall_formula",
     kfile({.parall = "TypeSplit = zz\n"}),
     "",
     8,
     {"case.k(8) : {Parall}: C53C3 (ZZ)"}},
    {"parall_argument",
     kfile({.parall = "NoSubDomX(2) = 1\n"}),
     "",
     8,
     {"case.k(8) : {Parall}: C48 \"NoSubDomX\""}},
    {"parall_values",
     kfile({.parall = "NoSubDomZ = 1, 2\n"}),
     "",
     8,
     {"case.k(8) : {Parall}: C48 \"NoSubDomZ\""}},
    // user sections
    {"user_wrongindex",
     kfile({.userdata = "real(a)\na(zz) = 1\n"}),
     "",
     8,
     {"case.k(14) : {User Data}: C47C3 (ZZ)"}},
    {"user_logical",
     kfile({.userdata = "log(f)\nf = 1\n"}),
     "",
     8,
     {"case.k(14) : {User Data}: C48 \"F\""}},
    {"user_formula",
     kfile({.userdata = "int(n)\nn = 2 * zz\n"}),
     "",
     8,
     {"case.k(14) : {User Data}: C53C3 (ZZ)"}},
    {"user_text_values",
     kfile({.userdata = "cha(t)\nt = a, b\n"}),
     "",
     8,
     {"case.k(14) : {User Data}: C48 \"T\""}},
    {"user_text_bracket_values",
     kfile({.userdata = "cha(t)\nt = a, f(b)\n"}),
     "",
     8,
     {"case.k(14) : {User Data}: C48 \"T\""}},
    {"user_text_bracket_quote",
     kfile({.userdata = "cha(t)\nt = Run (a\"b)\n"}),
     "",
     8,
     {"case.k(14) : {User Data}: C73 T"}},
    // the declared-key table holds 1023 keys: one of the system file and 1022 of the K-file
    {"user_keys_full",
     kfile({.userdata =
                [] {
                  std::string s;
                  for (int i = 1; i <= 1023; ++i) s += "real(k" + std::to_string(i) + ")\n";
                  return s;
                }()}),
     "[Macro]\n[Variables]\nint(first)\n",
     8,
     {"case.k(1035) : {User Data}: C49"}},
};

INSTANTIATE_TEST_SUITE_P(All, CasebuildDataFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

Lines spesections(const Lines& kid) {
  Lines spe;
  for (const char* h :
       {"[CHAR SPEDATA]", "[INT SPEDATA]", "[REAL SPEDATA]", "[VEC SPEDATA]", "[LOG SPEDATA]"}) {
    const Lines part = cbtest::section(kid, h);
    spe.insert(spe.end(), part.begin(), part.end());
  }
  return spe;
}

}  // namespace

// A value part that ends in a bracket is read as written: no part of it is taken for a
// qualifier with its argument list.
TEST(CasebuildData, SpecialDataValuesEndingInABracket) {
  Sandbox sb("data_brackets");
  sb.file("case.k", kfile({.macros = "macro(h)\nh = 0.5\n",
                           .spedata = "R(\"Twice\") = 2*(h+1)\n"
                                      "R(\"Sin\") = SIN(0)\n"
                                      "R(\"First\") = 1, 2*(3)\n"
                                      "C(\"Mode\") = Run (fast)\n"
                                      "C(\"Cut\") = a, f(b)\n"
                                      "V(\"Up\") = 0, h, (h)\n"
                                      "I(\"Sum\") = 2*(1+2)\n"
                                      "I(1) = 7\n"}));
  const Result r = sb.run({"case.k", "-nologo"});
  ASSERT_EQ(r.rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(
      spesections(kid),
      (Lines{"[CHAR SPEDATA]", "NAME,1,\"Mode\"", "VALUE,1,\"Run (fast)\"", "NAME,2,\"Cut\"",
             "VALUE,2,\"a\"",
             // an unquoted argument leaves the name blank
             "[INT SPEDATA]", "NAME,1,\"Sum\"", "VALUE,1,6", "NAME,2,\"\"", "VALUE,2,7",
             "[REAL SPEDATA]", "NAME,1,\"Twice\"", "VALUE,1,3.00000", "NAME,2,\"Sin\"",
             "VALUE,2,0.00000", "NAME,3,\"First\"", "VALUE,3,1.00000", "[VEC SPEDATA]",
             "NAME,1,\"Up\"", "VALUE_X,1,0.00000", "VALUE_Y,1,0.500000", "VALUE_Z,1,0.500000"}));
}

// A vector item is also written vec(x, y, z) (the qualifier in any letter case): the same
// item as x, y, z.
TEST(CasebuildData, VectorItemsTakeTheVecForm) {
  Sandbox sb("data_vec");
  const auto kid = [&](const std::string& value) {
    return cbtest::compileok(
        sb, kfile({.macros = "macro(g)\ng = 9.81\n", .spedata = "V(\"g\") = " + value + "\n"}));
  };
  const Lines plain = kid("0, 0, -9.81");
  const Lines vec = spesections(plain);
  EXPECT_EQ(vec, (Lines{"[VEC SPEDATA]", "NAME,1,\"g\"", "VALUE_X,1,0.00000", "VALUE_Y,1,0.00000",
                        "VALUE_Z,1,-9.81000"}));
  for (const char* v : {"vec(0,0,-9.81)", "VEC(0, 0, -g)", "Vec(0, 0, -(g))"})
    EXPECT_EQ(kid(v), plain) << v;
}

// Each kind holds 90000 items; they are all written, and only the kinds that have items.
TEST(CasebuildData, SpecialDataTableHolds90000Items) {
  Sandbox sb("data_90000");
  sb.file("case.k", kfile({.spedata = manyitems(90000)}));
  const Result r = sb.run({"case.k", "-nologo"});
  ASSERT_EQ(r.rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  const Lines log = cbtest::section(kid, "[LOG SPEDATA]");
  ASSERT_EQ(log.size(), 1u + 2u * 90000u);
  EXPECT_EQ(log[log.size() - 2], "NAME,90000,\"x89999\"");
  EXPECT_EQ(log.back(), "VALUE,90000,T");
  EXPECT_TRUE(cbtest::section(kid, "[REAL SPEDATA]").empty());
  const Lines main = cbtest::section(kid, "[MAIN]");
  for (const char* l : {"NOLSPEDAT,0,90000", "NORSPEDAT,0,0", "NOCSPEDAT,0,0"})
    EXPECT_NE(std::find(main.begin(), main.end(), l), main.end()) << l;
}

// Every statement of a user section is copied by its declared type: NAME,index,value with the
// upper-cased name; keys declared in the system macro file, in a standard section or in
// another user section count alike.
TEST(CasebuildData, UserSectionKeysByType) {
  Sandbox sb("data_user");
  cbtest::writefile(sb.inst() / "etc" / "system.k", kSys + "real(k1)\n");
  sb.file("case.k",
          kfile({.macros = "macro(x)\nx = 1.5\nmacroint(n)\nn = 2.6\nmacrochar(s)\ns = a, b\n"
                           "real(z9)\n",
                 .parall = "int(w)\n",
                 .userdata = "real(a, key)\n"
                             "a = 2*x\n"
                             "Key(3) = 1\n"
                             "key = 1\n"
                             "k1 = SIN(0)\n"
                             "INTEGER(m)\n"
                             "m = n\n"
                             "m(2) = -2.5\n"
                             "logical(f)\n"
                             "f = .t.\n"
                             "F = No\n"
                             "f = TRUE\n"
                             "character(t)\n"
                             "t = %s%\n"
                             "t = \"x, y\"\n"
                             "t = \"%s%!\"\n"
                             "t = Run (fast)\n"
                             "int(q)\n"
                             "z9 = 1\n",
                 .tail = "[My Data]\nw = 2\nq = 4\n"}));
  const Result r = sb.run({"case.k", "-nologo"});
  ASSERT_EQ(r.rc, 2);
  EXPECT_EQ(r.out, (Lines{"case.k :"}));
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  EXPECT_EQ(cbtest::section(kid, "[User Data]"),
            (Lines{"[User Data]", "A,0,3.00000", "KEY,3,1.00000", "KEY,0,1.00000", "K1,0,0.00000",
                   "M,0,3", "M,2,-3", "F,0,T", "F,0,F", "F,0,T", "T,0,\"a, b\"", "T,0,\"x, y\"",
                   "T,0,\"a, b!\"", "T,0,\"Run (fast)\"", "Z9,0,1.00000"}));
  // w is declared in [Parall], q in [User Data], which is written before [MY DATA]
  EXPECT_EQ(cbtest::section(kid, "[MY DATA]"), (Lines{"[MY DATA]", "W,0,2", "Q,0,4"}));
}

// [Parall]: TypeSplit other than 1 or 2 becomes 1, integers are taken to the nearest
// (halves away from zero), NoSubDomUS comes from the command line only.
TEST(CasebuildData, ParallLines) {
  struct Case {
    const char* lines;
    const char* opt;
    Lines want;
  } cases[] = {
      {"TypeSplit = 3\nNoSubDomUS = 4\nNoSubDomZ = 2.5\nNoSubDomY = -1.5\nOther = 1\n",
       "-p:1",
       {"[PARALL]", "TYPESPLIT,0,1", "NOSUBDOMX,0,1", "NOSUBDOMY,0,-2", "NOSUBDOMZ,0,3",
        "NOSUBDOMUS,0,1"}},
      {"typesplit = 2\nNOSUBDOMX = 2*2\n",
       "-p:3",
       {"[PARALL]", "TYPESPLIT,0,2", "NOSUBDOMX,0,4", "NOSUBDOMY,0,1", "NOSUBDOMZ,0,1",
        "NOSUBDOMUS,0,3"}},
      {"TypeSplit = 0\n",
       "-p:0",
       {"[PARALL]", "TYPESPLIT,0,1", "NOSUBDOMX,0,1", "NOSUBDOMY,0,1", "NOSUBDOMZ,0,1",
        "NOSUBDOMUS,0,0"}},
  };
  for (const auto& k : cases) {
    Sandbox sb("data_parall");
    sb.file("case.k", kfile({.parall = k.lines}));
    ASSERT_EQ(sb.run({"case.k", "-nologo", k.opt}).rc, 2) << k.lines;
    const Lines kid = cbtest::readlines(sb.work() / "t.kid");
    EXPECT_EQ(cbtest::section(kid, "[PARALL]"), k.want) << k.lines;
  }
}

// Integers reach the 32-bit limits: the largest single-precision value below 2^31 and -2^31
// itself (a formula is computed in single precision, so 2147483647 is 2^31 and out of range).
TEST(CasebuildData, IntegersUpToThe32BitLimits) {
  Sandbox sb("data_int_limits");
  sb.file("case.k", kfile({.macros = "macroint(n)\nn = -2^31\n",
                           .main = "PrefixResFiles = t\nTypeMesh = 1\nStepOutCP = n\n",
                           .spedata = "I(\"Big\") = 2147483520\n",
                           .solver = "MaxSweep = 2147483520\nMaxBeforeSweep = -2147483648\n"}));
  const Result r = sb.run({"case.k", "-nologo", "-list"});
  ASSERT_EQ(r.rc, 2);
  const Lines kid = cbtest::readlines(sb.work() / "t.kid");
  const Lines solver = cbtest::section(kid, "[SOLVER]");
  ASSERT_GE(solver.size(), 3u);
  EXPECT_EQ(Lines(solver.begin() + 1, solver.begin() + 3),
            (Lines{"MAXSWEEP,0,2147483520", "MAXBEFORESWEEP,0,-2147483648"}));
  EXPECT_EQ(cbtest::section(kid, "[INT SPEDATA]"),
            (Lines{"[INT SPEDATA]", "NAME,1,\"Big\"", "VALUE,1,2147483520"}));
  const Lines main = cbtest::section(kid, "[MAIN]");
  EXPECT_NE(std::find(main.begin(), main.end(), "STEPOUTCP,0,-2147483648"), main.end());
  const Lines lst = cbtest::readlines(sb.work() / "t.kclst");
  EXPECT_NE(
      std::find(lst.begin(), lst.end(), "  1.N...................................= -2147483648"),
      lst.end());
}
