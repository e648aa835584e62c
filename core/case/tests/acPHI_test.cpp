// The PHI variable table in a serial run: defaults, every key, the standard variables, the
// faults of key lines, the listing, and the lookups by name (test catalogue: text N reads
// "C<N>").
#include "core/case/acPHI.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/case/acVariant.h"
#include "core/testing/casedump.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// The case read up to its PHI table: [Main], the case tables, then [PHI Variables].
struct PhiCase : hctest::OpenCase {
  PhiCase(const std::string& phi, const std::string& main)
      : OpenCase("[PHI VARIABLES]\n" + phi + "[MAIN]\n" + main) {
    acReadMain(c);
    acAllocCaseTables(c);
  }
  void read() { acReadPHIVariables(c); }
};

// Three variables of every kind of key; keys are matched without regard to letter case, texts
// may be quoted (with commas inside); WayOfSolve 3 makes PF's Relax 1.
const char* kThreeVars =
    "NAME,1,\"PF\"\nRESTORED,1,T\nTYPEDIFF,1,3\nNAMDIFFX,1,\"DDif.PF\"\nRELAX,1,0.3\n"
    "INIT,1,0\nCONST,0,101325.\n"
    "NAME,2,\"UGX\"\nPPOINT,2,1\nLTRANS,2,F\nMINVALUE,2,-5.\nMAXVALUE,2,5.\nEPS,2,1.E-6\n"
    "MAXITER,2,-5\nLESSOLVER,2,\"HYPRE\"\nFVESheme,2,1\nINIT,2,4\nNOPOINTTABLE,0,2\n"
    "NOARGTABLE,0,-1\n0.,1.\n1.,2.\n"
    "name,3,\"TG\"\nphase,3,5\nltURB,3,F\nLCONV,3,F\nNAMDIFFX,3,\"Pran.TG\"\n"
    "NAMDIFFY,3,\"a, b\"\nLESSOLVER,3,\"HYPRE\"\nFVESheme,3,3\nINIT,3,1\nNAMESUBR,0,\"HeatSrc\"\n"
    "UNKNOWN,3,1\n";
const char* kThreeMain = "NOPHI,0,3\nWAYOFSOLVE,0,3\nISSTEADY,0,F\n";

// A variable without key lines keeps every default: LTrans by isSteady, Restored unless the
// run starts afresh, TypeEndSweep of [Main], limits of +-1e30 as 32-bit reals widened, the
// initial value a constant 0. No variable has a standard name.
TEST(AcReadPHIVariables, DefaultsOfAVariableWithoutKeyLines) {
  struct Case {
    const char* main;
    bool LTrans, Restored;
    std::int32_t TypeEndSweep;
  };
  const Case cases[] = {
      {"NOPHI,0,2\nISSTEADY,0,T\nTYPEENDSWEEP,0,3\n", false, false, 3},
      {"NOPHI,0,2\nISSTEADY,0,F\nSTARTMODE,0,2\n", true, true, 2},
  };
  for (const Case& k : cases) {
    PhiCase t("NAME,1,\"A\"\n", k.main);
    t.read();
    TPhiInfo want;
    want.LTrans = k.LTrans;
    want.Restored = k.Restored;
    want.TypeEndSweep = k.TypeEndSweep;
    const TPhiInfo& p = t.c.cas.PhiINFO(2);
    EXPECT_EQ(hctest::phiLine(p), hctest::phiLine(want)) << k.main;
    EXPECT_EQ(p.MinValue, static_cast<double>(-1.0e30f));
    EXPECT_EQ(p.MaxValue, static_cast<double>(1.0e30f));
    EXPECT_TRUE(p.Solved && p.LConv && p.LDifX && p.LDifY && p.LDifZ && p.LTurb);
    EXPECT_EQ(p.Phase, 4);
    EXPECT_EQ(p.TypeDiff, 2);
    EXPECT_EQ(p.MaxIter, 10);
    EXPECT_EQ(p.Eps, 1.0e-5f);
    EXPECT_EQ(p.LESSolver, "*");
    TVariant zero;
    acInitVariant(zero, 0.0f);
    EXPECT_EQ(hctest::variantLine(t.c.cas.PhiINIT(2)), hctest::variantLine(zero));
    EXPECT_EQ(t.c.cas.PhiINFO(1).Name, "A");
    const AcPhiIndex& x = t.c.cas.PhiIdx;
    EXPECT_EQ(x.IPF + x.IUGX + x.IUGY + x.IUGZ + x.IULX + x.ITG + x.IVOF, 0);
    EXPECT_FALSE(x.IsVOF);
  }
}

TEST(AcReadPHIVariables, EveryKeyAndTheStandardVariables) {
  PhiCase t(kThreeVars, kThreeMain);
  t.read();
  const AcCase& s = t.c.cas;
  EXPECT_EQ(
      hctest::phiLine(s.PhiINFO(1)),
      "[PF][DDif.PF][][][*] TTTTTTTT Ppoint=0 Phase=4 TypeDiff=3 MaxIter=10 TypeEndSweep=2 "
      "FVESheme=0 MinValue=-1.00000002e+30 MaxValue=1.00000002e+30 Relax=1 Eps=9.99999975e-06");
  EXPECT_EQ(hctest::phiLine(s.PhiINFO(2)),
            "[UGX][][][][HYPRE] TFTTTTFT Ppoint=1 Phase=4 TypeDiff=2 MaxIter=-5 TypeEndSweep=2 "
            "FVESheme=1 MinValue=-5 MaxValue=5 Relax=1 Eps=9.99999997e-07");
  EXPECT_EQ(hctest::phiLine(s.PhiINFO(3)),
            "[TG][Pran.TG][a, b][][HYPRE] TFFTTTTF Ppoint=0 Phase=5 TypeDiff=2 MaxIter=10 "
            "TypeEndSweep=2 FVESheme=3 MinValue=-1.00000002e+30 MaxValue=1.00000002e+30 Relax=1 "
            "Eps=9.99999975e-06");
  EXPECT_EQ(acVariantToStr(s.PhiINIT(1)), "101325.");
  EXPECT_EQ(hctest::variantLine(s.PhiINIT(2)),
            "kind=4 value=0 name=[#MyTable] arg=-1 points=2 table=0;1;1;2;");
  EXPECT_EQ(acVariantToStr(s.PhiINIT(3)), "Virt(HeatSrc)");
  const AcPhiIndex& x = s.PhiIdx;
  EXPECT_EQ(x.IPF, 1);
  EXPECT_EQ(x.IUGX, 2);
  EXPECT_EQ(x.ITG, 3);
  EXPECT_EQ(x.IUGY + x.IUGZ + x.IULX + x.IULY + x.IULZ + x.IHG + x.IVOF + x.IKSGS, 0);
}

// Faults of a key line stop a serial run with message 25, the key and the line: a PHI number
// outside 1..NoPHI, and a value that names no entry of its fixed table.
TEST(AcReadPHIVariables, FaultyKeyLinesAreMessage25) {
  struct Case {
    const char* line;
    const char* key;
  };
  const Case cases[] = {
      {"NAME,3,\"X\"", "Name"},      {"MAXITER,0,5", "MaxIter"},    {"INIT,3,0", "Init"},
      {"PPOINT,1,4", "Ppoint"},      {"PPOINT,1,-1", "Ppoint"},     {"PHASE,1,0", "Phase"},
      {"PHASE,1,7", "Phase"},        {"TYPEDIFF,1,0", "TypeDiff"},  {"TYPEDIFF,2,4", "TypeDiff"},
      {"FVESheme,1,10", "FVESheme"}, {"FVESheme,1,-1", "FVESheme"},
  };
  for (const Case& k : cases) {
    PhiCase t(std::string("NAME,1,\"A\"\n") + k.line + "\n", "NOPHI,0,2\n");
    const hctest::Ended e = hctest::run([&] { t.read(); });
    EXPECT_EQ(e.code, 777) << k.line;
    EXPECT_EQ(e.console, (Lines{"C1 ,Line(KID)=     3", "C25", k.key})) << k.line;
  }
  // The values at the ends of the tables are taken.
  PhiCase ends("PPOINT,1,3\nPHASE,1,6\nTYPEDIFF,1,1\nFVESheme,1,9\nFVESheme,2,0\n", "NOPHI,0,2\n");
  ends.read();
  EXPECT_EQ(ends.c.cas.PhiINFO(1).Ppoint, 3);
  EXPECT_EQ(ends.c.cas.PhiINFO(1).Phase, 6);
  EXPECT_EQ(ends.c.cas.PhiINFO(1).TypeDiff, 1);
  EXPECT_EQ(ends.c.cas.PhiINFO(1).FVESheme, 9);
}

// A relaxation factor of exactly 0 stops a serial run with message 449, the variable's name and
// the .kid line of the factor, also when the factor comes before the name; PF may have 0 (its
// factor only multiplies its correction), and a factor the section does not give is never 0.
TEST(AcReadPHIVariables, RelaxZeroIsMessage449ExceptForPF) {
  struct Case {
    const char* lines;
    const char* name;
    int line;
  };
  const Case refused[] = {
      {"NAME,1,\"PF\"\nNAME,2,\"UGX\"\nRELAX,2,0.\n", "UGX", 4},
      {"RELAX,1,0.0\nNAME,1,\"T1\"\nNAME,2,\"PF\"\n", "T1", 2},
      {"NAME,1,\"UGX\"\nRELAX,1,0.5\nNAME,2,\"TG\"\nRELAX,2,0.\n", "TG", 5},
  };
  for (const Case& k : refused) {
    PhiCase t(k.lines, "NOPHI,0,2\n");
    const hctest::Ended e = hctest::run([&] { t.read(); });
    EXPECT_EQ(e.code, 777) << k.lines;
    char head[32];
    std::snprintf(head, sizeof head, "C1 ,Line(KID)= %5d", k.line);
    EXPECT_EQ(e.console, (Lines{head, "C449", k.name})) << k.lines;
  }
  PhiCase pf("NAME,1,\"pf\"\nRELAX,1,0.\nNAME,2,\"UGX\"\nRELAX,2,-0.5\n", "NOPHI,0,2\n");
  pf.read();
  EXPECT_EQ(pf.c.cas.PhiINFO(1).Relax, 0.0f);
  EXPECT_EQ(pf.c.cas.PhiINFO(2).Relax, -0.5f);
}

// A case with the volume fraction stops (the free-surface model is not there yet); a case
// without the section stops with message 22.
TEST(AcReadPHIVariables, Stops) {
  PhiCase vof("NAME,1,\"PF\"\nNAME,2,\"vof\"\n", "NOPHI,0,2\n");
  const hctest::Ended e = hctest::run([&] { vof.read(); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "C420", "VOF", "IVOF=2"}));

  hctest::OpenCase none("[MAIN]\nNOPHI,0,1\n");
  acReadMain(none.c);
  acAllocCaseTables(none.c);
  const hctest::Ended missing = hctest::run([&] { acReadPHIVariables(none.c); });
  EXPECT_EQ(missing.code, 777);
  EXPECT_EQ(missing.console, (Lines{"C1", "C22", "phi variables", "C23"}));
}

Lines listing(PhiCase& t) {
  return hctest::listingOf(t, acListPHI);
}

// The section header of width 40 ((40 - 13 + 2) / 2 = 14 "-" on each side of "(PHI Variables)")
// and the four tables, checked by hand against their formats: (1x,i3,1x,a16,1x,l5,1x,l7,1x,a7,1x,
// a6,5(1x,l5)), (1x,i3,1x,a16,1x,a6,1x,l6,3(1x,a16)), (1x,i3,1x,a16,1x,a20,1x,a32) and
// (1x,i3,1x,a16,4(1x,e11.4),1x,i7,1x,a21). UGX's hypre solver has no special datum and lists as
// HYPRE(SMG) on the structured grid; TG's method comes from HYPRE.TG.Solver; the scheme texts
// are catalogue texts 77 (code 1) and 145 (code 3); PF lists Relax 1.0 under WayOfSolve 3
// although the case gives 0.3.
TEST(AcListPHI, FourTables) {
  PhiCase t(kThreeVars, kThreeMain);
  t.read();
  t.c.cas.SpeDat.c.names = {"hypre.tg.solver"};
  t.c.cas.SpeDat.c.values = {"PFMG"};
  const Lines want = {
      "",
      "  --------------(PHI Variables)--------------",
      "",
      "  ========= Equation Terms ============",
      "  #   Phi             Solve Restore Phase   Point  Trans Conv  DifX  DifY  DifZ",
      " --- ---------------- ----- ------- ------- ------ ----- ----- ----- ----- -----",
      "   1 PF                   T       T  Flow   Center     T     T     T     T     T",
      "   2 UGX                  T       F  Flow   xFace      F     T     T     T     T",
      "   3 TG                   T       F  Struct Center     T     F     T     T     T",
      "",
      "  ========= Diffusion parameters ============",
      "  #   Phi              Type  IsTurb NamDifX          NamDifX          NamDifX",
      " --- ---------------- ------ ------ ---------------- ---------------- ----------------",
      "   1 PF               Prop        T DDif.PF                                           ",
      "   2 UGX              Pran        T                                                   ",
      "   3 TG               Pran        F Pran.TG          a, b                             ",
      "",
      "  ========= Solver & FVE Scheme ============",
      "  #   Phi             LES solver    FVE Scheme",
      " --- ---------------- ----------- ----------- ",
      "   1 PF               *                    *                               ",
      "   2 UGX              HYPRE(SMG)           C77                             ",
      "   3 TG               HYPRE(PFMG)          C145                            ",
      "",
      "  ========= Other ============",
      "  #   Phi             MinValue    MaxValue      Relax       Eps       MaxIter  Init",
      " --- ---------------- ----------- ----------- ----------- ----------- ------- "
      "--------------",
      "   1 PF               -0.1000E+31  0.1000E+31  0.1000E+01  0.1000E-04      10 "
      "101325.              ",
      "   2 UGX              -0.5000E+01  0.5000E+01  0.1000E+01  0.1000E-05      -5 "
      "MyTable(-1)          ",
      "   3 TG               -0.1000E+31  0.1000E+31  0.1000E+01  0.1000E-04      10 "
      "Virt(HeatSrc)        ",
  };
  EXPECT_EQ(listing(t), want);

  // The hypre method of every variable without its own datum: HYPRE.Solver, else BoomerAMG on
  // the unstructured grid.
  t.c.cas.IsUnstructured = true;
  const Lines unstructured = listing(t);
  ASSERT_EQ(unstructured.size(), want.size());
  EXPECT_EQ(unstructured[21],
            "   2 UGX              HYPRE(BoomerAMG)     C77                             ");
  t.c.cas.SpeDat.c.names.push_back("HYPRE.Solver");
  t.c.cas.SpeDat.c.values.push_back("PCG");
  const Lines given = listing(t);
  ASSERT_EQ(given.size(), want.size());
  EXPECT_EQ(given[21],
            "   2 UGX              HYPRE(PCG)           C77                             ");
  EXPECT_EQ(given[22], want[22]);
}

// A Cyrillic name keeps its columns: the listing counts characters.
TEST(AcListPHI, CyrillicNameKeepsItsColumns) {
  PhiCase t("NAME,1,\"ТЕМП\"\n", "NOPHI,0,1\n");
  t.read();
  const Lines l = listing(t);
  ASSERT_EQ(l.size(), 22u);
  EXPECT_EQ(l[6],
            "   1 ТЕМП                 T       F  Flow   Center     F     T     T     T     T");
}

// Lookups by name: letter case ignored, trailing blanks ignored, a blank name never matches,
// the first matching row wins.
TEST(AcFindPhi, ByName) {
  PhiCase t("NAME,1,\"\"\nNAME,2,\"UGX\"\nNAME,3,\"ugx\"\nNAME,4,\"Темп\"\n", "NOPHI,0,4\n");
  t.read();
  const ft::OsRule os = t.c.tools.os;
  EXPECT_EQ(acFindPhi(t.c.cas, os, "ugx"), 2);
  EXPECT_EQ(acFindPhi(t.c.cas, os, "UGX   "), 2);
  EXPECT_EQ(acFindPhi(t.c.cas, os, "ТЕМП"), 4);
  EXPECT_EQ(acFindPhi(t.c.cas, os, ""), 0);
  EXPECT_EQ(acFindPhi(t.c.cas, os, "UGY"), 0);
}

// The special data of each kind: the first row of the name, else false with the value cleared.
TEST(AcGetSpeDat, EachKind) {
  cf::SpeDatTables t;
  t.r = {{"Speed", "speed"}, {1.5f, 2.5f}};
  t.i = {{"Cells"}, {40}};
  t.l = {{"Lid.Moving"}, {true}};
  t.c = {{"Case.Kind"}, {"cavity"}};
  t.v = {{"Lid.Direction"}, {{1, 0, 0}}};
  const ft::OsRule os = ft::OsRule::Linux;
  float r = 9;
  double r8 = 9;
  std::int32_t i = 9;
  bool l = false;
  std::string c = "x";
  cf::SpeVec v{9, 9, 9};
  EXPECT_TRUE(acGetRSpeDat(t, os, "SPEED", r));
  EXPECT_EQ(r, 1.5f);
  EXPECT_TRUE(acGetRSpeDat8(t, os, "speed", r8));
  EXPECT_EQ(r8, 1.5);
  EXPECT_TRUE(acGetISpeDat(t, os, "cells", i));
  EXPECT_EQ(i, 40);
  EXPECT_TRUE(acGetLSpeDat(t, os, "LID.MOVING", l));
  EXPECT_TRUE(l);
  EXPECT_TRUE(acGetCSpeDat(t, os, "case.kind", c));
  EXPECT_EQ(c, "cavity");
  EXPECT_TRUE(acGetRVSpeDat(t, os, "Lid.Direction", v));
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_FALSE(acGetRSpeDat(t, os, "Cells", r));
  EXPECT_EQ(r, 0.0f);
  EXPECT_FALSE(acGetRSpeDat8(t, os, "none", r8));
  EXPECT_EQ(r8, 0.0);
  EXPECT_FALSE(acGetISpeDat(t, os, "Speed", i));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(acGetLSpeDat(t, os, "Speed", l));
  EXPECT_FALSE(l);
  EXPECT_FALSE(acGetCSpeDat(t, os, "", c));
  EXPECT_EQ(c, "");
  EXPECT_FALSE(acGetRVSpeDat(t, os, "Speed", v));
  EXPECT_EQ(v.x + v.y + v.z, 0.0f);
}

}  // namespace
