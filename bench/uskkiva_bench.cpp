// KIVA on the unstructured grid against the structured KIVA on the same cells: one iteration
// (diagonal scaling, serial) of the Poisson system of bench/stkblock.h, on the structured block
// of n x n calculated CVs and on the unstructured box of the same n x n cells in one layer
// (unit coefficients, 1 towards each side of the box, the same sources). An iteration is timed
// as the difference of a solve of kIters iterations and one of none, divided by kIters, in
// processor time (the machine's other work does not count); the two grid kinds are timed in
// turn in each round, so both see the same machine. Reported: the
// iteration time per cell of each ("uskNsPerCell", "stkNsPerCell") and the median over the
// rounds of their ratio ("ratio", unstructured over structured; "ratioLo" and "ratioHi" the
// lowest and highest round), and "maxDiff", the largest difference of the two corrections
// after kIters iterations relative to the largest correction (the two sum a cell's terms in
// another order, so they agree to round-off). Goal: ratio at most 1.1. 2D_250 beside 2D_256:
// a count of cells whose vectors are not whole pages. Both give the same ratio, whether the
// work vectors start at nearly the same place of a page (measured: 16 bytes apart at 256 x 256) or
// spread over it (304 bytes apart at 250 x 250), so their places in the pages are not what the
// ratio measures; under callgrind's count both grid kinds take the same instructions per
// iteration (bench/cavity_bench_callgrind.sh compares whole sweeps).
//
// Refined: the box with its low quadrant refined once (n x n coarse cells), timed alone
// ("uskNsPerCell").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bench/besttime.h"
#include "bench/stkblock.h"
#include "core/base/acContext.h"
#include "core/equation/uskKIVA.h"
#include "core/minigrid/mgUnstruct.h"

namespace {

using i32 = std::int32_t;
constexpr i32 kIters = 40;
constexpr i32 kRounds = 150;  // rounds of the comparison

// The structured CV (ix, iy) of a cell of the box of n x n columns (a boundary CV before the
// first).
std::array<i32, 2> column(const hc::UskGrid& g, i32 cell, i32 n) {
  const hc::UskVec3& p = g.cells(cell).Centre;
  return {static_cast<i32>(p[0] * static_cast<float>(n)) + 2,
          static_cast<i32>(p[1] * static_cast<float>(n)) + 2};
}

// The unstructured box and its system: inner faces 1 on both sides, the diagonal their sum
// plus 1 per boundary face along X and Y, the source of the structured CV of the cell's
// column and row (a boundary CV before the first).
struct Box {
  hc::HcContext c;
  std::vector<double> Ap, Rp, apos, aneg, x;

  Box(i32 n, bool refine) {
    c.cas.IsUnstructured = true;
    hc::MgUnstructSpec sp;
    sp.coarse = {n, n, 1};
    sp.refine = refine;
    sp.flat = true;
    hc::mgUnstructBox(c, sp);
    hc::UskGrid& g = c.ugrid.grid;
    const std::size_t cells = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
    Ap.assign(cells, 0.0);
    Rp.assign(cells, 0.0);
    x.assign(cells, 0.0);
    apos.assign(static_cast<std::size_t>(g.IFXYZ_P), 1.0);
    aneg = apos;
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      Ap[idx(g.posCell(f))] += 1;
      Ap[idx(g.negCell(f))] += 1;
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b)
      if (std::abs(g.facebs(b).Normal[2]) < 0.5f) Ap[idx(g.facebs(b).Cell)] += 1;
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
      const auto [ix, iy] = column(g, cell, n);
      Rp[idx(cell)] = stkblock::source(ix, iy, 1);
    }
    hc::UskLES& L = c.ules;
    L.clAp = Ap;
    L.clRp = Rp;
    L.fcApos = apos;
    L.fcAneg = aneg;
    L.clFCOR = x;
    hc::uskSetPhaseCellList(c.ugrid, hc::kUskPhaseSpace);
    hc::uskSetPhaseFaceList(c.ugrid, hc::kUskPhaseSpace);
  }
  std::size_t idx(i32 cell) const { return static_cast<std::size_t>(cell - c.ugrid.grid.IpCVF); }
};

// A solve of the Box's system with a fixed iteration count.
struct BoxRun {
  hc::UskKIVA kiva;
  stkblock::FixedCount count;

  explicit BoxRun(Box& b) { hc::uskKIVAAlloc(b.c, kiva); }
  double seconds(Box& b, i32 n) {
    std::ranges::fill(b.x, 0.0);
    count.limit = n;
    return benchtime::cpuseconds(
        [&] { hc::uskKIVASolve(kiva, b.c.ules, b.c.ugrid, count.cur, 0, false); });
  }
  // The time of one iteration; the correction of kIters iterations is left.
  double iteration(Box& b) {
    const double none = seconds(b, 0);
    return std::max(seconds(b, kIters) - none, 0.0) / kIters;
  }
};

double iteration(stkblock::FixedRun& r, stkblock::Block& b) {
  const double none = benchtime::cpuseconds([&] { r.seconds(b, 0); });
  return std::max(benchtime::cpuseconds([&] { r.seconds(b, kIters); }) - none, 0.0) / kIters;
}

// The largest difference between the box's correction and the block's, relative to the largest
// correction of the block.
double maxDiff(const Box& box, stkblock::Block& blk, i32 n) {
  const hc::UskGrid& g = box.c.ugrid.grid;
  double diff = 0, big = 0;
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const auto [ix, iy] = column(g, cell, n);
    const double s = blk.L.FCOR(ix, iy, 1);
    big = std::max(big, std::abs(s));
    diff = std::max(diff, std::abs(box.x[box.idx(cell)] - s));
  }
  return diff / big;
}

void BM_OverStructured(benchmark::State& state, i32 n) {
  Box box(n, false);
  stkblock::Block blk({n, n, 1});
  BoxRun ur(box);
  stkblock::FixedRun sr(blk);
  std::vector<double> ratios;
  double uTotal = 0, sTotal = 0;
  for (auto _ : state) {
    const double u = ur.iteration(box);
    const double s = iteration(sr, blk);
    uTotal += u;
    sTotal += s;
    ratios.push_back(u / s);
    state.SetIterationTime(u);
  }
  std::ranges::sort(ratios);
  const double cells = static_cast<double>(n) * n * static_cast<double>(state.iterations());
  state.counters["uskNsPerCell"] = 1e9 * uTotal / cells;
  state.counters["stkNsPerCell"] = 1e9 * sTotal / cells;
  state.counters["ratio"] = ratios[ratios.size() / 2];
  state.counters["ratioLo"] = ratios.front();
  state.counters["ratioHi"] = ratios.back();
  state.counters["maxDiff"] = maxDiff(box, blk, n);
}

void BM_Refined(benchmark::State& state, i32 n) {
  Box box(n, true);
  BoxRun ur(box);
  double total = 0;
  for (auto _ : state) {
    const double u = ur.iteration(box);
    total += u;
    state.SetIterationTime(u);
  }
  state.counters["uskNsPerCell"] =
      1e9 * total / static_cast<double>(box.x.size()) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(BM_OverStructured, 2D_128, 128)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);
BENCHMARK_CAPTURE(BM_OverStructured, 2D_256, 256)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);
BENCHMARK_CAPTURE(BM_OverStructured, 2D_250, 250)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);
BENCHMARK_CAPTURE(BM_OverStructured, 2D_512, 512)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);
BENCHMARK_CAPTURE(BM_Refined, 2D_256, 256)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);

}  // namespace

BENCHMARK_MAIN();
