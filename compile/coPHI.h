// [PHI Variables]: the table of the solved and stored fields, the presets of the standard
// names, the compiled-case section [PHI VARIABLES] and the variables file <prefix>.kphi.
//
// The variables file is a little-endian byte stream without record markers:
//   "$B$KPI$3.01$"                                   12 bytes
//   total field records (NOPHI + saved user vars)    int32
//   NOPHI                                            int32
//   saved user variables                             int32
//   per PHI variable: name (16), PPoint, location    24 bytes each
//   per saved user variable: name (16), 0, location  24 bytes each
//   NOUSERSCAL, then one name (16) per user scalar
//   vector variables, then per vector: name (16) and three component numbers (int32)
// Location code: PHI variable Phase 2-4 -> 1, 5 -> 2, else 3; user variable phase 4 -> 1,
// 5 -> 2, else 3.
#pragma once

#include "compile/coContext.h"

namespace co {

// The statement handlers of the two passes.
void coPHIUsedStmt(CoContext& c);
void coPHIStmt(CoContext& c);
// The location code of a PHI variable's Phase and of a user variable's phase.
int coPHILocation(int phase);
int coUserVarLocation(int phase);

}  // namespace co
