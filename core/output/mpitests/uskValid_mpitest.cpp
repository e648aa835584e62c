// The validation mean of the unstructured grid on 1, 2 and 4 ranks: each process sums its own
// cells only, so the mean over the parts is the serial one. (The split VTK file:
// core/output/mpitests/uskResults_mpitest.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/output/acValid.h"
#include "core/testing/uskmeans.h"
#include "fmpich/testing/mpitest.h"

namespace {

using i32 = std::int32_t;
using usktest::Means;

TEST(AcValidMeanMpi, PartsGiveTheSerialMean) {
  Means serial;
  Means parts(mpitest::run());
  for (i32 k = 1; k <= 5; ++k) {
    hc::acValidMean(serial.c, k);
    hc::acValidMean(parts.c, k);
    const double s = serial.c.cas.PhiINFO(k).ValidValue;
    EXPECT_NEAR(parts.c.cas.PhiINFO(k).ValidValue, s, 1e-12 * s) << k;
  }
}

}  // namespace
