#include "ftools/atVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"
#include "os/atOS.h"

namespace {

using ft::Vec3;
using ft::Vec3d;

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------------ comparisons

struct EqCase {
  Vec3d a, b;
  bool eq;
};

TEST(AtVector, VecEqualIsPurelyRelative) {
  const EqCase cases[] = {
      {{0, 0, 0}, {0, 0, 0}, true},
      {{1e-30, 0, 0}, {0, 0, 0}, false},
      {{1, 2, 3}, {1, 2, 3}, true},
      {{1, 2, 3}, {1 + 1e-6, 2, 3}, true},  // 1e-6 <= 1e-5 * 2
      {{1, 2, 3}, {1 + 1e-4, 2, 3}, false},
      {{-1, 0, 0}, {1, 0, 0}, false},
      {{1e6, -1e6, 5}, {1e6 + 1, -1e6, 5}, true},
      {{0, 0, 5}, {0, 0, -5}, false},
  };
  for (const auto& c : cases) {
    float a[3], b[3];
    for (int k = 0; k < 3; ++k)
      a[k] = static_cast<float>(c.a[k]), b[k] = static_cast<float>(c.b[k]);
    EXPECT_EQ(ft::vecequal(a, b), c.eq) << c.a[0] << " " << c.b[0];
    EXPECT_EQ(ft::vecequal(b, a), c.eq);
  }
}

TEST(AtVector, VecEqual8AndRealEqual8) {
  const EqCase vcases[] = {
      {{0, 0, 0}, {0, 0, 0}, true},
      {{1e-30, 0, 0}, {0, 0, 0}, false},
      {{1, 1, 1}, {1 + 1e-9, 1, 1}, true},
      {{1, 1, 1}, {1 + 1e-7, 1, 1}, false},
  };
  for (const auto& c : vcases) EXPECT_EQ(ft::vecequal8(c.a.data(), c.b.data()), c.eq);

  struct R {
    double x, y;
    bool eq;
  };
  const R rcases[] = {
      {0, 0, true},
      {1e-21, -5e-21, true},  // both below 1e-20
      {1e-21, 1e-19, false},  // one above and far apart
      {1, 1 + 1e-8, true},
      {1, 1 + 1e-6, false},
      {-3, 3, false},
      {1e10, 1e10 + 100, true},
      // The tolerances are single-precision constants widened to double: 1e-20f is just
      // below 1e-20, 1e-7f just above 1e-7.
      {9.9999998e-21, 0, false},
      {1, 1 + 2.000000212e-7, true},
  };
  for (const auto& c : rcases) {
    EXPECT_EQ(ft::realequal8(c.x, c.y), c.eq) << c.x << " " << c.y;
    EXPECT_EQ(ft::realequal8(c.y, c.x), c.eq);
  }
}

TEST(AtVector, PointOnSegment8) {
  struct C {
    Vec3d p1, p2, x;
    bool on;
  };
  const C cases[] = {
      {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, true},            // at an end
      {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, true},            // at the other end
      {{0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}, true},      // midpoint
      {{0, 0, 0}, {1, 1, 1}, {1.5, 1.5, 1.5}, false},     // beyond
      {{0, 0, 0}, {1, 1, 1}, {-0.5, -0.5, -0.5}, false},  // before
      {{0, 0, 0}, {1, 1, 1}, {0.5, 0.6, 0.5}, false},     // off the line
      {{0, 2, 3}, {4, 2, 3}, {1, 2, 3}, true},            // parallel to x
      {{0, 2, 3}, {4, 2, 3}, {1, 2.1, 3}, false},         // constant y must match
      {{0, 2, 3}, {4, 2, 3}, {1, 2, 2.9}, false},         // constant z must match
      {{1, 0, 5}, {1, 2, 5}, {1, 1.999, 5}, true},        // parallel to y
      {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, true},            // degenerate, at the point
      {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, false},           // degenerate
      // Far off the line in one coordinate: never on the segment, however large the parameter.
      {{0, 0, 0}, {1, 1, 0}, {0.5, -2e8, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ft::pointonsegment8(c.p1.data(), c.p2.data(), c.x.data()), c.on)
        << c.x[0] << "," << c.x[1] << "," << c.x[2];
}

// ------------------------------------------------------------------ basic vectors

TEST(AtVector, BasicVectorRoutines) {
  float a[3] = {1, 2, 3}, b[3] = {4, -5, 6}, c[3] = {9, 9, 9};
  EXPECT_FLOAT_EQ(ft::dotproduct(a, b), 12.0f);
  ft::crossproduct(a, b, c);
  EXPECT_FLOAT_EQ(c[0], 27.0f);
  EXPECT_FLOAT_EQ(c[1], 6.0f);
  EXPECT_FLOAT_EQ(c[2], -13.0f);
  ft::crossproduct(a, b, a);  // the result may overwrite an argument
  EXPECT_FLOAT_EQ(a[0], 27.0f);
  EXPECT_FLOAT_EQ(a[2], -13.0f);
  EXPECT_FLOAT_EQ(ft::crossproduct2d(b, c), 4.0f * 6.0f - (-5.0f) * 27.0f);

  float v[3];
  ft::vector(v, 3, 4, 12);
  EXPECT_FLOAT_EQ(ft::vecmod(v), 13.0f);
  ft::vecnorm(v);
  EXPECT_NEAR(v[0], 3.0f / 13, 1e-7);
  EXPECT_NEAR(ft::vecmod(v), 1.0f, 1e-6);
  float z[3] = {0, 0, 0};
  ft::vecnorm(z);
  EXPECT_EQ(z[0], 0.0f);
  EXPECT_EQ(z[2], 0.0f);

  double d[3], e[3] = {0, 0, 0};
  ft::vector8(d, 2, 3, 6);
  EXPECT_DOUBLE_EQ(ft::vecmod8(d), 7.0);
  double f[3] = {1, 0, 0}, g[3];
  ft::crossproduct8(d, f, g);
  EXPECT_DOUBLE_EQ(g[0], 0.0);
  EXPECT_DOUBLE_EQ(g[1], 6.0);
  EXPECT_DOUBLE_EQ(g[2], -3.0);
  EXPECT_DOUBLE_EQ(ft::dotproduct8(d, g), 0.0);
  ft::vecnorm8(d);
  EXPECT_NEAR(ft::vecmod8(d), 1.0, 1e-15);
  ft::vecnorm8(e);
  EXPECT_EQ(e[1], 0.0);

  float w[3] = {3, 4, 5}, unit[3] = {0, 0, 1}, rest[3], along[3];
  ft::vecsplit(w, unit, rest, along);
  EXPECT_FLOAT_EQ(along[2], 5.0f);
  EXPECT_FLOAT_EQ(along[0], 0.0f);
  EXPECT_FLOAT_EQ(rest[0], 3.0f);
  EXPECT_FLOAT_EQ(rest[1], 4.0f);
  EXPECT_FLOAT_EQ(rest[2], 0.0f);

  const float pts[] = {0, 0, 0, 2, 0, 0, 2, 4, 0, 0, 4, 6};
  float cen[3];
  ft::centroid(pts, 4, cen);
  EXPECT_FLOAT_EQ(cen[0], 1.0f);
  EXPECT_FLOAT_EQ(cen[1], 2.0f);
  EXPECT_FLOAT_EQ(cen[2], 1.5f);
}

// ------------------------------------------------------------------ volumes

// Unit-cube corners in the hexahedron order: 1-2-3-4 at z0, 5-8 above.
constexpr float kCube[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
                             0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};

struct Affine {
  std::array<float, 9> m;  // row by row
  std::array<float, 3> t;
  float det;
};

std::array<float, 24> mapcube(const Affine& a) {
  std::array<float, 24> r{};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k)
      r[3 * i + k] = a.m[3 * k] * kCube[3 * i] + a.m[3 * k + 1] * kCube[3 * i + 1] +
                     a.m[3 * k + 2] * kCube[3 * i + 2] + a.t[k];
  return r;
}

TEST(AtVector, VolHexaOfAffineImagesOfTheCube) {
  const Affine cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1},         // unit cube
      {{2, 0, 0, 0, 3, 0, 0, 0, 4}, {-5, 7, 1}, 24},       // scaled and shifted box
      {{1, 0, 1, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1},         // sheared: x += z
      {{1, 0.5f, 0, 0, 1, 0.25f, 0, 0, 2}, {1, 1, 1}, 2},  // sheared twice and stretched
      {{0, 1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}, -1},        // mirrored: point order reversed
      {{2, 1, 0, 1, 2, 0, 0, 0, 0.5f}, {3, 3, 3}, 1.5f},   // general parallelepiped
  };
  for (const auto& c : cases) {
    auto p = mapcube(c);
    EXPECT_NEAR(ft::volhexa(p.data()), std::fabs(c.det), 1e-5f * std::fabs(c.det)) << c.det;
  }
}

TEST(AtVector, VolHexaOfFrustum) {
  // Square frustum: base 2 x 2 at z = 0, top 1 x 1 at z = 1, centred; volume (4 + 1 + 2) / 3.
  const float p[24] = {-1,    -1,    0, 1,    -1,    0, 1,    1,    0, -1,    1,    0,
                       -0.5f, -0.5f, 1, 0.5f, -0.5f, 1, 0.5f, 0.5f, 1, -0.5f, 0.5f, 1};
  EXPECT_NEAR(ft::volhexa(p), 7.0f / 3.0f, 1e-5f);
  float c[3];
  ft::hexcentroid(p, c);
  EXPECT_FLOAT_EQ(c[2], 0.5f);
  EXPECT_FLOAT_EQ(c[0], 0.0f);
}

TEST(AtVector, VolHexaSplitsNonPlanarFacesAlongTheirFixedDiagonals) {
  // One corner of the unit cube moved off its face along z: the two faces of the corner that
  // are split along a diagonal through it bulge out (4/3), the other split folds in (7/6).
  struct C {
    int corner;  // 1-8
    float z;
    float vol;
  };
  const C cases[] = {
      {5, 2, 4.0f / 3},  {6, 2, 7.0f / 6},  {7, 2, 4.0f / 3},  {8, 2, 7.0f / 6},  // top split 5-7
      {2, -1, 7.0f / 6}, {3, -1, 4.0f / 3}, {4, -1, 7.0f / 6},  // bottom split 1-3
  };
  for (const auto& c : cases) {
    float p[24];
    std::copy(kCube, kCube + 24, p);
    p[3 * (c.corner - 1) + 2] = c.z;
    EXPECT_NEAR(ft::volhexa(p), c.vol, 1e-6f) << "corner " << c.corner;
  }
}

TEST(AtVector, VolPrism) {
  struct C {
    std::array<float, 18> p;
    float vol;
  };
  const C cases[] = {
      {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1}, 0.5f},   // right prism
      {{0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 2, 0, 4, 0, 3, 4}, 12.0f},  // scaled: 3 * 4
      // Oblique: top shifted by (1, 1) at height 2; base area 0.5.
      {{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 2, 2, 1, 2, 1, 2, 2}, 1.0f},
      // Reversed order of the base triangle.
      {{0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1}, 0.5f},
  };
  for (const auto& c : cases) EXPECT_NEAR(ft::volprism(c.p.data()), c.vol, 1e-6f * c.vol * 10);
}

TEST(AtVector, VolPrismSplitsSideFacesAlongTheirFixedDiagonals) {
  // Right prism of legs 2 and height 2 (volume 4) with one top point moved sideways: the side
  // faces become non-planar, and the volume depends on the diagonals 1-6, 2-6 and 1-5.
  struct C {
    int point;  // 4-6
    float dx, dy;
    float vol;
  };
  const C cases[] = {
      {4, 1, 1, 8.0f / 3}, {5, 0, 1, 10.0f / 3}, {6, 1, 1, 16.0f / 3}, {6, 1, 0, 4.0f}};
  for (const auto& c : cases) {
    float p[18] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 2, 0, 2, 0, 2, 2};
    p[3 * (c.point - 1)] += c.dx;
    p[3 * (c.point - 1) + 1] += c.dy;
    EXPECT_NEAR(ft::volprism(p), c.vol, 2e-6f) << "point " << c.point;
  }
}

TEST(AtVector, VolTetraIsOrderIndependent) {
  const float base[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int perm[4] = {0, 1, 2, 3};
  int count = 0;
  do {
    EXPECT_NEAR(ft::voltetra(base[perm[0]], base[perm[1]], base[perm[2]], base[perm[3]]),
                1.0f / 6.0f, 1e-7f);
    ++count;
  } while (std::next_permutation(perm, perm + 4));
  EXPECT_EQ(count, 24);
  const float s[4][3] = {{1, 1, 1}, {3, 1, 1}, {1, 4, 1}, {1, 1, 6}};  // legs 2, 3, 5
  EXPECT_NEAR(ft::voltetra(s[0], s[1], s[2], s[3]), 5.0f, 1e-5f);
}

TEST(AtVector, VolTriPiramidIsSigned) {
  const float a[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0}, p3[3] = {0, 0, 1};
  EXPECT_NEAR(ft::voltripiramid(a, p1, p2, p3), 1.0f / 6.0f, 1e-7f);
  EXPECT_NEAR(ft::voltripiramid(a, p1, p3, p2), -1.0f / 6.0f, 1e-7f);
  EXPECT_EQ(ft::voltripiramid(p1, p1, p2, p3), 0.0f);  // apex in the base plane
}

// ------------------------------------------------------------------ areas

TEST(AtVector, TriangleAndRectangleAreas) {
  const float p1[3] = {0, 0, 0}, p2[3] = {3, 0, 0}, p3[3] = {3, 4, 0}, p4[3] = {0, 4, 0};
  EXPECT_FLOAT_EQ(ft::areatri(p1, p2, p3), 6.0f);
  EXPECT_FLOAT_EQ(ft::areatri(p1, p3, p2), 6.0f);  // unsigned
  EXPECT_FLOAT_EQ(ft::arearect(p1, p2, p3, p4), 12.0f);
  float n[3];
  ft::trianglenormal(p1, p2, p3, n);
  EXPECT_FLOAT_EQ(n[2], 1.0f);
  ft::trianglenormal(p1, p3, p2, n);
  EXPECT_FLOAT_EQ(n[2], -1.0f);
  ft::trianglenormal(p1, p1, p2, n);  // degenerate: zero normal
  EXPECT_EQ(ft::vecmod(n), 0.0f);
  const double q1[3] = {0, 0, 0}, q2[3] = {0, 2, 0}, q3[3] = {0, 0, 2};
  double m[3];
  ft::trianglenormal8(q1, q2, q3, m);
  EXPECT_DOUBLE_EQ(m[0], 1.0);
  EXPECT_DOUBLE_EQ(m[1], 0.0);
}

TEST(AtVector, AreaPolygon) {
  struct C {
    std::vector<float> p;
    float area;
    Vec3 normal;
  };
  const float h = std::sqrt(3.0f) / 2.0f;
  const C cases[] = {
      {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 1.0f, {0, 0, 1}},   // unit square, anticlockwise
      {{0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 1.0f, {0, 0, -1}},  // clockwise
      {{0, 0, 0, 1, 0, 0}, 0.0f, {0, 0, 0}},                     // two points
      {{}, 0.0f, {0, 0, 0}},                                     // none
      {{0, 0, 0, 2, 0, 0, 0, 2, 0}, 2.0f, {0, 0, 1}},            // triangle
      {{1, 0, 0, 1, 2, 0, 1, 2, 3, 1, 0, 3}, 6.0f, {1, 0, 0}},   // rectangle in x = 1
      // Regular hexagon of side 1 in z = 5.
      {{1, 0, 5, 0.5f, h, 5, -0.5f, h, 5, -1, 0, 5, -0.5f, -h, 5, 0.5f, -h, 5},
       3 * std::sqrt(3.0f) / 2,
       {0, 0, 1}},
      // Non-planar quadrilateral: the length of the vector area 0.5 (0,0,1) + 0.5 (1,-1,0),
      // not the sum 0.5 + 0.707 of the triangle areas.
      {{0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1},
       std::sqrt(0.75f),
       {1 / std::sqrt(3.0f), -1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)}},
      // Collinear points: no area, and a zero normal rather than 0/0.
      {{0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}, 0.0f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.p.size() / 3);
    float nrm[3] = {7, 7, 7};
    float a = ft::areapolygon(c.p.data(), n, nrm);
    EXPECT_NEAR(a, c.area, 1e-5f) << "n=" << n;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(nrm[k], c.normal[k], 1e-6f) << "n=" << n << " k=" << k;
  }
}

TEST(AtVector, DirAreaPolygon) {
  // Unit square tilted by 45 degrees about the x axis: projections 0, -/+ 1/sqrt2.
  const float s = std::sqrt(0.5f);
  const float p[] = {0, 0, 0, 1, 0, 0, 1, s, s, 0, s, s};
  EXPECT_NEAR(ft::dirareapolygon(1, p, 4), 0.0f, 1e-7f);
  EXPECT_NEAR(ft::dirareapolygon(2, p, 4), -s, 1e-6f);
  EXPECT_NEAR(ft::dirareapolygon(3, p, 4), s, 1e-6f);
  EXPECT_EQ(ft::dirareapolygon(3, p, 2), 0.0f);
  EXPECT_EQ(ft::dirareapolygon(4, p, 4), 0.0f);  // no such axis
}

// ------------------------------------------------------------------ planes

TEST(AtVector, Planes) {
  struct C {
    Vec3d p1, p2, p3;
    std::array<double, 4> plane;
  };
  const double r3 = 1.0 / std::sqrt(3.0);
  const C cases[] = {
      {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1, -1}},
      {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {0, 0, -1, 1}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {r3, r3, r3, -r3}},
      {{2, 5, -1}, {2, 0, 3}, {2, 7, 7}, {-1, 0, 0, 2}},
  };
  for (const auto& c : cases) {
    double pl[4];
    ft::planeof3points(c.p1.data(), c.p2.data(), c.p3.data(), pl);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pl[k], c.plane[k], 1e-14) << k;
    // Each of the three points lies in its plane.
    EXPECT_NEAR(ft::planedist(pl, c.p1.data()), 0.0, 1e-14);
    EXPECT_NEAR(ft::planedist(pl, c.p2.data()), 0.0, 1e-14);
    EXPECT_NEAR(ft::planedist(pl, c.p3.data()), 0.0, 1e-14);
  }
  double pl[4];
  const double n[3] = {0, 0, 2}, at[3] = {5, 5, 3};
  ft::planeofpoint(n, at, pl);  // the normal is kept as given
  EXPECT_DOUBLE_EQ(pl[2], 2.0);
  EXPECT_DOUBLE_EQ(pl[3], -6.0);
  const double unit[4] = {r3, r3, r3, -r3}, p[3] = {1, 1, 1};
  EXPECT_NEAR(ft::planedist(unit, p), 2 * r3, 1e-15);
  double q[3];
  ft::projectonplane(unit, p, q);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], 1.0 / 3.0, 1e-15);
}

// ------------------------------------------------------------------ coordinates, rotations

TEST(AtVector, CylToCart) {
  float p[3] = {2, static_cast<float>(kPi / 2), 5};
  ft::cyltocart(p);
  EXPECT_NEAR(p[0], 0.0f, 1e-6f);
  EXPECT_NEAR(p[1], 2.0f, 1e-6f);
  EXPECT_EQ(p[2], 5.0f);
  float a[3] = {1, 0, 0}, b[3] = {1, static_cast<float>(kPi), 1},
        c[3] = {3, static_cast<float>(kPi / 4), 2}, d[3] = {0, 1, 7};
  ft::cyltocart4(a, b, c, d);
  EXPECT_FLOAT_EQ(a[0], 1.0f);
  EXPECT_NEAR(b[0], -1.0f, 1e-6f);
  EXPECT_NEAR(c[0], 3 * std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(c[1], 3 * std::sqrt(0.5f), 1e-6f);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_EQ(d[2], 7.0f);
}

TEST(AtVector, Angle2d) {
  struct C {
    float x, y, a;
  };
  const C cases[] = {
      {1, 0, 0},
      {0, 1, static_cast<float>(kPi / 2)},
      {-1, 0, static_cast<float>(kPi)},
      {0, -1, 6.2832f - static_cast<float>(kPi / 2)},
      {1, 1, static_cast<float>(kPi / 4)},
      {3, -3, 6.2832f - static_cast<float>(kPi / 4)},
  };
  for (const auto& c : cases) EXPECT_NEAR(ft::angle2d(c.x, c.y), c.a, 2e-6f) << c.x << "," << c.y;
  // Just below the positive x axis the angle approaches the full turn 6.2832, above 2 pi.
  float a = ft::angle2d(1.0f, -1e-7f);
  EXPECT_GT(a, static_cast<float>(2 * kPi));
  EXPECT_NEAR(a, 6.2832f, 1e-6f);
}

TEST(AtVector, Rotate2dRoundTrip) {
  const float angles[] = {0.0f, 0.3f, -1.2f, 3.0f};
  for (float al : angles) {
    float xr, yr, xb, yb;
    ft::rotate2d(al, 2.0f, -1.5f, xr, yr);
    ft::rotate2dback(al, xr, yr, xb, yb);
    EXPECT_NEAR(xb, 2.0f, 1e-6f);
    EXPECT_NEAR(yb, -1.5f, 1e-6f);
  }
  float xr, yr;
  ft::rotate2d(static_cast<float>(kPi / 2), 1.0f, 0.0f, xr, yr);  // axes turned by +90 degrees
  EXPECT_NEAR(xr, 0.0f, 1e-6f);
  EXPECT_NEAR(yr, -1.0f, 1e-6f);
}

struct RotCase {
  int axis;
  float angle;
  Vec3 v, mv;  // M v
};

TEST(AtVector, RotMatrixTurnsInTheNegativeSense) {
  const RotCase cases[] = {
      {3, 90, {1, 0, 0}, {0, -1, 0}}, {3, 90, {0, 1, 0}, {1, 0, 0}},
      {3, -90, {1, 0, 0}, {0, 1, 0}}, {2, 90, {0, 0, 1}, {-1, 0, 0}},
      {2, 90, {1, 0, 0}, {0, 0, 1}},  {1, 90, {0, 1, 0}, {0, 0, -1}},
      {1, 90, {0, 0, 1}, {0, 1, 0}},  {7, 90, {0, 1, 0}, {0, 0, -1}},  // any other axis is axis 1
      {3, 0, {1, 2, 3}, {1, 2, 3}},   {3, 45, {1, 1, 5}, {std::sqrt(2.0f), 0, 5}},
  };
  for (const auto& c : cases) {
    float m[9];
    ft::rotmatrix(c.axis, c.angle, m);
    Vec3 r = ft::matvec3(c.v.data(), m);
    // 90 degrees times 0.017453333 is not quite a right angle: cos = -3.6e-6.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(r[k], c.mv[k], 1e-5f) << c.axis << " " << c.angle << " k=" << k;
    // The transpose turns it back.
    Vec3 b = ft::matvec3t(r.data(), m);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], c.v[k], 2e-6f);
  }
}

TEST(AtVector, RotMatrixUsesTheSinglePrecisionDegree) {
  // 180 degrees times 0.017453333 overshoots pi by about 7.2e-6 (with pi / 180 in single
  // precision the sine would be -8.7e-8).
  float m[9];
  ft::rotmatrix(3, 180.0f, m);
  EXPECT_NEAR(m[3], -7.24e-6f, 5e-8f);  // element (1, 2) = sin
  EXPECT_NEAR(m[0], -1.0f, 1e-7f);
  // Consistent with rotate2d at the same angle.
  float xr, yr;
  ft::rotate2d(30.0f * 0.017453333f, 0.7f, -0.2f, xr, yr);
  ft::rotmatrix(3, 30.0f, m);
  const float v[3] = {0.7f, -0.2f, 4};
  Vec3 r = ft::matvec3(v, m);
  EXPECT_FLOAT_EQ(r[0], xr);
  EXPECT_FLOAT_EQ(r[1], yr);
  EXPECT_FLOAT_EQ(r[2], 4.0f);
}

TEST(AtVector, RotationMatricesAreOrthogonalAndCompose) {
  const float angles[] = {0, 17, 90, 135, -60, 300};
  for (int axis = 1; axis <= 3; ++axis)
    for (float a : angles) {
      float m[9], p[9];
      ft::rotmatrix(axis, a, m);
      // Mt M = I: the columns are orthonormal.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          float s = m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
          EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-6f);
        }
      double md[9];
      for (int k = 0; k < 9; ++k) md[k] = m[k];
      EXPECT_NEAR(ft::det3(md), 1.0, 1e-6);
      // Two turns about one axis make one turn by the sum.
      float m2[9], sum[9];
      ft::rotmatrix(axis, 25.0f, m2);
      ft::matmul3(m, m2, p);
      ft::rotmatrix(axis, a + 25.0f, sum);
      for (int k = 0; k < 9; ++k) EXPECT_NEAR(p[k], sum[k], 2e-6f) << axis << " " << a;
    }
}

TEST(AtVector, MatMul3IsColumnMajorAndMayOverwriteItsArguments) {
  // A = [[1,2,3],[4,5,6],[7,8,10]], B = [[0,1,0],[0,0,1],[1,0,0]] (cyclic permutation)
  const float a0[9] = {1, 4, 7, 2, 5, 8, 3, 6, 10};
  const float b0[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  // A B moves columns: column 1 of AB = A col 3, col 2 = A col 1, col 3 = A col 2.
  const float ab[9] = {3, 6, 10, 1, 4, 7, 2, 5, 8};
  float c[9];
  ft::matmul3(a0, b0, c);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(c[k], ab[k]);
  float a[9], b[9];
  ft::copymatrix3(a0, a);
  ft::matmul3(a, b0, a);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(a[k], ab[k]);
  ft::copymatrix3(b0, b);
  ft::matmul3(a0, b, b);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(b[k], ab[k]);
}

TEST(AtVector, RotatePointAndTransformPointAreInverse) {
  const float p[3] = {1.5f, -2, 0.25f}, s[3] = {0.5f, 1, -1}, c[3] = {3, 3, 3};
  for (int axis = 1; axis <= 3; ++axis) {
    float m[9];
    ft::rotmatrix(axis, 37.0f, m);
    Vec3 q = ft::rotatepoint(p, s, c, m);
    Vec3 back = ft::transformpoint(q.data(), s, c, m);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], p[k], 1e-5f);
  }
  // Identity rotation: rotatepoint only removes the shift.
  float id[9];
  ft::rotmatrix(3, 0.0f, id);
  Vec3 q = ft::rotatepoint(p, s, c, id);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(q[k], p[k] - s[k]);
  // Quarter turn about z around the centre (3, 3, 3), no shift: (4, 3, 3) -> (3, 2, 3).
  float m[9];
  ft::rotmatrix(3, 90.0f, m);
  const float zero[3] = {0, 0, 0}, p2[3] = {4, 3, 3};
  q = ft::rotatepoint(p2, zero, c, m);
  EXPECT_NEAR(q[0], 3.0f, 1e-5f);
  EXPECT_NEAR(q[1], 2.0f, 1e-5f);
  EXPECT_EQ(q[2], 3.0f);
}

// ------------------------------------------------------------------ linear systems

TEST(AtVector, Det3AndSolve2x2) {
  // Column by column: A = [[4,-2,1],[3,6,-4],[2,1,8]]
  const double a[9] = {4, 3, 2, -2, 6, 1, 1, -4, 8};
  EXPECT_DOUBLE_EQ(ft::det3(a), 4 * (48 + 4) + 2 * (24 + 8) + (3 - 12));
  const double sing[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  EXPECT_EQ(ft::det3(sing), 0.0);
  // 2x + 3y = 8, x - y = -1  ->  x = 1, y = 2; rec = b1, b2, a11, a21, a12, a22
  const double rec[6] = {8, -1, 2, 1, 3, -1};
  double x, y;
  ft::solve2x2(x, y, rec);
  EXPECT_DOUBLE_EQ(x, 1.0);
  EXPECT_DOUBLE_EQ(y, 2.0);
}

TEST(AtVector, Solve3x3) {
  struct C {
    std::array<double, 9> a;  // column by column
    Vec3d b, x;
    double tol;
  };
  const C cases[] = {
      // Full non-symmetric system with x = (1, 2, 3).
      {{4, 3, 2, -2, 6, 1, 1, -4, 8}, {3, 3, 28}, {1, 2, 3}, 1e-14},
      // diag(2, 0, 4): the middle component stays 0.
      {{2, 0, 0, 0, 0, 0, 0, 0, 4}, {2, 5, 8}, {1, 0, 2}, 0},
      // All diagonal elements below 1e-30: zero whatever the rest.
      {{1e-31, 5, 6, 7, 0, 9, 1, 2, -1e-31}, {1, 2, 3}, {0, 0, 0}, 0},
      // One diagonal element: x2 = b2 / a22 only.
      {{0, 1, 1, 1, 5, 1, 1, 1, 0}, {9, 10, 9}, {0, 2, 0}, 0},
      // Two: rows/columns 1 and 3 make 2 x + z = 3, x + 4 z = 5; x2 stays 0.
      {{2, 7, 1, 5, 0, 3, 1, 9, 4}, {3, 99, 5}, {1, 0, 1}, 1e-15},
      // Singular with a consistent right-hand side: every Cramer numerator is 0.
      {{1, 4, 7, 2, 5, 8, 3, 6, 9}, {6, 15, 24}, {0, 0, 0}, 0},
      // Singular 2 x 2 block (a33 = 0): both components stay 0 instead of 0/0.
      {{1, 2, 0, 2, 4, 0, 0, 0, 0}, {1, 2, 3}, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    double x[3] = {9, 9, 9};
    ft::solve3x3(c.a.data(), c.b.data(), x);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(x[k], c.x[k], c.tol) << "case b1=" << c.b[0] << " k=" << k;
  }
  // Singular and inconsistent: the determinant is replaced by 1e-30, as single precision.
  const double sing[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9}, b[3] = {1, 0, 0};
  double x[3];
  ft::solve3x3(sing, b, x);
  EXPECT_DOUBLE_EQ(x[0], -3.0 / static_cast<double>(1e-30f));
}

// ------------------------------------------------------------------ line and polygon

struct CrossCase {
  std::vector<double> poly;
  Vec3d p, u;
  bool hit;
  Vec3d x;
};

TEST(AtVector, IsCrossPoligon) {
  const std::vector<double> sq = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<double> tri = {0, 0, 2, 4, 0, 2, 0, 4, 2};
  const CrossCase cases[] = {
      {sq, {0.25, 0.5, 1}, {0, 0, -1}, true, {0.25, 0.5, 0}},
      {sq, {2, 2, 1}, {0, 0, -1}, false, {2, 2, 0}},
      {sq, {0.25, 0.5, 1}, {1, 0, 0}, false, {0, 0, 0}},     // parallel
      {sq, {1, 0, 1}, {0, 0, -1}, true, {1, 0, 0}},          // through a vertex
      {sq, {0.5, 0, -3}, {0, 0, 1}, true, {0.5, 0, 0}},      // through an edge, from below
      {sq, {0.5, 0.5, 1}, {0, 0, 1}, true, {0.5, 0.5, 0}},   // the line, not a ray
      {sq, {0.3, 0.3, 1}, {1, 1, -2}, true, {0.8, 0.8, 0}},  // oblique
      {sq, {1.2, 0.5, 1}, {0, 0, -1}, false, {1.2, 0.5, 0}},
      {tri, {1, 1, 0}, {0, 0, 1}, true, {1, 1, 2}},
      {tri, {3, 3, 0}, {0, 0, 1}, false, {3, 3, 2}},
      {tri, {2, 2, 5}, {0, 0, 1}, true, {2, 2, 2}},                   // on the hypotenuse
      {{0, 0, 0, 1, 0, 0}, {0, 0, 1}, {0, 0, -1}, false, {0, 0, 0}},  // two points
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.poly.size() / 3);
    double x[3] = {9, 9, 9}, nrm[3] = {9, 9, 9};
    bool hit = ft::IsCrossPoligon(n, c.poly.data(), c.p.data(), c.u.data(), x, nrm);
    EXPECT_EQ(hit, c.hit) << c.p[0] << "," << c.p[1] << "," << c.p[2];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], c.x[k], 1e-14) << k;
    if (c.x != Vec3d{0, 0, 0} || c.hit) {
      EXPECT_NEAR(std::fabs(nrm[2]), 1.0, 1e-15);
    }
  }
}

std::vector<std::string> traced(const std::vector<double>& poly, Vec3d p, Vec3d u, bool& hit) {
  const kvtest::TempDir dir;
  const auto path = dir.path() / "trace.txt";
  os::Unit unit;
  EXPECT_TRUE(unit.open_text(path.string(), os::OpenStatus::Replace));
  double x[3], n[3];
  hit = ft::IsCrossPoligon(static_cast<int>(poly.size() / 3), poly.data(), p.data(), u.data(), x, n,
                           &unit);
  unit.close();
  std::vector<std::string> lines;
  os::Unit in;
  EXPECT_TRUE(in.open_text(path.string(), os::OpenStatus::Old));
  std::string s;
  while (in.read_line(s)) lines.push_back(s);
  in.close();
  return lines;
}

// Expected lines written by gfortran with the same formats.
const std::string kEntry = "     >{2}>>>> Вход:  IsCrossPoligon <<<<<<<<<<<<<<<<<<<<<<<<<<=";
const std::string kOk = "     >{2}>>>>>> Выход: IsCrossPoligon = OK <<<<<<<<<<<<<<<<<<<<<<<=";
const std::string kNo = "     >{2}>>>>>> Выход: IsCrossPoligon = НЕТ пересечения <<<<<<<<<<<<=";

TEST(AtVector, IsCrossPoligonTrace) {
  const std::vector<double> sq = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  bool hit = false;
  auto lines = traced(sq, {0.25, 0.5, 1}, {0, 0, -1}, hit);
  EXPECT_TRUE(hit);
  const std::vector<std::string> inside = {
      "",
      kEntry,
      "      >>Линия (Точка):   0.250      0.500       1.00    ",
      "      >>Линия (Нормаль):    0.00       0.00      -1.00    ",
      "      >> DP1,DP2,DP3 =   0.500000       0.750000      -0.250000    ",
      "      >> DP1,DP2,DP3 =   0.250000       0.500000       0.250000    ",
      kOk,
      "",
  };
  EXPECT_EQ(lines, inside);

  lines = traced(sq, {2, 2, 1}, {0, 0, -1}, hit);
  EXPECT_FALSE(hit);
  const std::vector<std::string> miss = {
      "",
      kEntry,
      "      >>Линия (Точка):    2.00       2.00       1.00    ",
      "      >>Линия (Нормаль):    0.00       0.00      -1.00    ",
      "      >> DP1,DP2,DP3 =    2.00000       -1.00000        0.00000    ",
      "      >> DP1,DP2,DP3 =    0.00000       -1.00000        2.00000    ",
      kNo,
      "",
  };
  EXPECT_EQ(lines, miss);

  lines = traced(sq, {1, 0, 1}, {0, 0, -1}, hit);
  EXPECT_TRUE(hit);
  const std::vector<std::string> vertex = {
      "",
      kEntry,
      "      >>Линия (Точка):    1.00       0.00       1.00    ",
      "      >>Линия (Нормаль):    0.00       0.00      -1.00    ",
      "    > Мы на границе или в вершине Треугольника!",
      kOk,
      "",
  };
  EXPECT_EQ(lines, vertex);

  // Fewer than three points: no trace at all.
  lines = traced({0, 0, 0, 1, 0, 0}, {1, 0, 1}, {0, 0, -1}, hit);
  EXPECT_FALSE(hit);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
