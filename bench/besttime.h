// The best wall time of several runs of a piece of work, the figure the benchmarks compare.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace benchtime {

// The shortest of `runs` runs of f, in seconds.
inline double best(int runs, const std::function<void()>& f) {
  double t = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return t;
}

}  // namespace benchtime
