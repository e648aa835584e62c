// Steps of the start-up, the run and the finish that belong to solver modules not written yet
// (case sections, grid, fields, models, linear solvers, user formulas, run control). Each is
// named as the driver calls it and does nothing yet; the module that does the work takes its
// entry over, so the driver's sequence stays as it is.
#pragma once

#include <string_view>

#include "core/acContext.h"

namespace hc {

// Start-up, before the case is read.
void omInitModels(HcContext& c);
void acRegisterSolvers(HcContext& c);
void omListingHook(UnitTable& units);

// The case: the special data (read with [Main]) and the readers of the case sections, in
// the order acReadCase calls them.
void acReadSpeData(HcContext& c);
void acReadPHIVariables(HcContext& c);
void acReadUserVariables(HcContext& c);
void acReadControl(HcContext& c);
void acReadSolver(HcContext& c);
void acReadMaterials(HcContext& c);
void acTurbRead(HcContext& c);
void acReadUserData(HcContext& c);
void acReadTimeGrid(HcContext& c);
void acReadSources(HcContext& c);
void acReadPorousModels(HcContext& c);
void acCompileMyForm(HcContext& c);
void omReadModels(HcContext& c);
void acRunCheckpoint(HcContext& c, std::string_view name);

// The grid: structured (split or whole block) or unstructured.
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
// Checks one variant of the case tables, with its value name and a context text.
void acPrintVariant(HcContext& c, TVariant& v, std::string_view name, std::string_view context);
void acBindFSModelKinds(HcContext& c);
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
void uskFreeGrid(HcContext& c);
void stkFreeGrid(HcContext& c);
void acFreeModelArrays(HcContext& c);
void acTurbFree(HcContext& c);
void uskFreeWorkArrays(HcContext& c);
void stkFreeWorkArrays(HcContext& c);
void acFSModelsOnFree(HcContext& c);
void omFinishModels(HcContext& c);

}  // namespace hc
