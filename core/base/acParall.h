// Start and end of MPI for the solver, the neighbours the structured split takes from the
// driver, and the flush of the flushed-on-request unit.
#pragma once

#include "core/base/acIO.h"
#include "fmpich/ntMpich.h"
#include "parall/stkSplit.h"

namespace hc {

// Starts MPI and fills NoProc, MyID and the rank text, then starts hypre; returns the MPI code
// (0 on success).
int acParallInit(NtRun& r);
// Ends the parallel part of a run: releases the exchange buffers of the structured split and,
// in a parallel run, finalises hypre and then MPI.
void acParall(const NtRun& r, StkSplit& split);
// The neighbours of the structured split (stkSplitDomain): the pipes from MPI's Cartesian
// topology, the two- and three-dimensional process grids from acProcNeighbours2D and
// acProcNeighbours3D.
StkNeighbourService acSplitNeighbours();
// Flushes the file of logical unit L when it is open and its access kind is 3.
void acFlushUnit(UnitTable& t, int L);

}  // namespace hc
