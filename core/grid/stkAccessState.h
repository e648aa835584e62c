// The state of the module of core/grid/stkAccess.h, as the solver context holds it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/acKernel.h"
#include "core/case/acCaseState.h"
#include "core/case/acCoreState.h"
#include "core/equation/acModelState.h"
#include "core/grid/stkGridState.h"

namespace hc {

// ---- species mixture ------------------------------------------------------------------------

// The argument block of the property routines bound to Ext and Int variants.
struct MixPropArgs {
  float T0 = 0, P0 = 0, T = 0, P = 0;
  std::array<float, kMaxConc> Y{};
};

// ---- the CV of the debug traces
// -------------------------------------------------------------------

struct StkInfo {
  std::int32_t InfoIX = 0, InfoIY = 0, InfoIZ = 0;
  std::int32_t InfoUnit = 0;
};

}  // namespace hc
