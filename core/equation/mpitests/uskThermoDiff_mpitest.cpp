// The Soret box of the unstructured line (core/testing/uskthermobox.h) cut into contiguous parts
// over the processes (CTest runs it on 1, 2, 3 and 4 ranks): the coefficient of the seam's
// neighbour comes over the halo, so every process's own cells end where the serial box's do.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/testing/uskthermobox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using hc::i32;

TEST(UskThermoBaroDiff, SoretBoxOnEveryRankCountIsTheSerialOne) {
  std::map<long, double> serial;
  {
    uskthermo::UskSoret s(2.0f, 40.0f);
    s.relax(40);
    for (i32 k = 1; k <= uskthermo::kN; ++k)
      serial[std::lround(s.x(k) * 1e6)] = s.c.fields.usF8(k, 2);
  }
  const hc::NtRun& run = mpitest::run();
  uskthermo::UskSoret p(2.0f, 40.0f, true, run.NoProc > 1 ? &run : nullptr);
  p.relax(40);
  const hc::UskGrid& g = p.b.grid();
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    const auto at = serial.find(std::lround(p.x(k) * 1e6));
    ASSERT_NE(at, serial.end()) << p.x(k);
    EXPECT_NEAR(p.c.fields.usF8(k, 2), at->second, 1e-9) << p.x(k);
  }
}

}  // namespace
