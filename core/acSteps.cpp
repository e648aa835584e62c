#include "core/acSteps.h"

namespace hc {

void omInitModels(HcContext&) {}
void acRegisterSolvers(HcContext&) {}
void omListingHook(UnitTable&) {}
void acReadSpeData(HcContext&) {}
void acReadPHIVariables(HcContext&) {}
void acReadUserVariables(HcContext&) {}
void acReadControl(HcContext&) {}
void acReadSolver(HcContext&) {}
void acReadMaterials(HcContext&) {}
void acTurbRead(HcContext&) {}
void acReadUserData(HcContext&) {}
void acReadTimeGrid(HcContext&) {}
void acReadSources(HcContext&) {}
void acReadPorousModels(HcContext&) {}
void acCompileMyForm(HcContext&) {}
void omReadModels(HcContext&) {}
void acRunCheckpoint(HcContext&, std::string_view) {}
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
void acPrintVariant(HcContext&, TVariant&, std::string_view, std::string_view) {}
void acBindFSModelKinds(HcContext&) {}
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
void uskFreeGrid(HcContext&) {}
void stkFreeGrid(HcContext&) {}
void acFreeModelArrays(HcContext&) {}
void acTurbFree(HcContext&) {}
void uskFreeWorkArrays(HcContext&) {}
void stkFreeWorkArrays(HcContext&) {}
void acFSModelsOnFree(HcContext&) {}
void omFinishModels(HcContext&) {}

}  // namespace hc
