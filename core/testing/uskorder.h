// Cell numberings of the unstructured tests: the compiler's cell order file of a numbering and
// the cell a value of one numbering lands on in another.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "os/atOS.h"

namespace uskorder {

using i32 = std::int32_t;

// A cell order file whose second map is old (the compiler's first number of each cell) and its
// first map the inverse.
inline void writeCord(const std::string& name, const std::vector<i32>& old) {
  std::vector<std::int64_t> New(old.size()), Old(old.begin(), old.end());
  for (std::size_t k = 0; k < old.size(); ++k)
    New[static_cast<std::size_t>(old[k] - 1)] = static_cast<std::int64_t>(k + 1);
  std::filesystem::remove(name);
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, name, true));
  ASSERT_TRUE(cf::writeCord(u, New, Old));
}

// A permutation of 1..n by a stride that has no divisor in common with n.
inline std::vector<i32> shuffled(i32 n, i32 stride) {
  std::vector<i32> p(static_cast<std::size_t>(n));
  for (i32 k = 0; k < n; ++k) p[static_cast<std::size_t>(k)] = (k * stride) % n + 1;
  return p;
}

// The number under numbering b of the cell that has number p under numbering a (each the
// second map of its cell order file).
inline i32 renumbered(const std::vector<i32>& a, const std::vector<i32>& b, i32 p) {
  const i32 raw = a[static_cast<std::size_t>(p - 1)];
  return static_cast<i32>(std::find(b.begin(), b.end(), raw) - b.begin()) + 1;
}

}  // namespace uskorder
