// AVERAGESPACE R and L: the points of small boxes checked by hand (count, order, merge), the
// angle sectors and the file-name tags, a linear profile on a grid refined near a wall, the
// wall-distance form against the radial one, the empty cases, and the real-run laminar pipe
// with boundary-layer columns against the Poiseuille profile. Then the merge, the key sort and
// the polar angle on their own.
#include "vididev/lsPolar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "vididev/tests/lsfield.h"
#include "vididev/tests/lsstat.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Profile = std::vector<std::array<double, 2>>;

// A box compiled once with UGX = g(distance of the cell centre from (0.5, 0.5)); with ldis the
// saved user variable iLDIS holds that distance.
class RadialBox {
 public:
  RadialBox(const lsfield::Box& b, double (*g)(double), bool ldis = false)
      : prefix_(lsfield::compile(d_.path(), b)) {
    if (ldis) lsfield::writekphi(prefix_, {"PF", "UGX"}, {"iLDIS"});
    cftest::writeKrsField(cftest::readKrsFieldGrid(prefix_), prefix_, "1", {},
                          [g](int v, const cftest::KrsFieldPoint& p) {
                            const float dx = p.x - 0.5f, dy = p.y - 0.5f;
                            const float r = std::sqrt(dx * dx + dy * dy);
                            return v == 1 ? static_cast<float>(g(r)) : v == 2 ? r : 0.0f;
                          });
  }
  std::string load() const { return "LoadKRS(" + prefix_ + ", 1)\n"; }

 private:
  kvtest::TempDir d_;
  std::string prefix_;
};

double square(double r) {
  return r * r;
}
double linear(double r) {
  return 2 + 3 * r;
}

lsfield::Box box(std::array<int, 3> cells) {
  lsfield::Box b;
  b.cells = cells;
  b.IsNoRefZ = true;
  return b;
}

const std::string kOut = "PrefixOutFiles = run1_\nIsOUT = T\nIsPLOT = F\n";

void expectprofile(const lsstat::Dat& d, const Profile& want) {
  ASSERT_EQ(d.rows.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(d.rows[k][0], want[k][0], 5e-5 * want[k][0]) << k;
    EXPECT_NEAR(d.rows[k][1], want[k][1], 5e-5 * std::abs(want[k][1])) << k;
  }
}

// Centres of a 4 x 4 grid on the unit square about (0.5, 0.5): 4 cells at r1, 8 at r2, 4 at r3.
const double r1 = 0.125 * std::sqrt(2.0), r2 = std::sqrt(0.375 * 0.375 + 0.125 * 0.125),
             r3 = 0.375 * std::sqrt(2.0);

// One layer (the census takes layer 1): 16 points sorted, ties smoothed to their value; point 1
// stays alone, point 2 opens the group of the other three at r1.
TEST(AveragePolarSPACE, PointsOfOneLayerMergedByHand) {
  static const RadialBox b(box({4, 4, 1}), square);
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5)\n"), "");
  expectprofile(lsstat::readdat(x.out().root() + "run1__tetaz_UGX.dat"),
                {{r1, r1 * r1}, {r1, r1 * r1}, {r2, r2 * r2}, {r3, r3 * r3}});
  const Lines l = x.listing();
  const Lines want{"",
                   std::string(58, '='),
                   "===    C39",
                   std::string(58, '='),
                   " 1. PHIName...........................= UGX",
                   " 2. DirFunction.......................= R",
                   " 3. Average Dirs......................= Z and Teta",
                   " 4. FracPoints........................=    2.0000E-02",
                   " 5. TolCompare........................=    1.0000E-03",
                   "11. Окончательно NoPoint(R/LDIS).......=          4"};
  ASSERT_GE(l.size(), want.size());
  EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(want.size()), l.end()), want);
  const Lines& out = x.console();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(Lines(out.end() - 2, out.end()),
            (Lines{"AveragePolarSPACE: PHI= \"UGX\"", "AveragePolarSPACE(Конец): PHI= \"UGX\""}));
}

// The Z band and the sector: the tag, the listing lines 6 to 8 and the points kept.
TEST(AveragePolarSPACE, BandsSectorsAndTags) {
  static const RadialBox b(box({4, 4, 2}), square);
  const auto pt = [](double r) { return std::array<double, 2>{r, r * r}; };
  struct Case {
    std::string words, file;
    Profile want;
    Lines band;  // the listing lines from 6 on
  };
  const Profile all{pt(r1), pt(r1), pt(r2), pt(r3)};
  const Case cases[] = {
      {"0, 1",
       "_z0.5_",
       all,
       {" 6. ZBegAVE - ZEndAVE..................=       0.000          1.000    ",
        " 7. izBeg - izEnd......................=          1         2"}},
      // 7 words: the angles keep their defaults, no filter
      {"0, 1, 300", "_z0.5_", all, {}},
      // a negative band is a band: its own tag, layer 1 alone
      {"-1, 0.2",
       "_z-0.4_",
       all,
       {" 6. ZBegAVE - ZEndAVE..................=      -1.000         0.2000    ",
        " 7. izBeg - izEnd......................=          1         1"}},
      // the first quadrant: angles 18.4, 45, 45 and 71.6 degrees
      {"0, 1, 0, 90",
       "_z0.5_teta45._",
       {pt(r1), pt(r2), pt(r3)},
       {" 6. ZBegAVE - ZEndAVE..................=       0.000          1.000    ",
        " 7. izBeg - izEnd......................=          1         2",
        " 8. TetaBegAVE - TetaEndAVE.............=       0.000          90.00    "}},
      // across 0: 315, 341.6 (and 315) kept below, 18.4, 45 (and 45) above
      {"0, 1, 300, 60", "_z0.5_teta0._", {pt(r1), pt(r1), pt(r2), pt(r3)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    lsfield::Context x;
    ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5, " + c.words + ")\n"), "");
    expectprofile(lsstat::readdat(x.out().root() + "run1_" + c.file + "UGX.dat"), c.want);
    if (c.band.empty()) continue;
    const Lines l = x.listing();
    const auto five = std::find_if(
        l.begin(), l.end(), [](const std::string& s) { return s.starts_with(" 5. TolCompare"); });
    ASSERT_LT(five + static_cast<std::ptrdiff_t>(c.band.size()), l.end());
    const auto six = five + 1;
    EXPECT_EQ(Lines(six, six + static_cast<std::ptrdiff_t>(c.band.size())), c.band);
  }
}

// A 3 x 3 grid with the axis at the centre cell: with the sector on, the point on the axis has
// no angle and is left out; without it, it stays at r 0, first and alone.
TEST(AveragePolarSPACE, PointOnTheAxis) {
  static const RadialBox b(box({3, 3, 1}), square);
  const double a = 1.0 / 3, d = std::sqrt(2.0) / 3;
  struct Case {
    std::string words, file;
    Profile want;
  };
  const Case cases[] = {
      {"", "_tetaz_", {{0, 0}, {a, a * a}, {d, d * d}}},
      {", 0, 1, 0, 360", "_z0.5_teta180._", {{a, a * a}, {a, a * a}, {d, d * d}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    lsfield::Context x;
    ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5" + c.words + ")\n"), "");
    expectprofile(lsstat::readdat(x.out().root() + "run1_" + c.file + "UGX.dat"), c.want);
  }
}

// Refined near the wall x = 0 (not in Z): g = 2 + 3r is linear, so the smoothing and the merge
// keep every point on it; past point 2 the abscissas are apart by more than TolCompare.
TEST(AveragePolarSPACE, LinearProfileOnARefinedGrid) {
  lsfield::Box refined = box({4, 4, 2});
  refined.MaxLevel = 1;
  refined.BSWallLevel = 1;
  refined.grid = {"NoLayers = 0"};
  static const RadialBox b(refined, linear);
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5)\n"), "");
  const lsstat::Dat t = lsstat::readdat(x.out().root() + "run1__tetaz_UGX.dat");
  ASSERT_GT(t.rows.size(), 5u);
  for (std::size_t k = 0; k < t.rows.size(); ++k) {
    EXPECT_NEAR(t.rows[k][1], linear(t.rows[k][0]), 1e-4) << k;
    if (k > 1) {  // point 1 stays apart even from an equal point 2
      EXPECT_GT(t.rows[k][0], t.rows[k - 1][0] * (1 + 1e-3)) << k;
    }
  }
}

// L with iLDIS equal to the distance from the axis: the R profile.
TEST(AveragePolarSPACE, WallDistanceFormEqualsTheRadialOne) {
  static const RadialBox b(box({4, 4, 2}), square, true);
  lsfield::Context xr, xl;
  ASSERT_EQ(xr.block(kOut + b.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5)\n"), "");
  ASSERT_EQ(xl.block(kOut + b.load() + "AVERAGESPACE(UGX, L, 0.5, 0.5)\n"), "");
  const std::string file = "run1__tetaz_UGX.dat";
  EXPECT_EQ(lsstat::readdat(xl.out().root() + file).rows,
            lsstat::readdat(xr.out().root() + file).rows);
  const Lines l = xl.listing();
  EXPECT_NE(std::find(l.begin(), l.end(), " 2. DirFunction.......................= LDIS"), l.end());
}

// No point in the sector: line 11 with 0 and the notice, no table; a band upside down; a grid
// refined in Z near the wall x = 0, whose bottom layer holds more positions (8 fine and 6
// coarse cells start there) than the census layer 2 (8 fine): nothing is written past the
// lists.
TEST(AveragePolarSPACE, EmptyAndMismatchedCases) {
  static const RadialBox b(box({4, 4, 4}), square);
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5, 0, 1, 91, 100)\n"), "");
  EXPECT_EQ(x.listing().back(), "11. Окончательно NoPoint(R/LDIS).......=          0");
  EXPECT_NE(std::find(x.console().begin(), x.console().end(), "C90"), x.console().end());
  EXPECT_FALSE(fs::exists(x.out().root() + "run1__z0.5_teta96._UGX.dat"));
  lsfield::Context y;
  EXPECT_EQ(y.block(kOut + b.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5, 0.9, 0.1)\n"),
            "Error (6): C91 4 1");
  lsfield::Box wall;
  wall.size = {4, 2, 2};
  wall.cells = {4, 2, 2};
  wall.MaxLevel = 1;
  wall.BSWallLevel = 1;
  wall.grid = {"NoLayers = 0"};
  static const RadialBox refined(wall, square);
  lsfield::Context z;
  EXPECT_EQ(z.block(kOut + refined.load() + "AVERAGESPACE(UGX, R, 0.5, 0.5)\n"),
            "Error (6): C36: NoPointR , NoPointR(Census)=9 <> 8");
}

// The real-run pipe (radius 0.5 about (0.6, 0.6), two boundary-layer cells along its wall):
// the boundary-layer mode's census, and UGZ within 2 % of 2U(1 - r^2/R^2) away from the wall,
// U the volume mean of UGZ over the flow cells.
TEST(AveragePolarSPACE, PipeAgainstPoiseuille) {
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + "LoadKRS(" + lsfield::realrun("pipe", "pipe") +
                    ", 0)\nAVERAGESPACE(UGZ, R, 0.6, 0.6)\n"),
            "");
  const Lines l = x.listing();
  const auto census = std::find_if(l.begin(), l.end(), [](const std::string& s) {
    return s.starts_with("10. NoPointR(noCBL) ,.NoPointR(CBL).....= ");
  });
  ASSERT_NE(census, l.end());
  lsfield::Context y;  // the block releases its step: load it again for the mean
  ASSERT_EQ(y.load(lsfield::realrun("pipe", "pipe"), "0"), "");
  const ls::LsFieldData& f = y->field;
  const std::int32_t iU = 3;
  double vol = 0, flow = 0;
  for (std::int32_t i = 1; i <= f.NoCells; ++i) {
    if (f.cells(i).MatF == 0 || f.cells(i).iz != 1) continue;
    vol += f.cells(i).Volume;
    flow += f.cells(i).Volume * f.usf(i, iU);
  }
  const double U = flow / vol, R = 0.5;
  const lsstat::Dat t = lsstat::readdat(x.out().root() + "run1__tetaz_UGZ.dat");
  int checked = 0;
  for (const std::vector<double>& row : t.rows) {
    if (row[0] > 0.4) continue;
    const double want = 2 * U * (1 - row[0] * row[0] / (R * R));
    EXPECT_NEAR(row[1], want, 0.02 * want) << row[0];
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

TEST(LsPolarMerge, GroupsByTheirFirstAbscissa) {
  struct Case {
    const char* name;
    std::vector<double> r;
    double tol;
    std::vector<double> want;
  };
  const Case cases[] = {
      {"one point", {1}, 1e-3, {1}},
      {"point 1 never merges", {1, 1.0005}, 1e-3, {1, 1.0005}},
      {"equal abscissas", {2, 2, 2}, 1e-3, {2, 2}},
      {"against the first, not the mean", {1, 2, 2.0019, 2.0021}, 1e-3, {1, 2.00095, 2.0021}},
      {"strictly less", {0, 2, 3}, 0.5, {0, 2, 3}},
      {"within", {0, 2, 2.5, 4}, 0.5, {0, 2.25, 4}},
      {"a group at 0 takes nothing", {0, 0, 0}, 1e-3, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> r = c.r, s(r.size());
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 10 * r[i] + 1;  // a value per point
    const std::size_t n = ls::lsPolarMerge(r, s, c.tol);
    ASSERT_EQ(n, c.want.size());
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_NEAR(r[i], c.want[i], 1e-12) << i;
      EXPECT_NEAR(s[i], 10 * c.want[i] + 1, 1e-11) << i;
    }
  }
}

TEST(LsSortKeyIndex8, KeysSortedWithTheirIntegers) {
  for (const std::size_t n : {std::size_t{7}, std::size_t{200}}) {
    std::vector<double> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = static_cast<double>((i * 37) % 11);
    const std::vector<double> original = keys;
    std::vector<std::int32_t> carried(n);
    std::iota(carried.begin(), carried.end(), 0);
    int flag = -1;
    ls::lsSortKeyIndex8(keys, carried, flag);
    EXPECT_EQ(flag, 0);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(keys[i], original[static_cast<std::size_t>(carried[i])]) << i;
      if (i == 0) continue;
      EXPECT_LE(keys[i - 1], keys[i]) << i;
      // a short list is sorted by insertion: equal keys keep their order
      if (n < 15 && keys[i - 1] == keys[i]) {
        EXPECT_LT(carried[i - 1], carried[i]);
      }
    }
  }
}

TEST(LsPolarAngleDeg, QuadrantsAndTheOrigin) {
  EXPECT_EQ(ls::lsPolarAngleDeg(1, 0), 0.0f);
  EXPECT_NEAR(ls::lsPolarAngleDeg(0, 2), 90.0f, 1e-3f);
  EXPECT_NEAR(ls::lsPolarAngleDeg(-1, 1), 135.0f, 1e-3f);
  EXPECT_NEAR(ls::lsPolarAngleDeg(-1, -1e-7f), 180.0f, 1e-3f);
  EXPECT_NEAR(ls::lsPolarAngleDeg(0, -3), 270.0f, 2e-3f);
  EXPECT_NEAR(ls::lsPolarAngleDeg(1, -1), 315.0f, 2e-3f);
  EXPECT_TRUE(std::isnan(ls::lsPolarAngleDeg(0, 0)));
}

}  // namespace
