/*
 * Reads the control settings of a run, reports its progress and answers requests to stop it.
 * acReadControl has to run first, because the cadences it leaves at 1 or more are divisors in the
 * later reports. The reports pass over the variables through forReported, so the names
 * acSendRunInfo sends stand in the same order as the values acCalcResiduals gathers. Most reports
 * are process 0's work, but error checks, broadcasts and reductions are collective, so the process
 * tests are placed around them with care.
 */
#include "core/case/acControl.h"

#include <array>
#include <cmath>
#include <string>

#include "control/ctlFile.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/base/acProf.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "fmpich/ntMpich.h"
#include "ftools/atString.h"
#include "ftools/atTimer.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace hc {

namespace {

constexpr int kMsgNoOutTime = 463;
constexpr std::size_t kNameChars = 16;
constexpr std::size_t kTitleChars = 160;
// A sweep line takes 16 characters for the sweep number and 17 for each variable, so eight
// variables (16 + 8 * 17 = 152) no longer fit within this length.
constexpr std::size_t kDebugLineChars = 128;
constexpr int kTimerRun = 1;

constexpr std::array<std::string_view, 3> kResLabels = {"Max Residual    ", "Total Residual  ",
                                                        "Max Correction  "};
constexpr std::array<std::string_view, 3> kMonLabels = {"Monitor Value   ", "Max Value       ",
                                                        "Min Value       "};

// The kinds have three labels each; other values are rejected when the section is read.
constexpr KeyRange<cf::KidControl> kControlRanges[] = {
    {&cf::KidControl::TypeResWin, 1, 3},
    {&cf::KidControl::TypeMonWin, 1, 3},
};

// The variables the reports cover: solved inside the sweeps, in table order.
template <class F>
void forReported(HcContext& c, F&& f) {
  // Without a variable table nothing is visited, and the reports then hold the total balance
  // alone.
  if (!c.cas.PhiINFO.allocated) return;
  for (TPhiInfo& p : c.cas.PhiINFO.e)
    if (p.Solved && !p.IsSolvedApart) f(p);
}

std::string name16(const TPhiInfo& p) {
  return acFixChars(p.Name, kNameChars);
}

// The step line of the console: its formats, and its texts kept from one report to the next and
// grown before the first sweep (acSendRunInfo), so that a report allocates nothing.
const ft::FFormat kErrFormat("(a,I6,1x,a,1PE9.2)");
const ft::FFormat kBalFormat("(1x,a,1PE9.2)");
struct StepLineTexts {
  std::string line, label, marker;
};
// Each thread has its own buffers, so the room reserved in acSendRunInfo serves the reports made
// from that same thread.
StepLineTexts& stepLine() {
  static thread_local StepLineTexts t;
  return t;
}

// The text without its trailing blanks.
std::string_view blankless(std::string_view s) {
  // For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0, so the result
  // is empty. The view points into the argument and must not outlive it.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The small term is a double, so a zero RefMax divides by 1e-40 instead of 0, and a zero balance
// then gives 0 and not NaN.
double balanceRatio(const TPhiInfo& p) {
  return p.TotBalance / (p.RefMax + 1e-40);
}

// The default branch serves kind 3; acReadControl reports kinds outside 1..3 before the value is
// used here.
double monitorValue(const TPhiInfo& p, std::int32_t kind) {
  switch (kind) {
    case 1:
      return p.MonValue;
    case 2:
      return p.CurMaxValue;
    default:
      return p.CurMinValue;
  }
}

// A datum that is absent counts as false, the same as one that is present and false.
bool specialL(const HcContext& c, std::string_view name) {
  bool v = false;
  return acGetLSpeDat(c.cas.SpeDat, c.tools.os, name, v) && v;
}

// n is a multiple of the cadence, or its first.
bool onCadence(std::int32_t n, std::int32_t every) {
  // With a cadence of 5 this holds for 1, 5, 10, 15 and so on. The cadence must be at least 1,
  // since it divides; acReadControl sees to that for both NoDialogSweep and NoOutTime.
  return n == 1 || n % every == 0;
}

// The rows must be computed first, because ctlWriteSweep is handed whatever they hold.
void report(HcContext& c, std::int32_t num, float time) {
  AcControl& t = c.ctl;
  acCalcResiduals(c);
  ctlWriteSweep(c.link, num, time, t.ResRow, t.MonRow, t.BalRow);
}

// The free-surface lines of the step line.
void vofLines(const HcContext& c) {
  const AcRunSettings& s = c.loop.set;
  // CICSAM has lines of its own below; for other VOF models one line gives the relative volume and
  // mass balances, with 1e-20 keeping a zero reference from dividing by zero.
  if (ft::trimr(c.model.ModelVOF) != "VOF_CICSAM") {
    const TResidual& r = c.res;
    os::writeconsole(
        ft::fwrite("(a,I3,1x,2(a,1PE9.2))", {"  VOF:NoCorIter= ", std::int64_t{s.VofCorIter},
                                             "TotVol= ", r.SumVolBal / (r.RefVolBal + 1e-20),
                                             " TotMass= ", r.SumMassBal / (r.RefMassBal + 1e-20)}));
    return;
  }
  const std::string_view iter = "VOF/CICSAM:NoIter = ";
  const std::string_view courant = "MaxGlobalCourantCV= ";
  const double all = c.solver.VofCourantAll;
  os::writeconsole(
      s.IsVofSubStep
          ? ft::fwrite("(a,I4,1x,a,f6.3,1x,a,i3)", {iter, std::int64_t{s.CicsamIter}, courant, all,
                                                    "NoCorrStep= ", std::int64_t{s.VofCorrStep}})
          : ft::fwrite("(a,I4,1x,a,f6.3)", {iter, std::int64_t{s.CicsamIter}, courant, all}));
  os::writeconsole(ft::fwrite("(a,f6.3)", {"   MaxVOFCourantCV= ", c.solver.VofCourantFS}));
}

}  // namespace

// Kinds count from 1. Kind 0 becomes a huge index after the cast, so at() throws instead of
// reading outside the table.
std::string_view acResGraphLabel(std::int32_t kind) {
  return kResLabels.at(static_cast<std::size_t>(kind - 1));
}

std::string_view acMonGraphLabel(std::int32_t kind) {
  return kMonLabels.at(static_cast<std::size_t>(kind - 1));
}

// Both functions hold a reference to the context that also stores them, so the context must stay
// at its address for as long as the link is used.
void acBindLinkServices(HcContext& c) {
  c.link.acError = [&c](std::string_view p1, std::string_view p2, std::string_view p3) {
    acError(c, p1, p2, p3);
  };
  // The text is copied into a string, so the caller owns it independently of the message
  // catalogue.
  c.link.acMsg = [&c](int n) { return std::string(acMsg(c.msg, n)); };
}

void ctlPrintMode(HcContext& c) {
  if (!c.units.isOpen(kLuListing)) return;
  constexpr int kModeWidth = 40;
  constexpr int kMsgMode = 119, kMsgWatched = 120, kMsgVersion = 121;
  acWriteUnitChar(c, kLuListing, "");
  acPrintHeader(c, kModeWidth, acMsg(c.msg, kMsgMode));
  acPrintItemText(c, acMsg(c.msg, kMsgWatched),
                  c.link.linkOn ? "runwatch and CSWP file" : "CSWP file only");
  acPrintItemText(c, acMsg(c.msg, kMsgVersion), kCtlVersion);
}

void acReadControl(HcContext& c) {
  AcControl& t = c.ctl;
  cf::KidControl& k = t.Set;
  // The whole record is reset first, so keys missing from the section get their defaults and
  // nothing remains from an earlier read.
  k = cf::KidControl{};
  c.loop.NoPollSweep = 1;
  if (c.run.MyID == 0 && acKidSeekSection(c, cf::kSectionControl)) {
    while (acKidNextLine(c)) {
      // Only a line that matched a known field is range-checked, and just for that field, while
      // the reader still stands on the line.
      if (const cf::KidField<cf::KidControl>* f =
              acKidGetField<cf::KidControl>(c, cf::kControlFields, k))
        acCheckKeyRange<cf::KidControl>(c, *f, kControlRanges, k);
    }
  }
  // The cadence of the step lines divides the step number: below 1 it is refused.
  std::int32_t every = 1;
  t.NoOutTime = acGetISpeDat(c.cas.SpeDat, c.tools.os, "NoOutTime", every) ? every : 1;
  // Every process looks the value up, but process 0 alone reports it, so the error appears once.
  if (t.NoOutTime < 1 && c.run.MyID == 0)
    acError(c, acMsg(c.msg, kMsgNoOutTime), std::to_string(t.NoOutTime), " ");
  // The check is collective and must be reached by every process, though only process 0 can have
  // reported an error above.
  acCheckErrors(c);
  acBcastRecord<cf::KidControl>(c.run, cf::kControlFields, k);
  // Done after the broadcast, so each process arrives at the same value; a zero would otherwise
  // become a divisor in onCadence.
  if (k.NoDialogSweep < 1) k.NoDialogSweep = 1;

  AcSolveSeq& q = c.solve;
  // The solver works on copies. acCheckMonitorPoint may clear the monitor indices in them on one
  // process, while the settings as read stay whole in the control record.
  q.TypeResWin = k.TypeResWin;
  q.IDMon = k.IDMon;
  q.IMonX = k.IMonX;
  q.IMonY = k.IMonY;
  q.IMonZ = k.IMonZ;
  c.loop.set.TimeOutSweep = k.TimeOutSweep;
}

void acCheckMonitorPoint(HcContext& c) {
  AcSolveSeq& q = c.solve;
  if (c.cas.IsUnstructured) {
    const UskGrid& g = c.ugrid.grid;
    // Zero means that this process has no monitor cell.
    if (q.IDMon < g.IsCVF || q.IDMon > g.IsCVL) q.IDMon = 0;
    return;
  }
  // The CVs a process owns: its calculated CVs and the boundary CVs on its sides.
  const std::array<std::int32_t, 3> at = {q.IMonX, q.IMonY, q.IMonZ};
  for (std::size_t d = 0; d < 3; ++d) {
    const StkRange& r = c.stk.R[d];
    // One direction outside is enough to clear all three indices: with IAF 1 and IAL 10, IMonX 11
    // drops the point even if IMonY and IMonZ lie inside.
    if (at[d] < r.IAF || at[d] > r.IAL) {
      q.IMonX = q.IMonY = q.IMonZ = 0;
      return;
    }
  }
}

void acSendRunInfo(HcContext& c) {
  if (c.run.MyID != 0) return;
  for (std::string* t : {&stepLine().line, &stepLine().label, &stepLine().marker}) t->reserve(256);
  const cf::KidControl& k = c.ctl.Set;
  std::vector<std::string> res;
  // The total leads the balance names because acCalcResiduals puts it first in BalRow; the choice
  // between volume and mass must also stay the same in both places.
  std::vector<std::string> bal = {c.model.IsGALA ? "TotalVol" : "TotalMass"};
  forReported(c, [&](const TPhiInfo& p) {
    res.push_back(name16(p));
    bal.push_back(name16(p));
  });
  ctlWriteInfo(c.link, acFixChars(c.cas.Main.VarTitle, kTitleChars), c.solver.Set.MaxSweep,
               acResGraphLabel(k.TypeResWin), acMonGraphLabel(k.TypeMonWin), res, bal, k.MonX,
               k.MonY, k.MonZ, !c.cas.Main.isSteady, static_cast<float>(c.tgrid.RunBegTime),
               static_cast<float>(c.tgrid.RunEndTime));
}

void acCalcResiduals(HcContext& c) {
  AcControl& t = c.ctl;
  const TResidual& s = c.res;
  // Clearing keeps the capacity, so repeated reports with the same variables need no new memory.
  t.ResRow.clear();
  t.MonRow.clear();
  t.BalRow.clear();
  const double total =
      c.model.IsGALA ? s.SumVolBal / (s.RefVolBal + 1e-20) : s.SumMassBal / (s.RefMassBal + 1e-20);
  t.BalRow.push_back(static_cast<float>(total));
  const std::int32_t kind = t.Set.TypeMonWin;
  forReported(c, [&](const TPhiInfo& p) {
    t.ResRow.push_back(p.Err);
    t.MonRow.push_back(static_cast<float>(monitorValue(p, kind)));
    t.BalRow.push_back(static_cast<float>(balanceRatio(p)));
  });
}

void acReportSweepSteady(HcContext& c) {
  const AcRun& r = c.loop;
  if (c.run.MyID != 0) return;
  // With NoDialogSweep 10 and MaxSweep 25 the reports come at sweeps 1, 10, 20 and 25.
  if (onCadence(r.iSweep, c.ctl.Set.NoDialogSweep) || r.iSweep == r.set.MaxSweep)
    report(c, r.iSweep, 0.0f);
}

void acReportStepUnsteady(HcContext& c) {
  const AcRun& r = c.loop;
  if (c.run.MyID != 0) return;
  // The cadence counts time steps, but the number sent with the rows is the sweep counter; the
  // last step gets no report of its own.
  if (onCadence(r.iTime, c.ctl.Set.NoDialogSweep))
    report(c, r.iSweep, static_cast<float>(c.cur.Time));
}

bool acStopSignalled(const HcContext& c) {
  std::int32_t mine = os::stopsignal() != 0 ? 1 : 0;
  // The maximum over all processes turns a signal seen by one into 1 everywhere. In a parallel run
  // each process must make this call, or the others wait in the reduction.
  std::int32_t any = mine;
  if (c.run.IsParallel) ntAllReduceMaxI4(&mine, &any, 1);
  return any != 0;
}

std::int32_t acPollCommands(HcContext& c) {
  const AcRun& r = c.loop;
  std::int32_t command = 0;
  // The test uses values that are equal on all processes, so they enter the broadcast together or
  // not at all.
  if (!c.cas.Main.isSteady || r.iSweep % r.NoPollSweep == 0) {
    if (c.run.MyID == 0) command = ctlReadCommand(c.link, c.tools.os);
    if (c.run.IsParallel) acBcastInt(c.run, command);
  }
  // The command is already the same everywhere, so the processes agree on whether to enter the
  // reduction behind acStopSignalled. A command of 2 skips it and is not lowered to 1.
  if (command < 1 && acStopSignalled(c)) command = 1;
  return command;
}

void acSweepReport(HcContext& c) {
  const AcRun& r = c.loop;
  bool nan = false;
  forReported(c, [&](const TPhiInfo& p) {
    // The flag limits each process to one message, for the first variable found with NaN.
    if (nan || !std::isnan(p.Err)) return;
    nan = true;
    acError(c, "Current Eps NAN detected!", "PHI=" + ft::trimr(p.Name),
            "iSWEEP=" + std::to_string(r.iSweep));
  });
  // With NoPollSweep 5 and MaxSweep 12 the line appears at sweeps 5, 10 and 12. In a
  // time-dependent run the step must also be on the NoOutTime cadence.
  const bool report = c.run.MyID == 0 &&
                      (c.cas.Main.isSteady || onCadence(r.iTime, c.ctl.NoOutTime)) &&
                      (r.iSweep % r.NoPollSweep == 0 || r.iSweep == r.set.MaxSweep);
  // At each console line the listing is written out, so a run that is killed keeps it up to
  // there, and a listing that cannot be written stops the run.
  if (report) acFlushUnitChecked(c, kLuListing);
  // This collective check stays outside the process 0 branch, so a NaN found on any process, or a
  // failed write of the listing, is seen by all.
  acCheckErrors(c);
  acDebugSweep(c);

  if (!report) return;
  // The star remains as the name when no value is above zero, which gives "Err(*)=" with a zero.
  std::string_view errName = "*", balName = "*";
  float err = 0.0f;
  double bal = 0.0;
  forReported(c, [&](const TPhiInfo& p) {
    if (p.Err > err) {
      err = p.Err;
      errName = blankless(p.Name);
    }
    // Magnitudes are compared but the sign is kept: ratios of 0.02 and -0.05 report -0.05. On a
    // tie the earlier variable stays.
    if (std::fabs(balanceRatio(p)) > std::fabs(bal)) {
      bal = balanceRatio(p);
      balName = blankless(p.Name);
    }
  });
  std::string& line = stepLine().line;
  std::string& label = stepLine().label;
  std::string& marker = stepLine().marker;
  // The parts are built in the kept buffers. Sweep 20 with an error of 1.5e-3 in a variable U
  // begins "ISweep=    20 Err(U)= 1.50E-03".
  line.clear();
  label.assign("Err(").append(errName).append(")=");
  const ft::FArg errArgs[] = {"ISweep=", std::int64_t{r.iSweep}, std::string_view(label), err};
  ft::fwrite_append(line, kErrFormat, errArgs);
  label.assign("TotBalance(").append(balName).append(")=");
  const ft::FArg balArgs[] = {std::string_view(label), bal};
  ft::fwrite_append(line, kBalFormat, balArgs);
  line.resize(blankless(line).size());
  if (acGetCSpeDat(c.cas.SpeDat, c.tools.os, "MarkerRUN", marker) && !blankless(marker).empty())
    line.append(" <").append(blankless(marker)).append(">");
  os::writeconsole(line);
}

void acStepConsoleLine(HcContext& c) {
  const AcRun& r = c.loop;
  if (c.run.MyID != 0 || !onCadence(r.iTime, c.ctl.NoOutTime)) return;
  // The repeated group in the format takes two pairs of label and number, here the time and the
  // time step.
  std::string line = ft::fwrite("(a,i8,2(a,1PE9.2),a)",
                                {"***iTIME=", std::int64_t{r.iTime}, " Time=", c.cur.Time,
                                 " dTime=", c.tgrid.dTime, " RES=" + ft::trimr(r.StatusRES)});
  if (specialL(c, "IsCurTimeRUN"))
    line = ft::trimr(line) +
           ", Run=" + acFixChars(acMinutesText(ft::timerelapsed(c.timers, kTimerRun)), 16) + " min";
  os::writeconsole(ft::trimr(line));
  if (c.cas.PhiIdx.IVOF != 0) vofLines(c);
  acFlushUnitChecked(c, kLuListing);
}

void acDebugSweep(HcContext& c) {
  if (c.run.MyID != 0 || !c.cas.Main.isSteady || !specialL(c, "IsDebugSweepInfo")) return;
  AcControl& t = c.ctl;
  if (!t.IsDebugStarted) {
    // Set before the file is opened, so opening is tried once; if it fails, later sweeps leave at
    // the isOpen test below.
    t.IsDebugStarted = true;
    std::string head = " Iter";
    // Trimming before each name leaves a single blank between names, so the header is not aligned
    // with the fixed-width values under it.
    forReported(c, [&](const TPhiInfo& p) { head = ft::trimr(head) + " " + name16(p); });
    acOpenUnitChecked(c, kLuSweepDebug, c.main.CasePath + "_sweep.dat");
    if (c.units.isOpen(kLuSweepDebug))
      acWriteUnitChar(c, kLuSweepDebug, ft::trimr(acFixChars(head, kDebugLineChars)));
  }
  if (!c.units.isOpen(kLuSweepDebug)) return;
  std::string line = acFixChars(ft::fwrite("(i6)", {std::int64_t{c.loop.iSweep}}), kNameChars);
  forReported(c, [&](const TPhiInfo& p) {
    line += ' ';
    line += acFixChars(ft::fwrite("(1Pe9.2)", {p.Err}), kNameChars);
  });
  acWriteUnitChar(c, kLuSweepDebug, ft::trimr(acFixChars(line, kDebugLineChars)));
}

}  // namespace hc
