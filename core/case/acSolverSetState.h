// The state of the module of core/case/acSolverSet.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "casefile/kid.h"

namespace hc {

struct AcSolverSet {
  // The settings in force: read by process 0, the same on every process. TimeSolution is in
  // seconds (not positive: no limit); LESSolver is upper-cased. The reference indices may be
  // set to 0 on the processes that do not hold the reference cell.
  cf::KidSolver Set;
  // The reference indices as read, for the listing.
  std::int32_t IxpfZERORead = 0, IypfZERORead = 0, IzpfZERORead = 0, IDCVpfZERORead = 0;
  // The distinct linear-solver names of the variables, in variable order (upper case, trimmed).
  std::vector<std::string> LESNames;
  // Settings of the linear solvers that their check reads from the special data; these are the
  // values until it does.
  float BetaFVES = 0.1f;
  bool IsStopOneIterLES = false;
  float CorrEpsStopLES = 1.0f;

  // Weights of the three-level time scheme: A of the last time level, B of the level before it
  // and AmB = A - B of the new level.
  float A = 1.0f, B = 0.0f, AmB = 1.0f;

  // The largest Courant numbers of the last free-surface step, over all cells and over the
  // interface cells (volume fraction between 0.001 and 0.999); the free-surface model sets them.
  double VofCourantAll = 0.0, VofCourantFS = 0.0;
};

}  // namespace hc
