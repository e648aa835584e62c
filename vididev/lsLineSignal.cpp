/*
 * Builds the current signal from the cells along one grid line and provides the spacing check and
 * the sorts. lsLineSignal finds the columns of the point, gathers the matching cells in the work
 * arrays of LsFieldData, sorts their centres together with an index, and fills LsSignal in that
 * order before removing means or multiplying factors. It ends with lsStepRange, whose dxmin and
 * dxmax lsCheckStepRatio reads, so that check must come after it. Both sorts pass their own load
 * and store to sortelements.
 */
#include "vididev/lsLineSignal.h"

#include "ftools/atNumeric.h"
#include "ftools/fformat.h"
#include "vididev/lsContext.h"

namespace ls {

namespace {

constexpr int kMsgRead = 28, kMsgStepRatio = 26, kMsgOutside = 33;
constexpr double kLsStepRatio = 1.1;

// Sorts the elements 1..n, read and written through load(i) and store(i, e), by key(e); the
// temporary element of the scheme is held here. The comparisons are written so that a key that
// is no number stops the partition's scans instead of letting them run on.
template <class Elem, class Load, class Store, class KeyOf>
void sortelements(int n, Load load, Store store, KeyOf key, int& failed) {
  Elem tmp{};
  // The callbacks address elements by index 1..n; in the move callback a source index of 0 stands
  // for tmp, the element set aside by the first callback.
  ft::quicksortcb(
      1, n, [&](int i) { tmp = load(i); },
      [&](int i, int j) {
        const Elem a = load(i);
        store(i, load(j));
        store(j, a);
      },
      [&](int i, int j) { store(i, j == 0 ? tmp : load(j)); },
      [&](int i, int j) { return key(load(i)) > key(load(j)); },
      [&](int i, int) { return !(key(load(i)) < key(tmp)); },
      [&](int i, int) { return !(key(load(i)) > key(tmp)); }, failed);
}

// The cell's columns along one direction: first..first + span.
bool covers(std::int32_t first, std::int32_t span, std::int32_t column) {
  // Both ends count: first 5 and span 3 cover columns 5 to 8, and span 0 covers one column.
  return column >= first && column <= first + span;
}

}  // namespace

std::int32_t lsFindInterval(std::int32_t n, const cf::Array1<float>& first,
                            const cf::Array1<float>& last, float v) {
  // The upper bound is exclusive, so a value on the border of two intervals belongs to the second,
  // and one equal to the last upper bound gives 0. So does a NaN, which fails both comparisons.
  for (std::int32_t i = 1; i <= n; ++i)
    if (first(i) <= v && v < last(i)) return i;
  return 0;
}

void lsLineSignal(LsContext& c, int mode, int dir, float x0, float y0, float z0) {
  LsFieldData& f = c.field;
  LsFieldParams& p = c.fpar;
  p.LineDir = dir;
  const float point[3] = {x0, y0, z0};
  const std::array<const cf::Array1<float>*, 3> firsts{&f.usxf, &f.usyf, &f.uszf},
      lasts{&f.usxl, &f.usyl, &f.uszl}, centres{&f.usx, &f.usy, &f.usz};
  const std::int32_t counts[3] = {f.NFX, f.NFY, f.NFZ};
  static constexpr const char* kAxis[3] = {" X =", " Y =", " Z ="};
  // All three axes are looked up, so the point must lie inside the grid along the line too,
  // although that column does not select cells.
  for (std::size_t d = 0; d < 3; ++d) {
    const std::int32_t i = lsFindInterval(counts[d], *firsts[d], *lasts[d], point[d]);
    if (i == 0)
      lsError(c.script, lsMsg(c.main, kMsgOutside) + kAxis[d] + ft::trimr(ft::realtostr(point[d])));
    p.LineColumn[d] = i;
    p.LineCentre[d] = (*centres[d])(i);
  }
  const std::int32_t i = p.LineColumn[0], j = p.LineColumn[1], k = p.LineColumn[2];
  const ft::FArg head[] = {std::string_view("iCurFZZ...= "), std::int64_t{i}, std::int64_t{j},
                           std::int64_t{k}};
  os::writeconsole(ft::listwrite(head));

  // the cells along the line, in their order
  const std::span<const float> u = f.usf.column(c.var.iPHI);
  // Without a second factor the first is read twice, so the loops below need no separate case.
  const std::span<const float> u2 = f.usf.column(c.var.iPHI2 > 0 ? c.var.iPHI2 : c.var.iPHI);
  const std::size_t along = static_cast<std::size_t>(dir - 1);
  const std::int32_t room = f.xyz.size();
  std::int32_t count = 0;
  for (std::int32_t n = 1; n <= f.NoCells; ++n) {
    const LsCell& cell = f.cells(n);
    const auto L = static_cast<std::size_t>(cell.Level);
    // The axis of the line itself is not tested: with dir 1 only the Y and Z columns have to
    // match. The span of the cell's level lets a cell covering several columns match any of them.
    if ((dir == 1 || covers(cell.ix, f.LevelSpanX[L], i)) &&
        (dir == 2 || covers(cell.iy, f.LevelSpanY[L], j)) &&
        (dir == 3 || covers(cell.iz, f.LevelSpanZ[L], k))) {
      // cells that overlap along the line: the grid file does not describe a grid
      if (count == room)
        lsError(c.script, lsMsg(c.main, kMsgRead) + ": " + ft::trimr(f.PrefixRES) + ".kgr");
      ++count;
      f.xyz(count) = cell.Centre[along];
      // Holds the place in the gathered list, not the cell number n, since it later indexes fxyz
      // and fxyz2.
      f.cellid(count) = count;
      f.fxyz(count) = u[static_cast<std::size_t>(n - 1)];
      f.fxyz2(count) = u2[static_cast<std::size_t>(n - 1)];
    }
  }
  int failed = 0;  // a partly sorted line goes on as it is
  // Only centres and indexes move; the values stay in gathered order. Centres 3, 1, 2 become 1, 2,
  // 3 with cellid 2, 3, 1, so the first signal value is taken from the second gathered cell.
  lsSortKeyIndex(f.xyz.span(), f.cellid.span(), count, failed);

  LsSignal& s = c.signal;
  lsAllocSignal(s, count);
  const auto N = static_cast<std::size_t>(count);
  for (std::size_t m = 0; m < N; ++m) {
    // Widened before subtracting, so the distance is formed in double precision from the
    // single-precision centres.
    s.x[m] = m == 0 ? 0.0 : static_cast<double>(f.xyz.data()[m]) - f.xyz.data()[0];
    const auto id = static_cast<std::size_t>(f.cellid.data()[m] - 1);
    s.f[m] = f.fxyz.data()[id];
    s.f2[m] = f.fxyz2.data()[id];
  }
  static constexpr const char* kNames[3] = {"X", "Y", "Z"};
  s.xname = kNames[along];
  const bool product = c.var.iPHI2 != 0 && mode == 1;
  // N > 0 keeps the means from dividing by zero when no cell matched.
  if (c.set.IsFluct && N > 0) {
    double sum = 0, sum2 = 0;
    for (std::size_t m = 0; m < N; ++m) {
      sum += s.f[m];
      sum2 += s.f2[m];
    }
    const double mean = sum / static_cast<double>(N), mean2 = sum2 / static_cast<double>(N);
    for (std::size_t m = 0; m < N; ++m) {
      // Each factor loses its own mean before the multiplication. Factors 1, 3 and 2, 6 have means
      // 2 and 4, so both points give 2: (-1)(-2) and (1)(2). The mean of the product is not
      // removed.
      if (product) {
        s.f[m] = (s.f[m] - mean) * (s.f2[m] - mean2);
        // Has to follow the line above, which still needs the second factor. In the branch without
        // fluctuations f2 keeps that factor.
        s.f2[m] = s.f[m];
      } else {
        s.f[m] -= mean;
        s.f2[m] -= mean2;
      }
    }
  } else if (product) {
    for (std::size_t m = 0; m < N; ++m) s.f[m] *= s.f2[m];
  }
  // Needs the finished x.
  lsStepRange(s);
}

void lsStepRange(LsSignal& sig) {
  sig.dxmin = sig.dxmax = 0;
  if (sig.N < 2) return;
  // The first spacing starts both extremes and the loop goes on from the second: x = 0, 1, 3 gives
  // dxmin 1 and dxmax 2.
  float lo = static_cast<float>(sig.x[1] - sig.x[0]), hi = lo;
  for (std::size_t m = 1; m + 1 < static_cast<std::size_t>(sig.N); ++m) {
    const auto d = static_cast<float>(sig.x[m + 1] - sig.x[m]);
    if (d < lo) lo = d;
    if (d > hi) hi = d;
  }
  sig.dxmin = lo;
  sig.dxmax = hi;
}

void lsCheckStepRatio(const LsMain& m, const LsSignal& sig) {
  if (sig.N < 2) return;
  // Spacings 1 and 2 give ratio 2 and the message. Two equal positions make dxmin 0 and the ratio
  // infinite, which is reported as well.
  if (sig.dxmax / sig.dxmin < kLsStepRatio) return;  // false for a ratio that is no number
  os::writeconsole(lsMsg(m, kMsgStepRatio));
  const std::string line = ft::trimr("   dTime(Max/Min)= " + ft::trim(ft::doubletostr(sig.dxmax)) +
                                     " , " + ft::doubletostr(sig.dxmin));
  os::writeconsole(line);
  os::writeconsole(line);
}

void lsSortKeyIndex(std::span<float> keys, std::span<std::int32_t> comp, int n, int& failed) {
  // Key and index travel as one element, so no swap or move can separate them.
  struct Elem {
    float key;
    std::int32_t comp;
  };
  sortelements<Elem>(
      n,
      [&](int i) {
        // The sort counts from 1, the spans from 0.
        const auto at = static_cast<std::size_t>(i - 1);
        return Elem{keys[at], comp[at]};
      },
      [&](int i, const Elem& e) {
        const auto at = static_cast<std::size_t>(i - 1);
        keys[at] = e.key;
        comp[at] = e.comp;
      },
      [](const Elem& e) { return e.key; }, failed);
}

// Whole rows move, so the second value stays with its first; it plays no part in the comparison.
void lsSortPairs(std::span<std::array<float, 2>> rows, int n, int& failed) {
  using Row = std::array<float, 2>;
  sortelements<Row>(
      n, [&](int i) { return rows[static_cast<std::size_t>(i - 1)]; },
      [&](int i, const Row& e) { rows[static_cast<std::size_t>(i - 1)] = e; },
      [](const Row& e) { return e[0]; }, failed);
}

}  // namespace ls
