// The PISO correction of the unstructured grid on an octree box of the minigrid (4 x 4 x 2
// coarse cells, the low octant refined, so cells of two sizes meet at faces with unequal
// sides): the pressure-correction flow of uskpressbox with PF and three velocity components,
// and momentum coefficients, sources, body-force parts, porosities and kept velocity
// corrections that differ from cell to cell and face to face, each a function of the cell or
// face centre (so every cut of the box holds the same values).
#pragma once

#include <cmath>
#include <cstddef>

#include "core/equation/uskWork.h"
#include "core/testing/uskpressbox.h"

namespace uskpiso {

using hc::i32;

inline hc::MgUnstructSpec octree() {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 4, 2};
  sp.extent = {2.0f, 2.0f, 1.0f};
  return sp;
}

struct Piso : uskpress::Flow {
  explicit Piso(const hc::NtRun* run = nullptr, i32 id = 1)
      : Flow(octree(), {"PF", "UGX", "UGY", "UGZ"}, run, id) {
    c.cas.IsPISO = true;
    // The arrays of the free surface and the body force too.
    hc::uskFreeWorkArrays(c);
    w.need.IsVOFModel = true;
    w.need.ModelRHIE_CHOW = true;
    hc::uskInitWorkArrays(c, c.uskr, w, c.ules);
    const hc::UskGrid& g = b.grid();
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const hc::UskVec3& x0 = g.facexyz(f).Centre;
      w.fcMflow(f, 1) = std::sin(3.0 * x0[0] + 2.0 * x0[1] * x0[1]) + 0.3 * x0[2];
      w.fcARG(f, 1) = 1.0 + 0.1 * x0[0];
      w.fcVolflow(f, 1) = 0.5 * w.fcMflow(f, 1);
      w.fcVolARG(f, 1) = 0.8 + 0.1 * x0[1];
      w.fcApos_UXYZ(f, 1) = 1.0 + 0.5 * std::sin(5.0 * x0[0] + x0[1] + 2.0 * x0[2]);
      w.fcAneg_UXYZ(f, 1) = 0.7 + 0.3 * std::cos(2.0 * x0[1] - 3.0 * x0[2] + x0[0]);
    }
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
      const hc::UskVec3& x0 = g.cells(k).Centre;
      w.clAPUXYZ(k, 1) = 3.0 + std::sin(x0[0] + 2.0 * x0[1]);
      c.marr.u.Porous(k, 1) = static_cast<float>(0.8 + 0.15 * std::cos(x0[0] * x0[1]));
      for (std::size_t d = 0; d < 3; ++d) {
        const double s = static_cast<double>(d);
        w.clSourceMINUS[d](k, 1) = 0.1 * (s + 1.0) + 0.05 * x0[0];
        w.clForceMINUS[d](k, 1) = 0.2 + 0.1 * s * x0[1];
        w.clCorr_UG[d](k, 1) = std::sin(2.0 * x0[0] + s) * std::cos(3.0 * x0[1]) + x0[2] - 0.1 * s;
      }
    }
  }

  // The divisor of component d at cell k, from the arrays by hand.
  double divisor(std::size_t d, i32 k) const {
    const hc::UskGrid& g = b.grid();
    double a = w.clAPUXYZ(k, 1) + w.clSourceMINUS[d](k, 1);
    if (c.loop.set.IsBodyForce)
      a += g.cells(k).Volume * double{c.marr.u.Porous(k, 1)} * w.clForceMINUS[d](k, 1);
    return a;
  }
};

}  // namespace uskpiso
