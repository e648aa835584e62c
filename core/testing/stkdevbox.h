// The test block of the periodic-temperature tests, serial or split over the run's processes:
// one Z layer of 3 x 2 calculated CVs (or nz layers) of 0.5 x 0.25 x 2 between two wall patches
// along Y, with UGZ 1.5 and TG, density 2, porosity 0.5, cp 1000 and the drive on.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/acKernel.h"
#include "core/testing/stkbcbox.h"

namespace devtest {

using bctest::BCBox;
using bctest::PatchSpec;
using hc::i32;

inline constexpr float kValue = -1e30f, kFlux = -2e30f;

// CV widths 0.5 x 0.25 x 2: the wall faces (Y faces) have the area 1, the Z faces 0.125.
inline hc::MgStructSpec layer(i32 nz = 1, i32 nx = 3, i32 ny = 2) {
  hc::MgStructSpec sp;
  sp.calc = {nx, ny, nz};
  sp.width = {0.5f, 0.25f, 2.0f};
  return sp;
}

// The walls: WLO under the first calculated row, WHI over the last.
inline std::vector<PatchSpec> walls(i32 nx = 3, i32 ny = 2) {
  return {{"WLO", 4, {2, nx + 1, 2, 2, 1, 1}, 4, {}, true},
          {"WHI", 4, {2, nx + 1, ny + 1, ny + 1, 1, 1}, 8, {}, true}};
}

// UGZ 1.5, TG, density 2, porosity 0.5, cp 1000; nx x ny calculated CVs of the layer.
struct TemBox : BCBox {
  explicit TemBox(i32 nz = 1, std::vector<std::string> vars = {"UGZ", "TG"},
                  const hc::NtRun* run = nullptr, i32 nx = 3, i32 ny = 2)
      : BCBox(layer(nz, nx, ny), vars, walls(nx, ny), run) {
    std::ranges::fill(c.marr.s.RhoG.span(), 2.0f);
    std::ranges::fill(c.marr.s.Porous.span(), 0.5f);
    std::ranges::fill(c.marr.s.CpG.span(), 1000.0f);
    held([&](i32 ix, i32 iy, i32 iz) { phi(1, ix, iy, iz) = 1.5; });
    hc::AcIntSources& s = c.cas.Src;
    s.DEV_MODE = 1;
    conditions({});
    current(2);
  }
  double& T(i32 ix, i32 iy, i32 iz = 1) { return phi(2, ix, iy, iz); }
  // f(ix, iy, iz) at every held CV.
  template <class F>
  void held(F f) {
    for (i32 iz = c.les.IDF[2]; iz <= c.les.IDL[2]; ++iz)
      for (i32 iy = c.les.IDF[1]; iy <= c.les.IDL[1]; ++iy)
        for (i32 ix = c.les.IDF[0]; ix <= c.les.IDL[0]; ++ix) f(ix, iy, iz);
  }
  // TG = f(ix, iy) at every held CV.
  template <class F>
  void temperature(F f) {
    held([&](i32 ix, i32 iy, i32 iz) { T(ix, iy, iz) = f(ix, iy); });
  }
};

}  // namespace devtest
