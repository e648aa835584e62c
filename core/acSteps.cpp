#include "core/acSteps.h"

namespace hc {

void omInitModels(HcContext&) {}
void acRegisterSolvers(HcContext&) {}
void ctlInit(HcContext&) {}
void acKidOpen(HcContext&, std::string_view) {}
void acVersionRecord(HcContext&) {}
void ctlPrintMode(HcContext&) {}
void omListingHook(UnitTable&) {}
void acReadMain(HcContext&) {}
void acCompileMyForm(HcContext&) {}
void acAllocCaseTables(HcContext&) {}
void acReadCase(HcContext&) {}
void omReadModels(HcContext&) {}
void acKidClose(HcContext&) {}
void acCheckCase(HcContext&) {}
void acRunCheckpoint(HcContext&, std::string_view) {}
void stkSplitDomain(HcContext&) {}
void stkSetSerialRanges(HcContext&) {}
void stkAllocGrid(HcContext&) {}
void acOpenGridFile(HcContext&) {}
void stkPReadGrid(HcContext&) {}
void stkReadGrid(HcContext&) {}
void acCloseGridFile(HcContext&) {}
void uskLoadGrid(HcContext&) {}
void acCheckMonitorPoint(HcContext&) {}
void acCheckSolvers(HcContext&) {}
void acAllocFields(HcContext&) {}
void omAfterGrid(HcContext&) {}
void acBindPropFunctions(HcContext&) {}
void acCheckCaseVariants(HcContext&) {}
void uskInitWorkArrays(HcContext&) {}
void stkInitWorkArrays(HcContext&) {}
void acSetupSolvers(HcContext&, int) {}
void acBindMyFormNames(HcContext&) {}
void acInitState(HcContext&) {}
void omInitFields(HcContext&) {}
void acTurbInitFields(HcContext&) {}
void uskExchangePhi(HcContext&, int) {}
void stkExchangePhi(HcContext&, int) {}
void acPrintSummary(HcContext&) {}
void omPrintModels(HcContext&) {}
void acRunCase(HcContext&) {}
void ctlWriteEnd(HcContext&, int) {}
void acFreeCaseData(HcContext&) {}
void omFinishModels(HcContext&) {}

}  // namespace hc
