// The run loops driven by scripted fakes: each variable's error follows a given sequence, and
// the poll, the saves, the reports and the solves are recorded. Listing lines are exact through
// the test catalogue, whose text N reads "C<N>".
#include "core/run/acRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/ctlFile.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acProf.h"
#include "core/case/acCase.h"
#include "core/case/acControl.h"
#include "core/case/acModels.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acUserCalc.h"
#include "core/minigrid/mgStruct.h"
#include "core/output/acResults.h"
#include "core/run/acSweep.h"
#include "core/testing/catalogue.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

struct Loop;

// The loops' steps of a Loop: the solves are scripted, the others record into its log; the
// flow properties are the solver's unless the Loop gives its own.
struct Steps final : AcLoopSteps {
  Loop& t;
  explicit Steps(Loop& loop) : t(loop) {}
  void acSolvePHI(HcContext& cc, std::int32_t i) override;
  void acSolvePairPHI(HcContext& cc, std::int32_t i, std::int32_t j) override;
  void solveCoupledTGS(HcContext&) override;
  void massFlux(HcContext&, std::int32_t mode) override;
  void piso(HcContext&) override;
  void acCalcFlowProp(HcContext& cc) override;
  void acSumConcCorr(HcContext&) override;
  void acCopyTGTS(HcContext&) override;
  void acCalcUserEvent(HcContext&, std::int32_t) override {}
  std::int32_t acPollCommands(HcContext& cc) override;
  void acSaveResults(HcContext& cc) override;
  void acWriteKCP(HcContext& cc) override;
};

// The user code's parts the loops reach in these tests, recording into the log of a Loop: the
// user sensors after each sweep of a steady run and after each time step, and the step report.
struct Parts final : AcNamedModel, AcRunEvents {
  Lines& log;
  const AcRun& r;
  Parts(Lines& l, const AcRun& run) : AcNamedModel("parts"), log(l), r(run) {}
  void afterSweep(HcContext& c) override {
    if (c.cas.Main.isSteady) log.emplace_back("sensors 2");
  }
  void afterTimeStep(HcContext&) override { log.emplace_back("sensors 2"); }
  void report(HcContext&) override { log.push_back("report " + std::to_string(r.iTime)); }
};

// A serial run over the named variables with the loops' steps and the models' parts recording
// into `log`. The solve of a variable takes its error (and linear iterations) for sweep k from
// the k-th entry of its script, the last entry once the script runs out (0 without a script).
struct Loop {
  kvtest::TempDir dir;
  HcContext c;
  Lines log;
  std::map<std::string, std::vector<float>> err;
  std::map<std::string, std::vector<std::int32_t>> les;
  std::map<std::int32_t, std::int32_t> commands;  // sweep (steady) or step -> command
  double now = 0;
  double perSolve = 0;                       // seconds the fake clock advances at each solve
  bool fluxes = true;                        // the face mass fluxes are recorded
  std::function<void(HcContext&)> flowProp;  // in place of the solver's property update
  std::function<void(HcContext&, std::int32_t)> afterSolve;  // after the solve of a variable
  Steps steps{*this};

  explicit Loop(const Lines& names, bool steady = true) {
    hctest::setup(c);
    c.timers.clock = [this] { return now; };
    c.cas.Main.isSteady = steady;
    acAllocTable(c, c.cas.PhiINFO, static_cast<std::int64_t>(names.size()), "PhiINFO");
    AcPhiIndex& x = c.cas.PhiIdx;
    const std::map<std::string, std::int32_t*> std = {
        {"PF", &x.IPF},   {"UGX", &x.IUGX},       {"UGY", &x.IUGY},   {"UGZ", &x.IUGZ},
        {"TG", &x.ITG},   {"TS", &x.ITS},         {"HG", &x.IHG},     {"KTUR", &x.IKTUR},
        {"VOF", &x.IVOF}, {"EPSTUR", &x.IEPSTUR}, {"WDIS", &x.IWDIS}, {"KSGS", &x.IKSGS}};
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto n = static_cast<std::int32_t>(i + 1);
      c.cas.PhiINFO(n).Name = names[i];
      if (std.count(names[i])) *std.at(names[i]) = n;
    }
    acOpenUnitChecked(c, kLuListing, dir.root() + "case.lst");
    c.loop.steps = &steps;
    acRegisterModel(c.models, std::make_shared<Parts>(log, c.loop));
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  // A structured block of 2 x 2 CVs with the field table and the wall distance's array, for the
  // prologue's wall distance.
  void wallDistanceGrid() {
    MgStructSpec sp;
    sp.calc = {2, 2, 1};
    mgStructBox(c, sp);
    const StkGridState& s = c.stk;
    c.fields.F8 = stkTable4<double>({s.R[0].IDF, s.R[1].IDF, s.R[2].IDF},
                                    {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL}, c.cas.PhiINFO.size());
    c.views.F8 = c.fields.F8.view();
    c.marr.s.LDIS = mgHeldArray(s, 0.0f);
    c.loop.set.IsLDIS = true;
  }

  void solve(HcContext& cc, std::int32_t i) {
    TPhiInfo& p = cc.cas.PhiINFO(i);
    now += perSolve;
    log.push_back(p.Name + (cc.loop.iConcPos ? "@" + std::to_string(cc.loop.iConcPos) : ""));
    const auto at = static_cast<std::size_t>(std::max(cc.loop.iSweep, 1) - 1);
    if (err.count(p.Name)) {
      const std::vector<float>& e = err.at(p.Name);
      p.Err = e.at(std::min(at, e.size() - 1));
    }
    if (les.count(p.Name)) {
      const std::vector<std::int32_t>& e = les.at(p.Name);
      p.LESIter = e.at(std::min(at, e.size() - 1));
    }
    p.IsSolvedEarly = true;
    if (afterSolve) afterSolve(cc, i);
  }

  // A time-dependent run of n steps of flow, each converged at once.
  void convergedSteps(std::int32_t n) {
    err["UGX"] = {0.0f};
    c.tgrid.dTime = 0.1;
    c.tgrid.RunEndTime = 100.0;
    c.tgrid.TimeNextRes = 1e10;
    special("MaxTimeStep", n);
    c.cas.IsFlowMat = true;
  }

  void special(const std::string& name, std::int32_t v) {
    c.cas.SpeDat.i.names.push_back(name);
    c.cas.SpeDat.i.values.push_back(v);
  }
  void special(const std::string& name, bool v) {
    c.cas.SpeDat.l.names.push_back(name);
    c.cas.SpeDat.l.values.push_back(v);
  }

  // The recorded entries that begin with the prefix.
  Lines only(const std::string& prefix) const {
    Lines out;
    for (const std::string& l : log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  // Runs the loop of the case kind with the console captured; returns the console lines.
  Lines run() {
    testing::internal::CaptureStdout();
    if (c.cas.Main.isSteady) {
      acRunSteady(c);
    } else {
      acRunUnsteady(c);
    }
    return hctest::splitlines(testing::internal::GetCapturedStdout());
  }

  Lines listing() {
    acCloseAllUnits(c.units);
    return hctest::readlines(dir.path() / "case.lst");
  }
};

void Steps::acSolvePHI(HcContext& cc, std::int32_t i) {
  t.solve(cc, i);
}
void Steps::acSolvePairPHI(HcContext& cc, std::int32_t i, std::int32_t j) {
  t.log.push_back("pair " + cc.cas.PhiINFO(i).Name + " " + cc.cas.PhiINFO(j).Name);
}
void Steps::solveCoupledTGS(HcContext&) {
  t.log.push_back("coupledTGS");
}
void Steps::massFlux(HcContext&, std::int32_t mode) {
  if (t.fluxes) t.log.push_back("flux " + std::to_string(mode));
}
void Steps::piso(HcContext&) {
  t.log.push_back("PISO");
}
void Steps::acCalcFlowProp(HcContext& cc) {
  if (t.flowProp) {
    t.flowProp(cc);
  } else {
    AcLoopSteps::acCalcFlowProp(cc);
  }
}
void Steps::acSumConcCorr(HcContext&) {
  t.log.push_back("closure C");
}
void Steps::acCopyTGTS(HcContext&) {
  t.log.push_back("tgts");
}
std::int32_t Steps::acPollCommands(HcContext& cc) {
  const std::int32_t at = cc.cas.Main.isSteady ? cc.loop.iSweep : cc.loop.iTime;
  return t.commands.count(at) ? t.commands.at(at) : 0;
}
void Steps::acSaveResults(HcContext& cc) {
  t.log.push_back("save " + std::to_string(cc.cas.Main.isSteady ? cc.loop.iSweep : cc.loop.iTime) +
                  (cc.loop.IsSaveSweep ? " sweep" : "") + (cc.loop.IsStopCommand ? " stop" : ""));
}
void Steps::acWriteKCP(HcContext& cc) {
  t.log.push_back("kcp " + std::to_string(cc.loop.iSweep));
}

bool has(const Lines& l, const std::string& s) {
  return std::find(l.begin(), l.end(), s) != l.end();
}

// The verdicts of the steady loop: converged (never after sweep 1), the sweep limit, the
// run-time limit, the one-iteration stop; an error above 1e30 is kept as 1952.
TEST(AcRunSteady, Verdicts) {
  struct Case {
    const char* what;
    std::vector<float> err;
    std::int32_t MaxSweep;
    float TimeSolution;
    bool oneIter;
    std::int32_t sweeps;
    const char* status;
    const char* line;
  };
  const Case cases[] = {
      {"converged at once", {0.0f}, 100, -1, false, 2, "2 OK", " Solver :-) C71      2"},
      {"converged at 4", {1, 1, 1, 1e-6f}, 100, -1, false, 4, "4 OK", " Solver :-) C71      4"},
      {"sweep limit 1", {1.0f}, 1, -1, false, 1, "Err", " Solver :-) C69      1"},
      {"sweep limit 3", {1e31f}, 3, -1, false, 3, "Err", " Solver :-) C69      3"},
      {"run-time limit", {1.0f}, 100, 30, false, 2, "", " Solver :-) C70        40.00 sec"},
      {"one linear iteration", {1.0f}, 100, -1, true, 5, "OK(les)= 5", nullptr},
  };
  for (const Case& k : cases) {
    Loop t({"UGX", "PF"});
    t.err["UGX"] = k.err;
    t.err["PF"] = {0.0f};
    t.les["UGX"] = {3, 3, 2, 2, 1};
    t.les["PF"] = {1};
    t.perSolve = 10;  // two solves a sweep: 20 s
    t.c.loop.set.MaxSweep = k.MaxSweep;
    t.c.loop.set.TimeSolution = k.TimeSolution;
    t.c.loop.set.IsStopOneIterLES = k.oneIter;
    t.run();
    EXPECT_EQ(t.c.loop.iSweep, k.sweeps) << k.what;
    EXPECT_EQ(t.c.loop.StatusRES, k.status) << k.what;
    const Lines lst = t.listing();
    if (k.line) {
      EXPECT_TRUE(has(lst, k.line)) << k.what;
    }
    EXPECT_EQ(t.only("save"), Lines{"save " + std::to_string(k.sweeps)}) << k.what;
    EXPECT_EQ(t.only("sensors").size(), static_cast<std::size_t>(k.sweeps)) << k.what;
  }
  // An error above 1e30 is stored back as 1952 (which the reports then show), and keeps the
  // loop going; a NaN is the sweep report's to stop.
  Loop t({"UGX", "PF"});
  t.c.loop.iSweep = 2;
  t.c.cas.PhiINFO(1).Err = 1e31f;
  acTestConvergence(t.c);
  EXPECT_EQ(t.c.cas.PhiINFO(1).Err, 1952.0f);
  EXPECT_TRUE(t.c.loop.IsNextSweep);
}

// Sweep-cadence saves: counted from BegOutSweepRES, or from -1 when it is absent; the final
// save at the end; control-point restarts during the loop only for a positive StepOutCP.
TEST(AcRunSteady, SaveCadence) {
  struct Case {
    std::int32_t step, beg, MaxSweep, StepOutCP;
    Lines saves, kcp;
  };
  const Case cases[] = {
      {50, -999, 150, 0, {"save 49 sweep", "save 99 sweep", "save 149 sweep", "save 150"}, {}},
      {10, 20, 45, 0, {"save 20 sweep", "save 30 sweep", "save 40 sweep", "save 45"}, {}},
      {0, -999, 7, 3, {"save 7"}, {"kcp 3", "kcp 6", "kcp 7"}},
      {0, -999, 7, -1, {"save 7"}, {"kcp 7"}},
  };
  for (const Case& k : cases) {
    Loop t({"UGX"});
    t.err["UGX"] = {1.0f};
    t.c.loop.set.MaxSweep = k.MaxSweep;
    t.c.cas.Main.StepOutCP = k.StepOutCP;
    if (k.step) t.special("StepOutSweepRES", k.step);
    if (k.beg != -999) t.special("BegOutSweepRES", k.beg);
    t.run();
    EXPECT_EQ(t.only("save"), k.saves) << k.step << " " << k.beg;
    EXPECT_EQ(t.only("kcp"), k.kcp) << k.StepOutCP;
  }
}

// Stop command 1 ends the loop with the end-of-run steps and the final save; 2 prints the
// residual tables and saves nothing; 0 and negative commands are no requests.
TEST(AcRunSteady, StopCommands) {
  struct Case {
    std::int32_t cmd;
    std::int32_t sweeps;
    const char* line;
    Lines saves;
  };
  const Case cases[] = {
      {1, 7, " Solver :-) C61: NoSWEEP = 7", {"save 7 stop"}},
      {2, 7, " Solver :-) C62", {}},
      {0, 9, " Solver :-) C71      9", {"save 9"}},
      {-3, 9, " Solver :-) C71      9", {"save 9"}},
  };
  for (const Case& k : cases) {
    Loop t({"UGX"});
    t.err["UGX"] = {1, 1, 1, 1, 1, 1, 1, 1, 0};
    t.commands[7] = k.cmd;
    const Lines console = t.run();
    EXPECT_EQ(t.c.loop.iSweep, k.sweeps) << k.cmd;
    EXPECT_EQ(t.only("save"), k.saves) << k.cmd;
    const Lines lst = t.listing();
    EXPECT_TRUE(has(lst, k.line)) << k.cmd;
    // The residual tables come either way; the run-time line only with the end-of-run steps.
    EXPECT_TRUE(has(lst, "  ---------(C67)----------------")) << k.cmd;
    const bool ended = std::any_of(lst.begin(), lst.end(),
                                   [](const std::string& l) { return l.rfind(" C63 ", 0) == 0; });
    EXPECT_EQ(ended, k.cmd != 2) << k.cmd;
    // The sweep line of sweep 1 (the cadence measured at sweep 2 is 40), the verdict of a run
    // that converged (a stop request is none), then the run time.
    const bool converged = k.cmd != 1 && k.cmd != 2;
    ASSERT_EQ(console.size(), k.cmd == 2 ? 1u : converged ? 3u : 2u) << k.cmd;
    EXPECT_EQ(console[0], "ISweep=     1 Err(UGX)= 1.00E+00 TotBalance(*)= 0.00E+00") << k.cmd;
    if (converged) {
      EXPECT_EQ(console[1], "Solver :-) C71      9") << k.cmd;
    }
  }
}

// The poll cadence: nint(TimeOutSweep / TimePerSweep), at most 40, at least 1, measured at
// sweep 2 over the first two sweeps.
TEST(AcRunSteady, PollCadence) {
  EXPECT_EQ(acPollCadence(2.0f, 0.01f + 1e-4f), 40);
  EXPECT_EQ(acPollCadence(2.0f, 3.0f + 1e-4f), 1);
  EXPECT_EQ(acPollCadence(2.0f, 0.5f + 1e-4f), 4);
  EXPECT_EQ(acPollCadence(0.0f, 1.0f), 1);
  EXPECT_EQ(acPollCadence(2.0f, 0.0f), 40);
  for (const auto& [perSweep, want] : {std::pair{0.01, 40}, std::pair{3.0, 1}}) {
    Loop t({"UGX"});
    t.err["UGX"] = {1.0f};
    t.perSolve = perSweep;
    t.c.loop.set.MaxSweep = 5;
    t.run();
    EXPECT_EQ(t.c.loop.NoPollSweep, want) << perSweep;
  }
  // With MaxSweep 1 the loop never reaches sweep 2: a prologue solve's cadence 10 stays.
  Loop t({"WDIS", "UGX"});
  t.c.cas.PhiINFO(1).IsSolvedApart = true;
  t.c.loop.set.MaxSweep = 1;
  testing::internal::CaptureStdout();
  acRunPrologue(t.c);
  testing::internal::GetCapturedStdout();
  t.run();
  EXPECT_EQ(t.c.loop.NoPollSweep, 10);
}

// The order of the solves of one sweep, by the way of solving and the case's variables.
TEST(AcSolveSweep, Order) {
  struct Case {
    const char* what;
    Lines names;
    std::int32_t way;
    Lines order;
  };
  const Case cases[] = {
      {"balance equations in table order",
       {"PF", "UGZ", "UGX", "UGY"},
       1,
       {"PF", "UGZ", "UGX", "UGY"}},
      {"SIMPLE",
       {"X1", "TG", "C1", "KTUR", "PF", "UGZ", "C2", "UGY", "UGX", "EPSTUR", "VOF"},
       2,
       {"VOF", "UGX", "UGY", "UGZ", "flux 1", "PF", "C1@1", "C2@2", "closure C", "TG", "KTUR",
        "EPSTUR", "X1"}},
      {"SIMPLE with PISO",
       {"PF", "UGX", "UGY", "HG", "UGZ"},
       3,
       {"UGX", "UGY", "UGZ", "flux 1", "PF", "PISO", "HG"}},
      {"TS alone", {"TS", "PF", "UGX"}, 2, {"UGX", "flux 1", "PF", "TS"}},
  };
  for (const Case& k : cases) {
    Loop t(k.names);
    t.c.cas.Way = static_cast<SolveWay>(k.way);
    for (std::int32_t i = 1; i <= t.c.cas.PhiINFO.size(); ++i) {
      const std::string& n = t.c.cas.PhiINFO(i).Name;
      if (n == "C1" || n == "C2")
        t.c.model.ConcPhi.at(static_cast<std::size_t>(t.c.model.ConcCount++)) = i;
      if (n == "KTUR") t.c.loop.set.TurbPhi[0] = i;
      if (n == "EPSTUR") t.c.loop.set.TurbPhi[1] = i;
    }
    t.c.loop.iSweep = 3;
    acBeginSweep(t.c);
    acSolveSweep(t.c);
    EXPECT_EQ(t.log, k.order) << k.what;
  }
}

// The energy branch with both temperatures, by the models and the coupling switch; a variable
// solved apart is never solved in a sweep; a pair is solved once.
TEST(AcSolveSweep, EnergyPairsAndApart) {
  struct Case {
    const char* what;
    bool fs, l2, coupled, structured;
    Lines order;
  };
  const Case cases[] = {
      {"plain", false, false, false, true, {"TG", "TS", "tgts"}},
      {"structured coupled", false, false, true, true, {"coupledTGS", "tgts"}},
      {"porous models: the pair", true, false, false, true, {"pair TG TS", "tgts"}},
      {"porous and tube-bundle models", true, true, false, true, {"TG", "TS", "tgts"}},
  };
  for (const Case& k : cases) {
    Loop t({"TS", "WDIS", "TG", "UGX"});
    t.c.cas.PhiINFO(2).IsSolvedApart = true;
    t.c.cas.PhiINFO(4).Solved = false;
    t.c.cas.Way = SolveWay::SIMPLE;
    t.c.cas.IsFSModel = k.fs;
    t.c.cas.IsL2Model = k.l2;
    t.c.loop.set.IsCoupledSolveTGS = k.coupled;
    t.fluxes = false;
    t.c.loop.iSweep = 1;
    acBeginSweep(t.c);
    acSolveSweep(t.c);
    EXPECT_EQ(t.log, k.order) << k.what;
  }
  // Balance equations: the catch-all step reaches the temperatures; the coupled pair is solved
  // once, as one system, at the first of them, and only when both are solved.
  for (const bool tsSolved : {true, false}) {
    Loop t({"UGX", "TS", "TG"});
    t.c.cas.Way = SolveWay::BalanceEQU;
    t.c.cas.PhiINFO(2).Solved = tsSolved;
    t.c.loop.set.IsCoupledSolveTGS = true;
    t.fluxes = false;
    t.c.loop.iSweep = 1;
    acBeginSweep(t.c);
    acSolveSweep(t.c);
    const Lines order = tsSolved ? Lines{"UGX", "coupledTGS", "tgts"} : Lines{"UGX", "TG", "tgts"};
    EXPECT_EQ(t.log, order);
  }
  // Partners named both ways are solved together once, even when the pair solve leaves the
  // bookkeeping to the sweep.
  Loop t({"A", "B", "C"});
  t.c.cas.PhiINFO(1).PairPHI = 2;
  t.c.cas.PhiINFO(2).PairPHI = 1;
  acBeginSweep(t.c);
  acSolveSweep(t.c);
  EXPECT_EQ(t.log, (Lines{"pair A B", "C"}));
}

// The turbulence variables are held back in sweep 1 while the start delay applies, and not
// picked up by the catch-all step; from sweep 2 on they are solved in the list's order.
TEST(AcSolveSweep, TurbulenceDelay) {
  for (const std::int32_t delay : {0, 5}) {
    Loop t({"EPSTUR", "KTUR", "UGX", "PF"});
    t.c.cas.Way = SolveWay::SIMPLE;
    t.fluxes = false;
    t.c.loop.set.TurbPhi = {2, 1};
    t.c.loop.set.SweepBeforeKE = delay;
    for (std::int32_t s = 1; s <= 2; ++s) {
      t.c.loop.iSweep = s;
      acBeginSweep(t.c);
      acSolveSweep(t.c);
    }
    const Lines first = {"UGX", "PF"}, turb = {"KTUR", "EPSTUR"};
    Lines want = first;
    if (delay == 0) want.insert(want.end(), turb.begin(), turb.end());
    want.insert(want.end(), first.begin(), first.end());
    want.insert(want.end(), turb.begin(), turb.end());
    EXPECT_EQ(t.log, want) << delay;
  }
}

// The prologue solves a variable solved apart until its error is within its tolerance, prints
// its lines, and brackets the wall distance with its console lines when the distance array exists.
TEST(AcRunPrologue, SolveBeforeAndWallDistance) {
  for (const bool restart : {false, true}) {
    Loop t({"UGX", "WDIS"});
    TPhiInfo& w = t.c.cas.PhiINFO(2);
    w.IsSolvedApart = true;
    w.Restored = true;
    t.c.cas.Start = restart ? StartKind::FromResults : StartKind::NewRun;
    t.err["WDIS"] = {0.5f, 0.01f, 1e-6f};
    t.wallDistanceGrid();
    testing::internal::CaptureStdout();
    acRunPrologue(t.c);
    const Lines console = hctest::splitlines(testing::internal::GetCapturedStdout());
    const Lines lst = t.listing();
    Lines want = {"", std::string(56, '='),
                  "=====  The solution BEFORE SWEEP/TIME loop   ===========", std::string(56, '=')};
    if (restart) {
      EXPECT_EQ(t.log, Lines{});
      EXPECT_EQ(console, (Lines{"C138 C141", "C139 C141"}));
    } else {
      EXPECT_EQ(t.log, (Lines{"WDIS", "WDIS", "WDIS"}));
      EXPECT_EQ(console,
                (Lines{".Solve Before SWEEP: WDIS", "   NoSweep=      3 Err(WDIS)= 1.00E-06",
                       "C138 C141", "C139 C141"}));
      want.push_back("PHI= WDIS , NoSweep=     3 Err = 1.00E-06");
    }
    EXPECT_EQ(lst, want);
  }
  // Without WDIS the geometric distance; the profiling switches are read.
  Loop t({"UGX"});
  t.wallDistanceGrid();
  t.special("IsSweepProf", true);
  t.special("LesProf", std::int32_t{3});
  testing::internal::CaptureStdout();
  acRunPrologue(t.c);
  EXPECT_EQ(hctest::splitlines(testing::internal::GetCapturedStdout()),
            (Lines{"C138 C140", "C139 C140"}));
  EXPECT_TRUE(t.c.loop.prof.IsSweepProf);
  EXPECT_EQ(t.c.loop.prof.LesProf, 3);
}

// The wall distance's console lines as the shipped catalogues word them: the start and end
// words (Solver 138, 139, which the inlet generator's lines share) before the way (140, 141).
TEST(AcRunPrologue, WallDistanceLinesOfBothCatalogues) {
  struct Row {
    const char* lang;
    bool wdis;
    Lines want;
  };
  const Row rows[] = {
      {"ru",
       false,
       {"Начало: расстояние до стенки (геометрически)",
        "Окончание: расстояние до стенки (геометрически)"}},
      {"ru",
       true,
       {"Начало: расстояние до стенки (по полю WDIS)",
        "Окончание: расстояние до стенки (по полю WDIS)"}},
      {"en", false, {"Start: wall distance (geometric)", "End: wall distance (geometric)"}},
      {"en",
       true,
       {"Start: wall distance (from the WDIS field)", "End: wall distance (from the WDIS field)"}},
  };
  for (const Row& w : rows) {
    Loop t(w.wdis ? Lines{"WDIS"} : Lines{"UGX"});
    const hctest::ShippedCatalogue shipped(w.lang);
    t.c.tools = shipped.tools();
    acReadMessages(t.c);
    t.wallDistanceGrid();
    testing::internal::CaptureStdout();
    acRunPrologue(t.c);
    EXPECT_EQ(hctest::splitlines(testing::internal::GetCapturedStdout()), w.want) << w.lang;
  }
}

// The four residual tables of the listing (golden checked by hand: testdata/hydro/README.md).
TEST(AcPrintResidualTable, Golden) {
  Loop t({"UGX", "PF", "TG"});
  TPhiInfo& u = t.c.cas.PhiINFO(1);
  u.MaxRes = 2.0;
  u.RefMax = 4.0;
  u.TotRes = 300.0;
  u.RefTot = 1.0;
  u.MaxCor = 1e-3;
  u.RefCor = 1.0;
  u.TotBalance = -0.25;
  t.c.cas.PhiINFO(2).Solved = false;
  TPhiInfo& g = t.c.cas.PhiINFO(3);
  g.MaxRes = 0.0;
  g.RefMax = 0.0;
  g.TotRes = 5.0;
  g.RefTot = 0.5;
  g.MaxCor = 2.5;
  g.RefCor = 1.0;
  g.TotBalance = 12.0;
  t.c.res.SumMassBal = 1e-6;
  t.c.res.RefMassBal = 2.0;
  acPrintResidualTable(t.c);
  EXPECT_EQ(t.listing(), hctest::readlines(std::string(KV_TESTDATA) + "/hydro/restable.golden"));
}

// The unsteady loop with a step limit: steps 1..5, the stop line, step 5's results and report
// once, then the statistics; a stop without saving after step 7 leaves out all of them.
// Steps of 0.1 s up to step maxStep, each converging at its second sweep, no save time.
void stepsUpTo(Loop& t, std::int32_t maxStep) {
  t.err["UGX"] = {0.0f};
  t.c.tgrid.dTime = 0.1;
  t.c.tgrid.RunEndTime = 100.0;
  t.c.tgrid.TimeNextRes = 1e10;
  t.special("MaxTimeStep", maxStep);
}

// A run that diverges stops after the sweep in which it does, before that sweep's control
// point or any save: a field beyond 1e20 in magnitude while its range is the default (+-1e30)
// or not a finite number, or a header value that is not finite, is message 511 with the name
// and the sweep, in either loop. A field held at a bound the case narrowed (MinValue 0) runs on.
TEST(AcCheckDivergence, StopsBeforeTheSweepIsSaved) {
  EXPECT_FALSE(acDivergedValue(0.0, 0.0, 1.0e30));  // at a bound the case set: a limit
  EXPECT_FALSE(acDivergedValue(9.9e19, -1.0e30, 1.0e30));
  EXPECT_FALSE(acDivergedValue(-9.9e19, -1.0e30, 1.0e30));
  // far below the clamp: the PF of 5.8e26 and U of 1e15 of a run that ended "at its limit"
  EXPECT_TRUE(acDivergedValue(5.8e26, -1.0e30, 1.0e30));
  EXPECT_TRUE(acDivergedValue(-1.0e20, -1.0e30, 1.0e30));
  EXPECT_TRUE(acDivergedValue(1.0e30, -1.0e30, 1.0e30));
  EXPECT_TRUE(acDivergedValue(-1.0e30, -1.0e30, 5.0));
  EXPECT_TRUE(acDivergedValue(std::nan(""), 0.0, 1.0));
  EXPECT_TRUE(acDivergedValue(-INFINITY, -1.0e35, 1.0e35));
  struct Case {
    const char* what;
    bool steady;
    std::function<void(HcContext&, std::int32_t)> change;  // at the third sweep or step
    Lines tail;
  };
  const double clamp = static_cast<double>(1.0e30f);
  const Case cases[] = {
      {"PF at the clamp",
       true,
       [&](HcContext& c, std::int32_t) { c.fields.F8.data()[4] = clamp; },
       {"C511", "PF", "iSWEEP=3"}},
      {"UGX NaN",
       true,
       [](HcContext& c, std::int32_t) { c.fields.F8.data()[1] = std::nan(""); },
       {"C511", "UGX", "iSWEEP=3"}},
      {"P0 infinite",
       true,
       [](HcContext& c, std::int32_t) { c.cas.P0 = INFINITY; },
       {"C511", "P0", "iSWEEP=3"}},
      {"PF at its own bound",
       true,
       [](HcContext& c, std::int32_t) { c.fields.F8.data()[4] = 0; },
       {}},
      {"UGX at the clamp, time loop",
       false,
       [&](HcContext& c, std::int32_t) { c.fields.F8.data()[0] = -clamp; },
       {"C511", "UGX", "iSWEEP=1"}},
  };
  for (const Case& k : cases) {
    Loop t({"UGX", "PF"}, k.steady);
    t.err["UGX"] = t.err["PF"] = {1.0f};
    t.c.cas.PhiINFO(2).MinValue = 0;
    t.c.cas.Main.StepOutCP = 1;
    t.c.loop.set.MaxSweep = 5;
    StkTable4<double>& f = t.c.fields.F8;
    f = stkTable4<double>({1, 1, 1}, {3, 1, 1}, 2, 0.5);
    t.c.views.F8 = f.view();
    if (!k.steady) stepsUpTo(t, 5);
    t.afterSolve = [&](HcContext& c, std::int32_t) {
      if ((k.steady ? c.loop.iSweep : c.loop.iTime) == 3) k.change(c, 0);
    };
    const hctest::Ended e = hctest::run([&] {
      if (k.steady) {
        acRunSteady(t.c);
      } else {
        acRunUnsteady(t.c);
      }
    });
    if (k.tail.empty()) {
      EXPECT_EQ(e.code, INT_MIN) << k.what;
      EXPECT_TRUE(has(t.log, "save 5")) << k.what;
      continue;
    }
    EXPECT_EQ(e.code, 777) << k.what;
    ASSERT_GE(e.console.size(), 3u) << k.what;
    EXPECT_EQ(Lines(e.console.end() - 3, e.console.end()), k.tail) << k.what;
    // the control points and saves of the sweeps or steps before
    EXPECT_EQ(t.only("kcp").size(), 2u) << k.what;
    EXPECT_EQ(t.only("save"), k.steady ? Lines{} : (Lines{"save 1", "save 2"})) << k.what;
  }
}

TEST(AcRunUnsteady, StepLimitAndStop) {
  {
    Loop t({"UGX"}, false);
    stepsUpTo(t, 5);
    t.run();
    EXPECT_EQ(t.c.loop.iTime, 5);
    EXPECT_EQ(t.only("save"), (Lines{"save 1", "save 2", "save 3", "save 4", "save 5 stop"}));
    EXPECT_EQ(t.only("report"),
              (Lines{"report 1", "report 2", "report 3", "report 4", "report 5"}));
    EXPECT_EQ(t.only("sensors").size(), 5u);  // once per step, not per sweep
    const Lines lst = t.listing();
    const auto at = std::find(lst.begin(), lst.end(), " Solver :-) C61: iTIME = 5");
    ASSERT_NE(at, lst.end());
    ASSERT_GE(lst.end() - at, 5);
    EXPECT_EQ(at[1].rfind(" C63 ", 0), 0u);
    EXPECT_EQ(at[2], "  Max. SWEEP iter.....=     2");
    EXPECT_EQ(at[3], "  Min. SWEEP iter.....=     2");
    EXPECT_EQ(at[4], "  Midle SWEEP iter....=    2.");
  }
  {
    Loop t({"UGX"}, false);
    t.err["UGX"] = {0.0f};
    t.c.tgrid.dTime = 0.1;
    t.c.tgrid.RunEndTime = 100.0;
    t.commands[7] = 2;
    t.run();
    EXPECT_EQ(t.c.loop.iTime, 7);
    EXPECT_EQ(t.only("save").size(), 6u);
    EXPECT_EQ(t.only("report").back(), "report 6");
    const Lines lst = t.listing();
    EXPECT_EQ(lst.back(), " Solver :-) C62");
    EXPECT_FALSE(has(lst, "  Max. SWEEP iter.....=     2"));
  }
}

// The reports and lines of the time loop by their cadences (NoDialogSweep 5, NoOutTime 5):
// sweep file records and step lines after steps 1, 5 and 10, each step converging at its
// second sweep; the sweep line once, at step 1's first sweep, before the cadence measured at
// its second sweep (40) leaves the others out.
TEST(AcRunUnsteady, ReportsAndStepLines) {
  Loop t({"UGX"}, false);
  stepsUpTo(t, 11);
  t.c.ctl.NoOutTime = 5;
  t.c.ctl.Set.NoDialogSweep = 5;
  std::istringstream none;
  ctlInit(t.c.link, t.dir.root() + "case", {}, ft::OsRule::Linux, none);
  acSendRunInfo(t.c);
  Lines lines;
  for (const std::string& l : t.run())
    if (!l.starts_with("C63 ")) lines.push_back(l);
  EXPECT_EQ(lines, (Lines{"ISweep=     1 Err(*)= 0.00E+00 TotBalance(*)= 0.00E+00",
                          "***iTIME=       1 Time= 1.00E-01 dTime= 1.00E-01 RES=2 OK",
                          "***iTIME=       5 Time= 5.00E-01 dTime= 1.00E-01 RES=2 OK",
                          "***iTIME=      10 Time= 1.00E+00 dTime= 1.00E-01 RES=2 OK"}));
  acCloseAllUnits(t.c.units);
  const Lines swp = hctest::readlines(t.dir.path() / "case.cswp");
  Lines heads;
  for (std::size_t i = 1; i + 1 < swp.size(); i += 5) heads.push_back(swp[i] + swp[i + 1]);
  EXPECT_EQ(heads, (Lines{"         2 0.100000E+00", "         2 0.500000E+00",
                          "         2 0.100000E+01"}));
}

// A 32-bit time would stall at 1024 s with steps of 2^-15 s: the loop runs to the end of the
// time table and stops there, after step 101, at exactly 1024 + 101 * 2^-15 s.
TEST(AcRunUnsteady, TimeKeepsAdvancing) {
  Loop t({"UGX"}, false);
  const double dt = std::ldexp(1.0, -15);
  t.c.cur.Time = 1024.0;
  t.c.tgrid.dTime = dt;
  t.c.tgrid.RunEndTime = static_cast<float>(1024.0 + 100 * dt);
  t.c.tgrid.TimeNextRes = 1e10;
  t.special("MaxTimeStep", std::int32_t{1000});
  t.run();
  EXPECT_EQ(t.c.loop.iTime, 101);
  EXPECT_EQ(t.c.cur.Time, 1024.0 + 101 * dt);
  EXPECT_FALSE(t.c.loop.IsStopCommand);  // ended by the table, not by the step guard
}

// The weights of the three-level scheme at each step (A, B, A − B): a fresh run's first step
// has no previous step and takes those of the implicit scheme; later steps those of the
// previous step and this one, also when the step changes (0.1 to 0.05 at t = 0.3: A 1.5,
// B 1/6); a run continued from a restart with old levels starts from the stored previous step;
// the implicit scheme keeps no previous step.
TEST(AcRunUnsteady, ThreeLevelWeightsOfEachStep) {
  using W = std::array<float, 3>;
  struct Case {
    const char* what;
    TimeScheme scheme;
    double restartOld;  // > 0: a restart with old levels and this previous step
    std::vector<W> want;
  };
  const W first{1, 0, 1}, equal{2, 0.5f, 1.5f}, halved{1.5f, 1.0f / 6, 1.5f - 1.0f / 6};
  const Case cases[] = {
      {"fresh", TimeScheme::TTS_3LEVEL, 0, {first, equal, equal, halved, equal}},
      {"restart", TimeScheme::TTS_3LEVEL, 0.2f, {halved, equal, equal, halved, equal}},
      {"implicit", TimeScheme::TTS_IMPLICIT, 0, {first, first, first, first, first}},
  };
  for (const Case& k : cases) {
    Loop t({"UGX"}, false);
    stepsUpTo(t, 5);
    t.c.tgrid.NoTimeZone = 2;
    t.c.tgrid.zone(1) = {0.0f, 0.25f, 0.1f, 1e10f, 0};
    t.c.tgrid.zone(2) = {0.25f, 10.0f, 0.05f, 1e10f, 0};
    t.c.loop.set.TemporalSheme = k.scheme;
    if (k.restartOld > 0) {
      t.c.loop.set.IsTimeRestart = true;
      t.c.loop.dTimeOld = k.restartOld;
    }
    std::vector<W> got;
    t.afterSolve = [&](HcContext& c, std::int32_t) {
      if (c.loop.iSweep == 1) got.push_back({c.solver.A, c.solver.B, c.solver.AmB});
    };
    t.run();
    ASSERT_EQ(got.size(), k.want.size()) << k.what;
    for (std::size_t i = 0; i < got.size(); ++i)
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_FLOAT_EQ(got[i][j], k.want[i][j]) << k.what << " step " << i + 1 << " " << j;
    EXPECT_EQ(t.c.loop.dTimeOld, k.scheme == TimeScheme::TTS_3LEVEL ? 0.05f : -1.0) << k.what;
  }
}

// The old time levels: a three-level run shifts old into old-old before it copies the current
// values; an implicit run fills the old level only.
TEST(AcBeforeTime, TimeLevels) {
  for (const TimeScheme scheme : {TimeScheme::TTS_IMPLICIT, TimeScheme::TTS_3LEVEL}) {
    const bool three = scheme == TimeScheme::TTS_3LEVEL;
    Loop t({"UGX"}, false);
    std::vector<double> cur{1, 2}, old{3, 4}, old2{5, 6};
    std::vector<float> rcur{7}, rold{8}, rold2{9};
    t.c.loop.levels8.push_back({cur, old, old2});
    t.c.loop.levels4.push_back({rcur, rold, rold2});
    t.c.loop.set.TemporalSheme = scheme;
    acBeforeTime(t.c);
    EXPECT_EQ(old, (std::vector<double>{1, 2})) << three;
    EXPECT_EQ(old2, three ? (std::vector<double>{3, 4}) : (std::vector<double>{5, 6}));
    EXPECT_EQ(rold, std::vector<float>{7}) << three;
    EXPECT_EQ(rold2, std::vector<float>{three ? 8.0f : 9.0f}) << three;
  }
}

// The profilers time only with IsSweepProf; the linear-solver stages only for iteration
// LesProf and for stages outside the iterations (0).
TEST(AcProf, Guards) {
  for (const bool on : {false, true}) {
    Loop t({"UGX"});
    t.c.loop.prof.IsSweepProf = on;
    t.c.loop.prof.LesProf = 3;
    for (std::int32_t it = 0; it <= 5; ++it) {
      const std::string l = "stage" + std::to_string(it);
      acLesProfStart(t.c, it, l);
      acLesProfStop(t.c, it, l);
    }
    acSweepProfStart(t.c, "acCalcFlowProp", 1);
    acSweepProfStop(t.c, "acCalcFlowProp");
    Lines timed;
    for (const ft::ProfTimer& p : t.c.timers.prof) timed.push_back(ft::trimr(p.name));
    EXPECT_EQ(timed, on ? (Lines{"stage0", "stage3", "acCalcFlowProp"}) : Lines{}) << on;
  }
  // LesProf 0: no linear-solver stage is timed even with profiling on.
  Loop t({"UGX"});
  t.c.loop.prof.IsSweepProf = true;
  acLesProfStart(t.c, 0, "stage0");
  EXPECT_TRUE(t.c.timers.prof.empty());
}

// The checkpoints print the run's minutes on process 0 only, and only with IsCurTimeRUN.
TEST(AcProf, Checkpoints) {
  for (const std::int32_t id : {0, 1}) {
    for (const bool on : {false, true}) {
      Loop t({"UGX"});
      t.c.run.MyID = id;
      if (on) t.special("IsCurTimeRUN", true);
      t.now = 12.34 * 60;
      testing::internal::CaptureStdout();
      acRunCheckpoint(t.c, "Before KGR");
      const Lines out = hctest::splitlines(testing::internal::GetCapturedStdout());
      EXPECT_EQ(out, id == 0 && on ? Lines{"Working Time at \"Before KGR\"=12.3 min"} : Lines{})
          << id << on;
    }
  }
}

// The face fluxes of a step's first sweep: the structured grid forms them at the first sweep of
// every step; the unstructured grid only while IsMflowReady is clear, so fluxes that the restart
// gave (or a flux pass formed) are kept.
TEST(AcBeginSweep, FirstSweepFluxesUntilTheyAreReady) {
  struct Row {
    bool usk, ready;
    std::size_t firstSweepPasses;
  };
  for (const Row& k :
       {Row{false, false, 3}, Row{false, true, 3}, Row{true, false, 3}, Row{true, true, 0}}) {
    SCOPED_TRACE(std::to_string(k.usk) + " " + std::to_string(k.ready));
    Loop t({"UGX"}, false);
    t.convergedSteps(3);
    t.c.cas.IsUnstructured = k.usk;
    t.c.cas.IsStructured = !k.usk;
    t.c.uflux.IsMflowReady = k.ready;
    t.flowProp = [](HcContext&) {};
    t.run();
    EXPECT_EQ(static_cast<std::size_t>(std::count(t.log.begin(), t.log.end(), "flux 0")),
              k.firstSweepPasses);
  }
}

// The profiling report goes to the debug file only when something was timed.
TEST(AcRunCase, ProfilingReport) {
  for (const bool on : {false, true}) {
    Loop t({"UGX"});
    if (on) t.special("IsSweepProf", true);
    t.c.cas.IsFlowMat = true;
    const std::string deb = t.dir.root() + "case.deb";
    acOpenUnitChecked(t.c, kLuDebug, deb);
    testing::internal::CaptureStdout();
    acRunCase(t.c);
    testing::internal::GetCapturedStdout();
    acCloseAllUnits(t.c.units);
    EXPECT_EQ(hctest::readlines(deb).empty(), !on) << on;
  }
}

// Each loop clears the known-constant flags of the property update before it first calls the
// update, so a second run fills every property again.
TEST(AcRunCase, FlowPropFlagsClearedAtStart) {
  for (const bool steady : {true, false}) {
    Loop t({"UGX"}, steady);
    t.convergedSteps(2);
    t.c.loop.IsFlowPropDone = {true, true, true, true};
    std::vector<bool> anySet;
    t.flowProp = [&](HcContext& cc) {
      AcFlowPropFlags& f = cc.loop.IsFlowPropDone;
      anySet.push_back(f.IsConstDens || f.IsConstVisc || f.IsConstCP || f.IsConstCond);
      f = {true, true, true, true};
    };
    t.run();
    ASSERT_GE(anySet.size(), 2u) << steady;
    EXPECT_FALSE(anySet[0]) << steady;
    EXPECT_TRUE(anySet[1]) << steady;
  }
}

// ---- the model interface --------------------------------------------------------------------

// A model with the run events of the loops and a variable solver that solves the variable
// named `own` (none: ""), each recording what it was called with.
struct EventModel final : AcNamedModel, AcRunEvents, AcVarSolver {
  Lines seen;
  const HcContext& c;
  std::string own;
  EventModel(const HcContext& cc, std::string name) : AcNamedModel("events"), c(cc), own(name) {}
  std::string phi(i32 i) const { return c.cas.PhiINFO(i).Name; }
  void beforeTimeLoop(HcContext&) override { seen.emplace_back("beforeTimeLoop"); }
  void beforeTimeStep(HcContext&) override { seen.emplace_back("beforeTimeStep"); }
  void beforeSweep(HcContext&) override { seen.emplace_back("beforeSweep"); }
  void afterSolve(HcContext&, i32 i) override { seen.push_back("afterSolve " + phi(i)); }
  void beforeTurbulence(HcContext&) override { seen.emplace_back("beforeTurbulence"); }
  void afterSweep(HcContext&) override { seen.emplace_back("afterSweep"); }
  void afterTimeStep(HcContext&) override { seen.emplace_back("afterTimeStep"); }
  void beforeSave(HcContext&) override { seen.emplace_back("beforeSave"); }
  void report(HcContext&) override { seen.emplace_back("report"); }
  void endRun(HcContext&) override { seen.emplace_back("endRun"); }
  bool solves(i32 i) const override { return phi(i) == own; }
  void solve(HcContext&, i32 i) override { seen.push_back("solve " + phi(i)); }
};

// A registered model sees the loops' events in their order: an unsteady run of one time step of
// two sweeps (the last one stops the run with a save), then the end of the time loop; a steady
// run of three sweeps with its final save. Each variable solved is an event; the one the model
// solves itself is handed to it and the solver's own solve passes it over.
TEST(AcModelInterface, EventsInTheOrderOfTheLoops) {
  for (const bool steady : {false, true}) {
    Loop t({"UGX", "T"}, steady);
    if (steady) {
      t.err["UGX"] = {1, 1, 0};
      t.err["T"] = {0};
    } else {
      stepsUpTo(t, 1);
    }
    auto m = std::make_shared<EventModel>(t.c, "T");
    acRegisterModel(t.c.models, m);
    testing::internal::CaptureStdout();
    acRunCase(t.c);
    testing::internal::GetCapturedStdout();
    const Lines sweep = {"beforeSweep", "afterSolve UGX", "solve T", "afterSolve T", "afterSweep"};
    const int sweeps = steady ? 3 : 2;
    Lines want = steady ? Lines{} : Lines{"beforeTimeLoop", "beforeTimeStep"};
    for (int k = 0; k < sweeps; ++k) want.insert(want.end(), sweep.begin(), sweep.end());
    if (!steady) want.emplace_back("afterTimeStep");
    for (const char* e : {"beforeSave", "report"}) want.emplace_back(e);
    if (!steady) want.emplace_back("endRun");
    EXPECT_EQ(m->seen, want) << steady;
    EXPECT_EQ(t.only("UGX"), Lines(static_cast<std::size_t>(sweeps), "UGX")) << steady;
    EXPECT_TRUE(t.only("T").empty()) << steady;
    // The part of the loops' own fixture registered first also saw its events.
    EXPECT_EQ(t.only("sensors").size(), steady ? 3u : 1u);
  }
}

// The turbulence list of a sweep comes after the models' event before it, held back while the
// update is not allowed (first sweep of a delay) and solved after it: the sweep asks the
// registry, not the model number.
TEST(AcModelInterface, TurbulenceListAfterItsEvent) {
  for (const std::int32_t iSweep : {1, 2}) {
    Loop t({"PF", "UGX", "KTUR"});
    t.c.cas.Way = SolveWay::SIMPLE;
    t.c.loop.set.TurbPhi[0] = t.c.cas.PhiIdx.IKTUR;
    t.c.loop.set.SweepBeforeKE = 5;
    auto m = std::make_shared<EventModel>(t.c, "");
    acRegisterModel(t.c.models, m);
    t.c.loop.iSweep = iSweep;
    acBeginSweep(t.c);
    acSolveSweep(t.c);
    Lines want = {"beforeSweep", "afterSolve UGX", "afterSolve PF", "beforeTurbulence"};
    if (iSweep == 2) want.emplace_back("afterSolve KTUR");
    EXPECT_EQ(m->seen, want) << iSweep;
    EXPECT_EQ(t.only("KTUR").size(), iSweep == 2 ? 1u : 0u) << iSweep;
  }
}

}  // namespace
