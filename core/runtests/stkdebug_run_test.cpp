// The debug keys of the structured solver on the example cavity of 6 x 6 CVs (NZ 1) and on a box
// of 6 x 6 x 3 CVs made from it, compiled by casebuild and solved in this process for 4 sweeps
// (or under mpirun on 2 processes): the trace of CV (3, 4) with its history file, the
// maximum-residual table, the solver report, the coefficient listing and the section prints at
// the save, each where the keys and the grid ask for them and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acIO.h"
#include "core/run/acMain.h"
#include "core/run/acRun.h"
#include "core/runtests/sandbox.h"
#include "core/testing/hctest.h"

namespace {

using namespace runtest;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// Every debug key of the structured reports.
const Lines kEveryKey = {"I(\"INFO.IX\") = 3",      "I(\"INFO.IY\") = 4",
                         "I(\"INFO.IZ\") = 2",      "L(\"PrintMAXRES\") = T",
                         "L(\"INFO.LESIter\") = T", "L(\"PrintMAP\") = T",
                         "L(\"PrintPHI\") = T",     "L(\"PrintUSER\") = T",
                         "L(\"PrintCFVE\") = T",    "I(\"PrintCFVE.Sweep\") = 2"};

// The cavity of 6 x 6 CVs and 4 sweeps with the debug file and the keys; nz CVs along Z;
// edits replace whole lines.
std::string cavity(const Lines& keys, int nz,
                   const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  std::string k;
  for (std::string l : exampleCavity(6, 4)) {
    for (const auto& [from, to] : edits)
      if (l == from) l = to;
    if (l == "Zone(1) = 0.01, 1, 1, 1") l = "Zone(1) = 0.01, " + std::to_string(nz) + ", 1, 1";
    k += l + "\n";
    if (l == "[Main]") k += "IsDbgMain = T\n";
    if (l == "[Special Data]")
      for (const std::string& key : keys) k += key + "\n";
  }
  return k;
}

std::size_t countOf(const Lines& lines, const std::string& start) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

// The number of lines of d starting with each text.
void expectCounts(const Lines& d, const std::vector<std::pair<std::string, std::size_t>>& counts) {
  for (const auto& [start, n] : counts) EXPECT_EQ(countOf(d, start), n) << start;
}

struct DebugFiles {
  Lines deb, hist;
};

// Compiles the K-file text in a sandbox and solves it in this process: the debug file and the
// history file of CV (3, 4, iz).
DebugFiles solveHere(const std::string& name, const std::string& k, int iz) {
  Sandbox s(name);
  s.file("cavity.k", k);
  EXPECT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
  {
    hctest::InFolder here(s.work());
    hc::HcContext c;
    c.args = {"cavity.kid"};
    testing::internal::CaptureStdout();
    hc::acSolverInit(c);
    hc::acRunTakeSettings(c);
    hc::acRunCase(c);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(c.err.ErrorFlag);
    hc::acCloseAllUnits(c.units);
  }
  return {readlines(s.work() / "cavity.deb"),
          readlines(s.work() / ("cavity_cell_3-4-" + std::to_string(iz) + ".dat"))};
}

// The steady cavity with every key: one trace block of stage 1, per sweep stages 2 and 3 for
// PF, UGX and UGY and stage 4 once, the table and the solver report of every sweep, the
// coefficient listing of sweep 2 for each variable with the sections of X and Y only, the
// sections of mapcv and every PHI variable at the save (each section's first block of columns
// counted), a history line every sweep.
TEST(StkDebugRun, CavityWithEveryKey) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  const DebugFiles r = solveHere("stkdebug_cavity", cavity(kEveryKey, 1), 1);
  const Lines& d = r.deb;
  expectCounts(
      d, {{" *********** Геометрия, (ix,iy,iz) =    3    4    1 *************************", 1},
          {" *********** BEFORE LES: iSWEEP= ", 12},
          {" *********** AFTER LES: iSWEEP= ", 12},
          {" *********** AFTER CalcCorrPRESS: iSWEEP= ", 4},
          {" F(W)/F(E)......=", 12},
          {" F(L)/F(H)......=", 0},
          {" AS/AN..........=", 12},
          {" ApUGX..........=", 4},
          {" ApUGY..........=", 4},
          {" *********** iSWEEP= ", 4},
          {" -- PHI ------IX --- IY ---- IZ ------- RP ---------- AP --------- F -----", 4},
          {" === LES SOLVER, iSWEEP=", 4},
          {"PF: LESIter{", 4},
          {" PF(SIMPLE): LESIter{", 4},
          {"*TotRes после коррекции скоростей=", 4},
          {" ===== stkFVECOEFtoLST: iSWEEP=       2 ==================", 3},
          {"Section IZ=  1 : AP[UGX] :  1", 1},
          {"Section IZ=  1 : AE[UGY] :  1", 1},
          {"Section IZ=  1 : AS[PF] :  1", 1},
          {"Section IZ=  1 : AH[", 0},
          {"Section IZ=  1 : MapCV :  1", 1},
          {"Section IZ=  1 : PF :  1", 1},
          {"Section IZ=  1 : UGY :  1", 1}});
  // The table rows: each variable at a calculated CV.
  const auto table =
      std::find(d.begin(), d.end(), " *********** iSWEEP=            4 *************************");
  ASSERT_LT(table + 4, d.end());
  EXPECT_EQ(table[2].substr(0, 16), "PF              ");
  EXPECT_EQ(table[3].substr(0, 16), "UGX             ");
  EXPECT_EQ(table[4].substr(0, 16), "UGY             ");
  ASSERT_EQ(r.hist.size(), 5u);
  EXPECT_EQ(r.hist[0], " Iter PF UGX UGY");
  for (int s = 1; s <= 4; ++s)
    EXPECT_EQ(r.hist[static_cast<std::size_t>(s)].rfind(std::to_string(s) + " ", 0), 0u);
}

// On a 3-D box (with UGZ) the trace reads INFO.IZ and shows the Z neighbours; no sections and
// no coefficient listing.
TEST(StkDebugRun, BoxHasNoSections) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  const DebugFiles r =
      solveHere("stkdebug_box",
                cavity(kEveryKey, 3,
                       {{"Used(PF, UGX, UGY)", "Used(PF, UGX, UGY, UGZ)\nMaxIter(\"UGZ\") = 5"}}),
                2);
  expectCounts(r.deb, {{" *********** Геометрия, (ix,iy,iz) =    3    4    2", 1},
                       {" F(L)/F(H)......=", 16},
                       {" AL/AH..........=", 16},
                       {" ApUGZ..........=", 4},
                       {" *********** iSWEEP= ", 4},
                       {"Section", 0},
                       {" ===== stkFVECOEFtoLST", 0}});
  EXPECT_EQ(r.hist.size(), 5u);
}

// An unsteady run without INFO.TimeStep: the first stage and the history header alone, no table
// and no solver report; with INFO.TimeStep 2 and INFO.PHI "UGX" the trace of UGX in step 2 and a
// history line every sweep of it.
TEST(StkDebugRun, UnsteadyTracesOneStep) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  const std::vector<std::pair<std::string, std::string>> unsteady = {
      {"IsSteady = T", "IsSteady = F"},
      {"[XR Grid]", "[Time Grid]\nTZone(0, 0.3, 0.1, 1.0, 0)\n[XR Grid]"}};
  {
    const DebugFiles r = solveHere("stkdebug_nostep", cavity(kEveryKey, 1, unsteady), 1);
    expectCounts(r.deb, {{" *********** Геометрия", 1},
                         {" *********** BEFORE LES", 0},
                         {" ******** iTIME=", 0},
                         {" === LES SOLVER", 0}});
    EXPECT_EQ(r.hist, Lines{" Iter PF UGX UGY"});
  }
  Lines keys = kEveryKey;
  keys.push_back("I(\"INFO.TimeStep\") = 2");
  keys.push_back("C(\"INFO.PHI\") = \"UGX\"");
  const DebugFiles r = solveHere("stkdebug_step2", cavity(keys, 1, unsteady), 1);
  expectCounts(r.deb, {{" *********** BEFORE LES: iSWEEP= ", 4},
                       {" PHI............=UGX", 4},
                       {" ******** iTIME=          2  iSWEEP=", 4},
                       {" === LES SOLVER, iSWEEP=       1 ,iTime=       2", 1}});
  EXPECT_EQ(r.hist.size(), 5u);
}

// On 2 processes the owner of CV (3, 4) alone traces it; the solver report of process 0 has no
// mass-imbalance line.
TEST(StkDebugRun, TwoProcesses) {
  Sandbox s("stkdebug_np2");
  s.file("cavity.k", cavity(kEveryKey, 1));
  ASSERT_EQ(s.run(kCasebuild, {"cavity.k", "-nologo", "-nogenf90"}).status, 2);
  ASSERT_EQ(s.run(kHydrocore, {"cavity.kid", "-p:"}, 2).status, 0);
  std::size_t traced = 0;
  for (int p = 0; p < 2; ++p) {
    const Lines d = readlines(s.work() / ("cavity_P_00" + std::to_string(p) + ".deb"));
    traced += countOf(d, " *********** Геометрия, (ix,iy,iz) =    3    4    1");
    EXPECT_EQ(countOf(d, " === LES SOLVER, iSWEEP="), p == 0 ? 4u : 0u) << p;
    EXPECT_EQ(countOf(d, "*TotRes"), 0u) << p;
    EXPECT_EQ(countOf(d, " *********** iSWEEP= "), 4u) << p;
  }
  EXPECT_EQ(traced, 1u);
  EXPECT_EQ(readlines(s.work() / "cavity_cell_3-4-1.dat").size(), 5u);
}

}  // namespace
