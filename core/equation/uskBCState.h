// The state of the module of core/equation/uskBC.h, as the solver context holds it.
#pragma once

#include <cstdint>

namespace hc {

// The boundary patch being applied (its number is the walks' argument): the condition of the
// current variable on it, the PF condition whose mass rate the variable is carried by (0: none),
// the VOF condition, whether the wall functions (the wall model) give the wall's conductance,
// and the species column of the current variable (0: not a species). The constants of the
// variants are those of the sources (UskSrcState).
struct UskBCState {
  std::int32_t bc = 0, pairPF = 0, vofBC = 0;
  bool wallFn = false;
  std::int32_t species = 0;
};

}  // namespace hc
