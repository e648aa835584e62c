// Tests of the global reductions on every rank; CTest runs them on 1, 2 and 4 ranks, and on one
// rank every reduction must return its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

int P() {
  return mpitest::run().NoProc;
}
int me() {
  return mpitest::run().MyID;
}

TEST(MpSumN, SumsTheFirst256ElementsAndLeavesTheRest) {
  const int n = 300;
  std::vector<double> a8(n);
  std::vector<float> a4(n);
  // Element k starts as k + 1000r on rank r. These whole numbers and their sums stay far below
  // 2^24, up to which a float holds every integer exactly, so the checks can compare for equality.
  for (int k = 0; k < n; ++k) a8[k] = a4[k] = static_cast<float>(k + 1000 * me());
  hc::mpSUMN_8(a8.data(), n);
  hc::mpSUMN_4(a4.data(), n);
  // One of two consecutive integers is even, so the integer division is exact: 4 ranks give 4 * 3
  // / 2 = 6.
  const double ranks = P() * (P() - 1) / 2;  // 0 + 1 + ... + (P - 1)
  for (int k = 0; k < n; ++k) {
    // On 4 ranks element k = 255 sums to 4 * 255 + 6000 = 7020, while k = 256 on rank 2 keeps its
    // local 2256.
    const double want = k < 256 ? P() * k + 1000 * ranks : k + 1000 * me();
    ASSERT_EQ(a8[k], want) << "mpSUMN_8 element " << k + 1;
    ASSERT_EQ(a4[k], static_cast<float>(want)) << "mpSUMN_4 element " << k + 1;
  }
}

TEST(MpSumN, NoElementsChangeNothing) {
  // Both counts clamp to 0, yet each rank still makes the call, so the ranks stay matched.
  for (int n : {0, -3}) {
    double a8[2] = {1.5, 2.5};
    float a4[2] = {3.5f, 4.5f};
    hc::mpSUMN_8(a8, n);
    hc::mpSUMN_4(a4, n);
    EXPECT_EQ(a8[0], 1.5);
    EXPECT_EQ(a8[1], 2.5);
    EXPECT_EQ(a4[0], 3.5f);
    EXPECT_EQ(a4[1], 4.5f);
  }
}

// Rank r's operands for the scalar forms: (r + 1, -2r, 0.5 + r % 2).
template <class T>
std::vector<T> operands(int r) {
  // Growing, falling and alternating values let the largest operands come from different ranks.
  // Rank 3 gives (4, -6, 1.5), and the integer kind truncates the last one to 1. Halves are exact
  // in binary, so the real sums carry no rounding.
  return {static_cast<T>(r + 1), static_cast<T>(-2 * r), static_cast<T>(0.5 + r % 2)};
}

enum class Op { Sum, Max, Min };
enum class Kind { R4, R8, I4 };

// The expected result of the first n operands reduced over all ranks.
template <class T>
std::vector<T> reduced(Op op, int n) {
  // Starting from rank 0's operands rather than zero gives Max and Min a valid start, and on one
  // rank it is already the answer. Sum on 4 ranks gives (10, -12, 4) for reals and (10, -12, 2)
  // for integers.
  std::vector<T> want = operands<T>(0);
  for (int r = 1; r < P(); ++r) {
    const std::vector<T> v = operands<T>(r);
    for (int k = 0; k < 3; ++k)
      want[k] = op == Op::Sum   ? want[k] + v[k]
                : op == Op::Max ? std::max(want[k], v[k])
                                : std::min(want[k], v[k]);
  }
  want.resize(n);
  return want;
}

TEST(MpScalarForms, EveryFormReducesEachOperand) {
  using i32 = std::int32_t;
  // Each lambda picks its operands from the vector of its kind and captures nothing, so it
  // converts to the plain function pointer. The ranks walk the table in the same order, which
  // keeps their collective calls matched.
  const struct {
    const char* name;
    Kind kind;
    Op op;
    int n;
    void (*run)(std::vector<float>&, std::vector<double>&, std::vector<i32>&);
  } cases[] = {
      {"mpSUM_4", Kind::R4, Op::Sum, 1, [](auto& f, auto&, auto&) { hc::mpSUM_4(f[0]); }},
      {"mpSUM2_4", Kind::R4, Op::Sum, 2, [](auto& f, auto&, auto&) { hc::mpSUM2_4(f[0], f[1]); }},
      {"mpSUM3_4", Kind::R4, Op::Sum, 3,
       [](auto& f, auto&, auto&) { hc::mpSUM3_4(f[0], f[1], f[2]); }},
      {"mpSUM_8", Kind::R8, Op::Sum, 1, [](auto&, auto& d, auto&) { hc::mpSUM_8(d[0]); }},
      {"mpSUM2_8", Kind::R8, Op::Sum, 2, [](auto&, auto& d, auto&) { hc::mpSUM2_8(d[0], d[1]); }},
      {"mpSUM3_8", Kind::R8, Op::Sum, 3,
       [](auto&, auto& d, auto&) { hc::mpSUM3_8(d[0], d[1], d[2]); }},
      {"mpSUM_I", Kind::I4, Op::Sum, 1, [](auto&, auto&, auto& i) { hc::mpSUM_I(i[0]); }},
      {"mpMAX_4", Kind::R4, Op::Max, 1, [](auto& f, auto&, auto&) { hc::mpMAX_4(f[0]); }},
      {"mpMIN_4", Kind::R4, Op::Min, 1, [](auto& f, auto&, auto&) { hc::mpMIN_4(f[0]); }},
      {"mpMAX_8", Kind::R8, Op::Max, 1, [](auto&, auto& d, auto&) { hc::mpMAX_8(d[0]); }},
      {"mpMIN_8", Kind::R8, Op::Min, 1, [](auto&, auto& d, auto&) { hc::mpMIN_8(d[0]); }},
      {"mpMAX2_8", Kind::R8, Op::Max, 2, [](auto&, auto& d, auto&) { hc::mpMAX2_8(d[0], d[1]); }},
      {"mpMAX3_8", Kind::R8, Op::Max, 3,
       [](auto&, auto& d, auto&) { hc::mpMAX3_8(d[0], d[1], d[2]); }},
      {"mpMAX_I", Kind::I4, Op::Max, 1, [](auto&, auto&, auto& i) { hc::mpMAX_I(i[0]); }},
      {"mpMIN_I", Kind::I4, Op::Min, 1, [](auto&, auto&, auto& i) { hc::mpMIN_I(i[0]); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reductions overwrite their operands, so each case starts from fresh local values.
    std::vector<float> f = operands<float>(me());
    std::vector<double> d = operands<double>(me());
    std::vector<i32> i = operands<i32>(me());
    c.run(f, d, i);
    // The form's own kind holds the results in its first n operands; nothing else changes.
    std::vector<float> wantF = operands<float>(me());
    std::vector<double> wantD = operands<double>(me());
    std::vector<i32> wantI = operands<i32>(me());
    if (c.kind == Kind::R4) {
      const std::vector<float> r = reduced<float>(c.op, c.n);
      std::copy(r.begin(), r.end(), wantF.begin());
    } else if (c.kind == Kind::I4) {
      const std::vector<i32> r = reduced<i32>(c.op, c.n);
      std::copy(r.begin(), r.end(), wantI.begin());
    } else {
      const std::vector<double> r = reduced<double>(c.op, c.n);
      std::copy(r.begin(), r.end(), wantD.begin());
    }
    EXPECT_EQ(f, wantF);
    EXPECT_EQ(d, wantD);
    EXPECT_EQ(i, wantI);
  }
}

// The two maxima sit on different ranks, so a reduction that picked one rank's whole pair would
// give (1, 5) or (3, 2) and fail.
TEST(MpMax2_8, ElementByElementOverTheRanks) {
  // Ranks alternate between (1, 5) and (3, 2); with both present the result is (3, 5).
  double a = me() % 2 ? 3 : 1;
  double b = me() % 2 ? 2 : 5;
  hc::mpMAX2_8(a, b);
  EXPECT_EQ(a, P() > 1 ? 3 : 1);
  EXPECT_EQ(b, 5);
}

}  // namespace
