// AVERAGESPACE X, Y, Z on boxes compiled by casebuild carrying u = 2 + 2x + 3y + 4z: uniform
// grids, a grid refined near a wall with and without refinement in Z, the ranges in the
// listing and the file-name tag, and slabs without cells.
#include "vididev/lsAverage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vididev/tests/lsfield.h"
#include "vididev/tests/lsstat.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// UGX, variable 1 of the step
double u(double x, double y, double z) {
  return lsfield::linearat(1, x, y, z);
}

// A box compiled once with the linear UGX written at its cells: the load statement.
class LinearBox {
 public:
  explicit LinearBox(const lsfield::Box& b) : prefix_(lsfield::compile(d_.path(), b)) {
    cftest::writeKrsField(cftest::readKrsFieldGrid(prefix_), prefix_, "1", {}, lsfield::linear);
  }
  std::string load() const { return "LoadKRS(" + prefix_ + ", 1)\n"; }

 private:
  kvtest::TempDir d_;
  std::string prefix_;
};

// A box of the size and base cells; with fine, the base cells at the wall x = 0 are refined
// once.
lsfield::Box box(std::array<float, 3> size, std::array<int, 3> cells, bool fine = false,
                 bool IsNoRefZ = false) {
  lsfield::Box b;
  b.size = size;
  b.cells = cells;
  b.IsNoRefZ = IsNoRefZ;
  if (fine) {
    b.MaxLevel = 1;
    b.BSWallLevel = 1;
    b.grid = {"NoLayers = 0"};
  }
  return b;
}

const std::string kOut = "PrefixOutFiles = run1_\nIsOUT = T\nIsPLOT = F\n";

// The profile's table: x and the mean.
lsstat::Dat profile(lsfield::Context& x, const std::string& name) {
  return lsstat::readdat(x.out().root() + name);
}

// The table's points against the wanted ones, to the table's five significant digits.
void expectprofile(const lsstat::Dat& d, const std::vector<std::array<double, 2>>& want) {
  ASSERT_EQ(d.rows.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(d.rows[k][0], want[k][0], 1e-6) << k;
    EXPECT_NEAR(d.rows[k][1], want[k][1], 5e-5 * std::abs(want[k][1])) << k;
  }
}

// A uniform grid: one point per column, each u at the centre of its slab; the listing.
TEST(LsAverageSpace, UniformGridEachDirection) {
  static const LinearBox b(box({1, 2, 3}, {4, 2, 3}));
  struct Case {
    std::string dir, others;
    std::vector<std::array<double, 2>> want;
  };
  const Case cases[] = {
      {"X",
       "Y_Z",
       {{0.125, u(0.125, 1, 1.5)},
        {0.375, u(0.375, 1, 1.5)},
        {0.625, u(0.625, 1, 1.5)},
        {0.875, u(0.875, 1, 1.5)}}},
      {"Y", "X_Z", {{0.5, u(0.5, 0.5, 1.5)}, {1.5, u(0.5, 1.5, 1.5)}}},
      {"Z", "X_Y", {{0.5, u(0.5, 1, 0.5)}, {1.5, u(0.5, 1, 1.5)}, {2.5, u(0.5, 1, 2.5)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    lsfield::Context x;
    ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, " + c.dir + ")\n"), "");
    expectprofile(profile(x, "run1_UGX.dat"), c.want);
    const Lines l = x.listing();
    const Lines want{"",
                     std::string(58, '='),
                     "===    C39",
                     std::string(58, '='),
                     " 1. PHIName...........................= UGX",
                     " 2. DirFunction.......................= " + c.dir,
                     " 3. Average Dirs......................= " + c.others};
    ASSERT_GE(l.size(), want.size());
    EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(want.size()), l.end()), want);
    EXPECT_EQ(x->signal.xname, c.dir);
  }
}

// 4 x 2 x 2 base cells of 1, those at the wall x = 0 refined in X and Y only (IsNoRefZ): along
// Z every cell counts at the finest level, one point per layer, exact.
TEST(LsAverageSpace, RefinedNearAWallNotInZ) {
  static const LinearBox b(box({4, 2, 2}, {4, 2, 2}, true, true));
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, Z)\n"), "");
  expectprofile(profile(x, "run1_UGX.dat"), {{0.5, u(2, 1, 0.5)}, {1.5, u(2, 1, 1.5)}});
}

// 4 x 2 x 2 base cells of 1, the column at the wall x = 0 refined in X, Y and Z (32 cells of
// 1/8), the 12 others coarse: a coarse cell's volume is split over the two fine points it
// covers.
//   Z: a point has 8 fine cells (weight 1, mean u(0.5, 1, z)) and halves of 6 coarse cells
//      (weight 3, mean u(2.5, 1, 0.5) = 12 or u(2.5, 1, 1.5) = 16): z = 0.25: (7 + 36) / 4.
//   Y: likewise (u(0.5, y, 1) + 3 u(2.5, 0.5 or 1.5, 1)) / 4.
//   X: the fine points 0.25 and 0.75, then one point per coarse column, exact.
TEST(LsAverageSpace, CoarseCellSplitOverFinePoints) {
  static const LinearBox b(box({4, 2, 2}, {4, 2, 2}, true));
  struct Case {
    std::string dir;
    std::vector<std::array<double, 2>> want;
  };
  const Case cases[] = {
      {"Z", {{0.25, 10.75}, {0.75, 11.25}, {1.25, 14.75}, {1.75, 15.25}}},
      {"X",
       {{0.25, u(0.25, 1, 1)},
        {0.75, u(0.75, 1, 1)},
        {1.5, u(1.5, 1, 1)},
        {2.5, u(2.5, 1, 1)},
        {3.5, u(3.5, 1, 1)}}},
      {"Y",
       {{0.25, (u(0.5, 0.25, 1) + 3 * u(2.5, 0.5, 1)) / 4},
        {0.75, (u(0.5, 0.75, 1) + 3 * u(2.5, 0.5, 1)) / 4},
        {1.25, (u(0.5, 1.25, 1) + 3 * u(2.5, 1.5, 1)) / 4},
        {1.75, (u(0.5, 1.75, 1) + 3 * u(2.5, 1.5, 1)) / 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    lsfield::Context x;
    ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, " + c.dir + ")\n"), "");
    expectprofile(profile(x, "run1_UGX.dat"), c.want);
  }
}

// The ranges: the listing lines 4a and 4b and the tag, negative bands included; the cells
// touching the ranges (bounds inclusive) only.
TEST(LsAverageSpace, RangesInTheListingAndTheTag) {
  static const LinearBox b(box({1, 1, 1}, {4, 4, 2}));
  struct Case {
    std::string words, file;
    Lines lines;  // 4a and 4b
    double y, z;  // the centre of the cells taken across
  };
  const Case cases[] = {
      {"X, 0.2, 0.4, 0, 1",
       "run1__z0.5__y0.3_UGX.dat",
       {" 4a. ZBegAVE - ZEndAVE................=       0.000          1.000    ",
        " 4b. YBegAVE - YEndAVE................=      0.2000         0.4000    "},
       0.25,
       0.5},
      {"X, 119, 121, -2, 2",
       "run1__z0.0__y****_UGX.dat",
       {" 4a. ZBegAVE - ZEndAVE................=      -2.000          2.000    ",
        " 4b. YBegAVE - YEndAVE................=       119.0          121.0    "},
       NAN,
       0.5},
      {"X, 0, 1, 0.5, 0.5",
       "run1__z0.5__y0.5_UGX.dat",
       {" 4a. ZBegAVE - ZEndAVE................=      0.5000         0.5000    ",
        " 4b. YBegAVE - YEndAVE................=       0.000          1.000    "},
       0.5,
       0.5},
      {"X, 0.5, 0.5, 0.6, 0.9",
       "run1__z0.8__y0.5_UGX.dat",
       {" 4a. ZBegAVE - ZEndAVE................=      0.6000         0.9000    ",
        " 4b. YBegAVE - YEndAVE................=      0.5000         0.5000    "},
       0.5,
       0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    lsfield::Context x;
    ASSERT_EQ(x.block(kOut + b.load() + "AVERAGESPACE(UGX, " + c.words + ")\n"), "");
    const Lines l = x.listing();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(Lines(l.end() - 2, l.end()), c.lines);
    const lsstat::Dat d = profile(x, c.file);
    if (std::isnan(c.y)) {
      EXPECT_TRUE(d.rows.empty());  // no cell across: every point left out
      continue;
    }
    std::vector<std::array<double, 2>> want;
    for (const double px : {0.125, 0.375, 0.625, 0.875}) want.push_back({px, u(px, c.y, c.z)});
    expectprofile(d, want);
  }
  // along Y the cross part is _x; along Z further words are left out
  lsfield::Context x;
  ASSERT_EQ(x.block(kOut + b.load() +
                    "AVERAGESPACE(UGX, Y, 0.2, 0.4, 0, 1)\nAVERAGESPACE(UGX, Z, 0.2, 0.4, 0, 1)\n"),
            "");
  EXPECT_TRUE(fs::exists(x.out().path() / "run1__z0.5__x0.3_UGX.dat"));
  EXPECT_EQ(profile(x, "run1_UGX.dat").rows.size(), 2u);
  EXPECT_EQ(x.listing().back(), " 3. Average Dirs......................= X_Y");
}

// A slab without cells gives a point that is no number: left out of the graph and the table,
// with the notice on the console.
TEST(LsAverageSpace, EmptySlabsAreLeftOut) {
  static const LinearBox b(box({1, 1, 1}, {2, 2, 2}));
  lsfield::Context x;
  ASSERT_EQ(x.block("PrefixOutFiles = run1_\nIsOUT = T\nIsPLOT = T\n" + b.load() +
                    "AVERAGESPACE(UGX, Y, 0, 1, 5, 6)\n"),
            "");
  const lsstat::Dat d = profile(x, "run1__z5.5__x0.5_UGX.dat");
  EXPECT_TRUE(d.rows.empty());
  const std::vector<kvtest::KvRecord> plots = x.plots();
  ASSERT_EQ(plots.size(), 1u);
  const std::vector<lsstat::Graph> g = lsstat::graphs(plots[0].files.at(0).second);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_TRUE(g[0].points.empty());
  EXPECT_TRUE(g[1].points.empty());
  EXPECT_NE(plots[0].files.at(0).second.find("Title =\"C39 'UGX'\""), std::string::npos);
  int notices = 0;
  for (const std::string& l : x.console()) notices += l.find("C51") != std::string::npos;
  EXPECT_EQ(notices, 2);
}

}  // namespace

// A span that would pass the last column (a point of level 0 opened at the last column, which
// no cell starts) ends there: the faces past it are never read. Four columns of a grid of
// MaxLevel 1 held in memory: a fine cell at column 1, a coarse one over columns 2 and 3, none
// at 4.
TEST(LsAverageSpace, SpanEndsAtTheLastColumn) {
  lsfield::Context x;
  ls::LsFieldData& f = x->field;
  f.NFX = 4;
  f.NFY = f.NFZ = 1;
  f.MaxLevel = 1;
  f.LevelSpanX[0] = 1;
  for (cf::Array1<float>* a : {&f.usxf, &f.usxl, &f.usyf, &f.usyl, &f.uszf, &f.uszl})
    *a = cf::Array1<float>(a == &f.usxf || a == &f.usxl ? 4 : 1);
  for (int i = 1; i <= 4; ++i) {
    f.usxf(i) = 0.25f * static_cast<float>(i - 1);
    f.usxl(i) = 0.25f * static_cast<float>(i);
  }
  f.usyl(1) = f.uszl(1) = 1;
  f.NoCells = 2;
  f.cells = cf::Array1<ls::LsCell>(2);
  f.cells(1).ix = 1;
  f.cells(1).Level = 1;
  f.cells(1).Volume = 0.25f;
  f.cells(2).ix = 2;
  f.cells(2).Volume = 0.5f;
  for (ls::LsCell& c : f.cells) c.iy = c.iz = 1;
  f.usf = cf::Array<float, 2>({1, 1}, {2, 1});
  f.usf(1, 1) = 1;
  f.usf(2, 1) = 3;
  x->var.iPHI = 1;
  x->var.name = x->var.fname = "U";
  x->fpar.AveDir = 1;
  x->set.PrefixOutFiles = "run1_";
  x->set.IsOUT = true;
  x->set.IsPLOT = false;
  ls::lsAverageSpace(*x);
  // the third point (column 4) has no cell: left out
  expectprofile(profile(x, "run1_U.dat"), {{0.125, 1}, {0.5, 3}});
}
