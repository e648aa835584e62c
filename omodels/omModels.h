// The family of the other physical models (omodels/): the one entry the program hydrocore calls
// (hydrocore/hcModelFolders.h), the slots of the family's models and the set-up check of the
// models not built yet.
//
// The registry is the family's dispatcher: each model joins the run events, the equation terms
// and the solvers it implements, and every one of them calls its models in the order of
// registration. The family registers its models in one order, which is the order of every
// moment of the run: the second-level tube-bundle models (L2), melting, radiation, particles,
// fans, condensation, magnetohydrodynamics (the after-grid set-up: L2, fans, MHD; the field
// initialisers, the listings and the finish: all seven; the sweep start: L2, radiation, fans,
// condensation; the save: radiation, particles, condensation, MHD; the structured sources:
// melting, radiation, fans, MHD). A model that a case asks for before it is built stops the
// case at set-up (omReadModels), naming the model and the datum that asks for it.
#pragma once

#include <string>
#include <string_view>

#include "core/case/acModelsState.h"

namespace hc {

// The names of the family's models: a model registers under its name, which the set-up check
// looks for.
inline constexpr std::string_view kOmL2 = "tbL2";
inline constexpr std::string_view kOmMelt = "omMelt";
inline constexpr std::string_view kOmS2S = "omS2S";
inline constexpr std::string_view kOmDPM = "omDPM";
inline constexpr std::string_view kOmFan = "omFan";
inline constexpr std::string_view kOmCond = "omCond";
inline constexpr std::string_view kOmMHD = "omMHD";

// The slots of the family in their order: each the register function of its model, null while
// the model is not built.
struct OmSlots {
  AcRegisterFn L2 = nullptr, Melt = nullptr, S2S = nullptr, DPM = nullptr, Fan = nullptr,
               Cond = nullptr, MHD = nullptr;
};

// The slots of the models built so far.
OmSlots omBuiltSlots();

// Registers the set-up check, then each slot's model in the order of the family. The L2 slot
// joins only when the case declares L2 models (NoL2Model of [Main] not 0, the L2 switch), so a
// case without them does no L2 work, whatever its porous models name.
void omRegisterFamily(AcModelRegistry& registry, const AcCase& cas, const OmSlots& slots);

// Registers the family with the built slots ([Main] is read).
void registerOtherModels(AcModelRegistry& registry, const AcCase& cas);

// Whether PHI variable iphi is the melt: its name is "Melt" (trimmed, without regard to case).
// The melting model solves it in place of the generic solve.
bool omCheckMeltPhi(const HcContext& c, i32 iphi);

// The base name the L2 results take from a results file's name: up to and with the last "." of
// its last path component ("pipe12.krs" gives "pipe12."); none there gives "".
std::string omSaveL2(std::string_view resultsName);

}  // namespace hc
