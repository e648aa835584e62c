#include "omodels/omModels.h"

#include <cmath>
#include <memory>
#include <string>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acKid.h"
#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "ftools/atString.h"
#include "omodels/omDPM.h"
#include "omodels/omFan.h"
#include "omodels/omMHD.h"
#include "omodels/omPorousKinds.h"

namespace hc {

namespace {

// The first patch whose name begins with the prefix (3 characters, without regard to case).
std::string patchNamed(const HcContext& c, std::string_view prefix) {
  for (const TPatch& p : c.cas.Patches.e)
    if (ft::comparestr(p.Name, prefix, 3, c.tools.os)) return ft::trimr(p.Name);
  return {};
}

// The set-up check of the family (omReadModels): a row per model not built yet, each asking for
// its model (acRequireModel) when the case has the datum that switches it on. The rows on the
// case's sections run once they are read, those on patches once the grid has named them.
class OmModelsCheck final : public AcNamedModel, public AcRunEvents {
 public:
  OmModelsCheck() : AcNamedModel("omReadModels") {}

  void afterRead(HcContext& c) override {
    const AcCase& s = c.cas;
    // Structured L2 models are the case check's error (131).
    if (s.IsUnstructured && s.Main.NoL2Model > 0)
      acRequireModel(c, kOmL2, "NoL2Model=" + std::to_string(s.Main.NoL2Model));
    for (std::int32_t i = 1; i <= s.PhiINFO.size(); ++i)
      if (omCheckMeltPhi(c, i)) acRequireModel(c, kOmMelt, ft::trimr(s.PhiINFO(i).Name));
    // Condensation is on with porous models, the structure temperature and the vapour flow.
    float vapour = 0;
    if (s.Main.NoFSModel > 0 && s.PhiIdx.ITS != 0 &&
        acGetRSpeDat(s.SpeDat, c.tools.os, "GVapor", vapour))
      acRequireModel(c, kOmCond, "GVapor");
  }

  void afterGrid(HcContext& c) override {
    if (const std::string zone = patchNamed(c, "#R_"); !zone.empty())
      acRequireModel(c, kOmS2S, zone);
  }
};

}  // namespace

OmSlots omBuiltSlots() {
  OmSlots s;
  s.DPM = omRegisterDPM;
  s.Fan = omRegisterFan;
  s.MHD = omRegisterMHD;
  return s;
}

void omRegisterFamily(AcModelRegistry& registry, const AcCase& cas, const OmSlots& slots) {
  acRegisterModel(registry, std::make_shared<OmModelsCheck>());
  omRegisterPorousKinds(registry, cas);
  const AcRegisterFn order[] = {cas.Main.NoL2Model != 0 ? slots.L2 : nullptr,
                                slots.Melt,
                                slots.S2S,
                                slots.DPM,
                                slots.Fan,
                                slots.Cond,
                                slots.MHD};
  for (const AcRegisterFn f : order)
    if (f != nullptr) f(registry, cas);
}

void registerOtherModels(AcModelRegistry& registry, const AcCase& cas) {
  omRegisterFamily(registry, cas, omBuiltSlots());
}

bool omCheckMeltPhi(const HcContext& c, i32 iphi) {
  return ft::comparestr(c.cas.PhiINFO(iphi).Name, "Melt", c.tools.os);
}

std::string omSaveL2(std::string_view resultsName) {
  const std::size_t slash = resultsName.find_last_of("/\\");
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = resultsName.rfind('.');
  if (dot == std::string_view::npos || dot < from) return {};
  return std::string(resultsName.substr(0, dot + 1));
}

}  // namespace hc
