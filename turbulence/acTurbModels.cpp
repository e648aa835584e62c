#include "turbulence/acTurbModels.h"

#include <memory>

#include "core/case/acModels.h"
#include "turbulence/acTurb.h"
#include "turbulence/acWdis.h"

namespace hc {

void registerTurbulenceModels(AcModelRegistry& registry, const AcCase&) {
  // The framework reads [Turbulence] itself, after [Main]: it is there for every case.
  auto framework = std::make_shared<AcTurbFramework>(acTurbBuiltRows());
  acRegisterModel(registry, framework);
  // The wall distance from WDIS, laminar cases' too; the wall cells take the framework's records.
  acRegisterModel(registry, std::make_shared<AcWdisModel>(&framework->state));
}

}  // namespace hc
