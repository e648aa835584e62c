/*
 * Works out geometry on bare coordinate triples, from dot and cross products up to polygon areas,
 * cell volumes, rotations and a test of a line against a polygon. Small templates hold the
 * arithmetic, and the named float and double routines wrap them. Triangles are the common step:
 * their normals and areas feed the polygon and plane routines, and pyramids over surface triangles
 * add up to volumes. Results go to caller-supplied arrays or come back by value, so callers must
 * provide room for the elements written. Point counts and nonzero lengths are mostly the caller's
 * duty.
 */
#include "ftools/atVector.h"

#include <cmath>
#include <string_view>

#include "ftools/fformat.h"
#include "os/atOS.h"

namespace ft {

namespace {

// Tolerances are single-precision constants; in double-precision routines they are widened.
constexpr double kTiny20 = static_cast<double>(1e-20f);
// Used by realequal8. vecequal8 uses the ten times tighter kRel8, so two numbers can be equal for
// the first and different for the second.
constexpr double kRel7 = static_cast<double>(1e-7f);
constexpr double kRel8 = static_cast<double>(1e-8f);
// Compared with the unit normal times the line direction in IsCrossPoligon. The direction is not
// normalised there, so the cutoff also depends on its length.
constexpr double kParallel = static_cast<double>(1e-10f);
constexpr double kTiny30 = static_cast<double>(1e-30f);

// Vector operations shared by the single- and double-precision routines (same order of
// operations in both precisions).
template <class T>
inline void sub3(const T* a, const T* b, T* c) {
  c[0] = a[0] - b[0];
  c[1] = a[1] - b[1];
  c[2] = a[2] - b[2];
}

template <class T>
inline T dot3(const T* a, const T* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Through temporaries, so the output may be one of the inputs.
template <class T>
inline void cross3(const T* a, const T* b, T* c) {
  const T r0 = a[1] * b[2] - a[2] * b[1];
  const T r1 = a[2] * b[0] - a[0] * b[2];
  const T r2 = a[0] * b[1] - a[1] * b[0];
  c[0] = r0;
  c[1] = r1;
  c[2] = r2;
}

template <class T>
inline void set3(T* v, T x, T y, T z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// Does no bounds check. The triangle tables of the volume routines number points from 1, so they
// subtract 1 before calling this.
template <class T>
inline const T* pt(const T* points, int i) {  // 0-based
  return points + 3 * i;
}

}  // namespace

// ---------------------------------------------------------------- single-precision vectors

float dotproduct(const float* a, const float* b) {
  return dot3(a, b);
}

void crossproduct(const float* a, const float* b, float* c) {
  cross3(a, b, c);
}

float crossproduct2d(const float* a, const float* b) {
  return a[0] * b[1] - a[1] * b[0];
}

void vector(float* v, float x, float y, float z) {
  set3(v, x, y, z);
}

float vecmod(const float* v) {
  return std::sqrt(dot3(v, v));
}

void vecnorm(float* v) {
  // For ordinary lengths the addend is lost in rounding and changes nothing. A vector whose length
  // is comparable to 1e-20 comes out shorter than unit length.
  float d = vecmod(v) + 1e-20f;
  v[0] = v[0] / d;
  v[1] = v[1] / d;
  v[2] = v[2] / d;
}

bool vecequal(const float* a, const float* b) {
  // The negated comparison makes a NaN component count as different. Two zeros are equal (0 <= 0),
  // but 0 and 1e-9 are not, since the allowance is then only 1e-14.
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(a[k] - b[k]) <= 1e-5f * (std::fabs(a[k]) + std::fabs(b[k])))) return false;
  return true;
}

void vecsplit(const float* a, const float* b, float* rest, float* along) {
  float g = dotproduct(a, b);
  // Both parts are finished in temporaries before anything is written, so either output may share
  // storage with a or b.
  float al[3], re[3];
  for (int k = 0; k < 3; ++k) {
    al[k] = g * b[k];
    re[k] = a[k] - g * b[k];
  }
  for (int k = 0; k < 3; ++k) {
    along[k] = al[k];
    rest[k] = re[k];
  }
}

// n must be at least 1, because the sums are divided by it. The result is written after the last
// point is read, so c may lie inside points.
void centroid(const float* points, int n, float* c) {
  float s[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < n; ++i) {
    s[0] = s[0] + points[3 * i];
    s[1] = s[1] + points[3 * i + 1];
    s[2] = s[2] + points[3 * i + 2];
  }
  float fn = static_cast<float>(n);
  c[0] = s[0] / fn;
  c[1] = s[1] / fn;
  c[2] = s[2] / fn;
}

// Dividing by 8 gives the same floats as multiplying by 0.125 (a power of two).
void hexcentroid(const float* points, float* c) {
  centroid(points, 8, c);
}

// ---------------------------------------------------------------- double-precision vectors

double dotproduct8(const double* a, const double* b) {
  return dot3(a, b);
}

void crossproduct8(const double* a, const double* b, double* c) {
  cross3(a, b, c);
}

void vector8(double* v, double x, double y, double z) {
  set3(v, x, y, z);
}

double vecmod8(const double* v) {
  return std::sqrt(dot3(v, v));
}

void vecnorm8(double* v) {
  double d = vecmod8(v) + kTiny30;
  v[0] = v[0] / d;
  v[1] = v[1] / d;
  v[2] = v[2] / d;
}

// Relative test with an absolute floor: 1 and 1 + 1e-7 are equal because the allowance is about
// 2e-7. Two values both below 1e-20 in magnitude are equal whatever their signs, while 0 and 1e-10
// are not.
bool realequal8(double x, double y) {
  if (std::fabs(x) < kTiny20 && std::fabs(y) < kTiny20) return true;
  return (std::fabs(x) + std::fabs(y)) * kRel7 >= std::fabs(x - y);
}

bool vecequal8(const double* a, const double* b) {
  for (int k = 0; k < 3; ++k)
    if (!((std::fabs(a[k]) + std::fabs(b[k])) * kRel8 >= std::fabs(a[k] - b[k]))) return false;
  return true;
}

// Example: for the segment (0,0,0)-(2,4,0), the point (1,2,0) gives parameters 0.5 and 0.5 and a
// matching z, so it is on the segment. The point (1,3,0) gives 0.5 and 0.75 and is rejected.
bool pointonsegment8(const double* p1, const double* p2, const double* x) {
  if (vecequal8(x, p1) || vecequal8(x, p2)) return true;
  if (vecequal8(p1, p2)) return false;
  // Each coordinate along which the segment varies gives a parameter of x on the segment;
  // a constant coordinate gives none but must match. (Presence is kept in its own flag, so a
  // parameter of any size counts.)
  double t[3];
  bool has[3];
  for (int k = 0; k < 3; ++k) {
    // Testing for a constant coordinate first keeps the division below away from a zero or
    // negligible difference.
    if (realequal8(p1[k], p2[k])) {
      if (!realequal8(x[k], p2[k])) return false;
      has[k] = false;
      t[k] = 0.0;
    } else {
      has[k] = true;
      t[k] = (x[k] - p1[k]) / (p2[k] - p1[k]);
    }
  }
  int first = -1;
  for (int k = 0; k < 3; ++k)
    if (has[k]) {
      if (first < 0) first = k;
    }
  // Can happen although the ends passed as different above: 1 and 1 + 5e-8 differ for vecequal8
  // but are equal for realequal8. Without this exit, t would be indexed with -1.
  if (first < 0) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (has[i] && has[j] && !realequal8(t[i], t[j])) return false;
  // Strict bounds suffice because points matching an end were accepted at the top.
  return t[first] > 0.0 && t[first] < 1.0;
}

// ---------------------------------------------------------------- triangles, planes, polygons

void trianglenormal(const float* p1, const float* p2, const float* p3, float* n) {
  // The direction follows the order of the points: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and
  // swapping two points reverses it. An exactly zero cross product stays a zero normal.
  float a[3], b[3];
  sub3(p2, p1, a);
  sub3(p3, p1, b);
  crossproduct(a, b, n);
  vecnorm(n);
}

void trianglenormal8(const double* p1, const double* p2, const double* p3, double* n) {
  double a[3], b[3];
  sub3(p2, p1, a);
  sub3(p3, p1, b);
  crossproduct8(a, b, n);
  vecnorm8(n);
}

// Half the length of the edge cross product: perpendicular legs of 3 and 4 give 12, hence an area
// of 6.
float areatri(const float* p1, const float* p2, const float* p3) {
  float a[3], b[3], c[3];
  sub3(p2, p1, a);
  sub3(p3, p1, b);
  crossproduct(a, b, c);
  return 0.5f * vecmod(c);
}

// Splits the figure along the diagonal p1-p3, so the corners must be given in cyclic order.
float arearect(const float* p1, const float* p2, const float* p3, const float* p4) {
  return std::fabs(areatri(p1, p2, p3)) + std::fabs(areatri(p1, p3, p4));
}

// Fans the polygon from its first point and adds the triangle normals weighted by area. Triangles
// that fold back at a concave corner have the opposite normal and subtract, which keeps the total
// right. A unit square gives two vectors (0,0,0.5), so the area is 1 and the normal (0,0,1).
float areapolygon(const float* points, int n, float* normal) {
  if (n < 3) {
    vector(normal, 0.0f, 0.0f, 0.0f);
    return 0.0f;
  }
  const float* p1 = pt(points, 0);
  if (n == 3) {
    trianglenormal(p1, pt(points, 1), pt(points, 2), normal);
    return std::fabs(areatri(p1, pt(points, 1), pt(points, 2)));
  }
  float s[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 1; i < n - 1; ++i) {
    float a = std::fabs(areatri(p1, pt(points, i), pt(points, i + 1)));
    float tn[3];
    trianglenormal(p1, pt(points, i), pt(points, i + 1), tn);
    s[0] = s[0] + a * tn[0];
    s[1] = s[1] + a * tn[1];
    s[2] = s[2] + a * tn[2];
  }
  float area = vecmod(s);
  if (area == 0.0f) {
    // A polygon of zero vector area has no direction: give a zero normal, not 0/0.
    vector(normal, 0.0f, 0.0f, 0.0f);
    return area;
  }
  normal[0] = s[0] / area;
  normal[1] = s[1] / area;
  normal[2] = s[2] / area;
  return area;
}

// The result is signed: it matches areapolygon's area times component k of its normal, so
// reversing the point order flips the sign. Too few points or an axis outside 1 to 3 gives 0.
float dirareapolygon(int k, const float* points, int n) {
  if (n < 3 || k < 1 || k > 3) return 0.0f;
  const float* p1 = pt(points, 0);
  float s = 0.0f;
  for (int i = 1; i < n - 1; ++i) {
    float tn[3];
    trianglenormal(p1, pt(points, i), pt(points, i + 1), tn);
    s = s + std::fabs(areatri(p1, pt(points, i), pt(points, i + 1))) * tn[k - 1];
  }
  return s;
}

void planeof3points(const double* p1, const double* p2, const double* p3, double* plane) {
  double n[3];
  trianglenormal8(p1, p2, p3, n);
  plane[0] = n[0];
  plane[1] = n[1];
  plane[2] = n[2];
  // Chosen so that p1 satisfies the equation: an upward normal through (0,0,5) gives the plane
  // (0,0,1,-5). If the normal came out zero, the whole plane is zero.
  plane[3] = -dotproduct8(n, p1);
}

void planeofpoint(const double* n, const double* p, double* plane) {
  // Computed before plane is written, so plane may share storage with n or p. The normal is stored
  // as given, without normalising.
  double d = -dotproduct8(n, p);
  plane[0] = n[0];
  plane[1] = n[1];
  plane[2] = n[2];
  plane[3] = d;
}

// Signed: positive on the side the normal points to. It is a true distance only when the plane's
// normal has unit length.
double planedist(const double* plane, const double* p) {
  return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
}

// Needs a unit normal, or the step along it has the wrong length. With plane (0,0,1,-5) and p =
// (1,2,7), s is 2 and q is (1,2,5). The distance is taken before q is written, so q may be p.
void projectonplane(const double* plane, const double* p, double* q) {
  double s = planedist(plane, p);
  q[0] = p[0] - s * plane[0];
  q[1] = p[1] - s * plane[1];
  q[2] = p[2] - s * plane[2];
}

// ---------------------------------------------------------------- volumes

float voltripiramid(const float* a, const float* p1, const float* p2, const float* p3) {
  // Half the cross product is the triangle's area vector, and its dot product with p1 - a is area
  // times height. The sign is positive when the triangle's normal points away from a. With a at
  // the origin and the three unit points as base, n is (1,1,1), s is 0.5 and the volume 1/6.
  float u[3], v[3], n[3];
  sub3(p2, p1, u);
  sub3(p3, p1, v);
  crossproduct(u, v, n);
  float s = 0.0f;
  for (int k = 0; k < 3; ++k) s = s + 0.5f * n[k] * (p1[k] - a[k]);
  return s * 0.33333334f;
}

float voltetra(const float* p1, const float* p2, const float* p3, const float* p4) {
  return std::fabs(voltripiramid(p4, p1, p2, p3));
}

// Sums pyramids from the centroid to eight surface triangles, one per end and two per side. The
// table's triangles do not all wind the same way relative to the outside, so absolute values are
// needed to stop them cancelling. This relies on the centroid lying on the inner side of each
// triangle.
float volprism(const float* points) {
  static constexpr int tri[8][3] = {{1, 2, 3}, {4, 5, 6}, {1, 3, 6}, {1, 6, 4},
                                    {2, 5, 6}, {2, 6, 3}, {1, 4, 5}, {1, 5, 2}};
  float c[3];
  centroid(points, 6, c);
  float v = 0.0f;
  for (const auto& t : tri)
    v = v + std::fabs(
                voltripiramid(c, pt(points, t[0] - 1), pt(points, t[1] - 1), pt(points, t[2] - 1)));
  return v;
}

// Same method as volprism, with two triangles for each of the six faces. In a unit cube each
// pyramid has base 0.5 and height 0.5, so twelve of 1/12 add up to 1. If a face is not flat, the
// result depends on the diagonal chosen in the table.
float volhexa(const float* points) {
  static constexpr int tri[12][3] = {{1, 2, 3}, {1, 3, 4}, {5, 6, 7}, {5, 7, 8},
                                     {1, 2, 6}, {1, 6, 5}, {4, 3, 7}, {4, 7, 8},
                                     {1, 4, 8}, {1, 8, 5}, {2, 3, 7}, {2, 7, 6}};
  float c[3];
  hexcentroid(points, c);
  float v = 0.0f;
  for (const auto& t : tri)
    v = v + std::fabs(
                voltripiramid(c, pt(points, t[0] - 1), pt(points, t[1] - 1), pt(points, t[2] - 1)));
  return v;
}

// ---------------------------------------------------------------- coordinates and rotations

void cyltocart(float* p) {
  // Both inputs are saved first because p[0] is overwritten before the sine is used. A second call
  // on the same point would take x as a radius.
  float r = p[0];
  float phi = p[1];
  p[0] = r * std::cos(phi);
  p[1] = r * std::sin(phi);
}

void cyltocart3(float* p1, float* p2, float* p3) {
  cyltocart(p1);
  cyltocart(p2);
  cyltocart(p3);
}

void cyltocart4(float* p1, float* p2, float* p3, float* p4) {
  cyltocart(p1);
  cyltocart(p2);
  cyltocart(p3);
  cyltocart(p4);
}

float angle2d(float x, float y) {
  float r = std::sqrt(x * x + y * y);
  float a = std::acos(x / r);
  if (y >= 0.0f) return a;
  return 6.2832f - a;
}

// Gives the point's coordinates in axes turned by +alpha (radians): a quarter turn takes (1,0) to
// (0,-1). rotate2dback with the same alpha undoes it.
void rotate2d(float alpha, float x, float y, float& xr, float& yr) {
  float c = std::cos(alpha);
  float s = std::sin(alpha);
  xr = x * c + y * s;
  yr = y * c - x * s;
}

void rotate2dback(float alpha, float x, float y, float& xr, float& yr) {
  float c = std::cos(alpha);
  float s = std::sin(alpha);
  xr = x * c - y * s;
  yr = x * s + y * c;
}

void rotmatrix(int axis, float angle, float* m) {
  float a = angle * 0.017453333f;
  float c = std::cos(a);
  float s = std::sin(a);
  // Element (i, j) at m[i + 3 j], 0-based: written here row by row.
  auto set = [m](float r00, float r01, float r02, float r10, float r11, float r12, float r20,
                 float r21, float r22) {
    m[0] = r00;
    m[3] = r01;
    m[6] = r02;
    m[1] = r10;
    m[4] = r11;
    m[7] = r12;
    m[2] = r20;
    m[5] = r21;
    m[8] = r22;
  };
  // An axis other than 2 or 3 is treated as axis 1. For axis 3 and 90 degrees, matvec3 takes
  // (1,0,0) to (0,-1,0), the same sense as rotate2d.
  if (axis == 3)
    set(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
  else if (axis == 2)
    set(c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
  else
    set(1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
}

Vec3 matvec3(const float* v, const float* m) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) r[i] = m[i] * v[0] + m[i + 3] * v[1] + m[i + 6] * v[2];
  return r;
}

// Walks the matrix by columns where matvec3 walks by rows. For a matrix from rotmatrix the
// transpose is the inverse, so this undoes matvec3.
Vec3 matvec3t(const float* v, const float* m) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
  return r;
}

Vec3 rotatepoint(const float* p, const float* s, const float* c, const float* m) {
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = p[k] - s[k] - c[k];
  Vec3 r = matvec3(d, m);
  for (int k = 0; k < 3; ++k) r[k] = r[k] + c[k];
  return r;
}

// Undoes rotatepoint when given the same s, c and a rotation matrix m: the shift s is taken off
// before the turn there and put back after it here.
Vec3 transformpoint(const float* p, const float* s, const float* c, const float* m) {
  float d[3];
  sub3(p, c, d);
  Vec3 r = matvec3t(d, m);
  for (int k = 0; k < 3; ++k) r[k] = r[k] + c[k] + s[k];
  return r;
}

void matmul3(const float* a, const float* b, float* c) {
  // The product is built aside because c may be a or b, whose elements are still needed. Applying
  // the result to a vector applies b first, then a.
  float t[9];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      t[i + 3 * j] = a[i] * b[3 * j] + a[i + 3] * b[3 * j + 1] + a[i + 6] * b[3 * j + 2];
  for (int k = 0; k < 9; ++k) c[k] = t[k];
}

void copymatrix3(const float* a, float* b) {
  for (int k = 0; k < 9; ++k) b[k] = a[k];
}

// ---------------------------------------------------------------- line and polygon

namespace {

// Writes one line per record, so a slash in the format makes an extra one: "(/a)" puts an empty
// line before the text and "(a/)" one after it. A format that does not suit its values throws.
void traceformat(os::Unit* u, std::string_view fmt, std::initializer_list<FArg> args) {
  FFormat f(fmt);
  for (const std::string& rec : fwrite_records(f, std::span<const FArg>(args.begin(), args.size())))
    u->write_line(rec);
}

constexpr std::string_view kExitOk =
    "     >{2}>>>>>> Выход: IsCrossPoligon = OK <<<<<<<<<<<<<<<<<<<<<<<=";

}  // namespace

// Tests the triangles of a fan from the first point and stops at the first hit. The fan matches
// the polygon when the outline is convex. The line runs both ways from p, so a crossing behind p
// counts too. On a false result x and normal may still hold values from the last triangle whose
// plane was met, so use them only after true.
bool IsCrossPoligon(int n, const double* points, const double* p, const double* u, double* x,
                    double* normal, os::Unit* trace) {
  vector8(x, 0.0, 0.0, 0.0);
  vector8(normal, 0.0, 0.0, 0.0);
  if (n <= 2) return false;
  os::Unit* tu = trace;
  if (tu) {
    traceformat(
        tu, "(/a)",
        {std::string_view("     >{2}>>>> Вход:  IsCrossPoligon <<<<<<<<<<<<<<<<<<<<<<<<<<=")});
    traceformat(tu, "(a,3(1x,1Pg10.3))",
                {std::string_view("      >>Линия (Точка): "), p[0], p[1], p[2]});
    traceformat(tu, "(a,3(1x,1Pg10.3))",
                {std::string_view("      >>Линия (Нормаль): "), u[0], u[1], u[2]});
  }
  const double* q1 = pt(points, 0);
  for (int k = 1; k < n - 1; ++k) {
    const double* q2 = pt(points, k);
    const double* q3 = pt(points, k + 1);
    double plane[4];
    planeof3points(q1, q2, q3, plane);
    // Only the first three elements of plane, its unit normal, are read here.
    double h = dotproduct8(plane, u);
    // Keeps the division below from a vanishing h. A triangle with a zero normal is skipped here
    // as well, and a line lying within the polygon's plane therefore counts as no crossing.
    if (std::fabs(h) < kParallel) continue;
    vector8(normal, plane[0], plane[1], plane[2]);
    // Solves the plane equation for p + t u. For plane (0,0,1,-5), p = (0,0,1) and u = (0,0,2), h
    // is 2 and t is 2, which puts x at z = 5.
    double t = -(dotproduct8(plane, p) + plane[3]) / h;
    for (int i = 0; i < 3; ++i) x[i] = p[i] + t * u[i];
    // Edges and corners are settled with a tolerance first, since rounding could give the sign
    // test below either answer there. The inner diagonals of the fan are covered too.
    if (pointonsegment8(q1, q2, x) || pointonsegment8(q2, q3, x) || pointonsegment8(q1, q3, x)) {
      if (tu) {
        const FArg msg[] = {std::string_view("   > Мы на границе или в вершине Треугольника!")};
        tu->write_line(listwrite(msg));
        traceformat(tu, "(a/)", {kExitOk});
      }
      return true;
    }
    // Each product is twice the signed area of the triangle formed by x and one edge. For (0,0),
    // (1,0), (0,1) and x = (0.25,0.25) they are 0.25, 0.5 and 0.25. Outside the triangle the signs
    // differ.
    double w1[3], w2[3], w3[3], c[3];
    sub3(q1, x, w1);
    sub3(q2, x, w2);
    sub3(q3, x, w3);
    crossproduct8(w1, w2, c);
    float dp1 = static_cast<float>(dotproduct8(c, plane));
    crossproduct8(w2, w3, c);
    float dp2 = static_cast<float>(dotproduct8(c, plane));
    crossproduct8(w3, w1, c);
    float dp3 = static_cast<float>(dotproduct8(c, plane));
    if (tu)
      traceformat(tu, "(a,3(1x,g14.6))",
                  {std::string_view("      >> DP1,DP2,DP3 ="), dp1, dp2, dp3});
    // Zero fits both cases, so a product too small for a float, which becomes zero when narrowed,
    // does not rule out a hit.
    if ((dp1 <= 0.0f && dp2 <= 0.0f && dp3 <= 0.0f) ||
        (dp1 >= 0.0f && dp2 >= 0.0f && dp3 >= 0.0f)) {
      if (tu) traceformat(tu, "(a/)", {kExitOk});
      return true;
    }
  }
  // Reached when no triangle was hit, including when each one was skipped as parallel; x and
  // normal are then still zero.
  if (tu)
    traceformat(tu, "(a/)",
                {std::string_view(
                    "     >{2}>>>>>> Выход: IsCrossPoligon = НЕТ пересечения <<<<<<<<<<<<=")});
  return false;
}

}  // namespace ft
