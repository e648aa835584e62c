// Small geometric routines: 3-vectors in single and double precision, triangles, planes and
// polygon areas, volumes of pyramids, tetrahedra, prisms and hexahedra, cylindrical to
// Cartesian coordinates, rotations and 3x3 matrices, small linear systems and the crossing of
// a line with a planar polygon.
//
// Conventions:
// - A point or vector is three consecutive reals x, y, z; a list of n points is n such triples
//   one after the other. Routines whose names end in 8 (and the plane routines, det3,
//   solve2x2, solve3x3, IsCrossPoligon) work in double precision, all others in single.
// - A plane is (a, b, c, d) for a x + b y + c z + d = 0.
// - A 3x3 matrix is nine reals stored column by column: element (i, j) (1-based) at index
//   (i - 1) + 3 (j - 1).
// - Tolerances are single-precision constants, widened where they meet doubles.
//
// Every routine is a pure function of its arguments, allocates nothing and keeps no state.
// Volume and area of cut hexahedral cells (volcutcell, areacutface) are in ftools/atCutHex.h.
#pragma once

#include <array>
#include <cmath>

namespace os {
class Unit;
}  // namespace os

namespace ft {

using Vec3 = std::array<float, 3>;
using Vec3d = std::array<double, 3>;
using Plane = std::array<double, 4>;  // a, b, c, d
using Mat3 = std::array<float, 9>;    // column by column
using Mat3d = std::array<double, 9>;  // column by column

// ---- Vectors, single precision ----
float dotproduct(const float* a, const float* b);
void crossproduct(const float* a, const float* b, float* c);  // c = a x b
float crossproduct2d(const float* a, const float* b);         // a1 b2 - a2 b1
void vector(float* v, float x, float y, float z);
float vecmod(const float* v);
void vecnorm(float* v);  // v / (|v| + 1e-20): a zero vector stays zero
// Componentwise abs(a - b) <= 1e-5 (abs(a) + abs(b)); purely relative.
bool vecequal(const float* a, const float* b);
// g = a.b; along = g b; rest = a - g b (b a unit vector).
void vecsplit(const float* a, const float* b, float* rest, float* along);
void centroid(const float* points, int n, float* c);  // mean of n points
void hexcentroid(const float* points, float* c);      // mean of 8 points

// ---- Vectors, double precision ----
double dotproduct8(const double* a, const double* b);
void crossproduct8(const double* a, const double* b, double* c);
void vector8(double* v, double x, double y, double z);
double vecmod8(const double* v);
void vecnorm8(double* v);  // v / (|v| + 1e-30)
bool realequal8(double x, double y);
bool vecequal8(const double* a, const double* b);
// True when x coincides with an end of the segment p1-p2 or lies strictly inside it.
bool pointonsegment8(const double* p1, const double* p2, const double* x);

// ---- Triangles, planes, polygons ----
void trianglenormal(const float* p1, const float* p2, const float* p3, float* n);
void trianglenormal8(const double* p1, const double* p2, const double* p3, double* n);
float areatri(const float* p1, const float* p2, const float* p3);
float arearect(const float* p1, const float* p2, const float* p3, const float* p4);
// Area of a planar polygon of n points and its unit normal.
float areapolygon(const float* points, int n, float* normal);
// Projection of the polygon area on axis k (1-3).
float dirareapolygon(int k, const float* points, int n);
void planeof3points(const double* p1, const double* p2, const double* p3, double* plane);
void planeofpoint(const double* n, const double* p, double* plane);
double planedist(const double* plane, const double* p);
void projectonplane(const double* plane, const double* p, double* q);

// ---- Volumes, single precision ----
// Signed volume of the pyramid with apex a over the triangle p1, p2, p3.
float voltripiramid(const float* a, const float* p1, const float* p2, const float* p3);
float voltetra(const float* p1, const float* p2, const float* p3, const float* p4);
// 6 points: triangle 1-2-3 and 4-5-6 with 4 over 1, 5 over 2, 6 over 3.
float volprism(const float* points);
// 8 points: face 1-2-3-4 in cyclic order, 5-6-7-8 the opposite face with 5 over 1.
float volhexa(const float* points);

// ---- Coordinates, rotations, matrices, single precision ----
void cyltocart(float* p);  // (r, phi, z) -> (x, y, z) in place, phi in radians
void cyltocart3(float* p1, float* p2, float* p3);
void cyltocart4(float* p1, float* p2, float* p3, float* p4);
float angle2d(float x, float y);  // polar angle in [0, 6.2832]
void rotate2d(float alpha, float x, float y, float& xr, float& yr);
void rotate2dback(float alpha, float x, float y, float& xr, float& yr);
// Rotation matrix about axis 1, 2 or 3 by an angle in degrees (turns vectors by the angle in
// the negative sense).
void rotmatrix(int axis, float angle, float* m);
Vec3 rotatepoint(const float* p, const float* s, const float* c,
                 const float* m);  // M (p - s - c) + c
Vec3 transformpoint(const float* p, const float* s, const float* c,
                    const float* m);                     // Mt (p - c) + c + s
Vec3 matvec3(const float* v, const float* m);            // M v
Vec3 matvec3t(const float* v, const float* m);           // Mt v
void matmul3(const float* a, const float* b, float* c);  // C = A B; C may be A or B
void copymatrix3(const float* a, float* b);

// ---- Linear systems, double precision (inline: the gradients solve one system per cell) ----
// A diagonal element of at most this magnitude drops its unknown from solve3x3.
inline constexpr double kSolveTiny = static_cast<double>(1e-30f);

inline double det3(const double* a) {
  // a(i, j) at a[(i - 1) + 3 (j - 1)]
  const double a11 = a[0], a21 = a[1], a31 = a[2];
  const double a12 = a[3], a22 = a[4], a32 = a[5];
  const double a13 = a[6], a23 = a[7], a33 = a[8];
  return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) +
         a13 * (a21 * a32 - a22 * a31);
}

// rec = b1, b2, a11, a21, a12, a22. Cramer's rule without a guard.
inline void solve2x2(double& x, double& y, const double* rec) {
  const double b1 = rec[0], b2 = rec[1], a11 = rec[2], a21 = rec[3], a12 = rec[4], a22 = rec[5];
  double det = a11 * a22 - a21 * a12;
  x = (a22 * b1 - a12 * b2) / det;
  y = (a11 * b2 - a21 * b1) / det;
}

inline void solve3x3(const double* a, const double* b, double* x) {
  x[0] = 0.0;
  x[1] = 0.0;
  x[2] = 0.0;
  int idx[3];
  int cnt = 0;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i + 3 * i]) > kSolveTiny) idx[cnt++] = i;
  if (cnt == 0) return;
  if (cnt == 1) {
    int i = idx[0];
    x[i] = b[i] / a[i + 3 * i];
    return;
  }
  if (cnt == 2) {
    int i = idx[0], j = idx[1];
    double rec[6] = {b[i], b[j], a[i + 3 * i], a[j + 3 * i], a[i + 3 * j], a[j + 3 * j]};
    // A singular 2x2 block leaves both components at 0 rather than dividing by zero.
    if (rec[2] * rec[5] - rec[3] * rec[4] == 0.0) return;
    solve2x2(x[i], x[j], rec);
    return;
  }
  double det = det3(a) + kSolveTiny;
  for (int i = 0; i < 3; ++i) {
    double m[9];
    for (int k = 0; k < 9; ++k) m[k] = a[k];
    m[3 * i] = b[0];
    m[3 * i + 1] = b[1];
    m[3 * i + 2] = b[2];
    x[i] = det3(m) / det;
  }
}

// Does the line through p with direction u cross the planar polygon of n points? x gets the
// crossing point, normal the unit normal of the triangle examined last. With a trace unit,
// the steps are written to it.
bool IsCrossPoligon(int n, const double* points, const double* p, const double* u, double* x,
                    double* normal, os::Unit* trace = nullptr);

}  // namespace ft
