// Macro variables (the system macro file etc/system.k and the K-file's [Macro Variables]) and
// the macro-sub files etc/<name>.km listed in [Macro Sub].
#pragma once

#include "compile/coContext.h"

namespace co {

// Reads [Macro] and [Variables] of the install folder's etc/system.k.
void coReadSystemMacros(CoContext& c);
// Reads [Macro Variables] of the K-file and its macro-sub blocks.
void coReadMacroVars(CoContext& c);
// The statement handler of [Macro Variables].
void coMacroStmtHandler(CoContext& c);
// Reads the [Macro Sub] list from the K-file open in the slot and marks in the section
// directory which sections each listed file holds.
void coReadMacroSub(CoContext& c, int slot);

}  // namespace co
