// Base grids of the unstructured grid for the in-process tests, built by cousCreateBaseGrid
// from the zones of the three axes.
#pragma once

#include <cstdint>
#include <vector>

#include "compile/cousGEO.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/gridzone.h"

namespace cbtest {

// The zones of the axes (empty: one cell of length 1) and the origin of X.
struct Axes {
  std::vector<co::CoGridZone> x{}, y{}, z{};
  float xstart = 0;
};

inline co::CousBaseGrid basegrid(const Axes& a, const co::CousGridKeys& keys,
                                 bool cylindrical = false) {
  co::CousBaseGrid g;
  g.zoneX.zones = a.x;
  g.zoneX.start = a.xstart;
  g.zoneY.zones = a.y;
  g.zoneZ.zones = a.z;
  const auto count = [](const std::vector<co::CoGridZone>& zs) {
    std::int32_t n = 0;
    for (const co::CoGridZone& z : zs) n += z.cells;
    return zs.empty() ? 1 : n;
  };
  g.NXb = count(a.x);
  g.NYb = count(a.y);
  g.NZb = count(a.z);
  co::CoDiag d;
  testdiag(d);
  co::cousCreateBaseGrid(d, keys, cylindrical, g);
  return g;
}

inline co::CousGridKeys levels(int MaxLevel, bool IsNoRefZ = false) {
  co::CousGridKeys k;
  k.MaxLevel = MaxLevel;
  k.IsNoRefZ = IsNoRefZ;
  return k;
}

// nx x ny x nz base cells of size 1 from the origin, MaxLevel levels.
inline co::CousBaseGrid unitgrid(int nx, int ny, int nz, int MaxLevel, bool IsNoRefZ = false) {
  const auto axis = [](int n) {
    return n == 1 ? std::vector<co::CoGridZone>{}
                  : std::vector<co::CoGridZone>{zone(static_cast<float>(n), n, 1, 1)};
  };
  return basegrid({axis(nx), axis(ny), axis(nz)}, levels(MaxLevel, IsNoRefZ));
}

}  // namespace cbtest
