// What the GoogleTest main of the MPI tests offers the tests it runs.
//
// The main starts MPI through ntMpiInit before the first test and ends it through
// ntMpiFinalize after the last; only rank 0 prints, and a test that fails on any rank fails on
// every rank, with the other ranks' failure messages printed by rank 0.
#pragma once

#include "fmpich/ntMpich.h"

namespace mpitest {

// The run as ntMpiInit filled it, with IsParallel set.
const hc::NtRun& run();

}  // namespace mpitest
