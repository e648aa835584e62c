// The hypre layer without hypre calls: the solver choice, the parameter lookup, the default
// tolerance, the parameter tables of the listing, the failure report and the check of the
// periodic lengths. The listing lines were worked out by hand from the printer's layout
// (hypretest::header, hypretest::item); reals are (1Pg16.8) followed by a blank and the unit
// " ".
#include "les/acHYPRE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "les/stkHYPRE.h"
#include "les/tests/hypreDriver.h"

namespace {

using hypretest::Driver;
using hypretest::header;
using hypretest::item;
using hypretest::Lines;
using hypretest::Parts;

// The name is looked up for the variable first ("hypre.pf.solver"), then for all variables
// ("HYPRE.Solver"), and only then chosen by the grid flag. Key case does not matter.
TEST(AcHYPRESolverName, TheVariableTheCaseThenTheGrid) {
  Driver d;
  d.text("HYPRE.Solver", "gmres");
  d.text("hypre.pf.solver", "BoomerAMG");
  hc::acHYPRESetSolverName(d.h, "PF", true);
  // The setter stores the name in upper case, so "BoomerAMG" becomes "BOOMERAMG", while
  // acHYPRESolverName returns the text as it was written in the key ("gmres" below).
  EXPECT_EQ(d.h.HYPRESolverName, "BOOMERAMG");
  hc::acHYPRESetSolverName(d.h, "T", true);
  EXPECT_EQ(d.h.HYPRESolverName, "GMRES");
  EXPECT_EQ(hc::acHYPRESolverName(d.h, "T", false), "gmres");

  // A driver without keys is needed here, because the grid flag counts only when neither key is
  // set: true gives BoomerAMG, false gives SMG.
  Driver none;
  EXPECT_EQ(hc::acHYPRESolverName(none.h, "PF", true), "BoomerAMG");
  EXPECT_EQ(hc::acHYPRESolverName(none.h, "PF", false), "SMG");
}

TEST(AcHYPREParam, TheVariableKeyThenTheSolverKeyThenTheDefault) {
  Driver d;
  d.integer("PFMG.RelaxType", 2);
  // Zero is a valid setting: the lookup must tell a key set to 0 from a missing key, otherwise PF
  // would get the solver-wide 2.
  d.integer("pfmg.PF.relaxtype", 0);
  d.real("PFMG.Tol", 1e-9f);
  // A key of another solver that must not be picked up while the current solver is PFMG.
  d.integer("SMG.RelaxType", 3);
  // The key prefix comes from this field, so it has to be set before any parameter is looked up.
  d.h.HYPRESolverName = "PFMG";
  EXPECT_EQ(hc::acHYPREIntParam(d.h, "PF", "RelaxType", 1), 0);
  EXPECT_EQ(hc::acHYPREIntParam(d.h, "T", "RelaxType", 1), 2);
  EXPECT_EQ(hc::acHYPREIntParam(d.h, "T", "SkipRelax", 7), 7);
  EXPECT_EQ(hc::acHYPRERealParam(d.h, "PF", "Tol", -1.0f), 1e-9f);
  EXPECT_EQ(hc::acHYPRERealParam(d.h, "PF", "Eps", -1.0f), -1.0f);
}

// The expected values fit 0.001 * Eps / Err limited to 0.001. For 1e-5 and 1e-3 this gives 1e-5;
// for 1e-5 and 1e-9 the product is 10, so the limit applies. An infinite Err gives 0, and 0 / 0
// ends at the limit too.
TEST(AcHYPRETolerance, TheDefaultFormulaInSinglePrecision) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float Eps, Err;
    // The limit is written as the 4-byte 0.001 widened to 8 bytes. The comparison below is exact,
    // so a formula evaluated in double precision would not match.
    double tol;
  } cases[] = {
      {1e-5f, 1e-3f, static_cast<double>(1e-5f)},
      {1e-5f, 1e-9f, 0.0010000000474974513},  // the cap
      {1e-5f, 0.0f, 0.0010000000474974513},   // no residual yet: the ratio is infinite
      {0.0f, 0.0f, 0.0010000000474974513},    // not a number
      {1e-5f, inf, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Eps) + " " + std::to_string(c.Err));
    EXPECT_EQ(hc::acHYPREDefaultTol(c.Eps, c.Err), c.tol);
  }
  EXPECT_EQ(static_cast<double>(1e-5f), 9.999999747378752e-06);

  // The key "Tol": negative gives the formula, else its value.
  Driver d;
  d.h.HYPRESolverName = "BOOMERAMG";
  hc::TPhiInfo pf = hypretest::variable("PF", "HYPRE", 1e-5f, 1e-3f);
  // Without a key the last argument serves as the setting: 1e-7 is returned as it is, while -1
  // selects the formula, 0.001 * 1e-5 / 1e-3 = 1e-5.
  EXPECT_EQ(hc::acHYPRETol(d.h, pf, 1e-7f), static_cast<double>(1e-7f));
  EXPECT_EQ(hc::acHYPRETol(d.h, pf, -1.0f), static_cast<double>(1e-5f));
  // A negative key also selects the formula and overrides the positive default of 1e-7. The
  // variable's own key, set next, wins over this one.
  d.real("BOOMERAMG.Tol", -1.0f);
  EXPECT_EQ(hc::acHYPRETol(d.h, pf, 1e-7f), static_cast<double>(1e-5f));
  d.real("BOOMERAMG.PF.Tol", 2.5e-8f);
  EXPECT_EQ(hc::acHYPRETol(d.h, pf, 1e-7f), static_cast<double>(2.5e-8f));
}

// BoomerAMG's values outside their lists are replaced and printed as used; each variable
// prints its table at its first solve of the run only.
TEST(AcHYPREParamTable, BoomerAMGOncePerVariable) {
  Driver d;
  // The three type keys hold unlisted values: 5 is replaced by 6, 20 by 0 and 7 by 3. MaxLevels is
  // set for PF alone, so T keeps the default 20.
  d.integer("BOOMERAMG.CoarsenType", 5);
  d.integer("BoomerAMG.InterpType", 20);
  d.integer("BOOMERAMG.RelaxType", 7);
  d.integer("BOOMERAMG.PF.MaxLevels", 9);
  d.real("BOOMERAMG.Tol", -1.0f);
  // The negative iteration limit is used by its magnitude, NumIter 5. Err 1e-9 drives the formula
  // to its limit, which the negative Tol key selects.
  hc::TPhiInfo pf = hypretest::variable("PF", "HYPRE", 1e-5f, 1e-9f, -5);
  hc::TPhiInfo t = hypretest::variable("T", "HYPRE", 1e-5f, 1e-3f, 40);
  // Raises the print flags of two variables. It has to precede the first parameter call, which
  // prints the table and clears the flag.
  hc::acHYPREParamPrintOn(d.h, 2);
  d.h.HYPRESolverName = "BOOMERAMG";
  // The second sweep must return the same parameters but add nothing to the listing, which is
  // compared only after the loop.
  for (int sweep = 0; sweep < 2; ++sweep) {
    const hc::HypreAMGParams p = hc::acHYPREAMGParams(d.h, hypretest::current(pf, 1));
    EXPECT_EQ(p.CoarsenType, 6);
    EXPECT_EQ(p.InterpType, 0);
    EXPECT_EQ(p.RelaxType, 3);
    EXPECT_EQ(p.MaxLevels, 9);
    EXPECT_EQ(p.NumIter, 5);
    EXPECT_EQ(p.Tol, 0.0010000000474974513);
    const hc::HypreAMGParams q = hc::acHYPREAMGParams(d.h, hypretest::current(t, 2));
    EXPECT_EQ(q.MaxLevels, 20);
    EXPECT_EQ(q.Tol, static_cast<double>(1e-5f));
  }
  // Builds the expected table from the fields that differ between the two variables; the other
  // values are common to both.
  const auto table = [](const std::string& name, const std::string& levels, const std::string& iter,
                        const std::string& tol) {
    return Lines{"",
                 header("HYPRE solver parameters for " + name),
                 item(1, "Solver", "BoomerAMG"),
                 item(2, "PrintLevel", "0"),
                 item(3, "CoarsenType", "6"),
                 item(4, "MaxLevels", levels),
                 item(5, "NumSweeps", "1"),
                 item(6, "NumIter", iter),
                 item(7, "AggNumLevels", "1"),
                 item(8, "InterpType", "0"),
                 item(9, "PMaxElmts", "5"),
                 item(10, "Tolerance", tol + "  "),
                 "  ...",
                 ""};
  };
  Lines want = table("PF", "9", "5", "1.00000005E-03");
  const Lines more = table("T", "20", "40", "9.99999975E-06");
  want.insert(want.end(), more.begin(), more.end());
  EXPECT_EQ(d.listing(), want);
}

TEST(AcHYPREParamTable, PFMGSMGAndGMRES) {
  Driver d;
  // RelaxType 7 and SkipRelax 3 are replaced by 1 and 0, while RAPtype 2 is accepted and kept.
  d.integer("PFMG.RelaxType", 7);
  d.integer("PFMG.RAPtype", 2);
  d.integer("pfmg.skiprelax", 3);
  d.real("PFMG.PF.Tol", 1e-7f);
  d.real("GMRES.Tol", 1e-12f);  // GMRES takes no tolerance key
  hc::TPhiInfo pf = hypretest::variable("PF", "HYPRE", 1e-5f, 1e-3f, 30);
  hc::TPhiInfo t = hypretest::variable("T", "HYPRE", 1e-5f, 1e-3f, 20);
  // GMRES ignores its Tol key, so the formula decides: 0.001 * 1e-4 / 1 = 1e-7, not 1e-12.
  hc::TPhiInfo k = hypretest::variable("KTUR", "HYPRE", 1e-4f, 1.0f, 10);
  hc::acHYPREParamPrintOn(d.h, 3);

  d.h.HYPRESolverName = "PFMG";
  const hc::HypreStructParams p = hc::acHYPREPFMGParams(d.h, hypretest::current(pf, 1));
  EXPECT_EQ(p.RAPtype, 2);
  EXPECT_EQ(p.RelaxType, 1);
  EXPECT_EQ(p.SkipRelax, 0);
  EXPECT_EQ(p.NumIter, 30);
  EXPECT_EQ(p.Tol, static_cast<double>(1e-7f));
  // The name is switched before each call because the keys are looked up under it. T has no
  // SMG.Tol key and therefore gets the formula's 1e-5.
  d.h.HYPRESolverName = "SMG";
  const hc::HypreStructParams s = hc::acHYPRESMGParams(d.h, hypretest::current(t, 2));
  EXPECT_EQ(s.Tol, static_cast<double>(1e-5f));
  d.h.HYPRESolverName = "GMRES";
  const hc::HypreGMRESParams g = hc::acHYPREGMRESParams(d.h, hypretest::current(k, 3));
  EXPECT_EQ(g.Tol, static_cast<double>(1e-7f));
  EXPECT_EQ(g.KDim, 15);
  // Preconditioner 3 appears in the listing as PILUT; KDim is returned but not printed.
  EXPECT_EQ(g.Precond, 3);

  EXPECT_EQ(d.listing(), (Lines{"",
                                header("HYPRE solver parameters for PF"),
                                item(1, "Solver", "PFMG"),
                                item(2, "RAPtype", "2"),
                                item(3, "RelaxType", "1"),
                                item(4, "SkipRelax", "0"),
                                item(5, "NumIter", "30"),
                                item(6, "Tolerance", "1.00000001E-07  "),
                                "  ...",
                                "",
                                "",
                                header("HYPRE solver parameters for T"),
                                item(1, "Solver", "SMG"),
                                item(2, "NumIter", "20"),
                                item(3, "Tolerance", "9.99999975E-06  "),
                                "  ...",
                                "",
                                "",
                                header("HYPRE solver parameters for KTUR"),
                                item(1, "Solver", "GMRES"),
                                item(2, "NumIter", "10"),
                                item(3, "Tolerance", "1.00000001E-07  "),
                                item(4, "Preconditioner", "PILUT"),
                                "  ...",
                                ""}));
}

// Only process 0 prints; every process clears the flag, and a variable beyond the table of
// flags prints nothing.
TEST(AcHYPREParamTable, OtherProcessesClearTheFlagOnly) {
  Driver d(1);
  hc::TPhiInfo pf = hypretest::variable("PF");
  hc::acHYPREParamPrintOn(d.h, 1);
  d.h.HYPRESolverName = "SMG";
  hc::acHYPRESMGParams(d.h, hypretest::current(pf, 1));
  // The table holds one flag, and variable numbers count from 1, so number 2 in the next call lies
  // beyond its end and must not index it.
  EXPECT_EQ(d.h.IsHYPREParamPrint, std::vector<bool>{false});
  hc::acHYPRESMGParams(d.h, hypretest::current(pf, 2));
  EXPECT_TRUE(d.listing().empty());
}

// Codes are matched as whole numbers, not as sums of bits: 3 (1 + 2) and 257 (256 + 1) give
// UNKNOWN although their parts are listed.
TEST(AcHYPRECheck, TheCodeTextOfTheCatalogue) {
  const struct {
    int code;
    const char* error;
  } cases[] = {{1, "Error= C167"},   {2, "Error= C168"},    {4, "Error= C169"},
               {256, "Error= C170"}, {3, "Error= UNKNOWN"}, {257, "Error= UNKNOWN"}};
  hc::TPhiInfo pf = hypretest::variable("PF");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Each case needs a new driver, since a recorded failure suppresses later reports until the
    // collective check.
    Driver d;
    hc::acHYPRECheck(d.h, hypretest::current(pf, 1, 3), "SMGSetup", 0);
    EXPECT_TRUE(d.errors.empty());
    hc::acHYPRECheck(d.h, hypretest::current(pf, 1, 3), "SMGSetup", c.code);
    EXPECT_EQ(
        d.errors,
        (std::vector<Parts>{{"HYPRE subroutine= \"SMGSetup\"", c.error, "PHI=PF iSWEEP = 3"}}));
    // acHYPRECheck only records the failure and returns; the run stops in this separate check.
    EXPECT_THROW(hc::acHYPRECheckErrors(d.h), ft::StopError);
  }
}

// A text longer than 60 characters is cut at its 60th character; the calls after a failed
// one, which return its code too, are not reported again before the collective check.
TEST(AcHYPRECheck, SixtyCharactersOfTheFirstFailure) {
  Driver d;
  std::string longText;
  // The letter takes two bytes in UTF-8, so a cut at 60 bytes would leave only 30 characters and
  // fail the comparison.
  for (int i = 0; i < 70; ++i) longText += "Ж";
  // The message source is replaced for every code. It captures longText by reference, so the
  // string must outlive the calls below.
  d.h.drv.acMsg = [&longText](int) { return longText; };
  hc::TPhiInfo t = hypretest::variable("T");
  hc::acHYPRECheck(d.h, hypretest::current(t, 1, 12), "StructMatrixAssemble(F )", 2);
  hc::acHYPRECheck(d.h, hypretest::current(t, 1, 12), "PFMGSolve", 2);
  std::string cut;
  for (int i = 0; i < 60; ++i) cut += "Ж";
  EXPECT_EQ(d.errors, (std::vector<Parts>{{"HYPRE subroutine= \"StructMatrixAssemble(F )\"",
                                           "Error= " + cut, "PHI=T iSWEEP = 12"}}));
}

// A period of 0 passes in any direction. Otherwise the count must be a power of two within the
// range: 1 = 2^0 is too small and 131072 = 2^17 too large.
TEST(StkHYPRECheckSize, PowersOfTwoFrom2To65536) {
  const std::string head = "Структурный HYPRE: Число КО для ПГУ направления ";
  const struct {
    std::array<std::int32_t, 3> periods;
    std::vector<Parts> errors;
  } cases[] = {
      {{0, 0, 0}, {}},
      {{2, 65536, 64}, {}},
      {{60, 0, 0}, {{head + "\"X\"", "NoCV=60", " должно быть 2^m!"}}},
      {{0, 12, 3}, {{head + "\"Y\"", "NoCV=12", " должно быть 2^m!"}}},
      {{8, 8, 1}, {{head + "\"Z\"", "NoCV=1", " должно быть 2^m!"}}},
      {{131072, 0, 0}, {{head + "\"X\"", "NoCV=131072", " должно быть 2^m!"}}},
  };
  for (const auto& c : cases) {
    Driver d;
    hc::stkHYPRECheckSize(d.h, c.periods);
    // One message at most is expected: for {0, 12, 3} only Y is reported, although 3 is not a
    // power of two either.
    EXPECT_EQ(d.errors, c.errors);
  }
}

}  // namespace
