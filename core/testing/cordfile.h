// Cell order files for the tests of the unstructured saves and restarts: a permutation of the
// cells standing for the compiler's first numbering, and the .cord that carries it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "casefile/cord.h"
#include "os/atOS.h"

namespace usktest {

// A permutation of 1..n by a stride that has no divisor in common with n.
inline std::vector<std::int32_t> shuffled(std::int32_t n, std::int32_t stride) {
  std::vector<std::int32_t> p(static_cast<std::size_t>(n));
  for (std::int32_t k = 0; k < n; ++k) p[static_cast<std::size_t>(k)] = (k * stride) % n + 1;
  return p;
}

// A cell order file (replacing one of the name) whose second map is old (the compiler's first
// number of each cell) and its first map the inverse.
inline void writeCord(const std::string& name, const std::vector<std::int32_t>& old) {
  std::vector<std::int64_t> New(old.size()), Old(old.begin(), old.end());
  for (std::size_t k = 0; k < old.size(); ++k)
    New[static_cast<std::size_t>(old[k] - 1)] = static_cast<std::int64_t>(k + 1);
  std::filesystem::remove(name);
  os::Unit u;
  ASSERT_TRUE(os::open_binary_file(u, name, true));
  ASSERT_TRUE(cf::writeCord(u, New, Old));
}

// The number under numbering b of the cell that has number p under numbering a (each the
// second map of its cell order file).
inline std::int32_t renumbered(const std::vector<std::int32_t>& a,
                               const std::vector<std::int32_t>& b, std::int32_t p) {
  const std::int32_t raw = a[static_cast<std::size_t>(p - 1)];
  return static_cast<std::int32_t>(std::find(b.begin(), b.end(), raw) - b.begin()) + 1;
}

}  // namespace usktest
