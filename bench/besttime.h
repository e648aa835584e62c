// The best wall time of several runs of a piece of work, the figure the benchmarks compare.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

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

// Processor time of the process (user and system) taken by f: the machine's other work does
// not count.
inline double cpuseconds(const std::function<void()>& f) {
  timespec t0{}, t1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
  f();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
  return static_cast<double>(t1.tv_sec - t0.tv_sec) +
         1e-9 * static_cast<double>(t1.tv_nsec - t0.tv_nsec);
}

// The best processor times of a and b over the runs, taken in turn so that both see the same
// machine.
inline std::pair<double, double> bestcpu(int runs, const std::function<void()>& a,
                                         const std::function<void()>& b) {
  double ta = 1e300, tb = 1e300;
  for (int r = 0; r < runs; ++r) {
    ta = std::min(ta, cpuseconds(a));
    tb = std::min(tb, cpuseconds(b));
  }
  return {ta, tb};
}

}  // namespace benchtime
