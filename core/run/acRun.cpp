#include "core/run/acRun.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/base/acProf.h"
#include "core/case/acControl.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acSolverSet.h"
#include "core/case/acSpeData.h"
#include "core/case/acTimeGrid.h"
#include "core/case/acUserVars.h"
#include "core/case/acVariant.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/stkCoupled.h"
#include "core/equation/stkDev.h"
#include "core/equation/stkInfo.h"
#include "core/equation/stkLdis.h"
#include "core/equation/stkPISO.h"
#include "core/equation/uskCoupled.h"
#include "core/equation/uskDev.h"
#include "core/equation/uskFluxVel.h"
#include "core/equation/uskInfo.h"
#include "core/equation/uskMaxRes.h"
#include "core/equation/uskPIGInlet.h"
#include "core/equation/uskPISO.h"
#include "core/equation/uskPrint.h"
#include "core/grid/stkAccess.h"
#include "core/output/acResults.h"
#include "core/output/acValid.h"
#include "core/output/stkMinMax.h"
#include "core/output/uskLdisCache.h"
#include "core/output/uskMinMax.h"
#include "core/run/acMain.h"
#include "core/run/acSweep.h"
#include "ftools/atString.h"
#include "ftools/atTimer.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

// The loops' call of the periodic drive (the rate and the friction factor), by the grid kind.
void periodicDrive(HcContext& c) {
  if (c.cas.IsUnstructured) {
    uskPeriodicDrive(c, 0);
  } else {
    stkPeriodicDrive(c, 0);
  }
}

constexpr int kMsgStopSave = 61;
constexpr int kMsgStopNow = 62;
constexpr int kMsgRunTime = 63;
constexpr int kMsgResTitle1 = 64;  // 64..67 the four tables
constexpr int kMsgBalanceRow = 68;
constexpr int kMsgSweepLimit = 69;
constexpr int kMsgTimeLimit = 70;
constexpr int kMsgConverged = 71;
constexpr int kMsgUserScalars = 52;
constexpr int kMsgDrive = 76;
constexpr int kMsgLDISStart = 138;
constexpr int kMsgLDISEnd = 139;
constexpr int kMsgLDISGeom = 140;
constexpr int kMsgLDISWDIS = 141;
constexpr int kMsgDiverged = 511;

constexpr int kTimerRun = 1;
constexpr int kTimerLoop = 2;
constexpr int kTimerSweep = 3;

const std::string kRule(56, '=');

// Process 0 with the listing open.
bool listing(const HcContext& c) {
  return c.run.MyID == 0 && c.units.isOpen(kLuListing);
}

void lst(HcContext& c, std::string_view line) {
  if (listing(c)) c.units[kLuListing].file.write_line(line);
}

void console(const HcContext& c, std::string_view line) {
  if (c.run.MyID == 0) os::writeconsole(line);
}

std::string msg(const HcContext& c, int n) {
  return ft::trimr(acMsg(c.msg, n));
}

// The three-line banner of a loop: an empty line, the title between two rules.
void banner(HcContext& c, std::string_view title) {
  lst(c, "");
  lst(c, kRule);
  lst(c, title);
  lst(c, kRule);
}

std::string itext(std::int32_t v) {
  return std::to_string(v);
}

// "(a,I6,1x,a,1PE9.2)": the text, the number, the second text and the error.
std::string errline(std::string_view a, std::int32_t n, std::string_view b, float e) {
  return ft::fwrite("(a,I6,1x,a,1PE9.2)", {a, std::int64_t{n}, b, e});
}

TPhiInfo& phi(HcContext& c, std::int32_t i) {
  return c.cas.PhiINFO(i);
}

// The variables of the table, 1..NoPHI (0 when the table is not allocated).
std::int32_t nophi(const HcContext& c) {
  return c.cas.PhiINFO.allocated ? c.cas.PhiINFO.size() : 0;
}

bool specialL(const HcContext& c, std::string_view name) {
  bool v = false;
  return acGetLSpeDat(c.cas.SpeDat, c.tools.os, name, v) && v;
}

std::int32_t specialI(const HcContext& c, std::string_view name, std::int32_t def) {
  std::int32_t v = def;
  return acGetISpeDat(c.cas.SpeDat, c.tools.os, name, v) ? v : def;
}

// The line of a stop request or limit through the solver-line printer (process 0, listing).
void solverline(HcContext& c, std::string_view text) {
  if (listing(c)) acPrintSolverLine(c, text);
}

// The verdict of a run (converged, or a limit reached): its listing line, and the same line on
// the console, so the run's end says how it ended.
void verdict(HcContext& c, std::string_view text) {
  solverline(c, text);
  console(c, "Solver :-) " + ft::trimr(text));
}

// The run-time limit: process 0 compares the run's elapsed seconds with TimeSolution and
// writes message 70 when it is reached; the verdict is broadcast. True: go on.
bool withintime(HcContext& c) {
  bool go = true;
  if (c.run.MyID == 0) {
    const double t = ft::timerelapsed(c.timers, kTimerRun);
    if (c.cas.Main.isSteady && specialL(c, "IsCurTimeRUN") &&
        c.loop.iSweep % c.loop.NoPollSweep == 0)
      os::writeconsole("Run Time= " + acMinutesText(t) + " min");
    go = static_cast<double>(c.loop.set.TimeSolution) > t;
    if (!go) verdict(c, ft::fwrite("(a,f12.2,a)", {msg(c, kMsgTimeLimit) + " ", t, " sec"}));
  }
  if (c.run.IsParallel) acBcastLogical(c.run, go);
  return go;
}

// At sweep 2: the seconds per sweep measured by timer 3 and the poll cadence from them
// (process 0, broadcast).
void measurecadence(HcContext& c) {
  AcRun& r = c.loop;
  if (c.run.MyID == 0) {
    r.TimePerSweep =
        static_cast<float>(ft::timerelapsed(c.timers, kTimerSweep)) / static_cast<float>(r.iSweep) +
        1e-4f;
    r.NoPollSweep = acPollCadence(r.set.TimeOutSweep, r.TimePerSweep);
  }
  if (c.run.IsParallel) acBcastInt(c.run, r.NoPollSweep);
  r.IsPollCadenceSet = true;
}

// The loop's elapsed time into RunTimeText and RunSeconds; process 0 writes message 63 with it
// to the listing (format (1x,2a)) when listing is set, and to the console.
void runtime(HcContext& c) {
  AcRun& r = c.loop;
  r.RunTimeText = ft::timertext(c.timers, kTimerLoop, r.RunSeconds);
  const std::string text = msg(c, kMsgRunTime) + " " + ft::trimr(r.RunTimeText);
  lst(c, " " + text);
  r.RunTimeText.resize(256, ' ');
}

void runtimeconsole(const HcContext& c) {
  console(c, msg(c, kMsgRunTime) + " " + ft::trimr(c.loop.RunTimeText));
}

// One residual table: title, header, dash line, the optional balance row, one row per solved
// variable with value / (reference + 1e-40), the reference + 1e-40 and the value.
template <class Value, class Ref>
void restable(HcContext& c, int title, std::string_view head, std::string_view dash, bool balance,
              Value value, Ref ref) {
  static const ft::FFormat row("(1x,a,1x,3(1Pg10.2,1x))");
  lst(c, "");
  lst(c, "  ---------(" + msg(c, title) + ")----------------");
  lst(c, head);
  lst(c, dash);
  if (balance) {
    const std::string label = acFixChars(acMsg(c.msg, kMsgBalanceRow), 32);
    const TResidual& s = c.res;
    const ft::FArg a[] = {std::string_view(label), s.SumMassBal / (s.RefMassBal + 1e-20),
                          s.RefMassBal, s.SumMassBal};
    lst(c, ft::fwrite(row, a));
  }
  for (std::int32_t i = 1; i <= nophi(c); ++i) {
    const TPhiInfo& p = phi(c, i);
    if (!p.Solved) continue;
    const std::string name = acFixChars(p.Name, 16);
    const double v = value(p), rf = ref(p) + 1e-40;
    const ft::FArg a[] = {std::string_view(name), v / rf, rf, v};
    lst(c, ft::fwrite(row, a));
  }
}

// Copies the levels of one field: old into old-old first in a three-level run, then current
// into old.
template <class T>
void shiftlevels(const AcTimeLevels<T>& l, bool threeLevel) {
  if ((threeLevel || l.always3) && !l.old2.empty())
    std::copy(l.old.begin(), l.old.end(), l.old2.begin());
  if (!l.old.empty()) std::copy(l.cur.begin(), l.cur.end(), l.old.begin());
}

// The drive's report lines (format (2x,a,1Pg12.4,a) or, without a unit, (2x,a,1Pg12.4)), each
// label after message 76.
void driveline(HcContext& c, std::string_view label, float v, std::string_view unit) {
  const std::string l = msg(c, kMsgDrive) + std::string(label);
  if (unit.empty()) {
    lst(c, ft::fwrite("(2x,a,1Pg12.4)", {std::string_view(l), v}));
  } else {
    lst(c, ft::fwrite("(2x,a,1Pg12.4,a)", {std::string_view(l), v, unit}));
  }
}

// The debug dump of the cell chosen by the INFO special data, by the grid kind.
void infoprintcell(HcContext& c, int mode) {
  if (c.cas.IsUnstructured) {
    uskInfoPrintCell(c, mode);
  } else {
    stkInfoPrintCell(c, mode);
  }
}

// The next sweep of either loop up to its solves: the sweep start (with the models' event
// before the sweep), in the steady loop the inlet profiles of the periodic inlet generator (the
// unsteady loop takes them once per time step), the solves.
void solvesweep(HcContext& c) {
  ++c.loop.iSweep;
  acBeginSweep(c);
  if (c.cas.Main.isSteady) uskPIGUpdateInlet(c);
  acSolveSweep(c);
}

// The sweep's end: the after-sweep work and the models' event after the sweep.
void endsweep(HcContext& c) {
  acAfterSweep(c);
  for (AcRunEvents* m : c.models.events) m->afterSweep(c);
}

// The models' event before each save.
void beforesave(HcContext& c) {
  for (AcRunEvents* m : c.models.events) m->beforeSave(c);
}

// The restart file of the time loop, then the models' event after it.
void writekcp(HcContext& c) {
  c.loop.steps->acWriteKCP(c);
  for (AcRunEvents* m : c.models.events) m->restartSaved(c);
}

// The reports of the sweep's end after its convergence test: the linear-solver report of a
// structured run and the debug dump of the chosen CV or cell (mode 8).
void sweepdebug(HcContext& c) {
  if (!c.cas.IsUnstructured) stkPrintLESIter(c);
  infoprintcell(c, 8);
}

// The INFO.PrintMAXRES history at the end of a loop or a step.
void printmaxres(HcContext& c) {
  uskPrintMaxRes(c);
}

}  // namespace

std::int32_t acPollCadence(float TimeOutSweep, float TimePerSweep) {
  const float q = TimeOutSweep / TimePerSweep;
  if (std::isnan(q) || q > 40.0f) return 40;
  const auto n = static_cast<std::int32_t>(std::lround(q));
  return n > 40 ? 40 : (n <= 0 ? 1 : n);
}

void AcLoopSteps::acSolvePHI(HcContext& c, std::int32_t iPHI) {
  hc::acSolvePHI(c, iPHI);
}

void AcLoopSteps::acSolvePairPHI(HcContext& c, std::int32_t p, std::int32_t q) {
  hc::acSolvePairPHI(c, p, q);
}

void AcLoopSteps::solveCoupledTGS(HcContext& c) {
  if (c.cas.IsUnstructured) {
    usSolveHypreTGS(c);
  } else {
    stkSolveCoupled_TGS(c);
  }
}

// The face mass fluxes from the velocities: at the first sweep (a continued run starts from
// restored velocities whose fluxes the restart file may not hold) and after the momentum
// solves, so the pressure correction sees this sweep's imbalance.
void AcLoopSteps::massFlux(HcContext& c, std::int32_t mode) {
  if (c.cas.IsUnstructured) {
    uskGMassFlux(c, mode);
  } else {
    c.solve.steps->stkGMassFlux(c);
  }
}

void AcLoopSteps::piso(HcContext& c) {
  if (c.cas.IsUnstructured) {
    uskPISO(c);
  } else {
    stkPISO(c);
  }
}

void AcLoopSteps::acCalcFlowProp(HcContext& c) {
  hc::acCalcFlowProp(c);
}

void AcLoopSteps::acSumConcCorr(HcContext& c) {
  hc::acSumConcCorr(c);
}

void AcLoopSteps::acCopyTGTS(HcContext& c) {
  hc::acCopyTGTS(c);
}

void AcLoopSteps::acCalcUserEvent(HcContext& c, std::int32_t bit) {
  hc::acCalcUserEvent(c, bit);
}

std::int32_t AcLoopSteps::acPollCommands(HcContext& c) {
  return hc::acPollCommands(c);
}

void AcLoopSteps::acSaveResults(HcContext& c) {
  hc::acSaveResults(c);
}

void AcLoopSteps::acWriteKCP(HcContext& c) {
  hc::acWriteKCP(c);
}

void AcLoopSteps::acSweepReport(HcContext& c) {
  hc::acSweepReport(c);
}

AcLoopSteps& acSolverLoopSteps() {
  static AcLoopSteps steps;
  return steps;
}

void acRunTakeSettings(HcContext& c) {
  AcRunSettings& r = c.loop.set;
  const AcSolverSet& s = c.solver;
  r.MaxSweep = s.Set.MaxSweep;
  r.MaxBeforeSweep = s.Set.MaxBeforeSweep;
  r.TimeSolution = s.Set.TimeSolution;
  r.TemporalSheme = c.model.TemporalSheme;
  r.LESSolver = s.Set.LESSolver;
  r.IsStopOneIterLES = s.IsStopOneIterLES;
  r.IsCoupledSolveTGS = c.fields.IsCoupledSolveTGS;
  r.IsBodyForce = c.ubody.ModelRHIE_CHOW;
  r.IsLDIS = !c.marr.s.LDIS.empty() || c.marr.u.LDIS.allocated();
  acRegisterTimeLevels(c);
}

namespace {

// The levels of a field when its current and old arrays exist (old-old may be missing).
template <class T>
void addlevels(std::vector<AcTimeLevels<T>>& l, std::span<T> cur, std::span<T> old,
               std::span<T> old2) {
  if (cur.empty() || old.size() != cur.size()) return;
  if (old2.size() != cur.size()) old2 = {};
  l.push_back({cur, old, old2});
}

}  // namespace

void acRegisterTimeLevels(HcContext& c) {
  AcRun& r = c.loop;
  r.levels8.clear();
  r.levels4.clear();
  if (c.cas.IsUnstructured) {
    AcFields& f = c.fields;
    AcUskModelArrays& m = c.marr.u;
    addlevels<double>(r.levels8, f.usF8.span(), f.usF8OLD.span(), f.usF8OLD_2.span());
    addlevels<float>(r.levels4, m.RhoG.span(), m.RhoGold.span(), m.RhoGold_2.span());
    addlevels<float>(r.levels4, m.Porous.span(), m.PorousOld.span(), m.PorousOld_2.span());
    addlevels<float>(r.levels4, m.HHG.span(), m.HHGold.span(), m.HHGold_2.span());
    addlevels<float>(r.levels4, m.CoHH.span(), m.CoHHold.span(), {});
  } else {
    AcFields& f = c.fields;
    AcStkModelArrays& m = c.marr.s;
    addlevels<double>(r.levels8, f.F8.span(), f.F8OLD.span(), f.F8OLD_2.span());
    addlevels<float>(r.levels4, m.RhoG.span(), m.RhoGold.span(), m.RhoGold_2.span());
    addlevels<float>(r.levels4, m.Porous.span(), m.PorousOld.span(), m.PorousOld_2.span());
    addlevels<float>(r.levels4, m.HHG.span(), m.HHGold.span(), m.HHGold_2.span());
  }
}

void acRunCase(HcContext& c) {
  acRunPrologue(c);
  if (c.cas.Main.isSteady) {
    acRunSteady(c);
  } else {
    acRunUnsteady(c);
  }
  ft::profreport(c.timers, c.units[kLuDebug].file, c.loop.RunSeconds, c.loop.iSweep,
                 acFixChars(c.loop.set.LESSolver, 32));
}

namespace {

// The wall distance LDIS: from the solved WDIS, or geometric, on the grid of the case.
void calcldis(HcContext& c, bool wdis) {
  if (c.cas.IsUnstructured) {
    if (wdis) {
      // A model's (the wall-distance model of the turbulence models).
      if (!acLdisFromWdis(c)) acStopNotAvailable(c, "uskLdisFromWdis", "");
    } else {
      uskCalcLDIS(c);
    }
  } else if (wdis) {
    stkCalcLDISFromWDIS(c);
  } else {
    stkCalcLDIS(c);
  }
}

}  // namespace

void acRunPrologue(HcContext& c) {
  AcRun& r = c.loop;
  infoprintcell(c, 1);
  banner(c, "=====  The solution BEFORE SWEEP/TIME loop   ===========");
  for (std::int32_t i = 1; i <= nophi(c); ++i) {
    const TPhiInfo& p = phi(c, i);
    if (p.Solved && p.IsSolvedApart && (c.cas.Start == StartKind::NewRun || !p.Restored))
      acSolveBeforeSweep(c, i);
  }
  acRunCheckpoint(c, "Before LDIS");
  if (r.set.IsLDIS) {
    const bool wdis = c.cas.PhiIdx.IWDIS != 0;
    const std::string what = msg(c, wdis ? kMsgLDISWDIS : kMsgLDISGeom);
    console(c, msg(c, kMsgLDISStart) + " " + what);
    calcldis(c, wdis);
    console(c, msg(c, kMsgLDISEnd) + " " + what);
  }
  acRunCheckpoint(c, "After LDIS");
  r.prof.IsSweepProf = specialL(c, "IsSweepProf");
  r.prof.LesProf = specialI(c, "LesProf", 0);
}

void acSolveBeforeSweep(HcContext& c, std::int32_t n) {
  AcRun& r = c.loop;
  r.NoPollSweep = 10;
  const std::string name = ft::trimr(phi(c, n).Name);
  const std::string err = "Err(" + name + ")=";
  console(c, ".Solve Before SWEEP: " + name);
  for (std::int32_t k = 1; k <= r.set.MaxBeforeSweep; ++k) {
    r.iSweep = k;
    r.steps->acSolvePHI(c, n);
    const TPhiInfo& p = phi(c, n);
    if (p.Eps >= p.Err) break;
    if (k % r.NoPollSweep == 0) console(c, errline("iSweep=", k, err, p.Err));
  }
  const float e = phi(c, n).Err;
  console(c, errline("   NoSweep= ", r.iSweep, err, e));
  lst(c, ft::trimr(errline("PHI= " + name + " , NoSweep=", r.iSweep, "Err =", e)));
}

void acRunSteady(HcContext& c) {
  AcRun& r = c.loop;
  AcLoopSteps& k = *r.steps;
  const std::int32_t StepOutCP = c.cas.Main.StepOutCP;
  banner(c, "=====     Steady SWEEPS loop            ================");
  ft::timerstart(c.timers, kTimerLoop);
  r.iSweep = 0;
  r.IsNextSweep = true;
  r.iTime = 0;
  r.IsStopCommand = false;
  c.cur.Time = 0;
  c.tgrid.RunBegTime = c.tgrid.RunEndTime = 0;
  c.tgrid.dTime = 1e20;
  c.res.SumMassBal = c.res.RefMassBal = c.res.SumVolBal = c.res.RefVolBal = 0;
  r.IsFlowPropDone = {};
  r.StepOutSweepRES = specialI(c, "StepOutSweepRES", -1);
  r.BegOutSweepRES = specialI(c, "BegOutSweepRES", -1);
  r.IsSaveSweep = false;
  ft::timerstart(c.timers, kTimerSweep);

  while (r.IsNextSweep) {
    solvesweep(c);
    if (c.cas.Src.DEV_MODE != 0) periodicDrive(c);
    endsweep(c);
    acCheckDivergence(c);
    if (StepOutCP > 0 && r.iSweep % StepOutCP == 0) k.acWriteKCP(c);
    if (r.iSweep == 2) measurecadence(c);

    const std::int32_t cmd = k.acPollCommands(c);
    r.IsStopCommand = cmd == 1;
    if (cmd == 1) {
      solverline(c, msg(c, kMsgStopSave) + ": NoSWEEP = " + itext(r.iSweep));
      break;
    }
    if (cmd > 1) {
      solverline(c, msg(c, kMsgStopNow));
      acPrintResidualTable(c);
      return;
    }
    acReportSweepSteady(c);
    k.acSweepReport(c);
    acTestConvergence(c);
    sweepdebug(c);

    if (r.StepOutSweepRES > 0 && r.iSweep >= r.BegOutSweepRES &&
        (r.iSweep - r.BegOutSweepRES) % r.StepOutSweepRES == 0) {
      r.IsSaveSweep = true;
      k.acCalcUserEvent(c, kEvReport);
      k.acSaveResults(c);
      r.IsSaveSweep = false;
    }
  }

  runtime(c);
  runtimeconsole(c);
  acPrintResidualTable(c);
  printmaxres(c);
  acValidReport(c, std::string_view(r.RunTimeText).substr(0, kValidRunTimeLen), r.iSweep);
  beforesave(c);
  acStepReport(c);
  if (StepOutCP != 0) k.acWriteKCP(c);
  k.acSaveResults(c);
}

namespace {

// The bounds past which a value of the range MinValue..MaxValue stands for divergence: +-1e20
// on a side whose bound is that far out (the defaults, +-1e30, among them), none on a side the
// case narrowed.
constexpr double kDivergedBound = 1e20;
std::pair<double, double> divergedbounds(double MinValue, double MaxValue) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  return {MinValue <= -kDivergedBound ? -kDivergedBound : -inf,
          MaxValue >= kDivergedBound ? kDivergedBound : inf};
}

// The values of variable i that this process holds (halo included), by the grid kind.
std::span<const double> phivalues(HcContext& c, std::int32_t i) {
  if (c.cas.IsUnstructured)
    return c.fields.usF8.allocated() ? c.fields.usF8.column(i) : std::span<double>{};
  if (c.views.F8.n < i) return {};
  const StkArray3<double> a = c.views.F8.column(i);
  return {a.data, static_cast<std::size_t>(a.size())};
}

bool diverged(std::span<const double> v, double MinValue, double MaxValue) {
  const auto [lo, hi] = divergedbounds(MinValue, MaxValue);
  return std::any_of(v.begin(), v.end(), [lo, hi](double x) { return !(lo < x && x < hi); });
}

}  // namespace

bool acDivergedValue(double v, double MinValue, double MaxValue) {
  return diverged(std::span<const double>(&v, 1), MinValue, MaxValue);
}

void acCheckDivergence(HcContext& c) {
  std::string name;
  for (std::int32_t i = 1; i <= nophi(c) && name.empty(); ++i) {
    const TPhiInfo& p = phi(c, i);
    if (p.Solved && !p.IsSolvedApart && diverged(phivalues(c, i), p.MinValue, p.MaxValue))
      name = ft::trimr(p.Name);
  }
  if (name.empty()) name = acKrsNotFinite(c);
  if (!name.empty()) acError(c, acMsg(c.msg, kMsgDiverged), name, "iSWEEP=" + itext(c.loop.iSweep));
  acCheckErrors(c);
}

void acTestConvergence(HcContext& c) {
  AcRun& r = c.loop;
  const bool steady = c.cas.Main.isSteady;
  if (r.iSweep >= r.set.MaxSweep) {
    if (steady)
      verdict(c, ft::fwrite("(a,i6)", {msg(c, kMsgSweepLimit) + " ", std::int64_t{r.iSweep}}));
    r.StatusRES = "Err";
    r.IsNextSweep = false;
    return;
  }
  if (r.set.TimeSolution > 0 && steady) {
    r.IsNextSweep = withintime(c);
    if (!r.IsNextSweep) return;
  }
  if (acTurbInRamp(acTurbSweepState(c)) && c.turb.transport()) {
    r.IsNextSweep = true;
    return;
  }
  if (c.run.MyID == 0) {
    r.IsNextSweep = false;
    for (std::int32_t i = 1; i <= nophi(c); ++i) {
      TPhiInfo& p = phi(c, i);
      if (!p.Solved || p.IsSolvedApart) continue;
      if (p.Err > 1e30f) p.Err = 1952.0f;
      if (p.Err > p.Eps) r.IsNextSweep = true;
    }
    // The periodic drive's relative flow-rate error of its last update.
    if (c.cas.Src.DEV_MODE == 1)
      r.IsNextSweep = r.IsNextSweep || r.set.DevRateError > 0.005 || r.iSweep <= 3;
    if (r.iSweep == 1) {
      r.IsNextSweep = true;
    } else if (!r.IsNextSweep && listing(c)) {
      if (steady)
        verdict(c, ft::fwrite("(a,i6)", {msg(c, kMsgConverged) + " ", std::int64_t{r.iSweep}}));
      r.StatusRES = itext(r.iSweep) + " OK";
    }
  }
  if (r.set.IsStopOneIterLES) {
    const AcPhiIndex& x = c.cas.PhiIdx;
    bool one = true;
    for (const std::int32_t i : {x.IPF, x.IUGX, x.IUGY, x.IUGZ, x.ITG, x.IHG, x.ITS, x.IKTUR,
                                 x.IKSGS, x.IEPSTUR, x.IOMTUR})
      if (i != 0 && phi(c, i).LESIter > 1) one = false;
    if (x.IPF != 0 && r.set.PisoLESIter > 1) one = false;
    if (one) {
      r.StatusRES = ("OK(les)= " + itext(r.iSweep)).substr(0, 20);
      r.IsNextSweep = false;
    }
  }
  if (c.run.IsParallel) acBcastLogical(c.run, r.IsNextSweep);
}

void acPrintResidualTable(HcContext& c) {
  if (!listing(c)) return;
  const std::string_view dash = " ---------------- ---------- ---------- ----------";
  restable(
      c, kMsgResTitle1, " PHI              MaxRes/Ref    RefMax      MaxRes", dash, false,
      [](const TPhiInfo& p) { return p.MaxRes; }, [](const TPhiInfo& p) { return p.RefMax; });
  restable(
      c, kMsgResTitle1 + 1, " PHI              TotRes/Ref    RefTot   TotRes", dash, false,
      [](const TPhiInfo& p) { return p.TotRes; }, [](const TPhiInfo& p) { return p.RefTot; });
  restable(
      c, kMsgResTitle1 + 2, " PHI              MaxCor/Ref     RefCor   MaxCor",
      " ---------------- ----------  ---------- ---------", false,
      [](const TPhiInfo& p) { return p.MaxCor; }, [](const TPhiInfo& p) { return p.RefCor; });
  restable(
      c, kMsgResTitle1 + 3, " PHI              TotBalance/Ref     Ref     TotBalance",
      " ---------------- --------------  ---------- ---------", true,
      [](const TPhiInfo& p) { return p.TotBalance; }, [](const TPhiInfo& p) { return p.RefMax; });
}

void acRunUnsteady(HcContext& c) {
  AcRun& r = c.loop;
  AcLoopSteps& k = *r.steps;
  const std::int32_t StepOutCP = c.cas.Main.StepOutCP;
  const bool threeLevel = r.set.TemporalSheme == TimeScheme::TTS_3LEVEL;
  r.MaxSweepIter = 0;
  r.MinSweepIter = 10000;
  r.SumSweepIter = 0;
  r.MaxCicsamIter = 0;
  r.MinCicsamIter = 10000;
  r.SumCicsamIter = 0;
  r.NoStep = 0;
  if (!r.set.IsTimeRestart) {
    r.dTimeOld = -1.0;
    acFirstStepTimeWeights(c.solver);
  }
  r.MaxTimeStep = specialI(c, "MaxTimeStep", -1);
  banner(c, "=====     UnSteady Calculation            ================");
  r.IsNextTime = true;
  ft::timerstart(c.timers, kTimerLoop);
  r.IsFlowPropDone = {};
  r.IsStopCommand = false;
  acRunFlowPropInit(c);
  for (AcRunEvents* m : c.models.events) m->beforeTimeLoop(c);

  bool stopped = false;
  while (r.IsNextTime) {
    acAdaptTimeStep(c);
    if (threeLevel) acSetTimeWeights(c);
    c.cur.Time += c.tgrid.dTime;
    ++r.iTime;
    ++r.NoStep;

    acBeforeTime(c);
    for (AcRunEvents* m : c.models.events) m->beforeTimeStep(c);
    uskPIGUpdateInlet(c);

    r.iSweep = 0;
    r.IsNextSweep = true;
    if (!r.IsPollCadenceSet) ft::timerstart(c.timers, kTimerSweep);
    c.res.SumMassBal = 0;
    c.res.RefMassBal = 1;
    while (r.IsNextSweep) {
      solvesweep(c);
      endsweep(c);
      acCheckDivergence(c);
      if (r.iSweep == 2 && !r.IsPollCadenceSet) measurecadence(c);
      k.acSweepReport(c);
      acTestConvergence(c);
      sweepdebug(c);
    }

    printmaxres(c);

    r.MaxSweepIter = std::max(r.MaxSweepIter, r.iSweep);
    r.MinSweepIter = std::min(r.MinSweepIter, r.iSweep);
    r.SumSweepIter += r.iSweep;
    r.MaxCicsamIter = std::max(r.MaxCicsamIter, r.set.CicsamIter);
    r.MinCicsamIter = std::min(r.MinCicsamIter, r.set.CicsamIter);
    r.SumCicsamIter += r.set.CicsamIter;

    for (AcRunEvents* m : c.models.events) m->afterTimeStep(c);
    k.acCalcUserEvent(c, kEvAfterTime);

    const std::int32_t cmd = k.acPollCommands(c);
    r.IsStopCommand = cmd == 1;

    if (r.IsStopCommand || r.iTime == r.MaxTimeStep) {
      r.IsStopCommand = true;
      solverline(c, msg(c, kMsgStopSave) + ": iTIME = " + itext(r.iTime));
      beforesave(c);
      acStepReport(c);
      k.acSaveResults(c);
      if (StepOutCP != 0) writekcp(c);
      stopped = true;
      break;
    }
    if (cmd > 1) {
      solverline(c, msg(c, kMsgStopNow));
      return;
    }
    if (StepOutCP > 0 && r.iTime % StepOutCP == 0) writekcp(c);
    beforesave(c);
    acStepReport(c);
    k.acSaveResults(c);
    acReportStepUnsteady(c);
    acStepConsoleLine(c);
    if (c.cas.IsUnstructured) uskOutMinMaxPHI(c);
    acStepEndCheck(c);
    if (threeLevel) r.dTimeOld = c.tgrid.dTime;
  }
  if (!stopped && StepOutCP != 0) writekcp(c);

  for (AcRunEvents* m : c.models.events) m->endRun(c);
  runtime(c);
  const double steps = r.NoStep;
  lst(c, ft::fwrite("(1x,a,I5)", {" Max. SWEEP iter.....= ", std::int64_t{r.MaxSweepIter}}));
  lst(c, ft::fwrite("(1x,a,I5)", {" Min. SWEEP iter.....= ", std::int64_t{r.MinSweepIter}}));
  lst(c, ft::fwrite("(1x,a,f5.0)", {" Midle SWEEP iter....= ", r.SumSweepIter / steps}));
  if (c.cas.PhiIdx.IVOF != 0 && ft::trimr(c.model.ModelVOF) == "VOF_CICSAM") {
    lst(c, ft::fwrite("(1x,a,I5)", {" Max. CICSAM iter.....= ", std::int64_t{r.MaxCicsamIter}}));
    lst(c, ft::fwrite("(1x,a,I5)", {" Min. CICAM iter.....= ", std::int64_t{r.MinCicsamIter}}));
    lst(c, ft::fwrite("(1x,a,f5.0)", {" Midle CICSAM iter....= ", r.SumCicsamIter / steps}));
  }
  runtimeconsole(c);
}

void acBeforeTime(HcContext& c) {
  AcRun& r = c.loop;
  acSweepProfStart(c, "acBeforeTime", 1);
  const bool threeLevel = r.set.TemporalSheme == TimeScheme::TTS_3LEVEL;
  for (const AcTimeLevels<double>& l : r.levels8) shiftlevels(l, threeLevel);
  for (const AcTimeLevels<float>& l : r.levels4) shiftlevels(l, threeLevel);
  if (c.cas.IsUnstructured) uskVolFlowTime(c);
  r.steps->acCalcUserEvent(c, kEvBeforeTime);
  if (r.iTime >= r.set.TimeBeforeKE) r.set.SweepBeforeKE = 0;
  acSweepProfStop(c, "acBeforeTime");
  if (c.cas.Src.DEV_MODE == 1 && c.cas.IsUnstructured) uskCalcDevVel(c, 4);
}

void acStepEndCheck(HcContext& c) {
  AcRun& r = c.loop;
  if (!r.IsNextTime) return;
  if (!(c.tgrid.RunEndTime >= c.cur.Time)) {
    r.IsNextTime = false;
  } else if (r.set.TimeSolution > 0) {
    r.IsNextTime = withintime(c);
  }
}

namespace {

// The listing of the variables at a save, by the grid kind.
void savereport(HcContext& c) {
  if (c.cas.IsUnstructured) {
    uskPrintPhiUser(c);
  } else {
    stkPrintSections(c);
  }
}

}  // namespace

void acStepReport(HcContext& c) {
  AcRun& r = c.loop;
  const AcIntSources& s = c.cas.Src;
  const bool save = acIsSaveTime(c.cur.Time, c.tgrid.dTime, c.tgrid.TimeNextRes,
                                 c.cas.Main.isSteady, r.IsStopCommand);
  if (s.DEV_MODE != 0) {
    periodicDrive(c);
    if (c.cas.Main.isSteady || save) {
      lst(c, "");
      lst(c, std::string(42, '-'));
      // Under the mass-rate control the gradient in force is the drive's current one.
      driveline(c, " dP/dZ= ", s.DEV_MODE == 1 ? s.DevDPDZCur : s.DEV_DPDZ, " Pa/m");
      driveline(c, " KSI= ", r.KSI, "");
      driveline(c, " FlowRate= ", r.DEV_FLOWRATE, " ks/s");
      if (s.DEV_MODE == 1) {
        // The rate the drive aims at, taken where the drive takes it: at the first CV of the
        // plane, or the first own cell.
        const StkGridState& g = c.stk;
        const float v =
            c.cas.IsUnstructured
                ? uskDevTargetRate(c)
                : acGetVariantValue(c, c.cas.MassRateZ, stkCvPos(g, g.R[0].IDF, g.R[1].IDF, 1));
        driveline(c, " FlowRate_TRUE= ", v, " ks/s");
      }
    }
  }
  if (s.DEV_TG_MODE != 0) {
    lst(c, "");
    lst(c, std::string(42, '-'));
    driveline(c, " dT(BULK)/dZ=", s.DEV_DTDZ, " C/m");
    driveline(c, " T(Bulk)=", s.DEV_TBULK, " C");
    driveline(c, " T(Volume)=", s.DEV_TVOL, " C");
    driveline(c, " T(Wall)=", s.DEV_TWALL, " C");
    driveline(c, " q(Wall)=", s.DEV_QWALL, " Wt/m^2");
  }
  if (save) r.steps->acCalcUserEvent(c, kEvReport);
  acSweepProfStart(c, "acTurb_REPORT", 1);
  for (AcRunEvents* m : c.models.events) m->report(c);
  acSweepProfStop(c, "acTurb_REPORT");
  if (save) savereport(c);
  if (c.cas.IsUnstructured && c.cas.Main.isSteady) uskPrintMassFlux(c);
  const CaseTable<TUserScalar>& us = c.cas.UserScalar;
  if (save && us.allocated && us.size() > 0 && c.run.MyID == 0) {
    if (listing(c)) {
      acPrintHeader(c, 80, msg(c, kMsgUserScalars));
      if (!c.cas.Main.isSteady) {
        acPrintItemInt(c, "iTimeStep", r.iTime);
        acPrintItemReal8(c, "Time", ' ', c.cur.Time, "");
        acPrintItemReal8(c, "dTime", ' ', c.tgrid.dTime, "");
      }
      for (const TUserScalar& u : us.e)
        acPrintItemReal(c, acFixChars(u.Name, 16), ' ', u.Value, "");
    }
    if (specialL(c, "Cluster")) {
      os::writeconsole("------- " + msg(c, kMsgUserScalars) + " -------------");
      for (const TUserScalar& u : us.e)
        os::writeconsole(ft::trimr(u.Name) + " = " + ft::realtostr(u.Value));
    }
  }
  // The structure temperature of the volume patches, on every process (its extremes are
  // reduced over them).
  if (acDebugKeys(c).IsPrintMinMaxTS.value_or(false)) {
    if (c.cas.IsUnstructured) {
      uskMinMaxTSReport(c);
    } else {
      stkMinMaxTSReport(c);
    }
  }
}

void acRunFlowPropInit(HcContext& c) {
  AcRun& r = c.loop;
  if (c.cas.IsFSModel) acSetFSModelCellValue(c);
  acSweepProfStart(c, "acCalcFlowProp", 1);
  if (c.cas.IsFlowMat) {
    r.steps->acCalcFlowProp(c);
    // A fresh run starts from a steady state: the old density and porosity are the current
    // ones (the first step then moves them into the second-previous level, which the
    // three-level scheme reads).
    const auto keep = [](auto&& now, auto&& old) {
      if (old.size() == now.size()) std::ranges::copy(now, old.begin());
    };
    if (c.cas.IsUnstructured && !r.set.IsTimeRestart) {
      AcUskModelArrays& m = c.marr.u;
      keep(m.RhoG.span(), m.RhoGold.span());
      keep(m.Porous.span(), m.PorousOld.span());
    } else if (c.cas.IsStructured && !r.set.IsTimeRestart) {
      AcStkModelArrays& m = c.marr.s;
      keep(m.RhoG.span(), m.RhoGold.span());
      keep(m.Porous.span(), m.PorousOld.span());
    }
  }
  acSweepProfStop(c, "acCalcFlowProp");
  // The volume balance starts from the volume fluxes of the initial mass fluxes.
  if (c.model.IsGALA && c.cas.IsUnstructured) uskCalcVolFlux(c);
}

}  // namespace hc
