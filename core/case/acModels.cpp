#include "core/case/acModels.h"

#include <array>
#include <utility>

#include "core/base/acContext.h"
#include "core/case/acCore.h"

namespace hc {

namespace {

constexpr std::array<std::string_view, kAcHookCount> kHookNames = {
    "omInitModels",
    "omListingHook",
    "omReadModels",
    "omAfterGrid",
    "omInitFields",
    "omPrintModels",
    "omFinishModels",
    "omBeforeTimeLoop",
    "omBeforeTimeStep",
    "omAfterTimeStep",
    "omBeforeSweep",
    "omMHDStep",
    "omAfterSolve",
    "omBeforeSave",
    "omEndRun",
    "omFveHook",
    "omAddSourcesSt",
    "omAddSources",
    "omCheckMeltPhi",
    "omFanBodyForce",
    "prpBindH2",
    "acTurbSetup",
    "acTurbInitFields",
    "acTurbFree",
    "acTurbPrintConstants",
    "acTurbStep",
    "acTurbOutput",
    "acTurbBeginSweep",
    "acTurbBeforeSolve",
    "acTurbReport",
    "acTurbWallBC",
    "acTurbModelSources",
    "acTurbFaceGammaSt",
    "acTurbFaceGammaUs",
    "uskCalcGamWDIS",
    "uskAddWDISSource",
    "uskLdisFromWDIS",
    "stkSolveVOF",
    "uskSolveVOF",
    "stkVOFBalance",
    "uskVOFBalance",
    "stkVOFLeeCoefTime",
    "uskVOFLeeCoefTime",
    "stkVOFPropInit",
    "uskVOFPropInit",
    "uskWriteCoefLee",
    "uskWriteCoefLeeLine",
    "stkVOFTemReport",
    "stkVOFWallConductance",
    "uskVOFWallConductance",
    "stkVOFTempBCMassOnly",
    "stkVOFTempSrcMassOnly",
    "stkVOFMassTransfPF",
    "stkVOFMassTransfTG",
    "stkVOFMassTransfVOF",
    "stkCalcVOFForceVars",
    "stkAddTimeTermTGVOF",
    "stkAddConvFluxesTGVOF",
    "saveSurfVOF",
    "acFSModelsOnAlloc",
    "acFSModelsOnFree",
    "acPrintFSModels",
    "acSetFSModelCellValue",
    "acCallAllFSModels",
    "saveL2Results",
    "uskCallHook",
    "acUserSolver",
    "acUserHookGrid",
    "acUserHookInit",
    "acUserHookFinish",
    "acCompileMyForm",
    "acBindMyFormNames",
    "acWriteUserSensors",
    "acWriteUserScalars",
    "uskAddTimeTermTGVOF",
    "uskAddConvFluxesTGVOF",
    "uskVOFFaceBodyForce",
    "uskVOFForceSources",
    "uskVOFFaceForce",
    "uskVOFForceSourceComp",
    "acPatchForces",
    "uskSolvePointJacobi",
    "uskSaveReport",
};

// What a missing required hook leaves to run once the stop has been recorded: nothing.
class NoModel final : public AcModelHooks {
 public:
  AcHookSet hooks() const override { return {}; }
};

}  // namespace

std::string_view acHookName(AcHook h) {
  return kHookNames[static_cast<std::size_t>(h)];
}

AcHookSet acHookSet(std::initializer_list<AcHook> hooks) {
  AcHookSet s;
  for (const AcHook h : hooks) s.set(static_cast<std::size_t>(h));
  return s;
}

void acRegisterModel(AcModelRegistry& r, std::shared_ptr<AcModelHooks> model) {
  const AcHookSet hooks = model->hooks();
  for (std::size_t h = 0; h < kAcHookCount; ++h)
    if (hooks.test(h)) r.with[h].push_back(model.get());
  r.models.push_back(std::move(model));
}

void acRegisterModels(HcContext& c) {
  // The solver is built with no model yet: a case that needs one stops where it needs it.
  c.models = AcModelRegistry{};
}

std::span<AcModelHooks* const> acModelsWith(const HcContext& c, AcHook h) {
  return c.models.with[static_cast<std::size_t>(h)];
}

AcModelHooks& acModelFor(HcContext& c, AcHook h) {
  const std::vector<AcModelHooks*>& with = c.models.with[static_cast<std::size_t>(h)];
  if (!with.empty()) return *with.front();
  acStopNotAvailable(c, acHookName(h), "");
  static NoModel none;
  return none;
}

}  // namespace hc
