// The one-dimensional arrays are made over named bounds: a pair of values in braces assigned to
// one does not compile (it once built the array 2..5 where the values 2 and 5 were meant).
#include "casefile/field.h"

#include <gtest/gtest.h>

#include <cstdint>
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
