// The face mass-flux record of an unstructured restart file on the minigrid box cut over 1, 2
// and 4 processes: the file has the same bytes whatever the cut (those of the whole grid's
// faces in global order), and a file written by any cut is read back into every local face,
// halo faces included.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/testing/uskfaceflux.h"
#include "fmpich/testing/mpitest.h"

namespace {

using usktest::FluxBox;

TEST(UskWriteFaceFlux, SameBytesForEveryCut) {
  FluxBox b(mpitest::run());
  const std::string file = b.d.root() + "flux.kcp";
  const std::vector<double> v = b.fluxes();
  b.open(hc::kLuResultsOut, file, true);
  hc::uskWriteFaceFlux(b.c, b.grid(), v, true);
  b.close(hc::kLuResultsOut);
  if (b.c.run.MyID == 0) {
    ASSERT_GT(b.grid().NoFaceXYZ, 100);
    EXPECT_EQ(usktest::fileBytes(file), usktest::binaryRecord(b.grid().NoFaceXYZ));
  }
}

// Both forms: the record the processes wrote, read back into fluxes cleared beforehand; then
// the record of the whole grid as a serial writer makes it.
TEST(UskReadFaceFlux, EveryLocalFaceTakesItsValue) {
  for (const bool isbin : {true, false}) {
    FluxBox b(mpitest::run());
    const std::string file = b.d.root() + "flux.kcp";
    b.open(hc::kLuResultsOut, file, isbin);
    hc::uskWriteFaceFlux(b.c, b.grid(), b.fluxes(), true);
    b.close(hc::kLuResultsOut);
    std::vector<double> got = b.fluxes(false);
    b.open(hc::kLuRestartIn, file, isbin);
    EXPECT_TRUE(hc::uskReadFaceFlux(b.c, b.grid(), got, true, file)) << isbin;
    b.close(hc::kLuRestartIn);
    EXPECT_EQ(got, b.fluxes()) << isbin;
  }
  FluxBox b(mpitest::run());
  const std::string file = b.d.root() + "whole.kcp";
  if (b.c.run.MyID == 0)
    std::ofstream(file, std::ios::binary) << usktest::binaryRecord(b.grid().NoFaceXYZ);
  std::vector<double> got = b.fluxes(false);
  b.open(hc::kLuRestartIn, file, true);
  EXPECT_TRUE(hc::uskReadFaceFlux(b.c, b.grid(), got, true, file));
  b.close(hc::kLuRestartIn);
  EXPECT_EQ(got, b.fluxes());
}

// A case without flow writes the integer 0 alone and restores nothing; a file whose record is
// 0 restores nothing either. The record is read with or without flow (the restart's end follows
// it).
TEST(UskFaceFlux, WithoutFlowOnlyZero) {
  FluxBox b(mpitest::run());
  const std::string file = b.d.root() + "noflow.kcp";
  b.open(hc::kLuResultsOut, file, true);
  hc::uskWriteFaceFlux(b.c, b.grid(), b.fluxes(), false);
  b.close(hc::kLuResultsOut);
  if (b.c.run.MyID == 0) {
    EXPECT_EQ(usktest::fileBytes(file), std::string(4, '\0'));
  }
  for (const bool flow : {false, true}) {
    std::vector<double> got = b.fluxes(false);
    b.open(hc::kLuRestartIn, file, true);
    EXPECT_FALSE(hc::uskReadFaceFlux(b.c, b.grid(), got, flow, file)) << flow;
    if (b.c.run.MyID == 0) {
      EXPECT_EQ(std::ftell(b.c.units[hc::kLuRestartIn].file.file()), 4L) << flow;
    }
    b.close(hc::kLuRestartIn);
    EXPECT_EQ(got, b.fluxes(false)) << flow;
  }
}

}  // namespace
