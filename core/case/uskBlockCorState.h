// The state of the module of core/case/uskBlockCor.h, as the solver context holds it.
#pragma once

#include <string>
#include <vector>

#include "casefile/field.h"

namespace hc {

struct UskBlockCorState {
  // By PHI number (element iPHI - 1), NoPHI entries after the set-up: the block correction is
  // asked for that variable.
  std::vector<char> IsBlockCorr;
  bool IsAnyBlockCorr = false;
  // The names of the variables with the correction, for the listing (blank: none).
  std::string BlockCorrModelText;
  // The plane system over 1..NFZ (allocated while IsAnyBlockCorr): the plane diagonal, the
  // coefficients toward the next (iz + 1) and the previous (iz - 1) plane, the right-hand side
  // and the correction of each plane; the forward-sweep and the cyclic back-substitution
  // coefficients of its solver.
  cf::Array1<double> cap, capos, caneg, crp, cfcor;
  cf::Array1<double> calfa, cbeta, cgamma, cpp, cqq;
};

}  // namespace hc
