/*
 * Measures cells and faces with the vector routines of ftools. The cylindrical routines first pass
 * their vertices through tosector, which writes Cartesian copies to a local buffer and returns the
 * largest true angle. The measured result is then multiplied by that angle over kRefSectorAngle,
 * so the caller's points stay unchanged.
 */
#include "casefile/uskgeom.h"

#include <algorithm>
#include <cmath>

#include "ftools/atVector.h"

namespace cf {

namespace {

constexpr int kMaxVertices = 12;  // the most points a cut code describes

// Lays the n vertices (r, angle, z) into the reference sector as Cartesian points; returns the
// largest angle of the vertices.
float tosector(const float* points, int n, float* out) {
  // Starting at 0 means negative angles never become the scale; with no vertices or no positive
  // angle the scaled result is 0.
  float A = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float* p = points + 3 * k;
    float* q = out + 3 * k;
    A = std::max(A, p[1]);
    q[0] = p[0];
    // Vertices on the zero side keep their angle and the others move to the reference angle: 0 and
    // 0.5 become 0 and 0.06981333, and the result is later scaled by about 7.16.
    q[1] = p[1] > 1e-5f ? kRefSectorAngle : p[1];
    q[2] = p[2];
    ft::cyltocart(q);
  }
  return A;
}

}  // namespace

float uskCellVolumeByType(int kind, int n, const ft::CutCode& code, const float* points) {
  switch (kind) {
    case 10:
      return ft::voltetra(points, points + 3, points + 6, points + 9);
    case 12:
      return ft::volhexa(points);
    case 13:
      return ft::volprism(points);
    case 25:
      return ft::volcutcell(n, points, code);
    default:
      return 0.0f;
  }
}

float uskCylCellVolume(int kind, int n, const ft::CutCode& code, const float* points) {
  // The local buffer holds 12 points, so a larger count must not reach tosector.
  n = std::clamp(n, 0, kMaxVertices);
  float cart[3 * kMaxVertices];
  const float A = tosector(points, n, cart);
  return uskCellVolumeByType(kind, n, code, cart) * A / kRefSectorAngle;
}

float uskCylFaceNormalArea(const float* points, int n, float* normal) {
  if (n != 4) {
    ft::vector(normal, 0.0f, 0.0f, 0.0f);
    return 0.0f;
  }
  float p[12];
  const float A = tosector(points, 4, p);
  const float a1 = ft::areatri(p, p + 3, p + 6);
  const float a2 = ft::areatri(p, p + 6, p + 9);
  // Two nodes at r = 0 and the same z fall on one point and span no triangle with the third, so
  // the normal then comes from nodes 2, 3 and 4.
  if (ft::vecequal(p, p + 3))
    ft::trianglenormal(p + 3, p + 6, p + 9, normal);
  else
    ft::trianglenormal(p, p + 3, p + 6, normal);
  // Dropped before normalizing, so that the r and z components alone make up the unit length.
  normal[1] = 0.0f;
  ft::vecnorm(normal);
  const float s = std::fabs(a1) + std::fabs(a2);
  // Must follow the normalizing, since it replaces whatever direction a face without area
  // produced.
  if (s < 1e-20f) ft::vector(normal, -1.0f, 0.0f, 0.0f);
  return A * s / kRefSectorAngle;
}

float uskCylPolygonArea(const float* points, int n) {
  if (n < 3) return 0.0f;
  n = std::min(n, kMaxVertices);
  float p[3 * kMaxVertices];
  const float A = tosector(points, n, p);
  float s = 0.0f;
  // Five vertices give the triangles 1-2-3, 1-3-4 and 1-4-5.
  for (int k = 1; k + 1 < n; ++k) s += std::fabs(ft::areatri(p, p + 3 * k, p + 3 * (k + 1)));
  return A * s / kRefSectorAngle;
}

}  // namespace cf
