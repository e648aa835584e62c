// The nearest-cell search on the minigrid box cut over 1 to 4 ranks: 50 random points give on
// every rank the cell the serial search gives; on the unrefined box that is the cell holding the
// point, and a point nearest a boundary face gets that face's cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/base/acContext.h"
#include "core/grid/uskDebug.h"
#include "core/grid/uskGeom.h"
#include "core/minigrid/mgUnstruct.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using i32 = std::int32_t;

bool holds(const hc::UskGrid& g, i32 cell, const hc::UskVec3& p) {
  hc::UskVec3 lo{}, hi{};
  hc::uskCellBoundingBox(g, cell, lo, hi);
  for (std::size_t d = 0; d < 3; ++d)
    if (p[d] < lo[d] || p[d] > hi[d]) return false;
  return true;
}

TEST(UskFindNearestCellMpi, EveryRankFindsTheSerialCell) {
  const hc::NtRun& run = mpitest::run();
  for (const bool refine : {false, true}) {
    SCOPED_TRACE(refine ? "refined octant" : "unrefined");
    hc::MgUnstructSpec sp;
    sp.refine = refine;
    hc::HcContext serial, part;
    hc::mgUnstructBox(serial, sp);
    part.run = run;
    hc::mgUnstructBox(part, sp);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int k = 0; k < 50; ++k) {
      const hc::UskVec3 p{u(gen), u(gen), u(gen)};
      const i32 one = hc::uskFindNearestCell(serial, p);
      i32 got = hc::uskFindNearestCell(part, p);
      EXPECT_EQ(got, one) << k;
      // Every rank holds the same number.
      i32 low = got;
      hc::mpMIN_I(low);
      EXPECT_EQ(low, got) << k;
      if (!refine) {
        EXPECT_TRUE(holds(serial.ugrid.grid, one, p)) << k;
      }
    }
    // Just inside the bottom face of the cell at the low corner: that boundary face is nearest.
    const hc::UskVec3 p{0.1f, 0.1f, 0.001f};
    const i32 one = hc::uskFindNearestCell(serial, p);
    EXPECT_EQ(hc::uskFindNearestCell(part, p), one);
    EXPECT_TRUE(holds(serial.ugrid.grid, one, p));
  }
}

}  // namespace
