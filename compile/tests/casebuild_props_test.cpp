// End-to-end runs of casebuild over the materials and [Properties]: the sections
// [FLOW MATERIALS], [STRUCT MATERIALS] and [PROPERTIES] of the compiled case, the property
// database of the install tree (the shipped one, or a test database written over it) with its
// temporary file, and the findings (the test catalogue's message N reads "C<N>").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"

using cbtest::compileok;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

namespace fs = std::filesystem;

// The default K-file with these [Patches] and [Properties] lines. [Patches] is line 14, so after
// kWater [Properties] is line 17 and its first statement line 18.
std::string props(const std::string& patches, const std::string& properties) {
  return cbtest::kfile({.patches = patches, .properties = properties});
}

// A water domain and the patch every case needs.
const std::string kWater = "Box = Domain(10, Water)\nProbe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)\n";

// A test database: comments, an entry with a comment after it, one with blanks around its key,
// a line without "=", a block whose name begins with another's, a header in other letter case
// with a trailing blank.
const std::string kTestDB =
    "!$CODE_UTF8\n"
    "! test database\n"
    "[F#Water]\n"
    "!#RusName=Вода\n"
    "Dens = 1000 ! kg/m3\n"
    "  Visc  =1.0E-6\n"
    "! Cond = 5\n"
    "Not an entry\n"
    "\n"
    "[F#WaterSalt]\n"
    "Salt = 35\n"
    "[s#STEEL ]\n"
    "Cond = 50\n"
    "Emis = MyForm(0.3 + TG / 1000) ! grey\n";

// Replaces the property database of the sandbox's install tree; an empty text removes it.
void database(const Sandbox& sb, const std::string& text, const std::string& name = "pdb.k") {
  fs::remove(sb.inst() / "property" / "pdb.k");
  if (!text.empty()) cbtest::writefile(sb.inst() / "property" / name, text);
}

// The four counts of [MAIN]: NOFMAT, NOSMAT, NOPROPERTY, NOPROPNAME.
Lines counts(const Lines& kid) {
  const Lines main = cbtest::section(kid, "[MAIN]");
  return main.size() > 22 ? Lines(main.begin() + 19, main.begin() + 23) : Lines{};
}

// The lines of a constant entry k of material m and property name j.
Lines entry(int k, int m, int j, const std::string& value) {
  const std::string n = std::to_string(k);
  return {"MATINDEX," + n + "," + std::to_string(m), "PROPINDEX," + n + "," + std::to_string(j),
          "PROPVALUE," + n + ",0", "CONST,0," + value};
}

Lines join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Lines kDefaults = {"[PROPERTIES]", "P0,0,0.00000", "T0,0,0.00000", "DELTMIN,0,1.00000"};

TEST(CasebuildProps, EmptySectionWithoutMaterials) {
  Sandbox sb("props_empty");
  const Lines kid = compileok(sb, cbtest::kfile());
  EXPECT_EQ(cbtest::section(kid, "[FLOW MATERIALS]"), (Lines{"[FLOW MATERIALS]"}));
  EXPECT_EQ(cbtest::section(kid, "[STRUCT MATERIALS]"), (Lines{"[STRUCT MATERIALS]"}));
  EXPECT_EQ(cbtest::section(kid, "[PROPERTIES]"), kDefaults);
  EXPECT_EQ(counts(kid), (Lines{"NOFMAT,0,0", "NOSMAT,0,0", "NOPROPERTY,0,0", "NOPROPNAME,0,0"}));
}

TEST(CasebuildProps, CaseWideSettings) {
  // H0G and H0G.C1 are one value, the later statement wins; H0G.C9, H0G.C0, H0G.C followed by
  // a letter and values below 1e-10 write nothing; other keys are passed over
  const std::string rest =
      "P0 = 101325\nT0 = 273.15 + Tin\nDelTMIN = MAX(0.5, 0.25)\nH0G.C2 = 2*(Tin+1)\n"
      "H0G.C3 = 5\nH0G.C3 = 1.0E-11\nH0G.C8 = -1.0E-10\nH0G.C9 = 7\nH0G.C0 = 7\nH0G.Cx = 7\n"
      "H0G.C = 7\nP0X = 7\nOther(\"a.b\") = 7\n";
  const struct {
    const char* name;
    std::string first;
    const char* h0g1;
  } cases[] = {
      {"props_h0g_last", "H0G.C1 = 3\nH0G = 4\n", "H0G,1,4.00000"},
      {"props_h0g_c1_last", "H0G = 4\nH0G.c1 = 3\n", "H0G,1,3.00000"},
  };
  for (const auto& c : cases) {
    Sandbox sb(c.name);
    const Lines kid = compileok(
        sb, cbtest::kfile({.macros = "macro(Tin)\nTin = 20\n", .properties = c.first + rest}));
    EXPECT_EQ(cbtest::section(kid, "[PROPERTIES]"),
              (Lines{"[PROPERTIES]", "P0,0,101325.", "T0,0,293.150", "DELTMIN,0,0.500000", c.h0g1,
                     "H0G,2,42.0000", "H0G,8,-1.000000E-10"}))
        << c.name;
  }
}

TEST(CasebuildProps, EntriesOfFlowAndStructureMaterials) {
  Sandbox sb("props_entries");
  const Lines kid = compileok(
      sb,
      props(kWater + "S = PATCH(S, 8, 0, 0, 0, 1, 1, 1, Steel)\n"
                     "L = PATCH(L, 10, 0, 0, 0, 1, 1, 1, LongMaterialName1234)\n"
                     "D = PATCH(D, 10, 0, 0, 0, 1, 1, 1, A.B)\n",
            // arguments that differ in letter case only: one material, one name;
            // a material part is compared by its first 16 characters; an argument
            // splits at its last dot that ends a material name; other statements are passed over
            "PROP(\"Water.Dens\") = 1000\nPROP(\"WATER.dens\") = 998\n"
            "PROP(\"Steel.Cond\") = Const(50)\n"
            "PROP(\"LongMaterialName5678.Dens\") = 2\nPROP(\"A.B.Dens\") = 3\n"
            "Other(\"Water.Dens\") = 1\nP0 = 1\n"));
  EXPECT_EQ(cbtest::section(kid, "[FLOW MATERIALS]"),
            (Lines{"[FLOW MATERIALS]", "NAME,1,\"Water\"", "NAME,2,\"LongMaterialName\"",
                   "NAME,3,\"A.B\""}));
  EXPECT_EQ(cbtest::section(kid, "[STRUCT MATERIALS]"),
            (Lines{"[STRUCT MATERIALS]", "NAME,1,\"Steel\""}));
  EXPECT_EQ(cbtest::section(kid, "[PROPERTIES]"),
            join({{"[PROPERTIES]", "P0,0,1.00000", "T0,0,0.00000", "DELTMIN,0,1.00000",
                   "PROPNAME,1,\"Dens\""},
                  entry(1, 1, 1, "1000.00"),
                  entry(2, 1, 1, "998.000"),
                  {"PROPNAME,2,\"Cond\""},
                  entry(3, -1, 2, "50.0000"),
                  entry(4, 2, 1, "2.00000"),
                  entry(5, 3, 1, "3.00000")}));
  EXPECT_EQ(counts(kid), (Lines{"NOFMAT,0,3", "NOSMAT,0,1", "NOPROPERTY,0,5", "NOPROPNAME,0,2"}));
}

// A property name may hold dots: the argument splits where its left part names a material, so
// "Water.CP.C1" is the property "CP.C1" of Water, while "A.B.Dens" is still "Dens" of A.B.
TEST(CasebuildProps, PropertyNameWithDots) {
  Sandbox sb("props_dots");
  const Lines kid = compileok(
      sb,
      props(kWater + "D = PATCH(D, 10, 0, 0, 0, 1, 1, 1, A.B)\n",
            "PROP(\"Water.CP.C1\") = 5\nPROP(\"A.B.Dens\") = 3\nPROP(\"A.B.Relax.Dens\") = 1\n"));
  EXPECT_EQ(cbtest::section(kid, "[PROPERTIES]"),
            join({{"[PROPERTIES]", "P0,0,0.00000", "T0,0,0.00000", "DELTMIN,0,1.00000",
                   "PROPNAME,1,\"CP.C1\""},
                  entry(1, 1, 1, "5.00000"),
                  {"PROPNAME,2,\"Dens\""},
                  entry(2, 2, 2, "3.00000"),
                  {"PROPNAME,3,\"Relax.Dens\""},
                  entry(3, 2, 3, "1.00000")}));
}

// The database entries come first and the property names are numbered over both; a block is
// found by its whole name (the block of Water does not serve WaterSalt), the database file by
// the file-name rule (here only a case-blind match finds it), and the temporary file is gone.
TEST(CasebuildProps, DatabaseEntriesComeFirst) {
  Sandbox sb("props_db");
  database(sb, kTestDB, "Pdb.K");
  const Lines kid =
      compileok(sb, props(kWater + "S = PATCH(S, 8, 0, 0, 0, 1, 1, 1, Steel)\n"
                                   "W = PATCH(W, 10, 0, 0, 0, 1, 1, 1, WaterSalt)\n",
                          "PROP(\"Water.Cp\") = 4200\nIsUseDB = T\nPROP(\"Steel.Dens\") = 7800\n"));
  EXPECT_EQ(cbtest::section(kid, "[PROPERTIES]"),
            join({kDefaults,
                  {"PROPNAME,1,\"Dens\""},
                  entry(1, 1, 1, "1000.00"),
                  {"PROPNAME,2,\"Visc\""},
                  entry(2, 1, 2, "1.000000E-06"),
                  {"PROPNAME,3,\"Salt\""},
                  entry(3, 2, 3, "35.0000"),
                  {"PROPNAME,4,\"Cond\""},
                  entry(4, -1, 4, "50.0000"),
                  {"PROPNAME,5,\"Emis\"", "MATINDEX,5,-1", "PROPINDEX,5,5", "PROPVALUE,5,3",
                   "NOBYTECODE,0,7"},
                  {"           7                    ", "           0                    ",
                   " c#0.3                          ", " p#TG                           ",
                   " c#1000                         ", " o#/                            ",
                   " o#+                            "},
                  {"PROPNAME,6,\"Cp\""},
                  entry(6, 1, 6, "4200.00"),
                  entry(7, -1, 1, "7800.00")}));
  EXPECT_EQ(counts(kid), (Lines{"NOFMAT,0,2", "NOSMAT,0,1", "NOPROPERTY,0,7", "NOPROPNAME,0,6"}));
  for (const auto& e : fs::directory_iterator(sb.work()))
    EXPECT_NE(e.path().extension(), ".tadb") << e.path();
}

// A database entry longer than the statement reader's 128 columns keeps all its points.
TEST(CasebuildProps, LongDatabaseEntryIsReadWhole) {
  Sandbox sb("props_db_long");
  database(sb,
           "[F#Water]\nCP = MyTable(X, 0, 4217, 10, 4192, 20, 4182, 30, 4178, 40, 4179, 50, "
           "4181, 60, 4184, 70, 4190, 80, 4196, 90, 4205, 100, 4216)\n");
  const Lines kid = compileok(sb, props(kWater, "IsUseDB = Y\n"));
  const Lines p = cbtest::section(kid, "[PROPERTIES]");
  ASSERT_EQ(p.size(), 4u + 6u + 11u);
  EXPECT_EQ(Lines(p.begin() + 4, p.begin() + 10),
            (Lines{"PROPNAME,1,\"CP\"", "MATINDEX,1,1", "PROPINDEX,1,1", "PROPVALUE,1,4",
                   "NOPOINTTABLE,0,11", "NOARGTABLE,0,-1"}));
  EXPECT_EQ(p[10], "0.00000,4217.00");
  EXPECT_EQ(p.back(), "100.000,4216.00");
}

// The shipped database serves the materials of its own blocks.
TEST(CasebuildProps, ShippedDatabase) {
  Sandbox sb("props_shipped");
  const Lines kid = compileok(sb, props("Box = Domain(10, water)\n"
                                        "A = PATCH(A, 10, 0, 0, 0, 1, 1, 1, AIR)\n"
                                        "S = PATCH(S, 8, 0, 0, 0, 1, 1, 1, Steel)\n",
                                        "IsUseDB = T\n"));
  const Lines p = cbtest::section(kid, "[PROPERTIES]");
  for (const char* l : {"PROPNAME,1,\"Dens\"", "PROPNAME,2,\"Visc\"", "PROPNAME,3,\"CP\"",
                        "PROPNAME,4,\"Cond\"", "PROPNAME,5,\"Pran\"", "PROPNAME,6,\"BetaT\"",
                        "CONST,0,997.000", "CONST,0,1.16140", "CONST,0,7854.00"})
    EXPECT_NE(std::find(p.begin(), p.end(), l), p.end()) << l;
  EXPECT_EQ(counts(kid), (Lines{"NOFMAT,0,2", "NOSMAT,0,1", "NOPROPERTY,0,15", "NOPROPNAME,0,6"}));
}

// ---- findings -------------------------------------------------------------------------------

struct PropFinding {
  const char* name;
  std::string text;
  const char* db;  // the database: nullptr the shipped one, "" none, else its text
  std::vector<std::string> out;
};

void PrintTo(const PropFinding& f, std::ostream* os) {
  *os << f.name;
}

class CasebuildPropFindings : public ::testing::TestWithParam<PropFinding> {};

TEST_P(CasebuildPropFindings, DiagnosticLines) {
  const PropFinding& f = GetParam();
  Sandbox sb(f.name);
  if (f.db != nullptr) database(sb, f.db);
  sb.file("case.k", f.text);
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, sb.console(cbtest::marked(f.out, 8)));
}

std::string names(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "PROP(\"Water.P" + std::to_string(i) + "\") = 1\n";
  return s;
}

const PropFinding kFindings[] = {
    {"no_dot",
     props(kWater, "PROP(\"Water\") = 1\n"),
     nullptr,
     {"case.k(18) : {Properties}: C82 MAT.PROP \"Water\""}},
    {"no_property",
     props(kWater, "PROP(\"Water.\") = 1\n"),
     nullptr,
     {"case.k(18) : {Properties}: C82 MAT.PROP \"Water.\""}},
    {"unknown_material",
     props(kWater, "PROP(\"Water.Dens\") = 1\nPROP(\"Oil.Dens\") = 1\n"),
     nullptr,
     {"case.k(19) : {Properties}: C84 \"Oil\""}},
    {"too_many_names", props(kWater, names(32)), nullptr, {"case.k(49) : {Properties}: C85"}},
    {"bad_value",
     props(kWater, "PROP(\"Water.Dens\") = Foo(1)\n"),
     nullptr,
     {"case.k(18) : {Properties}: C72 Variant !"}},
    {"unused_flow", props(kWater, ""), nullptr, {"case.k(18) : C83 Flow: \"Water\""}},
    {"unused_struct",
     props(kWater + "S = PATCH(S, 8, 0, 0, 0, 1, 1, 1, Steel)\n", "PROP(\"Water.Dens\") = 1\n"),
     nullptr,
     {"case.k(20) : C83 Struct: \"Steel\""}},
    {"p0_formula",
     props(kWater, "P0 = qq\n"),
     nullptr,
     {"case.k(18) : {Properties}: Properties.P0: C3 (QQ)"}},
    {"h0g_formula",
     props(kWater, "H0G.C2 = qq\n"),
     nullptr,
     {"case.k(18) : {Properties}: Properties.H0G.C2: C3 (QQ)"}},
    {"usedb_logical",
     props(kWater, "IsUseDB = maybe\n"),
     nullptr,
     {"case.k(18) : {Properties}: C48 \"ISUSEDB\""}},
    {"no_database", props(kWater, "IsUseDB = T\n"), "", {"case.k(19) : C122 property/pdb.k"}},
    {"no_block",
     props("Box = Domain(10, WaterS)\nP = PATCH(P, 7, 0, 0, 0, 0, 0, 0)\n", "IsUseDB = T\n"),
     "[F#Water]\nDens = 1\n",
     {"case.k(19) : C156 \"F#WaterS\""}},
    {"no_struct_block",
     props(kWater + "S = PATCH(S, 8, 0, 0, 0, 1, 1, 1, Water)\n", "IsUseDB = T\n"),
     "[F#Water]\nDens = 1\n",
     {"case.k(20) : C156 \"S#Water\""}},
    // a line with "=" is an entry of the block's material, even when it is a statement
    {"database_statement",
     props(kWater, "IsUseDB = T\n"),
     "[F#Water]\nPROP(\"Oil.Dens\") = 1\n",
     {"case.tadb(1) : C46"}},
};

INSTANTIATE_TEST_SUITE_P(All, CasebuildPropFindings, ::testing::ValuesIn(kFindings),
                         [](const auto& i) { return std::string(i.param.name); });

// After a finding in a database entry the temporary file stays for the line the finding names.
TEST(CasebuildProps, FindingInADatabaseEntryKeepsTheTemporaryFile) {
  Sandbox sb("props_tadb_kept");
  database(sb, "[F#Water]\nDens = 1 ! kg/m3\n  Visc=qq\n");
  sb.file("case.k", props(kWater, "IsUseDB = T\n"));
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, sb.console({"Error: case.tadb(2) : PROP.VALUE: C3 (QQ)"}));
  EXPECT_EQ(cbtest::readlines(sb.work() / "case.tadb"),
            (Lines{"PROP(\"Water.Dens\") =  1", "PROP(\"Water.Visc\") = qq"}));
}

// The temporary file is named after the K-file without its extension, cut in the last path
// component only: a folder of that name (not empty) cannot be replaced by it.
TEST(CasebuildProps, TemporaryFileThatCannotBeCreatedIsMessage76) {
  const struct {
    const char* kfile;
    const char* tadb;
  } cases[] = {
      {"case.k", "case.tadb"},
      {"sub.d/case", "sub.d/case.tadb"},
      {"sub.d/case.v2.k", "sub.d/case.v2.tadb"},
  };
  for (const auto& c : cases) {
    Sandbox sb("props_tadb");
    sb.file(c.kfile, props(kWater, "IsUseDB = T\nPROP(\"Water.Cp\") = 1\n"));
    sb.file(std::string(c.tadb) + "/keep", "");
    const Result r = sb.run({c.kfile, "-nologo"});
    EXPECT_EQ(r.rc, 8) << c.kfile;
    EXPECT_EQ(r.out, sb.console({cbtest::error(std::string(c.kfile) + "(20) : C76 Temp. Property")},
                                c.kfile))
        << c.kfile;
    // the K-file and the folder are kept
    EXPECT_TRUE(fs::is_regular_file(sb.work() / c.kfile)) << c.kfile;
    EXPECT_TRUE(fs::exists(sb.work() / c.tadb / "keep")) << c.kfile;
  }
}

}  // namespace
