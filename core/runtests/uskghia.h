// The centre-line velocities of a lid-driven cavity solved on an octree grid, in memory, against
// those of Ghia et al. at Re 100 (core/runtests/ghia_re100.h), for the cavity runs of the tests
// and of the cavity benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/base/acContext.h"
#include "core/grid/uskGeom.h"
#include "core/runtests/ghia_re100.h"

namespace runtest {

// The centre-line differences from Ghia of an octree solution in memory, over the lid speed:
// each point sampled in the cells whose box holds it (the mean of the two on a face) as
// φ + ∇φ·(x − centre), the lid and the walls at the ends of the lines.
inline std::pair<double, double> ghiaErrorsOctree(hc::HcContext& c, double L, double lid) {
  const hc::UskGrid& g = c.ugrid.grid;
  const auto sample = [&](std::int32_t iphi, double x, double y) {
    double sum = 0;
    int n = 0;
    for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
      hc::UskVec3 lo, hi;
      hc::uskCellBoundingBox(g, k, lo, hi);
      const double eps = 1e-6 * L;
      if (x < lo[0] - eps || x > hi[0] + eps || y < lo[1] - eps || y > hi[1] + eps) continue;
      const hc::UskVec3& p = g.cells(k).Centre;
      sum += c.fields.usF8(k, iphi) + c.fields.clgrad.comp(1, k, iphi) * (x - p[0]) +
             c.fields.clgrad.comp(2, k, iphi) * (y - p[1]);
      ++n;
    }
    return n > 0 ? sum / n : 1e30;
  };
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  double du = 0, dv = 0;
  for (const runtest::GhiaPoint& q : runtest::kGhiaU100) {
    const double u = q.at >= 1.0   ? 1.0
                     : q.at <= 0.0 ? 0.0
                                   : sample(x.IUGX, 0.5 * L, q.at * L) / lid;
    du = std::max(du, std::abs(u - q.value));
  }
  for (const runtest::GhiaPoint& q : runtest::kGhiaV100) {
    const double v = q.at >= 1.0 || q.at <= 0.0 ? 0.0 : sample(x.IUGY, q.at * L, 0.5 * L) / lid;
    dv = std::max(dv, std::abs(v - q.value));
  }
  return {du, dv};
}

}  // namespace runtest
