// Start and end of MPI for the solver, and the flush of the flushed-on-request unit.
#pragma once

#include "core/acIO.h"
#include "fmpich/ntMpich.h"

namespace hc {

// Starts MPI and fills NoProc, MyID and the rank text; returns the MPI code (0 on success).
int acParallInit(NtRun& r);
// Ends the parallel part of a run: finalises MPI in a parallel run; nothing in a serial run.
void acParall(const NtRun& r);
// Flushes the file of logical unit L when it is open and its access kind is 3.
void acFlushUnit(UnitTable& t, int L);

}  // namespace hc
