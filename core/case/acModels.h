// The models of the solver and the one interface through which they join its work (the
// interfaces and the registry are in core/case/acModelsState.h).
//
// The program registers its model folders (c.models.folders); at start-up, once [Main] is read,
// acRegisterModels runs each folder's register function, which registers the models the case
// asks for; a test registers its own with acRegisterModel. The solver then reaches a model
// through the interfaces it implements: the loops call the run events, the assembly of each
// equation the term models at its sources step and the wall models at its wall faces, the solve
// sequence a variable's solver in place of the generic solve. A case that asks for a model that
// is not registered stops at set-up (acRequireModel).
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/case/acModelsState.h"

namespace hc {

struct HcContext;

// Registers the model under every interface it implements, after the models registered before.
void acRegisterModel(AcModelRegistry& r, std::shared_ptr<AcNamedModel> model);

// Start-up: empties the registry of its models and runs the register function of each model
// folder of the program, in their order, on the case.
void acRegisterModels(HcContext& c);

// Whether a model of the name is registered.
bool acHasModel(const AcModelRegistry& r, std::string_view name);

// The rule of a case that asks for a model: with none of the name registered, Solver message
// 420 naming the model (and the datum that asks for it, detail), and the collective check: the
// run stops at set-up.
void acRequireModel(HcContext& c, std::string_view model, std::string_view detail);

// The term models that add to variable iphi, in the order of registration, each handed the
// inputs (made once by make(), for the first of them) and the system of the equation.
template <class Make, class Sys>
void acAddTerms(const AcModelRegistry& r, i32 iphi, Make&& make, const Sys& sys) {
  std::optional<decltype(make())> in;
  for (AcTermModel* m : r.terms) {
    if (!m->addsTo(iphi)) continue;
    if (!in) in = make();
    m->addTerms(*in, sys);
  }
}

// The first registered model that solves variable iphi itself; null: the generic solve.
AcVarSolver* acVarSolverFor(const AcModelRegistry& r, i32 iphi);

// The first registered model of a face force; null: none.
AcFaceForce* acFaceForceFor(const AcModelRegistry& r);

// The first registered wall model that treats variable iphi; null: the cells' own coefficients.
AcWallModel* acWallModelFor(const AcModelRegistry& r, i32 iphi);

// The wall model's values of the diffusion coefficients of variable iphi in its wall cells
// (nothing without a model that treats it).
void acWallCoefs(HcContext& c, i32 iphi);

// The diffusion coefficient of wall face f: that of the wall model that treats its variable, or
// f.gam without one.
double acWallGamma(const AcModelRegistry& r, const AcWallFace& f);

// The routine of the porous kind of the name (trimmed, upper-cased) from the first model that
// has it (acPorousKind); null when none has.
FSModelProc acPorousKindRoutine(const AcModelRegistry& r, std::string_view kind);

// The net radiative heat flow into the radiation zone of the name (W) from the model that has
// it, 0 without one.
float omS2SZoneRadFlow(const AcModelRegistry& r, std::string_view zone);

// The MHD force along axis d (0..2) summed over the flow cells, iv the velocity variable of the
// axis, from the model that has it; 0 without one.
double omMHDForceSum(HcContext& c, i32 d, i32 iv);

// The diffusion coefficient of WDIS on the unstructured grid (AcModelValues::wdisGamma) and
// its wall distance (AcModelValues::ldisFromWdis) from the first model that has them; false:
// none has.
bool acWdisGamma(HcContext& c, std::span<float> gam);
bool acLdisFromWdis(HcContext& c);

// Whether a term model adds to variable iphi.
bool acHasTerms(const AcModelRegistry& r, i32 iphi);

}  // namespace hc
