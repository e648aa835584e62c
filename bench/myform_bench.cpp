// Block evaluation of user formulas: bcrunblock over 10^6 cells of 3-D fields, the cells handed
// as the lines of X, against bcrun cell by cell and the same formula written in C++ (the densities
// of about 5, 20 and 60 tokens). Prints the time per cell of each and the ratios to C++.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/formulabench.h"
#include "ftools/atByteCode.h"

namespace {

using namespace formulabench;

// Every cell as the lines of X, X fastest.
const std::vector<ft::BcLine>& lines() {
  static const std::vector<ft::BcLine> l = [] {
    std::vector<ft::BcLine> v;
    for (int k = 1; k <= kN; ++k)
      for (int j = 1; j <= kN; ++j) v.push_back({1, j, k, kN});
    return v;
  }();
  return l;
}

void block(benchmark::State& state, const char* formula) {
  Calculator calc(formula);
  Fields& f = fields();
  for (auto _ : state) {
    const ft::BcBlockResult r = ft::bcrunblock(calc.st, calc.prog, lines(), f.out);
    if (r.code != 0) state.SkipWithError("the block run failed");
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  perCell(state);
}

BENCHMARK_CAPTURE(block, f05, kF5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(byteCode, f05, kF5)->Unit(benchmark::kMillisecond);
BENCHMARK(handWritten<f5>)->Name("handWritten/f05")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(block, f20, kF20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(byteCode, f20, kF20)->Unit(benchmark::kMillisecond);
BENCHMARK(handWritten<f20>)->Name("handWritten/f20")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(block, f60, kF60)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(byteCode, f60, kF60)->Unit(benchmark::kMillisecond);
BENCHMARK(handWritten<f60>)->Name("handWritten/f60")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!start(&argc, argv)) return 1;
  // the block run gives the cell-by-cell values
  for (const char* formula : {kF5, kF20, kF60}) {
    Calculator calc(formula);
    std::vector<float> one(kCells), many(kCells);
    std::size_t idx = 0;
    for (int k = 1; k <= kN; ++k)
      for (int j = 1; j <= kN; ++j)
        for (int i = 1; i <= kN; ++i) ft::bcrun(calc.st, i, j, k, calc.prog, one[idx++]);
    ft::bcrunblock(calc.st, calc.prog, lines(), many);
    if (one != many) std::fprintf(stderr, "block differs from bcrun for %s\n", formula);
  }
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const char* f : {"f05", "f20", "f60"}) {
    const std::string b = std::string("block/") + f, c = std::string("byteCode/") + f;
    const std::string h = std::string("handWritten/") + f;
    if (rep.ns.count(b) && rep.ns.count(c) && rep.ns.count(h) && rep.ns[h] > 0)
      std::printf(
          "%s: block %.2f ns/cell (ratio %.2f), bcrun %.2f ns/cell (ratio %.2f), C++ %.2f\n", f,
          rep.ns[b], rep.ns[b] / rep.ns[h], rep.ns[c], rep.ns[c] / rep.ns[h], rep.ns[h]);
  }
  benchmark::Shutdown();
  return 0;
}
