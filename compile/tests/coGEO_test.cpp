// Patch rules (type codes, value counts, code-digit places), box rules and the grid object
// table.
#include "compile/coGEO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using co::CoPatchKeyword;

namespace {

// Used for the lookup by name, where it lets "B" find the patch "b" whatever machine runs the
// test.
constexpr ft::OsRule kOs = ft::OsRule::Linux;
constexpr CoPatchKeyword kD = CoPatchKeyword::DPatch, kP = CoPatchKeyword::Patch,
                         k2 = CoPatchKeyword::Patch2D, k3 = CoPatchKeyword::Patch3D,
                         kR = CoPatchKeyword::RotPatch;

}  // namespace

TEST(CoPatchRule, TypeCodesValueCountsAndDigitPlaces) {
  // Every statement with every type: the code with the default digit (0: not accepted), the
  // fewest values and the place of the code digit, as the table of the patch statements
  // gives them.
  struct Case {
    // The statement matters as well as the type: type 5 is code 119 with kP, 151 with kR, and not
    // accepted with k2 or k3.
    CoPatchKeyword kw;
    // digitvalue 0 means that the type takes no code digit from the statement. Otherwise the digit
    // is the value right after the required ones: {kP, 1, 133, 8, 9} needs eight values and reads
    // the digit from an optional ninth.
    int type, code, minvalues, digitvalue;
  } cases[] = {
      {kD, 3, 125, 3, 0},   {kD, 4, 124, 3, 0},    {kD, 1, 0, 0, 0},     {kD, 8, 0, 0, 0},
      {kP, 1, 133, 8, 9},   {kP, 2, 132, 8, 9},    {kP, 3, 123, 8, 0},   {kP, 4, 122, 8, 0},
      {kP, 5, 119, 8, 0},   {kP, 6, 120, 9, 0},    {kP, 7, 121, 8, 0},   {kP, 8, 148, 9, 10},
      {kP, 9, 180, 10, 11}, {kP, 10, 164, 9, 10},  {kP, 0, 0, 0, 0},     {kP, 11, 0, 0, 0},
      {k2, 1, 133, 10, 11}, {k2, 2, 132, 10, 11},  {k2, 3, 123, 10, 0},  {k2, 4, 122, 10, 0},
      {k2, 5, 0, 0, 0},     {k2, 6, 0, 0, 0},      {k2, 7, 0, 0, 0},     {k2, 8, 148, 11, 12},
      {k2, 9, 180, 12, 13}, {k2, 10, 164, 11, 12}, {k3, 1, 133, 9, 10},  {k3, 2, 132, 9, 10},
      {k3, 3, 0, 0, 0},     {k3, 4, 0, 0, 0},      {k3, 5, 0, 0, 0},     {k3, 8, 148, 10, 11},
      {k3, 9, 180, 11, 12}, {k3, 10, 164, 10, 11}, {kR, 1, 133, 10, 11}, {kR, 2, 132, 10, 11},
      {kR, 3, 0, 0, 0},     {kR, 5, 151, 10, 0},   {kR, 6, 0, 0, 0},     {kR, 8, 148, 11, 12},
      {kR, 9, 180, 12, 13}, {kR, 10, 164, 11, 12},
  };
  for (const auto& c : cases) {
    const co::CoPatchRule r = co::coPatchRule(c.kw, c.type);
    const std::string at = std::string(co::coPatchSuffix(c.kw)) + " type " + std::to_string(c.type);
    EXPECT_EQ(r.accepted, c.code != 0) << at;
    // For a rejected type only the accepted flag is defined by this table; the other fields are
    // not looked at.
    if (!r.accepted) continue;
    // The code is put together from a group and a digit, so the table checks both through their
    // combined value.
    EXPECT_EQ(co::coPatchTypeCode(r.group, r.digit), c.code) << at;
    EXPECT_EQ(r.minvalues, c.minvalues) << at;
    EXPECT_EQ(r.digitvalue, c.digitvalue) << at;
  }
}

TEST(CoPatchRule, ListingTexts) {
  // The texts fill fixed columns, 12 characters for a type and 6 for a shape. Unknown numbers give
  // question marks padded to the same width, so a listing stays aligned.
  EXPECT_EQ(co::coPatchTypeText(1), "Block(Wall) ");
  EXPECT_EQ(co::coPatchTypeText(10), "Flow        ");
  EXPECT_EQ(co::coPatchTypeText(11), "????        ");
  EXPECT_EQ(co::coPatchShapeText(4), "2DBody");
  EXPECT_EQ(co::coPatchShapeText(0), "????  ");
}

TEST(CoPatchBoxRules, FlatBoxesVolumesAndAreas) {
  EXPECT_EQ(co::coFlatBoxAxis(0, 1, 2), 1);
  // A size as tiny as -1e-11 counts as zero, whatever its sign.
  EXPECT_EQ(co::coFlatBoxAxis(1, -1e-11f, 2), 2);
  EXPECT_EQ(co::coFlatBoxAxis(1, 2, 0), 3);
  // Two zero sizes leave no face, so the answer is 0, the same as for a box with no zero size.
  EXPECT_EQ(co::coFlatBoxAxis(0, 0, 2), 0);
  EXPECT_EQ(co::coFlatBoxAxis(1, 2, 3), 0);
  // Cartesian box 1 x 2 x 3; cylindrical box from radius 2, 1 thick, 0.5 rad, 3 long:
  // volume 1 * 0.5 * 3 * 2.5 = 3.75; surface: outer 3 * 0.5 * 3 = 4.5, inner 2 * 0.5 * 3 = 3,
  // the two side faces 2 * 1 * 3 = 6 and the two end faces 2 * 0.5 * 1 * 2.5 = 2.5
  EXPECT_FLOAT_EQ(co::coBoxVolume(7, 1, 2, 3, false), 6);
  // 2 * (1 * 2 + 2 * 3 + 1 * 3) = 22. The start 7 plays no part in a Cartesian box; it matters
  // only as the inner radius of a cylindrical one.
  EXPECT_FLOAT_EQ(co::coBoxSurface(7, 1, 2, 3, false), 22);
  EXPECT_FLOAT_EQ(co::coBoxVolume(2, 1, 0.5f, 3, true), 3.75f);
  EXPECT_FLOAT_EQ(co::coBoxSurface(2, 1, 0.5f, 3, true), 16);
  // flat boxes: the face at radius 2 of angle 0.5 and length 3; the end face of the ring 2..3
  EXPECT_FLOAT_EQ(co::coFlatBoxArea(1, 2, 0, 0.5f, 3, true), 3);
  // Without the radius the face is plainly 0.5 * 3.
  EXPECT_FLOAT_EQ(co::coFlatBoxArea(1, 2, 0, 0.5f, 3, false), 1.5f);
  // A box flat in the angle is a plane of 1 * 3, so the radius does not enter even in cylindrical
  // coordinates.
  EXPECT_FLOAT_EQ(co::coFlatBoxArea(2, 2, 1, 0, 3, true), 3);
  // The ring piece takes the mean radius: 2.5 * 0.5 * 1 = 1.25.
  EXPECT_FLOAT_EQ(co::coFlatBoxArea(3, 2, 1, 0.5f, 0, true), 1.25f);
  EXPECT_FLOAT_EQ(co::coFlatBoxArea(3, 2, 1, 0.5f, 0, false), 0.5f);
}

TEST(CoPatchBoxRules, DomainFaces) {
  // Start and size alternate per axis: x runs from 1 to 3, y from 3 to 7 and z from 5 to 11.
  const co::CoDomainBox dom{1, 2, 3, 4, 5, 6};
  struct Case {
    // The absolute value is the axis and the sign the end: -1 is the face at x = 1, and 1 the face
    // at x = 3. The size along that axis becomes 0.
    int d;
    bool cyl;
    ft::Vec3 corner, size;
    // In the cylindrical case the area uses the radius of the face itself: 3 * 4 * 6 = 72 at the
    // outer end.
    float area;
  } cases[] = {
      {1, false, {3, 3, 5}, {0, 4, 6}, 24},
      {-1, false, {1, 3, 5}, {0, 4, 6}, 24},
      {1, true, {3, 3, 5}, {0, 4, 6}, 72},  // radius 3
      {-2, false, {1, 3, 5}, {2, 0, 6}, 12},
      {2, false, {1, 7, 5}, {2, 0, 6}, 12},
      {-3, false, {1, 3, 5}, {2, 4, 0}, 8},
      {3, true, {1, 3, 11}, {2, 4, 0}, 16},  // (1 + 2 / 2) * 2 * 4
  };
  for (const auto& c : cases) {
    ft::Vec3 corner, size;
    float area = 0;
    co::coDomainFace(dom, c.d, c.cyl, corner, size, area);
    EXPECT_EQ(corner, c.corner) << c.d;
    EXPECT_EQ(size, c.size) << c.d;
    EXPECT_FLOAT_EQ(area, c.area) << c.d;
  }
}

TEST(CoPatchBoxRules, RotatedCubeBounds) {
  co::CoPatch r;
  r.Origin = {10, 20, 30};
  // Half sizes, so this is a cube of side 1 with its low corner at Origin and its centre at (10.5,
  // 20.5, 30.5).
  r.Half = {0.5f, 0.5f, 0.5f};
  ft::rotmatrix(3, 45, r.Rot.data());
  co::coRotPatchBounds(r);
  // The cube turns about its centre, so its width grows from 1 to s2 equally at both ends. That
  // moves each end by (s2 - 1) / 2, about 0.207, and XF is near 9.793.
  const float s2 = std::sqrt(2.0f), below = (s2 - 1) / 2;
  EXPECT_NEAR(r.SX, s2, 1e-5f);
  EXPECT_NEAR(r.SY, s2, 1e-5f);
  EXPECT_NEAR(r.SZ, 1, 1e-6f);
  EXPECT_NEAR(r.XF, 10 - below, 1e-5f);
  EXPECT_NEAR(r.YF, 20 - below, 1e-5f);
  EXPECT_NEAR(r.ZF, 30, 1e-5f);
  EXPECT_NEAR(r.XL, 10 + 1 + below, 1e-5f);
  // a negative size spans the box below its origin
  co::CoPatch n;
  n.Origin = {0, 0, 0};
  // A half size of -1 gives a size of -2, so the box covers -2 to 0; the bounds come out ordered,
  // with a positive SX.
  n.Half = {-1, 0.5f, 0.5f};
  co::coRotPatchBounds(n);
  EXPECT_EQ(n.XF, -2.0f);
  EXPECT_EQ(n.SX, 2.0f);
}

TEST(CoPatchTables, StoredPatchesAndFlags) {
  co::CoPatches p;
  // Each returned reference is used only until the next patch is added. Keep this order, because
  // adding to the table may move its entries.
  co::CoPatch& a = co::coAddPatch(p, false, "A_very_long_patch_name", co::CoPatchType::Flow,
                                  co::CoPatchShape::Cube);
  // Names are cut to 16 characters.
  EXPECT_EQ(a.Name, "A_very_long_patc");
  // Here a negative size only loses its sign: the start stays at 1 and the end is 1 + 2 = 3.
  // coRotPatchBounds, in contrast, extends such a box downwards.
  co::coSetPatchBox(a, 1, -2, 3, 4, 5, 0);
  EXPECT_EQ(a.SX, 2.0f);
  EXPECT_EQ(a.XL, 3.0f);
  EXPECT_EQ(a.ZL, 5.0f);
  co::coSetPatchFlags(a, {true, false, true, true});
  EXPECT_TRUE(a.IsCreateSF && a.IsCreateSIO && a.IsWallBS && !a.IsCreateSS);
  co::CoPatch& b = co::coAddPatch(p, false, "b", co::CoPatchType::Block, co::CoPatchShape::Cube);
  co::coSetPatchFlags(b, {});
  EXPECT_FALSE(b.IsWallBS);  // only Struct and Flow keep it
  co::coAddPatch(p, true, "#x_s", co::CoPatchType::Struct, co::CoPatchShape::Cube);
  EXPECT_EQ(p.table.size(), 2u);
  EXPECT_EQ(p.xtable.size(), 1u);
  // Patch numbers start at 1, which leaves 0 free to mean "not found".
  EXPECT_EQ(co::coFindPatch(p, "B", kOs), 2);
  EXPECT_EQ(co::coFindPatch(p, "#X_S", kOs), 0);  // the #X_ table is not searched
  float x0, sx, y0, sy, z0, sz;
  // Takes the same number, counted from 1, that coFindPatch returns.
  co::coPatchBox(p, 1, x0, sx, y0, sy, z0, sz);
  EXPECT_EQ(x0, 1.0f);
  EXPECT_EQ(sx, 2.0f);
}
