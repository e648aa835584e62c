// What the benchmarks that time a routine against a hand-written loop doing the same arithmetic
// share: the thread's CPU time, the gap between the values both form, and the interleaved ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <span>
#include <vector>

namespace bench {

inline double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Runs routine, keeps a copy of the arrays it formed, runs hand and returns the largest relative
// difference between the copy and what hand formed in the same arrays: 0 when both agree.
template <class Routine, class Hand>
double valueGap(const std::vector<std::span<const double>>& arrays, Routine routine, Hand hand) {
  routine();
  std::vector<std::vector<double>> formed;
  for (const std::span<const double> a : arrays) formed.emplace_back(a.begin(), a.end());
  hand();
  double gap = 0;
  for (std::size_t k = 0; k < arrays.size(); ++k) {
    for (std::size_t i = 0; i < arrays[k].size(); ++i) {
      const double x = formed[k][i], y = arrays[k][i];
      if (x != y) gap = std::max(gap, std::abs(x - y) / std::max(std::abs(x), std::abs(y)));
    }
  }
  return gap;
}

// Both in turn within each iteration, so that a machine shared with other work slows them
// alike: the counter ratio is the CPU time of routine over that of hand; gap is valueGap's.
template <class Routine, class Hand>
void ratioOverHand(benchmark::State& st, double gap, Routine routine, Hand hand) {
  double mine = 0, theirs = 0;
  for (auto _ : st) {
    const double t0 = threadMs();
    routine();
    benchmark::ClobberMemory();
    const double t1 = threadMs();
    hand();
    mine += t1 - t0;
    theirs += threadMs() - t1;
  }
  st.counters["ratio"] = theirs > 0 ? mine / theirs : 0.0;
  st.counters["gap"] = gap;
}

}  // namespace bench
