// The run settings of the [Solver] section (sweep limits, run-time limit, default scheme, time
// scheme, default linear solver, pressure-correction reference cell), their listing, the listing
// of the time table, and the time-step control of a time-dependent run: the step from the time
// table, the Courant limit and the bounded change, and the weights of the three-level scheme.
//
// The current time is AcCurrent::Time and the step dt is AcTimeGrid::dTime; both are double, as
// is the previous step (AcRun::dTimeOld): a 32-bit time stops advancing once the step falls below
// its last bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "casefile/kid.h"
#include "core/case/acSolverSetState.h"

namespace hc {

struct HcContext;

// Every process: the defaults (the reference indices from the first calculated cell of the
// block, on the unstructured grid cell 1); process 0 reads [Solver] when the case has it, where
// FVESheme outside 1..9, TemporalSheme outside 1..2 and RhoFaceModel outside 1..2 are message 403
// with the .kid line; a collective check and the broadcast. Then a positive TimeSolution becomes
// seconds, LESSolver and every variable's solver name are upper-cased, variables with solver "*"
// take LESSolver and those with scheme 0 take FVESheme, and LESNames lists the distinct names.
void acReadSolver(HcContext& c);

// Process 0, listing open: the [Solver] settings as items of a section of width 40.
void acPrintSolverSection(HcContext& c);

// Process 0, listing open, time-dependent run: the time table, one line per interval.
void acPrintTimeTable(HcContext& c);

// Every process, before a time step: dt from the time table (kept when no interval holds t),
// then limited by the Courant number CriCourant (unless above 999): on the free-surface model's
// Courant numbers, or on the flow velocities over the own flow cells (the minimum over every
// process), within the bounded change MaxChangeDTime.
void acAdaptTimeStep(HcContext& c);

// The weights of the three-level scheme from dt and the previous step dt_old (the time loop's
// dTimeOld); without a previous step dt_old becomes dt and the weights are those of the first
// step.
void acSetTimeWeights(HcContext& c);

// The weights of a step without a previous one: those of the implicit scheme (1, 0, 1).
void acFirstStepTimeWeights(AcSolverSet& s);

// The smallest cell size / |velocity| over this process's own flow cells of the unstructured
// grid (1e20 without velocities); until the unstructured grid is built, 1e20.
double uskCourantMinRatio(HcContext& c);

}  // namespace hc
