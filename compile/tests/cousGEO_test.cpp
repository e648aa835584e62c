// The base grid of the unstructured grid in-process: the base faces of the zone kinds against
// their closed forms and against the structured axis, the level arrays of refined and
// unrefined axes, the octree tables of every kind of grid, the limits of the base grid, and
// the settings of [Unstructed Cartesian Grid] after their clamps.
#include "compile/cousGEO.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "compile/coContext.h"
#include "compile/costGEO.h"
#include "compile/tests/casebuild_finding.h"
#include "compile/tests/casebuild_inprocess.h"
#include "compile/tests/gridzone.h"
#include "compile/tests/usbasegrid.h"
#include "ftools/tests/kvtest.h"

namespace {

using co::CoGridZone;
using co::CousBaseGrid;
using co::CousGridKeys;
using co::CousLevelArray;

using cbtest::zone;

// Takes the zones by reference because cousZoneFaces writes each zone's first and last cell number
// into them, which several tests read afterwards. The result leaves out the origin: entry 0 is the
// high face of the first cell, so n cells give n entries.
std::vector<float> zonefaces(float origin, std::vector<CoGridZone>& zones) {
  std::vector<float> f;
  co::cousZoneFaces(origin, zones, f);
  return f;
}

// q^0 + ... + q^(k - 1)
double powersum(double q, int k) {
  // Adds the terms one by one because the quotient (q^k - 1) / (q - 1) has no value at q = 1. With
  // k = 0 the loop does not run and the sum is 0, which closedform relies on to put face n exactly
  // on the zone's end.
  double s = 0;
  for (int j = 0; j < k; ++j) s += std::pow(q, j);
  return s;
}

// The faces 1..n of one zone from s, by the closed form of its kind.
std::vector<double> closedform(double s, const CoGridZone& z) {
  // Works in double throughout, so that rounding in the reference stays far below the float
  // tolerance of the comparison.
  const int n = z.cells;
  const double L = z.length, q = z.param, m = s + L;
  std::vector<double> f(static_cast<std::size_t>(n));
  // Maps the face numbers 1..n of the formulas to the vector's indices from 0; face 0 is s itself
  // and has no entry.
  const auto at = [&f](int j) -> double& { return f[static_cast<std::size_t>(j - 1)]; };
  switch (z.kind) {
    case 0: {
      // h cells grow by the factor q from each end. An odd count leaves one middle cell, which
      // repeats the size d1 q^(h - 1) of its neighbours, hence the extra term in the divisor. For
      // L = 2, n = 7, q = 0.8: h = 3, the sum is 2.44 and d1 = 2 / (4.88 + 0.64), about 0.362.
      const int h = n / 2;
      const double d1 =
          n % 2 == 0 ? L / (2 * powersum(q, h)) : L / (2 * powersum(q, h) + std::pow(q, h - 1));
      for (int j = 1; j <= h; ++j) at(j) = s + d1 * powersum(q, j);
      // Counts back from the zone's end, j = 0 giving face n = m, down to face h + 1. For n = 7
      // that is faces 7 to 4, face 4 being the high side of the middle cell; for n = 6 it is faces
      // 6 to 4, while face 3 comes from the loop above.
      for (int j = 0; j < n - h; ++j) at(n - j) = m - d1 * powersum(q, j);
      break;
    }
    case 1:
      // Face j lies at the fraction powersum(q, j) / powersum(q, n) of the length. For q = 2 and n
      // = 3 the fractions are 1/7, 3/7 and 7/7, so q above 1 makes the cells grow and q below 1
      // makes them shrink.
      for (int j = 1; j <= n; ++j) at(j) = s + L * powersum(q, j) / powersum(q, n);
      break;
    case 2:
      for (int j = 1; j <= n; ++j) {
        // At j = n the cosine of this angle is about 1.3e-6 and not 0, while the sine is within
        // 1e-12 of 1. Only the cosine branch therefore ends visibly short of the zone's end.
        const double t = j * 1.570795 / n;
        // Only the sign of q counts here, not its size: a positive q puts the small cells at the
        // zone's start, any other at its end.
        at(j) = q > 0 ? s + (1 - std::cos(t)) * L : s + std::sin(t) * L;
      }
      break;
    default:
      // tanh is steepest at argument 0. For q < 0 that is at j = 0, so the cells are wide at the
      // start and narrow at the end; otherwise it is at j = n and the order is reversed. Both
      // forms give s + L at j = n.
      for (int j = 1; j <= n; ++j)
        at(j) = q < 0 ? s + L * std::tanh(-q * j / n) / std::tanh(-q)
                      : s + L * (1 - std::tanh(q * (n - j) / n) / std::tanh(q));
      break;
  }
  return f;
}

TEST(CousZoneFaces, SymmetricZoneOfFiveCells) {
  // d1 = 10 / (2 (1 + 2) + 2) = 1.25: sizes 1.25, 2.5, 2.5, 2.5, 1.25
  std::vector<CoGridZone> z = {zone(10, 5, 2, 0)};
  // Exact comparison works because all five faces are short binary fractions.
  EXPECT_EQ(zonefaces(0, z), (std::vector<float>{1.25f, 3.75f, 6.25f, 8.75f, 10.0f}));
  EXPECT_EQ(z[0].first, 1);
  EXPECT_EQ(z[0].last, 5);
}

TEST(CousZoneFaces, KindsFollowTheirClosedForms) {
  const struct {
    const char* name;
    CoGridZone z;
  } cases[] = {
      {"symmetric_even", zone(3, 6, 1.5f, 0)},
      {"symmetric_odd", zone(2, 7, 0.8f, 0)},
      {"symmetric_two", zone(2, 2, 3, 0)},
      {"geometric", zone(1.5f, 5, 1.2f, 1)},
      {"geometric_falling", zone(4, 6, 0.7f, 1)},
      {"quarter_wave_start", zone(2, 9, 1, 2)},
      {"quarter_wave_end", zone(2, 9, -1, 2)},
      {"tanh_start", zone(3, 8, 2, 3)},
      {"tanh_end", zone(3, 8, -3, 3)},
  };
  // The leading cell of length 1 moves the tested zone's start to 1.5 and its first cell to number
  // 2, so an error in carrying the position or the cell count from zone to zone shows up.
  const float s = 0.5f;
  for (const auto& c : cases) {
    // the zone second on its axis, after one of a single cell
    std::vector<CoGridZone> z = {zone(1, 1, 1, 1), c.z};
    const std::vector<float> got = zonefaces(s, z);
    const std::vector<double> want = closedform(s + 1.0, c.z);
    // Has to be an ASSERT: the loop below reads got[j + 1] for each expected face and would run
    // past the end of a shorter vector.
    ASSERT_EQ(got.size(), want.size() + 1) << c.name;
    EXPECT_FLOAT_EQ(got[0], s + 1.0f) << c.name;
    // The tolerance is relative to the face's position. At 1.5 it is 1.5e-6, about a dozen steps
    // between neighbouring floats.
    for (std::size_t j = 0; j < want.size(); ++j)
      EXPECT_NEAR(got[j + 1], want[j], 1e-6 * std::fabs(want[j])) << c.name << " face " << j + 2;
    EXPECT_EQ(z[1].first, 2) << c.name;
    // The leading zone takes cell 1, so a zone of 6 cells covers 2 to 7.
    EXPECT_EQ(z[1].last, c.z.cells + 1) << c.name;
  }
}

TEST(CousZoneFaces, ZoneEnds) {
  const float L = 3;
  // kind 2 (q > 0) ends L cos(1.570795) short of the zone's end
  std::vector<CoGridZone> wave = {zone(L, 6, 1, 2)};
  // The shortfall is 3 times 1.3e-6, about 4e-6. Floats just below 4 lie about 2.4e-7 apart, so
  // the gap survives rounding and EXPECT_NE can see it.
  const float end2 = zonefaces(1, wave).back();
  EXPECT_NE(end2, 1 + L);
  EXPECT_NEAR(end2, 1 + L - L * std::cos(1.570795), 1e-6);
  // kind 3 with q = -3 ends on it
  std::vector<CoGridZone> tanh = {zone(L, 6, -3, 3)};
  EXPECT_EQ(zonefaces(1, tanh).back(), 1 + L);
  // the next zone starts at the nominal end, not at the last face
  std::vector<CoGridZone> two = {zone(L, 6, 1, 2), zone(1, 1, 1, 1)};
  // Starting from the last face instead would give about 4.999996, which a float still tells apart
  // from 5.
  EXPECT_EQ(zonefaces(1, two).back(), 1 + L + 1);
}

TEST(CousZoneFaces, OneBaseCellGivesItsLength) {
  std::vector<CoGridZone> none;
  // With a single base cell the function returns the length alone and does not add the origin: 1
  // and not 6 here, 2 and not 7 below. Code that needs a position has to add the start itself.
  EXPECT_EQ(zonefaces(5, none), std::vector<float>{1.0f});
  std::vector<CoGridZone> one = {zone(2, 1, 7, 0)};
  EXPECT_EQ(zonefaces(5, one), std::vector<float>{2.0f});
  EXPECT_EQ(one[0].first, 1);
  EXPECT_EQ(one[0].last, 1);
}

// The structured axis of the same zones: its faces without the two boundary cells.
std::vector<float> structuredfaces(float s, std::vector<CoGridZone> zones) {
  // The zones come in by value, so whatever the axis builder does to them leaves the caller's copy
  // alone for the zonefaces call that follows.
  cf::Array1<float> x, face, size;
  co::coBuildAxisGrid(s, zones, x, face, size);
  std::vector<float> f;
  // Starting at 3 makes entry 0 the high face of the first cell, so the result lines up index by
  // index with zonefaces. With six cells, entry 2 is face(5), the one after the third cell.
  for (std::int32_t i = 3; i <= face.size(); ++i) f.push_back(face(i));
  return f;
}

TEST(CousZoneFaces, WhereTheStructuredAxisDiffers) {
  // kind 1: the structured axis ends on the zone's end, the base grid on its accumulated sum
  std::vector<CoGridZone> geo = {zone(1, 3, 1.1f, 1)};
  EXPECT_EQ(structuredfaces(0, geo).back(), 1.0f);
  // Holds a pure rounding difference: sizes in the ratio 1 : 1.1 : 1.21 add up to exactly 1 only
  // in exact arithmetic. A change to the precision or the order of the sums can break this line
  // while the faces stay within the tolerance of the closed forms.
  EXPECT_NE(zonefaces(0, geo).back(), 1.0f);
  // kind 0, even count: the structured middle face is the middle of the zone, the base grid's
  // the end of the run of sizes
  std::vector<CoGridZone> sym = {zone(1, 6, 1.1f, 0)};
  EXPECT_EQ(structuredfaces(0, sym)[2], 0.5f);
  EXPECT_NE(zonefaces(0, sym)[2], 0.5f);
  // kinds 2 and 3: the same faces
  for (const CoGridZone& z :
       {zone(2, 7, 1, 2), zone(2, 7, -1, 2), zone(2, 7, 2, 3), zone(2, 7, -3, 3)}) {
    // A copy is needed because z is const and zonefaces writes into its zones.
    std::vector<CoGridZone> zs = {z};
    EXPECT_EQ(structuredfaces(0.25f, zs), zonefaces(0.25f, zs)) << z.kind << " " << z.param;
  }
}

using cbtest::Axes;
using cbtest::basegrid;
using cbtest::levels;

using LevelSteps = std::array<std::int32_t, 24>;
// All zeros, the expected steps of an axis that is not split.
const LevelSteps kNoSteps{};

TEST(CousBaseGrid, RefinedAxis) {
  // Four base cells over three levels give 4 * 2^3 = 32 fine cells of 1/32. Y and Z have no zones
  // and so stay at one cell.
  const CousBaseGrid g = basegrid({.x = {zone(1, 4, 1, 1)}}, levels(3));
  EXPECT_EQ(g.NFX, 32);
  for (int k = 1; k <= 32; ++k) {
    EXPECT_FLOAT_EQ(g.adx(k, 3), 1.0f / 32) << k;
    EXPECT_FLOAT_EQ(g.axf(k, 3), (k - 1) / 32.0f) << k;
    // Compared exactly: neighbouring cells must share the same float, or a gap or overlap would
    // open between them.
    EXPECT_EQ(g.axl(k, 3), g.axf(k + 1, 3)) << k;
    EXPECT_FLOAT_EQ(g.axp(k, 3), (k - 0.5f) / 32) << k;
  }
  EXPECT_EQ(g.axf(33, 3), 1.0f);
  // level 0: the four base cells at their first fine index, nothing elsewhere
  for (int k = 1; k <= 32; ++k) {
    // Every level is indexed by fine cells, and a coarse cell is stored only at its first fine
    // index. A level-0 cell spans 8 fine cells, so the filled indices are 1, 9, 17 and 25.
    const bool first = (k - 1) % 8 == 0;
    const float low = first ? (k - 1) / 32.0f : 0;
    EXPECT_FLOAT_EQ(g.axf(k, 0), low) << k;
    EXPECT_FLOAT_EQ(g.axl(k, 0), first ? low + 0.25f : 0) << k;
    EXPECT_FLOAT_EQ(g.adx(k, 0), first ? 0.25f : 0) << k;
    EXPECT_FLOAT_EQ(g.axp(k, 0), first ? low + 0.125f : 0) << k;
  }
  // A level-1 cell spans 4 fine cells, so index 5 starts the second one, while index 3 lies inside
  // the first and stays 0.
  EXPECT_FLOAT_EQ(g.adx(5, 1), 1.0f / 8);
  EXPECT_EQ(g.adx(3, 1), 0.0f);
  // Entry L is 2^(3 - L) - 1, the distance from a cell's first fine index to its last: 7, 3, 1, 0.
  // The entries beyond the finest level stay 0.
  EXPECT_EQ(g.DXLev, (LevelSteps{7, 3, 1, 0}));
  EXPECT_EQ(g.DYLev, kNoSteps);
  EXPECT_EQ(g.DZLev, kNoSteps);
}

TEST(CousBaseGrid, OneBaseCellOnEveryLevel) {
  for (int top : {0, 3, 16}) {
    const CousBaseGrid g = basegrid({.x = {zone(2, 1, 1, 1)}}, levels(top));
    // An axis of one base cell is never split, even with 16 levels, and each level holds the same
    // cell from 0 to 2.
    EXPECT_EQ(g.NFX, 1) << top;
    for (int L = 0; L <= top; ++L) {
      EXPECT_EQ(g.axf(1, L), 0.0f) << top;
      EXPECT_EQ(g.axl(1, L), 2.0f) << top;
      EXPECT_EQ(g.adx(1, L), 2.0f) << top;
      EXPECT_EQ(g.axp(1, L), 1.0f) << top;
    }
    EXPECT_EQ(g.axf(2, top), 2.0f);
    // an axis without zones: one cell of length 1
    EXPECT_EQ(g.NFY, 1);
    EXPECT_EQ(g.ayl(1, top), 1.0f);
  }
}

TEST(CousBaseGrid, OneBaseCellStartsAtTheOrigin) {
  // the X origin of a cylindrical grid (|Rin|) holds for a single base cell too
  const CousBaseGrid g = basegrid({.x = {zone(1, 1, 1, 1)}, .xstart = 0.5f}, levels(2));
  for (int L = 0; L <= 2; ++L) {
    // zonefaces leaves the origin out for a single cell, so the level arrays have to add it: low
    // face 0.5, high face 1.5, centre 1.
    EXPECT_EQ(g.axf(1, L), 0.5f);
    EXPECT_EQ(g.axl(1, L), 1.5f);
    EXPECT_EQ(g.axp(1, L), 1.0f);
  }
}

TEST(CousBaseGrid, UnrefinedZ) {
  const CousBaseGrid g =
      basegrid({.x = {zone(1, 2, 1, 1)}, .y = {zone(1, 2, 1, 1)}, .z = {zone(6, 6, 1.2f, 1)}},
               levels(2, true));
  EXPECT_EQ(g.NFX, 8);
  EXPECT_EQ(g.NFZ, 6);
  EXPECT_EQ(g.DZLev, kNoSteps);
  EXPECT_EQ(g.DXLev, (LevelSteps{3, 1, 0}));
  for (int L = 0; L < 2; ++L) {
    for (int k = 1; k <= 6; ++k) {
      // Unlike a refined axis, which has zeros between its coarse cells, an unrefined Z carries
      // all six cells on each level, because a coarse cell is no taller than a fine one.
      EXPECT_EQ(g.azf(k, L), g.azf(k, 2)) << k;
      EXPECT_EQ(g.azl(k, L), g.azl(k, 2)) << k;
      EXPECT_EQ(g.adz(k, L), g.adz(k, 2)) << k;
      EXPECT_EQ(g.azp(k, L), g.azp(k, 2)) << k;
    }
    EXPECT_EQ(g.azf(7, L), g.azl(6, 2));
  }
  // the fine cells are the base cells
  std::vector<CoGridZone> z = {zone(6, 6, 1.2f, 1)};
  const std::vector<float> faces = zonefaces(0, z);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(g.azl(k, 2), faces[static_cast<std::size_t>(k - 1)]);
}

TEST(CousBaseGrid, CountsOfTheGridStore) {
  // One level doubles the base counts 2, 3, 5 to 4, 6, 10 fine cells; the node counts are one
  // higher per axis.
  const CousBaseGrid g = basegrid(
      {.x = {zone(1, 2, 1, 1)}, .y = {zone(1, 3, 1, 1)}, .z = {zone(1, 5, 1, 1)}}, levels(1));
  EXPECT_EQ(g.NodesX, 5);
  EXPECT_EQ(g.NodesY, 7);
  EXPECT_EQ(g.NodesXY, 35);
  EXPECT_EQ(g.NFXY, 24);
  EXPECT_EQ(g.NFYZ, 60);
  EXPECT_EQ(g.NFXZ, 40);
  EXPECT_EQ(g.NFXYZ, 240);
  // The key counts are twice the fine cells plus one: 2 * 4 + 1 = 9, 13 and 21. The Z stride is
  // the product of the first two, 9 * 13 = 117.
  EXPECT_EQ(g.KeyStrideY, 9);
  EXPECT_EQ(g.KeyNY, 13);
  EXPECT_EQ(g.KeyNZ, 21);
  EXPECT_EQ(g.KeyStrideZ, 117);
  EXPECT_EQ(g.NXYb, 6);
  EXPECT_EQ(g.NoBaseCells, 30);
  EXPECT_FALSE(g.IsFlatGrid);
  // the largest fine counts keep their products
  const CousBaseGrid big = basegrid(
      {.x = {zone(1, 4, 1, 1)}, .y = {zone(1, 4, 1, 1)}, .z = {zone(1, 4, 1, 1)}}, levels(12));
  // The product is 2^42, beyond 32 bits. The cast on the first factor makes the whole
  // multiplication run in 64 bits.
  EXPECT_EQ(big.NFXYZ, std::int64_t{16384} * 16384 * 16384);
  EXPECT_EQ(big.KeyStrideZ, std::int64_t{32769} * 32769);
}

// The octree tables of the kinds of grid, as the grid store reads them.
struct Tables {
  co::CousGridDim GridDim;
  // The index has X in its highest bit, then Y, then Z, while the children are numbered with X
  // fastest. Index 4 (high X only) gives child 2 and index 1 (high Z only) gives child 5; an axis
  // that is not split drops out, so both of its halves give the same child.
  std::array<std::int32_t, 8> ChildOfOctant;
  // All three follow the face order W, E, S, N, L, H. FaceFirstChild is the lowest child on a
  // face, and adding ChildStep leads to the sibling on the opposite side: from child 1 on W, +1
  // gives 2; from child 5 on H, -4 gives 1. FaceList holds the faces in use, padded with 0.
  co::CousFaceTable ChildStep, FaceFirstChild, FaceList;
  // Row is the face, column the child, and the value is the sibling across that face. In the W row
  // child 2 has neighbour 1, whereas child 1 has none inside its parent.
  std::array<std::array<std::int32_t, 8>, 6> ChildNeighbour;
};

// Marks both a child with no sibling across the face and the columns 5 to 8 where a cell splits
// into only four.
constexpr std::int32_t N = -99;
constexpr std::array<std::int32_t, 8> kNone = {N, N, N, N, N, N, N, N};
// the splits into four: rows W, E, S, N, L, H
constexpr std::array<std::array<std::int32_t, 8>, 6> kXY = {{{N, 1, N, 3, N, N, N, N},
                                                             {2, N, 4, N, N, N, N, N},
                                                             {N, N, 1, 2, N, N, N, N},
                                                             {3, 4, N, N, N, N, N, N},
                                                             kNone,
                                                             kNone}};

TEST(CousBaseGrid, OctreeTablesOfEveryKindOfGrid) {
  const std::vector<CoGridZone> two = {zone(1, 2, 1, 1)};
  const struct {
    const char* name;
    Axes axes;
    bool IsNoRefZ;
    Tables want;
  } cases[] = {
      {"three_dimensional",
       {two, two, two},
       false,
       {co::CousGridDim::Full,
        {1, 5, 3, 7, 2, 6, 4, 8},
        {1, -1, 2, -2, 4, -4},
        {1, 2, 1, 3, 1, 5},
        {1, 2, 3, 4, 5, 6},
        {{{N, 1, N, 3, N, 5, N, 7},
          {2, N, 4, N, 6, N, 8, N},
          {N, N, 1, 2, N, N, 5, 6},
          {3, 4, N, N, 7, 8, N, N},
          {N, N, N, N, 1, 2, 3, 4},
          {5, 6, 7, 8, N, N, N, N}}}}},
      {"three_dimensional_IsNoRefZ",
       {two, two, two},
       true,
       {co::CousGridDim::Full,
        {1, 1, 3, 3, 2, 2, 4, 4},
        {1, -1, 2, -2, 0, 0},
        {1, 2, 1, 3, 1, 1},
        {1, 2, 3, 4, 5, 6},
        kXY}},
      {"xy",
       {two, two, {}},
       false,
       {co::CousGridDim::XY,
        {1, 1, 3, 3, 2, 2, 4, 4},
        {1, -1, 2, -2, 0, 0},
        {1, 2, 1, 3, 0, 0},
        {1, 2, 3, 4, 0, 0},
        kXY}},
      {"xz",
       {two, {}, two},
       false,
       {co::CousGridDim::XZ,
        {1, 3, 1, 3, 2, 4, 2, 4},
        {1, -1, 0, 0, 2, -2},
        {1, 2, 0, 0, 1, 3},
        {1, 2, 5, 6, 0, 0},
        {{{N, 1, N, 3, N, N, N, N},
          {2, N, 4, N, N, N, N, N},
          kNone,
          kNone,
          {N, N, 1, 2, N, N, N, N},
          {3, 4, N, N, N, N, N, N}}}}},
      {"yz",
       {{}, two, two},
       false,
       {co::CousGridDim::YZ,
        {1, 3, 2, 4, 1, 3, 2, 4},
        {0, 0, 1, -1, 2, -2},
        {0, 0, 1, 2, 1, 3},
        {3, 4, 5, 6, 0, 0},
        {{kNone,
          kNone,
          {N, 1, N, 3, N, N, N, N},
          {2, N, 4, N, N, N, N, N},
          {N, N, 1, 2, N, N, N, N},
          {3, 4, N, N, N, N, N, N}}}}},
  };
  for (const auto& c : cases) {
    const CousBaseGrid g = basegrid(c.axes, levels(2, c.IsNoRefZ));
    EXPECT_EQ(g.GridDim, c.want.GridDim) << c.name;
    EXPECT_EQ(g.ChildOfOctant, c.want.ChildOfOctant) << c.name;
    EXPECT_EQ(g.ChildStep, c.want.ChildStep) << c.name;
    EXPECT_EQ(g.FaceFirstChild, c.want.FaceFirstChild) << c.name;
    EXPECT_EQ(g.FaceList, c.want.FaceList) << c.name;
    EXPECT_EQ(g.ChildNeighbour, c.want.ChildNeighbour) << c.name;
    // Switching off refinement in Z gives the same children as an X-Y grid, but the grid still
    // counts as three-dimensional and keeps all six faces in FaceList.
    EXPECT_EQ(g.IsFlatGrid, c.want.GridDim != co::CousGridDim::Full) << c.name;
  }
  // one base cell in X and in Z: the Y-Z tables win
  const CousBaseGrid g = basegrid({{}, two, {}}, levels(2));
  EXPECT_EQ(g.GridDim, co::CousGridDim::YZ);
  EXPECT_EQ(g.FaceList, (co::CousFaceTable{3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(g.NFX, 1);
  EXPECT_EQ(g.NFY, 8);
  EXPECT_EQ(g.NFZ, 1);
}

TEST(CousBaseGrid, LimitsStopBeforeAnyArrayIsAllocated) {
  // The two-axis cases sit just past a limit: 4 * 2^13 = 32768 fine cells is one more than the
  // 32767 accepted at the end of this test. The 90001 base cells exceed that too, but are reported
  // under the base grid. The cylindrical case has only 16 fine cells in Y and is refused for its
  // two base cells.
  const struct {
    const char* name;
    Axes axes;
    CousGridKeys keys;
    bool cylindrical;
    std::string finding;
  } cases[] = {
      {"base_cells_y", {.y = {zone(1, 90001, 1, 1)}}, levels(0), false, "C185 CoarseGrid"},
      {"fine_cells_x", {.x = {zone(1, 4, 1, 1)}}, levels(13), false, "C185 NFX"},
      {"fine_cells_y", {.y = {zone(1, 3, 1, 1), zone(1, 1, 1, 1)}}, levels(13), false, "C185 NFY"},
      {"fine_cells_z_unrefined",
       {.x = {zone(1, 2, 1, 1)}, .y = {zone(1, 2, 1, 1)}, .z = {zone(1, 32768, 1, 1)}},
       levels(1, true),
       false,
       "C185 NFZ"},
      {"cylindrical_y", {.y = {zone(1, 2, 1, 1)}}, levels(3), true, "C185 NYb"},
  };
  for (const auto& c : cases) {
    CousBaseGrid g;
    g.zoneX.zones = c.axes.x;
    g.zoneY.zones = c.axes.y;
    g.zoneZ.zones = c.axes.z;
    const auto count = [](const std::vector<CoGridZone>& zs) {
      std::int32_t n = 1;
      // An axis without zones counts as one base cell; otherwise the count is the sum over its
      // zones.
      if (!zs.empty()) n = 0;
      for (const CoGridZone& z : zs) n += z.cells;
      return n;
    };
    g.NXb = count(c.axes.x);
    g.NYb = count(c.axes.y);
    g.NZb = count(c.axes.z);
    co::CoDiag d;
    cbtest::testdiag(d);
    EXPECT_EQ(cbtest::finding([&] { co::cousCreateBaseGrid(d, c.keys, c.cylindrical, g); }),
              c.finding)
        << c.name;
    // Shows that the check comes before the allocation, so a refused grid takes no memory for its
    // level arrays.
    EXPECT_FALSE(g.axp.allocated()) << c.name;
  }
  // the largest fine count that fits: 4 base cells of 2^12 fine cells each
  EXPECT_EQ(basegrid({.x = {zone(1, 4, 1, 1)}}, levels(12)).NFX, 16384);
  EXPECT_EQ(basegrid({.x = {zone(1, 32767, 1, 1)}}, levels(0)).NFX, 32767);
}

// ---- settings ------------------------------------------------------------------------------

// The settings read from a K-file whose [Unstructed Cartesian Grid] holds the lines (no
// section when null), over base counts nb; the debug log goes to the folder.
struct Settings {
  // Declared first and so destroyed last, after the context that works with files in this folder.
  kvtest::TempDir dir;
  co::CoContext c;
  CousGridKeys keys;
  bool log = false;  // the debug log was written
};

void readsettings(Settings& s, const char* lines, std::array<std::int32_t, 3> nb = {4, 4, 4}) {
  // N = 2 is there for the case that sets MaxLevel to an expression.
  std::string k =
      "[Macro Variables]\nmacroint(N)\nN = 2\n[Main]\nPrefixResFiles = " + s.dir.root() +
      "t\nTypeMesh = 3\nWayOfSolve = 2\n[Solver]\n[Control]\n";
  if (lines != nullptr) k += "[Unstructed Cartesian Grid]\n" + std::string(lines);
  const std::string kfile = s.dir.write("case.k", k);
  // Has to come before cousReadUnstructuredKeys, which takes its reader, diagnostics and
  // calculation data from this context.
  cbtest::readmain(s.c, {kfile, "-nologo"}, cbtest::Catalogue::Test);
  CousBaseGrid g;
  g.NXb = nb[0];
  g.NYb = nb[1];
  g.NZb = nb[2];
  testing::internal::CaptureStdout();
  co::cousReadUnstructuredKeys(s.c.rd, s.c.diag, s.c.calc, s.dir.root() + "t", g, s.keys);
  testing::internal::GetCapturedStdout();
  // The unit is closed before the file is looked for, so the check does not meet a log that is
  // still open.
  co::coCloseUnit(s.c.diag, co::kSlotDebugLog);
  s.log = std::filesystem::exists(s.dir.path() / "t.log");
}

TEST(CousSettings, AbsentSectionGivesTheDefaults) {
  Settings s;
  // Values unlike the defaults are put in first, so the checks can tell a key that is reset from
  // one that is left alone.
  s.keys.MaxLevel = 9;     // a value of an earlier reading
  s.keys.EQUTOL = 2e-5f;   // its value is not reset
  s.keys.IsScanY = false;  // reset
  readsettings(s, nullptr);
  const CousGridKeys& k = s.keys;
  EXPECT_EQ(k.MaxLevel, 3);
  EXPECT_EQ(k.NoLayers, 2);
  EXPECT_EQ(k.BSLevel, 3);
  EXPECT_EQ(k.BSWallLevel, 3);
  EXPECT_TRUE(k.IsScanX && k.IsScanY && k.IsScanZ);
  EXPECT_EQ(k.NoBaseCross, 16);
  EXPECT_FALSE(k.IsCUTCELL || k.IsCutGrid);
  EXPECT_EQ(k.AlgoSFC, 0);
  EXPECT_FALSE(k.DbgStGrid || k.DbgUnCreate || k.DbgTestScan || k.DbgScan2D || k.DbgRef ||
               k.DbgTestCell || k.DbgCutCell || k.DbgAllCutCell || k.DbgGraphFile);
  EXPECT_EQ(k.CriFracEdge, 0.1f);
  EXPECT_EQ(k.iDbgCellID, 0);
  EXPECT_EQ(k.EQUTOL, 2e-5f);
  EXPECT_EQ(k.iDbgIX + k.iDbgIY + k.iDbgIZ, 0);
  EXPECT_EQ(k.iPrepareCutModel, 1);
  EXPECT_TRUE(k.IsSplitPH);
  EXPECT_FALSE(k.IsNoRefZ || k.IsCycleBC_XY);
  EXPECT_FALSE(s.log);
}

TEST(CousSettings, ClampsAndSwitches) {
  const struct {
    const char* lines;
    std::array<std::int32_t, 3> nb;
    void (*check)(const CousGridKeys& k, bool log);
  } cases[] = {
      {"MaxLevel = 17\nNoLayers = 11\nBSWallLevel = 11\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) {
         // Out of range, these three fall back to their defaults and not to the nearest bound: 17
         // becomes 3, although 16 is accepted below.
         EXPECT_EQ(k.MaxLevel, 3);
         EXPECT_EQ(k.NoLayers, 2);
         EXPECT_EQ(k.BSWallLevel, 3);
       }},
      {"MaxLevel = -1\n", {4, 4, 4}, [](const CousGridKeys& k, bool) { EXPECT_EQ(k.MaxLevel, 3); }},
      // the levels of the BS patches take the clamped MaxLevel
      {"MaxLevel = 16\nBSLevel = -1\nBSWallLevel = 0\n",
       {1, 1, 1},
       [](const CousGridKeys& k, bool) {
         EXPECT_EQ(k.MaxLevel, 16);
         // A negative BSLevel takes MaxLevel, whereas 0 is a valid level and is kept.
         EXPECT_EQ(k.BSLevel, 16);
         EXPECT_EQ(k.BSWallLevel, 0);
       }},
      {"MaxLevel = N + 3\nNoLayers = 0\nNoBaseCross = 3\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) {
         EXPECT_EQ(k.MaxLevel, 5);
         EXPECT_EQ(k.NoLayers, 0);
         // Unlike the levels, NoBaseCross is moved to the nearest bound: 3 becomes 4 and 41
         // becomes 40, while 4 and 40 themselves pass.
         EXPECT_EQ(k.NoBaseCross, 4);
       }},
      {"NoBaseCross = 4\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) { EXPECT_EQ(k.NoBaseCross, 4); }},
      {"NoBaseCross = 41\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) { EXPECT_EQ(k.NoBaseCross, 40); }},
      {"NoBaseCross = 40\nCriFracEdge = 0.5\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) {
         EXPECT_EQ(k.NoBaseCross, 40);
         EXPECT_EQ(k.CriFracEdge, 0.5f);
       }},
      {"CriFracEdge = -0.2\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) { EXPECT_EQ(k.CriFracEdge, 0.0001f); }},
      {"CriFracEdge = 0.7\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) { EXPECT_EQ(k.CriFracEdge, 0.5f); }},
      {"iPrepareCutModel = 3\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) { EXPECT_EQ(k.iPrepareCutModel, 1); }},
      {"iPrepareCutModel = 2\nIsCUTCELL = T\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool) {
         EXPECT_EQ(k.iPrepareCutModel, 2);
         EXPECT_TRUE(k.IsCutGrid);
       }},
      {"DbgAllCutCell = T\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool log) {
         // The wider switch turns on DbgCutCell as well, although the section does not set it.
         EXPECT_TRUE(k.DbgCutCell);
         EXPECT_TRUE(log);
       }},
      {"DbgGraphFile = T\niDbgIY = 2\niDbgIZ = 3\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool log) {
         EXPECT_TRUE(k.DbgGraphFile);
         EXPECT_EQ(k.iDbgIZ, 3);
         // Neither the graph file switch nor iDbgIY and iDbgIZ open the log; iDbgIX on its own
         // does, as the next case shows.
         EXPECT_FALSE(log);
       }},
      {"iDbgIX = 1\n", {4, 4, 4}, [](const CousGridKeys&, bool log) { EXPECT_TRUE(log); }},
      {"iDbgCellID = -4\n", {4, 4, 4}, [](const CousGridKeys&, bool log) { EXPECT_TRUE(log); }},
      {"DbgRef = T\n", {4, 4, 4}, [](const CousGridKeys&, bool log) { EXPECT_TRUE(log); }},
      // no refinement along Z only where every axis has more than one base cell
      {"IsNoRefZ = T\n", {4, 4, 1}, [](const CousGridKeys& k, bool) { EXPECT_FALSE(k.IsNoRefZ); }},
      {"IsNoRefZ = T\n", {4, 4, 6}, [](const CousGridKeys& k, bool) { EXPECT_TRUE(k.IsNoRefZ); }},
      {"IsScanY = F\nIsSplitPH = F\nIsCycleBC_XY = T\nEQUTOL = 1E-3\nAlgoSFC = 6\n",
       {4, 4, 4},
       [](const CousGridKeys& k, bool log) {
         EXPECT_FALSE(k.IsScanY);
         EXPECT_FALSE(k.IsSplitPH);
         EXPECT_TRUE(k.IsCycleBC_XY);
         EXPECT_EQ(k.EQUTOL, 1e-3f);
         EXPECT_EQ(k.AlgoSFC, 6);
         EXPECT_FALSE(log);
       }},
  };
  for (const auto& c : cases) {
    // The cases have no names, so the settings text identifies the one that failed.
    SCOPED_TRACE(c.lines);
    // Fresh for each case: EQUTOL keeps its earlier value when it is not set, and a log left in a
    // shared folder would make later cases see one.
    Settings s;
    readsettings(s, c.lines, c.nb);
    c.check(s.keys, s.log);
  }
}

}  // namespace
