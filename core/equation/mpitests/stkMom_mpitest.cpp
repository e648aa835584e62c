// The momentum equations on the test block split over the ranks: every node a rank solves gets
// the coefficients of the serial block, and a NaN right-hand side on one rank stops every rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/equation/stkMom.h"
#include "core/testing/stkmombox.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using momtest::MomBox;
using stkitertest::splitSpec;
using i32 = std::int32_t;

// Smooth fields and fluxes of the block's global indices, so every rank's halo holds what the
// serial block holds there.
void flow(MomBox& b, i32 scheme) {
  b.fill(1, [](i32 ix, i32 iy, i32 iz) { return std::sin(0.7 * ix) + 0.2 * iy * iz; });
  b.fill(2, [](i32 ix, i32 iy, i32 iz) { return std::cos(0.5 * iy) - 0.1 * ix + 0.3 * iz; });
  b.fill(3, [](i32 ix, i32 iy, i32 iz) { return 0.05 * ix * iy - std::sin(0.9 * iz); });
  b.flux(1, [](i32 ix, i32 iy, i32) { return 0.3 + 0.1 * std::sin(ix + iy); });
  b.flux(2, [](i32 ix, i32, i32 iz) { return -0.2 + 0.05 * ix * iz; });
  b.flux(3, [](i32, i32 iy, i32 iz) { return 0.1 * std::cos(iy - iz); });
  for (i32 k = 1; k <= 3; ++k) b.var(k).FVESheme = scheme;
}

void assemble(MomBox& b, i32 k) {
  b.arm(k);
  b.c.stkAsm.steps->stkAssembleMom(b.c, axisOf(k - 1));
}

// Every coefficient of the nodes this rank solves against the serial block: the count of
// those that differ and the first of them (no early return, so every rank reaches the same
// collective calls). The schemes without gradients: the cross derivatives take their one-sided
// form at the ends of a sub-domain's range, so the gradient-based schemes differ there by
// design of the gradients, not of the faces.
struct Diff {
  int count = 0;
  std::string first;
  void check(double a, double s, const std::string& what) {
    if (std::abs(a - s) <= 1e-12 * (1.0 + std::abs(s))) return;
    if (count++ == 0) first = what + ": " + std::to_string(a) + " vs " + std::to_string(s);
  }
};

TEST(StkMomMpi, SplitAssemblyMatchesTheSerialBlock) {
  Diff diff;
  for (const i32 scheme : {1, 2}) {
    MomBox one(splitSpec(), 0.3f), par(splitSpec(), 0.3f, &mpitest::run());
    flow(one, scheme);
    flow(par, scheme);
    for (i32 k = 1; k <= 3; ++k) {
      assemble(one, k);
      assemble(par, k);
      const StkLES& a = par.c.les;
      const StkLES& s = one.c.les;
      const std::array<const StkArray3<double>*, 8> pa{&a.Ap, &a.Rp, &a.Aw, &a.Ae,
                                                       &a.As, &a.An, &a.Al, &a.Ah};
      const std::array<const StkArray3<double>*, 8> ps{&s.Ap, &s.Rp, &s.Aw, &s.Ae,
                                                       &s.As, &s.An, &s.Al, &s.Ah};
      for (i32 iz = a.SolveF[2]; iz <= a.SolveL[2]; ++iz)
        for (i32 iy = a.SolveF[1]; iy <= a.SolveL[1]; ++iy)
          for (i32 ix = a.SolveF[0]; ix <= a.SolveL[0]; ++ix)
            for (std::size_t v = 0; v < pa.size(); ++v)
              diff.check((*pa[v])(ix, iy, iz), (*ps[v])(ix, iy, iz),
                         "scheme " + std::to_string(scheme) + " component " + std::to_string(k) +
                             " array " + std::to_string(v) + " at " + std::to_string(ix) + "," +
                             std::to_string(iy) + "," + std::to_string(iz));
    }
  }
  EXPECT_EQ(diff.count, 0) << diff.first;
}

// The velocity-correction coefficient of a node reaches the halos of the ranks beside it.
TEST(StkMomMpi, VelocityCoefficientReachesTheHalo) {
  MomBox b(splitSpec(), 1.0f, &mpitest::run());
  b.arm(1);
  const StkGridState& s = b.c.stk;
  cf::Array3<double>& ApUGX = b.c.stkWork.dir[0].ApUG;
  stkitertest::fillHeld(b.c.les.Ap, s, [](i32 ix, i32 iy, i32 iz) { return 1.0 + ix + iy + iz; });
  stkitertest::fillHeld(ApUGX, s, [](i32, i32, i32) { return 6.0; });
  stkMomCoefResX(b.c);
  const StkRange* R = s.R.data();
  for (i32 iz = R[2].IPF; iz <= R[2].IPL; ++iz)
    for (i32 iy = R[1].IPF; iy <= R[1].IPL; ++iy)
      for (i32 ix = std::max(R[0].IPF, 3); ix <= R[0].IPL; ++ix) {
        const bool live = (s.mapcv(ix, iy, iz) & kMapFlowNb[0]) != 0;
        ASSERT_DOUBLE_EQ(ApUGX(ix, iy, iz), live ? 6.0 / (1.0 + ix + iy + iz) : 0.0)
            << ix << "," << iy << "," << iz;
      }
}

TEST(StkMomMpi, NaNResidualStopsEveryRank) {
  MgStructSpec spec;
  spec.calc = {6, 4, 2};
  MomBox b(spec, 1.0f, &mpitest::run());
  b.arm(1);
  b.c.loop.iSweep = 12;
  const StkLES& L = b.c.les;
  const bool mine = 5 >= L.SolveF[0] && 5 <= L.SolveL[0] && 3 >= L.SolveF[1] && 3 <= L.SolveL[1] &&
                    2 >= L.SolveF[2] && 2 <= L.SolveL[2];
  if (mine) b.c.les.Rp(5, 3, 2) = std::numeric_limits<double>::quiet_NaN();
  const int code = stoptest::stopCode(b.c, [&] { stkMomCoefResX(b.c); });
  stoptest::expectErrorStop(code, b.c,
                            {" RP NAN detected! PHI=UGX", "iSWEEP= 12", "ix,iy,iz= 5 3 2"});
}

}  // namespace
