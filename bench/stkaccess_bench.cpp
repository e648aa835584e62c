// Speed of the structured grid's accessors in the assembly's innermost loop: a seven-point
// sweep over 100^3 calculated CVs that reads the flag word, the face areas and the field at
// each CV and its six neighbours, once through the accessors of a CV's position and once on
// the raw arrays with hand-computed strides. Goal: the accessor form within 1.1 times the raw.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/stkbench.h"
#include "core/base/acContext.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"

namespace {

using stkbench::kN;

// Adds the field read and the result written by both sweeps to the shared block. The Block base is
// built first, so its grid and flag words are complete before these arrays are made.
struct Setup : stkbench::Block {
  cf::Array3<double> phi = array<double>(), res = array<double>();
  Setup() {
    double v = 0;
    // Values rise by 0.001 per held CV in storage order, so neighbours differ by 0.001 along x,
    // 0.102 along y and 10.404 along z.
    for (double& p : phi.span()) p = (v += 0.001);
  }
};

// Built on the first call and then shared, so both benchmarks work on the same arrays and neither
// times the set-up, which runs before its loop.
Setup& setup() {
  static Setup s;
  return s;
}

void BM_SevenPointAccessors(benchmark::State& st) {
  Setup& b = setup();
  const hc::StkGridState& s = b.s;
  const std::span<const float> aw = s.areaw.span(), as = s.areas.span(), al = s.areal.span();
  const std::span<const double> phi = b.phi.span();
  const std::span<double> res = b.res.span();
  const std::size_t sy = static_cast<std::size_t>(s.HeldSY);
  const std::size_t sz = static_cast<std::size_t>(s.HeldSZ);
  for (auto _ : st) {
    for (std::int32_t iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
      for (std::int32_t iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
        for (std::int32_t ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
          const hc::CvPos q = hc::stkCvPos(s, ix, iy, iz);
          // A skipped CV keeps whatever res already held.
          if (!hc::stkCurIsFlowCV(s, q)) continue;
          const std::int32_t w = hc::stkCurMap(s, q);
          const std::size_t p = static_cast<std::size_t>(q.p);
          double acc = 0, ap = 0;
          // The comma keeps both updates under the one test, so a neighbour whose bit is clear
          // adds to neither acc nor ap, and its phi is not read.
          if (w & 16) acc += aw[p] * phi[p - 1], ap += aw[p];
          // A face's area is stored at the CV on its high side, so the high face of p is found at
          // p + 1, and likewise at p + sy and p + sz.
          if (w & 32) acc += aw[p + 1] * phi[p + 1], ap += aw[p + 1];
          if (w & 64) acc += as[p] * phi[p - sy], ap += as[p];
          if (w & 128) acc += as[p + sy] * phi[p + sy], ap += as[p + sy];
          if (w & 256) acc += al[p] * phi[p - sz], ap += al[p];
          if (w & 512) acc += al[p + sz] * phi[p + sz], ap += al[p + sz];
          res[p] = ap * phi[p] - acc;
        }
    benchmark::DoNotOptimize(res.data());
    benchmark::ClobberMemory();
  }
}

void BM_SevenPointRaw(benchmark::State& st) {
  Setup& b = setup();
  const hc::StkGridState& s = b.s;
  const std::int32_t* map = s.mapcv.span().data();
  const float* aw = s.areaw.span().data();
  const float* as = s.areas.span().data();
  const float* al = s.areal.span().data();
  const double* phi = b.phi.span().data();
  double* res = b.res.span().data();
  // Constant strides, 102 and 10404, hold only while the arrays cover 1..kN on every axis.
  const std::ptrdiff_t sy = kN, sz = std::ptrdiff_t{kN} * kN;
  for (auto _ : st) {
    for (std::int32_t k = s.R[2].ISF; k <= s.R[2].ISL; ++k)
      for (std::int32_t j = s.R[1].ISF; j <= s.R[1].ISL; ++j) {
        // The final -1 turns the 1-based i into a 0-based offset: CV (2, 2, 2) gives row 10505 and
        // p 10507.
        const std::ptrdiff_t row = (k - 1) * sz + (j - 1) * sy - 1;
        for (std::int32_t i = s.R[0].ISF; i <= s.R[0].ISL; ++i) {
          const std::ptrdiff_t p = row + i;
          const std::int32_t w = map[p];
          // Needs bit 2 set and bit 4 clear: w = 18 is computed, w = 6 is skipped.
          if ((w & 6) != 2) continue;
          double acc = 0, ap = 0;
          if (w & 16) acc += aw[p] * phi[p - 1], ap += aw[p];
          if (w & 32) acc += aw[p + 1] * phi[p + 1], ap += aw[p + 1];
          if (w & 64) acc += as[p] * phi[p - sy], ap += as[p];
          if (w & 128) acc += as[p + sy] * phi[p + sy], ap += as[p + sy];
          if (w & 256) acc += al[p] * phi[p - sz], ap += al[p];
          if (w & 512) acc += al[p + sz] * phi[p + sz], ap += al[p + sz];
          res[p] = ap * phi[p] - acc;
        }
      }
    // Together with the clobber below, this makes the stores to res count as used, so the sweep
    // cannot be dropped.
    benchmark::DoNotOptimize(res);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_SevenPointAccessors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SevenPointRaw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
