// The registration of the models of tbsm/ (the second-level tube-bundle models): the one entry the
// program hydrocore calls (hydrocore/hcModelFolders.h).
#pragma once

#include "core/case/acModelsState.h"

namespace hc {

// Registers the models of the folder that the case asks for ([Main] is read): the hydrogen
// property functions, which a material property may name.
void registerTubeBundleModels(AcModelRegistry& registry, const AcCase& cas);

}  // namespace hc
