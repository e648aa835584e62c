// The structured grid in process: the axis builder against closed forms, the index rule, and
// whole grids built from the grid sections of small K-files.
#include "compile/costGEO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/comain.h"
#include "compile/tests/gridzone.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"

using namespace co;

namespace {

struct Axis {
  cf::Array1<float> x, face, size;
  std::vector<CoGridZone> zones;
  std::int32_t bad = 0;
};

using cbtest::zone;

Axis build(float s, std::vector<CoGridZone> zones) {
  Axis a;
  a.zones = std::move(zones);
  a.bad = coBuildAxisGrid(s, a.zones, a.x, a.face, a.size);
  return a;
}

// A grid whose X axis has the zones and whose Y and Z axes are one cell each.
CostGrid gridx(std::vector<CoGridZone> zones) {
  CostGrid g;
  CoAxisZones x;
  for (const CoGridZone& z : zones) x.total += z.cells;
  x.zones = std::move(zones);
  costSetAxis(g, 0, x);
  costSetAxis(g, 1, {});
  costSetAxis(g, 2, {});
  return g;
}

TEST(CoBuildAxisGrid, GeometricSizesGrowByTheRatioAndSumToTheLength) {
  const Axis a = build(0.5f, {zone(3, 4, 1.5f, kZoneGeometric)});
  ASSERT_EQ(a.x.size(), 6);
  EXPECT_EQ(a.bad, 0);
  const double h = 3.0 / (1 + 1.5 + 2.25 + 3.375);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(a.size(2 + k), h * std::pow(1.5, k), 1e-6) << k;
  EXPECT_EQ(a.face(2), 0.5f);
  EXPECT_EQ(a.face(6), 3.5f);  // the end node is start + length, not the sum of the sizes
}

TEST(CoBuildAxisGrid, SymmetricZones) {
  // 5 cells with r = 2: t, 2t, 2t, 2t, t with t = L/8
  const Axis odd = build(0, {zone(2, 5, 2, kZoneSymmetric)});
  ASSERT_EQ(odd.x.size(), 7);
  const float t = 2.0f / 8;
  const float want[] = {t, 2 * t, 2 * t, 2 * t, t};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(odd.size(2 + k), want[k]) << k;
  // an even count: sizes mirror each other and the middle node is exactly central
  const Axis even = build(0.1f, {zone(1, 4, 3, kZoneSymmetric)});
  ASSERT_EQ(even.x.size(), 6);
  EXPECT_EQ(even.face(4), (0.1f + (0.1f + 1.0f)) / 2);
  EXPECT_NEAR(even.size(2), 0.125, 1e-6);
  EXPECT_NEAR(even.size(3), 0.375, 1e-6);
  EXPECT_NEAR(even.size(4), 0.375, 1e-6);
  EXPECT_NEAR(even.size(5), 0.125, 1e-6);
}

TEST(CoBuildAxisGrid, CosineAndTanhNodes) {
  const double f = 0.25, L = 2;
  const int n = 6;
  const struct {
    std::int32_t kind;
    float r;
    double (*node)(double q);  // fraction of the zone at node q
  } cases[] = {
      {kZoneCosine, 1, [](double q) { return 1 - std::cos(q * 1.570795 / n); }},
      {kZoneCosine, 0, [](double q) { return std::sin(q * 1.570795 / n); }},
      {kZoneCosine, -3, [](double q) { return std::sin(q * 1.570795 / n); }},
      {kZoneTanh, 2, [](double q) { return 1 - std::tanh((n - q) * 2 / n) / std::tanh(2.0); }},
      {kZoneTanh, -2, [](double q) { return std::tanh(q * 2 / n) / std::tanh(2.0); }},
  };
  for (const auto& k : cases) {
    const Axis a = build(static_cast<float>(f), {zone(static_cast<float>(L), n, k.r, k.kind)});
    ASSERT_EQ(a.x.size(), n + 2);
    for (int q = 0; q <= n; ++q)
      EXPECT_NEAR(a.face(2 + q), f + k.node(q) * L, 2e-6) << k.kind << " r " << k.r << " q " << q;
  }
  // the quarter-cosine's end angle is 1.570795, a little short of pi/2: a last zone of that
  // kind ends that little short of start + length
  const Axis c = build(0, {zone(1, 4, 1, kZoneCosine)});
  EXPECT_LT(c.face(6), 1.0f);
  EXPECT_NEAR(c.face(6), 1.0, 2e-6);
}

TEST(CoBuildAxisGrid, NodeBetweenTwoZonesIsTheFirstZonesStartPlusItsLength) {
  const float params[] = {1.5f, 1, -2, 2};  // one that suits each kind
  for (std::int32_t k1 = 0; k1 <= 3; ++k1)
    for (std::int32_t k2 = 0; k2 <= 3; ++k2) {
      const Axis a = build(0.1f, {zone(0.7f, 3, params[k1], k1), zone(0.5f, 2, params[k2], k2)});
      ASSERT_EQ(a.x.size(), 7);
      EXPECT_EQ(a.face(5), 0.1f + 0.7f) << k1 << " " << k2;
      EXPECT_EQ(a.zones[0].first, 2);
      EXPECT_EQ(a.zones[0].last, 4);
      EXPECT_EQ(a.zones[1].first, 5);
      EXPECT_EQ(a.zones[1].last, 6);
      EXPECT_EQ(a.bad, 0);
    }
}

TEST(CoBuildAxisGrid, BoundaryCellsAndDegenerateAxes) {
  // ten equal cells between two boundary cells of zero size
  const Axis a = build(0, {zone(1, 10, 1, kZoneGeometric)});
  ASSERT_EQ(a.x.size(), 12);
  EXPECT_EQ(a.size(1), 0.0f);
  EXPECT_EQ(a.size(12), 0.0f);
  EXPECT_EQ(a.x(1), 0.0f);
  EXPECT_EQ(a.x(12), 1.0f);
  for (int i = 2; i <= 11; ++i) EXPECT_NEAR(a.size(i), 0.1, 1e-6) << i;
  // one zone of one cell, and no zone at all: one cell
  const Axis one = build(2, {zone(0.5f, 1, 1, kZoneGeometric)});
  ASSERT_EQ(one.x.size(), 1);
  EXPECT_EQ(one.face(1), 2.0f);
  EXPECT_EQ(one.x(1), 2.25f);
  EXPECT_EQ(one.size(1), 0.5f);
  const Axis none = build(0, {});
  ASSERT_EQ(none.x.size(), 1);
  EXPECT_EQ(none.face(1), 0.0f);
  EXPECT_EQ(none.x(1), 0.5f);
  EXPECT_EQ(none.size(1), 1.0f);
}

TEST(CoBuildAxisGrid, TheFirstInnerCellWithoutSizeIsReported) {
  EXPECT_EQ(build(0, {zone(1, 2, 1, kZoneGeometric), zone(-1, 2, 1, kZoneGeometric)}).bad, 4);
  EXPECT_EQ(build(0, {zone(0, 3, 1, kZoneGeometric)}).bad, 2);
}

TEST(CoCellIndex, CoordinatesNearAFaceSnapToIt) {
  // inner cells 2..5 of 0.25 from 0 to 1
  const CostGrid g = gridx({zone(1, 4, 1, kZoneGeometric)});
  const struct {
    float c;
    std::int32_t first, notfirst;
  } cases[] = {
      {0.5f, 4, 3},                   // on the face between cells 3 and 4
      {0.5f - 0.005f * 0.25f, 4, 3},  // 0.5 % of a cell below it
      {0.5f + 0.002f, 4, 3},          // within 1 % above it
      {0.49f, 3, 3},                  // 4 % below: inside cell 3
      {0.6f, 4, 4},
      {0.0f, 2, 2},  // the start and beyond: the first inner cell
      {-5.0f, 2, 2},
      {0.999f, 5, 5},  // near the end face: the last inner cell either way
      {7.0f, 5, 5},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(coCellIndexX(g, k.c, true), k.first) << k.c;
    EXPECT_EQ(coCellIndexX(g, k.c, false), k.notfirst) << k.c;
    EXPECT_EQ(coCellIndex(g, 'X', k.c, true), k.first) << k.c;
  }
  // degenerate axes have the one cell; a letter other than X and Y means Z
  EXPECT_EQ(coCellIndex(g, 'Y', 0.5f, true), 1);
  EXPECT_EQ(coCellIndex(g, 'Q', 0.5f, false), 1);
  std::int32_t first = 0, last = 0;
  coGridIndexRange(g, 'X', 0.25f, 0.75f, first, last);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 4);
  // an interval of zero width on a face is empty
  coGridIndexRange(g, 'X', 0.5f, 0.5f, first, last);
  EXPECT_EQ(first, last + 1);
  EXPECT_EQ(first, 4);
}

TEST(CoCellIndex, NearGridLineUsesTheWidthsOnBothSides) {
  // faces 0, 0, 1, 1.1 (cells of 1 and 0.1): 1 % below face 3 is 0.01, above it 0.001
  const CostGrid g = gridx({zone(1, 1, 1, kZoneGeometric), zone(0.1f, 1, 1, kZoneGeometric)});
  EXPECT_TRUE(cousNearGridLine(0.995f, g.xface, g.NX, 2));
  EXPECT_FALSE(cousNearGridLine(0.985f, g.xface, g.NX, 2));
  EXPECT_TRUE(cousNearGridLine(1.0005f, g.xface, g.NX, 2));
  EXPECT_FALSE(cousNearGridLine(1.002f, g.xface, g.NX, 2));
  // nothing lies above the last face
  EXPECT_FALSE(cousNearGridLine(1.1f, g.xface, g.NX, 3));
  EXPECT_TRUE(cousNearGridLine(1.0995f, g.xface, g.NX, 3));
}

// ---- whole grids from K-file sections ----------------------------------------------------

// Builds the grid of a K-file of the given grid sections as the geometry stage does.
struct GridCase {
  kvtest::TempDir d;
  CoContext c;
  explicit GridCase(const std::string& sections, std::int32_t typemesh) {
    const std::string k = d.write("g.k", sections);
    coInitIO(c.diag);
    coInitSectionDir(c.rd.dir);
    coScanSections(c.rd, c.diag, k);
    coOpenInput(c.rd, c.diag, k);
    c.mainset.typemesh = typemesh;
    costAllocGridArrays(c.rd, c.diag, c.calc, c.mainset, c.stgrid);
  }
};

TEST(CostAllocGridArrays, SectionsInnerRangesAndExtents) {
  GridCase k(
      "[XR Grid]\nZone(1) = 1, 10, 1, 1\n[ZZ Grid]\nzone(7) = 2, 2, 1, 1\nZONE = 1, 1, 1, 1\n", 1);
  const CostGrid& g = k.c.stgrid;
  EXPECT_EQ(g.NX, 12);
  EXPECT_EQ(g.ixF, 2);
  EXPECT_EQ(g.ixL, 11);
  EXPECT_EQ(g.Xbeg, 0.0f);
  EXPECT_EQ(g.SizeX, 1.0f);
  // no [YFI Grid]: one cell from 0 to 1
  EXPECT_EQ(g.NY, 1);
  EXPECT_EQ(g.iyF, 1);
  EXPECT_EQ(g.iyL, 1);
  EXPECT_EQ(g.y(1), 0.5f);
  EXPECT_EQ(g.Ybeg, 0.0f);
  EXPECT_EQ(g.SizeY, 1.0f);
  // zones count in statement order whatever their index or letter case
  EXPECT_EQ(g.NZ, 5);
  ASSERT_EQ(g.zoneZ.size(), 2u);
  EXPECT_EQ(g.zoneZ[1].first, 4);
  EXPECT_EQ(g.zface(5), 3.0f);
  EXPECT_EQ(g.SizeZ, 3.0f);
  // the cell arrays cover the block and start empty
  EXPECT_EQ(g.MatF.span().size(), 12u * 5u);
  EXPECT_EQ(g.ModelFS.span().size(), 12u * 5u);
  for (std::int8_t b : g.MatS.span()) EXPECT_EQ(b, 0);
  EXPECT_TRUE(cf::stkIsEmptyCV(g, 5, 1, 3));
  EXPECT_FALSE(coIsFlowCell(g, 5, 1, 3));
}

TEST(CostAllocGridArrays, RinMovesTheRadialAxisOfACylindricalGridOnly) {
  const std::string text =
      "[XR Grid]\nRin = -0.2\nZone(1) = 1, 2, 1, 1\n[YFI Grid]\nRin = 5\n"
      "Zone(1) = 1, 2, 1, 1\n";
  const struct {
    std::int32_t typemesh;
    float xbeg;
  } cases[] = {{2, 0.2f}, {1, 0.0f}};
  for (const auto& c : cases) {
    GridCase k(text, c.typemesh);
    EXPECT_EQ(k.c.stgrid.Xbeg, c.xbeg) << c.typemesh;
    EXPECT_EQ(k.c.stgrid.xface(1), c.xbeg) << c.typemesh;
    EXPECT_EQ(k.c.stgrid.Ybeg, 0.0f) << c.typemesh;
  }
}

TEST(CostAllocGridArrays, CylindricalSectorVolume) {
  // r from 0.5 to 2 in 6 cells (growing), 0.3 rad in 3 cells, z over 1.5 in 2 cells
  GridCase k(
      "[XR Grid]\nRin = 0.5\nZone(1) = 1.5, 6, 1.2, 1\n[YFI Grid]\nZone(1) = 0.3, 3, 1, 0\n"
      "[ZZ Grid]\nZone(1) = 1.5, 2, 1, 1\n",
      2);
  const CostGrid& g = k.c.stgrid;
  double sum = 0;
  for (std::int32_t iz = g.izF; iz <= g.izL; ++iz)
    for (std::int32_t iy = g.iyF; iy <= g.iyL; ++iy)
      for (std::int32_t ix = g.ixF; ix <= g.ixL; ++ix) sum += cf::stkCalcVolume(g, ix, iy, iz);
  const double want = (2.0 * 2.0 - 0.5 * 0.5) / 2 * 0.3 * 1.5;
  EXPECT_NEAR(sum, want, want * 1e-6);
  // the side faces of the sector: the outer wall r dtheta dz, the end faces (r2^2 - r1^2)/2 dtheta
  double outer = 0, ends = 0;
  for (std::int32_t iz = g.izF; iz <= g.izL; ++iz)
    for (std::int32_t iy = g.iyF; iy <= g.iyL; ++iy) outer += cf::stkCalcAreaW(g, g.NX, iy, iz);
  for (std::int32_t iy = g.iyF; iy <= g.iyL; ++iy)
    for (std::int32_t ix = g.ixF; ix <= g.ixL; ++ix) ends += cf::stkCalcAreaL(g, ix, iy, 2);
  EXPECT_NEAR(outer, 2.0 * 0.3 * 1.5, 1e-6);
  EXPECT_NEAR(ends, (2.0 * 2.0 - 0.5 * 0.5) / 2 * 0.3, 1e-6);
  double side = 0;
  for (std::int32_t iz = g.izF; iz <= g.izL; ++iz)
    for (std::int32_t ix = g.ixF; ix <= g.ixL; ++ix) side += cf::stkCalcAreaS(g, ix, 2, iz);
  EXPECT_NEAR(side, 1.5 * 1.5, 1e-6);
}

TEST(CostAllocGridArrays, FindingsStopTheCompile) {
  // each is reported through the stop of casebuild (the exact lines: casebuild_grid_test)
  for (const char* text : {"[XR Grid]\nZone(1) = 1, 2, 1\n", "[XR Grid]\nZone(1) = 1, 0, 1, 1\n",
                           "[XR Grid]\nZone(1) = 1, 2, 1, 4\n", "[XR Grid]\nZone(1) = 1, 2, 0, 3\n",
                           "[XR Grid]\nZone(1) = 1, 2, 1, 1\nZone(2) = -2, 2, 1, 1\n",
                           "[YFI Grid]\nZone(1) = 1, 1e12, 1, 1\n"}) {
    EXPECT_THROW(GridCase(text, 1), ft::StopError) << text;
  }
}

TEST(CostFreeGridArrays, ReleasesEverythingAndMayRunTwice) {
  GridCase k("[XR Grid]\nZone(1) = 1, 3, 1, 1\n", 1);
  CoObjects& o = k.c.objects;
  ASSERT_EQ(coAddObject(o, k.c.diag, "B", 1, 2, 4, 1, 1, 1, 1, false), 1);
  ASSERT_EQ(o.list[0].Flags.size(), 3u);
  costFreeGridArrays(k.c.stgrid, o);
  EXPECT_TRUE(k.c.stgrid.xface.empty());
  EXPECT_TRUE(k.c.stgrid.MatF.empty());
  EXPECT_TRUE(k.c.stgrid.zoneX.empty());
  EXPECT_TRUE(o.list[0].Flags.empty());
  EXPECT_EQ(o.list.size(), 1u);  // the objects themselves stay with their table
  costFreeGridArrays(k.c.stgrid, o);
  EXPECT_TRUE(k.c.stgrid.x.empty());
}

}  // namespace
