#include "tbsm/tbModels.h"

namespace hc {

void registerTubeBundleModels(AcModelRegistry&, const AcCase&) {}

}  // namespace hc
