// The face mass-flux record read by a serial run: a record whose face count is not the grid's
// is a restart file of another grid (message 60 naming the count of each), and nothing is
// stored.
#include "core/testing/uskfaceflux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using usktest::FluxBox;

TEST(UskReadFaceFlux, OtherFaceCountIsMessage60) {
  FluxBox b(hc::NtRun{});
  const std::int32_t n = b.grid().NoFaceXYZ;
  const std::string file = b.d.root() + "other.kcp";
  std::ofstream(file, std::ios::binary) << usktest::binaryRecord(n - 2);
  std::vector<double> got = b.fluxes(false);
  b.open(hc::kLuRestartIn, file, true);
  const hctest::Ended e =
      hctest::run([&] { hc::uskReadFaceFlux(b.c, b.grid(), got, true, "other.kcp"); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", "C60", "other.kcp",
                                                 "Field: NoFaceXYZ: " + std::to_string(n - 2) +
                                                     " & " + std::to_string(n)}));
  EXPECT_EQ(got, b.fluxes(false));
}

}  // namespace
