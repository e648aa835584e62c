// Speed of the per-cell geometry of cut hexahedra: volume of a cell and area of its faces from
// the cut code, as the solver's grid set-up computes them for every cut cell.
#include <benchmark/benchmark.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "ftools/atCutHex.h"
#include "ftools/atVector.h"

namespace {

// Coordinates of hexahedron point k (1-20) of the unit cube; edge points at mid-edge.
std::array<float, 3> cubepoint(int k) {
  static constexpr float corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static constexpr int edge[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                      {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  if (k <= 8) return {corner[k - 1][0], corner[k - 1][1], corner[k - 1][2]};
  const float* a = corner[edge[k - 9][0] - 1];
  const float* b = corner[edge[k - 9][1] - 1];
  return {0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]), 0.5f * (a[2] + b[2])};
}

struct Cell {
  int n = 0;
  ft::CutCode code{0, 0};
  std::vector<float> points;
};

Cell makecell(std::initializer_list<int> pts) {
  Cell c;
  for (int p : pts) {
    ft::cutcodeset(c.code, ++c.n, p);
    const auto q = cubepoint(p);
    c.points.insert(c.points.end(), q.begin(), q.end());
  }
  return c;
}

// The cells of the benchmarks: a plain hexahedron, a half cube and a cube with a corner cut.
Cell cell(int which) {
  switch (which) {
    case 0:
      return makecell({1, 2, 3, 4, 5, 6, 7, 8});
    case 1:
      return makecell({1, 2, 3, 4, 17, 18, 19, 20});
    default:
      return makecell({2, 3, 4, 5, 6, 7, 8, 9, 12, 17});
  }
}

void BM_VolCutCell(benchmark::State& st) {
  const Cell c = cell(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    benchmark::DoNotOptimize(c.points.data());
    benchmark::DoNotOptimize(ft::volcutcell(c.n, c.points.data(), c.code));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_VolCutCell)->Arg(0)->Arg(1)->Arg(2);

// All seven face areas of one cell.
void BM_AreaCutFaces(benchmark::State& st) {
  const Cell c = cell(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    benchmark::DoNotOptimize(c.points.data());
    float s = 0.0f;
    for (int f = 1; f <= 7; ++f) s += ft::areacutface(f, c.n, c.points.data(), c.code);
    benchmark::DoNotOptimize(s);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_AreaCutFaces)->Arg(0)->Arg(1)->Arg(2);

void BM_CutHexFaces(benchmark::State& st) {
  const Cell c = cell(static_cast<int>(st.range(0)));
  ft::CutFaces faces;
  for (auto _ : st) {
    ft::cuthexfaces(c.n, c.code, faces);
    benchmark::DoNotOptimize(faces.data());
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_CutHexFaces)->Arg(0)->Arg(1)->Arg(2);

// The plain hexahedron's volume without a code, for comparison.
void BM_VolHexa(benchmark::State& st) {
  const Cell c = cell(0);
  for (auto _ : st) {
    benchmark::DoNotOptimize(c.points.data());
    benchmark::DoNotOptimize(ft::volhexa(c.points.data()));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_VolHexa);

}  // namespace

BENCHMARK_MAIN();
