// In-process tests of the variant records, the formula-record mapping and the lists that the
// user-code generator reads (a whole compile run through coMain).
#include "compile/coVariant.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "compile/coContext.h"
#include "compile/coIO.h"
#include "compile/coKid.h"
#include "compile/comain.h"
#include "ftools/atStop.h"
#include "os/atOS.h"

namespace {

namespace fs = std::filesystem;

// Checks that a variant record, one value given as a constant, routine, formula or table, is set
// up, released, renamed, written and listed as expected. The first tests call single functions on
// hand-made records. The writing tests send records through SlotFiles, which opens units 1 and 6
// in a temporary folder and reads the text back once both are closed. The last test compiles a
// whole K-file through coMain and inspects the context it leaves behind, so the lists for the
// user-code generator are checked without generating sources.
TEST(CoVariant, InitAndFree) {
  cf::TVariant v;
  co::coInitVariant(v, 2.5f);
  EXPECT_EQ(v.Kind, cf::VariantKind::Const);
  EXPECT_EQ(v.Value, 2.5f);
  EXPECT_EQ(v.Name, std::string(32, ' '));
  co::coInitVariant(v);  // without a value: not defined, the old value stays
  EXPECT_EQ(v.Kind, cf::VariantKind::NotDef);
  EXPECT_EQ(v.Value, 2.5f);
  v.Kind = cf::VariantKind::MyTable;
  v.Table = {1, 2};
  v.TableSize = 1;
  co::coFreeVariant(v);
  EXPECT_TRUE(v.Table.empty());
  EXPECT_EQ(v.Kind, cf::VariantKind::MyTable);
  // TableSize still says 1 although Table is now empty, so after a release the count no longer
  // tells whether values are present.
  EXPECT_EQ(v.TableSize, 1);
  co::coFreeVariant(v);  // a second release does nothing
  // only the list of a formula and the table of a table are released
  cf::TVariant k;
  co::coInitVariant(k, 1.0f);
  k.Table = {1, 2};
  co::coFreeVariant(k);
  EXPECT_EQ(k.Table.size(), 2u);
  k.Kind = cf::VariantKind::MyForm;
  k.CharCode = {"           1", "           0", " c#1"};
  co::coFreeVariant(k);
  EXPECT_TRUE(k.CharCode.empty());
  EXPECT_EQ(k.Table.size(), 2u);  // not a table: the table stays
  EXPECT_EQ(k.Kind, cf::VariantKind::MyForm);
  EXPECT_EQ(k.Value, 1.0f);
}

// The whole name after " p#" has to match, so YPLUS is renamed but YPLUSMAX and XPOS are not. The
// grid type matters too: XP stays a variable for type 1 and becomes f#XP for type 3, whereas YPLUS
// is renamed for both. Constants and strings pass through, even a string that contains P#YPLUS.
TEST(CoVariant, MapFieldName) {
  struct Case {
    const char* rec;
    int typemesh;
    const char* want;  // trimmed; "" = unchanged
  } cases[] = {
      {" p#XP", 1, ""},           {" p#XP", 3, "f#XP"},       {" p#yp", 4, "f#YP"},
      {" p#ZP", 3, "f#ZP"},       {" p#VOL", 3, "f#VOLUME"},  {" p#VOL", 2, ""},
      {" p#YPLUS", 1, "f#YPLUS"}, {" p#YPLUS", 3, "f#YPLUS"}, {" p#L2ZONE", 2, "f#L2ZONE"},
      {" p#YPLUSMAX", 1, ""},     {" p#MYL2ZONE", 3, ""},     {" p#XPOS", 3, ""},
      {" c#1.5", 3, ""},          {" s#P#YPLUS", 1, ""},
  };
  for (const auto& k : cases) {
    co::CoMainSet m;
    m.typemesh = k.typemesh;
    // Records are blank-padded to 32 characters. The subtraction is unsigned, so a case text must
    // not be longer than that.
    std::string rec = std::string(k.rec) + std::string(32 - std::string(k.rec).size(), ' ');
    const std::string before = rec;
    co::coMapFieldName(m, rec, ft::OsRule::Linux);
    ASSERT_EQ(rec.size(), 32u) << k.rec;
    if (*k.want == '\0')
      EXPECT_EQ(rec, before) << k.rec;
    else
      EXPECT_EQ(rec, std::string(k.want) + std::string(32 - std::string(k.want).size(), ' '))
          << k.rec;
  }
}

// Six significant digits are kept in fixed form, hence the bare point in "123457."; 1234567 and
// 0.05 fall outside the fixed range and switch to an exponent with seven digits.
TEST(CoVariant, ValueTexts) {
  EXPECT_EQ(co::coRealToStr(0.0f), "0.00000");
  EXPECT_EQ(co::coRealToStr(1234567.0f), "1.234567E+06");
  EXPECT_EQ(co::coRealToStr(0.05f), "5.000000E-02");
  EXPECT_EQ(co::coRealToStr(123457.0f), "123457.");
  EXPECT_EQ(co::coIntToStr(-17), "-17");
  EXPECT_EQ(co::coLogToStr(true), "T");
}

// Compiles a K-file in-process and returns the context as the final stop left it.
struct Compiled {
  // Stays -1 when coMain returns without throwing StopError, so a normal return cannot be mistaken
  // for a stop code.
  int rc = -1;
  co::CoContext c;
};

void compile(Compiled& out, const fs::path& dir, const std::string& text) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string prefix = (dir / "out").string();
  // the user-code sources are not wanted here: their lists are what the tests look at
  out.c.set.args = {(dir / "case.k").string(), "-nologo", "-nogenf90"};
  std::string k = text;
  const std::size_t p = k.find("PREFIX");
  // The search is case-sensitive, so it passes over the key PrefixResFiles and replaces only the
  // first upper-case PREFIX, whose six letters give the length. Result files then land in the
  // test's own folder.
  if (p != std::string::npos) k.replace(p, 6, prefix);
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before coMain reads it.
  std::ofstream(dir / "case.k") << k;
  try {
    co::coMain(out.c);
  } catch (const ft::StopError& e) {
    out.rc = e.code;
  }
}

// The compiled-case lines and the listing block of every variant kind, written through the
// real file slots into a temporary folder.
struct SlotFiles {
  fs::path dir;
  co::CoContext c;
  explicit SlotFiles(const std::string& name)
      : dir(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    co::coInitIO(c.diag);
    // EXPECT is used because the ASSERT macros return from the function and cannot stand in a
    // constructor.
    EXPECT_TRUE(co::coOpenTextUnit(c.diag, 1, (dir / "out.kid").string(), true));
    EXPECT_TRUE(co::coOpenTextUnit(c.diag, 6, (dir / "out.kclst").string(), true));
  }
  ~SlotFiles() { fs::remove_all(dir); }
  // Closes both units first so that buffered text reaches the disk. Call it after the last write,
  // since the slots are no longer open afterwards.
  std::vector<std::string> lines(const char* file) {
    co::coCloseUnit(c.diag, 1);
    co::coCloseUnit(c.diag, 6);
    std::vector<std::string> out;
    std::ifstream in(dir / file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

// Takes at most 32 characters: for a longer text the unsigned difference wraps to a huge count and
// the string constructor throws.
std::string rec32(const std::string& s) {
  return s + std::string(32 - s.size(), ' ');
}

TEST(CoVariant, LinesOfEveryKind) {
  struct Case {
    const char* what;
    cf::TVariant v;
    std::vector<std::string> want;
  };
  cf::TVariant undef, cst, virt, exter, inter, form, table;
  co::coInitVariant(undef);
  co::coInitVariant(cst, 2.5f);
  co::coInitVariant(virt);
  virt.Kind = cf::VariantKind::Virt;
  virt.Name = "HeatSrc";
  exter = virt;
  exter.Kind = cf::VariantKind::Exter;
  exter.Name = "FluxSub";
  inter = virt;
  inter.Kind = cf::VariantKind::Inter;
  inter.Name = "Pump";
  co::coInitVariant(form);
  form.Kind = cf::VariantKind::MyForm;
  form.CharCode = {"           3", "           0", " p#XP", " c#2", " o#*"};
  co::coInitVariant(table);
  table.Kind = cf::VariantKind::MyTable;
  table.TableArg = -4;
  table.TableSize = 2;
  // Two numbers per point, argument then value, so TableSize 2 goes with four floats, and each
  // pair becomes one line of the file.
  table.Table = {0.0f, 1.2f, 10.0f, 1234567.0f};
  const Case cases[] = {
      {"undefined", undef, {"Dens,3,-1"}},
      {"constant", cst, {"Dens,3,0", "CONST,0,2.50000"}},
      {"virt", virt, {"Dens,3,1", "NAMESUBR,0,\"HeatSrc\""}},
      {"exter", exter, {"Dens,3,2", "NAMESUBR,0,\"FluxSub\""}},
      {"inter", inter, {"Dens,3,5", "NAMESUBR,0,\"Pump\""}},
      // XP becomes a function record on an unstructured grid; every record keeps 32 characters
      {"myform",
       form,
       {"Dens,3,3", "NOBYTECODE,0,5", rec32("           3"), rec32("           0"), rec32("f#XP"),
        rec32(" c#2"), rec32(" o#*")}},
      {"mytable",
       table,
       {"Dens,3,4", "NOPOINTTABLE,0,2", "NOARGTABLE,0,-4", "0.00000,1.20000",
        "10.0000,1.234567E+06"}},
  };
  for (const auto& k : cases) {
    // A new folder and context for each case, so the lines read back come from this one variant.
    SlotFiles f("covariant_lines");
    // Grid type 3 is what turns p#XP of the formula into f#XP in the expected lines.
    f.c.mainset.typemesh = 3;
    // the key is written upper-case
    co::coWriteVariant(f.c.diag, f.c.mainset, f.c.names, "Dens", 3, k.v, "INIT.3");
    std::vector<std::string> want = k.want;
    want[0].replace(0, 4, "DENS");
    EXPECT_EQ(f.lines("out.kid"), want) << k.what;
  }
}

TEST(CoVariant, TableInTheListingOnlyWhenAsked) {
  cf::TVariant t;
  co::coInitVariant(t);
  t.Kind = cf::VariantKind::MyTable;
  t.TableArg = 1001;
  t.TableSize = 2;
  t.Table = {0.5f, -2.0f, 100.0f, 1.0e-3f};
  for (bool print : {false, true}) {
    SlotFiles f("covariant_listing");
    // TableArg 1001 selects the first of these names, which becomes the heading of the argument
    // column.
    f.c.names.user = {"Flow", "Heat"};
    f.c.mainset.isprintmytable = print;
    co::coWriteVariant(f.c.diag, f.c.mainset, f.c.names, "Q", 1, t, "PROP.VALUE");
    if (!print) {
      EXPECT_TRUE(f.lines("out.kclst").empty());
      continue;
    }
    // (2(1x,G12.5)) per point, trailing blanks dropped by the listing writer
    EXPECT_EQ(
        f.lines("out.kclst"),
        (std::vector<std::string>{"", "========== PROP.VALUE::MyTable =======================",
                                  " Flow              Value", "  0.50000      -2.0000",
                                  "   100.00      0.10000E-02", std::string(63, '='), ""}));
  }
}

// The text is always 17 wide: a leading blank and up to 16 characters of the name, so
// TEMPERATURE_OF_GAS loses its last two letters. Positive arguments count from 1 in phi, 1001 is
// the first user name, and the negative ones tested are fixed names.
TEST(CoVariant, TableArgumentTexts) {
  co::CoNames c;
  c.phi = {"P", "TEMPERATURE_OF_GAS"};
  c.user = {"Flow"};
  const struct {
    int arg;
    const char* want;
  } cases[] = {{-1, " X"},
               {-2, " Y"},
               {-3, " Z"},
               {-4, " Time"},
               {-5, " TG(HG)"},
               {1, " P"},
               {2, " TEMPERATURE_OF_G"},
               {1001, " Flow"}};
  for (const auto& k : cases) {
    const std::string got = co::coTableArgName(c, k.arg);
    EXPECT_EQ(got.size(), 17u) << k.arg;
    EXPECT_EQ(got, k.want + std::string(17 - std::string(k.want).size(), ' ')) << k.arg;
  }
}

TEST(CoVariant, DeclarationLinesCompareWithoutCaseAndTrailingBlanks) {
  co::CoUserCode c;
  c.decllines = {" EXTERNAL Ext1"};
  EXPECT_FALSE(co::coIsNewDeclLine(c, " external EXT1   ", ft::OsRule::Linux));
  EXPECT_TRUE(co::coIsNewDeclLine(c, " EXTERNAL Ext2", ft::OsRule::Linux));
  EXPECT_TRUE(
      co::coIsNewDeclLine(c, "EXTERNAL Ext1", ft::OsRule::Linux));  // a leading blank counts
}

// Ext1 and Body each appear in two letter cases, to show which lists merge them. The variable d is
// Internal and must add neither a call nor a declaration.
const char* kCase =
    "[Macro Variables]\n[Main]\nPrefixResFiles = PREFIX\nWayOfSolve = 2\nTypeMesh = 3\n"
    "[Special Data]\n[Parall]\n[PHI Variables]\nUsed(P, T)\n"
    "Init(\"P\") = Virtual(Body)\nInit(\"T\") = Exter(Ext1)\n"
    "[Solver]\n[Control]\n[User Data]\nvar(a, b, d, e)\na = External(Ext1)\nb = exter(EXT1)\n"
    "d = Internal(Solv)\ne = Virt(body)\n"
    "[Internal Sources]\n[VF Body]\n x = 1\n"
    "[Patches]\nBox = Domain(10, Water)\nProbe = PATCH(Probe, 7, 0, 0, 0, 0, 0, 0)\n[Properties]\n"
    "PROP(\"Water.Dens\") = 1000\n[Turbulence]\n[User Variables]\n[User Scalars]\n[Vector "
    "Variables]\n[User Event]\n"
    "[User Fortran Fields]\n[User Fortran Variables]\n[User Fortran Subroutines]\n"
    "[Boundary Conditions]\n[Sources]\n";

TEST(CoVariant, CallLinesAndDeclarations) {
  Compiled r;
  compile(r, fs::temp_directory_path() / ("covariant_" + std::to_string(::getpid())), kCase);
  // The run has to end in a stop with code 2. ASSERT leaves the test here otherwise, because the
  // lists below would not be filled as expected.
  ASSERT_EQ(r.rc, 2);
  const co::CoUserCode& u = r.c.usercode;
  // The PHI initial values come first, numbered by variable, then the user variables in order.
  // Routine names keep the spelling of the K-file, so EXT1 and body appear as typed while the
  // variable names are upper case.
  EXPECT_EQ(u.calllines,
            (std::vector<std::string>{"   CALL acSetObjVariantSub('PHI.INIT',    1,    0,Body)",
                                      "   CALL acSetObjVariantSub('PHI.INIT',    2,    0,Ext1)",
                                      "   CALL acSetOneVariantSub('A',A,Ext1)",
                                      "   CALL acSetOneVariantSub('B',B,EXT1)",
                                      "   CALL acSetOneVariantSub('E',E,body)"}));
  // the same routine in another letter case is the same declaration
  EXPECT_EQ(u.decllines, (std::vector<std::string>{" EXTERNAL Ext1"}));
  // one entry per Virt value, in order
  ASSERT_EQ(u.vfsections.size(), 2u);
  // The entries count sections from 1, hence the -1 for the vector index.
  EXPECT_EQ(r.c.rd.dir.sections[u.vfsections[0] - 1].name, "VF BODY");
  // Body and body resolve to the same section, yet both entries stay: unlike the declarations,
  // this list is not reduced to distinct items.
  EXPECT_EQ(u.vfsections[1], u.vfsections[0]);
  // the monitor point (the origin) lies in the first cell of the water
  EXPECT_EQ(r.c.control.idmon, 1);
  EXPECT_EQ(r.c.diag.retcode, 2);
  fs::remove_all(fs::temp_directory_path() / ("covariant_" + std::to_string(::getpid())));
}

}  // namespace
