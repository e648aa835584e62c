// The Soret box of core/minigrid/tests/stkthermobox.h split along its line over the ranks: the
// species solve runs on every rank and the box reaches the profile of the serial box, with its
// total mass, seams included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/testing/stkthermobox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace thermobox;

TEST(StkThermoBaroDiffMpi, SoretEquilibriumOnEverySplit) {
  const double Mc = 2.0, Mo = 40.0;
  Soret b(static_cast<float>(Mc), static_cast<float>(Mo), true, &mpitest::run());
  Soret serial(static_cast<float>(Mc), static_cast<float>(Mo));
  b.relax(40);
  serial.relax(40);
  // Each CV of the line from the rank that calculates it, summed over the ranks.
  std::vector<double> Y(kN, 0.0);
  const StkRange& r = b.c.stk.R[0];
  for (i32 ix = r.ISF; ix <= r.ISL; ++ix) Y[static_cast<std::size_t>(ix - 2)] = b.phi(2, ix, 1);
  for (double& y : Y) mpSUM_8(y);
  double mean = 0;
  for (i32 ix = 2; ix <= kN + 1; ++ix) {
    const double y = Y[static_cast<std::size_t>(ix - 2)];
    mean += y / kN;
    EXPECT_NEAR(y, serial.phi(2, ix, 1), 1e-9) << "CV " << ix;
  }
  EXPECT_NEAR(mean, 0.5, 1e-9);
  EXPECT_GT(Y.back() - Y.front(), 0.05);
}

}  // namespace
