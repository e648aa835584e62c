// The validation mean and the VTK writer of the unstructured grid on 1, 2 and 4 ranks: each
// process sums its own cells only, so the mean over the parts is the serial one; the VTK writer
// meets on every process and, until the whole-grid gathers exist, writes a file only serially.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/base/acBcast.h"
#include "core/output/acValid.h"
#include "core/output/uskVTK.h"
#include "core/testing/uskmeans.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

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

TEST(UskWriteVTKMpi, WrittenOnlySerially) {
  Means m(mpitest::run());
  kvtest::TempDir dir;
  const bool root = m.c.run.MyID == 0;
  // Process 0's folder: the other processes write nothing anyway.
  std::string folder = dir.root();
  hc::acBcastString(m.c.run, folder);
  const std::string file = folder + "box.vtk";
  const bool written = hc::uskWriteVTK(m.c, file, true);
  EXPECT_EQ(written, !root || !m.c.run.IsParallel);
  if (root) {
    EXPECT_EQ(std::filesystem::exists(file), !m.c.run.IsParallel);
  }
}

}  // namespace
