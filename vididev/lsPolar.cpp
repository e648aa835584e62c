#include "vididev/lsPolar.h"

#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "ftools/atNumeric.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"
#include "vididev/lsAverage.h"
#include "vididev/lsContext.h"
#include "vididev/lsGraph.h"
#include "vididev/lsLowess.h"

namespace ls {

namespace {

constexpr int kMsgAlloc = 29, kMsgCount = 36, kMsgTitle = 39, kMsgNoPoints = 90,
              kMsgEmptyLayers = 91;
constexpr std::size_t kLsTagLen = 16;
constexpr double kEmptyPlace = -999.0, kPlaceSet = -900.0;  // abscissa and angle tables
// value tables: the single-precision numbers nearest 9e20 and 8e20, widened
constexpr double kEmptyValue = static_cast<double>(9.0e20f),
                 kValueSet = static_cast<double>(8.0e20f);

// What the gathering reads: the cells, the layers of the band and of the census, the axis and
// the form, the variable and the wall distance by cell.
struct LsPolarKit {
  const LsCell* cells = nullptr;
  std::size_t NoCells = 0;
  std::int32_t NFX = 0, NFY = 0;
  std::int32_t izBeg = 1, izEnd = 1, census = 1;
  float X0 = 0, Y0 = 0;
  bool IsL = false;             // form L: the abscissa is iLDIS
  bool IsTeta = false;          // the angles are gathered
  const float* ldis = nullptr;  // iLDIS by cell (form L)
  const float* phi = nullptr;   // the variable by cell
};

// One pass's gathering table, by entry (an XY position at (iy - 1) NFX + ix - 1, or a
// boundary-layer column at its number - 1): the abscissa and the angle of the cell of layer
// izBeg there, and the sum of the values over the layers izBeg..izEnd.
struct LsPolarTable {
  std::vector<double> r, teta, v;
  bool make(std::size_t n, bool IsTeta) {
    try {
      r.assign(n, kEmptyPlace);
      teta.assign(IsTeta ? n : 0, kEmptyPlace);
      v.assign(n, kEmptyValue);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

// The census of layer `census`.
struct LsPolarCensus {
  std::size_t nAll = 0, nFlow = 0, nStruct = 0, nNoCBL = 0, nCBL = 0;
};

void put_entry(const LsPolarKit& k, LsPolarTable& t, std::size_t e, std::size_t i) {
  const LsCell& cell = k.cells[i];
  double& v = t.v[e];
  const auto u = static_cast<double>(k.phi[i]);
  v = v > kValueSet ? u : v + u;
  if (cell.iz != k.izBeg) return;
  const float dx = cell.Centre[0] - k.X0, dy = cell.Centre[1] - k.Y0;
  t.r[e] = static_cast<double>(k.IsL ? k.ldis[i] : std::sqrt(dx * dx + dy * dy));
  if (k.IsTeta) t.teta[e] = static_cast<double>(lsPolarAngleDeg(dx, dy));
}

// One walk over the cells in storage order: the census, and every cell of the band gathered
// into the tables of the passes that take it (take: bit 0 the first pass, bit 1 the second),
// by position, or by boundary-layer column in a second pass with bycbl.
template <class Take>
void gatherwalk(const LsPolarKit& k, std::array<LsPolarTable, 2>& t, LsPolarCensus& n, bool bycbl,
                Take take) {
  n = {};
  for (std::size_t i = 0; i < k.NoCells; ++i) {
    const LsCell& cell = k.cells[i];
    if (cell.iz == k.census) {
      ++n.nAll;
      n.nFlow += cell.MatF > 0;
      n.nStruct += cell.MatS > 0;
      (cell.icbl == 0 ? n.nNoCBL : n.nCBL) += 1;
    }
    if (cell.iz < k.izBeg || cell.iz > k.izEnd) continue;
    const unsigned passes = take(cell);
    const auto xy = static_cast<std::size_t>((cell.iy - 1) * k.NFX + cell.ix - 1);
    if ((passes & 1u) && xy < t[0].v.size()) put_entry(k, t[0], xy, i);
    if (!(passes & 2u)) continue;
    const std::size_t e = bycbl ? static_cast<std::size_t>(cell.icbl - 1) : xy;
    if (e < t[1].v.size()) put_entry(k, t[1], e, i);  // a column beyond NoCBL has no entry
  }
}

// The gathering with boundary-layer columns: the regular cells, then the columns.
void lsPolarGatherCBL(const LsPolarKit& k, std::array<LsPolarTable, 2>& t, LsPolarCensus& n) {
  gatherwalk(k, t, n, true, [](const LsCell& cell) { return cell.icbl == 0 ? 1u : 2u; });
}

// With structure cells: the flow cells, then the structure cells.
void lsPolarGatherMat(const LsPolarKit& k, std::array<LsPolarTable, 2>& t, LsPolarCensus& n) {
  gatherwalk(k, t, n, false, [](const LsCell& cell) {
    return (cell.MatF != 0 ? 1u : 0u) | (cell.MatS != 0 ? 2u : 0u);
  });
}

// Every cell in one pass.
void lsPolarGatherAll(const LsPolarKit& k, std::array<LsPolarTable, 2>& t, LsPolarCensus& n) {
  gatherwalk(k, t, n, false, [](const LsCell&) { return 1u; });
}

void put(LsContext& c, std::string_view line) {
  c.units.listing.write_line(line);
}

void item(LsContext& c, std::string_view fmt, std::initializer_list<ft::FArg> args) {
  put(c, ft::fwrite(ft::FFormat(fmt), args));
}

std::string count(std::size_t n) {
  return ft::trimr(ft::inttostr(static_cast<std::int32_t>(n)));
}

}  // namespace

float lsPolarAngleDeg(float x, float y) {
  const float r = std::sqrt(x * x + y * y);
  const float a = std::acos(x / r);
  return y >= 0 ? a * 57.295647f : (6.2832f - a) * 57.295647f;
}

void lsSortKeyIndex8(std::span<double> keys, std::span<std::int32_t> carried, int& flag) {
  double tk = 0;
  std::int32_t tc = 0;
  // 1-based positions of the scheme; 0 names the held element
  const auto key = [&](int i) -> double& { return keys[static_cast<std::size_t>(i - 1)]; };
  const auto car = [&](int i) -> std::int32_t& { return carried[static_cast<std::size_t>(i - 1)]; };
  const auto lsSwapKeyIndex8 = [&](int i, int j) {
    std::swap(key(i), key(j));
    std::swap(car(i), car(j));
  };
  ft::quicksortcb(
      1, static_cast<int>(keys.size()),
      [&](int i) {
        tk = key(i);
        tc = car(i);
      },
      lsSwapKeyIndex8,
      [&](int i, int j) {
        key(i) = j == 0 ? tk : key(j);
        car(i) = j == 0 ? tc : car(j);
      },
      [&](int i, int j) { return key(i) > key(j); }, [&](int i, int) { return key(i) >= tk; },
      [&](int i, int) { return key(i) <= tk; }, flag);
}

std::size_t lsPolarMerge(std::span<double> r, std::span<double> s, double tol) {
  const std::size_t n = r.size();
  if (n < 2) return n;
  std::size_t m = 1;  // the open group's entry (0-based)
  double rRef = r[1], sumR = r[1], sumS = s[1];
  float cnt = 1;
  const auto close = [&] {
    r[m] = sumR / static_cast<double>(cnt);
    s[m] = sumS / static_cast<double>(cnt);
  };
  for (std::size_t i = 2; i < n; ++i) {
    if (std::fabs(r[i] - rRef) < std::fabs(rRef) * tol) {
      sumR += r[i];
      sumS += s[i];
      cnt += 1;
      continue;
    }
    close();
    ++m;
    rRef = sumR = r[m] = r[i];
    sumS = s[m] = s[i];
    cnt = 1;
  }
  if (cnt > 1) close();
  return m + 1;
}

void AveragePolarSPACE(LsContext& c) {
  const LsFieldData& f = c.field;
  const LsFieldParams& p = c.fpar;
  const std::string name = ft::trimr(c.var.name);
  const std::string title = lsMsg(c.main, kMsgTitle);
  os::writeconsole("AveragePolarSPACE: PHI= \"" + name + "\"");
  lsListingBanner(c, title);
  const bool IsL = p.AveDir == 5;
  c.signal.xname = IsL ? "LDIS" : "R";  // DirFunction
  put(c, " 1. PHIName...........................= " + name);
  put(c, " 2. DirFunction.......................= " + c.signal.xname);
  put(c, " 3. Average Dirs......................= Z and Teta");
  item(c, "(a,1x,1pg12.4)", {" 4. FracPoints........................= ", c.set.FracPoints});
  item(c, "(a,1x,1pg12.4)", {" 5. TolCompare........................= ", c.set.TolCompare});

  LsPolarKit k;
  k.izBeg = 1;
  k.izEnd = f.NFZ;
  bool IsTeta = false;
  std::string tag = "_tetaz_";
  if (p.IsBandAVE) {
    tag = ft::trimr(
        ft::fixlen("_z" + lsBandMiddle(p.ZBegAVE, p.ZEndAVE, "(f10.1)") + "_", kLsTagLen));
    lsRangeLine(c, " 6. ZBegAVE - ZEndAVE..................= ", p.ZBegAVE, p.ZEndAVE);
    for (std::int32_t z = 1; z <= f.NFZ; ++z) {
      if (f.uszf(z) <= p.ZBegAVE && p.ZBegAVE <= f.uszl(z)) k.izBeg = z;
      if (f.uszf(z) <= p.ZEndAVE && p.ZEndAVE <= f.uszl(z)) k.izEnd = z;
    }
    item(c, "(a,2i10)", {" 7. izBeg - izEnd......................= ", k.izBeg, k.izEnd});
    if (k.izBeg > k.izEnd)
      lsError(c.script,
              lsMsg(c.main, kMsgEmptyLayers) + " " + count(k.izBeg) + " " + count(k.izEnd));
    if (p.TetaBegAVE > -0.001f) {
      const float sum = p.TetaBegAVE + p.TetaEndAVE;
      const float middle = p.TetaBegAVE > p.TetaEndAVE ? sum - 360.0f : sum;
      tag = ft::trimr(
          ft::fixlen(tag + "teta" + lsBandMiddle(middle, 0.0f, "(f10.0)") + "_", kLsTagLen));
      lsRangeLine(c, " 8. TetaBegAVE - TetaEndAVE.............= ", p.TetaBegAVE, p.TetaEndAVE);
      IsTeta = true;
    }
  }

  k.cells = f.cells.data();
  k.NoCells = static_cast<std::size_t>(f.NoCells);
  k.NFX = f.NFX;
  k.NFY = f.NFY;
  k.census = std::max(1, f.NFZ / 2);
  k.X0 = p.X0;
  k.Y0 = p.Y0;
  k.IsL = IsL;
  k.IsTeta = IsTeta;
  k.phi = f.usf.column(c.var.iPHI).data();
  if (IsL) k.ldis = f.usf.column(p.iLDISVar).data();
  const auto NoCBL = static_cast<std::size_t>(std::max(0, f.NoCBL));
  std::array<LsPolarTable, 2> t;
  if (!t[0].make(static_cast<std::size_t>(f.NFX) * static_cast<std::size_t>(f.NFY), IsTeta))
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + ":XY ...");
  if (NoCBL > 0 && !t[1].make(NoCBL, IsTeta))
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + ":XY_CBL ...");

  // The census and the gathering in one walk; a grid found to hold structure cells in the
  // census layer is gathered again by material.
  LsPolarCensus n;
  if (NoCBL > 0) {
    lsPolarGatherCBL(k, t, n);
  } else {
    lsPolarGatherAll(k, t, n);
    if (n.nStruct > 0) {
      t[0].make(t[0].v.size(), IsTeta);
      if (!t[1].make(t[0].v.size(), IsTeta))
        lsError(c.script, lsMsg(c.main, kMsgAlloc) + ":XY ...");
      lsPolarGatherMat(k, t, n);
    }
  }
  if (n.nCBL != NoCBL)
    lsError(c.script, lsMsg(c.main, kMsgCount) + ": NoPointR_CBL , NoXY_CBL_CELLS=" +
                          count(n.nCBL) + " <> " + count(NoCBL));
  const auto i32 = [](std::size_t v) { return static_cast<std::int32_t>(v); };
  if (n.nStruct > 0)
    item(c, "(a,3(1x,I10))",
         {" 9. NoPointR(All/Flow/Struct)...........= ", i32(n.nAll), i32(n.nFlow), i32(n.nStruct)});
  if (NoCBL > 0) {
    item(c, "(a,1x,I10)", {" 9. NoXY(CBL)...........................= ", i32(NoCBL)});
    item(c, "(a,3(1x,I10))",
         {"10. NoPointR(noCBL) ,.NoPointR(CBL).....= ", i32(n.nNoCBL), i32(n.nCBL)});
  }

  // The points: the set entries of the first pass's table in the order iy, ix, then those of
  // the second pass's (by position or by column number), right after them. The lists hold
  // the census's count; a point beyond it stops the run.
  std::vector<double> v_r, v_f, v_tmp, v_teta, smoothed, rw, res;
  std::vector<std::int32_t> oldid;
  try {
    for (auto* v : {&v_r, &v_f, &v_tmp, &smoothed, &rw, &res}) v->resize(n.nAll);
    v_teta.resize(IsTeta ? n.nAll : 0);
    oldid.resize(n.nAll);
  } catch (const std::bad_alloc&) {
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + ":XY ...");
  }
  const double layers = static_cast<double>(static_cast<float>(k.izEnd - k.izBeg + 1));
  std::size_t np = 0;
  for (const LsPolarTable& pass : t) {
    for (std::size_t e = 0; e < pass.r.size(); ++e) {
      if (pass.r[e] < kPlaceSet) continue;
      if (np == n.nAll)
        lsError(c.script, lsMsg(c.main, kMsgCount) + ": NoPointR , NoPointR(Census)=" +
                              count(np + 1) + " <> " + count(n.nAll));
      v_r[np] = pass.r[e];
      v_tmp[np] = pass.v[e] / layers;
      if (IsTeta) v_teta[np] = pass.teta[e];
      ++np;
    }
  }
  t = {};
  // sorted by abscissa, the values (and angles) moved with them
  v_r.resize(np);
  oldid.resize(np);
  for (std::size_t i = 0; i < np; ++i) oldid[i] = static_cast<std::int32_t>(i);
  int overflow = 0;
  lsSortKeyIndex8(v_r, oldid, overflow);
  for (std::size_t i = 0; i < np; ++i) v_f[i] = v_tmp[static_cast<std::size_t>(oldid[i])];
  if (IsTeta) {
    // the sector: the points within it moved to the front in their order
    for (std::size_t i = 0; i < np; ++i) v_tmp[i] = v_teta[static_cast<std::size_t>(oldid[i])];
    const float lo = p.TetaBegAVE, hi = p.TetaEndAVE;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < np; ++i) {
      const auto a = static_cast<float>(v_tmp[i]);
      const bool in =
          lo > hi ? (0 <= a && a <= hi) || (lo <= a && a <= 360.0f) : lo <= a && a <= hi;
      if (!in) continue;
      v_r[kept] = v_r[i];
      v_f[kept++] = v_f[i];
    }
    np = kept;
  }
  v_tmp = {};
  v_teta = {};
  oldid = {};

  if (np == 0) {
    item(c, "(a, i10)", {"11. Окончательно NoPoint(R/LDIS).......= ", 0});
    os::writeconsole(lsMsg(c.main, kMsgNoPoints));
    os::writeconsole("AveragePolarSPACE(Конец): PHI= \"" + name + "\"");
    return;
  }
  const std::span<double> r = std::span(v_r).first(np), s = std::span(smoothed).first(np);
  lsLowess(r, std::span(v_f).first(np), static_cast<double>(c.set.FracPoints), 2, 0.0, s,
           std::span(rw).first(np), std::span(res).first(np));
  const std::size_t m = lsPolarMerge(r, s, static_cast<double>(c.set.TolCompare));
  item(c, "(a, i10)", {"11. Окончательно NoPoint(R/LDIS).......= ", static_cast<std::int32_t>(m)});
  const std::span<const double> x = r.first(m), y = s.first(m);
  lsWriteProfile(c, title, name, tag, x, y);
  os::writeconsole("AveragePolarSPACE(Конец): PHI= \"" + name + "\"");
}

}  // namespace ls
