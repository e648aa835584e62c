// The tube surfaces: facet counts and order, closedness and the enclosed volume.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "utility/finmesh/finmesh.h"
#include "utility/finmesh/tests/fmtest.h"

namespace {

using finmesh::ProfilePoint;
using finmesh::TubeParams;
using fmtest::Facet;

constexpr double kPi = 3.14159265358979323846;

// The tube of the worked example: 4 sectors, radius 1, one fin of a trapezoid profile.
TubeParams example() {
  TubeParams tp;
  tp.tubetype = "polygon";
  tp.nphi = 4;
  tp.radius = 1;
  tp.n = 1;
  tp.z0 = tp.z1 = tp.step = 1;
  tp.profile = {{0, 0}, {0.1f, 0.5f}, {0.2f, 0.5f}, {0.3f, 0}};
  return tp;
}

struct Built {
  int result = -1;
  std::vector<Facet> facets;
};

// The builder's facets, through a binary file (its numbers exactly).
Built build(TubeParams tp, const std::string& name = "t") {
  const auto dir = fmtest::scratch("surface_" + name);
  finmesh::FmStl stl;
  EXPECT_TRUE(finmesh::fmOpenStl(stl, (dir / "t.stl").string(), "t", true));
  Built b;
  b.result =
      tp.tubetype == "hole" ? finmesh::fmBuildPitTube(tp, stl) : finmesh::fmBuildFinTube(tp, stl);
  EXPECT_TRUE(finmesh::fmCloseStl(stl));
  b.facets = fmtest::readstl(dir / "t.stl");
  return b;
}

TEST(FinmeshTriangulate, ProfilesGiveTheirTriangles) {
  using Tris = std::vector<std::array<int, 3>>;
  struct Case {
    const char* what;
    std::vector<ProfilePoint> pts;  // (z, r)
    Tris tris;                      // from 0
  };
  const std::vector<Case> cases = {
      {"fin", {{0, 0}, {0.1f, 0.5f}, {0.25f, 0.5f}, {0.3f, 0}}, {{3, 0, 1}, {1, 2, 3}}},
      {"square on one circle", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{3, 0, 1}, {1, 2, 3}}},
      {"three points", {{0, 0}, {0.5f, 1}, {1, 0}}, {{0, 1, 2}}},
      // the pit profile reversed: points 4, 3, 2, 1 of the file
      {"reversed pit", {{0.3f, 0}, {0.25f, -0.5f}, {0.1f, -0.5f}, {0, 0}}, {{0, 1, 2}, {0, 2, 3}}},
      {"clockwise fin", {{0.3f, 0}, {0.25f, 0.5f}, {0.1f, 0.5f}, {0, 0}}, {{0, 1, 2}}},
      {"two points", {{0, 0}, {1, 0}}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(finmesh::fmTriangulate(c.pts), c.tris) << c.what;
}

TEST(FinmeshFinTube, WorkedExampleFacetsInOrder) {
  const Built b = build(example());
  ASSERT_EQ(b.result, 0);
  ASSERT_EQ(b.facets.size(), 54u);
  EXPECT_NEAR(fmtest::volume(b.facets), 5.083333, 5.083333e-6);
  EXPECT_EQ(fmtest::closedness(b.facets), "");
  // bottom cap (3 facets at z 0), then sector 1: first wall 0..1, three fin quads, the wall
  // 1.3..2 and the last wall 2..2.3, then the other sectors, then the top cap at 2.3
  const auto zrange = [&](std::size_t i) {
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : b.facets[i]) lo = std::min(lo, p[2]), hi = std::max(hi, p[2]);
    return std::pair<float, float>(lo, hi);
  };
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(zrange(i), std::make_pair(0.f, 0.f)) << i;
  const std::vector<std::pair<float, float>> sector = {
      {0.f, 1.f},   {0.f, 1.f},   {1.f, 1.1f}, {1.f, 1.1f}, {1.1f, 1.2f}, {1.1f, 1.2f},
      {1.2f, 1.3f}, {1.2f, 1.3f}, {1.3f, 2.f}, {1.3f, 2.f}, {2.f, 2.3f},  {2.f, 2.3f}};
  for (std::size_t m = 0; m < 4; ++m)
    for (std::size_t k = 0; k < 12; ++k) {
      const auto [lo, hi] = zrange(3 + 12 * m + k);
      EXPECT_NEAR(lo, sector[k].first, 1e-6) << m << " " << k;
      EXPECT_NEAR(hi, sector[k].second, 1e-6) << m << " " << k;
    }
  for (std::size_t i = 51; i < 54; ++i) EXPECT_NEAR(zrange(i).first, 2.3f, 1e-6) << i;
}

TEST(FinmeshFinTube, SurfOutFalseReversesEveryFacet) {
  TubeParams tp = example();
  const Built out = build(tp, "out");
  tp.surf_out = false;
  const Built in = build(tp, "in");
  ASSERT_EQ(in.facets.size(), out.facets.size());
  EXPECT_NEAR(fmtest::volume(in.facets), -5.083333, 5.083333e-6);
  // every quad is written D C B A: each facet turns the other way (the faces are planar, so
  // the other diagonal covers the same part); the cap slivers have no direction
  const auto normal = [](const Facet& f) {
    const double u[3] = {f[1][0] - f[0][0], f[1][1] - f[0][1], f[1][2] - f[0][2]};
    const double w[3] = {f[2][0] - f[0][0], f[2][1] - f[0][1], f[2][2] - f[0][2]};
    return std::array<double, 3>{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
  };
  for (std::size_t i = 0; i < in.facets.size(); ++i) {
    const auto a = normal(out.facets[i]), b = normal(in.facets[i]);
    const double la = std::hypot(a[0], a[1], a[2]), lb = std::hypot(b[0], b[1], b[2]);
    if (la < 1e-6 && lb < 1e-6) continue;
    EXPECT_NEAR((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1, 1e-6) << i;
  }
}

TEST(FinmeshFinTube, RefusalsWriteNoFacet) {
  const std::vector<std::pair<TubeParams, int>> cases = [] {
    std::vector<std::pair<TubeParams, int>> c;
    TubeParams tp = example();
    tp.nphi = 1;
    c.push_back({tp, 4});
    tp.nphi = 1000;
    c.push_back({tp, 4});
    tp = example();
    tp.step = 0.2f;
    c.push_back({tp, 9});
    tp = example();
    tp.tubetype = "screw";
    tp.pitch = -1;
    c.push_back({tp, 5});
    tp.pitch = 0;
    tp.step = 0;  // a screw without pitch is a polygon of step 0: the fins overlap
    c.push_back({tp, 9});
    return c;
  }();
  for (const auto& [tp, no] : cases) {
    const Built b = build(tp, "refused");
    EXPECT_EQ(b.result, no);
    EXPECT_TRUE(b.facets.empty());
  }
}

TEST(FinmeshFinTube, RectangularFinsVolumeAndArea) {
  TubeParams tp;
  tp.tubetype = "polygon";
  tp.radius = 1;
  tp.n = 3;
  tp.step = 0.5f;
  tp.z0 = tp.z1 = 1;
  tp.profile = {{0, 0}, {0, 0.5f}, {0.1f, 0.5f}, {0.1f, 0}};
  const struct {
    int nphi;
    double volume, area;  // area < 0: not checked
  } cases[] = {{4, 6.95, 37.38478}, {36, 10.86169, -1}, {360, 10.91648, 50.26371}};
  for (const auto& c : cases) {
    tp.nphi = c.nphi;
    const Built b = build(tp, "rect");
    ASSERT_EQ(b.result, 0);
    EXPECT_NEAR(fmtest::volume(b.facets), c.volume, 1e-5 * c.volume) << c.nphi;
    if (c.area > 0) {
      EXPECT_NEAR(fmtest::area(b.facets), c.area, 1e-5 * c.area) << c.nphi;
    }
    EXPECT_EQ(fmtest::closedness(b.facets), "") << c.nphi;
  }
}

TEST(FinmeshFinTube, ScrewFinIsContinuousAndClosed) {
  TubeParams tp = example();
  tp.tubetype = "screw";
  tp.nphi = 8;
  tp.n = 2;
  tp.step = 0;
  tp.pitch = 1;
  const Built b = build(tp, "screw");
  ASSERT_EQ(b.result, 0);
  // closed: so the fin base of sector 8, turn 1, ends where sector 1 of turn 2 starts
  EXPECT_EQ(fmtest::closedness(b.facets), "");
  TubeParams turned = tp;
  turned.phibeg = 90;
  const Built t = build(turned, "screw90");
  EXPECT_EQ(t.facets, b.facets);
  // the fin per turn: the ring fin of the same profile (Cavalieri). A helical fin's sloped
  // quads are twisted and split along one diagonal, which differs from the ring by a volume of
  // order 1/NPhi (0.44 % of the tube at NPhi 8): the comparison is made at NPhi 720.
  tp.nphi = 720;
  const Built fine = build(tp, "screwfine");
  TubeParams ring = example();
  ring.nphi = 720;
  ring.n = 2;
  ring.z1 = 2;  // the same length: L = z0 + z1 + (n - 1)·S + 0.3 = 4.3
  ring.step = 1;
  const Built r = build(ring, "ring");
  EXPECT_NEAR(fmtest::volume(fine.facets), fmtest::volume(r.facets),
              1e-4 * fmtest::volume(r.facets));
}

TEST(FinmeshFinTube, PartialRangesAreClosedSlices) {
  for (const float phiend : {90.f, 270.f}) {
    TubeParams tp = example();
    tp.nphi = 12;
    tp.phiend = phiend;
    const Built part = build(tp, "part");
    ASSERT_EQ(part.result, 0);
    EXPECT_EQ(fmtest::closedness(part.facets), "") << phiend;
    // the full tube of the same sector angle, 360/phiend times as many sectors
    TubeParams full = example();
    full.nphi = static_cast<int>(std::lround(12 * 360 / phiend));
    const Built whole = build(full, "full");
    EXPECT_NEAR(fmtest::volume(part.facets), fmtest::volume(whole.facets) * phiend / 360,
                1e-5 * fmtest::volume(whole.facets))
        << phiend;
  }
}

TEST(FinmeshFinTube, FinsWithoutBodyAreClosedEach) {
  TubeParams tp = example();
  tp.body = false;
  tp.n = 2;
  tp.nphi = 36;
  const Built b = build(tp, "fins");
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(fmtest::closedness(b.facets), "");
  // two equal fins, each a solid of its own
  const double ring = fmtest::volume(b.facets);
  EXPECT_GT(ring, 0);
  tp.n = 1;
  EXPECT_NEAR(fmtest::volume(build(tp, "fin1").facets), ring / 2, 1e-5 * ring);
}

TEST(FinmeshFinTube, ProfileAboveTheBaseStillCloses) {
  TubeParams tp = example();
  tp.profile = {{0.05f, 0}, {0.1f, 0.5f}, {0.2f, 0.5f}, {0.3f, 0}};
  tp.nphi = 8;
  tp.n = 2;
  const Built b = build(tp, "zs");
  ASSERT_EQ(b.result, 0);
  EXPECT_EQ(fmtest::closedness(b.facets), "");
}

}  // namespace
