/*
 * Averages the current variable over slabs across X, Y or Z, weighted by cell volume, and passes
 * the profile on to the graph and script writers. lsAverageSpace goes over the cells twice: first
 * to find the refinement along the direction, from which the points are laid out, then to spread
 * each cell over its points. Both passes select cells through lsAverageSpaceCell with the same
 * kit, so they agree on which cells count. A loaded step in c.field, the direction and ranges in
 * c.fpar and the variable number in c.var must be set beforehand.
 */
#include "vididev/lsAverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "ftools/fformat.h"
#include "vididev/lsContext.h"
#include "vididev/lsStats.h"

namespace ls {

namespace {

constexpr int kMsgAlloc = 29, kMsgTitle = 39, kMsgGrid = 40;
constexpr std::size_t kLsTagLen = 16;

// What the cell selection reads, unpacked once: the direction, the level spans along it, in Z
// and across, the Z band and the cross range with their background faces (column k at k - 1).
struct LsAveKit {
  int AveDir = 1;
  std::int32_t Lz = -1;  // the level of every cell along Z, -1: its own (IsNoRefZ: MaxLevel)
  const std::int32_t *spanD, *spanZ, *spanC;
  const float *zf, *zl, *cf, *cl;
  float zlo, zhi, clo, chi;
};

// The kit holds bare pointers into the arrays of f and is valid only while the step stays loaded.
// Along Z the cross pointers are set to those of X but are not read.
LsAveKit avekit(const LsFieldData& f, const LsFieldParams& p) {
  LsAveKit k;
  k.AveDir = p.AveDir;
  k.Lz = f.IsNoRefZ ? f.MaxLevel : -1;
  const bool x = p.AveDir == 1;
  k.spanD = (x ? f.LevelSpanX : p.AveDir == 2 ? f.LevelSpanY : f.LevelSpanZ).data();
  k.spanZ = f.LevelSpanZ.data();
  k.spanC = (x ? f.LevelSpanY : f.LevelSpanX).data();
  k.zf = f.uszf.data();
  k.zl = f.uszl.data();
  k.cf = (x ? f.usyf : f.usxf).data();
  k.cl = (x ? f.usyl : f.usxl).data();
  k.zlo = p.ZBegAVE;
  k.zhi = p.ZEndAVE;
  k.clo = x ? p.YBegAVE : p.XBegAVE;
  k.chi = x ? p.YEndAVE : p.XEndAVE;
  return k;
}

// The columns b..e and level L of the cell along the direction; false when the cell is left
// out: for X and Y, when its extent misses the Z band or the cross range (bounds inclusive).
bool lsAverageSpaceCell(const LsAveKit& k, const LsCell& cell, std::int32_t& b, std::int32_t& e,
                        std::int32_t& L) {
  const auto L0 = static_cast<std::size_t>(cell.Level);
  if (k.AveDir == 3) {
    b = cell.iz;
    // The span comes from the cell's own level even where L is replaced by MaxLevel. Spans count
    // the columns after the first: iz = 5 with a span of 3 covers 5 to 8.
    e = cell.iz + k.spanD[L0];
    L = k.Lz >= 0 ? k.Lz : cell.Level;
    return true;
  }
  // The first face of the cell's first column is held against the upper bound, the last face of
  // its last column against the lower one. A cell from 2 to 3 is still taken by the band 1 to 2,
  // because 2 > 2 is false.
  if (k.zf[cell.iz - 1] > k.zhi || k.zlo > k.zl[cell.iz - 1 + k.spanZ[L0]]) return false;
  const std::int32_t across = k.AveDir == 1 ? cell.iy : cell.ix;
  if (k.cf[across - 1] > k.chi || k.clo > k.cl[across - 1 + k.spanC[L0]]) return false;
  b = k.AveDir == 1 ? cell.ix : cell.iy;
  e = b + k.spanD[L0];
  L = cell.Level;
  return true;
}

void put(LsContext& c, std::string_view line) {
  c.units.listing.write_line(line);
}

// The profile's work arrays, 1-based over the t columns.
struct LsProfile {
  std::vector<std::int32_t> ilevelfine, ifine_1d, ilev_1d;
  std::vector<std::int32_t> pointof;  // the point whose span holds each column
  std::vector<double> xp_1d, fp_1d, vol_1d;
  bool make(std::size_t t) {
    try {
      // Slot 0 stays unused, as columns and points both count from 1. The zeros matter: they start
      // the sums, and a column that no selected cell covers keeps level 0 and so opens a point of
      // the coarsest width.
      for (auto* v : {&ilevelfine, &ifine_1d, &ilev_1d, &pointof}) v->assign(t + 1, 0);
      for (auto* v : {&xp_1d, &fp_1d, &vol_1d}) v->assign(t + 1, 0.0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

}  // namespace

void lsListingBanner(LsContext& c, std::string_view title) {
  put(c, "");
  put(c, std::string(58, '='));
  put(c, "===    " + std::string(title));
  put(c, std::string(58, '='));
}

void lsRangeLine(LsContext& c, std::string_view label, float lo, float hi) {
  static const ft::FFormat f("(a,2(1x,1pg14.4))");
  const ft::FArg a[3] = {label, lo, hi};
  put(c, ft::fwrite(f, a));
}

std::string lsBandMiddle(float lo, float hi, const char* format) {
  const ft::FArg a = (lo + hi) * 0.5f;
  std::string s = ft::fwrite(format, {a});
  // A text of blanks alone has no first character to keep and is erased whole.
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return ft::trimr(s);
}

void lsAverageSpace(LsContext& c) {
  const LsFieldData& f = c.field;
  const LsFieldParams& p = c.fpar;
  const std::string title = lsMsg(c.main, kMsgTitle);
  const std::string name = ft::trimr(c.var.name);
  lsListingBanner(c, title);

  const bool across = p.AveDir != 3 && p.IsBandAVE;
  const float crosslo = p.AveDir == 1 ? p.YBegAVE : p.XBegAVE;
  const float crosshi = p.AveDir == 1 ? p.YEndAVE : p.XEndAVE;
  const char* crossname = p.AveDir == 1 ? "_y" : "_x";
  std::string tag;
  if (across) {
    // Middles of 1234.5 and 12.5 along X give "_z1234.5__y12.5_", which just fills the 16
    // characters; a longer number loses the end of the tag.
    tag = "_z" + lsBandMiddle(p.ZBegAVE, p.ZEndAVE, "(f10.1)") + "_" + crossname +
          lsBandMiddle(crosslo, crosshi, "(f4.1)") + "_";
    tag = ft::trimr(ft::fixlen(tag, kLsTagLen));
  }

  put(c, " 1. PHIName...........................= " + name);
  static constexpr const char* kDir[3] = {"X", "Y", "Z"};
  static constexpr const char* kOthers[3] = {"Y_Z", "X_Z", "X_Y"};
  const auto d = static_cast<std::size_t>(p.AveDir - 1);
  put(c, std::string(" 2. DirFunction.......................= ") + kDir[d]);
  put(c, std::string(" 3. Average Dirs......................= ") + kOthers[d]);
  if (across) {
    lsRangeLine(c, " 4a. ZBegAVE - ZEndAVE................= ", p.ZBegAVE, p.ZEndAVE);
    lsRangeLine(c,
                p.AveDir == 1 ? " 4b. YBegAVE - YEndAVE................= "
                              : " 4b. XBegAVE - XEndAVE................= ",
                crosslo, crosshi);
  }
  // lsWriteProfile takes the title of the abscissa from here, so this must be set before it is
  // called.
  c.signal.xname = kDir[d];
  const std::int32_t t = p.AveDir == 1 ? f.NFX : p.AveDir == 2 ? f.NFY : f.NFZ;
  const cf::Array1<float>& first = p.AveDir == 1 ? f.usxf : p.AveDir == 2 ? f.usyf : f.uszf;
  const cf::Array1<float>& last = p.AveDir == 1 ? f.usxl : p.AveDir == 2 ? f.usyl : f.uszl;

  LsProfile w;
  if (!w.make(static_cast<std::size_t>(t)))
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + ": XPDir ...");
  const LsAveKit kit = avekit(f, p);
  const LsCell* cells = f.cells.data();
  const auto count = static_cast<std::size_t>(f.NoCells);
  std::int32_t b = 0, e = 0, L = 0;
  // Without refinement all columns keep level 0, and the pass is not needed.
  if (f.MaxLevel > 0) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!lsAverageSpaceCell(kit, cells[i], b, e, L)) continue;
      // Only the cell's first column is compared; if its level is lower, the whole span b to e
      // takes L.
      if (w.ilevelfine[static_cast<std::size_t>(b)] < L)
        std::fill(w.ilevelfine.begin() + b, w.ilevelfine.begin() + e + 1, L);
    }
  }
  // the points: each spans 2^(MaxLevel - level) columns from its first, the last cut at t
  std::int32_t P = 0;
  // Each step moves on by at least one column, so there are at most t points and the arrays
  // suffice. With MaxLevel = 2 and t = 5, level 1 at column 1 gives a point over columns 1 and 2;
  // level 0 at column 3 would reach column 6 and is cut at 5. The shift needs levels from 0 to
  // MaxLevel.
  for (std::int32_t col = 1; col <= t;) {
    ++P;
    const auto k = static_cast<std::size_t>(P);
    w.ilev_1d[k] = w.ilevelfine[static_cast<std::size_t>(col)];
    w.ifine_1d[k] = col;
    const std::int32_t next = col + (std::int32_t{1} << (f.MaxLevel - w.ilev_1d[k]));
    const std::int32_t end = std::min(next - 1, t);
    // The middle between the outer faces of the span, computed in single precision before it is
    // widened.
    w.xp_1d[k] = static_cast<double>((first(col) + last(end)) * 0.5f);
    std::fill(w.pointof.begin() + col, w.pointof.begin() + end + 1, P);
    col = next;
  }
  // 1 / S = 2^(L - ilev) by L - ilev + kLsLevels, exact: V / S = V * (1 / S)
  std::array<float, 2 * kLsLevels> inverse{};
  // A cell of level 1 over points of level 3 has L - ilev = -2 and finds 0.25: it covers four such
  // points and gives each a quarter of its volume. The offset kLsLevels keeps the index from going
  // negative.
  for (int d = 0; d < 2 * kLsLevels; ++d)
    inverse[static_cast<std::size_t>(d)] = std::ldexp(1.0f, d - kLsLevels);
  const float* u = f.usf.column(c.var.iPHI).data();
  const std::int32_t *pointof = w.pointof.data(), *ifine = w.ifine_1d.data(),
                     *ilev = w.ilev_1d.data();
  double *vol = w.vol_1d.data(), *fp = w.fp_1d.data();
  bool unplaced = false;  // a taken cell starts where no point does
  for (std::size_t i = 0; i < count; ++i) {
    if (!lsAverageSpaceCell(kit, cells[i], b, e, L)) continue;
    const std::int32_t i0 = pointof[b], i1 = pointof[e];
    // A cell has to begin at the first column of a point, or its volume could not be shared out by
    // the power of two. One that begins inside a point ends the pass, and the run stops with
    // message 40.
    if (ifine[i0] != b) {
      unplaced = true;
      break;
    }
    const float V = cells[i].Volume;
    const float uV = u[i] * V;
    for (std::int32_t k = i0; k <= i1; ++k) {
      const float r = inverse[static_cast<std::size_t>(L - ilev[k] + kLsLevels)];
      // The products are single precision, the sums double, so many small cells still add up in a
      // large slab.
      vol[k] += V * r;
      fp[k] += uV * r;
    }
  }
  if (unplaced) lsError(c.script, lsMsg(c.main, kMsgGrid) + ": AverageSpace(2)");
  // An empty slab divides 0 by 0, and the resulting NaN marks it as a gap; a guard that put 0 here
  // would show as a real value.
  for (std::size_t k = 1; k <= static_cast<std::size_t>(P); ++k) w.fp_1d[k] /= w.vol_1d[k];

  const auto points = static_cast<std::size_t>(P);
  // Leaves out the unused slot 0. The spans look into w and must be used up before it goes out of
  // scope.
  const std::span<const double> x = std::span(w.xp_1d).subspan(1, points),
                                y = std::span(w.fp_1d).subspan(1, points);
  lsWriteProfile(c, title, name, tag, x, y);
}

void lsWriteProfile(LsContext& c, std::string_view title, std::string_view name,
                    std::string_view kind, std::span<const double> x, std::span<const double> y) {
  const std::string t(title);
  // The graph script is begun, filled with the line and the markers, and only then run. The python
  // output below does not depend on IsPLOT.
  if (c.set.IsPLOT) {
    lsWriteGraphScript(c.graph, t + " '" + std::string(name) + "'", c.signal.xname, name);
    lsAddLineGraph8(c.graph, c.set.colours, name, x, y);
    lsAddMarkerGraph8(c.graph, c.set.colours, name, x, y);
    lsRunScriptPlot(c.graph, c.main);
  }
  lsWritePythonPlot(c, t + " " + std::string(name), kind, c.signal.xname, name, " ", x, y);
}

}  // namespace ls
