// The state of the module of core/equation/acMatProp.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/equation/acFieldsState.h"
#include "core/grid/stkAccessState.h"

namespace hc {

// The module's state: the argument record that routines bound to Ext and Int property values
// read (T0, P0, the cell's temperature and pressure relative to them, its species values). It
// holds the values of the cell evaluated last.
struct AcMatPropState {
  MixPropArgs acPropArgs;
};

}  // namespace hc
