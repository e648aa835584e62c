/*
 * Fills the model registry and answers the solver's questions from it. Registration enters a model
 * in the list of each interface it implements, while the shared pointers in models keep the
 * objects behind those raw pointers alive. The lookups walk a list in registration order, so the
 * earlier model wins when two would accept; with none they return null, zero, false or the
 * caller's own coefficient.
 */
#include "core/case/acModels.h"

#include <utility>

#include "core/base/acContext.h"
#include "core/case/acCore.h"

namespace hc {

namespace {

// Appends the model to the list of interface I when it implements it.
template <class I>
void join(std::vector<I*>& list, AcNamedModel& model) {
  // The cast goes sideways from the name base to an unrelated interface, which works at run time
  // because AcNamedModel has virtual functions.
  if (I* i = dynamic_cast<I*>(&model)) list.push_back(i);
}

}  // namespace

void acRegisterModel(AcModelRegistry& r, std::shared_ptr<AcNamedModel> model) {
  AcNamedModel& m = *model;
  join(r.events, m);
  join(r.terms, m);
  join(r.walls, m);
  join(r.solvers, m);
  join(r.routines, m);
  join(r.porous, m);
  join(r.values, m);
  join(r.faceForces, m);
  // Moves only the pointer, not the object, so the addresses joined above stay valid.
  r.models.push_back(std::move(model));
}

void acRegisterModels(HcContext& c) {
  AcModelRegistry fresh;
  // Only the folder list survives; the old models go together with the interface lists that point
  // at them, so a repeated call does not register duplicates.
  fresh.folders = std::move(c.models.folders);
  c.models = std::move(fresh);
  // A register function must not change folders, because this loop is iterating over it.
  for (const AcRegisterFn f : c.models.folders) f(c.models, c.cas);
}

bool acHasModel(const AcModelRegistry& r, std::string_view name) {
  for (const std::shared_ptr<AcNamedModel>& m : r.models)
    if (m->name() == name) return true;
  return false;
}

void acRequireModel(HcContext& c, std::string_view model, std::string_view detail) {
  if (!acHasModel(c.models, model)) acStopNotAvailable(c, model, detail);
}

AcVarSolver* acVarSolverFor(const AcModelRegistry& r, i32 iphi) {
  for (AcVarSolver* s : r.solvers)
    if (s->solves(iphi)) return s;
  return nullptr;
}

AcFaceForce* acFaceForceFor(const AcModelRegistry& r) {
  return r.faceForces.empty() ? nullptr : r.faceForces.front();
}

AcWallModel* acWallModelFor(const AcModelRegistry& r, i32 iphi) {
  for (AcWallModel* w : r.walls)
    if (w->treats(iphi)) return w;
  return nullptr;
}

void acWallCoefs(HcContext& c, i32 iphi) {
  if (AcWallModel* w = acWallModelFor(c.models, iphi)) w->wallCoefs(c, iphi);
}

double acWallGamma(const AcModelRegistry& r, const AcWallFace& f) {
  AcWallModel* w = acWallModelFor(r, f.iphi);
  return w != nullptr ? w->wallGamma(f) : f.gam;
}

FSModelProc acPorousKindRoutine(const AcModelRegistry& r, std::string_view kind) {
  FSModelProc routine = nullptr;
  for (AcPorousKinds* m : r.porous)
    if (m->acPorousKind(kind, routine)) return routine;
  return nullptr;
}

float omS2SZoneRadFlow(const AcModelRegistry& r, std::string_view zone) {
  float flow = 0.0f;
  for (AcModelValues* m : r.values)
    if (m->zoneRadFlow(zone, flow)) return flow;
  return 0.0f;
}

double omMHDForceSum(HcContext& c, i32 d, i32 iv) {
  double sum = 0.0;
  // The first model that answers supplies the whole sum; the models' forces are not added
  // together.
  for (AcModelValues* m : c.models.values)
    if (m->mhdForceSum(c, d, iv, sum)) return sum;
  return 0.0;
}

bool acWdisGamma(HcContext& c, std::span<float> gam) {
  for (AcModelValues* m : c.models.values)
    if (m->wdisGamma(c, gam)) return true;
  return false;
}

bool acLdisFromWdis(HcContext& c) {
  // The call does the work itself, so stopping at the first true keeps a later model from redoing
  // it.
  for (AcModelValues* m : c.models.values)
    if (m->ldisFromWdis(c)) return true;
  return false;
}

bool acHasTerms(const AcModelRegistry& r, i32 iphi) {
  for (const AcTermModel* m : r.terms)
    if (m->addsTo(iphi)) return true;
  return false;
}

}  // namespace hc
