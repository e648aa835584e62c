// The driver's side of the structured split in a serial run: the neighbours it hands to the
// split, and the release of the exchange buffers at the end.
#include "core/base/acParall.h"

#include <gtest/gtest.h>

#include <string>

#include "parall/tests/stkTestGrid.h"

namespace {

using namespace hc;

// Every two- and three-dimensional process grid of up to 4 parts per direction, every process:
// the topology built on the driver's process-grid arithmetic is the one the split's own tests
// expect (positions X fastest, neighbours -1 beyond an edge, diagonals in their slots).
TEST(AcSplitNeighbours, GiveTheTopologyOfTheProcessGridArithmetic) {
  const StkNeighbourService driver = acSplitNeighbours();
  for (int nx = 1; nx <= 4; ++nx)
    for (int ny = 1; ny <= 4; ++ny)
      for (int nz = 1; nz <= 4; ++nz) {
        if ((nx > 1) + (ny > 1) + (nz > 1) < 2) continue;  // pipes ask MPI
        for (int id = 0; id < nx * ny * nz; ++id) {
          SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(ny) + "x" + std::to_string(nz) +
                       " process " + std::to_string(id));
          StkSplit a, b;
          a.NoSD = b.NoSD = {nx, ny, nz};
          const NtRun run = stktest::run(nx * ny * nz, id);
          stkSetupTopology(a, run, driver, nullptr);
          stkSetupTopology(b, run, stktest::kPure, nullptr);
          EXPECT_EQ((std::array{a.IxSD, a.IySD, a.IzSD}), (std::array{b.IxSD, b.IySD, b.IzSD}));
          EXPECT_EQ((std::array{a.W_Side.LinkID, a.E_Side.LinkID, a.S_Side.LinkID, a.N_Side.LinkID,
                                a.L_Side.LinkID, a.H_Side.LinkID}),
                    (std::array{b.W_Side.LinkID, b.E_Side.LinkID, b.S_Side.LinkID, b.N_Side.LinkID,
                                b.L_Side.LinkID, b.H_Side.LinkID}));
          for (int k = 0; k < 20; ++k)
            EXPECT_EQ(a.BI_DIAG[k].LinkID, b.BI_DIAG[k].LinkID) << "slot " << k + 1;
        }
      }
}

TEST(AcParall, ReleasesTheExchangeBuffersOfASerialRun) {
  StkSplit s;
  s.NoSD = {2, 2, 1};
  ASSERT_EQ(stkSplitDomain(s, stktest::run(4, 0), {10, 10, 3}, {false, false, false},
                           stktest::kPure, nullptr),
            "");
  ASSERT_FALSE(s.sendbuf8.empty() || s.recvbuf8_diag.empty());
  acParall(NtRun{}, s);
  EXPECT_EQ(s.sendbuf8.capacity() + s.recvbuf8_diag.capacity() + s.isendbuf.capacity(), 0u);
}

}  // namespace
