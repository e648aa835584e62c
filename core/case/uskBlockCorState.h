// The state of the module of core/case/uskBlockCor.h, as the solver context holds it.
#pragma once

#include <string>
#include <vector>

#include "les/stkATDMA.h"

namespace hc {

struct UskBlockCorState {
  // By PHI number (element iPHI - 1), NoPHI entries after the set-up: the block correction is
  // asked for that variable.
  std::vector<char> IsBlockCorr;
  bool IsAnyBlockCorr = false;
  // The names of the variables with the correction, for the listing (blank: none).
  std::string BlockCorrModelText;
  // The plane system over 1..NFZ (allocated while IsAnyBlockCorr), a line of planes: the plane
  // diagonal cap, the coefficients capos toward the next (iz + 1) and caneg toward the
  // previous (iz - 1) plane, the right-hand side crp and the correction cfcor of each plane,
  // with the coefficients of the line solver.
  StkATDMA planes;
};

}  // namespace hc
