// The interface facets: the iso-segment of a face, the records' segments, the chaining and
// orientation of the facets, and the builder on the octree box around a sphere and a plane.
#include "core/output/acVOFSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/testing/uskvofbox.h"
#include "core/vof/uskVOF.h"

namespace {

using hc::AcPoint3;
using hc::i32;
using hc::VOFSegment;

const std::vector<AcPoint3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

void expectPoint(const AcPoint3& p, const AcPoint3& q, const std::string& what) {
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(p[c], q[c], 1e-6f) << what << " " << c;
}

TEST(AcFaceIsoSegment, CrossingsAndBandNodesInEdgeOrder) {
  struct Row {
    const char* what;
    std::vector<float> v;
    bool found;
    AcPoint3 p1, p2;
  };
  const std::vector<Row> rows = {
      {"two crossings", {0, 1, 1, 0}, true, {0.5f, 0, 0}, {0.5f, 1, 0}},
      {"a quarter along", {0.25f, 0.75f, 0.75f, 0.25f}, true, {0.5f, 0, 0}, {0.5f, 1, 0}},
      {"a node at 0.5", {0.5f, 1, 1, 0}, true, {0.5f, 1, 0}, {0, 0, 0}},
      {"all gas", {0, 0.4f, 0.49f, 0.2f}, false, {}, {}},
      {"all liquid", {1, 0.6f, 0.51f, 0.9f}, false, {}, {}},
      {"alternating corners: the first two", {0, 1, 0, 1}, true, {0.5f, 0, 0}, {1, 0.5f, 0}},
      {"one node in the band only", {0.5f, 0, 0, 0}, false, {}, {}},
  };
  for (const Row& r : rows) {
    VOFSegment s;
    ASSERT_EQ(hc::acFaceIsoSegment(r.v, kSquare, s), r.found) << r.what;
    if (!r.found) continue;
    expectPoint(s.p1, r.p1, r.what);
    expectPoint(s.p2, r.p2, r.what);
  }
}

// Records of unit cells, gradient g, holding the segments.
hc::AcVOFFacets records(const std::vector<std::vector<VOFSegment>>& cells, const AcPoint3& g,
                        int iDir2D = 0) {
  hc::AcVOFFacets f;
  f.iDir2D = iDir2D;
  f.nFacetCells = static_cast<std::int32_t>(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    hc::VOFFacetCell r;
    r.first = static_cast<std::int32_t>(f.segs.size());
    r.capacity = 2;  // fewer than some cells add: the store grows
    r.grad = g;
    r.size = {1, 1, 1};
    f.segs.resize(f.segs.size() + 2);
    f.cells.push_back(r);
  }
  for (std::size_t k = 0; k < cells.size(); ++k)
    for (const VOFSegment& s : cells[k])
      hc::acAddVOFSegment(f, static_cast<std::int32_t>(k + 1), s);
  return f;
}

TEST(AcAddVOFSegment, EqualSegmentsEitherWayRoundAreKeptOnce) {
  const VOFSegment a{{0, 0, 0}, {1, 0, 0}};
  const VOFSegment back{{1, 0, 0}, {0, 0, 0}};
  const VOFSegment near{{0.0009f, 0, 0}, {1, 0.0009f, 0}};
  const VOFSegment apart{{0.0011f, 0, 0}, {1, 0, 0}};
  const VOFSegment b{{1, 0, 0}, {1, 1, 0}}, c{{1, 1, 0}, {0, 1, 0}};
  hc::AcVOFFacets f = records({{a, back, near, apart, b, c, a}}, {0, 0, 1});
  EXPECT_EQ(f.cells[0].nseg, 4);
  expectPoint(f.segs[static_cast<std::size_t>(f.cells[0].first + 1)].p1, apart.p1, "second");
}

// A loop through the points in order, as segments.
std::vector<VOFSegment> loop(const std::vector<AcPoint3>& p) {
  std::vector<VOFSegment> s;
  for (std::size_t i = 0; i < p.size(); ++i) s.push_back({p[i], p[(i + 1) % p.size()]});
  return s;
}

// The right-hand normal of a facet's first three points.
AcPoint3 normal(const hc::VOFFacet& f) {
  const AcPoint3 &a = f.points[0], &b = f.points[1], &c = f.points[2];
  const AcPoint3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

TEST(GetVOFfacet, ChainsLoopsInAnyOrderAlongTheGradient) {
  // A square loop: its segments shuffled and one turned round.
  std::vector<VOFSegment> sq = loop(kSquare);
  std::swap(sq[1], sq[3]);
  std::swap(sq[2].p1, sq[2].p2);
  for (const float gz : {1.0f, -1.0f}) {
    const hc::AcVOFFacets f = records({sq}, {0, 0, gz});
    const hc::VOFFacet facet = hc::GetVOFfacet(f, 1);
    ASSERT_EQ(facet.npoints(), 4) << gz;
    EXPECT_GT(normal(facet)[2] * gz, 0.0f) << gz;
  }
  // One segment: a two-point facet in its build order.
  const VOFSegment one{{0, 0, 0}, {1, 0, 0}};
  const hc::VOFFacet two = hc::GetVOFfacet(records({{one}}, {0, 1, 0}), 1);
  ASSERT_EQ(two.npoints(), 2);
  expectPoint(two.points[0], one.p1, "first");
  // Segments that meet the chain only at its start P1: none.
  const std::vector<VOFSegment> before = {{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 0, 0}}};
  EXPECT_EQ(hc::GetVOFfacet(records({before}, {0, 0, 1}), 1).npoints(), 0);
  // Nine segments of one loop, reversed after the first: nine points.
  std::vector<AcPoint3> ring;
  for (int i = 0; i < 9; ++i) {
    const float a = static_cast<float>(2 * 3.14159265358979 * i / 9);
    ring.push_back({0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a), 0.5f});
  }
  std::vector<VOFSegment> nine = loop(ring);
  std::reverse(nine.begin() + 1, nine.end());
  const hc::VOFFacet big = hc::GetVOFfacet(records({nine}, {0, 0, 1}), 1);
  ASSERT_EQ(big.npoints(), 9);
  EXPECT_GT(normal(big)[2], 0.0f);
}

TEST(GetVOFfacet, TwoDimensionalCellsTakeTwoSegmentsAsAQuad) {
  // Thin along Z (iDir2D 3): two segments across the thickness at x 0.3 and 0.7.
  const VOFSegment up{{0.3f, 0, 0}, {0.3f, 0, 1}}, down{{0.7f, 1, 1}, {0.7f, 1, 0}},
      flat{{0.7f, 1, 0}, {0.7f, 1, 1}};
  for (const auto& [a, b] : {std::pair{up, down}, std::pair{up, flat}}) {
    const hc::VOFFacet q = hc::GetVOFfacet(records({{a, b}}, {1, -1, 0}, 3), 1);
    ASSERT_EQ(q.npoints(), 4);
    // The second segment runs against the first along Z.
    EXPECT_EQ(q.points[1][2], q.points[2][2]);
    const AcPoint3 n = normal(q);
    EXPECT_GT(n[0] - n[1], 0.0f);
  }
  const VOFSegment c{{0, 0.5f, 0}, {0, 0.5f, 1}}, d{{1, 0.2f, 0}, {1, 0.2f, 1}};
  for (const std::vector<VOFSegment>& s :
       {std::vector<VOFSegment>{up}, std::vector<VOFSegment>{up, down, c},
        std::vector<VOFSegment>{up, down, c, d}})
    EXPECT_EQ(hc::GetVOFfacet(records({s}, {1, 0, 0}, 3), 1).npoints(), 0) << s.size();
}

// ---- the builder ---------------------------------------------------------------------------

// The box's node values of a signed distance d (positive in the liquid) over a width h, the
// marks and the gradient towards the liquid, and the facets of the build.
template <class Dist, class Grad>
hc::AcVOFFacets build(uskvof::VofBox& t, float h, Dist&& dist, Grad&& grad) {
  hc::UskGrid& g = t.c.ugrid.grid;
  for (i32 n = 1; n <= g.NoNodes; ++n)
    t.v.a.ndVOF(n, 1) = std::clamp(0.5f + dist(g.nodes(n)) / h, 0.0f, 1.0f);
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) t.vof(k) = dist(g.cells(k).Centre) > 0 ? 1.0 : 0.0;
  hc::uskSetPhaseCellList(t.c.ugrid, 4);
  hc::uskSetPhaseFaceList(t.c.ugrid, 4);
  hc::uskMarkInterfaceVOF(hc::uskVOFKit(t.c, t.v));
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const AcPoint3 d = grad(g.cells(k).Centre);
    for (int c = 0; c < 3; ++c) t.v.a.clVOF_GRAD(c + 1, k, 1) = d[static_cast<std::size_t>(c)];
  }
  hc::UskVOFFacetKit k;
  k.s = &t.c.ugrid;
  k.mark = hc::uskView(std::as_const(t.c.marr.u.clMapVOFCV));
  k.ndVOF = hc::uskView(std::as_const(t.v.a.ndVOF));
  k.grad = &t.v.a.clVOF_GRAD(1, g.IpCVF, 1);
  k.lo = g.IpCVF;
  k.number = hc::uskView(t.v.a.clMapFacetVOF);
  hc::AcVOFFacets f;
  hc::uskBuildVOFFacets(k, f);
  return f;
}

// A sphere of radius 6.4 cells inside the refined octant of the box: every interface cell closes
// its facet. (Across a change of level the crossings of a larger cell's edge, interpolated
// between its corners, miss those of its smaller neighbours' faces, interpolated through the
// node in the middle of the edge, and such a cell's segments do not chain.)
TEST(UskBuildVOFFacets, SphereClosesWithItsAreaAndInwardNormals) {
  hc::MgUnstructSpec sp;
  sp.coarse = {16, 16, 16};
  uskvof::VofBox t(sp);
  const AcPoint3 o{0.25f, 0.25f, 0.25f};
  const float R = 0.2f;
  const auto r = [&](const AcPoint3& x) {
    return std::hypot(x[0] - o[0], x[1] - o[1], x[2] - o[2]);
  };
  const hc::AcVOFFacets f = build(
      t, 0.25f, [&](const AcPoint3& x) { return R - r(x); },
      [&](const AcPoint3& x) {
        return AcPoint3{o[0] - x[0], o[1] - x[1], o[2] - x[2]};
      });
  ASSERT_GT(f.nFacetCells, 100);
  EXPECT_EQ(f.nFacets, f.nFacetCells);
  double area = 0;
  std::int32_t points = 0, size = 0;
  for (std::int32_t n = 1; n <= f.nFacetCells; ++n) {
    const hc::VOFFacet facet = hc::GetVOFfacet(f, n);
    ASSERT_GE(facet.npoints(), 3) << n;
    points += facet.npoints();
    size += facet.npoints() + 1;
    AcPoint3 mid{0, 0, 0};
    for (const AcPoint3& p : facet.points)
      for (std::size_t c = 0; c < 3; ++c) mid[c] += p[c] / static_cast<float>(facet.npoints());
    AcPoint3 n3{0, 0, 0};  // the polygon's area vector by a fan around its centre
    for (std::size_t i = 0; i < facet.points.size(); ++i) {
      const AcPoint3 &a = facet.points[i], &b = facet.points[(i + 1) % facet.points.size()];
      const AcPoint3 u{a[0] - mid[0], a[1] - mid[1], a[2] - mid[2]},
          v{b[0] - mid[0], b[1] - mid[1], b[2] - mid[2]};
      n3[0] += 0.5f * (u[1] * v[2] - u[2] * v[1]);
      n3[1] += 0.5f * (u[2] * v[0] - u[0] * v[2]);
      n3[2] += 0.5f * (u[0] * v[1] - u[1] * v[0]);
    }
    area += std::hypot(n3[0], n3[1], n3[2]);
    // Towards the centre, the liquid's side.
    EXPECT_GT(n3[0] * (o[0] - mid[0]) + n3[1] * (o[1] - mid[1]) + n3[2] * (o[2] - mid[2]), 0.0f)
        << n;
  }
  EXPECT_EQ(f.nPoints, points);
  EXPECT_EQ(f.nSize, size);
  const double exact = 4 * 3.14159265358979 * R * R;
  EXPECT_NEAR(area, exact, 0.03 * exact);
}

TEST(UskBuildVOFFacets, PlaneOfAFlatBoxGivesQuadsAndNoInterfaceNothing) {
  uskvof::VofBox t(uskvof::frontBox());
  const hc::AcVOFFacets f = build(
      t, 0.4f, [](const AcPoint3& x) { return 0.33f - x[0]; },
      [](const AcPoint3&) {
        return AcPoint3{-1, 0, 0};
      });
  EXPECT_EQ(f.iDir2D, 3);
  ASSERT_GT(f.nFacets, 0);
  EXPECT_EQ(f.nPoints, 4 * f.nFacets);
  for (std::int32_t n = 1; n <= f.nFacetCells; ++n) {
    const hc::VOFFacet q = hc::GetVOFfacet(f, n);
    if (q.npoints() == 0) continue;
    for (const AcPoint3& p : q.points) EXPECT_NEAR(p[0], 0.33f, 1e-5f);
    EXPECT_LT(normal(q)[0], 0.0f);
  }
  const hc::AcVOFFacets none = build(
      t, 0.05f, [](const AcPoint3&) { return 1.0f; }, [](const AcPoint3&) { return AcPoint3{}; });
  EXPECT_EQ(none.nFacetCells, 0);
  EXPECT_EQ(none.nPoints, 0);
  EXPECT_TRUE(none.cells.empty());
}

}  // namespace
