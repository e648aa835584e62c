// A closed surface of many triangles for the benchmarks of the body masks and the rays.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "compile/coGEOInput.h"

namespace bench {

// A bumpy closed surface about the origin in nt rings and np sectors: two fans at the poles,
// two triangles per quadrilateral between them (2 np (nt - 1) triangles); with bump 0 a sphere.
inline std::vector<co::CoTriangle> bumpysurface(int nt, int np, double bump = 0.1) {
  const auto at = [&](int i, int j) {
    const double t = std::numbers::pi * i / nt, p = 2 * std::numbers::pi * j / np;
    const double r = 1 + bump * std::sin(5 * t) * std::cos(4 * p);
    return ft::Vec3{static_cast<float>(r * std::sin(t) * std::cos(p)),
                    static_cast<float>(r * std::sin(t) * std::sin(p)),
                    static_cast<float>(r * std::cos(t))};
  };
  std::vector<co::CoTriangle> tri;
  const auto add = [&](ft::Vec3 a, ft::Vec3 b, ft::Vec3 c) {
    co::CoTriangle x;
    x.p1 = a;
    x.p2 = b;
    x.p3 = c;
    tri.push_back(x);
  };
  for (int j = 0; j < np; ++j) {
    add(at(0, j), at(1, j), at(1, j + 1));
    for (int i = 1; i < nt - 1; ++i) {
      add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
      add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
    add(at(nt - 1, j), at(nt, j), at(nt - 1, j + 1));
  }
  return tri;
}

}  // namespace bench
