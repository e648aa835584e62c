// The state of the module of core/case/acControl.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "casefile/kid.h"

namespace hc {

struct AcControl {
  // [Control] as read: TypeResWin and TypeMonWin 1..3, NoDialogSweep at least 1.
  cf::KidControl Set;
  // The special datum NoOutTime: time steps between the unsteady console lines (at least 1).
  std::int32_t NoOutTime = 1;
  // The rows of the last report: CurEps, the monitor value by TypeMonWin, and the balances
  // (the total first).
  std::vector<float> ResRow, MonRow, BalRow;
  // The sweep debug file has its header.
  bool IsDebugStarted = false;
};

}  // namespace hc
