// regrid's mapping of an unstructured run: the two grids, the search of the old cell of each new
// cell and the new values.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "utility/regrid/regrid.h"

namespace regrid {

namespace {

// What a cell record gives: its layer and materials, its nodes' extents and mean.
struct CellShape {
  std::int32_t layer = 0;
  std::int16_t MatF = 0, MatS = 0;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  // The mean of the listed nodes, not the middle of the extents: nodes at x 0, 0 and 1 give 1/3
  // where the middle is 0.5. rgBuildBins centres an old cell's box on it, and the gradients are
  // applied from it.
  float xc = 0, yc = 0, zc = 0;
};

// The counts of the sizes record, checked against the bytes of the file before they size
// anything.
bool fitsFile(const std::string& name, std::int32_t version, bool isbin, const cf::KgrUsSizes& z) {
  // The overload with an error code does not throw, so a size that cannot be had simply refuses
  // the file.
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(name, ec));
  if (ec) return false;
  const cf::KgrUsRecordBytes least = cf::kgrUsMinRecordBytes(version, isbin);
  // Two faces per cell along the three axes, summed in 64 bits so that damaged counts cannot
  // overflow: 36, 16 and -4 give 2 * (36 + 16 + 4) = 112 values, at least 448 bytes.
  const std::int64_t axes = 2 * (std::int64_t{z.NFX} + z.NFY + std::abs(std::int64_t{z.NFZ}));
  return z.NFX >= 1 && z.NFY >= 1 && z.NFZ != 0 && axes * 4 <= size &&
         std::int64_t{z.NoNodes} * least.node <= size &&
         std::int64_t{z.NoCells} * least.cell <= size;
}

// The cell's shape from its record and the nodes; false for a layer outside 1..H or a cell
// without a node.
bool shapeOf(const cf::KgrUsCell& c, const std::vector<std::array<float, 3>>& nodes, std::int32_t H,
             CellShape& s) {
  s.layer = c.words[2];
  s.MatF = c.bytes[1];
  s.MatS = c.bytes[2];
  // The node numbers start at the third integer, and a 0 there means an empty list. The length is
  // tested first, so ints[2] is read only when it exists.
  if (s.layer < 1 || s.layer > H || c.ints.size() < 3 || c.ints[2] == 0) return false;
  const std::int32_t* id = c.ints.data() + 2;
  const std::size_t most = c.ints.size() - 2;
  // Node numbers count from 1. They are not range-checked here, so they must already lie within
  // the node array.
  const std::array<float, 3>& first = nodes[static_cast<std::size_t>(id[0] - 1)];
  s.xmin = s.xmax = first[0];
  s.ymin = s.ymax = first[1];
  float sx = first[0], sy = first[1], sz = first[2];
  std::size_t n = 1;
  // The list ends at the first 0 or at the end of the record, and n is then the node count: 5, 9,
  // 7, 0 gives 3. It starts at 1, so the means below never divide by zero.
  for (; n < most && id[n] != 0; ++n) {
    const std::array<float, 3>& p = nodes[static_cast<std::size_t>(id[n] - 1)];
    s.xmin = std::min(s.xmin, p[0]);
    s.xmax = std::max(s.xmax, p[0]);
    s.ymin = std::min(s.ymin, p[1]);
    s.ymax = std::max(s.ymax, p[1]);
    sx += p[0];
    sy += p[1];
    sz += p[2];
  }
  const auto count = static_cast<float>(n);
  s.xc = sx / count;
  s.yc = sy / count;
  s.zc = sz / count;
  return true;
}

// Reads a grid file after its header: the sizes (check(sizes) may stop), the layers' faces, the
// nodes and the cells, take(n, shape) for each cell n; allocate(sizes) sizes the caller's arrays.
template <class Check, class Allocate, class Take>
void readGrid(RgRun& st, const std::string& name, bool isold, Check check, Allocate allocate,
              Take take) {
  // The checks below carry straight on after calling this, so they depend on rgError not
  // returning.
  const auto broken = [&] { rgError(st, "Неверная структура файла " + name); };
  os::Unit u;
  const int form = cf::kgrOpen(u, name);
  if (form == 0) broken();
  const bool isbin = form == 1;
  cf::KgrHeader h;
  cf::KgrUsSizes z;
  if (!rgReadKgrHeader(st, u, isbin, h) || !cf::readKgrUsSizes(u, z, isbin)) broken();
  // Runs ahead of the size test and of any allocation, so a grid the caller refuses gets the
  // caller's own message.
  check(z);
  if (!fitsFile(name, h.version, isbin, z)) broken();
  const std::int32_t H = std::abs(z.NFZ);
  std::vector<float> xf, xl, yf, yl, zf, zl;
  std::vector<std::array<float, 3>> nodes;
  rgAllocate(
      st, isold ? "Мало памяти для старых KGR-массивов!" : "Мало памяти для новых KGR-массивов!",
      [&] {
        for (auto [lo, hi, n] :
             {std::tuple{&xf, &xl, z.NFX}, std::tuple{&yf, &yl, z.NFY}, std::tuple{&zf, &zl, H}}) {
          lo->assign(static_cast<std::size_t>(n), 0.0f);
          hi->assign(static_cast<std::size_t>(n), 0.0f);
        }
        // Under the same guard as the faces, so a lack of memory for the caller's arrays stops
        // with the same message. It comes before the first take, which may therefore index those
        // arrays by cell number.
        allocate(z);
      });
  rgAllocate(st, isold ? "Мало памяти для Node-массива!" : "Мало памяти для новых KGR-массивов!",
             [&] { nodes.resize(static_cast<std::size_t>(z.NoNodes)); });
  // The x and y faces are not used afterwards, but they stand before the z faces and the records,
  // so they have to be read to reach them.
  if (!cf::readKgrUsAxis(u, xf, xl, z.NFX, isbin) || !cf::readKgrUsAxis(u, yf, yl, z.NFY, isbin) ||
      !cf::readKgrUsAxis(u, zf, zl, H, isbin))
    broken();
  cf::KgrUsRecords r(u, isbin);
  for (std::array<float, 3>& p : nodes)
    if (!r.node(p)) broken();
  cf::KgrUsCell c;
  CellShape s;
  // Cells are numbered from 1 in file order. This leaves 0 free to mean no cell, and the sign free
  // to mark a cell found by a retry.
  for (std::int32_t n = 1; n <= z.NoCells; ++n) {
    if (!r.cellHead(h.version, c) || !r.cellInts(z.NoNodes, c) || !shapeOf(c, nodes, H, s))
      broken();
    take(n, s);
  }
  // Only the old grid's z faces outlive the reading: rgLayerOf and rgWrapZ work on them.
  if (isold) {
    st.og.zf = std::move(zf);
    st.og.zl = std::move(zl);
  }
}

// ---- the bins ---------------------------------------------------------------------------------

// The bin of v along an axis: monotone in v, so a box's bins hold every point of the box.
std::int32_t binOf(float v, double origin, double scale, std::int32_t nb) {
  const double t = (static_cast<double>(v) - origin) * scale;
  // Written as a negation so that NaN also lands in bin 0 instead of reaching the integer cast.
  // Values outside the extent go to the edge bins: with origin 0, scale 2 and 8 bins, -0.3 gives
  // 0, 1.75 gives 3 and 4 gives 7.
  if (!(t >= 0)) return 0;
  if (t >= nb) return nb - 1;
  return static_cast<std::int32_t>(t);
}

// Closed on all four sides, so a point on a common face lies in both neighbours and the search
// order decides between them.
bool inBox(const RgBox& b, float x, float y) {
  return b.xlo <= x && x <= b.xhi && b.ylo <= y && y <= b.yhi;
}

// The bins of a box: first and last along x, then along y.
using BinRange = std::array<std::int32_t, 4>;

// Box edges go through the same binOf as the searched points. If xlo <= x <= xhi, the bin of x
// therefore lies between the bins of the two edges, whatever the rounding.
BinRange binRange(const RgLayerBins& b, const RgBox& x) {
  return {binOf(x.xlo, b.x0, b.xscale, b.nbx), binOf(x.xhi, b.x0, b.xscale, b.nbx),
          binOf(x.ylo, b.y0, b.yscale, b.nby), binOf(x.yhi, b.y0, b.yscale, b.nby)};
}

void binScale(double lo, double hi, std::int32_t nb, double& origin, double& scale) {
  origin = lo;
  // An axis without extent, or a layer without cells, gets scale 0, which sends every value to bin
  // 0. Otherwise 8 bins over 0..4 give scale 2.
  scale = hi > lo ? nb / (hi - lo) : 0.0;
}

// The bins of one layer; ranges is scratch.
RgLayerBins layerBins(const std::vector<RgBox>& boxes, std::vector<BinRange>& ranges) {
  RgLayerBins b;
  const auto n = static_cast<std::int64_t>(boxes.size());
  double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
  for (const RgBox& x : boxes) {
    // Edges that are not finite are left out of the extent, since a single one would make it
    // infinite and the bins useless.
    if (std::isfinite(x.xlo)) xmin = std::min(xmin, double{x.xlo});
    if (std::isfinite(x.xhi)) xmax = std::max(xmax, double{x.xhi});
    if (std::isfinite(x.ylo)) ymin = std::min(ymin, double{x.ylo});
    if (std::isfinite(x.yhi)) ymax = std::max(ymax, double{x.yhi});
  }
  // about one bin per cell, square in the layer's extent
  const double wx = xmax > xmin ? xmax - xmin : 0.0, wy = ymax > ymin ? ymax - ymin : 0.0;
  std::int64_t nbx = 1, nby = 1;
  if (n > 1 && wx > 0 && wy > 0) {
    // For 32 cells over 4 x 1 this is sqrt(128), rounded to 11, and then 32 / 11 rounded to 3: 33
    // bins of about 0.36 x 0.33. The clamp keeps either count within 1..n for very long layers.
    nbx = std::clamp<std::int64_t>(std::llround(std::sqrt(n * wx / wy)), 1, n);
    nby = std::clamp<std::int64_t>(std::llround(static_cast<double>(n) / nbx), 1, n);
  } else if (n > 1 && wx > 0) {
    nbx = n;
  } else if (n > 1 && wy > 0) {
    nby = n;
  }
  ranges.resize(boxes.size());
  std::int64_t entries = 0;
  // boxes far larger than the bins (a damaged grid) make the bins coarser
  for (;;) {
    b.nbx = static_cast<std::int32_t>(nbx);
    b.nby = static_cast<std::int32_t>(nby);
    binScale(xmin, xmax, b.nbx, b.x0, b.xscale);
    binScale(ymin, ymax, b.nby, b.y0, b.yscale);
    entries = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      // The ranges of the last pass are kept, and the counting and filling below walk exactly
      // those.
      const BinRange& r = ranges[k] = binRange(b, boxes[k]);
      entries += std::int64_t{r[1] - r[0] + 1} * (r[3] - r[2] + 1);
    }
    // The entries are held to 8 per cell plus 4 per bin. If 32 boxes each covered all of 11 x 3
    // bins, 1056 entries would exceed 388; 6 x 2 gives 384 over 304, and 3 x 1 gives 96 under 268
    // and stops. Rounding the halves up keeps both counts at 1 or more, so the loop ends at a
    // single bin at the latest.
    if ((nbx == 1 && nby == 1) || entries <= 8 * n + 4 * nbx * nby) break;
    nbx = (nbx + 1) / 2;
    nby = (nby + 1) / 2;
  }
  const std::size_t bins = static_cast<std::size_t>(b.nbx) * static_cast<std::size_t>(b.nby);
  // Bin b owns items[first[b]] up to but not including items[first[b + 1]]; the extra last element
  // closes the last bin.
  b.first.assign(bins + 1, 0);
  // Called twice, to count and then to fill. Both passes must visit the same pairs, or the fill
  // would run outside the bins' shares.
  const auto each = [&](auto put) {
    for (std::size_t k = 0; k < ranges.size(); ++k) {
      const BinRange& r = ranges[k];
      for (std::int32_t j = r[2]; j <= r[3]; ++j)
        for (std::int32_t i = r[0]; i <= r[1]; ++i)
          put(static_cast<std::size_t>(j) * static_cast<std::size_t>(b.nbx) +
                  static_cast<std::size_t>(i),
              static_cast<std::int32_t>(k));
    }
  };
  // Counting one place to the right lets the running sum turn counts into starts: counts 2, 0, 3
  // are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
  each([&](std::size_t bin, std::int32_t) { ++b.first[bin + 1]; });
  for (std::size_t k = 0; k < bins; ++k) b.first[k + 1] += b.first[k];
  b.items.resize(static_cast<std::size_t>(entries));
  // A separate write position per bin, so that first keeps the starts while the items are filled
  // in.
  std::vector<std::int32_t> at(b.first.begin(), b.first.end() - 1);
  // in list order, so each bin's positions increase
  each([&](std::size_t bin, std::int32_t k) { b.items[static_cast<std::size_t>(at[bin]++)] = k; });
  return b;
}

// The position in layer L's list of the first (lowest) or the last cell whose box holds (x, y);
// -1 when none does.
std::int32_t binCell(const RgOldGrid& g, std::int32_t L, float x, float y, bool lowest) {
  const RgLayerBins& b = g.bins[static_cast<std::size_t>(L - 1)];
  const std::vector<RgBox>& boxes = g.boxes[static_cast<std::size_t>(L - 1)];
  // One bin is enough: a box that holds the point is listed in the point's bin. Neighbouring boxes
  // share the bin, so the exact test against the box is still needed.
  const std::size_t bin =
      static_cast<std::size_t>(binOf(y, b.y0, b.yscale, b.nby)) * static_cast<std::size_t>(b.nbx) +
      static_cast<std::size_t>(binOf(x, b.x0, b.xscale, b.nbx));
  const std::int32_t from = b.first[bin], to = b.first[bin + 1];
  // Positions increase within a bin, so the first hit going forward is the lowest holder and the
  // first hit going backward is the highest.
  if (lowest) {
    for (std::int32_t k = from; k < to; ++k) {
      const std::int32_t pos = b.items[static_cast<std::size_t>(k)];
      if (inBox(boxes[static_cast<std::size_t>(pos)], x, y)) return pos;
    }
  } else {
    for (std::int32_t k = to - 1; k >= from; --k) {
      const std::int32_t pos = b.items[static_cast<std::size_t>(k)];
      if (inBox(boxes[static_cast<std::size_t>(pos)], x, y)) return pos;
    }
  }
  return -1;
}

// The four retry points of a point between the cells: +x, -x, +y, -y.
std::array<std::array<float, 2>, 4> retryPoints(float x, float y, float sx, float sy) {
  return {{{x + sx, y}, {x - sx, y}, {x, y + sy}, {x, y - sy}}};
}

}  // namespace

// Gives a layer number from 1, or 0 when no layer holds z. Faces are inclusive, and a z on the
// face shared by two layers belongs to the first of them.
std::int32_t rgLayerOf(const RgOldGrid& g, float z) {
  if (g.LayersInOrder) {
    // the first layer ending at z or above is the only one that may hold it
    const auto at = std::lower_bound(g.zl.begin(), g.zl.end(), z);
    // The end means z is above the last layer; a lower face above z means a gap. With layers
    // 1.5..1.9 and 2..2.5, z 1.95 finds the second, whose face 2 is higher, so the result is 0.
    if (at == g.zl.end() || !(g.zf[static_cast<std::size_t>(at - g.zl.begin())] <= z)) return 0;
    return static_cast<std::int32_t>(at - g.zl.begin()) + 1;
  }
  // Layers out of order cannot be bisected, so they are tried one by one and the first that holds
  // z wins.
  for (std::int32_t L = 1; L <= g.H; ++L)
    if (g.zf[static_cast<std::size_t>(L - 1)] <= z && z <= g.zl[static_cast<std::size_t>(L - 1)])
      return L;
  return 0;
}

// Needs the layer faces, cells_i and CellsZ_ID complete, and has to run again if any of them
// changes. Both searches read the boxes made here.
void rgBuildBins(RgOldGrid& g) {
  g.LayersInOrder =
      std::is_sorted(g.zf.begin(), g.zf.end()) && std::is_sorted(g.zl.begin(), g.zl.end());
  g.boxes.assign(static_cast<std::size_t>(g.H), {});
  g.bins.assign(static_cast<std::size_t>(g.H), {});
  std::vector<BinRange> ranges;
  for (std::size_t L = 0; L < g.CellsZ_ID.size(); ++L) {
    // Parallel to the layer's cell list: box k belongs to cell CellsZ_ID[L][k]. The searches turn
    // a position back into a cell number through this.
    std::vector<RgBox>& boxes = g.boxes[L];
    boxes.reserve(g.CellsZ_ID[L].size());
    for (const std::int32_t c : g.CellsZ_ID[L]) {
      const RgOldCell& o = g.cells_i[static_cast<std::size_t>(c - 1)];
      const float hx = 0.5f * o.dx, hy = 0.5f * o.dy;
      boxes.push_back({o.xc - hx, o.xc + hx, o.yc - hy, o.yc + hy});
    }
    g.bins[L] = layerBins(boxes, ranges);
  }
}

namespace {

// The search of the old cell of the new cell n at (x, y, z): the layer by z, then pick(L, list)
// in the layer's list, a cell found (> 0), found by a retry (its number negated) or none (0);
// each outcome but a cell found is counted.
template <class Pick>
std::int32_t searchCell(const RgOldGrid& g, RgCounters& cnt, std::int32_t n, float x, float y,
                        float z, Pick pick) {
  const std::int32_t L = rgLayerOf(g, z);
  if (L == 0) {
    cnt.OutZ.count(n, x, y, z);
    return 0;
  }
  // The sign of the result carries the outcome, which works because cell numbers start at 1.
  const std::int32_t c = pick(L, g.CellsZ_ID[static_cast<std::size_t>(L - 1)]);
  if (c > 0) return c;
  if (c < 0) {
    cnt.Corrected.count(n, x, y, z);
    return -c;
  }
  cnt.OutXY.count(n, x, y, z);
  return 0;
}

}  // namespace

std::int32_t rgFindOldCell(const RgOldGrid& g, RgCounters& cnt, std::int32_t n, float x, float y,
                           float z, float sx, float sy) {
  return searchCell(g, cnt, n, x, y, z,
                    [&](std::int32_t L, const std::vector<std::int32_t>& list) -> std::int32_t {
                      // The lists hold increasing cell numbers, so on a common face the lowest
                      // position gives the lower-numbered cell.
                      const std::int32_t at = binCell(g, L, x, y, true);
                      if (at >= 0) return list[static_cast<std::size_t>(at)];
                      // sx alone switches the retries on: with sx 0 or NaN none is made along y
                      // either.
                      if (!(sx > 0)) return 0;
                      // The first direction that finds a cell wins, in the order +x, -x, +y, -y: x
                      // 1.75 with sx 0.3 tries 2.05, then 1.45. The layer stays the same. Within a
                      // direction the highest-numbered holder is taken, unlike in the direct
                      // search.
                      for (const auto& p : retryPoints(x, y, sx, sy)) {
                        const std::int32_t k = binCell(g, L, p[0], p[1], false);
                        if (k >= 0) return -list[static_cast<std::size_t>(k)];
                      }
                      return 0;
                    });
}

// Gives the same cell and the same counts as rgFindOldCell by walking the layer's whole list
// instead of one bin. It still needs the boxes from rgBuildBins.
std::int32_t rgScanOldCell(const RgOldGrid& g, RgCounters& cnt, std::int32_t n, float x, float y,
                           float z, float sx, float sy) {
  return searchCell(g, cnt, n, x, y, z,
                    [&](std::int32_t L, const std::vector<std::int32_t>& list) -> std::int32_t {
                      const std::vector<RgBox>& boxes = g.boxes[static_cast<std::size_t>(L - 1)];
                      const auto retry = retryPoints(x, y, sx, sy);
                      std::array<std::int32_t, 4> role{0, 0, 0, 0};
                      for (std::size_t k = 0; k < list.size(); ++k) {
                        // A direct hit returns at once and drops any retry cells gathered so far,
                        // so retries matter only when no box holds the point itself.
                        if (inBox(boxes[k], x, y)) return list[k];
                        // Later cells overwrite earlier ones, which leaves the highest-numbered
                        // holder for each direction, as the backward walk in binCell does.
                        if (sx > 0)
                          for (std::size_t r = 0; r < 4; ++r)
                            if (inBox(boxes[k], retry[r][0], retry[r][1])) role[r] = list[k];
                      }
                      for (const std::int32_t c : role)
                        if (c != 0) return -c;
                      return 0;
                    });
}

// Gives the height at which a point above the old top is searched. The caller passes only such
// points; for z below the first face the truncation would not bring it into the layers.
float rgWrapZ(const RgOldGrid& g, bool IsPeriodicZ, float z) {
  if (!IsPeriodicZ) {
    // Without periodicity z itself is ignored and the middle of the second-highest layer is used:
    // H 4 gives index 2, the third layer. A single layer uses itself.
    const std::size_t L = static_cast<std::size_t>(std::max(g.H - 2, 0));
    return (g.zf[L] + g.zl[L]) / 2;
  }
  const long double z0 = g.zf.front(), P = static_cast<long double>(g.zl.back()) - z0;
  // A period that is zero, negative or NaN leaves z as it is and avoids the division.
  if (!(P > 0)) return z;
  const long double d = z - z0;
  // The offset from the first face less its whole periods. Layers from 1 to 3 have period 2, so z
  // 4.5 has offset 3.5, loses one period and gives 2.5.
  return static_cast<float>(z0 + (d - P * std::trunc(d / P)));
}

// Fills st.og or st.ng and the matching value arrays. OldVars or NewVars must be set beforehand,
// because their lengths size those arrays.
void rgReadKgr(RgRun& st, bool isold) {
  if (isold) {
    rgSay(st, "Чтение старого KGR...");
    RgOldGrid& g = st.og;
    std::vector<std::int32_t> counts;
    readGrid(
        st, ft::trimr(st.OldCase) + ".kgr", true,
        [&](const cf::KgrUsSizes& z) {
          // Refinement levels are refused only together with a positive NFZ; a negative NFZ
          // passes, and its absolute value is the layer count.
          if (z.NFZ > 0 && z.MaxLevel > 0)
            rgError(st, "В входном KGR не должно быть дробления по Z!");
        },
        [&](const cf::KgrUsSizes& z) {
          g.NX = z.NFX;
          g.NY = z.NFY;
          g.NZ = z.NFZ;
          g.H = std::abs(z.NFZ);
          g.MaxLevel = z.MaxLevel;
          g.NoCells = z.NoCells;
          g.NoNodes = z.NoNodes;
          const std::size_t N = static_cast<std::size_t>(z.NoCells);
          g.cells_i.resize(N);
          counts.assign(static_cast<std::size_t>(g.H), 0);
          // Values lie variable after variable: variable P of cell D, both from 1, is at (P - 1) *
          // N + D - 1. The gradient arrays share this layout, so one index serves all four.
          st.f_i.assign(N * st.OldVars.size(), 0.0f);
          for (std::vector<float>& a : st.grad_i) a.assign(N * st.OldVars.size(), 0.0f);
        },
        [&](std::int32_t n, const CellShape& s) {
          g.cells_i[static_cast<std::size_t>(n - 1)] = {
              s.layer, s.xmax - s.xmin, s.ymax - s.ymin, s.xc, s.yc, s.zc};
          ++counts[static_cast<std::size_t>(s.layer - 1)];
        });
    // There is at least one layer, since fitsFile refuses NFZ 0, so the smallest and largest
    // elements exist.
    g.MinCellZ = *std::min_element(counts.begin(), counts.end());
    g.MaxCellZ = *std::max_element(counts.begin(), counts.end());
    if (st.IsDebug)
      os::writeconsole(ft::listwrite(std::vector<ft::FArg>{
          " IN (MinCellZ/MaxCellZ)=", std::int64_t{g.MinCellZ}, std::int64_t{g.MaxCellZ}}));
    rgAllocate(st, "Мало памяти для CellsZ_ID-массива!", [&] {
      g.CellsZ_ID.assign(static_cast<std::size_t>(g.H), {});
      for (std::size_t L = 0; L < counts.size(); ++L)
        g.CellsZ_ID[L].reserve(static_cast<std::size_t>(counts[L]));
      // Going up through the cell numbers leaves each layer's list in increasing order, which the
      // lowest and highest choices of the searches rest on.
      for (std::int32_t c = 1; c <= g.NoCells; ++c)
        g.CellsZ_ID[static_cast<std::size_t>(g.cells_i[static_cast<std::size_t>(c - 1)].layer - 1)]
            .push_back(c);
      rgBuildBins(g);
    });
    return;
  }
  rgSay(st, "Чтение нового KGR...");
  RgNewGrid& g = st.ng;
  readGrid(
      st, ft::trimr(st.NewCase) + ".kgr", false, [](const cf::KgrUsSizes&) {},
      [&](const cf::KgrUsSizes& z) {
        g.NX = z.NFX;
        g.NY = z.NFY;
        g.NZ = z.NFZ;
        g.NoCells = z.NoCells;
        g.NoNodes = z.NoNodes;
        g.cells_o.resize(static_cast<std::size_t>(z.NoCells));
        // The zeros are also results: a flow cell without an old cell, or a variable without an
        // old source, keeps them unless a turbulence floor is written at the end.
        st.f_o.assign(static_cast<std::size_t>(z.NoCells) * st.NewVars.size(), 0.0f);
      },
      [&](std::int32_t n, const CellShape& s) {
        // Stores the reach of the retries, not the cell's widths; rgInterpolate hands these two on
        // as sx and sy.
        g.cells_o[static_cast<std::size_t>(n - 1)] = {kRetryReach * (s.xmax - s.xmin),
                                                      kRetryReach * (s.ymax - s.ymin),
                                                      s.MatF,
                                                      s.MatS,
                                                      s.xc,
                                                      s.yc,
                                                      s.zc};
      });
}

// Needs both grids, the old values with their gradients and VarMap, and with IsAddSW the layer
// statistics too. Each new cell is filled by itself, so the order of the cells affects only the
// progress lines and the warnings.
void rgInterpolate(RgRun& st) {
  rgSay(st, "Интерполяция Ф-переменных...");
  const RgOldGrid& og = st.og;
  const auto index = [&](std::string_view name) { return rgFindVar(name, st.NewVars, st.au.os); };
  const std::int32_t iTG = index("TG"), iTS = index("TS"), iPHIE = index("PHIE");
  const std::int32_t turb[3] = {index("KTUR"), index("EPSTUR"), index("OMTUR")};
  const std::size_t Nold = static_cast<std::size_t>(og.NoCells);
  const std::size_t Nnew = static_cast<std::size_t>(st.ng.NoCells);
  const std::size_t H = static_cast<std::size_t>(og.H);
  const std::size_t nv = st.NewVars.size();
  // Gives 0 both for a variable the new run lacks and for one without an old source, so a single
  // test covers the two cases.
  const auto mapOf = [&](std::int32_t v) {
    return v > 0 ? st.VarMap[static_cast<std::size_t>(v - 1)] : 0;
  };
  const auto isTurb = [&](std::size_t v) {
    // The indices count from 1 while v counts from 0, hence v + 1, which also never equals the 0
    // of a missing name.
    return std::find(std::begin(turb), std::end(turb), static_cast<std::int32_t>(v + 1)) !=
           std::end(turb);
  };
  const float ztop = og.zl.back();
  const std::int32_t step = st.ng.NoCells / 10;
  const std::string total = ft::trim(ut::inttostr(st.ng.NoCells));
  for (std::size_t n = 1; n <= Nnew; ++n) {
    const RgNewCell& c = st.ng.cells_o[n - 1];
    const float x = c.xc - st.OffCentre, y = c.yc - st.OffCentre;
    float z = c.zc;
    // Strictly above, so a point exactly on the top face stays in the last layer. A point below
    // the first face is not moved and ends up counted by the search.
    if (z > ztop) z = rgWrapZ(og, st.IsPeriodicZ, z);
    const auto in = static_cast<std::int32_t>(n);
    // Fewer than 10 cells give step 0, and testing it first avoids the remainder by zero. 25000
    // cells report every 2500.
    if (step > 0 && in % step == 0)
      rgSay(st, "   Обработано " + ft::trim(ut::inttostr(in)) + " ячеек из " + total);
    if (st.IsAddSW && c.MatS != 0) {
      // a solid cell: the layer's statistics
      std::int32_t L = rgLayerOf(og, z);
      // A height in no layer, such as a gap between two, falls back to the last layer.
      if (L == 0) L = og.H;
      const std::size_t at = static_cast<std::size_t>(L - 1);
      if (const std::int32_t m = mapOf(iTG); iTG > 0 && m != 0) {
        const auto t = static_cast<float>(st.f_oz_max[static_cast<std::size_t>(m - 1) * H + at]);
        st.f_o[static_cast<std::size_t>(iTG - 1) * Nnew + n - 1] = t;
        // TS takes the maximum of TG here even when it has an old variable of its own.
        if (iTS > 0) st.f_o[static_cast<std::size_t>(iTS - 1) * Nnew + n - 1] = t;
      }
      if (const std::int32_t k = mapOf(iPHIE); iPHIE > 0 && k != 0)
        st.f_o[static_cast<std::size_t>(iPHIE - 1) * Nnew + n - 1] =
            static_cast<float>(st.f_oz_mid[static_cast<std::size_t>(k - 1) * H + at]);
      continue;
    }
    const std::int32_t D = rgFindOldCell(og, st.counters, in, x, y, z, c.sx, c.sy);
    if (D == 0) continue;
    const RgOldCell& o = og.cells_i[static_cast<std::size_t>(D - 1)];
    // Measured from the point itself even when a retry found the cell, so the value is then
    // extrapolated past that cell. ddz uses the wrapped z, the one the layer was found by.
    const float ddx = x - o.xc, ddy = y - o.yc, ddz = z - o.zc;
    for (std::size_t v = 0; v < nv; ++v) {
      const std::int32_t P = st.VarMap[v];
      if (P == 0) continue;
      const std::size_t at =
          static_cast<std::size_t>(P - 1) * Nold + static_cast<std::size_t>(D - 1);
      const float f = st.f_i[at];
      float val = f + ddx * st.grad_i[0][at] + ddy * st.grad_i[1][at] + ddz * st.grad_i[2][at];
      // Extrapolation may push a turbulence variable to zero or below. With gradient -6.4 and ddx
      // 0.0625 the change is -0.4: 0.3 would give -0.1 and stays 0.3, while -0.2 would give -0.6
      // and becomes the floor. Other variables keep their sign.
      if (val <= 0 && isTurb(v)) val = f >= 0 ? f : kTurbFloor;
      st.f_o[v * Nnew + n - 1] = val;
    }
  }
  // turbulence variables the old run did not have: the floor everywhere (zero would give 0/0)
  for (const std::int32_t v : turb)
    if (v > 0 && mapOf(v) == 0)
      std::fill_n(
          st.f_o.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(v - 1) * Nnew),
          Nnew, kTurbFloor);
}

// Reports the counters filled by the search, so it has something to say only after rgInterpolate.
// A kind that never occurred prints nothing.
void rgPrintWarnings(const RgRun& st) {
  const struct {
    const RgCounter* c;
    const char* text;
  } lines[] = {
      {&st.counters.OutZ, "Предупреждение: Выход за границы РО по Z, NoCells="},
      {&st.counters.OutXY, "Предупреждение: Выход за границы РО по XY, NoCells="},
      {&st.counters.Corrected, "Предупреждение: Скорректировали границы РО по XY, NoCells="},
  };
  // Takes seven arguments: three pairs of text and number, then the closing brace. The array built
  // in the loop has to keep that order.
  static const ft::FFormat kPoint("(3(a,1pg11.4),a)");
  static const ft::FFormat kCell("(a,I10)");
  for (const auto& l : lines) {
    if (l.c->NoCells <= 0) continue;
    rgSay(st, l.text + std::to_string(l.c->NoCells));
    const ft::FArg point[] = {"  Point= {", l.c->point[0], ",", l.c->point[1],
                              ",",          l.c->point[2], "}"};
    os::writeconsole(ft::fwrite(kPoint, point));
    const ft::FArg cell[] = {"  iCELL= ", std::int64_t{l.c->iCELL}};
    os::writeconsole(ft::fwrite(kCell, cell));
  }
}

}  // namespace regrid
