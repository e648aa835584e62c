// The VTK file of a structured grid: geometry, node and cell values, the velocity vector, the
// cylindrical wedge, and the averaging of staggered fields.
#include "core/output/stkVTK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "casefile/testing/vtkread.h"
#include "core/testing/hctest.h"
#include "core/testing/stkcase.h"
#include "ftools/tests/kvspawn.h"

namespace {

using hctest::slurp;
using hctest::StkCase;
using vtkread::Read;
using vtkread::readVtk;
using i32 = std::int32_t;

// The 3 x 3 x 1 case of the golden file: inner CVs of 1 x 1 x 0.5 from the origin, the
// variables P (centred, not solved, its value the Y centre), UGX (on X faces, the value ix
// stored at each face), UGZ (on Z faces, 0.25), the saved user variable UVS (7) and the
// unsaved UVN.
struct Golden : StkCase {
  Golden()
      : StkCase({5, 5, 1}, {1, 1, 0.5f}, {0, 0, 0},
                {{"P", 0, false, 4}, {"UGX", 1, true, 4}, {"UGZ", 3, true, 4}},
                {{"UVS", true}, {"UVN", false}}) {
    fill(1, [&](i32, i32 iy, i32) { return c.stk.g.y(iy); });
    fill(2, [](i32 ix, i32, i32) { return ix; });
    fill(3, [](i32, i32, i32) { return 0.25; });
    fill(
        1, [](i32, i32, i32) { return 7; }, true);
    fill(
        2, [](i32, i32, i32) { return 99; }, true);
  }
};

// The golden file testdata/vtk/stk_3x3x1.vtk was checked by hand: 4 x 4 x 2 points at the
// faces 0..3 (X, Y) and 0, 0.5 (Z), X fastest; the nine hexahedra with corners (i, j, 1),
// (i+1, j, 1), (i+1, j+1, 1), (i, j+1, 1) and the same at k = 2, points numbered from 0; P at
// the nodes 0.5, 1, 2, 2.5 by Y (not solved: no extrapolation to the boundary CVs); UGX, after
// averaging 2, 2.5, 3.5, 4.5, 5 along X, gives 2 + x at the nodes, the boundary CVs' face
// values at x = 0 and 3; UGZ 0.25 (one CV along Z: no averaging); UVS 7; UVN absent; the
// velocity (2 + x, 0, 0.25).
TEST(StkWriteVTK, TextFileEqualsGolden) {
  Golden t;
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("golden.vtk"), false));
  EXPECT_EQ(slurp(t.path("golden.vtk")), slurp(std::string(KV_TESTDATA) + "/vtk/stk_3x3x1.vtk"));
}

// The binary file of the same case holds what the text file holds; both read by VTK.
TEST(StkWriteVTK, BinaryReadsAsText) {
  Golden t;
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("text.vtk"), false));
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("bin.vtk"), true));
  const Read text = readVtk(t.path("text.vtk"));
  const Read bin = readVtk(t.path("bin.vtk"));
  ASSERT_FALSE(text.lines.empty());
  ASSERT_FALSE(bin.lines.empty());
  EXPECT_EQ(text.lines[0], "form ASCII");
  EXPECT_EQ(bin.lines[0], "form BINARY");
  EXPECT_EQ(std::vector<std::string>(text.lines.begin() + 1, text.lines.end()),
            std::vector<std::string>(bin.lines.begin() + 1, bin.lines.end()));
  EXPECT_EQ(bin.points.size(), 32u);
  EXPECT_EQ(bin.cells.size(), 9u);
  EXPECT_EQ(bin.arrays.count("pointdata UVN"), 0u);
  for (const auto& v : bin.arrays.at("pointdata G-velocity")) EXPECT_EQ(v[1], 0.0);
}

// With VTK.OUTCELL every scalar is one value per cell, the velocity follows as node data.
TEST(StkWriteVTK, CellDataWithOutCell) {
  Golden t;
  t.special("VTK.OUTCELL", true);
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("cells.vtk"), true));
  const Read r = readVtk(t.path("cells.vtk"));
  std::vector<std::string> names;
  for (const auto& [n, v] : r.arrays) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"celldata P", "celldata UGX", "celldata UGZ",
                                             "celldata UVS", "pointdata G-velocity"}));
  // Cells Z outermost, X innermost: CV (ix, iy) is cell (ix - 2) + 3 (iy - 2).
  for (i32 iy = 2; iy <= 4; ++iy)
    for (i32 ix = 2; ix <= 4; ++ix) {
      const auto k = static_cast<std::size_t>((ix - 2) + 3 * (iy - 2));
      EXPECT_EQ(r.arrays.at("celldata P")[k][0], iy - 1.5) << ix << "," << iy;
      EXPECT_EQ(r.arrays.at("celldata UGX")[k][0], ix + 0.5) << ix << "," << iy;
      EXPECT_EQ(r.arrays.at("celldata UVS")[k][0], 7.0);
    }
  ASSERT_EQ(r.arrays.at("pointdata G-velocity").size(), 32u);
  // Point 5 is node (2, 2, 1): x = 1.
  EXPECT_EQ(r.arrays.at("pointdata G-velocity")[5], (std::vector<double>{3.0, 0.0, 0.25}));
}

// A CV without material is no cell and gives no node a value; a node only it touches is no
// point.
TEST(StkWriteVTK, EmptyCVsAreNoCells) {
  StkCase t({5, 5, 1}, {1, 1, 1}, {0, 0, 0}, {{"T", 0, false, 4}});
  t.c.stk.g.MatF(4, 4, 1) = 0;
  t.geometry();
  t.fill(1, [](i32 ix, i32 iy, i32) { return ix == 4 && iy == 4 ? 50.0 : 1.0; });
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("empty.vtk"), true));
  const Read r = readVtk(t.path("empty.vtk"));
  EXPECT_EQ(r.points.size(), 30u);
  EXPECT_EQ(r.cells.size(), 8u);
  for (const auto& p : r.points) EXPECT_FALSE(p[0] == 3.0 && p[1] == 3.0);
  for (const auto& v : r.arrays.at("pointdata T")) EXPECT_EQ(v[0], 1.0);
}

// A solved variable extrapolates to a boundary CV or an empty neighbour; a variable of the
// flow phase does so only from flow CVs.
TEST(StkWriteVTK, NodeValuesAtTheEdges) {
  StkCase t({4, 3, 1}, {1, 1, 1}, {0, 0, 0}, {{"T", 0, true, 4}, {"TS", 0, true, 5}});
  // Two inner CVs along X: T is 1 and 3, the boundary CVs carry 0 and 10.
  auto value = [](i32 ix, i32, i32) { return std::array{0.0, 1.0, 3.0, 10.0}[ix - 1]; };
  t.fill(1, value);
  t.fill(2, value);
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("edges.vtk"), true));
  const Read r = readVtk(t.path("edges.vtk"));
  ASSERT_EQ(r.points.size(), 12u);
  // Nodes x = 0, 1, 2: T takes the boundary values 0 and 10 at the ends and the mean inside;
  // TS (structure phase, flow CVs) stops at the CV values.
  for (std::size_t p = 0; p < r.points.size(); ++p) {
    const double x = r.points[p][0];
    EXPECT_EQ(r.arrays.at("pointdata T")[p][0], x == 0 ? 0.0 : x == 1 ? 2.0 : 10.0) << x;
    EXPECT_EQ(r.arrays.at("pointdata TS")[p][0], x == 0 ? 1.0 : x == 1 ? 2.0 : 3.0) << x;
  }
}

// One CV around the axis: the second node layer at 0.1570795 rad, Cartesian points, the
// radial and angular velocity named UG_R and UG_TETA and rotated into Cartesian components.
TEST(StkWriteVTK, CylindricalWedge) {
  StkCase t({4, 1, 3}, {0.5f, 1, 1}, {1, 0, 0},
            {{"UGX", 1, true, 4}, {"UGY", 2, true, 4}, {"UGZ", 3, true, 4}}, {}, 2);
  t.fill(1, [](i32, i32, i32) { return 2.0; });
  t.fill(2, [](i32, i32, i32) { return 0.5; });
  t.fill(3, [](i32, i32, i32) { return -1.0; });
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("cyl.vtk"), true));
  const Read r = readVtk(t.path("cyl.vtk"));
  ASSERT_EQ(r.points.size(), 12u);
  EXPECT_EQ(r.cells.size(), 2u);
  EXPECT_EQ(r.arrays.count("pointdata UG_R"), 1u);
  EXPECT_EQ(r.arrays.count("pointdata UG_TETA"), 1u);
  EXPECT_EQ(r.arrays.count("pointdata UGX"), 0u);
  const double wedge = 0.1570795;
  for (std::size_t p = 0; p < r.points.size(); ++p) {
    const auto& x = r.points[p];
    // Points run r = 1, 1.5, 2 fastest, then the two angles, then z = 0, 1.
    const double radius = 1.0 + 0.5 * static_cast<double>(p % 3);
    const double a = (p / 3) % 2 == 0 ? 0.0 : wedge;
    EXPECT_NEAR(x[0], radius * std::cos(a), 1e-6) << p;
    EXPECT_NEAR(x[1], radius * std::sin(a), 1e-6) << p;
    EXPECT_EQ(x[2], p < 6 ? 0.0 : 1.0) << p;
    const auto& v = r.arrays.at("pointdata G-velocity")[p];
    EXPECT_NEAR(v[0], 2.0 * std::cos(a) - 0.5 * std::sin(a), 1e-6) << p;
    EXPECT_NEAR(v[1], 2.0 * std::sin(a) + 0.5 * std::cos(a), 1e-6) << p;
    EXPECT_EQ(v[2], -1.0) << p;
  }
}

TEST(StkWriteVTK, NoVelocityNoVector) {
  StkCase t({3, 3, 3}, {1, 1, 1}, {0, 0, 0}, {{"T", 0, true, 4}});
  ASSERT_TRUE(hc::stkWriteVTK(t.c, t.path("novel.vtk"), false));
  EXPECT_EQ(slurp(t.path("novel.vtk")).find("VECTORS"), std::string::npos);
}

TEST(StkWriteVTK, FileThatCannotBeCreated) {
  Golden t;
  EXPECT_FALSE(hc::stkWriteVTK(t.c, t.path("no/such/folder/x.vtk"), false));
}

// A line 1, 2, 4, 8 along the field's direction becomes 2, 3, 6, 8 on every line of the
// grid; centred fields and a direction of one CV stay as they are.
TEST(StkAverageStaggered, LinesAlongTheFaceDirection) {
  const std::array<float, 4> line{1, 2, 4, 8}, mean{2, 3, 6, 8};
  for (int d = 0; d < 3; ++d) {
    std::array<i32, 3> N{2, 3, 2};
    N[static_cast<std::size_t>(d)] = 4;
    std::vector<float> G(static_cast<std::size_t>(N[0] * N[1] * N[2]));
    auto at = [&](i32 i, i32 j, i32 k) -> float& {
      return G[static_cast<std::size_t>(i + N[0] * (j + N[1] * k))];
    };
    auto along = [&](i32 i, i32 j, i32 k) {
      return std::array<i32, 3>{i, j, k}[static_cast<std::size_t>(d)];
    };
    for (i32 k = 0; k < N[2]; ++k)
      for (i32 j = 0; j < N[1]; ++j)
        for (i32 i = 0; i < N[0]; ++i)
          at(i, j, k) = line[along(i, j, k)] + 100.0f * (j + k + i - along(i, j, k));
    const std::vector<float> before = G;
    for (i32 centred : {0, 4}) {
      hc::stkAverageStaggered(G, N, centred);
      EXPECT_EQ(G, before) << "direction " << d << " Ppoint " << centred;
    }
    hc::stkAverageStaggered(G, N, d + 1);
    for (i32 k = 0; k < N[2]; ++k)
      for (i32 j = 0; j < N[1]; ++j)
        for (i32 i = 0; i < N[0]; ++i)
          EXPECT_EQ(at(i, j, k), mean[along(i, j, k)] + 100.0f * (j + k + i - along(i, j, k)))
              << d << ": " << i << j << k;
  }
  std::vector<float> one{5.0f, 6.0f};
  hc::stkAverageStaggered(one, {2, 1, 1}, 2);
  EXPECT_EQ(one, (std::vector<float>{5.0f, 6.0f}));
}

}  // namespace
