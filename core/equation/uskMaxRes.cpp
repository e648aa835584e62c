#include "core/equation/uskMaxRes.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acSpeData.h"
#include "core/equation/uskFVE.h"
#include "fmpich/ntMpich.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

using i32 = std::int32_t;

void dbg(HcContext& c, std::string_view line) {
  acWriteUnitChar(c, kLuDebug, line);
}

// The history's record of the current variable, null when there is none (no records allocated,
// no variable being solved).
AcFVEInfoIter* history(HcContext& c) {
  std::vector<AcFVEInfoIter>& h = c.marr.u.UskFVEInfoIter;
  const i32 i = c.solve.iCurPHI;
  return i >= 1 && static_cast<std::size_t>(i) <= h.size() ? &h[static_cast<std::size_t>(i - 1)]
                                                           : nullptr;
}

// Whether the history is kept in this run at this moment: "INFO.PrintMAXRES" set, the grid
// unstructured and, in an unsteady run, the time step the one "INFO.TimeStep" names.
bool historyOn(HcContext& c) {
  const AcDebugKeys& k = acDebugKeys(c);
  if (!k.InfoPrintMAXRES.value_or(false) || !c.cas.IsUnstructured) return false;
  return c.cas.Main.isSteady || k.TimeStep.value_or(0) == c.loop.iTime;
}

bool isHypre(const HcContext& c, const TPhiInfo& p) {
  return ft::comparestr(ft::trimr(p.LESSolver), "HYPRE", c.tools.os);
}

// A name as a 16-character field holds it (characters, not bytes, counted).
std::string name16(const std::string& name) {
  return acFixChars(ft::trimr(name), 16);
}

// The PHI number a selector key names: 0 (every variable) when absent or no variable.
i32 selected(HcContext& c, const std::optional<std::string>& key) {
  return key ? acFindPhi(c.cas, c.tools.os, *key) : 0;
}

// The row of mode 1 at this process's cell: RP, AP, F (single precision) and the cell.
struct MaxResRow {
  double RP = 0, AP = 0, F = 0;
  i32 cell = 0;
};

// Every process takes the row of the process with the largest |RP|, scanning from process 0 so
// that a strictly larger value replaces the choice (ties and all zeros: the lowest process):
// each process places its row in its own slot, one sum gives every process every row.
MaxResRow rowOfLargest(const HcContext& c, const MaxResRow& mine) {
  const std::size_t n = static_cast<std::size_t>(c.run.NoProc);
  std::vector<double> slots(4 * n, 0.0), all(4 * n, 0.0);
  const std::size_t at = 4 * static_cast<std::size_t>(c.run.MyID);
  slots[at] = mine.RP;
  slots[at + 1] = mine.AP;
  slots[at + 2] = mine.F;
  slots[at + 3] = mine.cell;
  ntAllReduceSumR8(slots.data(), all.data(), static_cast<int>(4 * n));
  std::size_t k = 0;
  for (std::size_t p = 1; p < n; ++p)
    if (std::abs(all[4 * p]) > std::abs(all[4 * k])) k = p;
  return {all[4 * k], all[4 * k + 1], all[4 * k + 2], static_cast<i32>(all[4 * k + 3])};
}

}  // namespace

void uskKeepMaxResCell(HcContext& c, std::int32_t cell) {
  std::vector<AcFVEDebug>& d = c.marr.u.UskFVEDebug;
  const i32 iphi = c.solve.iCurPHI;
  if (iphi < 1 || static_cast<std::size_t>(iphi) > d.size()) return;
  AcFVEDebug& r = d[static_cast<std::size_t>(iphi - 1)];
  r.ResMaxCell = cell;
  if (cell == 0) {
    r.RP = r.AP = r.F = 0;
    return;
  }
  const UskSystem sys = uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
  r.RP = sys.Rp(cell);
  r.AP = sys.Ap(cell);
  r.F = c.fields.usF8(cell, iphi);
}

void uskLogMaxRes(HcContext& c, int mode, std::int32_t cell) {
  if (!historyOn(c)) return;
  const i32 s = c.loop.iSweep;
  AcFVEInfoIter* h = history(c);
  if (s < 1 || s > AcFVEInfoIter::kSweeps || h == nullptr) return;
  const std::size_t at = static_cast<std::size_t>(s - 1);
  const TPhiInfo& p = *c.solve.CurPHI;
  if (mode == 1) {
    MaxResRow row;
    if (cell != 0) {
      const UskSystem sys = uskSystemOf(c.uskWork, c.ugrid.grid.IpCVF, c.res);
      row = {sys.Rp(cell), sys.Ap(cell), static_cast<float>(c.fields.usF8(cell, c.solve.iCurPHI)),
             cell};
    }
    if (c.run.IsParallel) row = rowOfLargest(c, row);
    h->RP[at] = row.RP;
    h->AP[at] = row.AP;
    h->F[at] = row.F;
    h->CellID[at] = row.cell;
    return;
  }
  const double R = p.RefTot + 1e-40, C = p.RefCor + 1e-40;
  h->BegRes[at] = p.BegRes / R;
  h->TotRes[at] = p.TotRes / R;
  h->NoLESiter[at] = p.LESIter;
  h->FinalRelRes[at] = p.FinalRelRes;
  if (isHypre(c, p)) {
    double EndRes = 0, MaxCor = 0;
    uskCalcResidualAfterSolve(c, EndRes, MaxCor);
    h->MaxCor[at] = MaxCor / C;
    h->EndRes[at] = EndRes / R;
  } else {
    h->MaxCor[at] = p.MaxCor / C;
    h->EndRes[at] = p.EndRes / R;
  }
}

void uskCalcResidualAfterSolve(HcContext& c, double& EndRes, double& MaxCor) {
  EndRes = 0;
  MaxCor = 0;
  const UskGrid& g = c.ugrid.grid;
  if (c.ugrid.PhaseCells.size() > 0) {
    const UskSystem sys = uskSystemOf(c.uskWork, g.IpCVF, c.res);
    const UskView<const double> fcor = uskView(std::as_const(c.uskWork.clFCOR));
    std::vector<double>& r = c.udebug.ResAfterSolve;
    r.assign(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 0.0);
    const auto rp = [&](i32 cell) -> double& {
      return r[static_cast<std::size_t>(cell - g.IpCVF)];
    };
    for (i32 P = g.IsCVF; P <= g.IsCVL; ++P) {
      rp(P) = sys.Rp(P) - sys.Ap(P) * fcor(P);
      MaxCor = std::max(MaxCor, std::abs(fcor(P)));
    }
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const i32 P = g.posCell(f), N = g.negCell(f);
      rp(P) += sys.Apos(f) * fcor(N);
      rp(N) += sys.Aneg(f) * fcor(P);
    }
    for (i32 P = g.IsCVF; P <= g.IsCVL; ++P) EndRes += std::abs(rp(P));
  }
  if (c.run.IsParallel) {
    mpSUM_8(EndRes);
    mpMAX_8(MaxCor);
  }
}

void acPrintSweepHeader(HcContext& c) {
  if (c.cas.Main.isSteady) {
    dbg(c, ft::fwrite("(/a,I12,a)", {" *********** iSWEEP= ", std::int64_t{c.loop.iSweep},
                                     " *************************"}));
  } else {
    dbg(c, ft::fwrite("(/a,I10,a,i10,a)",
                      {" ******** iTIME= ", std::int64_t{c.loop.iTime},
                       "  iSWEEP= ", std::int64_t{c.loop.iSweep}, " ****************"}));
  }
}

void uskPrintMaxResCells(HcContext& c) {
  if (!c.units.isOpen(kLuDebug) || !acDebugKeys(c).PrintMAXRES.value_or(false)) return;
  acPrintSweepHeader(c);
  dbg(c, " -- PHI -- CellID ---- (ifx   ify   ifz) ------- RP ---------- AP --------- F -----");
  const i32 only = selected(c, acDebugKeys(c).PrintMAXRES_PHI);
  const std::vector<AcFVEDebug>& d = c.marr.u.UskFVEDebug;
  for (i32 i = 1; i <= c.cas.PhiINFO.size() && static_cast<std::size_t>(i) <= d.size(); ++i) {
    const AcFVEDebug& r = d[static_cast<std::size_t>(i - 1)];
    if ((only != 0 && i != only) || r.ResMaxCell == 0) continue;
    const UskCell& cell = c.ugrid.grid.cells(r.ResMaxCell);
    dbg(c, ft::fwrite(
               "(a,1x,I12,3(1x,i5),3(1PE14.5))",
               {name16(c.cas.PhiINFO(i).Name), std::int64_t{r.ResMaxCell}, std::int64_t{cell.ix},
                std::int64_t{cell.iy}, std::int64_t{cell.iz}, r.RP, r.AP, r.F}));
  }
}

void uskPrintMaxRes(HcContext& c) {
  if (c.run.MyID != 0 || !c.units.isOpen(kLuDebug) || !historyOn(c)) return;
  dbg(c, ft::fwrite("(/a,I10,a,1pg12.4,a)", {" ************** iTIME= ", std::int64_t{c.loop.iTime},
                                             "  Time= ", c.cur.Time, " ****************"}));
  const i32 only = selected(c, acDebugKeys(c).InfoPrintMAXRES_PHI);
  const std::vector<AcFVEInfoIter>& hist = c.marr.u.UskFVEInfoIter;
  const i32 last = std::min(c.loop.iSweep, AcFVEInfoIter::kSweeps);
  for (i32 i = 1; i <= c.cas.PhiINFO.size() && static_cast<std::size_t>(i) <= hist.size(); ++i) {
    if (only != 0 && i != only) continue;
    const TPhiInfo& p = c.cas.PhiINFO(i);
    const AcFVEInfoIter& h = hist[static_cast<std::size_t>(i - 1)];
    const bool hypre = isHypre(c, p);
    dbg(c,
        ft::fwrite("(/a,a,a)", {" ======== PHI= ", ft::trimr(p.Name), " ======================="}));
    // A hypre solve shows the total residual under BegRes.
    dbg(c, hypre ? " - iSweep -- CellID --- RP ------- AP ---- F ------- MaxCor --- FinalRelRes "
                   "--- BegRes --- EndRes --- NoLESiter ---"
                 : " - iSweep -- CellID --- RP ------- AP ---- F ------- MaxCor --- TotRes --- "
                   "BegRes --- EndRes --- NoLESiter ---");
    for (i32 s = 1; s <= last; ++s) {
      const std::size_t k = static_cast<std::size_t>(s - 1);
      if (h.CellID[k] == 0) continue;
      const double fifth = hypre ? h.FinalRelRes[k] : h.TotRes[k];
      const double sixth = hypre ? h.TotRes[k] : h.BegRes[k];
      dbg(c, ft::fwrite("(i5,1x,I11,7(1x,1PE10.3),1x,i5)",
                        {std::int64_t{s}, std::int64_t{h.CellID[k]}, h.RP[k], h.AP[k], h.F[k],
                         h.MaxCor[k], fifth, sixth, h.EndRes[k], std::int64_t{h.NoLESiter[k]}}));
    }
  }
}

namespace {

// The largest and the smallest of v(1..n): a value replaces the maximum only when strictly
// larger and the minimum only when strictly smaller, so the first cell wins ties and NaN never
// wins; with no cells -1e30 and 1e30 with cell 0.
template <class T, class V>
void minmaxrow(HcContext& c, std::string_view name, i32 n, V&& v) {
  T mx = static_cast<T>(-1e30), mn = static_cast<T>(1e30);
  i32 imx = 0, imn = 0;
  for (i32 k = 1; k <= n; ++k) {
    const T x = v(k);
    if (x > mx) {
      mx = x;
      imx = k;
    }
    if (x < mn) {
      mn = x;
      imn = k;
    }
  }
  acWriteUnitChar(
      c, kLuListing,
      ft::fwrite("(a,2x,2(1pg13.4,1x,i9))", {name, mx, std::int64_t{imx}, mn, std::int64_t{imn}}));
}

}  // namespace

void uskPrintMinMaxPhi(HcContext& c) {
  if (c.run.IsParallel || !c.units.isOpen(kLuListing)) return;
  const i32 n = c.ugrid.grid.NoCells;
  acWriteUnitChar(c, kLuListing,
                  ft::fwrite("(/a)", {"-------------- Max/Min PHI variables --------------"}));
  acWriteUnitChar(c, kLuListing, "  Name         MaxVALUE     MaxID    MinVALUE     MinID");
  for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i)
    minmaxrow<double>(c, name16(c.cas.PhiINFO(i).Name), n,
                      [&](i32 k) { return c.fields.usF8(k, i); });
  acWriteUnitChar(c, kLuListing,
                  ft::fwrite("(/a)", {"-------------- Max/Min USER variables --------------"}));
  acWriteUnitChar(c, kLuListing, "  Name        MaxVALUE     MaxID    MinVALUE     MinID");
  for (i32 i = 1; i <= c.cas.Main.NoUSER && i <= c.cas.UserInfo.size(); ++i)
    minmaxrow<float>(c, name16(c.cas.UserInfo(i).Name), n,
                     [&](i32 k) { return c.fields.usF4(k, i); });
}

}  // namespace hc
