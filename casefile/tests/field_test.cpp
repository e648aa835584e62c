// The one-dimensional arrays are made over named bounds: a pair of values in braces assigned to
// one does not compile (it once built the array 2..5 where the values 2 and 5 were meant). A
// column of a table is every element of one value of its last index.
#include "casefile/field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <type_traits>

namespace {

template <class A>
concept BracePairAssigns = requires(A a) {
  a = {2, 5};
};
template <class A>
concept BraceBoundsAssign = requires(A a) {
  a = {cf::Range{2, 5}};
};

static_assert(!BracePairAssigns<cf::ArrayLo1<std::int32_t>>);
static_assert(!BracePairAssigns<cf::Array1<std::int32_t>>);
static_assert(!BracePairAssigns<cf::ArrayLo1<double>>);
static_assert(!BraceBoundsAssign<cf::ArrayLo1<std::int32_t>>);
static_assert(!std::is_convertible_v<cf::Range, cf::ArrayLo1<std::int32_t>>);
static_assert(!std::is_convertible_v<std::int32_t, cf::Array1<std::int32_t>>);

}  // namespace

TEST(CfArray, MadeOverNamedBounds) {
  const cf::ArrayLo1<std::int32_t> a(cf::Range{2, 5}, 7);
  EXPECT_EQ(a.lo(), 2);
  EXPECT_EQ(a.hi(), 5);
  EXPECT_EQ(a.size(), 4);
  EXPECT_EQ(a(2), 7);
  EXPECT_EQ(a(5), 7);
  const cf::Array1<float> b(3);
  EXPECT_EQ(b.lo(), 1);
  EXPECT_EQ(b.hi(), 3);
  // An empty range is still an array made over its bounds.
  const cf::ArrayLo1<double> e(cf::Range{4, 3});
  EXPECT_TRUE(e.empty());
  EXPECT_TRUE(e.allocated());
}

TEST(CfArray, ColumnIsEveryElementOfOneLastIndex) {
  // Two components per index 3..5, columns 2..4, each element its own number.
  cf::Array<std::int32_t, 3> t({1, 3, 2}, {2, 5, 4});
  for (std::int32_t col = 2; col <= 4; ++col)
    for (std::int32_t i = 3; i <= 5; ++i)
      for (std::int32_t k = 1; k <= 2; ++k) t(k, i, col) = 100 * col + 10 * i + k;
  for (const std::int32_t col : {2, 4}) {
    const std::span<std::int32_t> c = t.column(col);
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c.front(), 100 * col + 31);
    EXPECT_EQ(c.back(), 100 * col + 52);
    EXPECT_EQ(&c.front(), &t(1, 3, col));
  }
  t.column(4)[1] = -1;
  EXPECT_EQ(t(2, 3, 4), -1);
  // A table of one value per index, read through the constant form.
  cf::Array<double, 2> a({-1, 1}, {1, 2});
  a(0, 2) = 2.5;
  const cf::Array<double, 2>& ca = a;
  const std::span<const double> c2 = ca.column(2);
  ASSERT_EQ(c2.size(), 3u);
  EXPECT_EQ(c2[1], 2.5);
  EXPECT_EQ(c2.data(), ca.data() + 3);
  // An empty index range gives empty columns of a table that was made all the same.
  cf::Array<float, 2> e({4, 1}, {3, 2});
  EXPECT_TRUE(e.allocated());
  EXPECT_TRUE(e.column(1).empty());
  EXPECT_TRUE(e.column(2).empty());
}
