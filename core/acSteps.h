// Steps of the start-up, the run and the finish that belong to solver modules not written yet
// (case reader, grid, fields, models, linear solvers, user formulas, run control). Each is
// named as the driver calls it and does nothing yet; the module that does the work takes its
// entry over, so the driver's sequence stays as it is.
#pragma once

#include <string_view>

#include "core/acContext.h"

namespace hc {

// Start-up, before the case is read.
void omInitModels(HcContext& c);
void acRegisterSolvers(HcContext& c);
void ctlInit(HcContext& c);
void acKidOpen(HcContext& c, std::string_view name);
void acVersionRecord(HcContext& c);
void ctlPrintMode(HcContext& c);
void omListingHook(UnitTable& units);

// The case.
void acReadMain(HcContext& c);
void acCompileMyForm(HcContext& c);
void acAllocCaseTables(HcContext& c);
void acReadCase(HcContext& c);
void omReadModels(HcContext& c);
void acKidClose(HcContext& c);
void acCheckCase(HcContext& c);
void acRunCheckpoint(HcContext& c, std::string_view name);

// The grid: structured (split or whole block) or unstructured.
void stkSplitDomain(HcContext& c);
void stkSetSerialRanges(HcContext& c);
void stkAllocGrid(HcContext& c);
void acOpenGridFile(HcContext& c);
void stkPReadGrid(HcContext& c);
void stkReadGrid(HcContext& c);
void acCloseGridFile(HcContext& c);
void uskLoadGrid(HcContext& c);

// Fields, solvers and the initial state.
void acCheckMonitorPoint(HcContext& c);
void acCheckSolvers(HcContext& c);
void acAllocFields(HcContext& c);
void omAfterGrid(HcContext& c);
void acBindPropFunctions(HcContext& c);
void acCheckCaseVariants(HcContext& c);
void uskInitWorkArrays(HcContext& c);
void stkInitWorkArrays(HcContext& c);
void acSetupSolvers(HcContext& c, int mode);
void acBindMyFormNames(HcContext& c);
void acInitState(HcContext& c);
void omInitFields(HcContext& c);
void acTurbInitFields(HcContext& c);
void uskExchangePhi(HcContext& c, int iphi);
void stkExchangePhi(HcContext& c, int iphi);
void acPrintSummary(HcContext& c);
void omPrintModels(HcContext& c);

// The run.
void acRunCase(HcContext& c);

// The finish.
void ctlWriteEnd(HcContext& c, int code);
void acFreeCaseData(HcContext& c);
void omFinishModels(HcContext& c);

}  // namespace hc
