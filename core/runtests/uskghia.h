// The centre-line velocities of a lid-driven cavity solved on an octree grid against those of
// Ghia et al. at Re 100 (core/runtests/ghia_re100.h), for the cavity runs of the tests and of the
// cavity benchmark: from a solution in memory, or from the cells that the processes of a split
// run wrote.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/grid/uskGeom.h"
#include "core/runtests/ghia_re100.h"

namespace runtest {

// One cell of a cavity solution in the X-Y plane: its centre, the box around it, and u and v at
// the centre with their gradients (value, d/dx, d/dy).
struct GhiaCell {
  std::array<double, 2> centre{}, lo{}, hi{};
  std::array<double, 3> u{}, v{};
};

// The centre-line differences from Ghia over the lid speed: each point sampled in the cells
// whose box holds it (the mean of the two on a face) as φ + ∇φ·(x − centre), the lid and the
// walls at the ends of the lines.
inline std::pair<double, double> ghiaErrors(const std::vector<GhiaCell>& cells, double L,
                                            double lid) {
  const auto sample = [&](const std::array<double, 3> GhiaCell::*phi, double x, double y) {
    double sum = 0;
    int n = 0;
    const double eps = 1e-6 * L;
    for (const GhiaCell& k : cells) {
      if (x < k.lo[0] - eps || x > k.hi[0] + eps || y < k.lo[1] - eps || y > k.hi[1] + eps)
        continue;
      const std::array<double, 3>& f = k.*phi;
      sum += f[0] + f[1] * (x - k.centre[0]) + f[2] * (y - k.centre[1]);
      ++n;
    }
    return n > 0 ? sum / n : 1e30;
  };
  double du = 0, dv = 0;
  for (const runtest::GhiaPoint& q : runtest::kGhiaU100) {
    const double u = q.at >= 1.0   ? 1.0
                     : q.at <= 0.0 ? 0.0
                                   : sample(&GhiaCell::u, 0.5 * L, q.at * L) / lid;
    du = std::max(du, std::abs(u - q.value));
  }
  for (const runtest::GhiaPoint& q : runtest::kGhiaV100) {
    const double v =
        q.at >= 1.0 || q.at <= 0.0 ? 0.0 : sample(&GhiaCell::v, q.at * L, 0.5 * L) / lid;
    dv = std::max(dv, std::abs(v - q.value));
  }
  return {du, dv};
}

// The own cells of an octree solution in memory.
inline std::vector<GhiaCell> ghiaCells(hc::HcContext& c) {
  const hc::UskGrid& g = c.ugrid.grid;
  const hc::AcPhiIndex& x = c.cas.PhiIdx;
  std::vector<GhiaCell> cells;
  for (std::int32_t k = g.IsCVF; k <= g.IsCVL; ++k) {
    hc::UskVec3 lo, hi;
    hc::uskCellBoundingBox(g, k, lo, hi);
    const hc::UskVec3& p = g.cells(k).Centre;
    const auto phi = [&](std::int32_t i) {
      return std::array<double, 3>{c.fields.usF8(k, i), c.fields.clgrad(1, k, i),
                                   c.fields.clgrad(2, k, i)};
    };
    cells.push_back({{p[0], p[1]}, {lo[0], lo[1]}, {hi[0], hi[1]}, phi(x.IUGX), phi(x.IUGY)});
  }
  return cells;
}

inline std::pair<double, double> ghiaErrorsOctree(hc::HcContext& c, double L, double lid) {
  return ghiaErrors(ghiaCells(c), L, lid);
}

}  // namespace runtest
