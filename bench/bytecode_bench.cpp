// Per-cell evaluation of user formulas: bcrun over 10^6 cells of 3-D fields, against the same
// formula written in C++. Prints the time per cell of each and their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/formulabench.h"
#include "ftools/atByteCode.h"

namespace {

using namespace formulabench;

BENCHMARK_CAPTURE(byteCode, f05, kF5)->Unit(benchmark::kMillisecond);
BENCHMARK(handWritten<f5>)->Name("handWritten/f05")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(byteCode, f20, kF20)->Unit(benchmark::kMillisecond);
BENCHMARK(handWritten<f20>)->Name("handWritten/f20")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(byteCode, f60, kF60)->Unit(benchmark::kMillisecond);
BENCHMARK(handWritten<f60>)->Name("handWritten/f60")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!start(&argc, argv)) return 1;
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  for (const char* f : {"f05", "f20", "f60"}) {
    const std::string b = std::string("byteCode/") + f, h = std::string("handWritten/") + f;
    if (rep.ns.count(b) && rep.ns.count(h) && rep.ns[h] > 0)
      std::printf("%s: bcrun %.2f ns/cell, C++ %.2f ns/cell, ratio %.2f\n", f, rep.ns[b], rep.ns[h],
                  rep.ns[b] / rep.ns[h]);
  }
  benchmark::Shutdown();
  return 0;
}
