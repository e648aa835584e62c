#include "turbulence/acTurbModels.h"

#include <memory>

#include "core/case/acModels.h"
#include "turbulence/acTurb.h"

namespace hc {

void registerTurbulenceModels(AcModelRegistry& registry, const AcCase&) {
  // The framework reads [Turbulence] itself, after [Main]: it is there for every case.
  acRegisterModel(registry, std::make_shared<AcTurbFramework>(acTurbBuiltRows()));
}

}  // namespace hc
