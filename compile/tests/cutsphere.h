// The sphere of the cut-grid runs: an icosphere of radius 0.3 about the centre of the unit box,
// its bounding box as the text of a patch box and the volume its triangles enclose.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "compile/tests/stlbox.h"

namespace cbtest {

inline constexpr double kSphereR = 0.3;

struct Sphere {
  std::vector<Facet> stl;
  std::string box;    // the patch box: the surface's own bounding box, so that it fits as it is
  double volume = 0;  // of the surface's triangles
};

// The icosphere of `levels` splits.
inline Sphere sphere(int levels) {
  using V = std::array<double, 3>;
  Sphere s;
  s.stl = icosphere({0.5f, 0.5f, 0.5f}, static_cast<float>(kSphereR), levels);
  V lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  for (const Facet& t : s.stl) {
    for (const ft::Vec3& p : t)
      for (std::size_t i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], double{p[i]});
        hi[i] = std::max(hi[i], double{p[i]});
      }
    const V a{t[0][0], t[0][1], t[0][2]}, b{t[1][0], t[1][1], t[1][2]},
        c{t[2][0], t[2][1], t[2][2]};
    s.volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0])) /
                6;
  }
  char text[200];
  std::snprintf(text, sizeof text, "%.9g, %.9g, %.9g, %.9g, %.9g, %.9g", lo[0], lo[1], lo[2],
                hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  s.box = text;
  return s;
}

}  // namespace cbtest
