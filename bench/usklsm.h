// The hand-written least-squares cell gradient of the unstructured benchmarks, the arithmetic
// of the solver's routine with the Gauss weights (area over volume over distance): per cell the
// upper triangle and right-hand side of its normal equations from the inner faces (both cells)
// and the boundary points, then solve3x3 per cell.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ftools/atVector.h"
#include "parall/uskGrid.h"

namespace bench {

// The store of the fit: six matrix values and three right-hand-side values per cell.
struct HandLSM {
  std::vector<double> M, B;
  explicit HandLSM(const hc::UskGrid& g)
      : M(6 * static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1)), B(M.size() / 2) {}
};

// The gradient of phi (one value per cell from IpCVF) with the boundary values fbv (one per
// boundary face) into G, three values per cell from IpCVF (the own cells).
inline void handLeastSquares(const hc::UskGrid& g, const double* phi, const double* fbv, HandLSM& s,
                             double* G) {
  using i32 = std::int32_t;
  const i32 lo = g.IpCVF;
  const hc::UskCell* cells = &g.cells(lo);
  const auto add = [&](i32 c, float om, const hc::UskVec3& d, double delta) {
    double* m = &s.M[6 * static_cast<std::size_t>(c)];
    double* b = &s.B[3 * static_cast<std::size_t>(c)];
    const float w0 = om * d[0], w1 = om * d[1], w2 = om * d[2];
    m[0] += w0 * d[0];
    m[1] += w1 * d[1];
    m[2] += w2 * d[2];
    m[3] += w0 * d[1];
    m[4] += w0 * d[2];
    m[5] += w1 * d[2];
    b[0] += double{w0} * delta;
    b[1] += double{w1} * delta;
    b[2] += double{w2} * delta;
  };
  std::fill(s.M.begin(), s.M.end(), 0.0);
  std::fill(s.B.begin(), s.B.end(), 0.0);
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const hc::UskFaceXYZ& r = g.facexyz(f);
    const i32 P = std::abs(r.POS) - lo, N = std::abs(r.NEG) - lo;
    hc::UskVec3 d{cells[P].Centre[0] - cells[N].Centre[0], cells[P].Centre[1] - cells[N].Centre[1],
                  cells[P].Centre[2] - cells[N].Centre[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float wN = ((1.0f - r.Weight) * r.Area / cells[N].Volume) / len;
    const float wP = (r.Weight * r.Area / cells[P].Volume) / len;
    add(N, wN, d, phi[P] - phi[N]);
    for (float& x : d) x = -x;
    add(P, wP, d, phi[N] - phi[P]);
  }
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const hc::UskFaceBS& r = g.facebs(b);
    const i32 c = r.Cell - lo;
    const hc::UskVec3 d{r.Centre[0] - cells[c].Centre[0], r.Centre[1] - cells[c].Centre[1],
                        r.Centre[2] - cells[c].Centre[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    add(c, (r.Area / cells[c].Volume) / len, d, fbv[b - 1] - phi[c]);
  }
  for (std::size_t c = 0; c <= static_cast<std::size_t>(g.IsCVL - lo); ++c) {
    const double* m = &s.M[6 * c];
    const double a[9] = {m[0], m[3], m[4], m[3], m[1], m[5], m[4], m[5], m[2]};
    ft::solve3x3(a, &s.B[3 * c], &G[3 * c]);
  }
}

}  // namespace bench
