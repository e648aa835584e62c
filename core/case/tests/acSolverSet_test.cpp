// The [Solver] settings, their listing, the time table's listing, the time-step control and the
// weights of the three-level scheme, in a serial run (test catalogue: text N reads "C<N>").
#include "core/case/acSolverSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/case/acPHI.h"
#include "core/case/acTimeGrid.h"
#include "core/testing/flowgrid.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// The case read up to its [Solver] section: [Main], the case tables, [PHI Variables].
struct SolverCase : hctest::OpenCase {
  explicit SolverCase(const std::string& kid) : OpenCase(kid) {
    acReadMain(c);
    acAllocCaseTables(c);
    acReadPHIVariables(c);
  }
};

// Four variables: PF and UGY with the default solver "*", UGX with "kiva" and scheme 3, TG with
// "Kiva" and "HYPRE" given to the variable after it.
const char* kPhi =
    "[PHI VARIABLES]\nNAME,1,\"PF\"\nNAME,2,\"UGX\"\nLESSOLVER,2,\"kiva\"\nFVESheme,2,3\n"
    "NAME,3,\"UGY\"\nNAME,4,\"TG\"\nLESSOLVER,4,\"Kiva\"\nNAME,5,\"C1\"\nLESSOLVER,5,\"hypre\"\n";
const char* kMain = "[MAIN]\nNOPHI,0,5\nNX,0,10\nNY,0,6\n";

std::vector<std::string> solvers(const HcContext& c) {
  std::vector<std::string> v;
  for (std::int32_t i = 1; i <= c.cas.PhiINFO.size(); ++i) v.push_back(c.cas.PhiINFO(i).LESSolver);
  return v;
}

std::vector<std::int32_t> schemes(const HcContext& c) {
  std::vector<std::int32_t> v;
  for (std::int32_t i = 1; i <= c.cas.PhiINFO.size(); ++i) v.push_back(c.cas.PhiINFO(i).FVESheme);
  return v;
}

// Without [Solver] every setting keeps its default: the reference cell is the first calculated
// CV, the default solver is blank and is what the "*" variables receive.
TEST(AcReadSolver, DefaultsWithoutTheSection) {
  SolverCase t(std::string(kPhi) + kMain);
  acReadSolver(t.c);
  const AcSolverSet& s = t.c.solver;
  const cf::KidSolver& k = s.Set;
  EXPECT_EQ(k.MaxSweep, 100);
  EXPECT_EQ(k.MaxBeforeSweep, 1000);
  EXPECT_EQ(k.TimeSolution, -1.0f);
  EXPECT_EQ(k.FVESheme, 2);
  EXPECT_EQ(k.TemporalSheme, 1);
  EXPECT_EQ(k.LESSolver, "");
  EXPECT_EQ(k.SpeedRES, 0.5f);
  EXPECT_EQ(k.RhoFaceModel, 2);
  EXPECT_EQ((std::vector{k.IxpfZERO, k.IypfZERO, k.IzpfZERO, k.IDCVpfZERO}),
            (std::vector{2, 2, 1, 1}));
  EXPECT_EQ((std::vector{s.IxpfZERORead, s.IypfZERORead, s.IzpfZERORead}), (std::vector{2, 2, 1}));
  EXPECT_EQ(solvers(t.c), (std::vector<std::string>{"", "KIVA", "", "KIVA", "HYPRE"}));
  EXPECT_EQ(s.LESNames, (std::vector<std::string>{"", "KIVA", "HYPRE"}));
  EXPECT_EQ(schemes(t.c), (std::vector{2, 3, 2, 2, 2}));
  EXPECT_EQ(s.BetaFVES, 0.1f);
  EXPECT_FALSE(s.IsStopOneIterLES);
  EXPECT_EQ(s.CorrEpsStopLES, 1.0f);
}

// The section's values; TimeSolution in minutes becomes seconds, the default solver "kiva" is
// upper-cased and makes one list entry with the variables' "kiva" and "Kiva".
TEST(AcReadSolver, SectionValuesSolverNamesAndSchemes) {
  SolverCase t(std::string(kPhi) + kMain +
               "[SOLVER]\nMAXSWEEP,0,500\nMAXBEFORESWEEP,0,7\nTIMESOLUTION,0,30.\n"
               "FVESHEME,0,1\nTEMPORALSHEME,0,2\nLESSOLVER,0,\"kiva \"\nSPEEDRES,0,0.25\n"
               "RHOFACEMODEL,0,1\nXPFZERO,0,0.05\nIXPFZERO,0,5\nIYPFZERO,0,4\nIZPFZERO,0,1\n"
               "IDCVPFZERO,0,0\nOTHER,0,3\n");
  acReadSolver(t.c);
  const AcSolverSet& s = t.c.solver;
  const cf::KidSolver& k = s.Set;
  EXPECT_EQ(k.MaxSweep, 500);
  EXPECT_EQ(k.MaxBeforeSweep, 7);
  EXPECT_EQ(k.TimeSolution, 1800.0f);
  EXPECT_EQ(k.TemporalSheme, 2);
  EXPECT_EQ(k.SpeedRES, 0.25f);
  EXPECT_EQ(k.RhoFaceModel, 1);
  EXPECT_EQ(k.xpfZERO, 0.05f);
  EXPECT_EQ(k.LESSolver, "KIVA");
  EXPECT_EQ((std::vector{s.IxpfZERORead, s.IypfZERORead, s.IzpfZERORead, s.IDCVpfZERORead}),
            (std::vector{5, 4, 1, 0}));
  EXPECT_EQ(solvers(t.c), (std::vector<std::string>{"KIVA", "KIVA", "KIVA", "KIVA", "HYPRE"}));
  EXPECT_EQ(s.LESNames, (std::vector<std::string>{"KIVA", "HYPRE"}));
  EXPECT_EQ(schemes(t.c), (std::vector{1, 3, 1, 1, 1}));
}

// Values that pick listing texts stop with message 403, the key, the value and its range, on
// the line that gave them; TypeEndSweep of [Main] too.
TEST(AcReadSolver, ValuesOutsideTheirTexts) {
  struct Bad {
    const char* section;
    const char* line;
    Lines parts;
  };
  const Bad cases[] = {
      {"[SOLVER]", "TEMPORALSHEME,0,3", {"C403", "TEMPORALSHEME", "3 (1..2)"}},
      {"[SOLVER]", "FVESHEME,0,0", {"C403", "FVESHEME", "0 (1..9)"}},
      {"[SOLVER]", "FVESHEME,0,10", {"C403", "FVESHEME", "10 (1..9)"}},
      {"[SOLVER]", "RHOFACEMODEL,0,3", {"C403", "RHOFACEMODEL", "3 (1..2)"}},
      {"[MAIN]", "TYPEENDSWEEP,0,4", {"C403", "TYPEENDSWEEP", "4 (1..3)"}},
      {"[MAIN]", "TYPEENDSWEEP,0,0", {"C403", "TYPEENDSWEEP", "0 (1..3)"}},
  };
  for (const Bad& k : cases) {
    hctest::OpenCase t(std::string(k.section) + "\n" + k.line + "\n[PHI VARIABLES]\n" +
                       (std::string(k.section) == "[MAIN]" ? "" : "[MAIN]\n"));
    const hctest::Ended e = hctest::run([&] {
      acReadMain(t.c);
      acAllocCaseTables(t.c);
      acReadSolver(t.c);
    });
    EXPECT_EQ(e.code, 777) << k.line;
    Lines want = {"C1 ,Line(KID)=     2"};
    want.insert(want.end(), k.parts.begin(), k.parts.end());
    EXPECT_EQ(e.console, want) << k.line;
  }
}

// The section in the listing: TimeSolution back in minutes, the texts of the codes, the
// reference cell as read; TemporalSheme only in a time-dependent run.
TEST(AcPrintSolverSection, ItemsOfBothRunKinds) {
  for (const bool steady : {true, false}) {
    SolverCase t(std::string(kPhi) + kMain + (steady ? "" : "ISSTEADY,0,F\nTYPEENDSWEEP,0,3\n") +
                 "[SOLVER]\nTIMESOLUTION,0,30.\nTEMPORALSHEME,0,2\nLESSOLVER,0,\"kiva\"\n"
                 "IXPFZERO,0,5\nIYPFZERO,0,4\nIZPFZERO,0,1\n");
    acReadSolver(t.c);
    t.c.solver.Set.IxpfZERO = 0;  // the check of the reference cell keeps the value as read
    const Lines lst = hctest::listingOf(t, acPrintSolverSection);
    Lines want = {
        "",
        "  -------------------(C80)-------------------",
        "  1.C81.....................................= 100",
        "  2.C142....................................= 1000",
        "  3.C82.....................................= 30.0000 min",
        steady ? "  4.C83.....................................= C442"
               : "  4.C83.....................................= C443",
        "  5.C84.....................................= C78",
        "  6.BetaFVES................................= 0.100000  ",
    };
    if (!steady) want.push_back("  7.TemporalSheme...........................= C445");
    const auto item = [&](int i, const std::string& rest) {
      std::string no = std::to_string(i + (steady ? 0 : 1));
      if (no.size() < 2) no = " " + no;
      return " " + no + "." + rest;
    };
    want.push_back(item(7, "C85.....................................= KIVA"));
    want.push_back(item(8, "SpeedRES................................= 0.500000  "));
    want.push_back(item(9, "C86.....................................= C447"));
    want.push_back(item(10, "IsStopOneIterLES........................=    F "));
    want.push_back(item(11, "CorrEpsStopLES..........................= 1.00000  "));
    want.push_back(item(12, "IxpfZERO................................= 5"));
    want.push_back(item(13, "IypfZERO................................= 4"));
    want.push_back(item(14, "IzpfZERO................................= 1"));
    want.push_back(item(15, "IsStrongZeroPF..........................=    F "));
    EXPECT_EQ(lst, want) << steady;
  }
}

// The time table of a time-dependent run: the header lines and one line per interval, values in
// (g11.4); nothing in a steady run.
TEST(AcPrintTimeTable, OneLinePerInterval) {
  hctest::OpenCase t(
      "[TIME GRID]\nBEGTIME,1,0.\nENDTIME,1,1.\nDTIME,1,0.01\nSTEPTIMERES,1,0.1\n"
      "BEGTIME,2,1.\nENDTIME,2,2500.\nDTIME,2,0.125\nSTEPTIMERES,2,12.5\nMODELCHANGE,2,3\n"
      "[MAIN]\nISSTEADY,0,F\n");
  acReadMain(t.c);
  acReadTimeGrid(t.c);
  EXPECT_EQ(hctest::listingOf(t, acPrintTimeTable),
            (Lines{"", "  -------------------(C98)-------------------", "",
                   " #    BegTime      EndTime      dTime       StepTimeRes   ModelChange",
                   " --- ------------ ------------ ------------ ------------ ----------------",
                   "   1   0.000       1.000      0.1000E-01  0.1000     const DTime     ",
                   "   2   1.000       2500.      0.1250       12.50     ModelChange 3   "}));
  t.c.cas.Main.isSteady = true;
  EXPECT_EQ(hctest::listingOf(t, acPrintTimeTable), Lines{});
}

// One zone [0, 10] of step 1; the flow at speed u along X on CVs of size 0.1.
struct StepCase : hctest::FlowGrid {
  StepCase(float CriCourant, double u) : FlowGrid(6, 6, 0.1f) {
    c.tgrid.NoTimeZone = 1;
    c.tgrid.zone(1) = TTimeZone{0.0f, 10.0f, 1.0f, 1.0f, 0};
    c.tgrid.dTime = 0.3;
    c.cur.Time = 2.0;
    c.model.CriCourant = CriCourant;
    velocity(1, u);
  }
  double step() {
    acAdaptTimeStep(c);
    return c.tgrid.dTime;
  }
};

TEST(AcAdaptTimeStep, TableStepCourantLimitAndBoundedChange) {
  const double h = 0.1f;
  {  // the Courant limit: 0.5 x 0.1 / 2
    StepCase t(0.5f, -2.0);
    EXPECT_NEAR(t.step(), 0.025, 1e-9);
    EXPECT_DOUBLE_EQ(t.step(), 0.5 * h / 2.0);
    t.velocity(1, 0.0);
    t.velocity(2, 4.0);  // along Y now
    EXPECT_DOUBLE_EQ(t.step(), 0.5 * h / 4.0);
  }
  {  // the limit off: the table's step of the interval holding t
    StepCase t(1001.0f, 2.0);
    EXPECT_EQ(t.step(), 1.0);
  }
  {  // t in no interval: the step at entry stays
    StepCase t(1001.0f, 2.0);
    t.c.cur.Time = 10.5;
    EXPECT_EQ(t.step(), 0.3);
  }
  {  // slow flow: three-level scheme grows the step at most M = 1000 times dt_old
    StepCase t(0.5f, 1e-6);
    t.c.tgrid.zone(1).dTime = 5.0f;
    t.c.loop.dTimeOld = 0.001;
    t.c.model.TemporalSheme = TimeScheme::TTS_3LEVEL;
    EXPECT_DOUBLE_EQ(t.step(), 1.0);
    t.c.model.TemporalSheme = TimeScheme::TTS_IMPLICIT;  // the implicit scheme is not bounded
    EXPECT_EQ(t.step(), 5.0);
    t.c.model.TemporalSheme = TimeScheme::TTS_3LEVEL;
    t.c.cas.SpeDat.r.names.push_back("MaxChangeDTime");
    t.c.cas.SpeDat.r.values.push_back(10.0f);
    EXPECT_DOUBLE_EQ(t.step(), 0.01);
    // a factor of 0 would allow no step at all: it counts as absent
    t.c.cas.SpeDat.r.values.back() = 0.0f;
    EXPECT_DOUBLE_EQ(t.step(), 1.0);
    // a factor below 1 bounds as its inverse
    t.c.cas.SpeDat.r.values.back() = 0.1f;
    EXPECT_NEAR(t.step(), 0.01, 1e-9);
  }
}

// Only flow CVs count; on a cylindrical grid the size along Y is the angle times the radius.
TEST(AcAdaptTimeStep, FlowCVsAndCylindricalSizes) {
  StepCase t(1.0f, 0.0);
  StkGridState& s = t.c.stk;
  // The only moving faces bound CV (3, 3); a structure CV there does not limit the step.
  StkArray3<double> u = t.c.views.F8.column(1);
  u(3, 3, 1) = 10.0;
  u(4, 3, 1) = 10.0;
  const double h = 0.1f;
  EXPECT_DOUBLE_EQ(t.step(), h / 10.0);
  // now CVs (2, 3) and (4, 3), at the mean speed 5
  s.mapcv(3, 3, 1) = kMapStruct;
  EXPECT_DOUBLE_EQ(t.step(), h / 5.0);

  StepCase cyl(1.0f, 0.0);
  cyl.c.stk.g.TypeMesh = 2;
  cyl.velocity(2, 1.0);
  // the smallest radius of a calculated CV is its centre 0.05: 0.1 x 0.05 / 1
  EXPECT_DOUBLE_EQ(cyl.step(), static_cast<double>(0.1f) * static_cast<double>(0.05f));
}

// The free-surface model's Courant numbers: the candidate is at most twice the step at entry,
// over all cells or over the interface cells.
TEST(AcAdaptTimeStep, FreeSurfaceCandidate) {
  struct Case {
    double all, fs;
    bool global;
    double want;
  };
  const Case cases[] = {
      {0.001, 0.5, true, 0.6},                           // 0.5 / 0.001 capped at 2 x 0.3
      {0.001, 0.5, false, 0.3},                          // 0.5 / 0.5 x 0.3
      {1.0, 0.5, true, 0.15},   {1.0, 0.0, false, 0.6},  // no interface cells: at most twice
      {0.0, 0.5, true, 0.0},  // no free-surface step yet: the flow branch
  };
  for (const Case& k : cases) {
    StepCase t(0.5f, 0.0);
    t.c.model.IsVOFModel = true;
    t.c.model.ModelVOF = "VOF_CICSAM";
    t.c.model.IsGlobalCourant = k.global;
    t.c.solver.VofCourantAll = k.all;
    t.c.solver.VofCourantFS = k.fs;
    t.c.tgrid.zone(1).dTime = 5.0f;
    t.velocity(1, 5.0);  // the flow branch: 0.5 x 0.1 / 5
    const double want = k.want == 0.0 ? 0.5 * static_cast<double>(0.1f) / 5.0 : k.want;
    EXPECT_DOUBLE_EQ(t.step(), want) << k.all << " " << k.fs;
  }
}

TEST(AcSetTimeWeights, FirstStepAndRatios) {
  struct Case {
    double dt_old, dt;
    float A, B, AmB;
    double dt_old_after;
  };
  const Case cases[] = {
      {-1.0, 0.2, 1.0f, 0.0f, 1.0f, 0.2},
      {0.2, 0.2, 2.0f, 0.5f, 1.5f, 0.2},
      {0.2, 0.1, 1.5f, 1.0f / 6.0f, 4.0f / 3.0f, 0.2},
  };
  for (const Case& k : cases) {
    HcContext c;
    c.loop.dTimeOld = k.dt_old;
    c.tgrid.dTime = k.dt;
    acSetTimeWeights(c);
    EXPECT_FLOAT_EQ(c.solver.A, k.A) << k.dt_old;
    EXPECT_FLOAT_EQ(c.solver.B, k.B) << k.dt_old;
    EXPECT_FLOAT_EQ(c.solver.AmB, k.AmB) << k.dt_old;
    EXPECT_EQ(c.loop.dTimeOld, k.dt_old_after);
  }
}

}  // namespace
