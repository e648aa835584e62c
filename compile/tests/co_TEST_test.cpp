// Predicates of the cut-cell builder and the tolerance helpers of the grid store.
#include "compile/co_TEST.h"

#include <gtest/gtest.h>

#include "compile/coCutCell.h"
#include "compile/cousdata.h"

namespace {

TEST(CoOnSameFaceSide, PositionsAroundAFace) {
  struct Case {
    int a, b;
    bool same;
  };
  const Case cases[] = {
      {1, 3, true}, {3, 5, true},  {7, 1, true},  {8, 1, true},  {2, 3, true},
      {4, 4, true}, {1, 5, false}, {2, 6, false}, {2, 4, false}, {4, 8, false},
      {3, 1, true}, {1, 7, true},  {6, 5, true},  {3, 7, false}, {9, 9, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(co::coOnSameFaceSide(c.a, c.b), c.same) << c.a << "," << c.b;
}

TEST(CoEdgeCutKind, FractionOfEachEdge) {
  struct Case {
    float frac;
    int kind;
  };
  const Case cases[] = {
      {3.0f, 0},    {2.0f, 2},   {1.5f, 2},   {0.0005f, 1}, {-0.1f, 1},   {0.5f, 3},
      {0.9995f, 2}, {101.0f, 0}, {0.001f, 1}, {0.999f, 2},  {0.0011f, 3},
  };
  // Every edge of every direction reads its own fraction.
  for (int dir = 0; dir < 3; ++dir)
    for (int edge = 1; edge <= 4; ++edge)
      for (const auto& c : cases) {
        co::CutInfo cut;
        cut.frac(dir, edge) = c.frac;
        EXPECT_EQ(co::coEdgeCutKind(cut, dir, edge), c.kind)
            << dir << "," << edge << ": " << c.frac;
        const int other = edge % 4 + 1;
        EXPECT_EQ(co::coEdgeCutKind(cut, dir, other), 0) << "edge " << other << " untouched";
      }
}

TEST(CousInRangeTol, WidensTheIntervalByATenThousandthOfItsLength) {
  EXPECT_TRUE(co::cousInRangeTol(1.0f, 3.0f, 2.0f));
  EXPECT_TRUE(co::cousInRangeTol(1.0f, 3.0f, 0.9999f));   // 1e-4 below a, inside t = 2e-4
  EXPECT_FALSE(co::cousInRangeTol(1.0f, 3.0f, 0.9997f));  // beyond t
  EXPECT_TRUE(co::cousInRangeTol(1.0f, 3.0f, 3.0001f));
  EXPECT_FALSE(co::cousInRangeTol(1.0f, 3.0f, 3.0003f));
  // b below a: t from |b - a|, the test still reads a - t < x < b + t
  EXPECT_FALSE(co::cousInRangeTol(3.0f, 1.0f, 2.0f));
  // an interval of no length holds nothing, not even its own end
  EXPECT_FALSE(co::cousInRangeTol(1.0f, 1.0f, 1.0f));
}

TEST(CousListLength, LeadingNonZeroEntries) {
  const std::int64_t list[10] = {5, 7, -1, 0, 9, 0, 0, 0, 0, 0};
  EXPECT_EQ(co::cousListLength(list, 10), 3);
  EXPECT_EQ(co::cousListLength(list, 2), 2);
  const std::int64_t full[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(co::cousListLength(full, 10), 10);
}

}  // namespace
