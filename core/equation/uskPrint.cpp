/*
 * Turns solver tables into text listings in the debug file. Each entry point first tests that the
 * file is open, and the ones governed by debug keys then test their keys, so a run without them
 * pays almost nothing. Cell values are copied to single-precision vectors whose element 0 is cell
 * IpCVF; those vectors go either into the boxes of a section array, printed as a picture, or
 * straight out as rows. uskFVECOEFtoLST reads the work arrays of the equation in progress, so it
 * has to run while they still hold that equation's coefficients.
 */
#include "core/equation/uskPrint.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acPrint.h"
#include "core/case/acSpeData.h"
#include "core/grid/uskDebug.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using ft::FArg;

constexpr std::array<char, 3> kAxisLetter{'X', 'Y', 'Z'};
// The cycle flag of a Z-periodic face whose pair is not checked for its last Z column.
constexpr std::uint16_t kCycleZPIZ = 512;

FArg num(i32 v) {
  return std::int64_t{v};
}

// The title line of a listing: " *********** <what> =" and the quoted name.
void title(HcContext& c, std::string_view what, std::string_view name) {
  // The slash in the format puts an empty line before the title, which separates one listing from
  // the next.
  acWriteDebug(c, "(/a)",
               {" *********** " + std::string(what) + " =\"" + ft::trimr(name) +
                "\" *************************"});
}

// Column col of a cell table as single-precision values, [0] the value of cell IpCVF.
template <class T>
std::vector<float> column4(const UskGrid& g, const cf::Array<T, 2>& t, i32 col) {
  std::vector<float> v;
  // The clamp matters for an empty cell range: IpCVF = 1 with IpCVL = 0 reserves 0, and a negative
  // difference never reaches the unsigned size.
  v.reserve(static_cast<std::size_t>(std::max(g.IpCVL - g.IpCVF + 1, 0)));
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) v.push_back(static_cast<float>(t(k, col)));
  return v;
}

// Component d (1..3) of a gradient table's column col, single precision.
std::vector<float> component4(const UskGrid& g, const cf::Array<double, 3>& t, i32 d, i32 col) {
  std::vector<float> v;
  v.reserve(static_cast<std::size_t>(std::max(g.IpCVL - g.IpCVF + 1, 0)));
  // A gradient table that is not allocated is read as zeros, so the listing still has one value
  // per cell.
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
    v.push_back(t.allocated() ? static_cast<float>(t(d, k, col)) : 0.0f);
  return v;
}

// A refined grid's list of one variable: its title line, the column line, one row per cell.
void cellList(HcContext& c, std::string_view what, std::string_view name,
              const std::vector<float>& v) {
  title(c, what, name);
  acWriteDebug(c, "  iCELL   ix    iy     iz      Value");
  // The row printer takes a set of columns; the single column is passed as a span of length one
  // over this local, which outlives the call.
  const std::span<const float> column(v);
  uskPrintCellRows(c, "(1x,I9,3(1x,i3),1x,1Pg12.5)", std::span(&column, 1));
}

// The values of the cells written into their boxes of the section array.
void intoBoxes(const UskGrid& g, UskSection& a, const std::vector<float>& v) {
  // Only boxes that contain a cell are written. The others keep what the caller put there, so the
  // caller must fill the array beforehand.
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k)
    a.at(g.cells(k)) = v[static_cast<std::size_t>(k - g.IpCVF)];
}

}  // namespace

void uskPrintPhiUser(HcContext& c) {
  if (!c.units.isOpen(kLuDebug)) return;
  const AcDebugKeys& keys = acDebugKeys(c);
  // A key that is absent counts as off, and a field that is not allocated is skipped even when its
  // key is on.
  const bool phi = keys.PrintPHI.value_or(false) && c.fields.usF8.allocated();
  const bool user = keys.PrintUSER.value_or(false) && c.fields.usF4.allocated();
  if (!phi && !user) return;
  const UskGrid& g = c.ugrid.grid;
  const std::optional<int> flat = uskFlatAxis(g);
  if (!flat) return;
  const AcCase& s = c.cas;
  // A listing that is off gets a count of 0, so the loops below need no test of their own.
  const i32 nphi = phi ? s.PhiINFO.size() : 0;
  const i32 nuser = user ? std::min(s.Main.NoUSER, s.UserInfo.size()) : 0;
  if (g.MaxLevel != 0) {
    for (i32 i = 1; i <= nphi; ++i)
      cellList(c, "PHI", s.PhiINFO(i).Name, column4(g, c.fields.usF8, i));
    for (i32 i = 1; i <= nuser; ++i)
      cellList(c, "UserField", s.UserInfo(i).Name, column4(g, c.fields.usF4, i));
    return;
  }
  // Filled once: boxes without a cell keep the mark through every variable.
  std::optional<UskSection> a = uskSectionArray(g);
  if (!a) return;
  std::fill(a->v.begin(), a->v.end(), kUskNoValue);
  const auto picture = [&](const std::string& name, const std::vector<float>& v) {
    intoBoxes(g, *a, v);
    uskPrintSection(c, *a, *flat, acFixChars(ft::trimr(name), 16));
  };
  for (i32 i = 1; i <= nphi; ++i) picture(s.PhiINFO(i).Name, column4(g, c.fields.usF8, i));
  for (i32 i = 1; i <= nuser; ++i) picture(s.UserInfo(i).Name, column4(g, c.fields.usF4, i));
}

void uskPrintMassFlux(HcContext& c) {
  if (!c.units.isOpen(kLuDebug) || !acDebugKeys(c).PrintMassFlux.value_or(false)) return;
  const cf::Array<double, 2>& m = c.uskWork.fcMflow;
  if (m.allocated()) uskPrintFaceValues(c, "MassFlux", m.column(1));
}

void uskFVECOEFtoLST(HcContext& c) {
  if (!c.units.isOpen(kLuDebug)) return;
  const AcDebugKeys& keys = acDebugKeys(c);
  if (!keys.PrintCFVE.value_or(false)) return;
  const UskGrid& g = c.ugrid.grid;
  // The null test also guards the use of CurPHI->Name further down.
  if (!uskSectionAxis(g) || c.solve.CurPHI == nullptr) return;
  if (keys.PrintCFVE_PHI && acFindPhi(c.cas, c.tools.os, *keys.PrintCFVE_PHI) != c.solve.iCurPHI)
    return;
  if (c.loop.iSweep != keys.PrintCFVE_Sweep.value_or(c.loop.set.MaxSweep)) return;
  const UskWorkArrays& w = c.uskWork;
  const std::size_t n = static_cast<std::size_t>(std::max(g.IpCVL - g.IpCVF + 1, 0));
  // Both spans must cover all n cells, since first(n) and the division loop below read that far.
  if (w.clApCur.size() < n || w.clRpCur.size() < n) return;
  const std::string name = ft::trimr(c.solve.CurPHI->Name);
  acWriteDebug(c, "(/a,i8)", {" ***uskFVECOEFtoLST: iSWEEP=", num(c.loop.iSweep)});
  uskPrintCellValues8(c, "AP[" + name + "]", w.clApCur.first(n));
  uskPrintCellValues8(c, "RP[" + name + "]", w.clRpCur.first(n));
  // Sum(ANB)/AP: each face's coefficient toward a side summed into that side's cell.
  std::vector<float> sum(n, 0.0f);
  // Cell numbers start at IpCVF, positions in sum at 0: with IpCVF = -3, cell 1 is element 4.
  const auto entry = [&](i32 cell) -> float& {
    return sum[static_cast<std::size_t>(cell - g.IpCVF)];
  };
  // If either face span is too short for the faces 1 to IFXYZ_P, nothing is summed and the last
  // table shows zeros.
  const bool faces = w.fcAposCur.size() >= static_cast<std::size_t>(std::max(g.IFXYZ_P, 0)) &&
                     w.fcAnegCur.size() >= static_cast<std::size_t>(std::max(g.IFXYZ_P, 0));
  for (i32 f = 1; faces && f <= g.IFXYZ_P; ++f) {
    const std::size_t i = static_cast<std::size_t>(f - 1);
    entry(g.posCell(f)) += static_cast<float>(w.fcAposCur[i]);
    entry(g.negCell(f)) += static_cast<float>(w.fcAnegCur[i]);
  }
  // Coefficients 1 and 2 in a cell with AP = 4 give 0.75. The 1e-30 keeps a cell with AP = 0 from
  // dividing by zero.
  for (std::size_t k = 0; k < n; ++k) sum[k] = static_cast<float>(sum[k] / (w.clApCur[k] + 1e-30));
  uskPrintCellValues(c, "Sum(ANB)/AP[" + name + "]", sum);
}

void uskPrintPhiAndGrad(HcContext& c, std::int32_t i) {
  if (!c.units.isOpen(kLuDebug)) return;
  const UskGrid& g = c.ugrid.grid;
  const std::optional<int> flat = uskFlatAxis(g);
  if (!flat) return;
  // The pressure correction has its own gradient table with a single column in use, hence column 1
  // for it and column i for a variable.
  const bool fcor = i < 1;
  if (!fcor && i > c.cas.PhiINFO.size()) return;
  const std::string name = fcor ? std::string("FCOR") : acFixChars(c.cas.PhiINFO(i).Name, 30);
  const cf::Array<double, 3>& grad = fcor ? c.fields.clgradcor : c.fields.clgrad;
  const i32 col = fcor ? 1 : i;
  if (g.MaxLevel != 0) {
    title(c, "GRAD_PHI", name);
    acWriteDebug(c, "  iCELL   ix    iy     iz      Grad_X  Grad_Y    Grad_Z");
    const std::array<std::vector<float>, 3> v{
        component4(g, grad, 1, col), component4(g, grad, 2, col), component4(g, grad, 3, col)};
    const std::array<std::span<const float>, 3> columns{v[0], v[1], v[2]};
    uskPrintCellRows(c, "(1x,I9,3(1x,i3),3(1x,1Pg12.5))", columns);
    return;
  }
  std::optional<UskSection> a = uskSectionArray(g);
  if (!a) return;
  const std::array<i32, 3> nf{g.NFX, g.NFY, g.NFZ};
  for (i32 d = 0; d < 3; ++d) {
    // An axis with one column is normal to the picture and has no in-plane component: NFX = 20,
    // NFY = 1, NFZ = 30 gives GRAD_X and GRAD_Z only.
    if (nf[static_cast<std::size_t>(d)] == 1) continue;
    // Refilled for each component, so boxes without a cell show 0 here, not the no-value mark of
    // uskPrintPhiUser.
    std::fill(a->v.begin(), a->v.end(), 0.0f);
    intoBoxes(g, *a, component4(g, grad, d + 1, col));
    uskPrintSection(
        c, *a, *flat,
        std::string("GRAD_") + kAxisLetter[static_cast<std::size_t>(d)] + "_" + ft::trimr(name));
  }
}

namespace {

// The periodic-pair check of inner face f: the two markers, "...." where it holds.
std::array<std::string, 2> pairCheck(const UskGrid& g, i32 f) {
  std::array<std::string, 2> m{"....", "...."};
  const UskFaceXYZ& r = g.facexyz(f);
  const UskCell& p = g.cells(g.posCell(f));
  const UskCell& n = g.cells(g.negCell(f));
  // The masks are indexed by the level of the negative-side cell, because they extend that cell's
  // indices below.
  const std::size_t L = static_cast<std::size_t>(n.level);
  // The periodic axis (X, Y, else Z) and the two other axes, in the check's order.
  int axis = 2;
  if ((r.CycFlags & kUskCycAxis[0]) != 0) {
    axis = 0;
  } else if ((r.CycFlags & kUskCycAxis[1]) != 0) {
    axis = 1;
  }
  const std::array<i32, 3> pi{p.ix, p.iy, p.iz}, ni{n.ix, n.iy, n.iz};
  // The last background column the negative-side cell reaches on each axis: ix = 13 with a mask of
  // 3 ends at 16, which passes the check when NFX = 16.
  const std::array<i32, 3> last{n.ix + g.usLevelMaskX[L], n.iy + g.usLevelMaskY[L],
                                n.iz + g.usLevelMaskZ[L]};
  const std::array<i32, 3> nf{g.NFX, g.NFY, g.NFZ};
  const std::size_t a = static_cast<std::size_t>(axis);
  // The two axes other than the periodic one: X gives Y and Z, Y gives X and Z, Z gives X and Y.
  const std::size_t o1 = axis == 0 ? 1 : 0, o2 = axis == 2 ? 1 : 2;
  // Across a periodic pair the positive-side cell must lie in column 1 and the negative-side cell
  // must end at the last one. Later tests overwrite the first marker, so a face failing both err1
  // and err4 shows err4.
  if (pi[a] != 1) m[0] = "err1";
  // An X-periodic face reports its last column in the first marker, the others in the second;
  // a face of the Z pairs with CYCLE(Z)_PIZ is not checked there.
  if (last[a] != nf[a] && (axis != 2 || (r.CycFlags & kCycleZPIZ) == 0))
    m[axis == 0 ? 0 : 1] = "err2";
  // The two cells of a pair must have equal indices on the other two axes.
  if (pi[o1] != ni[o1]) m[0] = "err3";
  if (pi[o2] != ni[o2]) m[0] = "err4";
  return m;
}

}  // namespace

void uskPrintPatchFaces(HcContext& c, std::string_view name) {
  if (!c.units.isOpen(kLuDebug)) return;
  const i32 ip = acFindPatch(c.cas, c.tools.os, name);
  if (ip == 0) {
    acWriteDebug(c, "(/a)", {" Patch =\"" + ft::trimr(name) + "\" not found!"});
    return;
  }
  title(c, "Patch", name);
  acWriteDebug(c, " --- iFACE --- iPatchCell --- iPos --- iNeg --- iPOS_ABS --- iNEG_ABS ---");
  const TPatch& p = c.cas.Patches(ip);
  const UskGrid& g = c.ugrid.grid;
  // Bounded by the list's real length as well as NoFaces, with a negative count taken as 0.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(p.NoFaces, 0)), p.fcLIst.size());
  // Built once before the loop and reused for every row.
  const ft::FFormat row("(2(1x,i10),2(1x,I10,1x,a), 2(1x,i10))");
  for (std::size_t k = 0; k < n; ++k) {
    const i32 face = p.fcLIst[k];
    // Entries of the face list may be negative; the number without its sign finds the face, while
    // the row prints the entry as stored.
    const i32 f = face < 0 ? -face : face;
    // Numbers outside the face table are passed over before any lookup, so there can be fewer rows
    // than entries.
    if (f < 1 || f > g.IFXYZ_P) continue;
    // A cell list shorter than the face list gives 0 in the cell column.
    const i32 cell = k < p.clLIst.size() ? p.clLIst[k] : 0;
    const UskFaceXYZ& r = g.facexyz(f);
    // The global number of a halo side: the foreign cell of the halo face.
    const auto global = [&](i32 side) { return side < 0 ? g.HaloFaces(f).Cell : 0; };
    const std::array<std::string, 2> m = pairCheck(g, f);
    const FArg args[] = {num(face),  num(cell), num(r.POS),         m[0],
                         num(r.NEG), m[1],      num(global(r.POS)), num(global(r.NEG))};
    acWriteDebug(c, ft::fwrite(row, args));
  }
}

void uskPrintCellReport(HcContext& c, std::string_view title, std::span<const std::int32_t> cells) {
  if (!c.units.isOpen(kLuDebug)) return;
  const UskGrid& g = c.ugrid.grid;
  const AcUskModelArrays& m = c.marr.u;
  for (const i32 cell : cells) {
    // Cells outside the own range are skipped silently, so the same list can be given to every
    // process and each reports just its own cells.
    if (cell < g.IsCVF || cell > g.IsCVL) continue;
    // Here title is the parameter, which hides the helper function of that name.
    acWriteDebug(c, "========== " + ft::trimr(title) + " ======================");
    acWriteDebug(c, "(a,i12)", {"   iCELL = ", num(cell)});
    for (i32 i = 1; i <= c.cas.PhiINFO.size(); ++i)
      acWriteDebug(c, "(a,g14.6)",
                   {"   " + acFixChars(ft::trimr(c.cas.PhiINFO(i).Name), 16) + " = ",
                    c.fields.usF8(cell, i)});
    // The small addend keeps a zero NuG from dividing by zero; NuTur = 2e-5 with NuG = 1e-5 prints
    // 2.
    if (m.NuTur.allocated())
      acWriteDebug(c, "(a,g14.6)",
                   {"   NuT/NuG = ",
                    static_cast<float>(m.NuTur(cell, 1) /
                                       ((m.NuG.allocated() ? m.NuG(cell, 1) : 0.0f) + 1e-20f))});
    if (m.GFUN.allocated()) acWriteDebug(c, "(a,g14.6)", {"   GFUN = ", m.GFUN(cell, 1)});
  }
}

}  // namespace hc
