// Speed of the structured face iterator: the X faces of 100^3 calculated CVs, each flow face
// giving its conductance to the two CVs beside it (Aw of the high CV, Ae of the low one), once
// through stkForEachFace with a lambda that takes the position, once as a hand-written
// triple loop over the raw arrays doing the same work. Goal: the iterator within 1.1 times the
// hand-written loop.
#include <benchmark/benchmark.h>

#include "bench/stkbench.h"
#include "core/base/acContext.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"

namespace {

using stkbench::kN;

struct Setup : stkbench::Block {
  cf::Array3<double> Aw = array<double>(), Ae = array<double>();
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_FacesIterator(benchmark::State& st) {
  Setup& b = setup();
  const hc::StkGridState& s = b.s;
  const float* area = s.areaw.span().data();
  const float* x = s.g.x.span().data();
  double* aw = b.Aw.span().data();
  double* ae = b.Ae.span().data();
  for (auto _ : st) {
    hc::stkForEachFace(s, hc::Axis::X, hc::kMapFlow, [&](const hc::CvPos& q, hc::FaceKind kind) {
      if (kind == hc::FaceKind::Cut) return;
      const std::ptrdiff_t p = q.p;
      const double d = area[p] / (x[q.ix - 1] - x[q.ix - 2]);
      aw[p] = d;
      ae[p - 1] = d;
    });
    benchmark::DoNotOptimize(aw);
    benchmark::ClobberMemory();
  }
}

void BM_FacesHandLoop(benchmark::State& st) {
  Setup& b = setup();
  const hc::StkGridState& s = b.s;
  const std::int32_t* map = s.mapcv.span().data();
  const float* area = s.areaw.span().data();
  const float* x = s.g.x.span().data();
  double* aw = b.Aw.span().data();
  double* ae = b.Ae.span().data();
  const std::ptrdiff_t sy = kN, sz = std::ptrdiff_t{kN} * kN;
  for (auto _ : st) {
    for (std::int32_t k = s.R[2].ISF; k <= s.R[2].ISL; ++k)
      for (std::int32_t j = s.R[1].ISF; j <= s.R[1].ISL; ++j) {
        const std::ptrdiff_t row = (k - 1) * sz + (j - 1) * sy - 1;
        for (std::int32_t i = s.R[0].ISF; i <= s.R[0].IPL; ++i) {
          const std::ptrdiff_t p = row + i;
          if ((map[p] & hc::kMapFlow) == 0 || (map[p - 1] & hc::kMapFlow) == 0) continue;
          const double d = area[p] / (x[i - 1] - x[i - 2]);
          aw[p] = d;
          ae[p - 1] = d;
        }
      }
    benchmark::DoNotOptimize(aw);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_FacesIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacesHandLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
