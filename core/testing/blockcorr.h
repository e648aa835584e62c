// The oracle of the block correction's tests: the dense solution of a stretch of its plane
// system.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/case/uskBlockCorState.h"
#include "les/tests/gaussSolve.h"

namespace blockcorrtest {

// Planes first..last of s solved densely: open (the links beyond the ends dropped) or cyclic
// (the first plane's lower link and the last plane's upper link wrap around).
inline std::vector<double> dense(const hc::UskBlockCorState& s, std::int32_t first,
                                 std::int32_t last, bool cyclic) {
  const std::int32_t n = last - first + 1;
  const std::size_t m = static_cast<std::size_t>(n);
  std::vector<double> A(m * m, 0.0), b(m, 0.0);
  for (std::int32_t r = 0; r < n; ++r) {
    const std::int32_t i = first + r;
    const auto add = [&](std::int32_t col, double v) {
      A[static_cast<std::size_t>(r) * m + static_cast<std::size_t>(col)] += v;
    };
    add(r, s.planes.cap(i));
    b[static_cast<std::size_t>(r)] = s.planes.crp(i);
    if (r + 1 < n || cyclic) add((r + 1) % n, -s.planes.capos(i));
    if (r > 0 || cyclic) add((r + n - 1) % n, -s.planes.caneg(i));
  }
  return lestest::gaussSolve(std::move(A), std::move(b));
}

}  // namespace blockcorrtest
