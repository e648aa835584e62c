// [PHI Variables]: the table of the solved and stored fields, the presets of the standard
// names, the compiled-case section [PHI VARIABLES] and the variables file <prefix>.kphi.
//
// The layout of the variables file is casefile/kphi.h's.
#pragma once

#include "compile/coContext.h"

namespace co {

// The statement handlers of the two passes.
void coPHIUsedStmt(CoContext& c);
void coPHIStmt(CoContext& c);

}  // namespace co
