// The run: after start-up the driver hands over to acRunCase, which runs a prologue (variables
// solved once before the loop, the wall distance), then the steady sweep loop or the unsteady
// time loop, then the profiling report. One sweep's start, solve order and end are in
// core/run/acSweep.h; the profilers and checkpoints in core/base/acProf.h.
//
// Every process runs the loops in lock step: decisions that must agree (stop, poll cadence,
// stop command, convergence) are taken on process 0 and broadcast at fixed points; listing and
// console lines come from process 0 only.
//
// The loops call the work of the other modules directly, and the models through their run
// events (core/case/acModels.h). The steps a test scripts (the solves, the flux and property
// updates, the closures, the user event, the poll, the saves and the sweep report) go through one
// narrow interface, AcLoopSteps, whose own methods are the solver's.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/acProf.h"
#include "core/run/acRunState.h"

namespace hc {

struct HcContext;

// The run: prologue, steady or unsteady loop, profiling report.
void acRunCase(HcContext& c);

// Copies into the run state the settings the loops read from the modules that own them
// ([Solver] settings, field set-up, model arrays); the start-up calls it before acRunCase.
void acRunTakeSettings(HcContext& c);

// Registers the old time levels of the fields and property arrays that exist (acBeforeTime
// shifts them at each time step); acRunTakeSettings calls it.
void acRegisterTimeLevels(HcContext& c);

// Variables solved once before the loop, the wall distance, the profiling switches.
void acRunPrologue(HcContext& c);

// Iterates variable n alone until its error is within its tolerance (at most MaxBeforeSweep).
void acSolveBeforeSweep(HcContext& c, std::int32_t n);

// The steady sweep loop and its end-of-run steps.
void acRunSteady(HcContext& c);

// After each sweep of either loop, before anything of it is saved: a run that diverges stops
// as a NaN does. A field of a variable the sweep solves that holds a value acDivergedValue
// takes for divergence, or a value of the results header that is not a finite number, is
// Solver message 511 with the variable's (or the value's) name and "iSWEEP=" with the sweep;
// the collective error check follows, so no results are written over the last good ones.
void acCheckDivergence(HcContext& c);

// Whether a value of a field clipped to MinValue..MaxValue stands for divergence: a value that
// is not a finite number, or one of magnitude 1e20 or beyond on a side whose bound is that far
// out (the defaults, +-1e30, stand in for an overflow: a field of 1e26 has diverged long before
// it reaches them). A bound nearer zero limits a field by design: reaching it is no divergence.
bool acDivergedValue(double v, double MinValue, double MaxValue);

// After each sweep of either loop: sets IsNextSweep and StatusRES.
void acTestConvergence(HcContext& c);

// Process 0, listing open: the four residual and balance tables.
void acPrintResidualTable(HcContext& c);

// The unsteady time loop and its end-of-run steps.
void acRunUnsteady(HcContext& c);

// Start of a time step: old time levels, user event, turbulence delay, drive update.
void acBeforeTime(HcContext& c);

// Clears IsNextTime at the end of the time table or the run-time limit.
void acStepEndCheck(HcContext& c);

// The step (or run-end) report.
void acStepReport(HcContext& c);

// The flow properties before the first time step.
void acRunFlowPropInit(HcContext& c);

// The sweeps between stop-file polls: nint(TimeOutSweep / TimePerSweep) in single precision,
// at most 40, 1 when not above 0.
std::int32_t acPollCadence(float TimeOutSweep, float TimePerSweep);

}  // namespace hc
