// The rays of the unstructured grid through a closed surface of about 10^5 triangles on a
// lattice of 128 x 128 lines per direction: every triangle tested for every line, against the
// triangles sorted once per direction into one bin per line. Before the timings the two ray
// tables are compared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "compile/cousRAY.h"

namespace {

constexpr std::int32_t kLines = 128;

// A bumpy closed surface about (0.5, 0.5, 0.5) of radius about 0.35 in nt rings and np
// sectors: two fans at the poles, two triangles per quadrilateral between them, wound outwards.
std::vector<co::CoTriangle> bumpysurface(int nt, int np) {
  const auto at = [&](int i, int j) {
    const double t = std::numbers::pi * i / nt, p = 2 * std::numbers::pi * j / np;
    const double r = 0.35 * (1 + 0.1 * std::sin(5 * t) * std::cos(4 * p));
    return ft::Vec3{static_cast<float>(0.5013 + r * std::sin(t) * std::cos(p)),
                    static_cast<float>(0.4987 + r * std::sin(t) * std::sin(p)),
                    static_cast<float>(0.5021 + r * std::cos(t))};
  };
  std::vector<co::CoTriangle> tri;
  const auto add = [&](ft::Vec3 a, ft::Vec3 b, ft::Vec3 c) {
    co::CoTriangle x;
    x.p1 = a;
    x.p2 = b;
    x.p3 = c;
    tri.push_back(x);
  };
  for (int j = 0; j < np; ++j) {
    add(at(0, j), at(1, j), at(1, j + 1));
    for (int i = 1; i < nt - 1; ++i) {
      add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
    add(at(nt - 1, j), at(nt, j), at(nt - 1, j + 1));
  }
  return tri;
}

// The domain [0, 1]^3 of kLines base cells along each axis and one Flow 3DBody patch, its
// box of fine indices prepared.
struct Case {
  co::CoDiag d;
  co::CousGridKeys keys;
  co::CousBaseGrid g;
  co::CoPatches p;
  Case() {
    keys.MaxLevel = 0;
    for (co::CoAxisZones* z : {&g.zoneX, &g.zoneY, &g.zoneZ}) {
      co::CoGridZone zn;
      zn.length = 1;
      zn.cells = kLines;
      zn.param = 1;
      zn.kind = co::kZoneGeometric;
      z->zones.push_back(zn);
    }
    g.NXb = g.NYb = g.NZb = kLines;
    co::cousCreateBaseGrid(d, keys, false, g);
    co::CoPatch b;
    b.Name = "body";
    b.Type = co::CoPatchType::Flow;
    b.Shape = co::CoPatchShape::Body3D;
    b.MatF = 1;
    co::coSetPatchBox(b, 0.1f, 0.8f, 0.1f, 0.8f, 0.1f, 0.8f);
    b.Triangles = bumpysurface(225, 224);
    co::coFitSurface(b.Triangles, {{0.1f, 0.1f, 0.1f}, {0.8f, 0.8f, 0.8f}, false}, b.Volume,
                     b.Area);
    b.NoElement = static_cast<std::int32_t>(b.Triangles.size());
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
  for (int dir = 1; dir <= 3; ++dir) {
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
