// Signals along grid lines of octree boxes compiled by casebuild, with the values
// f = 1 + 2x + 3y + 4z per cell: the cells a line meets (by their node boxes), their order,
// positions and values, the points on faces and outside, the point report; and the sorts.
#include "vididev/lsLineSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ftools/atNumeric.h"
#include "vididev/tests/lsfield.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A compiled box with the linear values of its cells, and what a line through it should meet.
class Step {
 public:
  explicit Step(const lsfield::Box& b) : prefix_(lsfield::compile(d_.path(), b)) {
    cftest::writeKrsField(cftest::readKrsFieldGrid(prefix_), prefix_, "1", {}, lsfield::linear);
    grid_ = cftest::readKgrUsFile(prefix_ + ".kgr");
  }
  const std::string& prefix() const { return prefix_; }
  std::string load() const { return "LoadKRS(" + prefix_ + ", 1)\n"; }
  // Along direction d (0 X, 1 Y, 2 Z) through p: the centres along d, ascending, and the
  // values at the centres of the cells whose node boxes hold p across d.
  void expect(int d, const std::array<float, 3>& p, std::vector<double>& along,
              std::vector<double>& values) const {
    std::vector<std::pair<float, float>> met;
    const cf::KgrUnstructured& g = grid_.grid;
    for (const cf::KgrUsCell& c : g.cells) {
      std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f}, sum{};
      const std::size_t k = c.ints.size() - 2;
      for (std::size_t m = 0; m < k; ++m)
        for (std::size_t a = 0; a < 3; ++a) {
          const float v = g.nodes[static_cast<std::size_t>(c.ints[2 + m] - 1)][a];
          lo[a] = std::min(lo[a], v);
          hi[a] = std::max(hi[a], v);
          sum[a] += v;
        }
      bool on = true;
      for (std::size_t a = 0; a < 3; ++a)
        if (static_cast<int>(a) != d) on = on && lo[a] <= p[a] && p[a] < hi[a];
      if (!on) continue;
      cftest::KrsFieldPoint at;
      at.x = sum[0] / static_cast<float>(k);
      at.y = sum[1] / static_cast<float>(k);
      at.z = sum[2] / static_cast<float>(k);
      const float centre[3] = {at.x, at.y, at.z};
      met.emplace_back(centre[d], lsfield::linear(0, at));
    }
    std::sort(met.begin(), met.end());
    along.clear();
    values.clear();
    for (const auto& [c, v] : met) {
      along.push_back(static_cast<double>(c) - met.front().first);
      values.push_back(v);
    }
  }
  const cftest::KgrUsFile& grid() const { return grid_; }

 private:
  kvtest::TempDir d_;
  std::string prefix_;
  cftest::KgrUsFile grid_;
};

// The signal of variable 1 (PF) along the line, built in-process on the loaded step.
void line(lsfield::Context& x, const Step& s, int dir, const std::array<float, 3>& p) {
  ASSERT_EQ(x.load(s.prefix()), "");
  x->var.iPHI = 1;
  x->var.iPHI2 = 0;
  testing::internal::CaptureStdout();
  ls::lsLineSignal(*x, 1, dir, p[0], p[1], p[2]);
  testing::internal::GetCapturedStdout();
}

// A uniform box of 4 x 3 x 2 cells over 1 x 0.6 x 0.2: the lines along X, Y and Z through a
// point meet the cells of its columns in order, from position 0, with their values.
TEST(LsLineSignal, LinesOfAUniformBox) {
  lsfield::Box b;
  b.size = {1, 0.6f, 0.2f};
  b.cells = {4, 3, 2};
  const Step s(b);
  const std::array<float, 3> p{0.3f, 0.3f, 0.05f};
  for (const int dir : {1, 2, 3}) {
    SCOPED_TRACE(dir);
    lsfield::Context x;
    line(x, s, dir, p);
    std::vector<double> along, values;
    s.expect(dir - 1, p, along, values);
    ASSERT_EQ(along.size(), static_cast<std::size_t>(b.cells[static_cast<std::size_t>(dir - 1)]));
    const ls::LsSignal& sig = x->signal;
    ASSERT_EQ(sig.N, static_cast<int>(along.size()));
    EXPECT_EQ(sig.x[0], 0.0);
    for (std::size_t m = 0; m < along.size(); ++m) {
      EXPECT_NEAR(sig.x[m], along[m], 1e-6);
      EXPECT_NEAR(sig.f[m], values[m], 1e-5);
      EXPECT_EQ(sig.f2[m], sig.f[m]);
    }
    EXPECT_EQ(sig.xname, std::string(1, "XYZ"[dir - 1]));
    EXPECT_EQ(x->fpar.LineDir, dir);
    EXPECT_EQ(x->fpar.LineColumn, (std::array<std::int32_t, 3>{2, 2, 1}));
    EXPECT_NEAR(x->fpar.LineCentre[0], 0.375, 1e-6);
    EXPECT_NEAR(x->fpar.LineCentre[1], 0.3, 1e-6);
    EXPECT_NEAR(x->fpar.LineCentre[2], 0.05, 1e-6);
    const double step =
        b.size[static_cast<std::size_t>(dir - 1)] / b.cells[static_cast<std::size_t>(dir - 1)];
    EXPECT_NEAR(sig.dxmin, step, 1e-6);
    EXPECT_NEAR(sig.dxmax, step, 1e-6);
  }
}

// A box refined to level 1 in a zone at its bottom: the line along Z through the zone meets
// every cell that covers its columns once, fine ones below and coarse ones above; the line
// along X through the zone's layer meets its fine and coarse cells in order.
TEST(LsLineSignal, LinesThroughARefinedZone) {
  lsfield::Box b;
  b.size = {1, 1, 1};
  b.cells = {4, 4, 4};
  b.MaxLevel = 1;
  b.grid = {"NoLayers = 1"};
  b.special = {"I(\"MINLEVEL.Fine\") = 1"};
  b.patches = {"Fine = PATCH(Fine, 5, 0, 0, 0, 0.5, 0.5, 0.25)"};
  const Step s(b);
  struct Case {
    int dir;
    std::array<float, 3> p;
  };
  for (const Case& c : {Case{3, {0.1f, 0.2f, 0.5f}}, Case{3, {0.8f, 0.9f, 0.5f}},
                        Case{1, {0.5f, 0.1f, 0.1f}}, Case{2, {0.3f, 0.5f, 0.6f}}}) {
    SCOPED_TRACE(c.dir);
    lsfield::Context x;
    line(x, s, c.dir, c.p);
    std::vector<double> along, values;
    s.expect(c.dir - 1, c.p, along, values);
    const ls::LsSignal& sig = x->signal;
    ASSERT_EQ(sig.N, static_cast<int>(along.size()));
    for (std::size_t m = 0; m < along.size(); ++m) {
      EXPECT_NEAR(sig.x[m], along[m], 1e-6);
      EXPECT_NEAR(sig.f[m], values[m], 1e-5);
    }
    EXPECT_TRUE(std::is_sorted(sig.x.begin(), sig.x.end()));
  }
  // the line through the zone does meet fine and coarse cells
  lsfield::Context x;
  line(x, s, 3, {0.1f, 0.2f, 0.5f});
  EXPECT_NEAR(x->signal.dxmin, 0.125, 1e-6);
  EXPECT_NEAR(x->signal.dxmax, 0.25, 1e-6);
  EXPECT_GT(x->field.MaxLevel, 0);
}

// A point on an upper face belongs to the next column; one on the grid's outer face or beyond
// stops with message 33 and the coordinate; Signal's listing entry ends with the point report.
TEST(LsLineSignal, PointsOnFacesAndOutsideAndTheReport) {
  lsfield::Box b;
  b.size = {1, 0.6f, 0.2f};
  b.cells = {4, 3, 2};
  const Step s(b);
  {
    lsfield::Context x;
    line(x, s, 2, {0.25f, 0.1f, 0.1f});
    EXPECT_EQ(x->fpar.LineColumn, (std::array<std::int32_t, 3>{2, 1, 2}));
  }
  struct Case {
    std::string statement, error;
  };
  const Case cases[] = {
      {"Signal(PF, Y, 1, 0.3, 0.05)", "Error (3): C33 X =1.00000"},
      {"Signal(PF, X, 0.5, -0.01, 0.05)", "Error (3): C33 Y =-1.000000E-02"},
      {"PDF(PF, Z, 0.5, 0.3, 7)", "Error (3): C33 Z =7.00000"},
  };
  for (const Case& c : cases) {
    lsfield::Context x;
    EXPECT_EQ(x.block(s.load() + c.statement + "\n"), c.error);
  }
  lsfield::Context x;
  ASSERT_EQ(x.block(s.load() + "IsPLOT = F\nSignal(PF, Z, 0.3, 0.5, 0.1)\n"), "");
  const Lines l = x.listing();
  const Lines want{"",
                   " " + std::string(58, '-'),
                   " ---    C16 \"PF \"",
                   " " + std::string(58, '-'),
                   " 1. Direction......................= Z",
                   " 2. (X,Y)..........................=   0.375      0.500    ",
                   " 3. (iFX,iFY)......................=      2     3"};
  ASSERT_GE(l.size(), want.size());
  EXPECT_EQ(Lines(l.end() - static_cast<std::ptrdiff_t>(want.size()), l.end()), want);
  EXPECT_EQ(x.console().back(), " iCurFZZ...=            2           3           2");
}

// Both sorts order their keys and carry their companions, whatever the keys hold.
TEST(LsLineSignal, SortsCarryTheirCompanions) {
  ft::RandomState st;
  for (const int n : {0, 1, 14, 16, 1000}) {
    SCOPED_TRACE(n);
    std::vector<float> keys(static_cast<std::size_t>(n));
    std::vector<std::int32_t> comp(keys.size());
    std::vector<std::array<float, 2>> rows(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      keys[i] = static_cast<float>(std::floor(ft::randomuniform(st) * 50));  // repeated keys
      comp[i] = static_cast<std::int32_t>(i);
      rows[i] = {keys[i], static_cast<float>(i)};
    }
    const std::vector<float> given = keys;
    int failed = -1;
    ls::lsSortKeyIndex(keys, comp, n, failed);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (std::size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(given[static_cast<std::size_t>(comp[i])], keys[i]);
    failed = -1;
    ls::lsSortPairs(rows, n, failed);
    EXPECT_EQ(failed, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][0], keys[i]);
      EXPECT_EQ(given[static_cast<std::size_t>(rows[i][1])], rows[i][0]);
    }
  }
  // keys that are no number end the sort without running past the keys
  std::vector<float> keys(40, std::numeric_limits<float>::quiet_NaN());
  keys[7] = 1;
  std::vector<std::int32_t> comp(keys.size(), 0);
  int failed = -1;
  ls::lsSortKeyIndex(keys, comp, static_cast<int>(keys.size()), failed);
  EXPECT_EQ(failed, 0);
}

}  // namespace
