#include "usersub/acUserModels.h"

#include <memory>

#include "core/case/acModels.h"
#include "usersub/acMyForm.h"

namespace hc {

void registerUserModels(AcModelRegistry& registry, const AcCase&) {
  acRegisterModel(registry, std::make_shared<AcMyFormModel>());
}

}  // namespace hc
