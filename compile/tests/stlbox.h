// A closed surface for the body tests: the box [a, b]^3 as twelve triangles in a binary STL
// file, wound so that their normals point out.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ftools/AtSTL.h"
#include "ftools/atVector.h"

namespace cbtest {

inline void writeboxstl(const std::string& path, float a, float b) {
  const ft::Vec3 c[8] = {{a, a, a}, {b, a, a}, {b, b, a}, {a, b, a},
                         {a, a, b}, {b, a, b}, {b, b, b}, {a, b, b}};
  const int q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                       {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  ft::AtSTLSave st;
  ASSERT_TRUE(ft::atOpenSaveSTL(st, path, "box", 12, false));
  for (const auto& f : q) {
    ft::atAddTriSTL(st, c[f[0]].data(), c[f[1]].data(), c[f[2]].data());
    ft::atAddTriSTL(st, c[f[0]].data(), c[f[2]].data(), c[f[3]].data());
  }
  ASSERT_TRUE(ft::atCloseSaveSTL(st));
}

}  // namespace cbtest
