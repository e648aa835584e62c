// The vector area of a polygon (right-hand rule over its vertex order) and the mean of its
// vertices, for the tests that check faces of the unstructured grid.
#pragma once

#include <array>
#include <vector>

namespace cbtest {

using Point3 = std::array<double, 3>;

inline void polygonvector(const std::vector<Point3>& p, Point3& area, Point3& mean) {
  area = mean = {};
  for (std::size_t k = 0; k < p.size(); ++k) {
    const Point3& a = p[k];
    const Point3& b = p[(k + 1) % p.size()];
    area[0] += 0.5 * (a[1] * b[2] - a[2] * b[1]);
    area[1] += 0.5 * (a[2] * b[0] - a[0] * b[2]);
    area[2] += 0.5 * (a[0] * b[1] - a[1] * b[0]);
    for (std::size_t i = 0; i < 3; ++i) mean[i] += a[i] / static_cast<double>(p.size());
  }
}

}  // namespace cbtest
