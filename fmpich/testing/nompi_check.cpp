// Linked into a serial test binary: after its last test it fails the run when anything in the
// binary initialised MPI, since a serial run of the solver makes no MPI call at all.
#include <gtest/gtest.h>
#include <mpi.h>

namespace {

class NoMpiCheck : public testing::Environment {
 public:
  void TearDown() override {
    int initialised = 0;
    int finalised = 0;
    MPI_Initialized(&initialised);
    MPI_Finalized(&finalised);
    EXPECT_FALSE(initialised || finalised) << "a serial test binary initialised MPI";
  }
};

testing::Environment* const noMpiCheck = testing::AddGlobalTestEnvironment(new NoMpiCheck);

}  // namespace
