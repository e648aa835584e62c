// Variant values in a serial run: reading every kind from the compiled case and the faults of
// its lines, the value at the current position, the listing text, the check before the run and
// the compilation of formulas (test catalogue: Solver text N reads "C<N>", calculator text N
// "C<N>").
#include "core/case/acVariant.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/case/acModels.h"
#include "core/testing/casedump.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;
using cf::VariantKind;

// A case whose section [T] holds the lines; the reader stands on its first line (line 2).
// The case has 3 PHI variables and 2 user variables, which table arguments may name.
struct Reader : hctest::OpenCase {
  explicit Reader(const std::string& lines) : OpenCase("[T]\n" + lines) {
    c.cas.Main.NoPHI = 3;
    c.cas.Main.NoUSER = 2;
    acKidFindSection(c, "T");
    acKidNextLine(c);
  }
};

std::string rec(const std::string& s) {
  return s + std::string(32 - s.size(), ' ');
}

TVariant table(std::int16_t arg, std::vector<float> points) {
  TVariant v;
  v.kind = VariantKind::MyTable;
  v.name = "#MyTable";
  v.TableArg = arg;
  v.TablePoints = static_cast<std::int16_t>(points.size() / 2);
  v.Table = std::move(points);
  return v;
}

TVariant routine(VariantKind kind, const std::string& name) {
  TVariant v;
  v.kind = kind;
  v.name = name;
  return v;
}

TVariant formula(std::vector<std::string> records) {
  TVariant v;
  v.kind = VariantKind::MyForm;
  v.name = "#MyForm";
  v.CharCode = std::move(records);
  return v;
}

// Each kind is read with the lines of its kind, and the reader stops on its last line: the
// next line is the key after it. Texts may be quoted, with commas inside; a routine's name
// keeps its first 32 characters; a formula record is its line's one field, left-adjusted and
// blank-padded to 32.
TEST(AcReadVariant, EveryKind) {
  TVariant constant;
  acInitVariant(constant, 1.5f);
  const std::string longname(40, 'n');
  struct Case {
    std::string lines;
    TVariant want;
  };
  const Case cases[] = {
      {"V,0,0\nCONST,0,1.5", constant},
      {"v,0,1\nNAMESUBR,0,\"Heat, src\"", routine(VariantKind::Virt, "Heat, src")},
      {"V,0,2\nNAMESUBR,0,FluxSub", routine(VariantKind::Exter, "FluxSub")},
      {"V,0,5\nNAMESUBR,0,\"" + longname + "\"",
       routine(VariantKind::Inter, longname.substr(0, 32))},
      {"V,0,3\nNOBYTECODE,0,3\n           3                    \n           0\n c#2",
       formula({rec("3"), rec("0"), rec("c#2")})},
      {"V,0,3\nNOBYTECODE,0,0", formula({})},
      {"V,0,4\nNOPOINTTABLE,0,2\nNOARGTABLE,0,1002\n0.,1.\n2.,5.", table(1002, {0, 1, 2, 5})},
      {"V,0,4\nNOPOINTTABLE,0,1\nNOARGTABLE,0,-5\n3,4", table(-5, {3, 4})},
      {"V,0,4\nNOPOINTTABLE,0,0\nNOARGTABLE,0,3", table(3, {})},
  };
  for (const Case& k : cases) {
    Reader r(k.lines + "\nNEXT,0,0\n");
    TVariant v;
    acInitVariant(v, 9.0f);
    ASSERT_TRUE(acReadVariant(r.c, "V", v)) << k.lines;
    EXPECT_EQ(hctest::variantLine(v), hctest::variantLine(k.want)) << k.lines;
    ASSERT_TRUE(acKidNextLine(r.c));
    EXPECT_TRUE(acKidIsKey(r.c, "NEXT")) << k.lines;
  }
  Reader other("W,0,0\nCONST,0,1\n");
  TVariant v;
  EXPECT_FALSE(acReadVariant(other.c, "V", v));
  EXPECT_EQ(other.c.kid.LineNo, 2);
}

// Faulty lines stop a serial run at once with message 102, the key and the line where the
// fault shows.
TEST(AcReadVariant, FaultyLinesAreMessage102) {
  struct Case {
    const char* name;
    const char* lines;
    int line;
  };
  const Case cases[] = {
      {"undefined kind", "V,0,-1\n", 2},
      {"unknown kind", "V,0,6\n", 2},
      {"no value line", "V,0,0\n", 2},
      {"negative record count", "V,0,3\nNOBYTECODE,0,-1\n", 3},
      {"record with two fields", "V,0,3\nNOBYTECODE,0,2\n 2\n a,b\n", 5},
      {"records missing", "V,0,3\nNOBYTECODE,0,3\n 3\n 0\n", 5},
      {"short table block", "V,0,4\nNOPOINTTABLE,0,3\nNOARGTABLE,0,-1\n0.,1.\n1.,2.\n", 6},
      {"argument 0", "V,0,4\nNOPOINTTABLE,0,1\nNOARGTABLE,0,0\n0.,1.\n", 4},
      {"argument below -5", "V,0,4\nNOPOINTTABLE,0,1\nNOARGTABLE,0,-6\n0.,1.\n", 4},
      {"no such PHI variable", "V,0,4\nNOPOINTTABLE,0,1\nNOARGTABLE,0,4\n0.,1.\n", 4},
      {"no such user variable", "V,0,4\nNOPOINTTABLE,0,1\nNOARGTABLE,0,1003\n0.,1.\n", 4},
      {"too many points", "V,0,4\nNOPOINTTABLE,0,40000\nNOARGTABLE,0,1\n", 4},
  };
  for (const Case& k : cases) {
    Reader r(k.lines);
    TVariant v;
    const hctest::Ended e = hctest::run([&] { acReadVariant(r.c, "V", v); });
    EXPECT_EQ(e.code, 777) << k.name;
    char header[32];
    std::snprintf(header, sizeof header, "C1 ,Line(KID)= %5d", k.line);
    EXPECT_EQ(e.console, (Lines{header, "C102", "V"})) << k.name;
  }
}

// A single variant with an index other than 0 is reported and read all the same: in a parallel
// run the error is only recorded, so the reading goes on.
TEST(AcReadVariant, IndexOnASingleVariantIsReportedAndRead) {
  Reader r("V,2,0\nCONST,0,7\n");
  r.c.run.IsParallel = true;  // errors are recorded, not printed (no collective call here)
  TVariant v;
  EXPECT_TRUE(acReadVariant(r.c, "V", v));
  EXPECT_EQ(v.kind, VariantKind::Const);
  EXPECT_EQ(v.value, 7.0f);
  EXPECT_EQ(r.c.err.ErrorText,
            (std::array<std::string, 4>{"C1 ,Line(KID)=     2", "Variable= V", "NOT array !", ""}));
}

// A kind that does not read is reported by the field reader; in a parallel run, where the error
// is only recorded, the line after it is not taken as a constant's value.
TEST(AcReadVariant, KindThatDoesNotReadTakesNoValue) {
  Reader r("V,0,X\nCONST,0,7\n");
  r.c.run.IsParallel = true;
  TVariant v;
  EXPECT_FALSE(acReadVariant(r.c, "V", v));
  EXPECT_EQ(v.kind, VariantKind::NotDef);
  EXPECT_EQ(r.c.err.ErrorText[1], "C24 Integer:");
  EXPECT_EQ(r.c.kid.LineNo, 2);
}

// An element number outside the array is message 25 and stores nothing; the line is taken.
TEST(AcReadVariantArray, ElementNumbers) {
  Reader r("V,2,0\nCONST,0,7\nV,0,0\nCONST,0,1\nV,4,1\nNAMESUBR,0,X\n");
  r.c.run.IsParallel = true;
  std::vector<TVariant> a(3);
  EXPECT_TRUE(acReadVariantArray(r.c, "V", a));
  EXPECT_FALSE(acIsError(r.c.err));
  ASSERT_TRUE(acKidNextLine(r.c));
  EXPECT_TRUE(acReadVariantArray(r.c, "V", a));
  EXPECT_EQ(r.c.err.ErrorText[1], "C25");
  EXPECT_EQ(r.c.err.ErrorText[0], "C1 ,Line(KID)=     4");
  r.c.err = ErrorState{};
  acKidNextLine(r.c);  // CONST,0,1: no key of the array
  EXPECT_FALSE(acReadVariantArray(r.c, "V", a));
  acKidNextLine(r.c);
  EXPECT_TRUE(acReadVariantArray(r.c, "V", a));
  EXPECT_EQ(r.c.err.ErrorText[1], "C25");
  EXPECT_EQ(hctest::variantLine(a[0]), hctest::variantLine(TVariant{}));
  EXPECT_EQ(a[1].kind, VariantKind::Const);
  EXPECT_EQ(a[1].value, 7.0f);
  EXPECT_EQ(hctest::variantLine(a[2]), hctest::variantLine(TVariant{}));

  Reader serial("V,0,0\nCONST,0,1\n");
  const hctest::Ended e = hctest::run([&] { acReadVariantArray(serial.c, "V", a); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1 ,Line(KID)=     2", "C25", "V"}));
}

// Values at a CV. The table's argument is read from the views of the grid and the fields at the
// control volume (2, 1, 1): centres 0.5, 1.5, 2.5 along X; PHI field 1
// (PF) 10, 20, 30 and field 2 (TG) 100, 200, 300; user variable 1: 7, 8, 9; TTG 50, 60, 70.
TEST(AcGetVariantValue, AtACV) {
  HcContext c;
  const std::vector<float> xc = {0.5f, 1.5f, 2.5f};
  std::vector<double> f8 = {10, 20, 30, 100, 200, 300};
  std::vector<float> f4 = {7, 8, 9};
  std::vector<float> ttg = {50, 60, 70};
  c.views.XC = xc;
  c.views.F8 = {f8.data(), {1, 1, 1}, {3, 1, 1}, 2};
  c.views.F4 = {f4.data(), {1, 1, 1}, {3, 1, 1}, 1};
  c.views.TTG = {ttg.data(), {1, 1, 1}, {3, 1, 1}};
  c.cas.PhiIdx.IPF = 1;
  c.cas.PhiIdx.ITG = 2;
  c.cas.T0 = 273.0f;
  c.cas.P0 = 1000.0f;
  c.cur.Time = 4.0;
  const CvPos at{2, 1, 1, 1};

  const std::vector<float> line = {0, 0, 10000, 10000000};  // y = 1000 x
  struct Case {
    const char* name;
    TVariant v;
    float want;
  };
  TVariant constant, unbound = routine(VariantKind::Virt, "Heat");
  acInitVariant(constant, 2.5f);
  TVariant withfn = unbound;
  // The routine is handed the CV it is asked at (ix 2).
  withfn.fn = [](const VariantAt& p, float& v) { v = 40.5f + static_cast<float>(p.cv.ix); };
  const Case cases[] = {
      {"not defined", TVariant{}, 0.0f},
      {"constant", constant, 2.5f},
      {"bound routine", withfn, 42.5f},
      {"unbound routine", unbound, 0.0f},
      {"one point", table(-1, {9, 5}), 5.0f},
      {"below the first abscissa", table(-1, {2, 10, 3, 20}), 10.0f},
      {"above the last abscissa", table(-1, {0, 10, 1, 20}), 20.0f},
      {"bisection inside", table(-1, {0, 0, 1, 10, 2, 40, 3, 90}), 25.0f},  // x = 1.5
      {"centre along X", table(-1, line), 1500.0f},
      {"pressure + P0", table(1, line), 1020000.0f},
      {"temperature + T0", table(2, line), 473000.0f},
      {"time", table(-4, line), 4000.0f},
      {"TTG + T0", table(-5, line), 333000.0f},
      {"user variable", table(1001, line), 8000.0f},
      {"a field the views do not hold", table(3, line), 0.0f},
      {"centre along Y, not set", table(-2, line), 0.0f},
      {"no points", table(-1, {}), 0.0f},
  };
  for (const Case& k : cases) EXPECT_FLOAT_EQ(acGetVariantValue(c, k.v, at), k.want) << k.name;
  EXPECT_EQ(acGetVariantValue(c, table(1001, line), CvPos{4, 1, 1, 3}), 0.0f);  // outside the views
  float value = 0;
  bool isConst = false;
  acGetVariantConst(constant, value, isConst);
  EXPECT_TRUE(isConst);
  EXPECT_EQ(value, 2.5f);
  acGetVariantConst(table(-1, line), value, isConst);
  EXPECT_FALSE(isConst);
}

TEST(AcVariantToStr, ListingTexts) {
  TVariant constant;
  acInitVariant(constant, 1.5f);
  struct Case {
    TVariant v;
    const char* text;
  };
  const Case cases[] = {
      {TVariant{}, "????"},
      {constant, "1.50000"},
      {routine(VariantKind::Virt, "HeatSrc"), "Virt(HeatSrc)"},
      {routine(VariantKind::Exter, "FluxSub  "), "Ext(FluxSub)"},
      {routine(VariantKind::Inter, "prp_H2_DENS"), "Int(prp_H2_DENS)"},
      {routine(VariantKind::Virt, "AVeryLongRoutineName"), "Virt(AVeryLongRoutine"},
      {table(1002, {0, 1}), "MyTable(1002)"},
      {table(-5, {0, 1}), "MyTable(-5)"},
      {formula({}), "MyForm(0)"},
      {formula({rec("3"), rec("0"), rec("c#2")}), "MyForm(3)"},
  };
  for (const Case& k : cases) EXPECT_EQ(acVariantToStr(k.v), k.text) << k.text;
}

// A fresh, a constant and a freed variant.
TEST(AcVariant, InitSetAndFree) {
  TVariant v = table(-1, {0, 1});
  acSetVariantConst(v, 3.0f);
  EXPECT_EQ(hctest::variantLine(v), "kind=0 value=3 name=[#Const] arg=-1 points=1");
  TVariant f = formula({rec("3")});
  acFreeVariant(f);
  EXPECT_EQ(f.kind, VariantKind::MyForm);
  EXPECT_FALSE(f.CharCode);
  TVariant t = table(1, {0, 1});
  acFreeVariant(t);
  EXPECT_FALSE(t.Table);
  acInitVariant(t);
  EXPECT_EQ(hctest::variantLine(t), "kind=-1 value=0 name=[#NotDef] arg=-666 points=-1");
}

// The check before the run refuses what cannot be evaluated, with the group and the item (cut
// to 60 characters), and stops a serial run (777, status 9).
TEST(AcPrintVariant, RefusesWhatCannotBeEvaluated) {
  const std::string item = "for " + std::string(70, 'x');
  struct Case {
    const char* name;
    TVariant v;
    Lines console;
  };
  TVariant constant, withfn = routine(VariantKind::Exter, "Flux");
  acInitVariant(constant, 1.0f);
  withfn.fn = [](const VariantAt&, float& v) { v = 1; };
  const Case cases[] = {
      {"not defined", TVariant{}, {"C1", "C103", "PhiInit", item.substr(0, 60)}},
      {"unbound Virt",
       routine(VariantKind::Virt, "HeatSrc  "),
       {"C1", "C104 {HeatSrc}:", "PhiInit", item.substr(0, 60)}},
      {"unbound Int",
       routine(VariantKind::Inter, "prp_H2_DENS"),
       {"C1", "C104 {prp_H2_DENS}:", "PhiInit", item.substr(0, 60)}},
      {"formula", formula({}), {"C1", "C420", "PhiInit", item.substr(0, 60)}},
      {"constant", constant, {}},
      {"bound routine", withfn, {}},
      {"table", table(-1, {0, 1}), {}},
  };
  for (const Case& k : cases) {
    HcContext c;
    hctest::setup(c);
    TVariant v = k.v;
    const hctest::Ended e = hctest::run([&] { acPrintVariant(c, v, "PhiInit", item); });
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : 777) << k.name;
    EXPECT_EQ(e.console, k.console) << k.name;
  }
  // The user-formula model evaluates formulas: with it registered the formula passes.
  HcContext c;
  hctest::setup(c);
  acRegisterModel(c.models, std::make_shared<AcNamedModel>(std::string(kMyFormModel)));
  TVariant v = formula({});
  const hctest::Ended e = hctest::run([&] { acPrintVariant(c, v, "PhiInit", item); });
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_TRUE(e.console.empty());
}

// Formulas compile with the calculator of the run; one that does not is message 47 + " MyForm
// " + the group, the item and the calculator's text.
TEST(AcLoadFormulaVariant, CompilesOrReports) {
  HcContext c;
  hctest::setup(c);
  ft::bcinit(c.form.calc);
  TVariant sum = formula({rec("5"), rec("0"), rec("c#2"), rec("c#3"), rec("o#+")});
  acLoadFormulaVariant(c, sum, "PhiInit", "for P", 1);
  ASSERT_EQ(sum.code.cmds.size(), 1u);  // folded into one constant
  EXPECT_EQ(sum.code.cmds[0].Const, 5.0f);
  TVariant constant;
  acInitVariant(constant, 1.0f);
  acLoadFormulaVariant(c, constant, "PhiInit", "for P", 1);
  EXPECT_TRUE(constant.code.cmds.empty());

  struct Case {
    const char* name;
    TVariant v;
    std::string text;
  };
  const Case cases[] = {
      {"unknown name", formula({rec("3"), rec("0"), rec("p#XYZ")}), "C3 (XYZ)"},
      {"no records", formula({}), "Error: formula record does not read as a number: \"\""},
      {"corrupt count", formula({rec("9"), rec("0"), rec("c#1")}),
       "Error: formula records are corrupt (count 9, strings 0, reco"},
  };
  for (const Case& k : cases) {
    TVariant v = k.v;
    const hctest::Ended e =
        hctest::run([&] { acLoadFormulaVariant(c, v, "Boundary.Value", "for UGX(Inlet)", 1); });
    EXPECT_EQ(e.code, 777) << k.name;
    EXPECT_EQ(e.console, (Lines{"C1", "C47 MyForm Boundary.Value", "for UGX(Inlet)", k.text}))
        << k.name;
  }
}

}  // namespace
