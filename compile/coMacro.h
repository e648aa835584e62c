// Macro variables (the system macro file etc/system.k and the K-file's [Macro Variables]) and
// the macro-sub files etc/<name>.km listed in [Macro Sub].
#pragma once

#include "compile/coReader.h"
#include "ftools/atCalc.h"

namespace co {

// How many macro variables the system macro file and the K-file defined.
struct CoMacros {
  int nosysmacro = 0;  // macro variables after the system macro file
  int nokmacro = 0;    // macro variables after the K-file's [Macro Variables]
};

// Reads [Macro] and [Variables] of the install folder's etc/system.k.
void coReadSystemMacros(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoMacros& m);
// Reads [Macro Variables] of the K-file and its macro-sub blocks.
void coReadMacroVars(CoReader& rd, CoDiag& d, ft::CalcState& calc, CoMacros& m);
// The statement handler of [Macro Variables].
void coMacroStmtHandler(ft::CalcState& calc, CoDiag& d, const CoStmt& s);
// Reads the [Macro Sub] list from the K-file (rd.files[kfile]), reads each listed file and
// marks in the section directory which sections it holds.
void coReadMacroSub(CoReader& rd, CoDiag& d, int kfile);

}  // namespace co
