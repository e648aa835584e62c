// The momentum sources on the test block split over the ranks: the cylindrical terms of UGX,
// whose dUY/dy reaches the halo CVs by exchange, equal the serial block's on every face a rank
// solves; the periodic drive of DEV_MODE 2 acts on the ranks that hold the layer IZ = 1 and
// adds up to the serial total.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/equation/stkMomSrc.h"
#include "core/testing/stkmomsrcbox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using momsrctest::MomBox;
using i32 = std::int32_t;

MgStructSpec cylinder() {
  MgStructSpec sp;
  sp.calc = {6, 5, 3};
  sp.TypeMesh = 2;
  sp.origin = {1.0f, 0.0f, 0.0f};
  sp.width = {0.25f, 0.2f, 1.0f};
  sp.solid = {{4, 3, 2}, {4, 3, 2}};
  return sp;
}

TEST(StkMomSrcMpi, CylindricalTermsOfUGXMatchTheSerialBlock) {
  MomBox one(cylinder(), {"UGX", "UGY"}), par(cylinder(), {"UGX", "UGY"}, &mpitest::run());
  for (MomBox* b : {&one, &par}) {
    b->current(1);
    b->fill(b->c.stkWork.GamG, 0.3f);
    b->fill(b->c.marr.s.RhoG, 1.5f);
    b->field(1, [](double x, double y, double) { return 0.1 * x - y; });
    b->field(2, [](double x, double y, double z) { return std::sin(3 * y) * x + 0.2 * z; });
    stkMomSourcesUGX(b->c);
  }
  const StkGridState& s = par.s();
  const StkLES& L = par.c.les;
  int faces = 0;
  for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
    for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
      for (i32 ix = s.R[0].IUF; ix <= s.R[0].IUL; ++ix) {
        ++faces;
        const double ap = one.ap(ix, iy, iz), rp = one.rp(ix, iy, iz);
        ASSERT_NEAR(par.ap(ix, iy, iz), ap, 1e-13 * std::abs(ap)) << ix << "," << iy << "," << iz;
        ASSERT_NEAR(par.rp(ix, iy, iz), rp, 1e-13 * std::abs(rp)) << ix << "," << iy << "," << iz;
      }
  EXPECT_GT(faces, 0);
}

// Split in X and Y with one CV along Z: every rank holds the layer and drives its own CVs; split
// in Z with more CVs: only the lowest rank holds layer 1 (a boundary layer without flow) and
// no rank adds anything.
TEST(StkMomSrcMpi, PeriodicDriveOnTheRanksHoldingTheLayer) {
  struct Row {
    const char* name;
    std::array<i32, 3> calc;
    bool split;  // in Z
  };
  const Row rows[] = {{"one layer", {6, 5, 1}, false}, {"split in Z", {3, 3, 8}, true}};
  for (const Row& w : rows) {
    MgStructSpec sp;
    sp.calc = w.calc;
    sp.width = {0.5f, 0.25f, 2.0f};
    if (w.split)
      sp.NoSD = {1, 1, mpitest::run().NoProc};
    else
      sp.solid = {{4, 3, 1}, {4, 3, 1}};
    double totals[2] = {0, 0};
    MomBox one(sp, {"UGZ"}), par(sp, {"UGZ"}, &mpitest::run());
    MomBox* boxes[2] = {&one, &par};
    for (int k = 0; k < 2; ++k) {
      MomBox& b = *boxes[k];
      b.current(1);
      b.c.cas.Src.DEV_MODE = 2;
      b.c.cas.Src.DEV_DPDZ = 6.0f;
      stkMomSourcesUGZ(b.c);
      const StkGridState& s = b.s();
      for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
        for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
          for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) totals[k] += b.rp(ix, iy, iz);
    }
    mpSUM_8(totals[1]);
    double want = 0;
    if (!w.split)
      for (i32 iy = 2; iy <= 6; ++iy)
        for (i32 ix = 2; ix <= 7; ++ix)
          if (!(ix == 4 && iy == 3)) want += 6.0 * one.vol(ix, iy, 1);
    EXPECT_NEAR(totals[0], want, 1e-12 * want) << w.name;
    EXPECT_NEAR(totals[1], want, 1e-12 * want) << w.name;
  }
}

}  // namespace
