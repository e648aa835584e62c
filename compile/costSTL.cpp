/*
 * Turns patch surfaces into STL facets collected in an AtSTLSave. For a contour, costStl2DPatch
 * orders the points counter-clockwise, has costTriangulatePolygon cut them into triangles of point
 * numbers, and uses that one triangulation for both end caps before it adds the walls. Prism and
 * box facets go through tri and quad, which alone convert cylindrical corners, so the steps before
 * them work in grid coordinates. Surface patches skip that conversion and are written as they
 * stand.
 */
#include "compile/costSTL.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>

#include "ftools/atNumeric.h"

namespace co {

namespace {

// Point numbers start at 1. The 0 of an empty triangle slot must not come here, as k - 1 would
// wrap to a huge index.
std::array<float, 2> point(const CostPoints& p, std::int32_t k) {
  const std::size_t i = static_cast<std::size_t>(k - 1);
  return {p.a[i], p.b[i]};
}

// A facet, converted from cylindrical coordinates first on a cylindrical grid.
void tri(ft::AtSTLSave& st, bool cylindrical, ft::Vec3 a, ft::Vec3 b, ft::Vec3 c) {
  if (cylindrical) ft::cyltocart3(a.data(), b.data(), c.data());
  ft::atAddTriSTL(st, a.data(), b.data(), c.data());
}

void quad(ft::AtSTLSave& st, bool cylindrical, ft::Vec3 a, ft::Vec3 b, ft::Vec3 c, ft::Vec3 d) {
  if (cylindrical) ft::cyltocart4(a.data(), b.data(), c.data(), d.data());
  ft::atAddQuadSTL(st, a.data(), b.data(), c.data(), d.data());
}

// The contour point (a, b) placed at h along the axis: (h, a, b) for X, (b, h, a) for Y,
// (a, b, h) for Z.
ft::Vec3 place(int axis, float a, float b, float h) {
  // The in-plane axes follow the cyclic order X, Y, Z (for Y, a is Z and b is X), so a
  // counter-clockwise contour faces the positive axis in all three cases.
  if (axis == 1) return {h, a, b};
  if (axis == 2) return {b, h, a};
  return {a, b, h};
}

// The number of pieces of about 5 degrees in the angle.
std::int32_t anglepieces(float angle) {
  // A quarter turn gives 1.5708 / 0.0872664, rounded to 18. An angle under half a step gives 0,
  // which the callers treat as one piece.
  return ft::nint(std::fabs(angle) / kStlAngleStep);
}

}  // namespace

void costCircumcircle(const float* A, const float* B, const float* C, float& xc, float& yc,
                      float& r2) {
  const float g = (C[0] - A[0]) * (B[1] - A[1]) - (B[0] - A[0]) * (C[1] - A[1]);
  if (g == 0) {
    xc = yc = r2 = -999.0f;
    return;
  }
  // Setting the distance to A equal to that to C, and then to B, gives two linear equations with
  // right sides h and l, solved by Cramer's rule with g as determinant. For (0,0), (1,0), (0,1): g
  // = -1 and h = l = 0.5, so the centre is (0.5, 0.5) and r2 is 0.5.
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
    // The fourth corner of a unit square gives d2 = r2 = 0.5. costCutEar accepts this result as
    // well, or such a square would have no ear.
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
  // Five points take three cuts. Once a cut finds no ear the list stays as it was, so the
  // remaining slots come out empty too.
  for (; n > 2; --n) {
    tri.push_back(costCutEar(list, p));
    ++count;
  }
  return count;
}

void costStl2DPatch(ft::AtSTLSave& st, const CoContour& c, bool cylindrical) {
  const std::int32_t n = c.count() - 1;
  if (n < 1) return;
  std::vector<float> a(c.s.begin(), c.s.begin() + n), b(c.t.begin(), c.t.begin() + n);
  const float area = coTwiceSignedArea(a.size(), [&](std::size_t i) {
    return std::pair{a[i], b[i]};
  });
  if (area < 0) {  // clockwise
    std::reverse(a.begin(), a.end());
    std::reverse(b.begin(), b.end());
  }
  const CostPoints p{a, b};
  std::vector<std::int32_t> list(static_cast<std::size_t>(n));
  std::iota(list.begin(), list.end(), 1);
  std::vector<CostTriangle> caps;
  costTriangulatePolygon(n, list, p, caps);
  const int axis = c.axis;
  const float c0 = c.start, d = c.length, c1 = c0 + d;
  const auto at = [&](std::int32_t k, float h) {
    const std::size_t i = static_cast<std::size_t>((k - 1) % n);
    return place(axis, a[i], b[i], h);
  };
  // The reversed corner order turns the bottom cap towards the negative axis; the top cap keeps
  // the counter-clockwise order and faces the positive one.
  for (const CostTriangle& t : caps)
    if (!t.empty()) tri(st, cylindrical, at(t.t3, c0), at(t.t2, c0), at(t.t1, c0));
  if (d < 0) return;
  for (const CostTriangle& t : caps)
    if (!t.empty()) tri(st, cylindrical, at(t.t1, c1), at(t.t2, c1), at(t.t3, c1));
  // The walls run from each point to the next at both heights, so that, like the caps, they
  // face away from the prism for every axis. Along the angle of a cylindrical grid a wall is
  // cut into pieces of about 5 degrees.
  const std::int32_t k = axis == 2 && cylindrical ? std::max(anglepieces(d), 1) : 1;
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 0; j < k; ++j) {
      // Each height is computed from c0 rather than summed up, so the end of piece j equals the
      // start of piece j + 1 exactly and no gap opens between them.
      const float h0 = k == 1 ? c0 : c0 + d * static_cast<float>(j) / static_cast<float>(k);
      const float h1 = k == 1 ? c1 : c0 + d * static_cast<float>(j + 1) / static_cast<float>(k);
      quad(st, cylindrical, at(i, h0), at(i + 1, h0), at(i + 1, h1), at(i, h1));
    }
}

void costStlQuad(ft::AtSTLSave& st, bool IsSaveStlObj, bool cylindrical, ft::Vec3 A, ft::Vec3 B,
                 ft::Vec3 C, ft::Vec3 D, int facecode) {
  if (!IsSaveStlObj) return;
  if (cylindrical && facecode != 2) {
    // The cutting below needs the angle to change from A to B. When it does not, the corners move
    // round by one place, which keeps the facing of the quadrilateral.
    if (std::fabs(A[1] - B[1]) <= 1e-10f) {
      const ft::Vec3 a = A;
      A = B;
      B = C;
      C = D;
      D = a;
    }
    const std::int32_t k = anglepieces(A[1] - B[1]);
    if (k > 1) {
      const float step = (B[1] - A[1]) / static_cast<float>(k);
      for (std::int32_t j = 0; j < k; ++j) {
        ft::Vec3 p1 = A, p2 = A, p3 = D, p4 = D;
        p1[1] = A[1] + static_cast<float>(j) * step;
        p2[1] = A[1] + static_cast<float>(j + 1) * step;
        // The opposite edge takes the same step, so D to C must sweep the same angle as A to B.
        p3[1] = D[1] + static_cast<float>(j + 1) * step;
        p4[1] = D[1] + static_cast<float>(j) * step;
        quad(st, true, p1, p2, p3, p4);
      }
      return;
    }
  }
  quad(st, cylindrical, A, B, C, D);
}

void costStl3DPatch(ft::AtSTLSave& st, std::span<const CoTriangle> tri) {
  for (const CoTriangle& t : tri) ft::atAddTriSTL(st, t.p1.data(), t.p2.data(), t.p3.data());
}

}  // namespace co
