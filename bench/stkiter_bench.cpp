// Speed of the structured face iterator: the X faces of 100^3 calculated CVs, each flow face
// giving its conductance to the two CVs beside it (Aw of the high CV, Ae of the low one), once
// through stkForEachFace with a lambda that reads the current indices, once as a hand-written
// triple loop over the raw arrays doing the same work. Goal: the iterator within 1.1 times the
// hand-written loop.
#include <benchmark/benchmark.h>

#include "core/acContext.h"
#include "core/stkAccess.h"
#include "core/stkGrid.h"
#include "core/stkIter.h"

namespace {

constexpr std::int32_t kN = 102;  // 100 calculated CVs and two boundary CVs per direction

struct Setup {
  hc::HcContext c;
  hc::StkGridState s;
  cf::Array3<double> Aw, Ae;
  Setup() {
    cf::KidMain& m = c.cas.Main;
    m.NX = m.NY = m.NZ = kN;
    m.NoFMat = 1;
    hc::stkSetSerialRanges(c);
    hc::stkAllocGrid(c, s);
    for (cf::Array1<float>* a : {&s.g.dx, &s.g.dy, &s.g.dz})
      for (float& v : a->span()) v = 0.01f;
    for (cf::Array1<float>* a : {&s.g.x, &s.g.y, &s.g.z})
      for (std::int32_t i = 1; i <= kN; ++i) (*a)(i) = 0.01f * static_cast<float>(i);
    for (auto& v : s.g.MatF.span()) v = 1;
    s.g.MatF(50, 50, 50) = 0;
    hc::stkCalcGeometry(s, c.cas.Patches);
    Aw = cf::Array3<double>({1, 1, 1}, {kN, kN, kN});
    Ae = cf::Array3<double>({1, 1, 1}, {kN, kN, kN});
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_FacesIterator(benchmark::State& st) {
  Setup& b = setup();
  const hc::StkGridState& s = b.s;
  hc::AcCurrent& cur = b.c.cur;
  const float* area = s.areaw.span().data();
  const float* x = s.g.x.span().data();
  double* aw = b.Aw.span().data();
  double* ae = b.Ae.span().data();
  for (auto _ : st) {
    hc::stkForEachFace(s, cur, 1, hc::kMapFlow, [&](int flag) {
      if (flag == 0) return;
      const std::ptrdiff_t p = hc::stkCurHeld(s, cur);
      const double d = area[p] / (x[cur.ix - 1] - x[cur.ix - 2]);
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
