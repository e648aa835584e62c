// The inside mask of a 3-D body on the structured grid: a closed surface of about 10^5
// triangles on grids of 32^3 and 64^3 cells, its triangles tested for every grid line against
// sorted once into one bin per line. Before the timings the two masks are compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/bumpysurface.h"
#include "compile/costGEO_3D.h"

namespace {

const co::CoPatch& body() {
  static const co::CoPatch p = [] {
    co::CoPatch q;
    q.Shape = co::CoPatchShape::Body3D;
    co::coSetPatchBox(q, 0.2f, 1.6f, 0.2f, 1.6f, 0.2f, 1.6f);
    q.Triangles = bench::bumpysurface(225, 224);
    co::coFitSurface(q.Triangles, {{0.2f, 0.2f, 0.2f}, {1.6f, 1.6f, 1.6f}, false}, q.Volume,
                     q.Area);
    return q;
  }();
  return p;
}

co::CostGrid grid(std::int32_t n) {
  co::CostGrid g;
  for (int d = 0; d < 3; ++d) {
    co::CoAxisZones z;
    co::CoGridZone zn;
    zn.length = 2;
    zn.cells = n;
    zn.param = 1;
    zn.kind = co::kZoneGeometric;
    z.zones.push_back(zn);
    z.total = n;
    co::costSetAxis(g, d, z);
  }
  return g;
}

void BM_BodyMask(benchmark::State& st) {
  const co::CostTriangleSearch search =
      st.range(1) == 0 ? co::CostTriangleSearch::All : co::CostTriangleSearch::Bins;
  co::CostGrid g = grid(static_cast<std::int32_t>(st.range(0)));
  co::CoDiag d;
  for (auto _ : st) {
    co::cost3DBodyMask(d, g, body(), search);
    benchmark::DoNotOptimize(g.cbody3d.span().data());
  }
  st.counters["triangles"] = static_cast<double>(body().Triangles.size());
}
// arguments: cells per axis, 0 every triangle per line / 1 bins
BENCHMARK(BM_BodyMask)
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // the two searches must give the same mask
  for (std::int32_t n : {32, 64}) {
    co::CostGrid g = grid(n);
    co::CoDiag d;
    co::cost3DBodyMask(d, g, body(), co::CostTriangleSearch::All);
    const std::vector<std::int8_t> all(g.cbody3d.span().begin(), g.cbody3d.span().end());
    co::cost3DBodyMask(d, g, body(), co::CostTriangleSearch::Bins);
    const bool same = std::equal(all.begin(), all.end(), g.cbody3d.span().begin());
    std::printf("%d^3 cells, %zu triangles: masks %s\n", n, body().Triangles.size(),
                same ? "equal" : "DIFFER");
    if (!same) return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
