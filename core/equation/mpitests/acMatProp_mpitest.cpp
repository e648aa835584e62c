// Material-property fills and the enthalpy mode on the test grids cut over the processes: each
// process fills the cells it holds (unstructured halo cells included) as the serial grid would,
// and the structured boundary conversion covers the boundary layers each sub-domain owns. (A
// stop ends MPI, so the stop of a missing property is tested serially.)
#include <gtest/gtest.h>

#include "core/testing/matprop.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace matprop;

constexpr Grid kGrids[] = {Grid::Stk, Grid::Usk};

TEST(MatPropParallel, ConstantAndBoundFills) {
  // The structured test block splits over 1, 2 and 4 ranks only.
  if (mpitest::run().NoProc == 3) GTEST_SKIP() << "no split of the block on 3 ranks";
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    checkConstantFill(g, mpitest::run());
    checkBoundFill(g, mpitest::run());
  }
}

TEST(MatPropParallel, EnthalpyGivesTheTemperature) {
  // The structured test block splits over 1, 2 and 4 ranks only.
  if (mpitest::run().NoProc == 3) GTEST_SKIP() << "no split of the block on 3 ranks";
  for (Grid g : kGrids) {
    SCOPED_TRACE(gridName(g));
    checkHG(g, mpitest::run());
  }
}

}  // namespace
