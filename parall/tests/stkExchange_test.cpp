// Tests of the structured halo exchange that need no MPI: a serial run exchanges nothing and
// makes no MPI call (the program fails after its last test if MPI was started), and a view
// that does not hold what an exchange would read or write is refused before any message.
#include "parall/stkExchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "ftools/atStop.h"
#include "parall/stkSplit.h"
#include "parall/tests/stkTestGrid.h"

namespace {

using hc::StkArray3;
using hc::StkArray4;
using hc::StkSplit;
using i32 = std::int32_t;

StkSplit splitOf(const std::array<i32, 3>& NoSD, i32 MyID) {
  StkSplit s;
  s.NoSD = NoSD;
  EXPECT_EQ(hc::stkSplitDomain(s, stktest::run(NoSD[0] * NoSD[1] * NoSD[2], MyID), {8, 7, 6},
                               {false, false, false}, stktest::kPure, nullptr),
            "");
  return s;
}

TEST(StkExchange, ASerialRunExchangesNothing) {
  StkSplit s = splitOf({1, 1, 1}, 0);
  std::vector<double> v(8 * 7 * 6, -1.0);
  std::vector<float> v4(v.size(), -1.0f);
  std::vector<i32> vi(v.size(), -1);
  const StkArray3<double> a{v.data(), {1, 1, 1}, {8, 7, 6}};
  hc::stkReal8Exchange(s, a, false);
  hc::stkReal4Exchange(s, {v4.data(), {1, 1, 1}, {8, 7, 6}}, true);
  hc::stkIntExchange(s, {vi.data(), {1, 1, 1}, {8, 7, 6}}, false);
  hc::stkExchangePhi(s, {v.data(), {1, 1, 1}, {8, 7, 6}, 1}, 1);
  for (const cf::Axis d : cf::kAxes) hc::stkExchangeFaceR4(s, {v4.data(), {1, 1, 1}, {8, 7, 6}}, d);
  EXPECT_EQ(v, std::vector<double>(v.size(), -1.0));
  EXPECT_EQ(v4, std::vector<float>(v.size(), -1.0f));
  EXPECT_EQ(vi, std::vector<i32>(v.size(), -1));
}

// Process 0 of an X-PIPE of 2 over 8 x 7 x 6 CVs: All-CV ranges 1..5 x 1..7 x 1..6, its east
// halo plane is x = 5.
TEST(StkExchange, RefusesAViewThatDoesNotHoldTheLinkedCVs) {
  StkSplit s = splitOf({2, 1, 1}, 0);
  ASSERT_EQ(s.X.IDL, 5);
  std::vector<double> v(5 * 7 * 6);
  std::vector<float> v4(v.size());
  const StkArray3<double> short8{v.data(), {1, 1, 1}, {4, 7, 6}};  // misses the halo plane
  EXPECT_THROW(hc::stkReal8Exchange(s, short8, false), ft::StopError);
  EXPECT_THROW(hc::stkSideSendRecvR8(s, s.E_Side, true, short8, false), ft::StopError);
  // A face view without the plane x = 4 that process 0 sends east.
  EXPECT_THROW(hc::stkExchangeFaceR4(s, {v4.data(), {1, 1, 1}, {3, 7, 6}}, cf::Axis::X),
               ft::StopError);
  // A field table must have the extents of the All-CV ranges, and the variable must exist.
  EXPECT_THROW(hc::stkExchangePhi(s, {v.data(), {1, 1, 1}, {5, 7, 5}, 1}, 1), ft::StopError);
  EXPECT_THROW(hc::stkExchangePhi(s, {v.data(), {1, 1, 1}, {5, 7, 6}, 1}, 2), ft::StopError);
  EXPECT_THROW(hc::stkExchangeFaceR8(s, {v.data(), {1, 1, 1}, {5, 7, 6}, 1}, 0, cf::Axis::X),
               ft::StopError);
}

TEST(StkExchange, RefusesARelativeViewWithOwnBoundsAndReleasedBuffers) {
  StkSplit s = splitOf({2, 1, 1}, 1);
  // Addressed from 1, the view of process 1 (All-CV X range 4..8) must not carry its own bounds.
  std::vector<float> v4(static_cast<std::size_t>(5 * 7 * 6));
  EXPECT_THROW(hc::stkReal4Exchange(s, {v4.data(), {4, 1, 1}, {8, 7, 6}}, true), ft::StopError);
  hc::stkReleaseBuffers(s);
  std::vector<i32> v(static_cast<std::size_t>((s.X.IDL - s.X.IDF + 1) * 7 * 6));
  const StkArray3<i32> a{v.data(), {s.X.IDF, 1, 1}, {s.X.IDL, 7, 6}};
  EXPECT_THROW(hc::stkIntExchange(s, a, false), ft::StopError);
}

}  // namespace
