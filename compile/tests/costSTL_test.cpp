// Triangulation of planar contours by ear cutting.
#include "compile/costSTL.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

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
