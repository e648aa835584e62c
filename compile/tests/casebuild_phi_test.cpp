// End-to-end runs of casebuild (test catalogue: message N reads "C<N>") for [PHI Variables],
// the variables file and the variant values: presets of the standard names, every field line,
// the .kphi bytes and the findings of variant values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ftools/tests/casebuild_run.h"

using cbtest::kfile;
using cbtest::repeat;
using cbtest::Result;
using cbtest::Sandbox;
using Lines = std::vector<std::string>;

namespace {

// ---- bytes of the variables file, built by hand ----------------------------------------

std::string le32(std::int32_t v) {
  // The unsigned cast gives the shifts and masks defined results for negative values too. The low
  // byte comes first, so 258 (0x102) becomes 02 01 00 00. The braced return builds the string from
  // a list of characters, which keeps zero bytes; a C-string constructor would stop at the first
  // one.
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
          static_cast<char>((u >> 16) & 0xff), static_cast<char>((u >> 24) & 0xff)};
}

// Pads with blanks to the fixed 16 bytes of a name: "UGX" gets 13. The name must not exceed 16
// characters, because the unsigned subtraction would wrap and the string constructor would throw.
std::string name16(const std::string& s) {
  return s + std::string(16 - s.size(), ' ');
}

// ---- [PHI VARIABLES] of one variable, from the documented defaults and presets ----------

struct Phi {
  // The one member without a default, so each variable is built as Phi{"NAME"} and then changes
  // only what differs from the defaults below.
  const char* name;
  int typediff = 3;
  const char* namdiffx = "";
  // One ldif stands for the three lines LDIFX, LDIFY and LDIFZ, so a variable whose axes differ
  // cannot be described here.
  bool lturb = true, ldif = true, ltrans = true, lconv = true;
  int ppoint = 0;
  int phase = 4;
  // Limits and initial values are kept as text because the test compares printed lines: 0 must
  // read "0.00000", while 1e-10 must read "1.000000E-10".
  const char* maxvalue = "1.000000E+30";
  const char* minvalue = "-1.000000E+30";
  bool wallfixnull = false;
  const char* init = "0.00000";
};

// Builds the 24 lines expected for variable number i, counted from 1, in the order in which the
// section lists them. The lines are compared by position, so a new field has to be inserted at its
// exact place.
Lines philines(int i, const Phi& v) {
  const std::string n = std::to_string(i);
  const auto log = [](bool b) { return b ? std::string("T") : std::string("F"); };
  const auto line = [&](const char* key, const std::string& value) {
    return std::string(key) + "," + n + "," + value;
  };
  // Lines made by the lambda carry the variable's number; the closing CONST line carries 0 instead
  // and is therefore put together by hand. Values written as literals here, such as MAXITER 20,
  // are the same for all variables of the preset test.
  return {line("NAME", "\"" + std::string(v.name) + "\""),
          line("SOLVED", "T"),
          line("RESTORED", "T"),
          line("TYPEDIFF", std::to_string(v.typediff)),
          line("NAMDIFFX", "\"" + std::string(v.namdiffx) + "\""),
          line("NAMDIFFY", "\"\""),
          line("NAMDIFFZ", "\"\""),
          line("LTURB", log(v.lturb)),
          line("LDIFX", log(v.ldif)),
          line("LDIFY", log(v.ldif)),
          line("LDIFZ", log(v.ldif)),
          line("LTRANS", log(v.ltrans)),
          line("LCONV", log(v.lconv)),
          line("PPOINT", std::to_string(v.ppoint)),
          line("PHASE", std::to_string(v.phase)),
          line("MAXITER", "20"),
          line("TYPEENDSWEEP", "2"),
          line("MAXVALUE", v.maxvalue),
          line("MINVALUE", v.minvalue),
          line("RELAX", "1.00000"),
          line("EPS", "1.000000E-05"),
          line("WALLFIXNULL", log(v.wallfixnull)),
          line("INIT", "0"),
          "CONST,0," + std::string(v.init)};
}

// Expected preset of a velocity component. Only ppoint varies between components: the caller
// passes 1, 2 or 3 for X, Y and Z on a structured grid and 0 otherwise.
Phi vel(const char* name, int ppoint) {
  Phi p{name};
  p.namdiffx = "Visc";
  p.ppoint = ppoint;
  p.wallfixnull = true;
  return p;
}

// Expected preset of a turbulence quantity. The lower limit is a small positive number instead of
// -1e30, and init is passed in because KSGS starts at 1e-5 while the other three start at 1e-10.
Phi turb(const char* name, const char* ddif, const char* init) {
  Phi p{name};
  p.typediff = 1;
  p.namdiffx = ddif;
  p.minvalue = "1.000000E-10";
  p.init = init;
  return p;
}

// Every standard name, plus variables that show the completion rules.
// Grid sections of two cells along every axis: no axis is degenerate, so the structured
// velocities keep their staggered positions.
const std::string kGrid =
    "[XR Grid]\nZone(1) = 1, 2, 1, 1\n[YFI Grid]\nZone(1) = 1, 2, 1, 1\n"
    "[ZZ Grid]\nZone(1) = 1, 2, 1, 1\n";

// The order of the names in the Used statements fixes the variable numbers (PF is 1, UGX is 2), so
// standard() has to return its variables in this same order. Melt and PhiE are written in mixed
// case here but expected in capitals in the output.
const char* kStandard =
    "Used(PF, UGX, UGY, UGZ, ULX, ULY, ULZ)\n"
    "Used(TG, HG, TL, TS, TM)\n"
    "Used(EPSTUR, KTUR, OMTUR, KSGS)\n"
    "Used(C1, C2, C8, C9, Melt, PhiE, VOF, X9, X1, X7)\n"
    "TypeDiff(\"C2\") = 2\n"    // SC.C2
    "TypeDiff(\"TL\") = 2\n"    // keeps Cond: only TG turns to Pran
    "Phase(\"X1\") = 1\n"       // Phase 1: no diffusion name
    "TypeDiff(\"X7\") = 2\n"    // Pran.X7
    "TypeDiff(\"VOF\") = 3\n";  // VOF's completion wins

// Expected state of the 26 variables of kStandard after presets and completion. Only the
// velocities depend on the argument; the others are the same for both mesh types.
std::vector<Phi> standard(bool structured) {
  const int a = structured ? 1 : 0;
  Phi pf{"PF"};
  pf.typediff = 1;
  pf.namdiffx = "*";
  pf.lturb = pf.lconv = false;
  Phi tg{"TG"}, hg{"HG"}, tl{"TL"}, ts{"TS"}, tm{"TM"};
  // The loop goes over pointers so that it changes the local variables themselves; a list of
  // values would change copies.
  for (Phi* p : {&tg, &hg, &tl, &ts, &tm}) p->namdiffx = "Cond";
  tl.typediff = 2;
  ts.phase = 5;
  ts.lturb = ts.lconv = false;
  Phi c1{"C1"}, c2{"C2"}, c8{"C8"};
  c1.namdiffx = "DDif.C1";
  c2.namdiffx = "SC.C2";
  c2.typediff = 2;
  c8.namdiffx = "DDif.C8";
  for (Phi* p : {&c1, &c2, &c8}) p->minvalue = "0.00000";
  // C9 keeps the default lower limit of -1e30, whereas C1, C2 and C8 above are limited to 0.
  Phi c9{"C9"};
  c9.namdiffx = "DDif.C9";
  Phi melt{"MELT"};
  melt.phase = 5;
  melt.typediff = 1;
  melt.namdiffx = "DDif.MELT";
  melt.minvalue = "0.00000";
  melt.maxvalue = "1.00000";
  melt.lturb = melt.lconv = false;
  Phi phie{"PHIE"};
  phie.phase = 6;
  phie.namdiffx = "ESigma";
  phie.lturb = phie.ltrans = phie.lconv = false;
  // The K-file asks for TypeDiff 3, yet 1 is expected.
  Phi vof{"VOF"};
  vof.typediff = 1;
  vof.namdiffx = "*";
  vof.lturb = false;
  vof.ldif = false;
  Phi x9{"X9"};
  x9.namdiffx = "DDif.X9";
  // With Phase 1 the name of the diffusion property stays empty, while X9, at the default phase,
  // gets DDif.X9.
  Phi x1{"X1"};
  x1.phase = 1;
  Phi x7{"X7"};
  x7.typediff = 2;
  x7.namdiffx = "Pran.X7";
  return {pf,
          vel("UGX", a),
          vel("UGY", 2 * a),
          vel("UGZ", 3 * a),
          vel("ULX", a),
          vel("ULY", 2 * a),
          vel("ULZ", 3 * a),
          tg,
          hg,
          tl,
          ts,
          tm,
          turb("EPSTUR", "DDif.EPSTUR", "1.000000E-10"),
          turb("KTUR", "DDif.KTUR", "1.000000E-10"),
          turb("OMTUR", "DDif.OMTUR", "1.000000E-10"),
          turb("KSGS", "DDif.KSGS", "1.000000E-05"),
          c1,
          c2,
          c8,
          c9,
          melt,
          phie,
          vof,
          x9,
          x1,
          x7};
}

}  // namespace

TEST(CasebuildPHI, PresetsAndCompletionOfEveryStandardName) {
  // TypeMesh 1 is the structured case with staggered velocities, 3 the one where their PPoint is
  // 0. The folder name contains the mesh type, so the two runs do not share files.
  for (int typemesh : {1, 3}) {
    Sandbox sb("phi_presets_" + std::to_string(typemesh));
    sb.file("case.k",
            kfile({.main = "PrefixResFiles = t\nTypeMesh = " + std::to_string(typemesh) + "\n",
                   .phi = kStandard,
                   .tail = kGrid,
                   .patches = cbtest::kWaterPatches,
                   .properties = cbtest::kWaterProperty}));
    const Result r = sb.run({"case.k", "-nologo"});
    ASSERT_EQ(r.rc, 2) << typemesh;
    Lines want = {"[PHI VARIABLES]"};
    int i = 0;
    for (const Phi& v : standard(typemesh == 1)) {
      // The counter is raised before use, so numbering starts at 1.
      const Lines part = philines(++i, v);
      want.insert(want.end(), part.begin(), part.end());
    }
    const Lines got = cbtest::section(cbtest::readlines(sb.work() / "t.kid"), "[PHI VARIABLES]");
    // The sizes must agree before the loop indexes both lists by k. With 26 variables, each is 1 +
    // 26 x 24 = 625 lines long.
    ASSERT_EQ(got.size(), want.size()) << typemesh;
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << typemesh;
  }
}

// Each setting proves one half: MaxIter, given only in the macro-sub file, shows that the file was
// read, and Relax, given in both places, shows that the K-file's 0.6 wins over 0.2.
TEST(CasebuildPHI, MacroSubSettingsAreOverriddenByTheKFile) {
  Sandbox sb("phi_macrosub");
  cbtest::writefile(sb.inst() / "etc" / "phiset.km",
                    "#case(A)\n[PHI Variables]\nRelax(\"P\") = 0.2\nMaxIter(\"P\") = 7\n");
  sb.file("case.k", "[Macro Sub]\nPhiSet(A)\n" + kfile({.phi = "Used(P)\nRelax(\"P\") = 0.6\n"}));
  const Result r = sb.run({"case.k", "-nologo"});
  ASSERT_EQ(r.rc, 2);
  const Lines phi = cbtest::section(cbtest::readlines(sb.work() / "t.kid"), "[PHI VARIABLES]");
  // The section line and the 24 lines of P. With the section line at index 0, MAXITER is at 16 and
  // RELAX at 20.
  ASSERT_EQ(phi.size(), 25u);
  EXPECT_EQ(phi[16], "MAXITER,1,7");
  EXPECT_EQ(phi[20], "RELAX,1,0.600000");
}

TEST(CasebuildPHI, VariablesFileBytes) {
  Sandbox sb("phi_kphi");
  // The phases are chosen to reach every location: P, UGX and Q4 keep Phase 4 and TS has 5, PHIE
  // 6, and Q1 to Q3 have 1 to 3. Q4 sets its PPoint explicitly, while UGX gets its 1 from the
  // preset.
  sb.file("case.k", kfile({.phi = "Used(P, UGX, TS, PhiE, Q1, Q2, Q3, Q4)\nPhase(\"Q1\") = 1\n"
                                  "Phase(\"Q2\") = 2\nPhase(\"Q3\") = 3\nPPoint(\"Q4\") = 2\n",
                           .tail = kGrid}));
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  // header, 8 records in all, 8 PHI variables, no saved user variable; per variable its name,
  // PPoint and location (Phase 2-4: 1, 5: 2, otherwise 3); no user scalar; the vector
  // G-Velocity of the gas velocity UGX (variable 2)
  const std::string want = std::string("$B$KPI$3.01$") + le32(8) + le32(8) + le32(0) + name16("P") +
                           le32(0) + le32(1) + name16("UGX") + le32(1) + le32(1) + name16("TS") +
                           le32(0) + le32(2) + name16("PHIE") + le32(0) + le32(3) + name16("Q1") +
                           le32(0) + le32(3) + name16("Q2") + le32(0) + le32(1) + name16("Q3") +
                           le32(0) + le32(1) + name16("Q4") + le32(2) + le32(1) + le32(0) +
                           le32(1) + name16("G-Velocity") + le32(2) + le32(0) + le32(0);
  // Checks the hand-built bytes themselves, 252 in all: a wrong count here means a mistake in the
  // expectation, not in the program. The last 28 are the vector's 16-byte name and three variable
  // numbers.
  EXPECT_EQ(want.size(), 12u + 12u + 24u * 8u + 4u + 4u + 28u);
  EXPECT_EQ(cbtest::readbytes(sb.work() / "t.kphi"), want);
}

TEST(CasebuildPHI, AnExistingVariablesFileIsReplaced) {
  Sandbox sb("phi_kphi_old");
  // The old file is far longer than the new one of 56 bytes, so writing over its start without
  // truncating would leave 1000 bytes and fail the size check.
  sb.file("t.kphi", std::string(1000, 'x'));
  sb.file("case.k", kfile());
  ASSERT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
  EXPECT_EQ(std::filesystem::file_size(sb.work() / "t.kphi"), 12u + 12u + 24u + 4u + 4u);
}

// ---- findings of variant values not shown elsewhere -------------------------------------

namespace {

struct VariantFinding {
  // Also names the sandbox and the test case, so it must be unique and consist of letters, digits
  // and underscores.
  const char* name;
  std::string text;
  Lines out;  // console lines after the K-file line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as a dump of the object's bytes.
void PrintTo(const VariantFinding& f, std::ostream* os) {
  *os << f.name;
}

class CasebuildVariantFindings : public ::testing::TestWithParam<VariantFinding> {};

// [VF Body] after [Internal Sources], so Virt(Body) has its section
const std::string kVF = "[VF Body]\n x = 1\n";

const VariantFinding kVariantFindings[] = {
    // MyForm, MyTable and Const must be spelled in full
    {"qualifier_constant",
     kfile({.phi = "Used(P)\nInit(\"P\") = Constant(1)\n"}),
     {"case.k(10) : {PHI Variables}: C72 Variant !"}},
    {"qualifier_myformula",
     kfile({.phi = "Used(P)\nInit(\"P\") = MyFormula(1)\n"}),
     {"case.k(10) : {PHI Variables}: C72 Variant !"}},
    {"qualifier_mytables",
     kfile({.phi = "Used(P)\nInit(\"P\") = MyTables(X, 1, 2)\n"}),
     {"case.k(10) : {PHI Variables}: C72 Variant !"}},
    // the statement form: the label is the statement's name
    {"statement_qualifier",
     kfile({.userdata = "var(h)\nh = Table(1)\n"}),
     {"case.k(14) : {User Data}: C72 Variant !"}},
    {"statement_novalue", kfile({.userdata = "var(h)\nh =\n"}), {"case.k(14) : {User Data}: C57"}},
    {"statement_formula",
     kfile({.userdata = "var(h)\nh = 2 * zz\n"}),
     {"case.k(14) : {User Data}: H: C3 (ZZ)"}},
    {"statement_myform",
     kfile({.userdata = "var(h)\nh = MyForm(%NOPE% + 1)\n"}),
     {"case.k(14) : {User Data}: H: C12 (NOPE)"}},
    {"statement_argument",
     kfile({.userdata = "var(h)\nh = MyTable(Nothing, 1, 2)\n"}),
     {"case.k(14) : {User Data}: C152: Nothing"}},
    {"statement_table_even",
     kfile({.userdata = "var(h)\nh = MyTable(X, 1, 2, 3)\n"}),
     {"case.k(14) : {User Data}: C154"}},
    {"statement_table_empty",
     kfile({.userdata = "var(h)\nh = MyTable(Time)\n"}),
     {"case.k(14) : {User Data}: C189"}},
    // point counts outside 1..1000 in a table file
    {"file_zero",
     kfile({.phi = "Used(P)\nInit(\"P\") = MyTable(X, FILE:zero.tab)\n"}),
     {"case.k(10) : {PHI Variables}: C153 zero.tab"}},
    {"file_1001",
     kfile({.phi = "Used(P)\nInit(\"P\") = MyTable(X, FILE:big.tab)\n"}),
     {"case.k(10) : {PHI Variables}: C153 big.tab"}},
    {"file_short",
     kfile({.phi = "Used(P)\nInit(\"P\") = MyTable(Y, file:short.tab)\n"}),
     {"case.k(10) : {PHI Variables}: C153 short.tab"}},
    // a bad table file is reported, not replaced by a good one of the property folder
    {"file_bad_not_replaced",
     kfile({.phi = "Used(P)\nInit(\"P\") = MyTable(X, FILE:good.tab)\n"}),
     {"case.k(10) : {PHI Variables}: C153 good.tab"}},
    // more than 64000 generated call lines (or VF entries); only Virt in the object form
    // adds ", > 64000"
    {"calls_exter",
     kfile({.userdata = "var(h)\n" + repeat("h = Exter(Ext)\n", 64001)}),
     {"case.k(64014) : {User Data}: C55"}},
    {"calls_exter_object",
     kfile({.phi = "Used(P)\n" + repeat("Init(\"P\") = Exter(Ext)\n", 64001)}),
     {"case.k(64010) : {PHI Variables}: C55"}},
    {"calls_virt",
     kfile({.userdata = "var(h)\n" + repeat("h = Virt(Body)\n", 64001), .tail = kVF}),
     {"case.k(64014) : {User Data}: C55"}},
    {"calls_virt_object",
     kfile({.phi = "Used(P)\n" + repeat("Init(\"P\") = Virt(Body)\n", 64001), .tail = kVF}),
     {"case.k(64010) : {PHI Variables}: C55, > 64000"}},
};

}  // namespace

TEST_P(CasebuildVariantFindings, DiagnosticLines) {
  const VariantFinding& f = GetParam();
  Sandbox sb(f.name);
  sb.file("case.k", f.text);
  sb.file("zero.tab", "0\n");
  // All 1001 points are present, so only the count can be the reason for the refusal.
  sb.file("big.tab", "1001\n" + repeat("1 2\n", 1001));
  sb.file("short.tab", "3\n1 2\n3 4\n");
  sb.file("good.tab", "2\n1\n");  // the second record lacks its y
  // A valid table of the same name in the install folder. If the search went on after the bad
  // file, the compile would succeed and the expected C153 would be absent.
  cbtest::writefile(sb.inst() / "property" / "good.tab", "1\n1 2\n");
  const Result r = sb.run({"case.k", "-nologo"});
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, sb.console(cbtest::marked(f.out, 8)));
}

INSTANTIATE_TEST_SUITE_P(All, CasebuildVariantFindings, ::testing::ValuesIn(kVariantFindings),
                         [](const auto& i) { return std::string(i.param.name); });

// The limits themselves are accepted: 64000 call lines, and a file table of 1000 points.
TEST(CasebuildVariantLimits, LargestCountsAreAccepted) {
  Sandbox sb("variant_limits");
  sb.file("big.tab", "1000\n" + repeat("1 2\n", 1000));
  // 63999 Exter lines and the one Virt statement below make exactly 64000 calls; the table
  // assignment in front is not one of them.
  sb.file("case.k", kfile({.phi = "Used(P)\nInit(\"P\") = MyTable(X, FILE:big.tab)\n" +
                                  repeat("Init(\"P\") = Exter(Ext)\n", 63999),
                           .userdata = "var(h)\nh = Virt(Body)\n",
                           .tail = kVF}));
  EXPECT_EQ(sb.run({"case.k", "-nologo"}).rc, 2);
}
