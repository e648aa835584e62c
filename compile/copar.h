// [Parall]: the domain split settings of parallel runs, written as [PARALL].
#pragma once

#include "compile/coContext.h"

namespace co {

// Reads [Parall] (macro-sub blocks, then the K-file) and writes [PARALL] to the compiled case.
void coReadParall(CoContext& c);
// The statement handler of [Parall].
void coParallStmt(CoContext& c);

}  // namespace co
