// Closed surfaces for the body tests: the box [a, b]^3 as twelve triangles in a binary STL
// file, wound so that their normals point out, and any list of triangles as an STL file.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ftools/AtSTL.h"
#include "ftools/atVector.h"

namespace cbtest {

using Facet = std::array<ft::Vec3, 3>;

// The twelve triangles of the box [a, b]^3: per face (-Z, +Z, -Y, +Y, -X, +X) the quadrilateral
// (q0, q1, q2, q3) as (q0, q1, q2) and (q0, q2, q3).
inline std::vector<Facet> boxtriangles(float a, float b) {
  const ft::Vec3 c[8] = {{a, a, a}, {b, a, a}, {b, b, a}, {a, b, a},
                         {a, a, b}, {b, a, b}, {b, b, b}, {a, b, b}};
  const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                       {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  std::vector<Facet> t;
  for (const auto& f : q) {
    t.push_back({c[f[0]], c[f[1]], c[f[2]]});
    t.push_back({c[f[0]], c[f[2]], c[f[3]]});
  }
  return t;
}

inline void writestl(const std::string& path, const std::vector<Facet>& tri, bool binary = false) {
  ft::AtSTLSave st;
  ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "box", static_cast<int>(tri.size()), binary));
  for (const Facet& f : tri) ft::atAddTriSTL(st, f[0].data(), f[1].data(), f[2].data());
  ASSERT_TRUE(ft::atCloseSaveSTL(st));
}

inline void writeboxstl(const std::string& path, float a, float b) {
  writestl(path, boxtriangles(a, b), false);
}

}  // namespace cbtest
