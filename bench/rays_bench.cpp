// The rays of the unstructured grid through a closed surface of about 10^5 triangles on a
// lattice of 128 x 128 lines per direction: every triangle tested for every line, against the
// triangles sorted once per direction into one bin per line. Before the timings the two ray
// tables are compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/usbody.h"
#include "compile/cousRAY.h"

namespace {

constexpr std::int32_t kLines = 128;

// The domain [0, 1]^3 of kLines base cells along each axis and one Flow 3DBody patch, the
// bumpy surface fitted into [0.1, 0.9]^3, its box of fine indices prepared.
struct Case {
  co::CoDiag d;
  co::CousGridKeys keys;
  co::CousBaseGrid g;
  co::CoPatches p;
  Case() {
    keys.MaxLevel = 0;
    bench::unitbox(d, keys, kLines, g);
    co::CoPatch b = bench::bodypatch(co::CoPatchType::Flow, 0.1f, 0.8f, 225, 224);
    b.MatF = 1;
    p.table = {b};
    co::CousLevelZones zones;
    co::cousReadLevelZones(d, {}, keys, g, p, zones);
  }
  void cast(co::CousRays& r) { co::cousCastRays(d, keys, g, p, 0, "", r); }
};

Case& thecase() {
  static Case c;
  return c;
}

void BM_Rays(benchmark::State& st) {
  Case& c = thecase();
  co::CousRays r;
  r.BinTriangles = st.range(0) == 1;
  for (auto _ : st) {
    c.cast(r);
    benchmark::DoNotOptimize(r.rayz(64, 64).NoCross);
  }
  st.counters["triangles"] = static_cast<double>(c.p.table[0].Triangles.size());
}
// argument: 0 every triangle per line / 1 bins
BENCHMARK(BM_Rays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // the two searches must give the same rays: points, types, patches and stretches
  Case& c = thecase();
  co::CousRays plain, binned;
  plain.BinTriangles = false;
  c.cast(plain);
  c.cast(binned);
  long lines = 0, crossings = 0;
  bool same = true;
  for (int dir = 0; dir < 3; ++dir) {
    const co::CousRayTable& a = co::cousRayFamily(plain, dir);
    const co::CousRayTable& b = co::cousRayFamily(binned, dir);
    for (int j = 1; j <= a.n2(); ++j)
      for (int i = 1; i <= a.n1(); ++i) {
        const co::RayCrossings& x = a(i, j);
        const co::RayCrossings& y = b(i, j);
        same = same && x.NoCross == y.NoCross && x.CrossPoints == y.CrossPoints &&
               x.TypeCross == y.TypeCross && x.CrossObjID == y.CrossObjID &&
               x.PRPS_Before == y.PRPS_Before && x.ObjID_Before == y.ObjID_Before;
        if (x.NoCross > 0) {
          ++lines;
          crossings += x.NoCross;
        }
      }
  }
  std::printf(
      "%d^2 lines per direction, %zu triangles: %ld lines crossed, %ld crossings, rays %s\n",
      kLines, c.p.table[0].Triangles.size(), lines, crossings, same ? "equal" : "DIFFER");
  if (!same) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
