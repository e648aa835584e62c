// Closed surfaces for the body tests: the box [a, b]^3 as twelve triangles and an icosphere,
// wound so that their normals point out, and any list of triangles as an STL file.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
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

// An icosphere: the icosahedron with every triangle split into four `levels` times, the
// vertices pushed onto the sphere, wound outwards.
inline std::vector<Facet> icosphere(ft::Vec3 c, float R, int levels) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<std::array<double, 3>> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                          {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                          {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  const auto unit = [](std::array<double, 3> p) {
    const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return std::array<double, 3>{p[0] / n, p[1] / n, p[2] / n};
  };
  for (auto& p : v) p = unit(p);
  for (int l = 0; l < levels; ++l) {
    std::map<std::pair<int, int>, int> mid;
    const auto middle = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      const auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      v.push_back(unit({v[a][0] + v[b][0], v[a][1] + v[b][1], v[a][2] + v[b][2]}));
      return mid[key] = static_cast<int>(v.size()) - 1;
    };
    std::vector<std::array<int, 3>> g;
    for (const auto& x : f) {
      const int a = middle(x[0], x[1]), b = middle(x[1], x[2]), d = middle(x[2], x[0]);
      g.insert(g.end(), {{x[0], a, d}, {x[1], b, a}, {x[2], d, b}, {a, b, d}});
    }
    f = std::move(g);
  }
  std::vector<Facet> tri;
  for (const auto& x : f) {
    Facet q;
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t i = 0; i < 3; ++i)
        q[k][i] = static_cast<float>(c[i] + R * v[static_cast<std::size_t>(x[k])][i]);
    tri.push_back(q);
  }
  return tri;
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
