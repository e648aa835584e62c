/*
 * Writes the structured solver's debug reports and the traced cell's history file, reading the
 * solution fields without changing them. The printers return early unless the debug file is open
 * and, for most of them, a debug key asks for output. In the cell trace, stage 1 has to find the
 * cell and open the history file before stage 8 can append to it. The largest-residual table shows
 * what stkKeepMaxResCell stored earlier, so that call comes first for each variable. The section
 * prints and the coefficient listing both rely on stkSectionAxis to find a plane to show.
 */
#include "core/equation/stkInfo.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acSpeData.h"
#include "core/equation/uskMaxRes.h"
#include "core/grid/stkAccess.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using ft::FArg;

// The history line's buffer.
constexpr std::size_t kHistoryChars = 256;

FArg num(i32 v) {
  return std::int64_t{v};
}

// A name as a 16-character field holds it (characters, not bytes, counted).
std::string name16(const std::string& name) {
  return acFixChars(ft::trimr(name), 16);
}

// In an unsteady run, the time step "INFO.TimeStep" names (absent: none).
bool tracedStep(const HcContext& c, const AcDebugKeys& k) {
  // A steady run passes without looking at the key. In an unsteady run a key of 5 passes iTime 5
  // and rejects 6, and an absent key rejects every step.
  return c.cas.Main.isSteady || (k.TimeStep && *k.TimeStep == c.loop.iTime);
}

// The view shares v's data and bounds and makes the elements const, so it must not outlive the
// array behind v.
template <class T>
StkArray3<const T> constView(const StkArray3<T>& v) {
  return {v.data, v.lo, v.hi, v.n};
}

// The CV one step from q along axis d (by -1 or +1).
CvPos step(const CvPos& q, int d, i32 by) {
  CvPos r = q;
  (d == 0 ? r.ix : d == 1 ? r.iy : r.iz) += by;
  return r;
}

// ---- the history file -----------------------------------------------------------------------

// The buffer's text: the part before cut at its 256 characters, trimmed.
std::string historyText(std::string line) {
  if (line.size() > kHistoryChars) line.resize(kHistoryChars);
  return ft::trimr(line);
}

// Opening the unit here is what later lets historyLine write. A case base "duct" and the cell
// (5,3,1) give the file duct_cell_5-3-1.dat.
void historyHeader(HcContext& c, const CvPos& q) {
  acOpenUnitChecked(c, kLuCellInfo,
                    ft::trimr(c.main.CaseBase) + "_cell_" + std::to_string(q.ix) + "-" +
                        std::to_string(q.iy) + "-" + std::to_string(q.iz) + ".dat");
  std::string line = " Iter";
  // The line is cut and trimmed before each name is added, so columns are parted by one blank and
  // not aligned. A line of 250 characters plus a blank and a full 16-character name would be 267
  // long and comes back as 256.
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i)
    line = historyText(line) + " " + name16(c.cas.PhiINFO(i).Name);
  acWriteUnitChar(c, kLuCellInfo, historyText(line));
}

void historyLine(HcContext& c, const CvPos& q) {
  // The unit is closed in a process whose stage 1 never reached the header, and such a process has
  // no line to add.
  if (!c.units.isOpen(kLuCellInfo)) return;
  const ft::FFormat f("(1PG16.8)");
  std::string line = std::to_string(c.loop.iSweep);
  // The loop runs in the same order as the header's, so the n-th value stands under the n-th name.
  // The padding of a field to 16 is trimmed again before the next one is added.
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i) {
    const FArg v = c.views.F8(q.ix, q.iy, q.iz, i);
    std::string field = ft::trim(ft::fwrite(f, std::span<const FArg>(&v, 1)));
    field.resize(16, ' ');
    line = historyText(line) + " " + field;
  }
  acWriteUnitChar(c, kLuCellInfo, historyText(line));
}

// ---- the stages -----------------------------------------------------------------------------

void stage1(HcContext& c, const CvPos& q) {
  const StkGridState& s = c.stk;
  acWriteDebug(c, "(/a,3I5,a)",
               {" *********** Геометрия, (ix,iy,iz) =", num(q.ix), num(q.iy), num(q.iz),
                " *************************"});
  acWriteDebug(c, "(a,I2)", {" MatF............=", num(s.g.MatF(q.ix, q.iy, q.iz))});
  acWriteDebug(c, "(a,I2)", {" MatS............=", num(s.g.MatS(q.ix, q.iy, q.iz))});
  acWriteDebug(c, "(a,I2)", {" ModelID.........=", num(s.g.ModelFS(q.ix, q.iy, q.iz))});
  acWriteDebug(c, "(a,g12.5)", {" Volume..........=", s.volume(q.ix, q.iy, q.iz)});
  acWriteDebug(c, "(a,3(1x,g13.6))", {" Centre(3).......=", s.g.x(q.ix), s.g.y(q.iy), s.g.z(q.iz)});
  historyHeader(c, q);
}

// The labels of the neighbour lines of a direction: the values, the coefficients, the stored
// momentum diagonal and the corrections.
constexpr std::array<std::string_view, 3> kValueLabels{
    " F(W)/F(E)......=", " F(S)/F(N)......=", " F(L)/F(H)......="};
constexpr std::array<std::string_view, 3> kCoefLabels{
    " AW/AE..........=", " AS/AN..........=", " AL/AH..........="};
constexpr std::array<std::string_view, 3> kApUGLabels{
    " ApUGX..........=", " ApUGY..........=", " ApUGZ..........="};
constexpr std::array<std::string_view, 3> kCorLabels{
    " FCOR(W)/FCOR(E)..........=", " FCOR(S)/FCOR(N)......=", " FCOR(L)/FCOR(H)......="};

// For every direction of more than one CV: the line of label d with a(low) and a(high).
template <class A>
void neighbourLines(HcContext& c, const CvPos& q, const std::array<std::string_view, 3>& labels,
                    A&& a) {
  // The callback a gets the direction, the neighbour's position and the side (-1 or +1). For q =
  // (5,3,1) and direction 0 the positions are (4,3,1) and (6,3,1), so an array read at the
  // neighbour must reach one CV past the traced cell.
  for (int d = 0; d < 3; ++d) {
    if (c.stk.N(d) < 2) continue;
    acWriteDebug(
        c, "(a,2(1x,g15.8))",
        {labels[static_cast<std::size_t>(d)], a(d, step(q, d, -1), -1), a(d, step(q, d, 1), 1)});
  }
}

void stage2(HcContext& c, const CvPos& q) {
  const i32 iphi = c.solve.iCurPHI;
  const StkLES& L = c.les;
  const StkArray4<double>& F8 = c.views.F8;
  acWriteDebug(c, "(a,a)", {" PHI............=", name16(c.solve.CurPHI->Name)});
  acWriteDebug(c, "(a,g15.8)", {" F..............=", F8(q.ix, q.iy, q.iz, iphi)});
  neighbourLines(c, q, kValueLabels,
                 [&](int, const CvPos& n, i32) { return F8(n.ix, n.iy, n.iz, iphi); });
  acWriteDebug(c, "(a,g15.8)", {" RP.............=", L.Rp(q.ix, q.iy, q.iz)});
  acWriteDebug(c, "(a,g15.8)", {" AP.............=", L.Ap(q.ix, q.iy, q.iz)});
  // The coefficients towards both neighbours are stored at the CV itself, so the neighbour's
  // position is ignored and the side picks the array.
  neighbourLines(c, q, kCoefLabels, [&](int d, const CvPos&, i32 side) {
    const Axis a = static_cast<Axis>(d);
    const StkArray3<double>& A = side < 0 ? stkLowCoef(L, a) : stkHighCoef(L, a);
    return A(q.ix, q.iy, q.iz);
  });
  // isVelocity sets a to the axis of the velocity, so it has to be evaluated before N(a); the
  // order of the two conditions matters.
  Axis a = Axis::X;
  if (c.cas.PhiIdx.isVelocity(iphi, a) && c.stk.N(a) > 1) {
    // An array that was not allocated prints as 0 instead of being read.
    const cf::Array3<double>& ap = c.stkWork.dir[ax(a)].ApUG;
    acWriteDebug(
        c, "(a,g15.8)",
        {kApUGLabels[static_cast<std::size_t>(ax(a))], ap.empty() ? 0.0 : ap(q.ix, q.iy, q.iz)});
  }
}

// The new value is formed here as F + FCOR, and F8 is only read: a value of 1.5 with a correction
// of -0.25 prints 1.25.
void stage3(HcContext& c, const CvPos& q) {
  const cf::Array3<double>& fcor = c.les.FCOR;
  const double F = c.views.F8(q.ix, q.iy, q.iz, c.solve.iCurPHI);
  const double d = fcor(q.ix, q.iy, q.iz);
  acWriteDebug(c, "(a,i5)", {" Число LES Итераций.......=", num(c.solve.CurPHI->LESIter)});
  acWriteDebug(c, "(a,a)", {" PHI......................=", name16(c.solve.CurPHI->Name)});
  acWriteDebug(c, "(a,g15.8)", {" FCOR.....................=", d});
  acWriteDebug(c, "(a,g15.8)", {" F_NEW....................=", F + d});
  neighbourLines(c, q, kCorLabels,
                 [&](int, const CvPos& n, i32) { return fcor(n.ix, n.iy, n.iz); });
}

void stage4(HcContext& c, const CvPos& q) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkArray4<double>& F8 = c.views.F8;
  // Without a pressure variable (IPF is 0) this line still appears, with 0. A velocity without a
  // number gets no line at all.
  acWriteDebug(c, "(a,g15.8)",
               {" PF(new)...........=", x.IPF != 0 ? F8(q.ix, q.iy, q.iz, x.IPF) : 0.0});
  static constexpr std::array<std::string_view, 3> kLabels{
      " UX(new)...........=", " UY(new)...........=", " UZ(new)...........="};
  for (const Axis a : kAxes)
    if (x.UG(a) != 0)
      acWriteDebug(c, "(a,g15.8)",
                   {kLabels[static_cast<std::size_t>(ax(a))], F8(q.ix, q.iy, q.iz, x.UG(a))});
}

constexpr std::array<std::string_view, 3> kStageTitles{
    " *********** BEFORE LES: iSWEEP= ",
    " *********** AFTER LES: iSWEEP= ",
    " *********** AFTER CalcCorrPRESS: iSWEEP= ",
};

// The PHI number a selector key names: 0 when absent, -1 when it names no variable.
i32 selected(HcContext& c, const std::optional<std::string>& key) {
  if (!key) return 0;
  const i32 i = acFindPhi(c.cas, c.tools.os, *key);
  // PHI numbers start at 1, so -1 matches none of them. stkFVECOEFtoLST therefore prints nothing
  // for an unknown name, while stkPrintMaxRes turns the -1 into 0 and prints all variables.
  return i != 0 ? i : -1;
}

}  // namespace

// The cell is selected afresh at every stage, as the time step and the current variable may have
// changed since the last one. An InfoIX of 0 after the selection means that this process has
// nothing to write.
void stkInfoPrintCell(HcContext& c, int stage) {
  if (!c.units.isOpen(kLuDebug)) return;
  StkInfoState& st = c.stkInfo;
  StkInfo& in = st.info;
  if (stage == 1) {
    if (!st.IsFirstTrace) return;
    // The first stage is written whatever the time step: it is handed the one the key names.
    stkInfoSelectCell(c, c.stk, in, 1, acDebugKeys(c).TimeStep.value_or(0));
    if (in.InfoIX == 0) return;
    // The flag drops only once a cell was selected. While InfoIX stays 0, a further call of stage
    // 1 tries again.
    st.IsFirstTrace = false;
    stage1(c, {in.InfoIX, in.InfoIY, in.InfoIZ});
    return;
  }
  // Besides ignoring unknown stages, this keeps the index stage - 2 into kStageTitles within 0 to
  // 2, since stage 8 returns before the title is written.
  if (stage != 8 && (stage < 2 || stage > 4)) return;
  // The history line holds every variable: the variable filter is not asked for it.
  stkInfoSelectCell(c, c.stk, in, 1, c.loop.iTime, stage == 8 ? 0 : c.solve.iCurPHI);
  if (in.InfoIX == 0) return;
  const CvPos q{in.InfoIX, in.InfoIY, in.InfoIZ};
  if (stage == 8) {
    historyLine(c, q);
    return;
  }
  acWriteDebug(c, "(/a,I12,a)",
               {kStageTitles[static_cast<std::size_t>(stage - 2)], num(c.loop.iSweep),
                " *************************"});
  if (stage == 2) {
    stage2(c, q);
  } else if (stage == 3) {
    stage3(c, q);
  } else {
    stage4(c, q);
  }
}

// The values are copied at the time of the call, so the record keeps describing the assembly even
// after the solve has changed the field and the next variable has overwritten the coefficients.
void stkKeepMaxResCell(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  std::vector<StkFVEDebugRec>& d = c.marr.s.StkFVEDebug;
  const i32 iphi = c.solve.iCurPHI;
  // Variable numbers start at 1 and records at 0: variable 3 uses d[2]. A number outside the
  // records is ignored.
  if (iphi < 1 || static_cast<std::size_t>(iphi) > d.size()) return;
  StkFVEDebugRec& r = d[static_cast<std::size_t>(iphi - 1)];
  // Clearing first matters twice: directions of one CV are not filled below, and an ix of 0 must
  // leave an empty record, not the cell of an earlier sweep.
  r = StkFVEDebugRec{};
  r.ix = ix;
  r.iy = iy;
  r.iz = iz;
  if (ix == 0) return;
  const StkLES& L = c.les;
  const StkGridState& s = c.stk;
  r.RP = L.Rp(ix, iy, iz);
  r.AP = L.Ap(ix, iy, iz);
  if (s.N(0) > 1) {
    r.AE = L.Ae(ix, iy, iz);
    r.AW = L.Aw(ix, iy, iz);
  }
  if (s.N(1) > 1) {
    r.AS = L.As(ix, iy, iz);
    r.AN = L.An(ix, iy, iz);
  }
  if (s.N(2) > 1) {
    r.AL = L.Al(ix, iy, iz);
    r.AH = L.Ah(ix, iy, iz);
  }
  r.F = c.views.F8(ix, iy, iz, iphi);
}

// The value column comes from the record, so it is the one stkKeepMaxResCell saw and not the
// field's present value.
void stkPrintMaxRes(HcContext& c) {
  if (!c.units.isOpen(kLuDebug)) return;
  const AcDebugKeys& k = acDebugKeys(c);
  if (!k.PrintMAXRES.value_or(false) || !tracedStep(c, k)) return;
  acPrintSweepHeader(c);
  acWriteUnitChar(c, kLuDebug,
                  " -- PHI ------IX --- IY ---- IZ ------- RP ---------- AP --------- F -----");
  // A name that is no variable selects every variable.
  const i32 only = std::max(selected(c, k.PrintMAXRES_PHI), 0);
  const std::vector<StkFVEDebugRec>& d = c.marr.s.StkFVEDebug;
  // Both sizes bound the loop, because the records are allocated apart from the variable list.
  for (i32 i = 1; i <= c.cas.PhiINFO.size() && static_cast<std::size_t>(i) <= d.size(); ++i) {
    if (only != 0 && i != only) continue;
    const StkFVEDebugRec& r = d[static_cast<std::size_t>(i - 1)];
    acWriteDebug(c, "(a,3(1x,I4),3(1PE14.5))",
                 {name16(c.cas.PhiINFO(i).Name), num(r.ix), num(r.iy), num(r.iz), r.RP, r.AP, r.F});
  }
}

// The first match wins: sizes (40,1,30) give 'Y' and (1,1,30) give 'X'. The result for no match is
// the null character, not the digit '0', and callers test for it before printing a section.
char stkSectionAxis(const StkGridState& s) {
  for (int d = 0; d < 3; ++d)
    if (s.N(d) < 2) return "XYZ"[d];
  return 0;
}

void stkPrintSections(HcContext& c) {
  if (!c.units.isOpen(kLuDebug)) return;
  const AcDebugKeys& k = acDebugKeys(c);
  const bool map = k.PrintMAP.value_or(false), phi = k.PrintPHI.value_or(false),
             user = k.PrintUSER.value_or(false);
  const char axis = stkSectionAxis(c.stk);
  if (!(map || phi || user) || axis == 0) return;
  const StkGridState& s = c.stk;
  if (map)
    acPrintMapSection(c, {s.mapcv.data(), s.mapcv.lower(), s.mapcv.upper(), 1}, axis, 1, {0, 0, 0});
  // Column i of the view belongs to variable i. The loop ends at the shorter of the name list and
  // the view, so neither is read past its end; the user variables below follow the same rule.
  if (phi)
    for (i32 i = 1; i <= c.cas.PhiINFO.size() && i <= c.views.F8.n; ++i)
      acPrintPhiSection(c, constView(c.views.F8.column(i)), axis, 1,
                        ft::trimr(c.cas.PhiINFO(i).Name), " ", {0, 0, 0});
  if (user)
    for (i32 i = 1; i <= c.cas.UserInfo.size() && i <= c.views.F4.n; ++i)
      acPrintRealSection(c, constView(c.views.F4.column(i)), axis, 1,
                         ft::trimr(c.cas.UserInfo(i).Name), " ", {0, 0, 0});
}

void stkFVECOEFtoLST(HcContext& c) {
  if (!c.units.isOpen(kLuDebug)) return;
  const AcDebugKeys& k = acDebugKeys(c);
  if (!k.PrintCFVE.value_or(false)) return;
  const char axis = stkSectionAxis(c.stk);
  // Without the sweep key the listing waits for sweep MaxSweep, so a run that ends sooner prints
  // none.
  if (axis == 0 || c.loop.iSweep != k.PrintCFVE_Sweep.value_or(c.loop.set.MaxSweep)) return;
  const i32 only = selected(c, k.PrintCFVE_PHI);
  if (only != 0 && only != c.solve.iCurPHI) return;
  const TPhiInfo& p = *c.solve.CurPHI;
  acWriteDebug(c, "(/a,i8,a)",
               {" ===== stkFVECOEFtoLST: iSWEEP=", num(c.loop.iSweep), " =================="});
  acWriteDebug(c, "(a,g16.6)", {" CurPHI%RefMaxRes =", p.RefMax});
  acWriteDebug(c, "(a,i5)", {" CurPHI%NoLESIter =", num(p.LESIter)});
  // The bracketed name is built once and appended to every coefficient title, so AP of a variable
  // UX is headed "AP[UX]".
  std::string name = ft::trimr(p.Name);
  name.insert(name.begin(), '[');
  name.push_back(']');
  const StkLES& L = c.les;
  const auto print = [&](std::string_view coef, const StkArray3<double>& A) {
    acPrintPhiSection(c, constView(A), axis, 1, std::string(coef) + name, " ", {0, 0, 0});
  };
  print("AP", L.Ap);
  print("RP", L.Rp);
  // Each pair holds the high side first and the low side second, in the order of the two print
  // calls below; swapping one without the other would mislabel the sections.
  static constexpr std::array<std::array<std::string_view, 2>, 3> kNames{
      {{"AE", "AW"}, {"AN", "AS"}, {"AH", "AL"}}};
  for (const Axis a : kAxes) {
    if (c.stk.N(a) < 2) continue;
    print(kNames[static_cast<std::size_t>(ax(a))][0], stkHighCoef(L, a));
    print(kNames[static_cast<std::size_t>(ax(a))][1], stkLowCoef(L, a));
  }
}

// Reports the solver statistics in two parts: one line for each variable from its own record, then
// the pressure passes from PressStageStat, which are scaled by the reference values of PF and so
// need a case that has it.
void stkPrintLESIter(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuDebug)) return;
  const AcDebugKeys& k = acDebugKeys(c);
  if (!k.LESIter.value_or(false) || !tracedStep(c, k)) return;
  if (c.cas.Main.isSteady) {
    acWriteDebug(c, "(/a,i8,a)",
                 {" === LES SOLVER, iSWEEP=", num(c.loop.iSweep), " ==================="});
  } else {
    acWriteDebug(c, "(/a,i8,a,i8,a)",
                 {" === LES SOLVER, iSWEEP=", num(c.loop.iSweep), " ,iTime=", num(c.loop.iTime),
                  " ==================="});
  }
  // Residuals are shown relative to RefTot and the largest correction relative to RefCor. A BegRes
  // of 0.5 with a RefTot of 100 prints as 0.005.
  for (const TPhiInfo& p : c.cas.PhiINFO.e)
    acWriteDebug(c, "(a,i3,1x,3(a,1Pg10.2))",
                 {ft::trimr(p.Name) + ": LESIter{" + ft::trimr(p.LESSolver) + "} = ",
                  num(p.LESIter), " BegRes = ", p.BegRes / p.RefTot,
                  " EndRes = ", p.EndRes / p.RefTot, " MaxCOR = ", p.MaxCor / p.RefCor});
  const i32 ipf = c.cas.PhiIdx.IPF;
  if (ipf == 0) return;
  const TPhiInfo& pf = c.cas.PhiINFO(ipf);
  static constexpr std::array<std::string_view, 3> kPasses{
      " PF(SIMPLE): LESIter{", " PF(PISO): LESIter{", " PF(2-th CORR): LESIter{"};
  // The position in kPasses is also the index into PressStageStat, so both must keep the same
  // order. A pass with no iterations gets no line.
  for (std::size_t s = 0; s < kPasses.size(); ++s) {
    const LesStat& st = c.lsolv.PressStageStat[s];
    if (st.LESIter == 0) continue;
    acWriteDebug(c, "(a,i3,1x,2(a,1Pg10.2))",
                 {std::string(kPasses[s]) + ft::trimr(pf.LESSolver) + "} = ", num(st.LESIter),
                  " BegRes = ", st.BegRes / pf.RefTot, " EndRes = ", st.EndRes / pf.RefTot});
  }
  // The sum covers this process's sub-domain alone, so in a parallel run it would be only a part
  // of the total.
  if (!c.run.IsParallel)
    acWriteDebug(c, "(a,1x,1Pg10.2)",
                 {"*TotRes после коррекции скоростей=", stkContinuityResidual(c) / pf.RefTot});
}

// Absolute values are summed CV by CV, so opposite errors do not cancel: imbalances of +0.5 and
// -0.5 give 1, not 0.
double stkContinuityResidual(const HcContext& c) {
  const StkGridState& s = c.stk;
  // The flux arrays of the directions that add a term, with the step to the high face.
  std::array<const cf::Array3<double>*, 3> flux{};
  // A pointer left null marks a direction that adds no term; the loop below tests it before
  // reading.
  for (int d = 0; d < 3; ++d) {
    const cf::Array3<double>& m = c.stkWork.dir[static_cast<std::size_t>(d)].MFlow;
    if (s.N(d) > 1 && !m.empty()) flux[static_cast<std::size_t>(d)] = &m;
  }
  double sum = 0;
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        // Each term is the low face minus the high face, so 3.0 in and 2.5 out leave 0.5. The last
        // CV reads the face at ISL + 1, which the flux arrays must hold.
        double net = 0;
        if (flux[0]) net += (*flux[0])(ix, iy, iz) - (*flux[0])(ix + 1, iy, iz);
        if (flux[1]) net += (*flux[1])(ix, iy, iz) - (*flux[1])(ix, iy + 1, iz);
        if (flux[2]) net += (*flux[2])(ix, iy, iz) - (*flux[2])(ix, iy, iz + 1);
        sum += std::abs(net);
      }
  return sum;
}

}  // namespace hc
