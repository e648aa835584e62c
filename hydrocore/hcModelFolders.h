// The model folders of hydrocore: their register functions, in the order their models join the
// run (each interface calls its models in the order of registration): the turbulence models,
// the other physical models, the tube-bundle models, user code.
#pragma once

#include <vector>

#include "core/case/acModelsState.h"
#include "omodels/omModels.h"
#include "tbsm/tbModels.h"
#include "turbulence/acTurbModels.h"
#include "usersub/acUserModels.h"

namespace hc {

inline std::vector<AcRegisterFn> hcModelFolders() {
  return {registerTurbulenceModels, registerOtherModels, registerTubeBundleModels,
          registerUserModels};
}

}  // namespace hc
