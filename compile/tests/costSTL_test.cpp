// Triangulation of planar contours by ear cutting.
#include "compile/costSTL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"

using namespace co;

namespace {

struct Contour {
  std::vector<float> a, b;
  CostPoints points() const { return {a, b}; }
  std::int32_t n() const { return static_cast<std::int32_t>(a.size()); }
};

// Twice the signed area of the triangle of contour points.
float area2(const Contour& c, const CostTriangle& t) {
  const auto A = [&](std::int32_t k) { return c.a[static_cast<std::size_t>(k - 1)]; };
  const auto B = [&](std::int32_t k) { return c.b[static_cast<std::size_t>(k - 1)]; };
  return (A(t.t2) - A(t.t1)) * (B(t.t3) - B(t.t1)) - (A(t.t3) - A(t.t1)) * (B(t.t2) - B(t.t1));
}

struct Result {
  std::int32_t slots = 0;
  std::vector<CostTriangle> tri;  // the non-empty ones
};

Result triangulate(const Contour& c) {
  std::vector<std::int32_t> list(static_cast<std::size_t>(c.n()));
  std::iota(list.begin(), list.end(), 1);
  std::vector<CostTriangle> all;
  Result r;
  r.slots = costTriangulatePolygon(c.n(), list, c.points(), all);
  EXPECT_EQ(static_cast<std::int32_t>(all.size()), r.slots);
  for (const CostTriangle& t : all)
    if (!t.empty()) r.tri.push_back(t);
  return r;
}

TEST(CostCircumcircle, CentreAndSquaredRadius) {
  const float A[] = {0, 0}, B[] = {2, 0}, C[] = {0, 2}, D[] = {4, 0};
  float x = 0, y = 0, r2 = 0;
  costCircumcircle(A, B, C, x, y, r2);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(r2, 2.0f);
  // the order of the points does not matter
  costCircumcircle(C, A, B, x, y, r2);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 1.0f);
  costCircumcircle(A, B, D, x, y, r2);
  EXPECT_EQ(x, -999.0f);
  EXPECT_EQ(y, -999.0f);
  EXPECT_EQ(r2, -999.0f);
}

TEST(CostClassifyEar, EachOutcome) {
  // 1 (0,0), 2 (2,0), 3 (2,2), 4 (1,0.5), 5 (0,2), 6 (4,0), 7 (0,0) a copy of point 1
  const Contour c{{0, 2, 2, 1, 0, 4, 0}, {0, 0, 2, 0.5f, 2, 0, 0}};
  const struct {
    const char* what;
    std::vector<std::int32_t> list;
    std::int32_t p, q, r;
    CostEar want;
  } cases[] = {
      {"clockwise corner", {1, 2, 3, 5}, 2, 1, 5, CostEar::Reflex},
      {"straight corner", {1, 2, 6}, 1, 2, 6, CostEar::Collinear},
      {"a point inside the circle", {1, 2, 4, 5}, 5, 1, 2, CostEar::NotEar},
      {"the fourth corner on the circle", {1, 2, 3, 5}, 5, 1, 2, CostEar::EarOnCircle},
      // the first point that decides ends the test, in list order
      {"on the circle before inside it", {1, 2, 3, 4, 5}, 5, 1, 2, CostEar::EarOnCircle},
      {"inside the circle before on it", {1, 2, 4, 3, 5}, 5, 1, 2, CostEar::NotEar},
      {"no other point", {1, 2, 3}, 1, 2, 3, CostEar::Ear},
      {"a point equal to a corner is passed over", {1, 2, 3, 7}, 1, 2, 3, CostEar::Ear},
  };
  for (const auto& k : cases)
    EXPECT_EQ(costClassifyEar(k.list, c.points(), k.p, k.q, k.r), k.want) << k.what;
}

TEST(CostTriangulatePolygon, ConvexAndConcaveContours) {
  const struct {
    const char* what;
    Contour c;
    float area2;  // twice the enclosed area
  } cases[] = {
      {"square", {{0, 1, 1, 0}, {0, 0, 1, 1}}, 2},
      {"rectangle", {{0, 2, 2, 0}, {0, 0, 1, 1}}, 4},
      {"pentagon", {{0, 2, 3, 1, -1}, {0, 0, 2, 3, 2}}, 2 * 8.0f},
      {"L shape", {{0, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 2, 2}}, 6},
      {"point on an edge", {{0, 1, 2, 2, 0}, {0, 0, 0, 2, 2}}, 8},
  };
  for (const auto& k : cases) {
    const Result r = triangulate(k.c);
    EXPECT_EQ(r.slots, k.c.n() - 2) << k.what;
    ASSERT_EQ(static_cast<std::int32_t>(r.tri.size()), k.c.n() - 2) << k.what;
    // counter-clockwise triangles that cover the contour exactly once
    float sum = 0;
    for (const CostTriangle& t : r.tri) {
      EXPECT_GE(area2(k.c, t), 0.0f) << k.what;
      sum += area2(k.c, t);
    }
    EXPECT_FLOAT_EQ(sum, k.area2) << k.what;
  }
}

TEST(CostTriangulatePolygon, NoTriangleOverTheNotchOfAnLShape) {
  const Contour c{{0, 2, 2, 1, 1, 0}, {0, 0, 1, 1, 2, 2}};
  const Result r = triangulate(c);
  ASSERT_EQ(r.tri.size(), 4u);
  for (const CostTriangle& t : r.tri) {
    // the centroid of each triangle lies in the L, not in the notch (1..2, 1..2)
    float ca = 0, cb = 0;
    for (std::int32_t k : {t.t1, t.t2, t.t3}) {
      ca += c.a[static_cast<std::size_t>(k - 1)] / 3;
      cb += c.b[static_cast<std::size_t>(k - 1)] / 3;
    }
    EXPECT_FALSE(ca > 1 && cb > 1) << t.t1 << t.t2 << t.t3;
  }
}

TEST(CostTriangulatePolygon, FourPointsOnOneCircleCutTheFirstCorner) {
  const Contour c{{0, 1, 1, 0}, {0, 0, 1, 1}};
  std::vector<std::int32_t> list = {1, 2, 3, 4};
  // the first corner tested is (4, 1, 2); point 3 lies on its circle
  EXPECT_EQ(costClassifyEar(list, c.points(), 4, 1, 2), CostEar::EarOnCircle);
  const CostTriangle t = costCutEar(list, c.points());
  EXPECT_EQ(t.t1, 4);
  EXPECT_EQ(t.t2, 1);
  EXPECT_EQ(t.t3, 2);
  EXPECT_EQ(list, (std::vector<std::int32_t>{2, 3, 4}));
}

TEST(CostTriangulatePolygon, DegenerateAndClockwiseContours) {
  // three collinear points: the one flat triangle as it is
  const Result flat = triangulate({{0, 1, 2}, {0, 1, 2}});
  ASSERT_EQ(flat.tri.size(), 1u);
  EXPECT_EQ(flat.tri[0].t1, 1);
  EXPECT_EQ(flat.tri[0].t2, 2);
  EXPECT_EQ(flat.tri[0].t3, 3);
  // a clockwise square has no ear: two empty slots, and the list stays whole
  const Contour cw{{0, 0, 1, 1}, {0, 1, 1, 0}};
  const Result none = triangulate(cw);
  EXPECT_EQ(none.slots, 2);
  EXPECT_TRUE(none.tri.empty());
  std::vector<std::int32_t> list = {1, 2, 3, 4};
  EXPECT_TRUE(costCutEar(list, cw.points()).empty());
  EXPECT_EQ(list.size(), 4u);
}

}  // namespace

// ---- patch surfaces as STL facets --------------------------------------------------------

namespace {

struct Facet {
  ft::Vec3 p1, p2, p3;
};

// Writes with the writer into a text STL file and reads the facets back.
template <class Writer>
std::vector<Facet> written(Writer write) {
  kvtest::TempDir d;
  const std::string name = (d.path() / "patch.stl").string();
  ft::AtSTLSave out;
  EXPECT_TRUE(ft::atOpenSaveSTL(out, name, "2D patch P", 0, false));
  write(out);
  EXPECT_TRUE(ft::atCloseSaveSTL(out));
  std::vector<Facet> facets;
  ft::AtSTLRead in;
  const int n = ft::atOpenReadSTL(in, name);
  for (int k = 0; k < n; ++k) {
    Facet f;
    ft::Vec3 normal;
    EXPECT_TRUE(ft::atReadSTLFacet(in, f.p1, f.p2, f.p3, normal));
    facets.push_back(f);
  }
  ft::atCloseReadSTL(in);
  return facets;
}

// The contour of a 2-D patch as the patch reader leaves it: fitted, point n + 1 closing it.
CoContour contour(int axis, std::vector<float> s, std::vector<float> t, float start, float length) {
  CoContour c;
  c.s = std::move(s);
  c.t = std::move(t);
  c.s.push_back(c.s.front());
  c.t.push_back(c.t.front());
  c.axis = axis;
  c.start = start;
  c.length = length;
  return c;
}

ft::Vec3 sub(const ft::Vec3& a, const ft::Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// True when every facet's normal (right-hand rule) points away from the point.
bool outward(const std::vector<Facet>& facets, const ft::Vec3& inside) {
  for (const Facet& f : facets) {
    ft::Vec3 n;
    const ft::Vec3 u = sub(f.p2, f.p1), v = sub(f.p3, f.p1);
    ft::crossproduct(u.data(), v.data(), n.data());
    const ft::Vec3 w = sub(f.p1, inside);
    if (ft::dotproduct(n.data(), w.data()) <= 0) return false;
  }
  return true;
}

TEST(CostStl2DPatch, PrismOfCapsAndWallsWithOutwardFacets) {
  const struct {
    const char* what;
    int axis;
    std::vector<float> s, t;
    ft::Vec3 inside;  // a point inside the prism
  } cases[] = {
      {"Z, counter-clockwise", 3, {0, 2, 2, 0}, {0, 0, 1, 1}, {1, 0.5f, 3.5f}},
      {"Z, clockwise", 3, {0, 0, 2, 2}, {0, 1, 1, 0}, {1, 0.5f, 3.5f}},
      {"X", 1, {0, 2, 2, 0}, {0, 0, 1, 1}, {3.5f, 1, 0.5f}},
      {"Y", 2, {0, 2, 2, 0}, {0, 0, 1, 1}, {0.5f, 3.5f, 1}},
      {"Y, clockwise", 2, {0, 0, 2, 2}, {0, 1, 1, 0}, {0.5f, 3.5f, 1}},
  };
  for (const auto& k : cases) {
    const CoContour c = contour(k.axis, k.s, k.t, 3, 1);
    const std::vector<Facet> f = written([&](ft::AtSTLSave& st) { costStl2DPatch(st, c, false); });
    // two triangles per cap, two per wall
    EXPECT_EQ(f.size(), 2u + 2u + 4u * 2u) << k.what;
    EXPECT_TRUE(outward(f, k.inside)) << k.what;
  }
}

TEST(CostStl2DPatch, NegativeDepthWritesTheBottomCapOnly) {
  const CoContour c = contour(3, {0, 2, 2, 0}, {0, 0, 1, 1}, 0.5f, -1);
  const std::vector<Facet> f = written([&](ft::AtSTLSave& st) { costStl2DPatch(st, c, false); });
  ASSERT_EQ(f.size(), 2u);
  for (const Facet& t : f) {
    for (const ft::Vec3* p : {&t.p1, &t.p2, &t.p3}) EXPECT_EQ((*p)[2], 0.5f);
    // facing down, away from the prism
    ft::Vec3 n;
    const ft::Vec3 u = sub(t.p2, t.p1), v = sub(t.p3, t.p1);
    ft::crossproduct(u.data(), v.data(), n.data());
    EXPECT_LT(n[2], 0.0f);
  }
}

TEST(CostStl2DPatch, WallsAlongTheAngleAreCutIntoFiveDegreePieces) {
  // a square in (z, r) extruded along the angle from 0 by 30 degrees: 6 pieces per wall
  const CoContour c = contour(2, {0, 1, 1, 0}, {1, 1, 2, 2}, 0, 0.5236f);
  const std::vector<Facet> f = written([&](ft::AtSTLSave& st) { costStl2DPatch(st, c, true); });
  EXPECT_EQ(f.size(), 2u + 2u + 4u * 6u * 2u);
  // every point in Cartesian coordinates: radius 1 or 2, angle 0 to 30 degrees
  for (const Facet& t : f)
    for (const ft::Vec3* p : {&t.p1, &t.p2, &t.p3}) {
      const float r = std::hypot((*p)[0], (*p)[1]);
      EXPECT_TRUE(std::fabs(r - 1) < 1e-5f || std::fabs(r - 2) < 1e-5f) << r;
      const float phi = std::atan2((*p)[1], (*p)[0]);
      EXPECT_GE(phi, -1e-6f);
      EXPECT_LE(phi, 0.5236f + 1e-6f);
    }
  // on a Cartesian grid the same patch has one quadrilateral per wall
  EXPECT_EQ(written([&](ft::AtSTLSave& st) { costStl2DPatch(st, c, false); }).size(), 12u);
}

TEST(CostStlQuad, FacesThatSweepAnAngleArePieces) {
  // (r, phi, z): a face at z = 4 from the radius 1 to 2 over 30 degrees
  const ft::Vec3 A{1, 0, 4}, B{1, 0.5236f, 4}, C{2, 0.5236f, 4}, D{2, 0, 4};
  const struct {
    const char* what;
    bool save, cylindrical;
    ft::Vec3 a, b, c, d;
    int code;
    std::size_t facets;
  } cases[] = {
      {"not saved", false, true, A, B, C, D, 3, 0},
      {"Cartesian", true, false, A, B, C, D, 3, 2},
      {"sweeping from A to B", true, true, A, B, C, D, 3, 12},
      {"sweeping from B to C: turned first", true, true, D, A, B, C, 3, 12},
      {"a face of constant angle", true, true, A, B, C, D, 2, 2},
      {"less than 7.5 degrees", true, true, A, {1, 0.13f, 4}, {2, 0.13f, 4}, D, 1, 2},
  };
  for (const auto& k : cases) {
    const std::vector<Facet> f = written([&](ft::AtSTLSave& st) {
      costStlQuad(st, k.save, k.cylindrical, k.a, k.b, k.c, k.d, k.code);
    });
    EXPECT_EQ(f.size(), k.facets) << k.what;
  }
  // the pieces cover the sector between the radii 1 and 2 once: their areas sum to it
  const std::vector<Facet> f =
      written([&](ft::AtSTLSave& st) { costStlQuad(st, true, true, A, B, C, D, 1); });
  float area = 0;
  for (const Facet& t : f) area += ft::areatri(t.p1.data(), t.p2.data(), t.p3.data());
  const double chord = 6 * 2 * std::sin(0.5236 / 12);  // six chords of 5 degrees
  EXPECT_NEAR(area, (4 - 1) / 2.0 * chord * std::cos(0.5236 / 12), 1e-4);
}

TEST(CostStl3DPatch, OneFacetPerTriangleAsStored) {
  std::vector<CoTriangle> tri(2);
  tri[0].p1 = {0, 0, 0};
  tri[0].p2 = {1, 0, 0};
  tri[0].p3 = {0, 1, 0};
  tri[1].p1 = {0, 0, 1};
  tri[1].p2 = {0, 1, 1};
  tri[1].p3 = {1, 0, 1.5f};
  const std::vector<Facet> f = written([&](ft::AtSTLSave& st) { costStl3DPatch(st, tri); });
  ASSERT_EQ(f.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(f[k].p1, tri[k].p1);
    EXPECT_EQ(f[k].p2, tri[k].p2);
    EXPECT_EQ(f[k].p3, tri[k].p3);
  }
}

}  // namespace
