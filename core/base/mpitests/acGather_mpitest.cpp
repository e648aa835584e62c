// Sums and the list gather over the processes; CTest runs them on 1 to 4 ranks. Rank r holds
// kCounts[r] items, so on 3 ranks the lists have 2, 0 and 3 items.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acGather.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/atStop.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

const NtRun& run() {
  return mpitest::run();
}

constexpr i32 kCounts[4] = {2, 0, 3, 1};

// The k-th item (0-based) of rank r.
float item(i32 r, i32 k) {
  return 100.0f * static_cast<float>(r) + static_cast<float>(k) + 0.5f;
}

std::vector<float> own(i32 r) {
  std::vector<float> v;
  for (i32 k = 0; k < kCounts[r]; ++k) v.push_back(item(r, k));
  return v;
}

// The counts of ranks 0..P-1 added up.
i32 totalOf(i32 P) {
  i32 t = 0;
  for (i32 r = 0; r < P; ++r) t += kCounts[r];
  return t;
}

// A context of this rank with the English catalogue, whose stops end at once (as from the
// finish) without leaving MPI.
struct RankContext {
  HcContext c;
  RankContext() {
    c.run = run();
    c.tools = ft::initutil();
    c.tools.lang = "en";
    acReadMessages(c);
    c.fin = FinishState{true, 777};
  }
};

// Each element summed over the ranks, in place, for 8- and 4-byte reals; n = 0 changes nothing
// and a shorter n leaves the elements past it alone.
TEST(AcSumAcrossProcs, SumsElementByElementInPlace) {
  const i32 P = run().NoProc, me = run().MyID;
  const double p = P;
  std::vector<double> d = {1.0, 2.0 * me, -0.25, 7.0};
  acSumAcrossProcs(run(), d.data(), 3);
  EXPECT_EQ(d, (std::vector<double>{p, p * (p - 1), -0.25 * p, 7.0}));
  std::vector<float> f = {0.5f, static_cast<float>(me + 1), 3.0f};
  acSumAcrossProcsR4(run(), f.data(), 2);
  EXPECT_EQ(f, (std::vector<float>{0.5f * P, static_cast<float>(P * (P + 1) / 2), 3.0f}));
  std::vector<double> d0 = {static_cast<double>(me)};
  std::vector<float> f0 = {static_cast<float>(-me)};
  acSumAcrossProcs(run(), d0.data(), 0);
  acSumAcrossProcsR4(run(), f0.data(), 0);
  EXPECT_EQ(d0[0], me);
  EXPECT_EQ(f0[0], -me);
}

// Rank 0 ends with its own items followed by those of ranks 1, 2, ... (a rank without items
// adds nothing), the total of all counts; every other rank gets its own count and keeps its
// list.
TEST(AcGatherIntList, RankZeroHoldsTheListsInRankOrder) {
  RankContext rc;
  const i32 P = run().NoProc, me = run().MyID;
  std::vector<float> list = own(me);
  list.resize(16, -1.0f);
  i32 total = -7;
  acGatherIntList(rc.c, list.data(), 16, kCounts[me], total);
  if (me != 0) {
    EXPECT_EQ(total, kCounts[me]);
    std::vector<float> mine = own(me);
    mine.resize(16, -1.0f);
    EXPECT_EQ(list, mine);
    return;
  }
  std::vector<float> want;
  for (i32 r = 0; r < P; ++r)
    for (float v : own(r)) want.push_back(v);
  EXPECT_EQ(total, totalOf(P));
  want.resize(16, -1.0f);
  EXPECT_EQ(list, want);
}

// With room for 4 items on rank 0: where the counts add up to more (3 ranks: 5, 4 ranks: 6),
// nothing is stored past the room and every rank stops with message 460 naming the room and
// the count; where they fit (1 and 2 ranks) the gather completes.
TEST(AcGatherIntList, ListThatDoesNotFitStopsEveryRank) {
  RankContext rc;
  const i32 P = run().NoProc, me = run().MyID;
  std::vector<float> list = own(me);
  list.resize(8, -1.0f);
  i32 total = 0;
  int code = 0;
  testing::internal::CaptureStdout();
  try {
    acGatherIntList(rc.c, list.data(), 4, kCounts[me], total);
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  testing::internal::GetCapturedStdout();
  const bool fits = totalOf(P) <= 4;
  EXPECT_EQ(code, fits ? 0 : 777);
  if (me != 0) return;
  for (std::size_t k = 4; k < list.size(); ++k) EXPECT_EQ(list[k], -1.0f) << k;
  if (fits) {
    EXPECT_EQ(total, totalOf(P));
    return;
  }
  const ErrorState& e = rc.c.err;
  EXPECT_EQ(e.ErrorText[1], "the gathered list does not fit");
  EXPECT_EQ(e.ErrorText[2], "capacity= 4");
  EXPECT_EQ(e.ErrorText[3], "count= " + std::to_string(totalOf(P)));
}

}  // namespace
