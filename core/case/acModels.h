// The models of the solver and the one interface through which they join its work.
//
// A model is an object that implements some of the solver's hooks (AcModelHooks): the
// turbulence and wall-distance models, the free-surface (VOF) models, the porous and the other
// physical models, user code, and the parts of the solver still to be written (the equations of
// the unstructured grid, the debug reports). acRegisterModels registers the
// models the solver has at start-up; a test registers its own. Each model names the hooks it
// implements (hooks()), and the registry keeps, per hook, the models that do, in the order they
// were registered. The solver reaches a hook in one of two ways:
//
// - an event, through acModelsWith: every model that implements the hook is called; with none
//   the solver goes on without it (a laminar case has no turbulence step);
// - a required step, through acModelFor: the first model that implements the hook does the
//   work; with none the run stops with Solver message 420 naming the hook, since the case needs
//   what no model of the run provides.
//
// Each hook below says which way it is reached. Hooks are called once per step, sweep or
// equation; the few called per face (acTurbFaceGammaSt, acTurbFaceGammaUs,
// stkVOFWallConductance, uskVOFWallConductance) only in cases that have the model.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/acKernel.h"
#include "core/case/acModelsState.h"

namespace hc {

struct HcContext;

// The name of a hook, as the stop of a missing one names it.
std::string_view acHookName(AcHook h);

AcHookSet acHookSet(std::initializer_list<AcHook> hooks);

void acRegisterModel(AcModelRegistry& r, std::shared_ptr<AcModelHooks> model);

// Start-up: empties the registry and registers the models the solver is built with.
void acRegisterModels(HcContext& c);

// Every registered model that implements the hook (none: an empty span).
std::span<AcModelHooks* const> acModelsWith(const HcContext& c, AcHook h);

// The first registered model that implements the hook; with none, Solver message 420 naming
// the hook and the collective check: the run stops.
AcModelHooks& acModelFor(HcContext& c, AcHook h);

}  // namespace hc
