#include "compile/costSTL.h"

#include <array>
#include <cstddef>

namespace co {

namespace {

std::array<float, 2> point(const CostPoints& p, std::int32_t k) {
  const std::size_t i = static_cast<std::size_t>(k - 1);
  return {p.a[i], p.b[i]};
}

}  // namespace

void costCircumcircle(const float* A, const float* B, const float* C, float& xc, float& yc,
                      float& r2) {
  const float g = (C[0] - A[0]) * (B[1] - A[1]) - (B[0] - A[0]) * (C[1] - A[1]);
  if (g == 0) {
    xc = yc = r2 = -999.0f;
    return;
  }
  const float h = ((C[1] * C[1] - A[1] * A[1]) + (C[0] * C[0] - A[0] * A[0])) / 2;
  const float l = ((B[1] * B[1] - A[1] * A[1]) + (B[0] * B[0] - A[0] * A[0])) / 2;
  xc = ((B[1] - A[1]) * h - (C[1] - A[1]) * l) / g;
  yc = -((h * (B[0] - A[0]) - l * (C[0] - A[0])) / g);
  r2 = (A[0] - xc) * (A[0] - xc) + (A[1] - yc) * (A[1] - yc);
}

CostEar costClassifyEar(std::span<const std::int32_t> list, const CostPoints& p, std::int32_t prev,
                        std::int32_t cur, std::int32_t next) {
  const auto P = point(p, prev), Q = point(p, cur), R = point(p, next);
  // twice the signed area, positive counter-clockwise
  const float area = (Q[0] - P[0]) * (R[1] - P[1]) - (R[0] - P[0]) * (Q[1] - P[1]);
  if (area < 0) return CostEar::Reflex;
  if (area == 0) return CostEar::Collinear;
  float xc = 0, yc = 0, r2 = 0;
  costCircumcircle(P.data(), Q.data(), R.data(), xc, yc, r2);
  if (xc == -999.0f && yc == -999.0f && r2 == -999.0f) return CostEar::NotEar;
  for (const std::int32_t k : list) {
    const auto V = point(p, k);
    if (V == P || V == Q || V == R) continue;
    const float d2 = (V[0] - xc) * (V[0] - xc) + (V[1] - yc) * (V[1] - yc);
    if (d2 < r2) return CostEar::NotEar;
    if (d2 == r2) return CostEar::EarOnCircle;
  }
  return CostEar::Ear;
}

CostTriangle costCutEar(std::vector<std::int32_t>& list, const CostPoints& p) {
  const std::size_t m = list.size();
  if (m == 3) {
    const CostTriangle t{list[0], list[1], list[2]};
    list.clear();
    return t;
  }
  for (std::size_t i = 0; i < m; ++i) {
    const std::int32_t prev = list[(i + m - 1) % m], cur = list[i], next = list[(i + 1) % m];
    const CostEar e = costClassifyEar(list, p, prev, cur, next);
    if (e != CostEar::Ear && e != CostEar::EarOnCircle) continue;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return CostTriangle{prev, cur, next};
  }
  return CostTriangle{};
}

std::int32_t costTriangulatePolygon(std::int32_t n, std::vector<std::int32_t>& list,
                                    const CostPoints& p, std::vector<CostTriangle>& tri) {
  tri.clear();
  std::int32_t count = 0;
  for (; n > 2; --n) {
    tri.push_back(costCutEar(list, p));
    ++count;
  }
  return count;
}

}  // namespace co
