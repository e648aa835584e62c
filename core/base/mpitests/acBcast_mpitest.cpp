// Broadcasts, the error gather and the catalogue on every rank; CTest runs them on 1, 2 and 4
// ranks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/run/acMain.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/atByteCode.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;

const NtRun& run() {
  return mpitest::run();
}
int P() {
  return run().NoProc;
}
int me() {
  return run().MyID;
}

// A value of rank r distinct from those of other ranks.
template <class T>
T on(int r, int k = 0) {
  return static_cast<T>((r + 1) * 10 + k);
}

TEST(AcBcastScalars, EveryRankGetsRankZeros) {
  bool a = me() == 0, b = me() != 0, c = me() == 0, d = me() != 0;
  acBcastLogical4(run(), a, b, c, d);
  EXPECT_TRUE(a && !b && c && !d);
  bool l = me() == 0;
  acBcastLogical(run(), l);
  EXPECT_TRUE(l);
  bool l2a = me() != 0, l2b = me() == 0;
  acBcastLogical2(run(), l2a, l2b);
  EXPECT_TRUE(!l2a && l2b);
  bool l3a = me() == 0, l3b = me() == 0, l3c = me() != 0;
  acBcastLogical3(run(), l3a, l3b, l3c);
  EXPECT_TRUE(l3a && l3b && !l3c);

  std::int32_t i1 = on<std::int32_t>(me()), i2a = on<std::int32_t>(me(), 1),
               i2b = on<std::int32_t>(me(), 2);
  acBcastInt(run(), i1);
  acBcastInt2(run(), i2a, i2b);
  EXPECT_EQ((std::array{i1, i2a, i2b}), (std::array<std::int32_t, 3>{10, 11, 12}));
  std::int32_t i3[3] = {on<std::int32_t>(me()), on<std::int32_t>(me(), 1),
                        on<std::int32_t>(me(), 2)};
  acBcastInt3(run(), i3[0], i3[1], i3[2]);
  EXPECT_EQ((std::array{i3[0], i3[1], i3[2]}), (std::array<std::int32_t, 3>{10, 11, 12}));
  std::int32_t i4[4] = {on<std::int32_t>(me()), -1, on<std::int32_t>(me(), 3), me()};
  acBcastInt4(run(), i4[0], i4[1], i4[2], i4[3]);
  EXPECT_EQ((std::array{i4[0], i4[1], i4[2], i4[3]}), (std::array<std::int32_t, 4>{10, -1, 13, 0}));

  std::int16_t s = on<std::int16_t>(me());
  acBcastShort(run(), s);
  EXPECT_EQ(s, 10);

  float r1 = on<float>(me()), r2a = on<float>(me(), 1), r2b = -on<float>(me(), 2);
  acBcastReal(run(), r1);
  acBcastReal2(run(), r2a, r2b);
  EXPECT_EQ((std::array{r1, r2a, r2b}), (std::array{10.0f, 11.0f, -12.0f}));
  float r3[3] = {on<float>(me()), 0.5f * me(), on<float>(me(), 2)};
  acBcastReal3(run(), r3[0], r3[1], r3[2]);
  EXPECT_EQ((std::array{r3[0], r3[1], r3[2]}), (std::array{10.0f, 0.0f, 12.0f}));
  float r4[4] = {on<float>(me()), 1.5f, on<float>(me(), 2), 1e30f * (me() + 1)};
  acBcastReal4(run(), r4[0], r4[1], r4[2], r4[3]);
  EXPECT_EQ((std::array{r4[0], r4[1], r4[2], r4[3]}), (std::array{10.0f, 1.5f, 12.0f, 1e30f}));
  double d8 = 0.1 * (me() + 1);
  acBcastReal8(run(), d8);
  EXPECT_EQ(d8, 0.1);
}

// The first n elements travel, the rest of every array stays as it was.
TEST(AcBcastArrays, FirstCountAndSections) {
  const int k = me();
  std::vector<std::int32_t> ia = {on<std::int32_t>(k), on<std::int32_t>(k, 1), -7 - k};
  acBcastIntArr(run(), ia, 2);
  EXPECT_EQ(ia, (std::vector<std::int32_t>{10, 11, -7 - k}));

  std::vector<std::int16_t> sa = {on<std::int16_t>(k), on<std::int16_t>(k, 1),
                                  on<std::int16_t>(k, 2)};
  acBcastShortArr(run(), sa, 3);
  EXPECT_EQ(sa, (std::vector<std::int16_t>{10, 11, 12}));

  std::vector<float> ra = {on<float>(k), on<float>(k, 1), on<float>(k, 2), on<float>(k, 3)};
  acBcastRealArr(run(), ra, 1);
  EXPECT_EQ(ra, (std::vector<float>{10.0f, on<float>(k, 1), on<float>(k, 2), on<float>(k, 3)}));

  bool la[3] = {k == 0, k != 0, k != 0};
  acBcastLogicalArr(run(), la, 2);
  EXPECT_TRUE(la[0] && !la[1] && la[2] == (k != 0));

  // Sections of arrays indexed 0..4: elements 2..3 only.
  std::vector<std::int16_t> s2(5), e2(5);
  std::vector<std::int8_t> s1(5), e1(5);
  std::vector<float> sr(5), er(5);
  for (int i = 0; i < 5; ++i) {
    s2[i] = e2[i] = on<std::int16_t>(k, i);
    s1[i] = e1[i] = on<std::int8_t>(k, i);
    sr[i] = er[i] = on<float>(k, i);
  }
  for (int i = 2; i <= 3; ++i) {
    e2[i] = on<std::int16_t>(0, i);
    e1[i] = on<std::int8_t>(0, i);
    er[i] = on<float>(0, i);
  }
  acBcastInt2Section(run(), s2, 0, 2, 3);
  acBcastInt1Section(run(), s1, 0, 2, 3);
  acBcastRealSection(run(), sr, 0, 2, 3);
  EXPECT_EQ(s2, e2);
  EXPECT_EQ(s1, e1);
  EXPECT_EQ(sr, er);
}

TEST(AcBcastText, BytesOfRankZero) {
  std::string t = me() == 0 ? "Давление, Па" : std::string(3, 'x');
  acBcastText(run(), t, 40);
  EXPECT_EQ(
      t, std::string("Давление, Па") + std::string(40 - std::string("Давление, Па").size(), ' '));
  acBarrier(run());
}

// An error state recording a failure on this rank, with a code and texts that name it.
ErrorState failing(int rank) {
  ErrorState e;
  e.ErrorFlag = true;
  e.StopCode = 700 + rank;
  e.ErrorText = {"Ошибка решателя", "part of " + std::to_string(rank), "второй", "third"};
  return e;
}

TEST(AcGatherErrors, NoneFailing) {
  ErrorState e;
  e.StopCode = 3;
  EXPECT_EQ(acGatherErrors(run(), e), 0);
  EXPECT_EQ(e.StopCode, 3);
  EXPECT_EQ(e.ErrorProcID, 0);
}

// The last rank, or the last two, fail: process 0 gets the lowest failing rank's code and texts
// (whole Cyrillic characters), every rank its number and the count.
TEST(AcGatherErrors, LowestFailingRankReachesProcessZero) {
  for (const int nfail : {1, 2}) {
    if (nfail > P()) continue;
    const int lowest = P() - nfail;
    ErrorState e = me() >= lowest ? failing(me()) : ErrorState{};
    EXPECT_EQ(acGatherErrors(run(), e), nfail);
    EXPECT_EQ(e.ErrorProcID, lowest);
    if (me() == 0) {
      EXPECT_EQ(e.StopCode, 700 + lowest);
      EXPECT_EQ(e.ErrorText, failing(lowest).ErrorText);
    } else if (me() >= lowest) {
      EXPECT_EQ(e.StopCode, 700 + me());
      EXPECT_EQ(e.ErrorText, failing(me()).ErrorText);
    } else {
      EXPECT_EQ(e.StopCode, 0);
    }
  }
}

// In a parallel run acError only records: it prints nothing and returns.
TEST(AcError, ParallelOnlyRecords) {
  HcContext c;
  c.run = run();
  c.msg.Solver = {"", "C1"};
  testing::internal::CaptureStdout();
  if (me() == P() - 1) acError(c, "A", "B", "C");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(acIsError(c.err), me() == P() - 1);
  EXPECT_EQ(c.err.StopCode, me() == P() - 1 ? 777 : 0);
  EXPECT_EQ(acGatherErrors(run(), c.err), 1);
}

TEST(AcCheckErrors, ReturnsWhenNoRankFailed) {
  HcContext c;
  c.run = run();
  acCheckErrors(c);
  EXPECT_EQ(c.err.MaxError, 0);
}

// Process 0 reads the catalogue and every rank ends with the same tables as a read of its own.
TEST(AcReadMessages, EveryRankHasTheCatalogue) {
  HcContext c;
  c.run = run();
  c.tools = ft::initutil();  // the staged install tree, Russian texts
  acReadMessages(c);
  ft::MsgTable solver, calc(ft::bcdefaulttexts().begin(), ft::bcdefaulttexts().end());
  ft::atloadmessages(c.tools, {"Solver", kSolverTexts, "atByteCode", kByteCodeTexts, ""}, solver,
                     calc);
  EXPECT_EQ(c.msg.Solver, solver);
  EXPECT_EQ(c.msg.ByteCode, calc);
  EXPECT_EQ(acMsg(c.msg, 1), "Ошибка решателя");
}

// Without a catalogue every rank writes the line and stops at once with 8, leaving MPI running
// (the program's main ends the job); process 0 adds the file it looked for.
TEST(AcReadMessages, MissingCatalogueStopsEveryRank) {
  kvtest::TempDir empty;
  HcContext c;
  c.run = run();
  c.tools.pathkvor = empty.root();
  int code = -100;
  testing::internal::CaptureStdout();
  try {
    acReadMessages(c);
  } catch (const ft::StopError& e) {
    code = e.code;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "Error: Not found (or corrupt) MESSAGE.K\n";
  if (c.run.MyID == 0) {
    EXPECT_EQ(out.substr(0, line.size()), line);
    EXPECT_EQ(out.substr(line.size()).rfind("Looked for " + empty.root() + "languages/message_", 0),
              0u)
        << out;
  } else {
    EXPECT_EQ(out, line);
  }
  EXPECT_EQ(code, 8);
}

TEST(AcPrintMessage, OnlyProcessZero) {
  HcContext c;
  c.run = run();
  c.msg.Solver.assign(144, "");
  c.msg.Solver[143] = "C143";
  testing::internal::CaptureStdout();
  acPrintMessage(c, "hello");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), me() == 0 ? "C143 : hello\n" : "");
}

}  // namespace
