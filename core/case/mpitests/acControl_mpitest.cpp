// The monitor CV on the structured split of 1, 2 and 4 processes: every CV of the block, the
// boundary CVs included, is kept by exactly one process and cleared on the others, so the
// monitor value summed over the processes is the owner's.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/case/acControl.h"
#include "core/testing/solvebox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

TEST(AcCheckMonitorPoint, OneOwnerPerCV) {
  // 10 x 4 x 1 CVs split along X over the processes.
  solvetest::Box b({10, 4, 1}, &mpitest::run(), {mpitest::run().NoProc, 1, 1});
  hc::AcSolveSeq& q = b.c.solve;
  for (std::int32_t ix = 1; ix <= 10; ++ix) {
    for (std::int32_t iy = 1; iy <= 4; ++iy) {
      q.IMonX = ix;
      q.IMonY = iy;
      q.IMonZ = 1;
      hc::acCheckMonitorPoint(b.c);
      const bool kept = q.IMonX == ix && q.IMonY == iy && q.IMonZ == 1;
      EXPECT_TRUE(kept || (q.IMonX == 0 && q.IMonY == 0 && q.IMonZ == 0)) << ix << "," << iy;
      std::int32_t owners = kept ? 1 : 0;
      hc::mpSUM_I(owners);
      EXPECT_EQ(owners, 1) << ix << "," << iy;
    }
  }
}

}  // namespace
