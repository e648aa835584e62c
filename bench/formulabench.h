// The fields, formulas and their hand-written C++ twins that the formula benchmarks share
// (bytecode_bench, myform_bench): 10^6 cells of 3-D fields and formulas of about 5, 20 and 60
// tokens, compiled and loaded as the solver loads a formula.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ftools/atByteCode.h"
#include "ftools/atCalc.h"

namespace formulabench {

constexpr int kN = 100;  // 100^3 = 10^6 cells
constexpr std::size_t kCells = std::size_t{kN} * kN * kN;

struct Fields {
  std::vector<float> a, b, c, out;
  std::vector<double> d;
  Fields() : a(kCells), b(kCells), c(kCells), out(kCells), d(kCells) {
    for (std::size_t k = 0; k < kCells; ++k) {
      a[k] = 0.5f + static_cast<float>(k % 97) * 0.01f;
      b[k] = 1.0f + static_cast<float>(k % 89) * 0.02f;
      c[k] = 2.0f - static_cast<float>(k % 83) * 0.015f;
      d[k] = 300.0 + static_cast<double>(k % 71);
    }
  }
};

inline Fields& fields() {
  static Fields f;
  return f;
}

// Formulas of about 5, 20 and 60 tokens (postfix records).
const char* const kF5 = "A*B+C";
const char* const kF20 = "A*B+C*(A-B)/(1+C*C)+SQRT(ABS(A))";
const char* const kF60 =
    "(A*B+C*(A-B)/(1+C*C)+SQRT(ABS(A)))*EXP(-A/D*100)+MAX(A,B)*MIN(B,C)-"
    "2.5*A^2+SIN(B)*COS(C)+TANH(A-C)+LOG(1+A*A)+GT(A,B)*3+(A+B+C)/3";

inline float f5(const Fields& f, std::size_t i) {
  return f.a[i] * f.b[i] + f.c[i];
}
inline float f20(const Fields& f, std::size_t i) {
  const float a = f.a[i], b = f.b[i], c = f.c[i];
  return a * b + c * (a - b) / (1.0f + c * c) + std::sqrt(std::fabs(a));
}
inline float f60(const Fields& f, std::size_t i) {
  const float a = f.a[i], b = f.b[i], c = f.c[i], d = static_cast<float>(f.d[i]);
  float t = a * b + c * (a - b) / (1.0f + c * c) + std::sqrt(std::fabs(a));
  t = t * std::exp((0.0f - a) / d * 100.0f);
  t = t + std::max(a, b) * std::min(b, c);
  t = t - 2.5f * static_cast<float>(std::pow(static_cast<double>(a), 2.0));
  t = t + std::sin(b) * std::cos(c);
  const float e = std::exp(2.0f * (a - c));
  t = t + (e - 1.0f) / (e + 1.0f);
  t = t + std::log(1.0f + a * a);
  t = t + (a > b ? 1.0f : 0.0f) * 3.0f;
  return t + (a + b + c) / 3.0f;
}

struct Calculator {
  ft::BcState st;
  ft::TByteCode prog;
  int records = 0;
  explicit Calculator(const char* formula) {
    Fields& f = fields();
    ft::bcinit(st);
    const std::array<std::int64_t, 3> lo{1, 1, 1}, n{kN, kN, kN};
    ft::bcaddfield3d(st, "A", {f.a.data(), lo, n}, 0);
    ft::bcaddfield3d(st, "B", {f.b.data(), lo, n}, 0);
    ft::bcaddfield3d(st, "C", {f.c.data(), lo, n}, 0);
    ft::bcaddfield3d8(st, "D", {f.d.data(), lo, n}, 0);
    ft::CalcState cs;
    std::vector<std::string> recs;
    int code = ft::atCalcCompile(cs, formula, recs);
    if (code == 0) code = ft::bcload(st, recs, prog, 1);
    if (code == 0) code = ft::bccheck(prog);
    if (code == 0) code = ft::bcfold(st, prog);
    if (code != 0) std::fprintf(stderr, "%s: code %d\n", formula, code);
    records = prog.count;
  }
};

// The time per cell as a counter of the benchmark.
inline void perCell(benchmark::State& state) {
  state.counters["ns/cell"] =
      benchmark::Counter(static_cast<double>(kCells) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The formula run by bcrun cell by cell.
inline void byteCode(benchmark::State& state, const char* formula) {
  Calculator calc(formula);
  Fields& f = fields();
  for (auto _ : state) {
    std::size_t idx = 0;
    for (int k = 1; k <= kN; ++k)
      for (int j = 1; j <= kN; ++j)
        for (int i = 1; i <= kN; ++i) {
          float r;
          ft::bcrun(calc.st, i, j, k, calc.prog, r);
          f.out[idx++] = r;
        }
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  state.counters["commands"] = calc.records;
  perCell(state);
}

// The formula's hand-written twin.
template <float (*F)(const Fields&, std::size_t)>
void handWritten(benchmark::State& state) {
  Fields& f = fields();
  for (auto _ : state) {
    for (std::size_t idx = 0; idx < kCells; ++idx) f.out[idx] = F(f, idx);
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  perCell(state);
}

// Keeps the time of each run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ns[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e6 / static_cast<double>(kCells);
    ConsoleReporter::ReportRuns(runs);
  }
};

// The formula the calculator gives at cell (7, 3, 2) against its hand-written twin: a mismatch
// is reported.
inline void checkTwins() {
  for (auto [formula, fn] : {std::pair{kF5, &f5}, std::pair{kF20, &f20}, std::pair{kF60, &f60}}) {
    Calculator calc(formula);
    const Fields& f = fields();
    float r = 0;
    ft::bcrun(calc.st, 7, 3, 2, calc.prog, r);
    const float h = fn(f, 6 + 2 * kN + 1 * kN * kN);
    if (std::fabs(r - h) > 1e-5f * std::fabs(h) + 1e-6f)
      std::fprintf(stderr, "mismatch for %s: %g vs %g\n", formula, r, h);
  }
}

// The start of a formula benchmark's main: the benchmark library's options (false on one it
// does not know) and the check of the hand-written twins.
inline bool start(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
  checkTwins();
  return true;
}

}  // namespace formulabench
