// The solve sequence of one variable: assembly, residual bookkeeping, linear solve, user event,
// correction, bookkeeping after it; the stop test and iteration limit every linear solver
// asks for; and two end-of-sweep services (concentration sum, gas/structure temperature fill).
//
// The steps of the sequence that a test scripts (the assembly and the correction of either grid
// kind, the face mass fluxes the correction forms, the follow-ups of HG and TG) go through one
// narrow interface, AcSolveSteps, whose own methods are the solver's. A variable a model solves
// itself (the free surface) never reaches the sequence: the sweep hands it to the model's
// solver (core/case/acModels.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/case/acCore.h"
#include "core/equation/acSolvePHIState.h"
#include "core/equation/stkPair.h"

namespace hc {

struct HcContext;

void acSolvePHI(HcContext& c, std::int32_t iPHI);

// Mode 1 after the assembly, any other value after the correction.
void acCalcPHIResidual(HcContext& c, int mode);

// The statistics acCalcPHIResidual stores in a variable's record, copied from one record into
// another (the second temperature of a coupled solve), which is marked as solved.
void acCopyResidualStats(const TPhiInfo& from, TPhiInfo& to);

// Widens CurMinPHI and CurMaxPHI by the boundary-face values of the current variable
// (unstructured grid).
void uskBoundMinMax(HcContext& c);

// True when the linear solver may stop (strict comparisons; a NaN never converges).
bool acLESConverged(const HcContext& c, double maxRes, double totRes, double maxCor);

std::int32_t acGetPHIMaxIter(const HcContext& c);

void acSumConcCorr(HcContext& c);

void acCopyTGTS(HcContext& c);

}  // namespace hc
