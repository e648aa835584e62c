// The scene box, the conversions, the cell searches and picking: the edge cases on small
// grids made by hand, and picking every cell of slabs of the heated cavity and of the annulus
// as casebuild compiles them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ftools/tests/casebuild_run.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/tests/docGrid.h"

namespace fieldscope {
namespace {

constexpr double kPi = 3.141592653589793;

TEST(DocCoords, SceneBoxOfCylindricalSpans) {
  struct Case {
    double span;
    float box[3], shift[2];
  } cases[] = {{1.5, {2, 2, 3}, {0, 0}},
               {2.0, {4, 2, 3}, {2, 0}},
               {4.0, {4, 4, 3}, {2, 2}},
               // the limits are taken in double: π/2 as a float lies above its limit
               {double(float(kPi / 2)), {4, 2, 3}, {2, 0}},
               {double(std::nextafter(float(kPi / 2), 0.0f)), {2, 2, 3}, {0, 0}},
               {double(std::nextafter(float(kPi), 0.0f)), {4, 2, 3}, {2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    TADoc d;
    d.SetGridMode(2);
    d.X0 = 0.5f;
    d.XMax = 2;
    d.LY = float(c.span);
    d.LZ = 3;
    d.CalcSceneBox();
    EXPECT_EQ(d.SceneBoxX, c.box[0]);
    EXPECT_EQ(d.SceneBoxY, c.box[1]);
    EXPECT_EQ(d.SceneBoxZ, c.box[2]);
    EXPECT_EQ(d.SceneShiftX, c.shift[0]);
    EXPECT_EQ(d.SceneShiftY, c.shift[1]);
    // the conversions shift by the same
    EXPECT_EQ(d.x0, c.shift[0]);
    EXPECT_EQ(d.y0, c.shift[1]);
  }
  TADoc cart;
  cart.LX = 1;
  cart.LY = 5;
  cart.LZ = 7;
  cart.CalcSceneBox();
  EXPECT_EQ(cart.SceneBoxX, 1);
  EXPECT_EQ(cart.SceneBoxY, 5);
  EXPECT_EQ(cart.SceneBoxZ, 7);
  EXPECT_EQ(cart.SceneShiftX, 0);
  EXPECT_EQ(cart.SceneShiftY, 0);
}

TEST(DocCoords, ConversionsOfAShiftedCylinder) {
  TADoc d;
  d.SetGridMode(2);
  d.XMax = 2;
  d.LY = 2;
  d.CalcSceneBox();  // shift (2, 0)
  const scene::TAPoint4 p = d.MakeCartesianPoint(1, kPi / 2, 3);
  EXPECT_FLOAT_EQ(p.x, 2);
  EXPECT_FLOAT_EQ(p.y, 1);
  EXPECT_EQ(p.z, 3);
  EXPECT_EQ(p.w, 0);
  const scene::TAPoint4 q = d.ToCartesian({1, float(kPi), 4, 9});
  EXPECT_FLOAT_EQ(q.x, 1);
  EXPECT_NEAR(q.y, 0, 1e-6);
  EXPECT_EQ(q.z, 4);
  EXPECT_EQ(q.w, 0);
  scene::TAPoint4 r{2, 0, 5, 1};
  d.XYToCartesian(r);
  EXPECT_FLOAT_EQ(r.x, 4);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 5);
  EXPECT_FLOAT_EQ(d.CartesianX(1, kPi / 2), 2);
  EXPECT_FLOAT_EQ(d.CartesianY(1, kPi / 2), 1);

  TADoc cart;
  EXPECT_EQ(cart.CartesianX(1.5, 2.5), 1.5f);
  EXPECT_EQ(cart.CartesianY(1.5, 2.5), 2.5f);
  const scene::TAPoint4 same = cart.MakeCartesianPoint(1, 2, 3);
  EXPECT_EQ(same.x, 1);
  EXPECT_EQ(same.y, 2);
  EXPECT_EQ(same.z, 3);
}

TEST(DocCoords, FindCellOnBothGridKinds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TADoc s;
  // NX 5 over 0..3: lower faces 0, 0, 1, 2, 3
  MakeStructured(s, {0, 1, 1, 1, 0}, {1}, {1});
  ASSERT_EQ(s.XF[2], 0);
  ASSERT_EQ(s.XF[5], 3);
  const struct {
    double x;
    int cell;
  } structured[] = {{-1, 2}, {0.5, 2}, {1, 2}, {1.5, 3}, {1.99, 3},
                    {2, 4},  {2.5, 4}, {7, 4}, {nan, -1}};
  for (const auto& c : structured) EXPECT_EQ(s.FindCellX(c.x), c.cell) << c.x;
  // one cell along the axis
  EXPECT_EQ(s.FindCellY(nan), 1);
  EXPECT_EQ(s.FindCellZ(-5), 1);

  TADoc u;
  u.SetGridMode(3);
  u.NX = 4;
  u.NY = 2;
  u.XLo = {0, 0, 1, 2, 3};
  u.XHi = {0, 1, 2, 3, 4, 0};
  u.YLo = {0, 0, 5};
  u.YHi = {0, 5, 10, 0};
  const struct {
    double x;
    int cell;
  } unstructured[] = {{-1, 1}, {0, 1},   {0.5, 1}, {1, 1}, {1.5, 2},
                      {3, 3},  {3.5, 4}, {4, 4},   {9, 4}, {nan, 1}};
  for (const auto& c : unstructured) EXPECT_EQ(u.FindCellX(c.x), c.cell) << c.x;
  EXPECT_EQ(u.FindCellY(7), 2);
  EXPECT_EQ(u.FindCellZ(7), 1);
}

// A full cylinder r 1..2 in 2 + 2 cells, φ 0..2π in 4 + 2, z 0..1 in 1 + 2, its current
// slab of axis 3 at k 2.
void makeCylinder(TADoc& d) {
  const float q = float(kPi / 2);
  MakeStructured(d, {0, 0.5f, 0.5f, 0}, {0, q, q, q, q, 0}, {0, 1, 0}, 2);
  d.X0 = 1;
  d.XMax = 2;
  d.XF = {0, 1, 1, 1.5, 2, 2};
  d.YF = {0, 0, 0, kPi / 2, kPi, 1.5 * kPi, 2 * kPi, 2 * kPi};
  for (int i = 1; i <= 4; ++i) d.XC[i] = (d.XF[i] + d.XF[i + 1]) / 2;
  for (int j = 1; j <= 6; ++j) d.YC[j] = (d.YF[j] + d.YF[j + 1]) / 2;
  d.YMax = float(2 * kPi);
  d.CalcSceneBox();
  d.SlabAxis = 3;
  d.SlabPos = 2;
}

TEST(DocCoords, PickSlabCellEdgeCases) {
  TADoc d;
  makeCylinder(d);
  ASSERT_EQ(d.SceneShiftX, 2);
  ASSERT_EQ(d.SceneShiftY, 2);
  int i = -9, j = -9, k = -9;
  // a ray parallel to the slab leaves the indices
  d.PickSlabCell({1, 0, 0, 0}, {0, 0, 0.5f, 1}, i, j, k);
  EXPECT_EQ(i, -9);
  EXPECT_EQ(j, -9);
  EXPECT_EQ(k, -9);
  // a slab of one radius is not picked
  d.SlabAxis = 1;
  d.SlabPos = 2;
  d.PickSlabCell({0, 0, -1, 0}, {0.5f, 2, 5, 1}, i, j, k);
  EXPECT_EQ(i, -9);
  d.SlabAxis = 3;
  d.SlabPos = 2;
  // r 1.25 on the negative x side of the axis (φ π) and straight below it (φ 3π/2)
  d.PickSlabCell({0, 0, -1, 0}, {2 - 1.25f, 2, 5, 1}, i, j, k);
  // (φ on a face: the first cell that holds it)
  EXPECT_EQ(i, 2);
  EXPECT_EQ(j, 3);
  EXPECT_EQ(k, 2);
  // (from the lower face of the last inner cell on: that cell)
  d.PickSlabCell({0, 0, -1, 0}, {2, 2 - 1.75f, 5, 1}, i, j, k);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 5);
  // just past π and just before 3π/2
  d.PickSlabCell({0, 0, -1, 0}, {2 - 1.25f, 2 - 1e-4f, 5, 1}, i, j, k);
  EXPECT_EQ(j, 4);
  d.PickSlabCell({0, 0, -1, 0}, {2 - 1e-4f, 2 - 1.75f, 5, 1}, i, j, k);
  EXPECT_EQ(j, 4);
  // the first quadrant
  d.PickSlabCell({0, 0, -1, 0}, {2 + 1, 2 + 1e-3f, 5, 1}, i, j, k);
  EXPECT_EQ(j, 2);
  // a slab of one angle: the half-plane at φ 3π/4 hit from the side
  d.SlabAxis = 2;
  d.SlabPos = 3;
  const double phi = d.YC[3];
  ASSERT_NEAR(phi, 0.75 * kPi, 1e-6);
  const scene::TAPoint4 at = d.MakeCartesianPoint(1.75, phi, 0.5);
  const float nx = float(std::sin(phi)), ny = float(-std::cos(phi));
  i = j = k = 0;
  d.PickSlabCell({-nx, -ny, 0, 0}, {at.x + 3 * nx, at.y + 3 * ny, 0.5f, 1}, i, j, k);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 3);
  EXPECT_EQ(k, 2);
  // another axis value: nothing
  d.SlabAxis = 4;
  i = -9;
  d.PickSlabCell({0, 0, -1, 0}, {2, 2, 5, 1}, i, j, k);
  EXPECT_EQ(i, -9);

  // Cartesian: the hit point is held inside the domain
  TADoc c;
  MakeStructured(c, {0, 1, 1, 1, 0}, {0, 2, 2, 0}, {0, 1, 1, 0});
  c.SlabAxis = 1;
  c.SlabPos = 3;  // x 1.5
  i = j = k = 0;
  c.PickSlabCell({1, 0, 0, 0}, {-4, 9, 1.25f, 1}, i, j, k);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 3);  // y beyond the domain: the last inner cell
  EXPECT_EQ(k, 3);
}

// A ray along the slab normal through the Cartesian image of each cell's centre picks it.
void expectEveryCellPicked(const TADoc& doc, int axis, int s) {
  TADoc& d = const_cast<TADoc&>(doc);
  d.SlabAxis = axis;
  d.SlabPos = s;
  double n[3] = {0, 0, 0};
  if (axis == 3 || !d.IsCylindrical)
    n[axis - 1] = 1;
  else
    n[0] = std::sin(d.YC[std::size_t(s)]), n[1] = -std::cos(d.YC[std::size_t(s)]);
  int count = 0;
  const int first[3] = {d.IFirst, d.JFirst, d.KFirst}, last[3] = {d.ILast, d.JLast, d.KLast};
  int c[3] = {0, 0, 0};
  const int a1 = axis == 1 ? 1 : 0, a2 = axis == 3 ? 1 : 2;
  c[axis - 1] = s;
  for (c[a1] = first[a1]; c[a1] <= last[a1]; ++c[a1])
    for (c[a2] = first[a2]; c[a2] <= last[a2]; ++c[a2]) {
      const scene::TAPoint4 p = d.MakeCartesianPoint(
          d.XC[std::size_t(c[0])], d.YC[std::size_t(c[1])], d.ZC[std::size_t(c[2])]);
      const scene::TAPoint4 origin{float(p.x + 2 * n[0]), float(p.y + 2 * n[1]),
                                   float(p.z + 2 * n[2]), 1};
      const scene::TAPoint4 dir{float(-n[0]), float(-n[1]), float(-n[2]), 0};
      int i = 0, j = 0, k = 0;
      d.PickSlabCell(dir, origin, i, j, k);
      EXPECT_EQ(i, c[0]) << c[0] << " " << c[1] << " " << c[2];
      EXPECT_EQ(j, c[1]) << c[0] << " " << c[1] << " " << c[2];
      EXPECT_EQ(k, c[2]) << c[0] << " " << c[1] << " " << c[2];
      ++count;
    }
  EXPECT_GT(count, 0);
}

TEST(DocCoords, PickingEveryCellOfRealGrids) {
  guitest::RecordingServices services;
  TADoc cavity;
  ASSERT_TRUE(
      cavity.OpenCase(QString::fromStdString(std::string(KV_REALRUNS) + "/heatcav/heatcav.kgr")));
  ASSERT_FALSE(cavity.IsCylindrical);
  EXPECT_EQ(cavity.SceneBoxX, cavity.LX);
  expectEveryCellPicked(cavity, 3, 1);

  cbtest::Sandbox sb("fieldscope_annulus");
  std::filesystem::copy_file(std::string(KV_TESTDATA) + "/../examples/annulus/annulus.k",
                             sb.work() / "annulus.k");
  const cbtest::Result r = sb.run({"annulus.k", "-nologo", "-nogenf90"});
  ASSERT_EQ(r.rc, 2) << ::testing::PrintToString(r.findings);
  TADoc annulus;
  ASSERT_TRUE(annulus.OpenCase(QString::fromStdString((sb.work() / "annulus.kgr").string())));
  ASSERT_TRUE(annulus.IsCylindrical);
  // a full turn: the image lies around (R, R)
  EXPECT_FLOAT_EQ(annulus.SceneShiftX, annulus.XMax);
  EXPECT_FLOAT_EQ(annulus.SceneShiftY, annulus.XMax);
  EXPECT_FLOAT_EQ(annulus.SceneBoxX, 2 * annulus.XMax);
  expectEveryCellPicked(annulus, 3, annulus.KFirst);
  for (int s = annulus.JFirst; s <= annulus.JLast; ++s) expectEveryCellPicked(annulus, 2, s);
}

}  // namespace
}  // namespace fieldscope
