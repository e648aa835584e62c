// The structured-grid routines on a small hand-made grid whose values are exact in float.
#include "casefile/stkgrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

cf::Array1<float> values(std::vector<float> v) {
  cf::Array1<float> a(static_cast<std::int32_t>(v.size()));
  for (std::int32_t i = 1; i <= a.size(); ++i) a(i) = v[static_cast<std::size_t>(i - 1)];
  return a;
}

// X: two inner cells of 1 and 2 from the axis (faces 0, 0, 1, 3); Y: one inner cell of 0.5;
// Z: degenerate, one cell from 2 to 3.
cf::StkGrid smallgrid(std::int32_t typemesh) {
  cf::StkGrid g;
  g.TypeMesh = typemesh;
  g.NX = 4;
  g.xface = values({0, 0, 1, 3});
  g.x = values({0, 0.5f, 2, 3});
  g.dx = values({0, 1, 2, 0});
  g.NY = 3;
  g.yface = values({0, 0, 0.5f});
  g.y = values({0, 0.25f, 0.5f});
  g.dy = values({0, 0.5f, 0});
  g.NZ = 1;
  g.zface = values({2});
  g.z = values({2.5f});
  g.dz = values({1});
  g.MatF = cf::Array3<std::int8_t>({1, 1, 1}, {4, 3, 1});
  g.MatS = cf::Array3<std::int8_t>({1, 1, 1}, {4, 3, 1});
  return g;
}

TEST(StkGrid, VolumesAndAreasCartesianAndCylindrical) {
  const struct {
    std::int32_t typemesh;
    float vol2, vol3;      // cells (2, 2, 1) and (3, 2, 1)
    float areaW2, areaW3;  // low X faces 2 (on the axis) and 3
    float areaS3, areaL3;
  } cases[] = {
      {1, 0.5f, 1.0f, 0.5f, 0.5f, 2.0f, 1.0f},
      // centre radii 0.5 and 2, face radii 0 and 1; the Y faces keep dx dz
      {2, 0.25f, 2.0f, 0.0f, 0.5f, 2.0f, 2.0f},
  };
  for (const auto& k : cases) {
    const cf::StkGrid g = smallgrid(k.typemesh);
    EXPECT_EQ(cf::stkCalcVolume(g, 2, 2, 1), k.vol2) << k.typemesh;
    EXPECT_EQ(cf::stkCalcVolume(g, 3, 2, 1), k.vol3) << k.typemesh;
    EXPECT_EQ(cf::stkCalcAreaW(g, 2, 2, 1), k.areaW2) << k.typemesh;
    EXPECT_EQ(cf::stkCalcAreaW(g, 3, 2, 1), k.areaW3) << k.typemesh;
    EXPECT_EQ(cf::stkCalcAreaS(g, 3, 1, 1), k.areaS3) << k.typemesh;
    EXPECT_EQ(cf::stkCalcAreaS(g, 3, 3, 1), k.areaS3) << k.typemesh;
    EXPECT_EQ(cf::stkCalcAreaL(g, 3, 2, 1), k.areaL3) << k.typemesh;
    EXPECT_EQ(cf::stkCalcAreaL(g, 3, 2, 2), k.areaL3) << k.typemesh;
    // boundary cells have no volume
    EXPECT_EQ(cf::stkCalcVolume(g, 1, 2, 1), 0.0f) << k.typemesh;
    EXPECT_EQ(cf::stkCalcVolume(g, 4, 2, 1), 0.0f) << k.typemesh;
  }
}

TEST(StkGrid, NodesOfTheInnerCellsAndTheirCoordinates) {
  const cf::StkGrid g = smallgrid(1);
  std::int32_t i = 0, j = 0, k = 0;
  cf::stkCellToPhysIndex(g, 3, 2, 1, i, j, k);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 1);
  EXPECT_EQ(k, 1);
  cf::stkCellToPhysIndex(g, 2, 2, 1, i, j, k);
  EXPECT_EQ(i, 1);
  // node n lies on face n+1: along X nodes 1..3 at 0, 1, 3, along Y nodes 1 and 2 at 0 and
  // 0.5; along Z (one cell) node 1 at the low and node 2 at the high end of the cell
  const struct {
    std::int32_t i, j, k;
    float X, Y, Z;
  } nodes[] = {{1, 1, 1, 0, 0, 2}, {2, 2, 2, 1, 0.5f, 3}, {3, 1, 1, 3, 0, 2}};
  for (const auto& n : nodes) {
    float X = -1, Y = -1, Z = -1;
    cf::stkCellHighFaceXYZ(g, n.i, n.j, n.k, X, Y, Z);
    EXPECT_EQ(X, n.X) << n.i;
    EXPECT_EQ(Y, n.Y) << n.i;
    EXPECT_EQ(Z, n.Z) << n.i;
  }
}

TEST(StkGrid, EmptyCellHasNeitherMaterial) {
  cf::StkGrid g = smallgrid(1);
  g.MatF(2, 2, 1) = 1;
  g.MatS(3, 2, 1) = 2;
  EXPECT_FALSE(cf::stkIsEmptyCV(g, 2, 2, 1));
  EXPECT_FALSE(cf::stkIsEmptyCV(g, 3, 2, 1));
  EXPECT_TRUE(cf::stkIsEmptyCV(g, 1, 1, 1));
  EXPECT_TRUE(cf::stkIsEmptyCV(g, 4, 3, 1));
}

TEST(StkGrid, CellArraysOverOtherBoundsAreStoredXFastest) {
  // bounds as a sub-domain holds them: 3..4 x 0..2 x -1..0
  cf::Array3<std::int8_t> a({3, 0, -1}, {4, 2, 0});
  ASSERT_EQ(a.span().size(), 12u);
  std::int8_t n = 0;
  for (std::int32_t iz = -1; iz <= 0; ++iz)
    for (std::int32_t iy = 0; iy <= 2; ++iy)
      for (std::int32_t ix = 3; ix <= 4; ++ix) a(ix, iy, iz) = ++n;
  for (std::size_t p = 0; p < 12; ++p) EXPECT_EQ(a.span()[p], static_cast<std::int8_t>(p + 1));
  a.release();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.extent(0), 0);
  // bounds that hold no cell along one direction hold none at all
  EXPECT_TRUE(cf::Array3<std::int8_t>({1, 4, 1}, {5, 3, 5}).empty());
}

}  // namespace
