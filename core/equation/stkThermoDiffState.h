// The state of the module of core/equation/stkThermoDiff.h, as the solver context holds it.
#pragma once

#include <cstdint>

#include "core/base/acKernel.h"

namespace hc {

// Which driving force the face routines apply: 1 thermodiffusion (TG), 2 barodiffusion (PF).
struct StkThermoDiffState {
  int Selector = 0;
};

}  // namespace hc
