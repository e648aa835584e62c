#include "tbsm/tbModels.h"

#include <memory>

#include "core/case/acModels.h"
#include "tbsm/tbProps.h"

namespace hc {

namespace {

// The hydrogen functions a material property of the internal-function kind names.
class TbH2Properties final : public AcNamedModel, public AcRoutines {
 public:
  TbH2Properties() : AcNamedModel("prpBindH2") {}
  bool bindRoutine(std::string_view name, VariantFn& fn, const void*&) override {
    return prpBindH2(name, fn);
  }
};

}  // namespace

void registerTubeBundleModels(AcModelRegistry& registry, const AcCase&) {
  acRegisterModel(registry, std::make_shared<TbH2Properties>());
}

}  // namespace hc
