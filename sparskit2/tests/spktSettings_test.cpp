// The settings shared by the two families that factorise with ILUT.
#include "sparskit2/spktSettings.h"

#include <gtest/gtest.h>

#include <climits>

#include "sparskit2/tests/testSupport.h"

namespace hc {
namespace {

TEST(SpktSettings, DefaultsAndCapacity) {
  const SpktSettings d = spktSettings(std::nullopt, std::nullopt, 100);
  EXPECT_EQ(d.mLFIL, 9);
  EXPECT_EQ(d.mDropTol, 1e-8);
  EXPECT_EQ(d.mIWK, 20 * 100 + 20);
  const SpktSettings g = spktSettings(3, 1e-3, 10);
  EXPECT_EQ(g.mLFIL, 3);
  EXPECT_EQ(g.mDropTol, 1e-3);
  EXPECT_EQ(g.mIWK, 22 * 4);
  EXPECT_EQ(spktSettings(0, 0.0, 0).mIWK, 2);
  // A product beyond the integer range saturates; a fill limit below -1 gives no capacity.
  EXPECT_EQ(spktIlutCapacity(1 << 30, 1000), INT_MAX);
  EXPECT_EQ(spktIlutCapacity(INT_MAX, INT_MAX), INT_MAX);
  EXPECT_EQ(spktIlutCapacity(10, -1), 0);
  EXPECT_EQ(spktIlutCapacity(10, -5), 0);
}

// The capacity holds every factorisation, whatever the fill limit and drop tolerance.
TEST(SpktSettings, CapacityHoldsTheFactors) {
  ft::RandomState rs;
  const test::Csr a = test::toCsr(test::randomDominant(40, rs));
  const test::Csr lap = test::toCsr(test::laplacian2d(7, 6));
  for (const test::Csr* m : {&a, &lap})
    for (const int lfil : {0, 1, 2, 5, 9, 50})
      for (const double droptol : {0.0, 1e-8, 1e-2})
        EXPECT_EQ(test::factorise(*m, lfil, droptol).code, 0) << lfil << " " << droptol;
}

}  // namespace
}  // namespace hc
