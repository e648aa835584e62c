#include "vididev/lsFieldXY.h"

#include <new>
#include <vector>

#include "ftools/fformat.h"
#include "os/atOS.h"
#include "vididev/lsAverage.h"
#include "vididev/lsContext.h"

namespace ls {

namespace {

constexpr int kMsgOpen = 2, kMsgPrefix = 15, kMsgAlloc = 29;

// The positions of a pass: X, Y and the accumulated value, and whether a cell filled it.
struct LsXYTable {
  std::vector<double> x, y, f;
  std::vector<char> used;
  bool make(std::size_t n) {
    try {
      x.assign(n, -1.0);
      y.assign(n, -1.0);
      f.assign(n, 0.0);
      used.assign(n, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  void clear() {
    std::fill(x.begin(), x.end(), -1.0);
    std::fill(y.begin(), y.end(), -1.0);
    std::fill(f.begin(), f.end(), 0.0);
    std::fill(used.begin(), used.end(), 0);
  }
};

// FieldXY's state: the band's layers, the tables and the open file.
struct LsFieldXYWork {
  std::vector<char> inband;  // per layer from 1: it touches the band
  double nLayers = 0;
  LsXYTable xy, cbl;  // by (ix, iy), X fastest; by boundary-layer column
  std::string rows;
};

// Adds the cells that take(cell) accepts and entry(cell) places (from 0) to the table, divides
// by the band's layers and appends the rows of the filled entries to w.rows.
template <class Take, class Entry>
void lsFieldXYPass(const LsFieldData& f, std::int32_t iPHI, LsFieldXYWork& w, LsXYTable& t,
                   Take take, Entry entry) {
  t.clear();
  const std::span<const float> u = f.usf.column(iPHI);
  for (std::int32_t i = 1; i <= f.NoCells; ++i) {
    const LsCell& cell = f.cells(i);
    if (!w.inband[static_cast<std::size_t>(cell.iz)] || !take(cell)) continue;
    const std::size_t k = entry(cell);
    if (k >= t.used.size()) continue;
    if (!t.used[k]) {
      t.used[k] = 1;
      t.x[k] = cell.Centre[0];
      t.y[k] = cell.Centre[1];
      t.f[k] = u[static_cast<std::size_t>(i - 1)];
    } else {
      t.f[k] += u[static_cast<std::size_t>(i - 1)];
    }
  }
  static const ft::FFormat row("(1pg12.5,a,1pg12.5,a,1pg12.5)");
  for (std::size_t k = 0; k < t.used.size(); ++k) {
    if (!t.used[k]) continue;
    const ft::FArg a[5] = {t.x[k], ",", t.y[k], ",", t.f[k] / w.nLayers};
    ft::fwrite_append(w.rows, row, a);
    w.rows += '\n';
  }
}

std::size_t xyentry(const LsFieldData& f, const LsCell& cell) {
  return static_cast<std::size_t>(cell.iy - 1) * static_cast<std::size_t>(f.NFX) +
         static_cast<std::size_t>(cell.ix - 1);
}

// Regular cells (regular true) by position, or boundary-layer cells by their column.
void lsFieldXYCBLPass(const LsFieldData& f, std::int32_t iPHI, LsFieldXYWork& w, bool regular) {
  if (regular)
    lsFieldXYPass(
        f, iPHI, w, w.xy, [](const LsCell& c) { return c.icbl == 0; },
        [&f](const LsCell& c) { return xyentry(f, c); });
  else
    lsFieldXYPass(
        f, iPHI, w, w.cbl, [](const LsCell& c) { return c.icbl != 0; },
        [](const LsCell& c) { return static_cast<std::size_t>(c.icbl - 1); });
}

// Flow cells (flow true) or structure cells by position.
void lsFieldXYMatPass(const LsFieldData& f, std::int32_t iPHI, LsFieldXYWork& w, bool flow) {
  lsFieldXYPass(
      f, iPHI, w, w.xy, [flow](const LsCell& c) { return flow ? c.MatF != 0 : c.MatS != 0; },
      [&f](const LsCell& c) { return xyentry(f, c); });
}

}  // namespace

void FieldXY(LsContext& c) {
  const LsFieldData& f = c.field;
  const LsFieldParams& p = c.fpar;
  const std::string name = ft::trimr(c.var.name);
  os::writeconsole("FieldXY: PHI= \"" + name + "\"");
  std::string tag = "_fieldxy_";
  if (p.IsBandAVE) tag = "_fieldxy_z" + lsBandMiddle(p.ZBegAVE, p.ZEndAVE, "(f10.1)") + "_";

  LsFieldXYWork w;
  if (!w.xy.make(static_cast<std::size_t>(f.NFX) * static_cast<std::size_t>(f.NFY)))
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + "FieldXY: X,Y ...");
  if (f.NoCBL > 0 && !w.cbl.make(static_cast<std::size_t>(f.NoCBL)))
    lsError(c.script, lsMsg(c.main, kMsgAlloc) + ":XPP_CBL ...");
  const std::string prefix = ft::trimr(c.set.PrefixOutFiles);
  if (prefix == "?") lsError(c.script, lsMsg(c.main, kMsgPrefix) + " PrefixOutFiles!");
  const std::string file = c.main.outdir + prefix + tag + ft::trimr(c.var.fname) + ".csv";
  os::Unit& out = c.units.output;
  if (!ft::lsOpenText(out, file, true)) lsError(c.script, lsMsg(c.main, kMsgOpen) + " " + file);
  out.write_line("X,Y," + name);

  w.inband.assign(static_cast<std::size_t>(f.NFZ) + 1, 0);
  float layers = 0;
  for (std::int32_t k = 1; k <= f.NFZ; ++k) {
    const bool in = f.uszf(k) <= p.ZEndAVE && f.uszl(k) >= p.ZBegAVE;
    w.inband[static_cast<std::size_t>(k)] = in;
    layers += in ? 1.0f : 0.0f;
  }
  w.nLayers = layers;
  std::int32_t nFlow = 0, nStruct = 0;
  for (const LsCell& cell : f.cells) {
    if (cell.iz != 1) continue;
    nFlow += cell.MatF > 0;
    nStruct += cell.MatS > 0;
  }
  if (f.NoCBL != 0) {
    lsFieldXYCBLPass(f, c.var.iPHI, w, true);
    lsFieldXYCBLPass(f, c.var.iPHI, w, false);
  } else {
    if (nFlow > 0) lsFieldXYMatPass(f, c.var.iPHI, w, true);
    if (nStruct > 0) lsFieldXYMatPass(f, c.var.iPHI, w, false);
  }
  out.write_bytes(w.rows.data(), w.rows.size());
  if (!out.close()) lsError(c.script, lsMsg(c.main, kMsgOpen) + " " + file);
}

}  // namespace ls
