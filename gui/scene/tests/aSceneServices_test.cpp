// The scene objects' pure parts: ramp texels and the rainbow, the patch-type slots, the slab
// coordinate, the curved-face piece counts, the face bits of structured patches and the ramp
// coordinate of field-coloured faces.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "gui/scene/aGLScene.h"
#include "gui/scene/aGPatch.h"
#include "gui/scene/aGridSlab.h"
#include "gui/scene/aPatchTypes.h"

namespace scene {
namespace {

// Channels run from 0 to 1, so a texel byte is the channel times 255; blue is passed as the low
// end and red as the high end.
const TAPoint4 kBlue{0, 0, 1, 1}, kRed{1, 0, 0, 1};

// Each texel takes four bytes. The alpha byte is dropped here, so the tests that care about it
// index the vector directly.
std::array<int, 3> Texel(const std::vector<std::uint8_t>& t, int i) {
  return {t[i * 4], t[i * 4 + 1], t[i * 4 + 2]};
}

TEST(Ramp, TwoColourRampContinuousAndInBands) {
  const std::vector<std::uint8_t> t = RampTexels(0, kBlue, kRed, 256);
  ASSERT_EQ(t.size(), 1024u);
  EXPECT_EQ(Texel(t, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Texel(t, 255), (std::array<int, 3>{255, 0, 0}));
  // The blend runs over i / 255, not i / 256, so both end texels are exact: at texel 128 red is
  // 128 and blue is 255 - 128 = 127.
  EXPECT_EQ(Texel(t, 128), (std::array<int, 3>{128, 0, 127}));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i * 4 + 3], 255) << i;

  const std::vector<std::uint8_t> bands = RampTexels(4, kBlue, kRed, 256);
  // Four bands over 256 texels are 64 wide, and each takes the continuous ramp's colour at its
  // first texel. Texel 200 gives 200 / 64 * 64 = 192, so the last band stops short of pure red.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Texel(bands, i), Texel(t, i / 64 * 64)) << i;
  // More bands than texels: every texel its own band, as the continuous ramp.
  EXPECT_EQ(RampTexels(300, kBlue, kRed, 256), t);
}

TEST(Ramp, TablesInSixteenBands) {
  const std::array<int, 3> tableA[16] = {
      {0, 0, 255},   {40, 40, 255}, {0, 120, 255}, {0, 160, 240}, {0, 200, 220},  {0, 220, 160},
      {0, 232, 72},  {0, 255, 0},   {100, 255, 0}, {192, 255, 0}, {255, 255, 48}, {255, 224, 0},
      {255, 176, 0}, {255, 128, 0}, {255, 66, 0},  {255, 0, 0}};
  // The table is spread over whatever width is asked for: 16 texels per entry at 256, 8 at 128,
  // where texel 127 still falls in entry 15.
  for (const int width : {256, 128}) {
    const std::vector<std::uint8_t> t = RampTexels(-2, kBlue, kRed, width);
    for (int i = 0; i < width; ++i) ASSERT_EQ(Texel(t, i), tableA[i / (width / 16)]) << i;
  }
  // Both kinds must give the same table, so -100 shows that a kind far below -3 still has colours.
  for (const int kind : {-3, -100}) {
    const std::vector<std::uint8_t> b = RampTexels(kind, kBlue, kRed, 256);
    EXPECT_EQ(Texel(b, 0), (std::array<int, 3>{13, 10, 30}));
    // 16 * 11 = 176 is the first texel of band 11, counted from 0, so a band edge that is off by
    // one shows here.
    EXPECT_EQ(Texel(b, 16 * 11), (std::array<int, 3>{234, 178, 73}));
    EXPECT_EQ(Texel(b, 255), (std::array<int, 3>{255, 255, 255}));
  }
  const std::vector<std::uint8_t> rainbow = RampTexels(-1, kBlue, kRed, 256);
  EXPECT_EQ(Texel(rainbow, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Texel(rainbow, 255), (std::array<int, 3>{255, 0, 0}));
}

TEST(Ramp, RainbowColours) {
  struct Row {
    float v, lo, hi;
    int r, g, b;
  };
  // Values outside the range take the end colours, and an empty range (3 in 3..3) takes the low
  // one without dividing by zero. The step from blue to cyan is not linear: halfway, at 0.125,
  // green is 149 and not 128.
  for (const Row& c :
       {Row{0, 0, 1, 0, 0, 255}, Row{0.25f, 0, 1, 0, 255, 255}, Row{0.5f, 0, 1, 0, 255, 0},
        Row{1, 0, 1, 255, 0, 0}, Row{-5, 0, 1, 0, 0, 255}, Row{7, 0, 1, 255, 0, 0},
        Row{3, 3, 3, 0, 0, 255}, Row{0.125f, 0, 1, 0, 149, 255}}) {
    const TRGB rgb = TAGLScene::RampColor(c.v, c.lo, c.hi);
    EXPECT_EQ((std::array<int, 3>{rgb.r, rgb.g, rgb.b}), (std::array<int, 3>{c.r, c.g, c.b}))
        << c.v << " in " << c.lo << ".." << c.hi;
  }
}

TEST(PatchTypes, TableAndSlots) {
  EXPECT_EQ(PatchTypes[1].Name, "FS_Patch");
  EXPECT_EQ(PatchTypes[10].Name, "DWall_Patch");
  EXPECT_EQ(PatchTypes[13].Name, "BLOCK.3");
  EXPECT_EQ(PatchTypes[42].Name, "POROUS.8");
  // Slots count from 1. Every entry's code must lead back to its own slot, so two entries with an
  // equal class and sub-index would fail here.
  for (int s = 1; s <= kPatchTypeCount; ++s)
    EXPECT_EQ(PatchTypeIndex(99 + 16 * PatchTypes[s].Class + PatchTypes[s].SubIndex), s) << s;
  struct Row {
    int code, slot;
  };
  // 134 is 99 + 16 * 2 + 3, which is slot 13. The other rows expect slot 1, even 0 and -40, which
  // lie below the base of 99, so the result can index the table without a range check.
  for (const Row r : {Row{116, 1}, Row{134, 13}, Row{100, 1}, Row{99 + 16 * 6 + 1, 1},
                      Row{99 + 16 + 11, 1}, Row{0, 1}, Row{-40, 1}})
    EXPECT_EQ(PatchTypeIndex(r.code), r.slot) << r.code;
}

TEST(Slab, CoordinateAlongAnAxis) {
  const std::vector<double> F{0, -1, 0, 1, 3, 6};  // N 5: faces F[1..5]
  EXPECT_EQ(SlabCoordinate(F, 5, 1), 0);           // the first inner face
  // Index 2 lies midway between F[2] and F[3], (0 + 1) / 2; index 4 between F[4] and F[5], (3 + 6)
  // / 2.
  EXPECT_EQ(SlabCoordinate(F, 5, 2), 0.5);         // cell centres
  EXPECT_EQ(SlabCoordinate(F, 5, 4), 4.5);
  EXPECT_EQ(SlabCoordinate(F, 5, 5), 6);  // at or beyond N: the last face
  EXPECT_EQ(SlabCoordinate(F, 5, 9), 6);
  // With N 1 the index is both the first and the last, and those rules would give 3 or 2, so the
  // single cell needs its own case.
  EXPECT_EQ(SlabCoordinate({0, 2, 3}, 1, 1), 2.5);  // one cell: midway
}

TEST(Slab, PieceCounts) {
  const double deg = M_PI / 180;
  struct Row {
    double range, piece;
    int m;
  };
  // The count is the nearest whole number of pieces, with a half not rounded up here: 2.6 gives 3,
  // 2.5 gives 2. It is at least 1, even for a zero range, and the sign of the range does not
  // matter.
  for (const Row r : {Row{26 * deg, kPiece10Degrees, 3}, Row{25 * deg, kPiece10Degrees, 2},
                      Row{4 * deg, kPiece10Degrees, 1}, Row{0, kPiece10Degrees, 1},
                      Row{12 * deg, kPiece4Degrees, 3}, Row{8 * deg, kPiece4Degrees, 2},
                      Row{-8 * deg, kPiece4Degrees, 2}, Row{10 * deg, kPiece4Degrees, 2}})
    EXPECT_EQ(PieceCount(r.range, r.piece), r.m) << r.range / deg;
}

TEST(Patch, FaceBitsOfACell) {
  TScenePatch p;
  p.i1 = 2, p.i2 = 3, p.j1 = 2, p.j2 = 2, p.k1 = 1, p.k2 = 2;
  p.PerCell = 1;
  p.Faces = 16;
  // Without BoxFaces the cell's position is not used: the cell gets the patch's Faces.
  EXPECT_EQ(PatchCellBits(p, 3, 2, 2), 16);
  p.BoxFaces = true;
  p.BoxFaceBits = {2, 1, 8, 4, 32, 16};  // i2, i1, j2, j1, k2, k1
  // A cell gets the bits of the box sides it touches. This one lies at i1 and k1, and as j1 equals
  // j2 it touches both j sides.
  EXPECT_EQ(PatchCellBits(p, 2, 2, 1), 1 | 8 | 4 | 16);
  EXPECT_EQ(PatchCellBits(p, 3, 2, 2), 2 | 8 | 4 | 32);
  // BoxFaces is still true, so this also shows that the table decides once PerCell is 0.
  p.PerCell = 0;
  // Two bytes per cell, i running fastest: cell (2,2,2) is entry 2, bytes 4 and 5.
  p.CellTable = {1, 0, 2, 0, 0, 9, 32, 0};  // entries (2,2,1) (3,2,1) (2,2,2) (3,2,2)
  EXPECT_EQ(PatchCellBits(p, 2, 2, 1), 1);
  EXPECT_EQ(PatchCellBits(p, 3, 2, 1), 2);
  EXPECT_EQ(PatchCellBits(p, 2, 2, 2), 0);  // the second byte is not a face bit
  EXPECT_EQ(PatchCellBits(p, 3, 2, 2), 32);
  p.CellTable.resize(4);  // a short table: no bits, no read past it
  // Entry 3 would start at byte 6, past the four that are left.
  EXPECT_EQ(PatchCellBits(p, 3, 2, 2), 0);
}

TEST(Patch, RampCoordinateStaysInsideTheEndTexels) {
  EXPECT_FLOAT_EQ(RampCoordinate(0, 0, 1), 0.0039f);
  EXPECT_FLOAT_EQ(RampCoordinate(1, 0, 1), 0.9959f);
  EXPECT_FLOAT_EQ(RampCoordinate(2, 2, 2), 0.0039f);  // a uniform field: the low colour
  // Value and both limits are 0, so a plain (v - lo) / (hi - lo) would be 0 / 0.
  EXPECT_FALSE(std::isnan(RampCoordinate(0, 0, 0)));
}

}  // namespace
}  // namespace scene
