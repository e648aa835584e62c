// The state of the structured solver's debug reports (core/equation/stkInfo.h), as the solver
// context holds it.
#pragma once

#include "core/grid/stkAccessState.h"

namespace hc {

struct StkInfoState {
  // The CV of the trace, as stkInfoSelectCell armed it for the last stage; whether the first
  // stage (the geometry block and the history file) is still to run.
  StkInfo info;
  bool IsFirstTrace = true;
};

}  // namespace hc
