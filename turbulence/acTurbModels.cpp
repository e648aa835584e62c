#include "turbulence/acTurbModels.h"

namespace hc {

void registerTurbulenceModels(AcModelRegistry&, const AcCase&) {}

}  // namespace hc
