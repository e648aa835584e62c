// The process grids and the test block that the MPI tests of the structured solvers share.
#pragma once

#include <string>
#include <vector>

#include "fmpich/testing/mpitest.h"
#include "les/tests/stkPoisson.h"

namespace splitcases {

using lestest::A3;

inline int P() {
  return mpitest::run().NoProc;
}

// The pipes along X, Y and Z, and on four ranks two grids of 2 x 2.
inline std::vector<A3> processGrids() {
  if (P() == 1) return {{1, 1, 1}};
  std::vector<A3> grids{{P(), 1, 1}, {1, P(), 1}, {1, 1, P()}};
  if (P() == 4) grids.insert(grids.end(), {{2, 2, 1}, {1, 2, 2}});
  return grids;
}

inline std::string name(const A3& g) {
  return std::to_string(g[0]) + "x" + std::to_string(g[1]) + "x" + std::to_string(g[2]);
}

// The block of 8 x 7 x 6 calculated CVs with fixed CVs on both sides of the planes where 2 or
// 4 parts split X and Y. A cyclic direction is never split (as the start-up requires): the
// cyclic one is the last direction the process grid leaves whole.
inline lestest::Problem block(const A3& g, bool cyclic) {
  lestest::Problem p = lestest::problem({10, 9, 8});
  p.fixed = {{{5, 5, 4}, 1.2}, {{6, 3, 6}, -0.5}, {{3, 6, 5}, 0.8}, {{8, 4, 3}, 0.3}};
  if (cyclic)
    for (int d = 2; d >= 0; --d)
      if (g[d] == 1) {
        p.cyclic[d] = true;
        break;
      }
  return p;
}

}  // namespace splitcases
