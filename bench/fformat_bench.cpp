// Speed of formatted text: writing and reading the value fields the listings and tables use.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "ftools/fformat.h"

namespace {

// Formats and arguments are built ahead of the timed loops, so the passes measure conversion
// alone. The writers with a format clear and refill one string, which keeps its capacity, and
// DoNotOptimize stops the compiler from dropping the unused results.
void BM_WriteG(benchmark::State& st) {
  ft::FFormat f("(1Pg13.6)");
  double v = 0.123456789;
  std::string out;
  for (auto _ : st) {
    out.clear();
    const ft::FArg a[] = {v};
    ft::fwrite_append(out, f, a);
    benchmark::DoNotOptimize(out.data());
    // The digits change each pass; after about 159,000 passes the value exceeds 10^6, where G13.6
    // turns from fixed to exponent form.
    v *= 1.0001;
  }
}
BENCHMARK(BM_WriteG);

void BM_WriteLineOf6E(benchmark::State& st) {
  ft::FFormat f("(6E13.6)");
  std::array<ft::FArg, 6> a{1.5, -2.25e-7, 3.0e12, 4.0, 5.5, 6.25};
  std::string out;
  for (auto _ : st) {
    out.clear();
    ft::fwrite_append(out, f, a);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WriteLineOf6E);

void BM_WriteI10Records(benchmark::State& st) {
  // The 64 values outnumber the 8 edit descriptors, so the format is reused for eight records a
  // pass.
  ft::FFormat f("(8I10)");
  std::array<ft::FArg, 64> a;
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int64_t>(i * 12345);
  std::string out;
  for (auto _ : st) {
    out.clear();
    ft::fwrite_append(out, f, a);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts integers, 64 a pass, not passes.
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_WriteI10Records);

void BM_ListWrite(benchmark::State& st) {
  std::array<ft::FArg, 4> a{std::int64_t{42}, 1.5f, 2.5, "text"};
  for (auto _ : st) benchmark::DoNotOptimize(ft::listwrite(a));
}
BENCHMARK(BM_ListWrite);

void BM_ReadF(benchmark::State& st) {
  ft::FFormat f("(3f13.6)");
  std::string line = "     1.500000  -2.250000e-7         1500";
  double x = 0, y = 0, z = 0;
  const ft::FRef r[] = {&x, &y, &z};
  for (auto _ : st) {
    std::span<const std::string> one(&line, 1);
    // Made anew each pass so that every read starts at the line's beginning.
    ft::LinesSource src(one);
    benchmark::DoNotOptimize(ft::fread(f, src, r));
  }
}
BENCHMARK(BM_ReadF);

void BM_ListRead(benchmark::State& st) {
  std::int32_t i = 0;
  double x = 0, y = 0;
  float z = 0;
  const ft::FRef r[] = {&i, &x, &y, &z};
  // Three tokens fill four items: 12, then 1500 from the D exponent, then 0.25 twice from the
  // repeat count.
  for (auto _ : st) benchmark::DoNotOptimize(ft::listread("12, 1.5D3 2*0.25", r));
}
BENCHMARK(BM_ListRead);

}  // namespace

BENCHMARK_MAIN();
