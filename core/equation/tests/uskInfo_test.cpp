// The single-cell trace on small minigrid boxes: the periodic face of a channel cyclic in X with
// its geometry checks, the gates of the trace (the cell, the time step, the variable), the history
// file and its 256 characters, and the console line of the assembly steps.
#include "core/equation/uskInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"

namespace {

using namespace hc;
using uskeq::Box;
using Lines = std::vector<std::string>;

// A box with the debug file open in a folder of its own, the case named "case" there, and
// INFO.CELLID the cell given (0: absent).
struct Traced : Box {
  kvtest::TempDir dir;
  Traced(const MgUnstructSpec& sp, std::initializer_list<std::string_view> names, i32 cell)
      : Box(sp, names) {
    flow(1.0f, 1e-3f);
    c.main.CaseBase = dir.root() + "case";
    if (cell != 0) integer("INFO.CELLID", cell);
    acOpenUnitChecked(c, kLuDebug, dir.root() + "case.deb");
    make(1);
  }
  // Stage 1, then stages 2 to 8 of sweep 1.
  void sweep() {
    uskInfoPrintCell(c, 1);
    c.loop.iSweep = 1;
    for (int s = 2; s <= 8; ++s) uskInfoPrintCell(c, s);
  }
  Lines debug() {
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.root() + "case.deb");
  }
  Lines history(i32 cell) {
    return hctest::readlines(dir.root() + "case_cell_" + std::to_string(cell) + ".dat");
  }
};

MgUnstructSpec channel() {
  MgUnstructSpec sp = uskeq::line(4);
  sp.periodicX = true;
  return sp;
}

// Cell 1 of a channel of 4 cells cyclic in X: its wrap face (to cell 4) shows the X cycle line and
// the three geometry subsections, its face to cell 2 none; the neighbour block lists both.
TEST(UskInfoPrintCell, CyclicFaceOfAChannel) {
  Traced t(channel(), {"T"}, 1);
  uskInfoPrintCell(t.c, 1);
  const Lines deb = t.debug();
  EXPECT_EQ(hctest::countStarting(deb, " ------ iFACE,iPOS,iNEG="), 2u);
  EXPECT_EQ(hctest::countStarting(deb, " isCYCLE(X)......= ДА"), 1u);
  for (const char* s :
       {"   --- Subroutine uskDist2Face(CFace,DistPOS,DistNEG) ----",
        "   --- Subroutine uskDist2XYZ(CFace,DistPOS,DistNEG) ----",
        "   --- Subroutine uskFaceVectors(CFace,PFace_LIN,Delta_FACE,Dist_PN) ----"})
    EXPECT_EQ(hctest::countStarting(deb, s), 1u) << s;
  // The cycle line and the checks belong to the wrap face, the one of cell 4.
  const auto wrap = std::find(deb.begin(), deb.end(), " isCYCLE(X)......= ДА");
  ASSERT_NE(wrap, deb.end());
  EXPECT_NE((wrap - 1)->find("          4"), std::string::npos) << *(wrap - 1);
  EXPECT_EQ(hctest::countStarting(deb, " NB.CellID............="), 2u);
  EXPECT_EQ(t.history(1), Lines{" Iter T"});
}

// The gates: no output for an absent, a zero or a foreign cell; an unsteady run without
// INFO.TimeStep writes stage 1 and the history header only; INFO.PHI naming no variable leaves
// out stages 2-7 but not the history line; "U" traces U alone; stage 1 runs once.
TEST(UskInfoPrintCell, Gates) {
  for (const i32 cell : {0, -1, 7}) {
    SCOPED_TRACE(cell);
    Traced t(uskeq::line(6), {"T"}, cell == -1 ? 0 : cell);
    if (cell == -1) t.integer("INFO.CELLID", 0);
    t.sweep();
    EXPECT_EQ(t.debug(), Lines{});
  }
  {
    Traced t(uskeq::line(6), {"T"}, 2);
    t.c.cas.Main.isSteady = false;
    t.c.loop.iTime = 0;
    t.sweep();
    const Lines deb = t.debug();
    EXPECT_EQ(hctest::countStarting(deb, " *********** Геометрия, CELLID ="), 1u);
    EXPECT_EQ(hctest::countStarting(deb, " *********** BEFORE LES"), 0u);
    EXPECT_EQ(t.history(2), Lines{" Iter T"});
  }
  {
    Traced t(uskeq::line(6), {"T", "U"}, 2);
    t.text("INFO.PHI", "NONE");
    t.sweep();
    const Lines deb = t.debug();
    EXPECT_EQ(hctest::countStarting(deb, " *********** BEFORE LES"), 0u);
    EXPECT_EQ(t.history(2).size(), 2u);
  }
  Traced t(uskeq::line(6), {"T", "U"}, 2);
  t.text("INFO.PHI", "U");
  t.sweep();
  t.make(2);
  t.sweep();
  const Lines deb = t.debug();
  EXPECT_EQ(hctest::countStarting(deb, " *********** Геометрия, CELLID ="), 1u);
  const Lines titles = {
      " *********** BEFORE LES: iSWEEP=            1 *************************",
      " *********** AFTER LES: iSWEEP=            1 *************************",
      " *********** AFTER CalcCorrGrad: iSWEEP=            1 *************************",
      " *********** PISO: AFTER uskCalcH_VEC, iSWEEP=            1 *************************",
      " *********** PISO: BEFORE PCORR, iSWEEP=            1 *************************",
      " *********** PISO: AFTER PCORR, iSWEEP=            1 *************************"};
  for (const std::string& s : titles) EXPECT_EQ(hctest::countStarting(deb, s), 1u) << s;
  EXPECT_EQ(hctest::countStarting(deb, " PHI................=U"), 1u);
  EXPECT_EQ(t.history(2).size(), 3u);
}

// Stage 2 ends with the extremes of the system's AP and RP over the own cells, the first cell
// winning ties (AP 2, 5, 5, 1 and RP -0.5, 0.25, -0.5, 3 on a line of four cells; hand-checked:
// cells in I15, values in 1PG13.5, which writes 5 as F9.4 and -0.5 as F9.5 with four blanks).
TEST(UskInfoPrintCell, BeforeSolveEndsWithTheExtremesOfAPAndRP) {
  Traced t(uskeq::line(4), {"T"}, 2);
  const UskSystem sys = t.sys();
  const double ap[] = {2, 5, 5, 1}, rp[] = {-0.5, 0.25, -0.5, 3};
  for (i32 k = 1; k <= 4; ++k) {
    sys.Ap(k) = ap[k - 1];
    sys.Rp(k) = rp[k - 1];
  }
  uskInfoPrintCell(t.c, 1);
  t.c.loop.iSweep = 1;
  uskInfoPrintCell(t.c, 2);
  const Lines deb = t.debug();
  const Lines want = {
      "",
      "=========== Min/Max Before LES::AP for myID=    0 ====================",
      "iCELL(MAX)...........................=              2",
      "iCELL(MIN)...........................=              4",
      "A(MIN)...............................=   1.0000    ",
      "A(MAX)...............................=   5.0000    ",
      "",
      "=========== Min/Max Before LES::RP for myID=    0 ====================",
      "iCELL(MAX)...........................=              4",
      "iCELL(MIN)...........................=              1",
      "A(MIN)...............................= -0.50000    ",
      "A(MAX)...............................=   3.0000    ",
  };
  ASSERT_GE(deb.size(), want.size());
  EXPECT_EQ(Lines(deb.end() - static_cast<std::ptrdiff_t>(want.size()), deb.end()), want);
  // The blocks follow the coefficient lines of the cell's faces 1 and 2, the mass flux last.
  const auto first = std::find(deb.begin(), deb.end(), want[1]);
  ASSERT_GE(first - deb.begin(), 2);
  EXPECT_EQ(*(first - 2), " MassFlux(2)......=  0.0000000    ");
}

// The trace cell of the solver steps: INFO.CELLID when the debug file is open and the cell is an
// own cell; an unsteady run only at INFO.TimeStep (absent: step 0); the variable filter of
// INFO.PHI ("*" or absent: every variable) only for uskInfoSelectCellPhi.
TEST(UskInfoSelectCell, Gates) {
  struct Row {
    const char* what;
    i32 cell;           // INFO.CELLID, 0 absent
    bool debug;         // the debug file open
    int step;           // -1 steady, else the unsteady run's current step
    i32 timeStep;       // INFO.TimeStep, -1 absent
    const char* phi;    // INFO.PHI, null absent
    i32 cur;            // the variable being solved: 1 T, 2 U
    i32 want, wantPhi;  // InfoCell after uskInfoSelectCell and after uskInfoSelectCellPhi
  };
  const Row rows[] = {
      {"steady", 2, true, -1, -1, nullptr, 1, 2, 2},
      {"no key", 0, true, -1, -1, nullptr, 1, 0, 0},
      {"foreign cell", 7, true, -1, -1, nullptr, 1, 0, 0},
      {"debug file closed", 2, false, -1, -1, nullptr, 1, 0, 0},
      {"unsteady, no step key, step 0", 2, true, 0, -1, nullptr, 1, 2, 2},
      {"unsteady, no step key, step 1", 2, true, 1, -1, nullptr, 1, 0, 0},
      {"unsteady, step 3 of 3", 2, true, 3, 3, nullptr, 1, 2, 2},
      {"unsteady, step 3 of 2", 2, true, 2, 3, nullptr, 1, 0, 0},
      {"steady ignores the step key", 2, true, -1, 3, nullptr, 1, 2, 2},
      {"every variable", 2, true, -1, -1, "*", 1, 2, 2},
      {"U while T is solved", 2, true, -1, -1, "U", 1, 2, 0},
      {"U while U is solved", 2, true, -1, -1, "U", 2, 2, 2},
      {"no such variable", 2, true, -1, -1, "NONE", 2, 2, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Traced t(uskeq::line(6), {"T", "U"}, r.cell);
    if (!r.debug) acCloseAllUnits(t.c.units);
    if (r.step >= 0) {
      t.c.cas.Main.isSteady = false;
      t.c.loop.iTime = r.step;
    }
    if (r.timeStep >= 0) t.integer("INFO.TimeStep", r.timeStep);
    if (r.phi != nullptr) t.text("INFO.PHI", r.phi);
    t.make(r.cur);
    uskInfoSelectCell(t.c);
    EXPECT_EQ(t.c.udebug.InfoCell, r.want);
    EXPECT_EQ(t.c.udebug.InfoCellUnit, r.debug ? kLuDebug : 0);
    uskInfoSelectCellPhi(t.c);
    EXPECT_EQ(t.c.udebug.InfoCell, r.wantPhi);
  }
}

// With 20 variables of 16-character names the header and the lines of the history stop at 256
// characters; a line holds the sweep and each value in 1PG16.8, left-adjusted, the blanks after
// each value trimmed before the next is appended.
TEST(UskInfoPrintCell, HistoryLinesStopAt256Characters) {
  Traced t(uskeq::line(3),
           {"LONG_VARIABLE_01", "LONG_VARIABLE_02", "LONG_VARIABLE_03", "LONG_VARIABLE_04",
            "LONG_VARIABLE_05", "LONG_VARIABLE_06", "LONG_VARIABLE_07", "LONG_VARIABLE_08",
            "LONG_VARIABLE_09", "LONG_VARIABLE_10", "LONG_VARIABLE_11", "LONG_VARIABLE_12",
            "LONG_VARIABLE_13", "LONG_VARIABLE_14", "LONG_VARIABLE_15", "LONG_VARIABLE_16",
            "LONG_VARIABLE_17", "LONG_VARIABLE_18", "LONG_VARIABLE_19", "LONG_VARIABLE_20"},
           2);
  t.c.fields.usF8(2, 1) = 0.5;
  t.c.fields.usF8(2, 2) = -0.5;
  for (i32 i = 3; i <= 20; ++i) t.c.fields.usF8(2, i) = -1.234e-5 * i;
  t.sweep();
  t.debug();
  const Lines h = t.history(2);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0].size(), 256u);
  EXPECT_EQ(h[0].substr(0, 39), " Iter LONG_VARIABLE_01 LONG_VARIABLE_02");
  EXPECT_EQ(h[1].size(), 256u);
  EXPECT_EQ(h[1].substr(0, 41), "1 0.50000000 -0.50000000 -3.70200000E-05 ");
}

// The console line after an assembly step: the process and the sweep, the cell and the variable,
// AP and RP; nothing without INFO.OutQuickCell (the debug file need not be open).
TEST(UskInfoQuickCell, ConsoleLines) {
  Traced t(uskeq::line(6), {"T"}, 3);
  acCloseAllUnits(t.c.units);
  t.c.loop.iSweep = 4;
  t.ApG(3, 1) = 2.5;
  t.RpG(3, 1) = -0.125;
  hctest::Ended e = hctest::run([&] { uskInfoQuickCell(t.c, "afterBC"); });
  EXPECT_EQ(e.console, Lines{});
  t.logical("INFO.OutQuickCell", true);
  e = hctest::run([&] { uskInfoQuickCell(t.c, "afterBC"); });
  EXPECT_EQ(e.console,
            (Lines{"~~~OneCELL(afterBC) myID,iSWEEP:     0    4",
                   "   iCELL, PHI:          3  \"T\"", "   AP,RP=   2.5000     -0.12500    "}));
}

}  // namespace
