// The structured boundary loops and conditions on the test block split over the ranks: open
// faces only at the domain edges a rank touches, a mapped condition that gives every own CV
// the serial block's terms, and an error on one rank that stops every rank.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/testing/stkbcbox.h"
#include "core/testing/stkiterbox.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using bctest::BCBox;
using bctest::PatchSpec;
using stkitertest::calculates;
using i32 = std::int32_t;

MgStructSpec box() {
  MgStructSpec sp;
  sp.calc = {6, 5, 4};
  sp.width = {0.5f, 0.25f, 1.0f};
  return sp;
}

// Every open face visited lies on the domain's outer boundary; the own CVs' faces add up to
// the serial count.
TEST(StkBCMpi, OpenFacesOnlyAtDomainEdges) {
  BCBox b(box(), {"T"}, {}, &mpitest::run());
  b.var(1).Phase = 4;
  b.current(1);
  const StkGridState& s = b.s();
  const i32 n[3] = {8, 7, 6};
  i32 count[6] = {};
  stkForEachOpenBoundaryFace(b.c, 0,
                             [&](const BcPos& q, i32, double, float, i32 dix, i32 diy, i32 diz) {
                               const i32 dir[3] = {dix, diy, diz};
                               const int a = dix != 0 ? 0 : diy != 0 ? 1 : 2;
                               EXPECT_EQ(q.cv.index(axisOf(a)), dir[a] > 0 ? n[a] - 1 : 2);
                               if (calculates(s, q.cv.ix, q.cv.iy, q.cv.iz))
                                 ++count[2 * a + (dir[a] > 0)];
                             });
  for (i32& k : count) mpSUM_I(k);
  EXPECT_EQ(std::vector<i32>(count, count + 6), (std::vector<i32>{20, 20, 24, 24, 30, 30}));
}

// A fixed value on a mapped patch across the split: the terms and the outer values of every
// own CV equal those of the serial block.
TEST(StkBCMpi, MappedConditionMatchesTheSerialBlock) {
  std::vector<std::int16_t> map;
  for (i32 iz = 2; iz <= 5; ++iz)
    for (i32 ix = 2; ix <= 7; ++ix) map.push_back((ix + iz) % 3 == 0 ? 0 : 0x04);
  const std::vector<PatchSpec> patches = {{"SOUTH", 4, {2, 7, 2, 2, 2, 5}, 0, map},
                                          {"EAST", 4, {7, 7, 2, 6, 2, 5}, 0x02, {}}};
  BCBox one(box(), {"T"}, patches), par(box(), {"T"}, patches, &mpitest::run());
  for (BCBox* b : {&one, &par}) {
    b->var(1).Phase = 4;
    b->conditions({{1, 1, -1e30f, 10.0f}, {2, 1, 2.0f, -3.0f}});
    b->current(1);
    const StkGridState& s = b->s();
    for (i32 iz = s.R[2].IDF; iz <= s.R[2].IDL; ++iz)
      for (i32 iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
        for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) {
          b->phi(1, ix, iy, iz) = std::sin(ix + 2.0 * iy) + iz;
          b->c.stkWork.GamG(ix, iy, iz) = static_cast<float>(1 + ix * 0.1);
        }
    stkApplyBoundaryConds(b->c);
  }
  const StkGridState& s = par.s();
  i32 terms = 0;
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        ASSERT_EQ(par.c.les.Ap(ix, iy, iz), one.c.les.Ap(ix, iy, iz)) << ix << iy << iz;
        ASSERT_EQ(par.c.les.Rp(ix, iy, iz), one.c.les.Rp(ix, iy, iz)) << ix << iy << iz;
        if (par.c.les.Ap(ix, iy, iz) != 0) ++terms;
        if (iy == 2) {
          ASSERT_EQ(par.phi(1, ix, 1, iz), one.phi(1, ix, 1, iz)) << ix << iz;
        }
        if (ix == 7) {
          ASSERT_EQ(par.phi(1, 8, iy, iz), one.phi(1, 8, iy, iz)) << iy << iz;
        }
      }
  mpSUM_I(terms);
  EXPECT_EQ(terms, 16 + 20 - 2);  // the mapped south faces, the east faces, two CVs have both
}

// BYMASS on the temperature is refused on the rank that has the patch; every rank stops, also
// those without it.
TEST(StkBCMpi, ErrorOnOneRankStopsEveryRank) {
  MgStructSpec sp = box();
  sp.NoSD = {mpitest::run().NoProc, 1, 1};
  BCBox b(sp, {"TG"}, {{"WEST", 4, {2, 2, 2, 6, 2, 5}, 0x01, {}}}, &mpitest::run());
  b.var(1).Phase = 4;
  b.conditions({{1, 1, -6e30f, 1.0f}});
  b.current(1);
  const int code = stoptest::stopCode(b.c, [&] { stkApplyBoundaryConds(b.c); });
  stoptest::expectErrorStop(code, b.c, {"C118", "TG"});
}

}  // namespace
