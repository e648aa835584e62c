// Speed of the unstructured sources and conditions against hand-written loops adding the same
// terms on the raw arrays, on 10^6 cells of a uniform box with a flow scalar T (Phase 4) whose
// cells have a porosity. Goal: each routine within 1.5 times its hand loop.
//
// - Sources: uskAddSources of one zone-0 source with a constant linear Coef and Value, which
//   adds Sp = Coef·Porous·V to Ap and Sp·(Value − φ) to Rp of every own cell.
//
// A case is a routine, the hand loop of the same terms and the arrays both form (their counter
// gap checks that both form the same values); a new case adds its three and its BENCHMARKs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "bench/handloop.h"
#include "bench/uskbox.h"
#include "core/base/acContext.h"
#include "core/case/acVariant.h"
#include "core/equation/acFields.h"
#include "core/equation/uskSrc.h"
#include "core/equation/uskWork.h"
#include "core/minigrid/mgUnstruct.h"

namespace {

using i32 = std::int32_t;
constexpr i32 kN = 100;
constexpr float kCoef = 2.0f, kValue = 7.0f;

// The box with T, its field, the porosity and the flow set of the work arrays.
struct Setup {
  hc::HcContext c;
  Setup() {
    bench::uskBenchBox(c, kN);
    const hc::UskRanges& r = c.uskr;
    hc::AcFields& f = c.fields;
    hc::AcUskModelArrays& m = c.marr.u;
    hc::uskAllocArray(c, f.reg, "Porous", m.Porous, r.IpCVF, r.IpCVL, 1, 1, 5014);
    const hc::UskGrid& g = c.ugrid.grid;
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const hc::UskVec3& x = g.cells(k).Centre;
      f.usF8(k, 1) = std::sin(6.0 * x[0]) * std::cos(4.0 * x[1]) + x[2];
      m.Porous(k, 1) = 0.5f + 0.25f * x[1];
    }
    hc::TPhiInfo& p = bench::uskBenchVariable(c, 4);
    hc::AcCase& k = c.cas;
    hc::TSourceEntry e;
    e.IPATCH = 0;
    e.IPHI = 1;
    hc::acInitVariant(e.Coef, kCoef);
    hc::acInitVariant(e.Value, kValue);
    k.VSource.e = {e};
    k.Main.NoSource = 1;
    k.DH_SRC.e.assign(1, {});
    hc::uskSetPhaseCellList(c.ugrid, p.Phase);
    hc::uskSetPhaseFaceList(c.ugrid, p.Phase);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// ---- sources -----------------------------------------------------------------------------------

void sources(Setup& b) {
  hc::uskAddSources(b.c);
  benchmark::DoNotOptimize(b.c.uskWork.G.clRp.data());
  benchmark::ClobberMemory();
}

void sourcesHand(Setup& b) {
  hc::HcContext& c = b.c;
  const hc::UskGrid& g = c.ugrid.grid;
  hc::UskWorkArrays& w = c.uskWork;
  const i32 lo = g.IpCVF;
  double* AP = w.G.clAp.data() - lo;
  double* RP = w.G.clRp.data() - lo;
  const float* por = c.marr.u.Porous.data() - lo;
  const double* phi = c.fields.usF8.data() - lo;
  double term = c.res.CurRefTotRes;
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    const double Sp = kCoef * (double{por[k]} * g.cells(k).Volume);
    const double add = Sp * (kValue - phi[k]);
    AP[k] += Sp;
    RP[k] += add;
    term += std::abs(add);
  }
  c.res.CurRefTotRes = term;
  benchmark::DoNotOptimize(RP);
  benchmark::ClobberMemory();
}

std::vector<std::span<const double>> sourceArrays(Setup& b) {
  hc::UskWorkArrays& w = b.c.uskWork;
  return {w.G.clAp.span(), w.G.clRp.span()};
}

// The arrays the sources add to, cleared, so that the routine and the hand loop form the same
// values.
void zeroSources(Setup& b) {
  hc::UskWorkArrays& w = b.c.uskWork;
  for (cf::Array<double, 2>* t : {&w.G.clAp, &w.G.clRp})
    std::fill(t->span().begin(), t->span().end(), 0.0);
  b.c.res.CurRefTotRes = 0;
}

void BM_UskAddSources(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) sources(b);
}

void BM_SourcesHandLoop(benchmark::State& st) {
  Setup& b = setup();
  for (auto _ : st) sourcesHand(b);
}

// The CPU time of uskAddSources over that of its hand loop, both run in turn.
void BM_SourcesOverHand(benchmark::State& st) {
  Setup& b = setup();
  const double gap = bench::valueGap(
      sourceArrays(b),
      [&] {
        zeroSources(b);
        sources(b);
      },
      [&] {
        zeroSources(b);
        sourcesHand(b);
      });
  bench::ratioOverHand(
      st, gap, [&] { sources(b); }, [&] { sourcesHand(b); });
}

BENCHMARK(BM_UskAddSources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourcesHandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourcesOverHand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
