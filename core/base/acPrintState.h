// The state of the module of core/base/acPrint.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parall/stkExchange.h"

namespace hc {

// Printer state (process 0).
struct AcPrint {
  std::int32_t ItemNo = 0;          // the last item printed; a header resets it
  std::int32_t ItemLabelWidth = 0;  // width of an item's dotted label; set by every header
};

}  // namespace hc
