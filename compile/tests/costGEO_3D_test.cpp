// Bodies on the structured grid: crossings, parity, and the masks of 2-D and 3-D body patches
// on small uniform grids.
#include "compile/costGEO_3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace co;

namespace {

// A grid of n[d] cells over 0..len[d] along each axis (no zone: one cell).
CostGrid uniform(std::array<std::int32_t, 3> n, std::array<float, 3> len) {
  CostGrid g;
  for (int d = 0; d < 3; ++d) {
    CoAxisZones z;
    if (n[d] > 0) {
      CoGridZone zn;
      zn.length = len[d];
      zn.cells = n[d];
      zn.param = 1;
      zn.kind = kZoneGeometric;
      z.zones.push_back(zn);
      z.total = n[d];
    }
    EXPECT_EQ(costSetAxis(g, d, z), 0);
  }
  EXPECT_TRUE(costAllocCellArrays(g));
  return g;
}

CoPatch boxpatch(ft::Vec3 lo, ft::Vec3 hi, CoPatchShape shape) {
  CoPatch p;
  p.Shape = shape;
  coSetPatchBox(p, lo[0], hi[0] - lo[0], lo[1], hi[1] - lo[1], lo[2], hi[2] - lo[2]);
  return p;
}

// A 2-D body patch along the axis (1-3) whose contour (s, t) spans its in-plane box exactly;
// c0 and c1 bound it along the axis.
CoPatch contourpatch(int axis, std::vector<float> s, std::vector<float> t, float c0, float c1) {
  CoContour c;
  c.s = s;
  c.t = t;
  const auto [s0, s1] = std::minmax_element(s.begin(), s.end());
  const auto [t0, t1] = std::minmax_element(t.begin(), t.end());
  coFitContour(c, *s0, *t0, *s1 - *s0, *t1 - *t0, false);
  // in-plane (s, t) is (Y, Z) for axis 1, (Z, X) for axis 2, (X, Y) for axis 3
  ft::Vec3 lo, hi;
  const int fs = axis % 3, ft_ = (axis + 1) % 3, fa = axis - 1;
  lo[fs] = *s0;
  hi[fs] = *s1;
  lo[ft_] = *t0;
  hi[ft_] = *t1;
  lo[fa] = c0;
  hi[fa] = c1;
  CoPatch p = boxpatch(lo, hi, CoPatchShape::Body2D);
  p.Axis = axis;
  p.Segments = c.seg;
  return p;
}

// The twelve triangles of the unit cube, counter-clockwise seen from outside, fitted into the
// box.
std::vector<CoTriangle> cubesurface(const CoFitBox& box) {
  const ft::Vec3 v[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::vector<CoTriangle> tri(12);
  for (int k = 0; k < 12; ++k) {
    tri[static_cast<std::size_t>(k)].p1 = v[f[k][0]];
    tri[static_cast<std::size_t>(k)].p2 = v[f[k][1]];
    tri[static_cast<std::size_t>(k)].p3 = v[f[k][2]];
  }
  float volume = 0, area = 0;
  coFitSurface(tri, box, volume, area);
  return tri;
}

CoPatch surfacepatch(ft::Vec3 lo, ft::Vec3 hi, std::vector<CoTriangle> unfitted = {}) {
  CoPatch p = boxpatch(lo, hi, CoPatchShape::Body3D);
  const CoFitBox box{lo, {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]}, false};
  if (unfitted.empty()) {
    p.Triangles = cubesurface(box);
  } else {
    coFitSurface(unfitted, box, p.Volume, p.Area);
    p.Triangles = std::move(unfitted);
  }
  return p;
}

// The cells of the box of the patch as coPatchIndexRange gives them.
CostBox patchcells(const CostGrid& g, const CoPatch& p) {
  CostBox b;
  for (int d = 0; d < 3; ++d) coPatchIndexRange(g, static_cast<char>('X' + d), p, b.lo[d], b.hi[d]);
  return b;
}

bool inbox(const CostBox& b, std::int32_t i, std::int32_t j, std::int32_t k) {
  return b.lo[0] <= i && i <= b.hi[0] && b.lo[1] <= j && j <= b.hi[1] && b.lo[2] <= k &&
         k <= b.hi[2];
}

CostCrossings crossings(std::initializer_list<std::pair<float, int>> list) {
  CostCrossings c;
  for (const auto& [v, f] : list) c.push_back({v, static_cast<std::int8_t>(f)});
  return c;
}

std::vector<int> flags(const CostCrossings& c) {
  std::vector<int> f;
  for (const CostCrossing& k : c) f.push_back(k.flag);
  return f;
}

TEST(CostCrossings, SortedThenNeighboursOfEqualFlagsMerge) {
  const struct {
    const char* what;
    CostCrossings in;
    std::vector<float> v;
    std::vector<int> flag;
  } cases[] = {
      {"sorted with their flags", crossings({{0.7f, -1}, {0.2f, 1}}), {0.2f, 0.7f}, {1, -1}},
      {"equal flags within 1e-4", crossings({{1.0f, 1}, {1.00005f, 1}}), {1.0f, 1.00005f}, {1, 0}},
      {"equal flags apart", crossings({{1.0f, 1}, {1.001f, 1}}), {1.0f, 1.001f}, {1, 1}},
      {"other flags", crossings({{1.0f, 1}, {1.0f, -1}}), {1.0f, 1.0f}, {1, -1}},
      // near 0 the relative bound vanishes: 1e-10 holds there, on both sides of 0
      {"both at 0", crossings({{0.0f, -1}, {0.0f, -1}}), {0.0f, 0.0f}, {-1, 0}},
      {"around 0", crossings({{5e-11f, 1}, {-4e-11f, 1}}), {-4e-11f, 5e-11f}, {1, 0}},
      {"near 0 apart", crossings({{0.0f, 1}, {1e-9f, 1}}), {0.0f, 1e-9f}, {1, 1}},
      // a merged crossing merges nothing after it
      {"three together", crossings({{2.0f, 1}, {2.0f, 1}, {2.0f, 1}}), {2, 2, 2}, {1, 0, 1}},
  };
  for (auto k : cases) {
    costSortCrossings(k.in);
    ASSERT_EQ(k.in.size(), k.v.size()) << k.what;
    for (std::size_t i = 0; i < k.v.size(); ++i) EXPECT_EQ(k.in[i].v, k.v[i]) << k.what;
    EXPECT_EQ(flags(k.in), k.flag) << k.what;
  }
}

TEST(CostCrossings, ParityCountsActiveCrossingsAtOrBelow) {
  const CostCrossings c = crossings({{1, 1}, {2, 0}, {3, -1}, {5, 1}});
  const struct {
    float x;
    std::int32_t inside;
  } cases[] = {{0.5f, 0}, {1, 1}, {2.5f, 1}, {3, 0}, {4, 0}, {5, 1}, {9, 1}};
  for (const auto& k : cases) EXPECT_EQ(coInsideByParity(c, k.x), k.inside) << k.x;
  EXPECT_EQ(coInsideByParity({}, 1), 0);
}

TEST(CostContourCrossings, VertexOnTheLineOnceThroughTwiceTurningBack) {
  // a house: the walls end at b = 0.5, where the contour passes through the line b = 0.5;
  // the roof's apex at b = 0.9, where it turns back
  const CoPatch p =
      contourpatch(3, {0.2f, 0.8f, 0.8f, 0.5f, 0.2f}, {0.1f, 0.1f, 0.5f, 0.9f, 0.5f}, 0, 1);
  CostCrossings c;
  costContourCrossings(p.Segments, 1, 0.5f, c);
  ASSERT_EQ(c.size(), 4u);
  costSortCrossings(c);
  EXPECT_EQ(flags(c), (std::vector<int>{1, 0, -1, 0}));
  EXPECT_EQ(coInsideByParity(c, 0.5f), 1);
  EXPECT_EQ(coInsideByParity(c, 0.1f), 0);
  EXPECT_EQ(coInsideByParity(c, 0.9f), 0);
  costContourCrossings(p.Segments, 1, 0.9f, c);
  costSortCrossings(c);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].flag + c[1].flag, 0);  // one of each: both count
  EXPECT_NEAR(c[0].v, 0.5, 1e-6);
  EXPECT_NEAR(c[1].v, 0.5, 1e-6);
  EXPECT_EQ(coInsideByParity(c, 0.45f), 0);
  EXPECT_EQ(coInsideByParity(c, 0.55f), 0);
  // lines along the second coordinate: a segment parallel to the line never crosses it
  costContourCrossings(p.Segments, 2, 0.3f, c);
  costSortCrossings(c);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_FLOAT_EQ(c[0].v, 0.1f);
  EXPECT_EQ(c[0].flag, 1);
  EXPECT_EQ(c[1].flag, -1);
}

TEST(Cost2DBodyMask, ARectangleOnGridFacesMarksExactlyItsCells) {
  CostGrid g = uniform({10, 10, 10}, {1, 1, 1});
  CoDiag d;
  costAlloc2DMask(d, g, 3);
  const struct {
    int axis;
    float s0, s1, t0, t1;  // wide along s or along t: both scan directions
  } cases[] = {{3, 0.2f, 0.6f, 0.3f, 0.7f},
               {3, 0.2f, 0.4f, 0.3f, 0.8f},
               {3, 0.1f, 0.9f, 0.4f, 0.5f},
               {1, 0.2f, 0.4f, 0.3f, 0.8f},
               {2, 0.5f, 0.9f, 0.1f, 0.3f}};
  for (const auto& k : cases) {
    const CoPatch p =
        contourpatch(k.axis, {k.s0, k.s1, k.s1, k.s0}, {k.t0, k.t0, k.t1, k.t1}, 0.2f, 0.5f);
    cost2DBodyMask(d, g, p);
    EXPECT_EQ(g.cbody2daxis, k.axis);
    const CostBox cells = patchcells(g, p);
    const int fs = k.axis % 3, ft_ = (k.axis + 1) % 3;
    int marked = 0;
    for (std::int32_t j = 1; j <= 12; ++j)
      for (std::int32_t i = 1; i <= 12; ++i) {
        const bool in =
            cells.lo[fs] <= i && i <= cells.hi[fs] && cells.lo[ft_] <= j && j <= cells.hi[ft_];
        EXPECT_EQ(g.cbody2d(i, j, 1), in ? 1 : 0) << k.axis << " " << k.s0 << " " << i << " " << j;
        marked += g.cbody2d(i, j, 1);
      }
    EXPECT_EQ(marked, cells.count(fs) * cells.count(ft_)) << k.axis << " " << k.s0;
  }
}

// A long thin grid: the mask of each axis spans that axis's plane only (a square over the
// largest count would take 4 GB for 65536 x 2 x 2 cells), and a body along another axis
// reshapes it.
TEST(Cost2DBodyMask, MaskSpansThePlaneOfItsAxis) {
  CostGrid g = uniform({1000, 2, 3}, {10, 1, 1});
  CoDiag d;
  const struct {
    int axis;
    std::int32_t nf, ns;  // in-plane counts with the boundary cells
  } cases[] = {{1, 4, 5}, {3, 1002, 4}, {2, 5, 1002}, {2, 5, 1002}};
  for (const auto& k : cases) {
    const CoPatch p =
        contourpatch(k.axis, {0.1f, 0.9f, 0.9f, 0.1f}, {0.1f, 0.1f, 0.9f, 0.9f}, 0.1f, 0.9f);
    cost2DBodyMask(d, g, p);
    EXPECT_EQ(g.cbody2d.hi(0), k.nf) << k.axis;
    EXPECT_EQ(g.cbody2d.hi(1), k.ns) << k.axis;
    EXPECT_EQ(g.cbody2d.span().size(), static_cast<std::size_t>(k.nf) * k.ns) << k.axis;
  }
}

TEST(Cost2DBodyMask, ThinContourBetweenCentresMarksNothing) {
  CostGrid g = uniform({10, 10, 2}, {1, 1, 1});
  CoDiag d;
  // between the centres 0.35 and 0.45 along X, across most of Y; the mask is allocated on
  // first use, over the X-Y plane
  const CoPatch p = contourpatch(3, {0.41f, 0.44f, 0.44f, 0.41f}, {0.1f, 0.1f, 0.9f, 0.9f}, 0, 1);
  cost2DBodyMask(d, g, p);
  EXPECT_EQ(g.cbody2d.span().size(), 12u * 12u);
  for (std::int8_t b : g.cbody2d.span()) EXPECT_EQ(b, 0);
  costFree2DMask(g);
  EXPECT_TRUE(g.cbody2d.empty());
}

TEST(CostScanAxis, FewestLinesWithZThenYOnTies) {
  const struct {
    std::int32_t nx, ny, nz;
    int axis;
  } cases[] = {{12, 22, 32, 3}, {32, 22, 12, 1}, {22, 32, 12, 2}, {22, 12, 32, 3},
               {2, 2, 2, 3},    {3, 3, 2, 2},    {3, 2, 2, 1}};
  // 12 x 22 x 32: 264 lines along Z against 704 along X and 384 along Y
  for (const auto& k : cases) EXPECT_EQ(costScanAxis(k.nx, k.ny, k.nz), k.axis) << k.nx << k.ny;
}

TEST(Cost3DBodyMask, BoxSurfaceOnGridFacesMarksTheCellsOfTheCubesRange) {
  CostGrid g = uniform({10, 10, 10}, {1, 1, 1});
  CoDiag d;
  const struct {
    ft::Vec3 lo, hi;
  } cases[] = {{{0.2f, 0.3f, 0.1f}, {0.6f, 0.7f, 0.5f}},   // 4 x 4 x 4 cells
               {{0.0f, 0.3f, 0.5f}, {1.0f, 0.4f, 0.9f}},   // the whole X axis, one cell of Y
               {{0.1f, 0.1f, 0.1f}, {0.3f, 0.8f, 0.9f}}};  // Z lines are the fewest
  for (const auto& k : cases) {
    const CoPatch p = surfacepatch(k.lo, k.hi);
    for (CostTriangleSearch s : {CostTriangleSearch::All, CostTriangleSearch::Bins}) {
      cost3DBodyMask(d, g, p, s);
      const CostBox cells = patchcells(g, p), wide = costWidenedBox(g, p);
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(g.cbody3d.lo(a), wide.lo[a]);
        EXPECT_EQ(g.cbody3d.hi(a), wide.hi[a]);
      }
      int marked = 0;
      for (std::int32_t iz = wide.lo[2]; iz <= wide.hi[2]; ++iz)
        for (std::int32_t iy = wide.lo[1]; iy <= wide.hi[1]; ++iy)
          for (std::int32_t ix = wide.lo[0]; ix <= wide.hi[0]; ++ix) {
            EXPECT_EQ(g.cbody3d(ix, iy, iz), inbox(cells, ix, iy, iz) ? 1 : 0)
                << ix << " " << iy << " " << iz;
            marked += g.cbody3d(ix, iy, iz);
          }
      EXPECT_EQ(marked, cells.count(0) * cells.count(1) * cells.count(2));
      costFree3DBody(g);
      EXPECT_TRUE(g.cbody3d.empty());
    }
  }
}

std::vector<CoTriangle> spherefixture() {
  std::vector<CoTriangle> tri;
  const CoGeoFinding f = coReadTRI(std::string(KV_TESTDATA) + "/geom/sphere.tri", tri);
  EXPECT_EQ(f.msg, 0);
  EXPECT_EQ(tri.size(), 1280u);
  return tri;
}

// The volume of the cells of the 3-D mask.
double maskvolume(const CostGrid& g) {
  double v = 0;
  for (std::int32_t iz = g.cbody3d.lo(2); iz <= g.cbody3d.hi(2); ++iz)
    for (std::int32_t iy = g.cbody3d.lo(1); iy <= g.cbody3d.hi(1); ++iy)
      for (std::int32_t ix = g.cbody3d.lo(0); ix <= g.cbody3d.hi(0); ++ix)
        if (g.cbody3d(ix, iy, iz) == 1) v += cf::stkCalcVolume(g, ix, iy, iz);
  return v;
}

TEST(Cost3DBodyMask, SphereVolumeConvergesAtFirstOrder) {
  // radius 0.8 about (1, 1, 1) in a cube of side 2
  const double R = 0.8, exact = 4.0 / 3.0 * std::numbers::pi * R * R * R;
  const CoPatch p = surfacepatch({0.2f, 0.2f, 0.2f}, {1.8f, 1.8f, 1.8f}, spherefixture());
  CoDiag d;
  double prev = 0;  // error per cell size on the coarser grid
  for (std::int32_t n : {10, 20, 40}) {
    CostGrid g = uniform({n, n, n}, {2, 2, 2});
    cost3DBodyMask(d, g, p);
    const double err = std::fabs(maskvolume(g) - exact), h = 2.0 / n;
    // at least first order: the error per cell size does not grow as the grid is refined
    // (0.48, 0.31, 0.29 here; the 1280 flat triangles themselves hold 0.86 % less than the
    // sphere, 0.018)
    if (prev > 0) {
      EXPECT_LE(err / h, 1.05 * prev) << n;
    }
    prev = err / h;
    if (n == 40) {
      EXPECT_LT(err, 0.01 * exact);
    }
  }
}

TEST(Cost3DBodyMask, BinsGiveTheSameMaskAsTestingEveryTriangle) {
  const CoPatch p = surfacepatch({0.13f, 0.31f, 0.2f}, {1.71f, 1.66f, 1.9f}, spherefixture());
  CoDiag d;
  for (std::int32_t n : {7, 16, 33}) {
    CostGrid g = uniform({n, n + 3, n - 2}, {2, 2, 2});
    cost3DBodyMask(d, g, p, CostTriangleSearch::All);
    const std::vector<std::int8_t> all(g.cbody3d.span().begin(), g.cbody3d.span().end());
    cost3DBodyMask(d, g, p, CostTriangleSearch::Bins);
    const std::vector<std::int8_t> bins(g.cbody3d.span().begin(), g.cbody3d.span().end());
    EXPECT_EQ(all, bins) << n;
    EXPECT_GT(std::count(all.begin(), all.end(), 1), 0) << n;
  }
}

}  // namespace
