// hypre starts after MPI and ends before it, as in a parallel run: the MPI test programs that
// call hypre include this header (the environment is registered once per program).
#pragma once

#include <HYPRE_utilities.h>
#include <gtest/gtest.h>

namespace hypretest {

class HypreRun : public testing::Environment {
 public:
  void SetUp() override { HYPRE_Init(); }
  void TearDown() override { HYPRE_Finalize(); }
};
[[maybe_unused]] inline const testing::Environment* const kHypreRun =
    testing::AddGlobalTestEnvironment(new HypreRun);

}  // namespace hypretest
