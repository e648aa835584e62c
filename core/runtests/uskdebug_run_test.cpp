// The debug keys of the unstructured solver on the lid-driven cavity of examples/cavityoct at
// Re 100, 6 x 6 base cells, not refined, run unsteadily with SIMPLE + PISO (WayOfSolve 3), three
// time steps of 20 s of three sweeps: the trace of cell 14 in the debug file and its history file,
// the per-sweep table of the largest residuals and their history; and a run with every key on
// that ends, on 2 processes with PF solved by hypre, with the same fields as a run without them,
// bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/runtests/sandbox.h"
#include "core/runtests/uskrun.h"
#include "core/testing/hctest.h"
#include "core/testing/uskgrids.h"

namespace {

using namespace runtest;
namespace fs = std::filesystem;

const std::string kCasebuild = std::string(KV_BIN) + "/casebuild";

// The keys that switch every debug output of the unstructured solver on.
const std::string kEveryKey =
    "[Special Data]\n"
    "I(\"INFO.CELLID\") = 14\n"
    "I(\"INFO.TimeStep\") = 1\n"
    "C(\"INFO.PHI\") = \"*\"\n"
    "L(\"INFO.OutQuickCell\") = T\n"
    "L(\"INFO.PrintMAXRES\") = T\n"
    "L(\"PrintMAXRES\") = T\n";

// The cavity of 6 x 6 cells, three time steps of three sweeps of WayOfSolve 3, with the debug
// file; keys holds the text that replaces "[Special Data]\n", extra further edits.
std::string cavity(const std::string& keys,
                   std::vector<std::pair<std::string, std::string>> extra = {}) {
  std::string k = usktest::edited(
      usktest::cavityK(), {{"N = 10\n", "N = 6\n"},
                           {"MaxLevel = 2\n", "MaxLevel = 0\n"},
                           {"WayOfSolve = 2\n", "WayOfSolve = 3\nIsDbgMain = T\n"},
                           {"IsSteady = T\n", "IsSteady = F\n"},
                           {"MaxSweep = 3000\n", "MaxSweep = 3\n"},
                           {"[Sources]\n", "[Sources]\n[Time Grid]\nTZone(0, 40, 20, 1e6, 0)\n"}});
  extra.emplace_back("[Special Data]\n", keys);
  for (const auto& [from, to] : extra) {
    const std::size_t at = k.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) k.replace(at, from.size(), to);
  }
  return k;
}

// The lines of a file from the first that starts with `from` up to the first after it that
// starts with `to` (not included; the end when none).
Lines between(const Lines& lines, const std::string& from, const std::string& to) {
  auto b = std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& l) { return l.rfind(from, 0) == 0; });
  if (b == lines.end()) return {};
  auto e =
      std::find_if(b + 1, lines.end(), [&](const std::string& l) { return l.rfind(to, 0) == 0; });
  return Lines(b, e);
}

std::size_t countOf(const Lines& lines, const std::string& start) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

// The serial run in this process, time step 1 traced: the stage-1 block of cell 14 as the golden
// file holds it (hand-checked: the interior cell of column 3, row 2 of the 6 x 6 cells of 1/60 m,
// volume h² · 0.01, its four faces with their cells as the grid stores them, no boundary face),
// per sweep one block of stages 2 (ending with the extremes of AP and RP) and 3 for each of PF,
// UGX and UGY, one of stages 4 to 7, the
// history file's header and one line per sweep, the history table of the step and the per-sweep
// table of every sweep, and the quick line on the console.
TEST(UskDebugRun, TraceOfCell14) {
  ::setenv("KVOR7QT", (std::string(KV_TESTSTAGE) + "/").c_str(), 1);
  Sandbox box("uskdebug_trace");
  box.file("cavityoct.k", cavity(kEveryKey));
  ASSERT_EQ(box.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90"}).status, 2);
  std::string console;
  {
    hctest::InFolder here(box.work());
    hc::HcContext c;
    c.args = {"cavityoct.kid"};
    testing::internal::CaptureStdout();
    runUnstructuredHere(c);
    console = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(c.err.ErrorFlag);
    EXPECT_EQ(c.loop.iTime, 3);
    hc::acCloseAllUnits(c.units);
  }
  EXPECT_NE(console.find("~~~OneCELL(afterDiff) myID,iSWEEP:     0    1\n   iCELL, PHI:         14"
                         "  \"UGX\"\n"),
            std::string::npos);
  // Every step of the assembly of UGX and UGY in the three sweeps of the traced step.
  for (const char* step : {"afterDiff", "afterSource", "afterBC", "afterGrad", "afterTRANS",
                           "afterDifFlux_CV", "afterConvFlux_CV", "afterCoef_CV", "afterRes"}) {
    const std::string label = std::string("~~~OneCELL(") + step + ")";
    std::size_t n = 0;
    for (std::size_t at = console.find(label); at != std::string::npos;
         at = console.find(label, at + 1))
      ++n;
    EXPECT_EQ(n, 6u) << step;
  }
  const Lines deb = readlines(box.work() / "cavityoct.deb");
  EXPECT_EQ(between(deb, " *********** Геометрия", " *********** BEFORE LES"),
            readlines(fs::path(KV_TESTDATA) / "hydro" / "uskdebug_cell14.golden"));
  for (const auto& [title, n] :
       {std::pair<std::string, std::size_t>{" *********** BEFORE LES: iSWEEP=", 9},
        {" *********** AFTER LES: iSWEEP=", 9},
        {" *********** AFTER CalcCorrGrad: iSWEEP=", 3},
        {" *********** PISO: AFTER uskCalcH_VEC, iSWEEP=", 3},
        {" *********** PISO: BEFORE PCORR, iSWEEP=", 3},
        {" *********** PISO: AFTER PCORR, iSWEEP=", 3},
        {"=========== Min/Max Before LES::AP for myID=    0 ====================", 9},
        {"=========== Min/Max Before LES::RP for myID=    0 ====================", 9},
        {" ******** iTIME=", 9},
        {" ************** iTIME=          1  Time=    20.00", 1},
        {" ======== PHI= ", 3},
        {"    3          ", 3}})
    EXPECT_EQ(countOf(deb, title), n) << title;
  const Lines hist = readlines(box.work() / "cavityoct_cell_14.dat");
  ASSERT_EQ(hist.size(), 4u);
  EXPECT_EQ(hist[0], " Iter PF UGX UGY");
  for (const char* s : {"1 ", "2 ", "3 "}) EXPECT_EQ(countOf(hist, s), 1u) << s;
}

// A run with every key on ends with the fields of a run without them, bit for bit, on 2
// processes with PF solved by hypre's BoomerAMG; the owner of cell 14 alone writes its trace.
TEST(UskDebugRun, EveryKeyOnChangesNothing) {
  const auto run = [](const std::string& name, const std::string& keys) {
    Sandbox box(name);
    box.file("cavityoct.k",
             cavity(keys, {{"MaxIter(\"PF\") = 20\n",
                            "MaxIter(\"PF\") = 20\nLESSolver(\"PF\") = \"HYPRE\"\n"}}));
    EXPECT_EQ(box.run(kCasebuild, {"cavityoct.k", "-nologo", "-nogenf90", "-p:2"}).status, 2);
    EXPECT_EQ(box.run(KV_PISOTGV_SOLVE, {"-case", "cavityoct.kid", "-p:"}, 2).status, 0);
    std::pair<Lines, std::vector<Lines>> r;
    for (int p = 0; p < 2; ++p) {
      const Lines v = readlines(box.work() / ("values." + std::to_string(p)));
      r.first.insert(r.first.end(), v.begin(), v.end());
      r.second.push_back(readlines(box.work() / ("cavityoct_P_00" + std::to_string(p) + ".deb")));
    }
    EXPECT_EQ(fs::exists(box.work() / "cavityoct_cell_14.dat"), keys != "[Special Data]\n");
    return r;
  };
  const auto [plain, plainDebug] = run("uskdebug_plain", "[Special Data]\n");
  const auto [keyed, keyedDebug] = run("uskdebug_keyed", kEveryKey);
  EXPECT_GT(plain.size(), 30u);
  EXPECT_EQ(keyed, plain);
  // Exactly one process traces, and the history table is process 0's.
  std::size_t traced = 0;
  for (const Lines& d : keyedDebug) traced += countOf(d, " *********** Геометрия, CELLID =");
  EXPECT_EQ(traced, 1u);
  EXPECT_EQ(countOf(keyedDebug[0], " ************** iTIME=          1"), 1u);
  EXPECT_EQ(countOf(keyedDebug[1], " ************** iTIME="), 0u);
  for (const Lines& d : plainDebug) EXPECT_EQ(d.size(), 1u);
}

}  // namespace
