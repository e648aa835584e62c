// The registration of the models of turbulence/ (the turbulence models): the one entry the program
// hydrocore calls (hydrocore/hcModelFolders.h).
#pragma once

#include "core/case/acModelsState.h"

namespace hc {

// Registers the models of the folder that the case asks for ([Main] is read): the turbulence
// framework (turbulence/acTurb.h), which chooses the model of TurbModel itself, and the wall
// distance from WDIS (turbulence/acWdis.h).
void registerTurbulenceModels(AcModelRegistry& registry, const AcCase& cas);

}  // namespace hc
