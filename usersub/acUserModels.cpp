#include "usersub/acUserModels.h"

namespace hc {

void registerUserModels(AcModelRegistry&, const AcCase&) {}

}  // namespace hc
