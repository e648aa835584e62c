#include "omodels/omModels.h"

namespace hc {

void registerOtherModels(AcModelRegistry&, const AcCase&) {}

}  // namespace hc
