// Sums and the list gather of a serial run: no MPI call (the program checks it after its last
// test), the sums change nothing and the gather returns its own count, or stops when even its
// own items exceed the room it is given.
#include "core/base/acGather.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;

TEST(AcSumAcrossProcs, SerialRunChangesNothing) {
  const NtRun serial;
  std::vector<double> d = {1.5, -2.0, 3.0};
  acSumAcrossProcs(serial, d.data(), 3);
  EXPECT_EQ(d, (std::vector<double>{1.5, -2.0, 3.0}));
  std::vector<float> f = {0.25f, 4.0f};
  acSumAcrossProcsR4(serial, f.data(), 2);
  acSumAcrossProcsR4(serial, f.data(), 0);
  EXPECT_EQ(f, (std::vector<float>{0.25f, 4.0f}));
}

TEST(AcGatherIntList, SerialRunReturnsItsOwnCount) {
  HcContext c;
  hctest::setup(c);
  std::vector<float> list = {1.0f, 2.0f, 3.0f, -1.0f};
  std::int32_t total = -1;
  acGatherIntList(c, list.data(), 4, 3, total);
  EXPECT_EQ(total, 3);
  EXPECT_EQ(list, (std::vector<float>{1.0f, 2.0f, 3.0f, -1.0f}));
  acGatherIntList(c, list.data(), 4, 0, total);
  EXPECT_EQ(total, 0);

  const hctest::Ended e = hctest::run([&] { acGatherIntList(c, list.data(), 2, 3, total); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", "C460", "capacity= 2", "count= 3"}));
}

}  // namespace
