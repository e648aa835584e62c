// Run control of the loops in a serial run: the [Control] section, the monitor cell of a
// process, the run's layout and the report rows in the run-control files and to a test monitor,
// the stop-file poll, the NaN stop, the console lines and the sweep debug file. Texts are exact
// through the test catalogue (text N reads "C<N>"); the expected lines are written out by hand
// from the formats they are made with.
#include "core/case/acControl.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "control/ctlFile.h"
#include "control/tests/monitorserver.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/output/acValid.h"
#include "core/testing/hctest.h"
#include "ftools/atTimer.h"
#include "ftools/tests/kvtest.h"
#include "os/atOS.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- [Control] ------------------------------------------------------------------------------

// [Main] (with its special data) and [Control] read from the compiled case.
hctest::Ended readControl(hctest::OpenCase& t) {
  return hctest::run([&] {
    acReadMain(t.c);
    acReadControl(t.c);
  });
}

// The settings as read, and as the solve sequence and the loop take them.
struct Settings {
  std::int32_t res, mon, dialog, noOut;
  float timeout;
  std::vector<float> point;         // MonX, MonY, MonZ
  std::vector<std::int32_t> cells;  // IMonX, IMonY, IMonZ, IDMon
};

void expectSettings(const HcContext& c, const Settings& w, const std::string& what) {
  const cf::KidControl& k = c.ctl.Set;
  EXPECT_EQ(k.TypeResWin, w.res) << what;
  EXPECT_EQ(k.TypeMonWin, w.mon) << what;
  EXPECT_EQ(k.NoDialogSweep, w.dialog) << what;
  EXPECT_EQ(c.ctl.NoOutTime, w.noOut) << what;
  EXPECT_EQ(k.TimeOutSweep, w.timeout) << what;
  EXPECT_EQ((std::vector{k.MonX, k.MonY, k.MonZ}), w.point) << what;
  const AcSolveSeq& q = c.solve;
  EXPECT_EQ(q.TypeResWin, w.res) << what;
  EXPECT_EQ((std::vector{q.IMonX, q.IMonY, q.IMonZ, q.IDMon}), w.cells) << what;
  EXPECT_EQ(c.loop.set.TimeOutSweep, w.timeout) << what;
  EXPECT_EQ(c.loop.NoPollSweep, 1) << what;
  EXPECT_EQ(acTypeMonWin(c), w.mon) << what;
}

// Without the section: the defaults, the poll cadence 1 (whatever it was), one step between
// the step lines. With it: every key in any order, another key skipped; NoOutTime from the
// special data; a report cadence below 1 acts as 1.
TEST(AcReadControl, DefaultsAndSectionValues) {
  const Settings defaults = {2, 1, 1, 1, 2.0f, {0, 0, 0}, {1, 1, 1, 1}};
  const std::string head =
      "[MAIN]\nNOISPEDAT,0,1\n[INT SPEDATA]\nNAME,1,\"NoOutTime\"\nVALUE,1,5\n[CONTROL]\n"
      "NoDialogSweep,0,";
  const std::string tail =
      "\nTYPEMONWIN,0,2\nOTHER,0,7\nTYPERESWIN,0,3\nTIMEOUTSWEEP,0,7.5\nMONX,0,0.5\n"
      "MONY,0,0.25\nMONZ,0,-1.\nIMONX,0,3\nIMONY,0,4\nIMONZ,0,2\nIDMON,0,9\n";
  const auto given = [](std::int32_t dialog) {
    return Settings{3, 2, dialog, 5, 7.5f, {0.5f, 0.25f, -1.0f}, {3, 4, 2, 9}};
  };
  const std::pair<std::string, Settings> cases[] = {{"[MAIN]\n", defaults},
                                                    {head + "10" + tail, given(10)},
                                                    {head + "0" + tail, given(1)},
                                                    {head + "-3" + tail, given(1)}};
  for (const auto& [kid, want] : cases) {
    hctest::OpenCase t(kid);
    t.c.loop.NoPollSweep = 10;
    t.c.loop.set.TimeOutSweep = 9.0f;
    EXPECT_EQ(readControl(t).code, INT_MIN) << kid;
    expectSettings(t.c, want, kid);
  }
}

// A graph kind without a label is message 403 on its line; a step-line cadence below 1 is
// message 463 with the value.
TEST(AcReadControl, FaultsStopTheRun) {
  const std::pair<std::string, Lines> cases[] = {
      {"[MAIN]\n[CONTROL]\nTYPERESWIN,0,4\n",
       {"C1 ,Line(KID)=     3", "C403", "TYPERESWIN", "4 (1..3)"}},
      {"[MAIN]\n[CONTROL]\nTYPERESWIN,0,0\n",
       {"C1 ,Line(KID)=     3", "C403", "TYPERESWIN", "0 (1..3)"}},
      {"[MAIN]\n[CONTROL]\nNoDialogSweep,0,2\nTYPEMONWIN,0,4\n",
       {"C1 ,Line(KID)=     4", "C403", "TYPEMONWIN", "4 (1..3)"}},
      {"[MAIN]\nNOISPEDAT,0,1\n[INT SPEDATA]\nNAME,1,\"NoOutTime\"\nVALUE,1,0\n",
       {"C1", "C463", "0"}},
      {"[MAIN]\nNOISPEDAT,0,1\n[INT SPEDATA]\nNAME,1,\"NoOutTime\"\nVALUE,1,-2\n",
       {"C1", "C463", "-2"}},
  };
  for (const auto& [kid, console] : cases) {
    hctest::OpenCase t(kid);
    const hctest::Ended e = readControl(t);
    EXPECT_EQ(e.code, 777) << kid;
    EXPECT_EQ(e.console, console) << kid;
  }
}

// ---- the monitor cell -----------------------------------------------------------------------

// A structured process owns the CVs of its IA ranges: one index outside clears all three. An
// unstructured process owns the cells IsCVF..IsCVL.
TEST(AcCheckMonitorPoint, OwnCellsOnly) {
  struct Stk {
    std::array<std::int32_t, 3> at, want;
  };
  const Stk stk[] = {{{2, 4, 1}, {2, 4, 1}},  {{6, 12, 3}, {6, 12, 3}}, {{7, 4, 1}, {0, 0, 0}},
                     {{2, 13, 1}, {0, 0, 0}}, {{2, 4, 0}, {0, 0, 0}},   {{1, 1, 4}, {0, 0, 0}}};
  for (const Stk& k : stk) {
    HcContext c;
    c.stk.R[0].IAF = 2;
    c.stk.R[0].IAL = 6;
    c.stk.R[1].IAF = 1;
    c.stk.R[1].IAL = 12;
    c.stk.R[2].IAF = 1;
    c.stk.R[2].IAL = 3;
    c.solve.IMonX = k.at[0];
    c.solve.IMonY = k.at[1];
    c.solve.IMonZ = k.at[2];
    c.solve.IDMon = 5;
    acCheckMonitorPoint(c);
    EXPECT_EQ((std::array{c.solve.IMonX, c.solve.IMonY, c.solve.IMonZ}), k.want) << k.at[0];
  }
  const std::pair<std::int32_t, std::int32_t> usk[] = {{11, 11}, {20, 20}, {10, 0}, {21, 0}};
  for (const auto& [at, want] : usk) {
    HcContext c;
    c.cas.IsUnstructured = true;
    c.cas.IsStructured = false;
    c.ugrid.grid.IsCVF = 11;
    c.ugrid.grid.IsCVL = 20;
    c.solve.IDMon = at;
    acCheckMonitorPoint(c);
    EXPECT_EQ(c.solve.IDMon, want) << at;
  }
}

// ---- reports --------------------------------------------------------------------------------

// A serial run of five variables, three of them reported (TG is not solved, WDIS is solved
// before the loop), with the run-control files in a temporary folder.
struct Reports {
  kvtest::TempDir dir;
  HcContext c;

  explicit Reports(bool steady = true, const Lines& options = {}) {
    hctest::setup(c);
    c.cas.Main.isSteady = steady;
    c.cas.Main.VarTitle = "Lid-driven cavity";
    c.main.CasePath = dir.root() + "case.kid";
    acAllocTable(c, c.cas.PhiINFO, 5, "PhiINFO");
    const Lines names = {"UGX", "UGY", "PF", "TG", "WDIS"};
    for (std::int32_t i = 1; i <= 5; ++i) phi(i).Name = names[static_cast<std::size_t>(i - 1)];
    phi(4).Solved = false;
    phi(5).IsSolvedApart = true;
    c.ctl.Set.MonX = 0.05f;
    c.ctl.Set.MonY = 0.05f;
    c.solver.Set.MaxSweep = 25;
    c.loop.set.MaxSweep = 25;
    std::istringstream none;
    testing::internal::CaptureStdout();
    ctlInit(c.link, dir.root() + "case", options, ft::OsRule::Linux, none);
    testing::internal::GetCapturedStdout();
  }

  TPhiInfo& phi(std::int32_t i) { return c.cas.PhiINFO(i); }

  // Errors, balances and monitor values of the three reported variables, and values of the
  // other two that no report may show.
  void values() {
    const float err[] = {1.23e-4f, 0.5f, 2e-3f, 9.0f, 7.0f};
    const double bal[] = {1e-6, -3.0, 0.0, 50.0, 60.0};
    const double ref[] = {2.0, 1.0, 1e-20, 1.0, 1.0};
    const double mon[] = {0.5, 0.25, 100.0, 8.0, 8.0};
    for (std::int32_t i = 1; i <= 5; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      phi(i).Err = err[k];
      phi(i).TotBalance = bal[k];
      phi(i).RefMax = ref[k];
      phi(i).MonValue = mon[k];
      phi(i).CurMaxValue = mon[k] + 1.0;
      phi(i).CurMinValue = mon[k] - 1.0;
    }
    c.res.SumMassBal = 1.0;
    c.res.RefMassBal = 4.0;
    c.res.SumVolBal = -1.0;
    c.res.RefVolBal = 8.0;
  }

  Lines file(const std::string& name) const { return hctest::readlines(dir.path() / name); }

  // The records of the sweep file after its tag line: five lines each with up to six values.
  std::vector<Lines> records() const {
    const Lines l = file("case.cswp");
    std::vector<Lines> r;
    for (std::size_t i = 1; i + 5 <= l.size(); i += 5)
      r.emplace_back(l.begin() + i, l.begin() + i + 5);
    return r;
  }

  void special(const std::string& name, bool v) {
    c.cas.SpeDat.l.names.push_back(name);
    c.cas.SpeDat.l.values.push_back(v);
  }
  void special(const std::string& name, const std::string& v) {
    c.cas.SpeDat.c.names.push_back(name);
    c.cas.SpeDat.c.values.push_back(v);
  }

  template <class F>
  Lines console(F f) {
    return hctest::run(f).console;
  }
};

const std::string kPad16 = "                ";

std::string name16(const std::string& n) {
  return n + kPad16.substr(n.size());
}

// The layout: three residual series, the total and three balance series, the labels of the
// kinds, the monitor point. The graph kinds pick their labels; the volume balance names the
// total "TotalVol".
TEST(AcSendRunInfo, LayoutOfTheReportedVariables) {
  struct Case {
    std::int32_t res, mon;
    bool gala;
    std::string resLabel, monLabel, total;
  };
  const Case cases[] = {
      {2, 1, false, "Total Residual", "Monitor Value", "TotalMass"},
      {1, 3, true, "Max Residual", "Min Value", "TotalVol"},
      {3, 2, false, "Max Correction", "Max Value", "TotalMass"},
  };
  for (const Case& k : cases) {
    Reports t;
    t.c.ctl.Set.TypeResWin = k.res;
    t.c.ctl.Set.TypeMonWin = k.mon;
    t.c.model.IsGALA = k.gala;
    acSendRunInfo(t.c);
    const Lines want = {"$KCINF$2.01$",
                        "Lid-driven cavity",
                        "         0        25",
                        " 0.000000E+00 0.000000E+00 0.500000E-01 0.500000E-01 0.000000E+00",
                        k.resLabel,
                        k.monLabel,
                        "         3",
                        name16("UGX"),
                        name16("UGY"),
                        name16("PF"),
                        "         4",
                        name16(k.total),
                        name16("UGX"),
                        name16("UGY"),
                        name16("PF")};
    EXPECT_EQ(t.file("case.cinf"), want) << k.res;
    EXPECT_EQ(t.file("case.cswp"), Lines{"$KCSWP$2.01$"});
  }
}

// The time-dependent layout carries the mode and the time table's span.
TEST(AcSendRunInfo, TimeDependentRun) {
  Reports t(false);
  t.c.tgrid.RunBegTime = 0.5;
  t.c.tgrid.RunEndTime = 2.0;
  acSendRunInfo(t.c);
  const Lines l = t.file("case.cinf");
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[2], "         1        25");
  EXPECT_EQ(l[3], " 0.500000E+00 0.200000E+01 0.500000E-01 0.500000E-01 0.000000E+00");
}

// NoDialogSweep 10, MaxSweep 25: reports after sweeps 1, 10, 20 and 25, in the sweep file and,
// with the link, to the monitor, which sees the whole sequence. The rows: the mass balance
// 1 / 4, each variable's TotBalance / RefMax, its CurEps and its monitor value; TG and WDIS
// never appear.
TEST(AcReportSweepSteady, CadenceRowsAndTheMonitor) {
  const Lines row1 = {
      "         1", " 0.000000E+00", "  0.250000E+00  0.500000E-06 -0.300000E+01  0.000000E+00",
      "  0.123000E-03  0.500000E+00  0.200000E-02", "  0.500000E+00  0.250000E+00  0.100000E+03"};
  for (const bool linked : {false, true}) {
    montest::Server server;
    Reports t(true, linked ? Lines{"-dlg:5", server.portOption()} : Lines{});
    ASSERT_EQ(t.c.link.linkOn, linked);
    t.c.ctl.Set.NoDialogSweep = 10;
    t.values();
    acSendRunInfo(t.c);
    for (std::int32_t s = 1; s <= 25; ++s) {
      t.c.loop.iSweep = s;
      acReportSweepSteady(t.c);
    }
    ctlWriteEnd(t.c.link, 0);
    const std::vector<Lines> r = t.records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], row1);
    std::vector<std::string> nums;
    for (const Lines& k : r) nums.push_back(k[0]);
    EXPECT_EQ(nums, (Lines{"         1", "        10", "        20", "        25"}));
    if (!linked) continue;
    const std::vector<montest::Message> got = server.messages();
    std::vector<std::int32_t> codes = {100, 201, 203, 205, 206, 206, 206, 207, 207, 207, 207, 204};
    for (int k = 0; k < 4; ++k) codes.insert(codes.end(), {208, 209, 210, 211});
    codes.push_back(102);
    ASSERT_EQ(server.codes(), codes);
    EXPECT_EQ(got[2].ints(), (std::vector<std::int32_t>{0, 25, 3, 4}));
    EXPECT_EQ(got[3].text(), "Lid-driven cavity&&Total Residual&&Monitor Value");
    EXPECT_EQ(got[7].text(), name16("TotalMass"));
    EXPECT_EQ(got[11].reals(), (std::vector<float>{0.0f, 0.0f, 0.05f, 0.05f, 0.0f}));
    const float sweeps[] = {1.0f, 10.0f, 20.0f, 25.0f};
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(got[12 + 4 * k].reals(), (std::vector<float>{sweeps[k], 0.0f})) << k;
    EXPECT_EQ(got[13].reals(), (std::vector<float>{0.25f, 5e-7f, -3.0f, 0.0f}));
    EXPECT_EQ(got[14].reals(), (std::vector<float>{1.23e-4f, 0.5f, 2e-3f}));
    EXPECT_EQ(got[15].reals(), (std::vector<float>{0.5f, 0.25f, 100.0f}));
    EXPECT_EQ(got[28].w[4], 0);
  }
}

// The monitor row by TypeMonWin, the total by the balance kind; a NaN error or balance, and a
// ratio beyond 1e20 (a reference of 0), are written as 1e20, never as a small value.
TEST(AcCalcResiduals, RowsByKind) {
  Reports t;
  t.values();
  const std::pair<std::int32_t, std::vector<float>> kinds[] = {
      {1, {0.5f, 0.25f, 100.0f}}, {2, {1.5f, 1.25f, 101.0f}}, {3, {-0.5f, -0.75f, 99.0f}}};
  for (const auto& [kind, mon] : kinds) {
    t.c.ctl.Set.TypeMonWin = kind;
    acCalcResiduals(t.c);
    EXPECT_EQ(t.c.ctl.MonRow, mon) << kind;
    EXPECT_EQ(t.c.ctl.BalRow.front(), 0.25f);
  }
  t.c.model.IsGALA = true;
  acCalcResiduals(t.c);
  EXPECT_EQ(t.c.ctl.BalRow, (std::vector<float>{-0.125f, 5e-7f, -3.0f, 0.0f}));

  t.phi(1).Err = kNaN;
  t.phi(2).TotBalance = 1.0;
  t.phi(2).RefMax = 0.0;
  t.phi(3).TotBalance = std::nan("");
  acSendRunInfo(t.c);
  t.c.loop.iSweep = 1;
  acReportSweepSteady(t.c);
  const std::vector<Lines> r = t.records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][2], " -0.125000E+00  0.500000E-06  0.100000E+21  0.100000E+21");
  EXPECT_EQ(r[0][3], "  0.100000E+21  0.500000E+00  0.200000E-02");
}

// A time step reports at step 1 and every NoDialogSweep steps, with its inner sweeps and time.
TEST(AcReportStepUnsteady, CadenceSweepsAndTime) {
  Reports t(false);
  t.c.ctl.Set.NoDialogSweep = 5;
  t.values();
  acSendRunInfo(t.c);
  for (std::int32_t s = 1; s <= 12; ++s) {
    t.c.loop.iTime = s;
    t.c.loop.iSweep = 3;
    t.c.cur.Time = 0.25 * s;
    acReportStepUnsteady(t.c);
  }
  const std::vector<Lines> r = t.records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0][0], "         3");
  EXPECT_EQ((Lines{r[0][1], r[1][1], r[2][1]}),
            (Lines{" 0.250000E+00", " 0.125000E+01", " 0.250000E+01"}));
}

// ---- the stop file --------------------------------------------------------------------------

// A steady run polls every NoPollSweep sweeps, a time-dependent run after every step.
TEST(AcPollCommands, CadenceAndCommands) {
  Reports t;
  std::ofstream(t.dir.path() / "stop.ccom", std::ios::binary) << "$KCCOM$2.00$\r\n1\r\n";
  t.c.loop.NoPollSweep = 3;
  std::vector<std::int32_t> got;
  for (std::int32_t s = 1; s <= 6; ++s) {
    t.c.loop.iSweep = s;
    got.push_back(acPollCommands(t.c));
  }
  EXPECT_EQ(got, (std::vector<std::int32_t>{0, 0, 1, 0, 0, 1}));
  t.c.cas.Main.isSteady = false;
  t.c.loop.iSweep = 1;
  EXPECT_EQ(acPollCommands(t.c), 1);
  std::ofstream(t.dir.path() / "stop.ccom", std::ios::binary) << "$KCCOM$\n2\n";
  EXPECT_EQ(acPollCommands(t.c), 2);
  std::filesystem::remove(t.dir.path() / "stop.ccom");
  EXPECT_EQ(acPollCommands(t.c), 0);
}

// A stop signal is the stop request with a save at the next sweep, whatever the poll cadence;
// a stop file asking to stop at once still wins.
TEST(AcPollCommands, StopSignalAtEverySweep) {
  Reports t;
  t.c.loop.NoPollSweep = 40;
  os::catchstopsignals();
  t.c.loop.iSweep = 1;
  EXPECT_EQ(acPollCommands(t.c), 0);
  std::raise(SIGTERM);
  std::vector<std::int32_t> got;
  for (std::int32_t s = 2; s <= 4; ++s) {
    t.c.loop.iSweep = s;
    got.push_back(acPollCommands(t.c));
  }
  EXPECT_EQ(got, (std::vector<std::int32_t>{1, 1, 1}));
  std::ofstream(t.dir.path() / "stop.ccom", std::ios::binary) << "$KCCOM$\n2\n";
  t.c.loop.iSweep = 40;
  EXPECT_EQ(acPollCommands(t.c), 2);
  os::catchstopsignals();  // clears the flag
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// ---- the sweep's console line and the NaN stop ----------------------------------------------

// The largest error and the largest balance ratio by absolute value among the reported
// variables ("*" when none is above 0; a tie keeps the earlier variable), and the run's marker.
TEST(AcSweepReport, SteadyConsoleLine) {
  struct Case {
    std::vector<float> err;
    std::vector<double> bal;  // TotBalance with RefMax 1
    std::string marker;
    std::string line;
  };
  const Case cases[] = {
      {{1.23e-4f, 0, 0},
       {0, 0, 5e-7},
       "",
       "ISweep=    10 Err(UGX)= 1.23E-04 TotBalance(PF)= 5.00E-07"},
      {{0, 0, 0}, {0, 0, 0}, "", "ISweep=    10 Err(*)= 0.00E+00 TotBalance(*)= 0.00E+00"},
      {{0.5f, 0.5f, 0.1f},
       {-2, 2, 1},
       "",
       "ISweep=    10 Err(UGX)= 5.00E-01 TotBalance(UGX)=-2.00E+00"},
      {{0, 3e-3f, 0}, {1, -4, 3}, "", "ISweep=    10 Err(UGY)= 3.00E-03 TotBalance(UGY)=-4.00E+00"},
      {{0, 0, 0},
       {0, 0, 0},
       "run A  ",
       "ISweep=    10 Err(*)= 0.00E+00 TotBalance(*)= 0.00E+00 <run A>"},
      {{0, 0, 0}, {0, 0, 0}, "    ", "ISweep=    10 Err(*)= 0.00E+00 TotBalance(*)= 0.00E+00"},
  };
  for (const Case& k : cases) {
    Reports t;
    t.values();
    for (std::int32_t i = 1; i <= 3; ++i) {
      const auto n = static_cast<std::size_t>(i - 1);
      t.phi(i).Err = k.err[n];
      t.phi(i).TotBalance = k.bal[n];
      t.phi(i).RefMax = 1.0;
    }
    if (!k.marker.empty()) t.special("MarkerRUN", k.marker);
    t.c.loop.iSweep = 10;
    EXPECT_EQ(t.console([&] { acSweepReport(t.c); }), Lines{k.line}) << k.line;
  }
}

// The line comes at the poll cadence and at MaxSweep; in a time-dependent run only in the steps
// of the step-line cadence.
TEST(AcSweepReport, Cadence) {
  Reports t;
  t.c.loop.NoPollSweep = 4;
  t.c.loop.set.MaxSweep = 10;
  Lines got;
  for (std::int32_t s = 1; s <= 10; ++s) {
    t.c.loop.iSweep = s;
    for (const std::string& l : t.console([&] { acSweepReport(t.c); }))
      got.push_back(l.substr(0, 13));
  }
  EXPECT_EQ(got, (Lines{"ISweep=     4", "ISweep=     8", "ISweep=    10"}));

  Reports u(false);
  u.c.ctl.NoOutTime = 5;
  u.c.loop.NoPollSweep = 1;
  got.clear();
  for (std::int32_t step = 1; step <= 10; ++step) {
    u.c.loop.iTime = step;
    u.c.loop.iSweep = 2;
    if (!u.console([&] { acSweepReport(u.c); }).empty()) got.push_back(std::to_string(step));
  }
  EXPECT_EQ(got, (Lines{"1", "5", "10"}));
}

// A NaN error of a reported variable stops the run naming it and the sweep; one of a variable
// the reports leave out does not.
TEST(AcSweepReport, NaNErrorStops) {
  Reports t;
  t.phi(4).Err = kNaN;
  t.phi(5).Err = kNaN;
  t.c.loop.iSweep = 3;
  EXPECT_EQ(hctest::run([&] { acSweepReport(t.c); }).code, INT_MIN);
  t.phi(2).Err = kNaN;
  const hctest::Ended e = hctest::run([&] { acSweepReport(t.c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (Lines{"C1", "Current Eps NAN detected!", "PHI=UGY", "iSWEEP=3"}));
}

// ---- the step lines -------------------------------------------------------------------------

// Step lines after steps 1, 5 and 10 with NoOutTime 5, with the verdict and, when asked, the
// run's minutes in a 16-character field.
TEST(AcStepConsoleLine, CadenceAndRunTime) {
  Reports t(false);
  t.c.ctl.NoOutTime = 5;
  t.c.loop.StatusRES = "3 OK";
  t.c.tgrid.dTime = 0.1;
  Lines got;
  for (std::int32_t s = 1; s <= 10; ++s) {
    t.c.loop.iTime = s;
    t.c.cur.Time = 0.1 * s;
    for (const std::string& l : t.console([&] { acStepConsoleLine(t.c); })) got.push_back(l);
  }
  EXPECT_EQ(got, (Lines{"***iTIME=       1 Time= 1.00E-01 dTime= 1.00E-01 RES=3 OK",
                        "***iTIME=       5 Time= 5.00E-01 dTime= 1.00E-01 RES=3 OK",
                        "***iTIME=      10 Time= 1.00E+00 dTime= 1.00E-01 RES=3 OK"}));

  double now = 0;
  t.c.timers.clock = [&] { return now; };
  ft::timerstart(t.c.timers, 1);
  now = 740.4;
  t.special("IsCurTimeRUN", true);
  t.c.loop.StatusRES = "Err";
  t.c.loop.iTime = 1;
  t.c.cur.Time = 0.1;
  EXPECT_EQ(t.console([&] { acStepConsoleLine(t.c); }),
            (Lines{"***iTIME=       1 Time= 1.00E-01 dTime= 1.00E-01 RES=Err, Run=12.3"
                   "             min"}));
}

// With a VOF variable: the correction iterations and the volume and mass balances, or the
// CICSAM iterations and Courant numbers (and the correction sub-steps when it took them).
TEST(AcStepConsoleLine, FreeSurfaceLines) {
  const std::string step = "***iTIME=       1 Time= 1.00E-01 dTime= 1.00E-01 RES=2 OK";
  struct Case {
    std::string model;
    bool substep;
    Lines more;
  };
  const Case cases[] = {
      {"VOF_TSUI", false, {"  VOF:NoCorIter=   7 TotVol=  1.00E-03 TotMass= -2.00E+00"}},
      {"VOF_CICSAM",
       false,
       {"VOF/CICSAM:NoIter =   12 MaxGlobalCourantCV=  0.457", "   MaxVOFCourantCV=  0.250"}},
      {"VOF_CICSAM",
       true,
       {"VOF/CICSAM:NoIter =   12 MaxGlobalCourantCV=  0.457 NoCorrStep=   3",
        "   MaxVOFCourantCV=  0.250"}},
  };
  for (const Case& k : cases) {
    Reports t(false);
    t.c.cas.PhiIdx.IVOF = 5;
    t.c.model.ModelVOF = k.model;
    t.c.loop.set.VofCorIter = 7;
    t.c.loop.set.CicsamIter = 12;
    t.c.loop.set.VofCorrStep = 3;
    t.c.loop.set.IsVofSubStep = k.substep;
    t.c.solver.VofCourantAll = 0.4567;
    t.c.solver.VofCourantFS = 0.25;
    t.c.res.SumVolBal = 1.0;
    t.c.res.RefVolBal = 1000.0;
    t.c.res.SumMassBal = -2.0;
    t.c.res.RefMassBal = 1.0;
    t.c.loop.StatusRES = "2 OK";
    t.c.loop.iTime = 1;
    t.c.cur.Time = 0.1;
    t.c.tgrid.dTime = 0.1;
    Lines want = {step};
    want.insert(want.end(), k.more.begin(), k.more.end());
    EXPECT_EQ(t.console([&] { acStepConsoleLine(t.c); }), want) << k.model << k.substep;
  }
}

// ---- the sweep debug file -------------------------------------------------------------------

// With IsDebugSweepInfo a steady run writes <case path>_sweep.dat: the header of the reported
// names, then per sweep the number (i6) in a 16-character field and each error (1Pe9.2) in a
// 16-character field after one blank. Without it, or in a time-dependent run, no file.
TEST(AcDebugSweep, HeaderAndLines) {
  const std::string file = "case.kid_sweep.dat";
  {
    Reports t;
    t.values();
    t.special("IsDebugSweepInfo", true);
    for (std::int32_t s = 1; s <= 2; ++s) {
      t.c.loop.iSweep = s;
      acDebugSweep(t.c);
    }
    t.phi(2).Err = 12.5f;
    t.c.loop.iSweep = 123456;
    acDebugSweep(t.c);
    acCloseAllUnits(t.c.units);
    const std::string gap9(9, ' ');
    const std::string errs = "1.23E-04" + gap9 + "5.00E-01" + gap9 + "2.00E-03";
    EXPECT_EQ(t.file(file), (Lines{" Iter UGX UGY PF", "     1" + std::string(12, ' ') + errs,
                                   "     2" + std::string(12, ' ') + errs,
                                   "123456" + std::string(12, ' ') + "1.23E-04" + gap9 +
                                       "1.25E+01" + gap9 + "2.00E-03"}));
  }
  for (const bool steady : {true, false}) {
    Reports t(steady);
    if (!steady) t.special("IsDebugSweepInfo", true);
    t.c.loop.iSweep = 1;
    acDebugSweep(t.c);
    EXPECT_FALSE(std::filesystem::exists(t.dir.path() / file)) << steady;
  }
}

}  // namespace
