// The time grid: the time zones of [Time Grid] (statements TZone(BegTime, EndTime, dTime,
// StepTimeRes, ModelChange)) written into [TIME GRID] of the compiled case.
#pragma once

#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/coReader.h"
#include "ftools/atCalc.h"

namespace co {

// Writes "[TIME GRID]"; in an unsteady case reads the zones of [Time Grid] of the K-file (not
// of the macro-sub files) and writes each zone's five lines with its number as index, in
// K-file order. Statements without a TZONE qualifier are passed over. Errors: 104 more than
// 256 zones, 105 a zone without exactly five values, 106 and the calculator's message for a
// value that does not evaluate (or whose fifth value is no integer).
void coReadTimeGrid(CoReader& rd, CoDiag& d, ft::CalcState& calc, const CoMainSet& m);

}  // namespace co
