/*
 * Adds a new instance of each of the two user models to the registry, whatever the case contains.
 */
#include "usersub/acUserModels.h"

#include <memory>

#include "core/case/acModels.h"
#include "usersub/acMyForm.h"
#include "usersub/acUserCode.h"

namespace hc {

void registerUserModels(AcModelRegistry& registry, const AcCase&) {
  acRegisterModel(registry, std::make_shared<AcMyFormModel>());
  acRegisterModel(registry, std::make_shared<AcUserCodeModel>());
}

}  // namespace hc
