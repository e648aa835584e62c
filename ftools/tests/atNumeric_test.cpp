/*
 * Checks the numeric helpers: rounding, interval search, linear and bilinear table lookup,
 * clamping, integer sorts, a quicksort driven by callbacks and the random generators. The lookup
 * results follow the convention set by the findinterval tests: intervals are numbered from 1, and
 * a position on an inner point belongs to the interval before it, which decides the result where
 * two points coincide. The sorter sees its data only through index callbacks, with slot 0 as its
 * temporary, and the generators keep their sequence in a RandomState owned by the caller.
 */
#include "ftools/atNumeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace ft;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------- findinterval

struct IntervalCase {
  std::vector<float> axis;
  float v;
  // Number of the interval, where i lies between the points i and i + 1 counted from 1; 0 means
  // that the axis has fewer than two points.
  int expect;
};

TEST(Nint, HalvesAwayFromZero) {
  // The halves tell this rule from rounding to even, which would turn 2.5 into 2 and 0.5 into 0.
  const std::pair<float, std::int32_t> cases[] = {
      {2.5f, 3}, {-2.5f, -3}, {2.4f, 2}, {-2.6f, -3}, {-0.4f, 0}, {0.5f, 1}, {1e6f, 1000000}};
  for (const auto& [v, want] : cases) EXPECT_EQ(ft::nint(v), want) << v;
}

TEST(Nint, FitsOnlyFiniteValuesOf32Bits) {
  // The range is not symmetric. Floats just below 2^31 are 128 apart, so the largest that fits is
  // 2^31 - 128, while -2^31 itself is exact and fits. Beyond 2^31 the spacing is 256, which gives
  // -2147483904 as the next value down.
  const struct {
    float v;
    bool fits;
    std::int32_t want;
  } cases[] = {
      {2.5f, true, 3},
      {-2.5f, true, -3},
      {2147483520.0f, true, 2147483520},  // the largest float below 2^31
      {2147483648.0f, false, 0},          // 2^31
      {-2147483648.0f, true, INT32_MIN},
      {-2147483904.0f, false, 0},  // the next float below -2^31
      {1e30f, false, 0},
      {kInf, false, 0},
      {-kInf, false, 0},
      {kNaN, false, 0},
  };
  for (const auto& c : cases) {
    // A value that is neither 0 nor an expected result, so the test proves that out is set to 0 on
    // failure and not left alone.
    std::int32_t out = 77;
    EXPECT_EQ(ft::nintfits(c.v, out), c.fits) << c.v;
    EXPECT_EQ(out, c.want) << c.v;
  }
}

TEST(FindInterval, Table) {
  const std::vector<float> a4{1, 2, 4, 8};
  // On the axis 1 2 4 8 the position 3 lies between the second and third points, hence interval 2.
  // Position 4 is itself a point and still gives 2. Positions outside the axis give the first or
  // last interval, and NaN gives 1.
  const IntervalCase cases[] = {
      {a4, 0.0f, 1},       {a4, 1.0f, 1},       {a4, 1.5f, 1},       {a4, 3.0f, 2},
      {a4, 4.0f, 2},       {a4, 5.0f, 3},       {a4, 8.0f, 3},       {a4, 100.f, 3},
      {a4, -kInf, 1},      {a4, kInf, 3},       {{0, 10}, -5.0f, 1}, {{0, 10}, 5.0f, 1},
      {{0, 10}, 10.0f, 1}, {{0, 10}, 50.0f, 1}, {{3}, 3.0f, 0},      {{}, 1.0f, 0},
      {a4, kNaN, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(findinterval(c.v, c.axis), c.expect) << "v=" << c.v << " n=" << c.axis.size();
}

TEST(FindInterval, EveryIntervalOfALongAxis) {
  std::vector<float> axis(37);
  // Squares make the intervals unequal, so a search that assumed even spacing would fail.
  for (std::size_t k = 0; k < axis.size(); ++k) axis[k] = static_cast<float>(k * k);
  for (int i = 1; i < 37; ++i) {
    // The midpoint of the points i - 1 and i, counted from 0, lies in interval i counted from 1.
    const float v = 0.5f * (axis[i - 1] + axis[i]);
    EXPECT_EQ(findinterval(v, axis), i);
  }
}

TEST(FindInterval, StridedAxis) {
  // Column 2 of a 4 x 3 table stored row by row.
  const float t[] = {9, 0, 9, 9, 10, 9, 9, 20, 9, 9, 30, 9};
  // Starts at the second value and takes 4 points 3 apart: 0, 10, 20, 30. The nines in between
  // would break the order if the stride were ignored.
  const Axis col(t + 1, 4, 3);
  EXPECT_EQ(findinterval(15.0f, col), 2);
  EXPECT_EQ(findinterval(25.0f, col), 3);
  EXPECT_EQ(findinterval(-1.0f, col), 1);
}

TEST(FindInterval, NaNInAxisEndsTheSearch) {
  const std::vector<float> axis{0, kNaN, 2, 3, 4};
  // Comparisons with NaN are false, so the axis has no usable order. The test asks only that the
  // search ends and that its result stays within 0 and the number of intervals, 4.
  const int i = findinterval(1.0f, axis);
  EXPECT_GE(i, 0);
  EXPECT_LE(i, 4);
}

// ---------------------------------------------------------------- interptable

struct InterpCase {
  float x;
  float expect;
};

TEST(InterpTable, ClampsAndInterpolates) {
  const std::vector<float> xs{0, 1, 3, 7}, ys{10, 20, 40, 0};
  // Position 5 is halfway between 3 and 7, so the result is halfway between 40 and 0, which is 20.
  // Outside the axis the end value is held, for infinite positions too.
  const InterpCase cases[] = {
      {-1.0f, 10}, {0.0f, 10}, {0.5f, 15}, {1.0f, 20},  {2.0f, 30}, {3.0f, 40},
      {5.0f, 20},  {7.0f, 0},  {9.0f, 0},  {-kInf, 10}, {kInf, 0},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(interptable(c.x, xs, ys), c.expect) << "x=" << c.x;
}

TEST(InterpTable, SmallTables) {
  const std::vector<float> x2{1, 3}, y2{2, 6};
  EXPECT_FLOAT_EQ(interptable(2.0f, x2, y2), 4.0f);
  EXPECT_FLOAT_EQ(interptable(0.0f, x2, y2), 2.0f);
  EXPECT_FLOAT_EQ(interptable(4.0f, x2, y2), 6.0f);
  // One point: its value everywhere.
  const std::vector<float> x1{5}, y1{-3};
  // With one point the position is not used, so even NaN gives the stored value; longer tables
  // return NaN for it.
  for (float x : {-10.0f, 5.0f, 10.0f, kNaN}) EXPECT_EQ(interptable(x, x1, y1), -3.0f);
  // No point at all: 0, nothing read.
  const std::vector<float> none;
  EXPECT_EQ(interptable(1.0f, Axis(none.data(), 0), Axis(nullptr, 0)), 0.0f);
  // Fewer y values than x points: 0.
  EXPECT_EQ(interptable(1.0f, x2, Axis(y1)), 0.0f);
}

TEST(InterpTable, NaNPositionAndBadAxes) {
  const std::vector<float> xs{0, 1, 3}, ys{10, 20, 40};
  EXPECT_TRUE(std::isnan(interptable(kNaN, xs, ys)));
  // NaN inside the axis: no interval found, 0, and the call returns.
  const std::vector<float> bad{0, kNaN, 2, 3}, by{1, 2, 3, 4};
  EXPECT_EQ(interptable(1.0f, bad, by), 0.0f);
  // Two equal neighbouring points: finite, the first point's value at the step.
  const std::vector<float> step{0, 1, 1, 2}, sy{0, 10, 20, 30};
  // Position 1 falls in the interval from 0 to 1 and takes its end value, 10. The interval of zero
  // width between the equal points is not used, which avoids a division by zero. Position 1.5 lies
  // in the last interval, halfway from 20 to 30.
  EXPECT_FLOAT_EQ(interptable(1.0f, step, sy), 10.0f);
  EXPECT_FLOAT_EQ(interptable(0.5f, step, sy), 5.0f);
  EXPECT_FLOAT_EQ(interptable(1.5f, step, sy), 25.0f);
}

TEST(InterpTable2, ColumnsOfOneTable) {
  const std::vector<float> t{0, 1, 3, 10, 20, 40};  // table(3,2) column by column
  // The first three values are the positions and the next three the results, so 2 lies halfway
  // between 1 and 3 and gives 30.
  EXPECT_FLOAT_EQ(interptable2(2.0f, 3, t), 30.0f);
  EXPECT_FLOAT_EQ(interptable2(-1.0f, 3, t), 10.0f);
  EXPECT_FLOAT_EQ(interptable2(9.0f, 3, t), 40.0f);
  EXPECT_FLOAT_EQ(interptable2(7.0f, 1, std::vector<float>{5, 8}), 8.0f);
  EXPECT_EQ(interptable2(2.0f, 0, t), 0.0f);
  // Four rows in two columns need 8 values and the table has 6.
  EXPECT_EQ(interptable2(2.0f, 4, t), 0.0f);  // table too short for 4 rows
}

// ---------------------------------------------------------------- interptable2d

struct Interp2dCase {
  float x, y, expect;
};

TEST(InterpTable2d, NodesInsideAndExtrapolation) {
  // table(i,j) = x(i)^2 + 10 y(j) on x = 0 1 2, y = 0 1: bilinear in each cell only.
  const std::vector<float> xa{0, 1, 2}, ya{0, 1};
  // x runs fastest: the first three values belong to y = 0 and the next three to y = 1.
  const std::vector<float> t{0, 1, 4, 10, 11, 14};
  // Outside the axes the edge cell is continued, unlike in interptable, which holds the end value.
  // At x = 3, y = 0 the last cell rises from 1 to 4, so one more step gives 7. At x = 3, y = 2 the
  // y part adds 20, which makes 27.
  const Interp2dCase cases[] = {
      {0, 0, 0},          {1, 0, 1}, {2, 0, 4},   {2, 1, 14}, {1, 1, 11}, {0.5f, 0, 0.5f},
      {1.5f, 0.5f, 7.5f}, {3, 0, 7}, {-1, 0, -1}, {2, 2, 24}, {3, 2, 27}, {0, -1, -10},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(interptable2d(c.x, c.y, xa, ya, t), c.expect) << c.x << "," << c.y;
}

TEST(InterpTable2d, TwistedCell) {
  // A + (B-A)t + (C-A)u + (A-B-C+D)tu with A=1 B=2 C=3 D=10 at t=u=0.5: 1+0.5+1+1.5 = 4.
  const std::vector<float> xa{0, 2}, ya{0, 4}, t{1, 2, 3, 10};
  EXPECT_FLOAT_EQ(interptable2d(1, 2, xa, ya, t), 4.0f);
}

TEST(InterpTable2d, DegenerateAxes) {
  // One x point: the table is constant along x and linear along y.
  const std::vector<float> x1{5}, ya{0, 10}, t1{1, 3};
  // y = 5 is halfway between 0 and 10, so the result is halfway between 1 and 3 whatever x is.
  for (float x : {-100.0f, 5.0f, 100.0f}) EXPECT_FLOAT_EQ(interptable2d(x, 5, x1, ya, t1), 2.0f);
  // One point on each axis.
  const std::vector<float> y1{7}, t0{42};
  EXPECT_FLOAT_EQ(interptable2d(0, 0, x1, y1, t0), 42.0f);
  // Empty axis or too small a table: 0.
  EXPECT_EQ(interptable2d(0, 0, Axis(nullptr, 0), ya, t1), 0.0f);
  const std::vector<float> xa{0, 1};
  EXPECT_EQ(interptable2d(0, 0, xa, ya, t1), 0.0f);  // needs 4 values
  // Equal neighbouring points on an axis: finite.
  const std::vector<float> xs{0, 1, 1, 2}, t4{0, 1, 2, 3, 10, 11, 12, 13};
  // x = 1 is taken as the end of the first cell, so the doubled point causes no division by zero.
  EXPECT_FLOAT_EQ(interptable2d(1, 0, xs, ya, t4), 1.0f);
  // NaN position: NaN, without looping.
  EXPECT_TRUE(std::isnan(interptable2d(kNaN, 0, xs, ya, t4)));
}

TEST(InterpTable2d, StridedAxes) {
  const float xs[] = {0, -1, 1, -1, 2, -1};
  const std::vector<float> ya{0, 1};
  const std::vector<float> t{0, 1, 4, 10, 11, 14};
  // Stride 2 passes over the -1 fillers and leaves the axis 0 1 2. At x = 1.5 the first row gives
  // 2.5, and half a step in y adds 5.
  EXPECT_FLOAT_EQ(interptable2d(1.5f, 0.5f, Axis(xs, 3, 2), ya, t), 7.5f);
}

// ---------------------------------------------------------------- clampnan

TEST(ClampNaN, Values) {
  // The limits are 1e20 on both sides and include the infinities; only NaN takes the default.
  std::vector<float> a{kNaN, 3e20f, -5e25f, 1.5f, kInf, -kInf, 1e20f, -0.0f};
  clampnan(a, 7.0f);
  const std::vector<float> expect{7.0f, 1e20f, -1e20f, 1.5f, 1e20f, -1e20f, 1e20f, -0.0f};
  // Works as a plain comparison because no NaN is left. It does not check the sign of the last
  // entry, since -0.0 equals 0.0.
  EXPECT_EQ(a, expect);
  std::vector<float> b{kNaN, kNaN};
  clampnan(b, 5e30f);  // the default is clamped too
  EXPECT_EQ(b, (std::vector<float>{1e20f, 1e20f}));
  clampnan(std::span<float>(b.data(), 0), 1.0f);
}

// ---------------------------------------------------------------- integer sorts

TEST(SortInt, AgainstStableSort) {
  // The smallest 32-bit value is written as a difference because 2147483648 does not fit an int
  // literal.
  const std::vector<std::vector<std::int32_t>> cases{{},
                                                     {5},
                                                     {3, 1, 2},
                                                     {5, 4, 3, 2, 1},
                                                     {2, 2, 1, 1},
                                                     {1, 2, 3},
                                                     {-7, 0, 2147483647, -2147483647 - 1, 0}};
  for (auto a : cases) {
    auto e = a;
    std::stable_sort(e.begin(), e.end());
    sortint(a);
    EXPECT_EQ(a, e);
  }
}

TEST(SortInt, OnlyTheFirstNValues) {
  std::vector<std::int32_t> a{3, 2, 1, 0};
  sortint(std::span<std::int32_t>(a.data(), 3));
  EXPECT_EQ(a, (std::vector<std::int32_t>{1, 2, 3, 0}));
}

TEST(SortIntPair, CompanionsFollowKeys) {
  std::vector<std::int32_t> k{3, 1, 2}, o{30, 10, 20};
  sortintpair(k, o);
  EXPECT_EQ(k, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(o, (std::vector<std::int32_t>{10, 20, 30}));

  std::vector<std::int32_t> k2{2, 1, 2, 1, 0}, o2{1, 2, 3, 4, 5};
  sortintpair(k2, o2);
  EXPECT_EQ(k2, (std::vector<std::int32_t>{0, 1, 1, 2, 2}));
  EXPECT_EQ(o2, (std::vector<std::int32_t>{5, 2, 4, 1, 3}));  // equal keys keep their order

  std::vector<std::int32_t> k1{9}, o1{8};
  sortintpair(k1, o1);
  EXPECT_EQ(o1[0], 8);

  std::vector<std::int32_t> shortother{1};
  // k still holds three keys here and the companion has one value, so the sort must refuse the
  // pair instead of reading past its end.
  EXPECT_THROW(sortintpair(k, shortother), std::invalid_argument);
}

// ---------------------------------------------------------------- quicksortcb

// 1-based data sorted through the callbacks; counts the calls of greater (median of three).
struct CbData {
  std::vector<double> v;  // v[0] is the temporary
  int greatercalls = 0;
  // The sorter must set this to 0 on success; the start value of -1 shows whether it did.
  int failed = -1;

  // Passes the sorter its six operations in order: save element i to the temporary, swap two
  // elements, copy j to i, and the comparisons greater, not less and not greater. An index of 0
  // means the temporary, so the data has to start at 1.
  void sort(int lo, int hi) {
    quicksortcb(
        lo, hi, [&](int i) { v[0] = v[i]; }, [&](int i, int j) { std::swap(v[i], v[j]); },
        [&](int i, int j) { v[i] = v[j]; },
        [&](int i, int j) {
          ++greatercalls;
          return v[i] > v[j];
        },
        [&](int i, int j) { return !(v[i] < v[j]); }, [&](int i, int j) { return !(v[i] > v[j]); },
        failed);
  }
};

std::vector<double> pattern(int n, int kind) {
  std::vector<double> a(static_cast<std::size_t>(n));
  std::uint32_t s = 12345;
  for (int i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, so the data is the same on each run. The low bits of
    // such a generator repeat after short periods, which is why the cases below shift them out.
    s = s * 1103515245u + 12345u;
    switch (kind) {
      case 0:
        a[i] = (s >> 8) % 1000;
        break;  // random
      case 1:
        a[i] = i;
        break;  // sorted
      case 2:
        a[i] = n - i;
        break;  // reversed
      case 3:
        a[i] = 7;
        break;  // all equal
      case 4:
        a[i] = (s >> 8) % 3;
        break;  // few distinct values
      default:
        a[i] = (i % 2) ? i : -i;
        break;  // organ pipe
    }
  }
  return a;
}

TEST(QuickSortCb, SortsEverySizeAndPattern) {
  // The sizes 14 to 17 lie around the change from insertion to partitioning at 15 elements. Size 0
  // calls the sorter with the empty range 1 to 0, which must still report success.
  for (int n : {0, 1, 2, 3, 14, 15, 16, 17, 31, 100, 1000, 10007}) {
    for (int kind = 0; kind < 6; ++kind) {
      const auto a = pattern(n, kind);
      CbData d;
      // Slot 0 is filled first, so that the data begins at index 1 as the callbacks expect.
      d.v.assign(1, -1.0);
      d.v.insert(d.v.end(), a.begin(), a.end());
      d.sort(1, n);
      auto e = a;
      std::sort(e.begin(), e.end());
      EXPECT_EQ(d.failed, 0);
      EXPECT_TRUE(std::equal(e.begin(), e.end(), d.v.begin() + 1)) << "n=" << n << " kind=" << kind;
    }
  }
}

TEST(QuickSortCb, InsertionUpToFifteenElements) {
  // In this test greater is called by the median step alone, so a count of 0 shows that no
  // partition took place.
  for (int n : {2, 15}) {
    CbData d;
    d.v = {0};
    for (int i = n; i >= 1; --i) d.v.push_back(i);
    d.sort(1, n);
    EXPECT_EQ(d.greatercalls, 0) << n;
    EXPECT_TRUE(std::is_sorted(d.v.begin() + 1, d.v.end()));
  }
  CbData d;
  d.v = {0};
  for (int i = 16; i >= 1; --i) d.v.push_back(i);
  d.sort(1, 16);
  EXPECT_EQ(d.greatercalls, 3);  // one median-of-three: one partition step
  EXPECT_TRUE(std::is_sorted(d.v.begin() + 1, d.v.end()));
}

TEST(QuickSortCb, SubRangeOnly) {
  CbData d;
  d.v = {0};
  for (int i = 40; i >= 1; --i) d.v.push_back(i);
  // Element i starts as 41 - i, so the range 5 to 30 holds 36 down to 11. The elements on either
  // side must keep their start values.
  d.sort(5, 30);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(d.v[i], 41 - i);
  for (int i = 31; i <= 40; ++i) EXPECT_EQ(d.v[i], 41 - i);
  EXPECT_TRUE(std::is_sorted(d.v.begin() + 5, d.v.begin() + 31));
}

TEST(QuickSortCb, RecordsOfAnyLayout) {
  // Records sorted by one field; the others travel with it.
  struct Rec {
    int key;
    char tag;
  };
  std::vector<Rec> r{{0, '?'}};
  const char tags[] = "qwertyuiopasdfghjklzxcvbnm";
  // 7 and 26 have no common factor, so the keys are the numbers 0 to 25 in mixed order, without
  // duplicates.
  for (int i = 0; i < 26; ++i) r.push_back({(i * 7) % 26, tags[i]});
  int failed = -1;
  quicksortcb(
      1, 26, [&](int i) { r[0] = r[i]; }, [&](int i, int j) { std::swap(r[i], r[j]); },
      [&](int i, int j) { r[i] = r[j]; }, [&](int i, int j) { return r[i].key > r[j].key; },
      [&](int i, int j) { return r[i].key >= r[j].key; },
      [&](int i, int j) { return r[i].key <= r[j].key; }, failed);
  EXPECT_EQ(failed, 0);
  for (int i = 0; i < 26; ++i) {
    const Rec& x = r[static_cast<std::size_t>(i + 1)];
    EXPECT_EQ(x.key, i);
    // Recovers the position from which key i came: key 1 was made at position 15, because 15 * 7 =
    // 105 leaves 1 when divided by 26.
    EXPECT_EQ(x.tag, tags[(i * 15) % 26]);  // 7 * 15 = 105 = 1 mod 26
  }
}

// ---------------------------------------------------------------- random numbers

// Values of the shuffled minimal standard generator from seed 1, computed by a separate
// implementation of the same algorithm (the first one is the well-known first deviate).
const double kUniform[] = {0.41599935685098144, 0.09196489075755929, 0.7564104859514211,
                           0.5297001933351626, 0.9304364947278223};
const double kGauss[] = {-0.8368538025928062, -0.17227992407322446, 0.18711744825407453,
                         1.6154398490064397};

TEST(Random, UniformSequenceFromSeedOne) {
  // A default state starts the sequence of seed 1; no separate seeding call is needed.
  RandomState st;
  for (double e : kUniform) EXPECT_DOUBLE_EQ(randomuniform(st), e);
  // A restart gives the same sequence again.
  EXPECT_DOUBLE_EQ(randomuniform(st, true), kUniform[0]);
  EXPECT_DOUBLE_EQ(randomuniform(st), kUniform[1]);
  // A fresh state does too: no hidden shared state.
  RandomState other;
  EXPECT_DOUBLE_EQ(randomuniform(other), kUniform[0]);
}

TEST(Random, GaussPairsAndRestart) {
  RandomState st;
  // The values come in pairs made from two uniform deviates. The second of a pair is held in the
  // state and returned by the next call.
  for (double e : kGauss) EXPECT_DOUBLE_EQ(randomgauss(st), e);
  RandomState s2;
  EXPECT_DOUBLE_EQ(randomgauss(s2), kGauss[0]);
  // A value is held now; a restart drops it and starts the pairs again.
  EXPECT_DOUBLE_EQ(randomgauss(s2, true), kGauss[0]);
  EXPECT_DOUBLE_EQ(randomgauss(s2), kGauss[1]);
  // The third value opens the second pair, so this also checks that the uniform sequence continues
  // correctly after the restart.
  EXPECT_DOUBLE_EQ(randomgauss(s2), kGauss[2]);
}

TEST(Random, GeneratorsShareTheShuffleTable) {
  RandomState st;
  double a = 0;
  for (int i = 0; i < 3; ++i) a = randomuniform(st);
  EXPECT_DOUBLE_EQ(a, 0.7564104859514211);
  // The first Gauss call restarts the uniform sequence: it gives the same value as on a fresh
  // state, although three deviates were drawn before.
  EXPECT_DOUBLE_EQ(randomgauss(st), -0.8368538025928062);
  // That call used up the first two deviates. As 2u - 1 they are about -0.168 and -0.816, whose
  // squares add up to 0.694; this is below 1, so the pair was accepted at once. The next uniform
  // value is therefore the third of the sequence again.
  EXPECT_DOUBLE_EQ(randomuniform(st), 0.7564104859514211);
  // This is the held second value of the pair, which the uniform call in between must not disturb.
  EXPECT_DOUBLE_EQ(randomgauss(st), -0.17227992407322446);
}

TEST(Random, RangeAndMoments) {
  RandomState st;
  double sum = 0, sum2 = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double u = randomuniform(st);
    // Zero must not occur. ASSERT ends the test at the first bad value instead of reporting up to
    // 200000 of them.
    ASSERT_GT(u, 0.0);
    ASSERT_LE(u, 0.99999988);
    sum += u;
  }
  // The mean of n uniform values scatters by about 0.29 / sqrt(n), here 0.00065, so the tolerance
  // is wide. The sequence is fixed, so the result does not vary between runs.
  EXPECT_NEAR(sum / n, 0.5, 0.005);
  // Cleared for the Gauss mean; sum2 has not been used yet and still holds 0.
  sum = 0;
  for (int i = 0; i < n; ++i) {
    const double g = randomgauss(st);
    sum += g;
    sum2 += g * g;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.01);
  // The mean is close to 0, so the mean square stands for the variance, which must be 1.
  EXPECT_NEAR(sum2 / n, 1.0, 0.02);
}

}  // namespace
