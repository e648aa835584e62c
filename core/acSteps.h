// Steps of the start-up, the run and the finish that belong to solver modules not written yet
// (case sections, grid, fields, linear solvers, run control). Each is named as the driver calls
// it and does nothing yet; the module that does the work takes its entry over, so the driver's
// sequence stays as it is. The entry points of the models and of the user formulas are those
// of the core header (core/acCore.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/acContext.h"
#include "core/acSolvers.h"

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
void uskInitWorkArrays(HcContext& c);
void stkInitWorkArrays(HcContext& c);
void uskExchangePhi(HcContext& c, int iphi);
void stkExchangePhi(HcContext& c, int iphi);

// The run.
void acRunCase(HcContext& c);

// The finish.
void uskFreeGrid(HcContext& c);
void stkFreeGrid(HcContext& c);
void uskFreeWorkArrays(HcContext& c);
void stkFreeWorkArrays(HcContext& c);

}  // namespace hc
