// The registration of the models of usersub/ (user data, user formulas and user routines): the one
// entry the program hydrocore calls (hydrocore/hcModelFolders.h).
#pragma once

#include "core/case/acModelsState.h"

namespace hc {

// Registers the models of the folder that the case asks for ([Main] is read): the user-formula
// model (usersub/acMyForm.h) and the user-code model (usersub/acUserCode.h), which every run
// has (the second loads a library only where the case has one).
void registerUserModels(AcModelRegistry& registry, const AcCase& cas);

}  // namespace hc
