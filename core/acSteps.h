// Steps of the start-up, the run and the finish that the driver calls by name from modules
// without a header of their own (case sections, grid, work arrays, the run). The steps of the
// unstructured grid still to be written are hooks of the models (core/acModels.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/acContext.h"
#include "core/acProf.h"
#include "core/acRun.h"
#include "core/acSolvers.h"
#include "core/stkGrid.h"

namespace hc {

// The case: the readers of the case sections, in the order acReadCase calls them.
// Clears the statistics of the pressure-correction solves (iterations, first and last
// residual of each stage).
void acClearPressStageStat(HcContext& c);
void acRunCheckpoint(HcContext& c, std::string_view name);

// The grid: structured (split or whole block) or unstructured (stops: not built yet).
void stkSetSerialRanges(HcContext& c);
void stkAllocGrid(HcContext& c);
void stkPReadGrid(HcContext& c);
void stkReadGrid(HcContext& c);
void uskLoadGrid(HcContext& c);

// Fields, solvers and the initial state.
void stkInitWorkArrays(HcContext& c);

// The run.
void acRunCase(HcContext& c);

// The finish.
void stkFreeGrid(HcContext& c);
void stkFreeWorkArrays(HcContext& c);

}  // namespace hc
