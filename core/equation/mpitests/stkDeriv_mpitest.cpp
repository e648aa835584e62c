// The derivatives at a CV on the test block split over the ranks: at every CV a
// process calculates, each derivative of every family equals the serial block's exactly, and
// so does the gradient field of each velocity component (the cross derivatives among them),
// halos included. A seam reads the neighbour's values from the halo; only the true block
// edges and the walls are one-sided.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/equation/stkDeriv.h"
#include "core/grid/stkIter.h"
#include "core/testing/stkiterbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using stkitertest::Block;
using stkitertest::splitSpec;
using i32 = std::int32_t;

constexpr i32 kIUGX = 1, kIUGY = 2, kIUGZ = 3, kIScalar = 4;

// Fields whose one-sided differences differ from the central ones, one per variable.
double value(i32 k, double x, double y, double z) {
  switch (k) {
    case kIUGX:
      return x * x * y + std::sin(z) - 3.0 * y * y;
    case kIUGY:
      return std::cos(x) * z - x * y * y;
    case kIUGZ:
      return x * y * z + 2.0 * z * z;
    default:
      return std::exp(0.3 * x) * (y + 1.0) - z * z * x;
  }
}

// The block with the three velocity components and a scalar.
struct VelocityBlock : Block {
  explicit VelocityBlock(const NtRun* run) : Block(splitSpec(), run, 4) {
    AcPhiIndex& idx = c.cas.PhiIdx;
    idx.IUGX = kIUGX;
    idx.IUGY = kIUGY;
    idx.IUGZ = kIUGZ;
    for (i32 k = 1; k <= 4; ++k)
      Block::field(k, [k](double x, double y, double z) { return value(k, x, y, z); });
    const StkGridState& s = c.stk;
    r4 = cf::Array3<float>({s.R[0].IDF, s.R[1].IDF, s.R[2].IDF},
                           {s.R[0].IDL, s.R[1].IDL, s.R[2].IDL}, 0.0f);
    const StkArray3<double> v = c.views.F8.column(kIScalar);
    stkitertest::fillHeld(
        r4, s, [&](i32 ix, i32 iy, i32 iz) { return static_cast<float>(v(ix, iy, iz)); });
  }
  cf::Array3<float> r4;  // the scalar as a 32-bit array
};

// Every derivative of the families at CV (ix, iy, iz).
std::array<double, 24> derivatives(VelocityBlock& b, i32 ix, i32 iy, i32 iz) {
  const StkGridState& s = b.c.stk;
  const StkArray4<double>& F8 = b.c.views.F8;
  const AcPhiIndex& idx = b.c.cas.PhiIdx;
  const CvPos c = stkCvPos(s, ix, iy, iz);
  return {stkCurGradXArrayR8(s, F8, c, kIScalar),
          stkCurGradYArrayR8(s, F8, c, kIScalar),
          stkCurGradZArrayR8(s, F8, c, kIScalar),
          stkCurGradX(s, F8, c, kIScalar),
          stkCurGradY(s, F8, c, kIScalar),
          stkCurGradZ(s, F8, c, kIScalar),
          stkCurGradX(s, F8, c, kIUGY, 2.0f),
          stkCurGradY(s, F8, c, kIUGZ, 2.0f),
          stkCurGradZ(s, F8, c, kIUGX, 2.0f),
          stkCurDUxDx(s, F8, idx, c),
          stkCurDUyDy(s, F8, idx, c),
          stkCurDUzDz(s, F8, idx, c),
          stkCurEdgeGradX(s, F8, idx, c),
          stkCurEdgeGradY(s, F8, idx, c),
          stkCurEdgeGradZ(s, F8, idx, c),
          stkCurDUyDx(s, F8, idx, c),
          stkCurDUzDx(s, F8, idx, c),
          stkCurDUxDy(s, F8, idx, c),
          stkCurDUzDy(s, F8, idx, c),
          stkCurDUxDz(s, F8, idx, c),
          stkCurDUyDz(s, F8, idx, c),
          stkCurGradXArrayR4(s, c, b.r4),
          stkCurGradYArrayR4(s, c, b.r4),
          stkCurGradZArrayR4(s, c, b.r4)};
}

TEST(StkDerivMpi, EveryDerivativeAtACalculatedCVIsTheSerialOne) {
  VelocityBlock one(nullptr), par(&mpitest::run());
  const StkGridState& s = par.s();
  int cvs = 0;
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        const std::array<double, 24> want = derivatives(one, ix, iy, iz),
                                     got = derivatives(par, ix, iy, iz);
        for (std::size_t k = 0; k < want.size(); ++k)
          ASSERT_EQ(got[k], want[k])
              << "derivative " << k << " at " << ix << "," << iy << "," << iz;
        ++cvs;
      }
  EXPECT_GT(cvs, 0);
}

TEST(StkDerivMpi, VelocityGradientFieldsAreTheSerialOnes) {
  VelocityBlock one(nullptr), par(&mpitest::run());
  const StkGridState& s = par.s();
  for (i32 iphi : {kIUGX, kIUGY, kIUGZ}) {
    for (VelocityBlock* b : {&one, &par}) stkCalcGradField(b->c, iphi);
    const std::array<const cf::Array3<double>*, 3> a{&par.c.marr.s.Grad_X, &par.c.marr.s.Grad_Y,
                                                     &par.c.marr.s.Grad_Z};
    const std::array<const cf::Array3<double>*, 3> b{&one.c.marr.s.Grad_X, &one.c.marr.s.Grad_Y,
                                                     &one.c.marr.s.Grad_Z};
    for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
      for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
        for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix)
          for (int d = 0; d < 3; ++d)
            ASSERT_EQ((*a[d])(ix, iy, iz), (*b[d])(ix, iy, iz))
                << "variable " << iphi << " direction " << d << " at " << ix << "," << iy << ","
                << iz;
  }
}

}  // namespace
