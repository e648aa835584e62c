// The model interface of the solver, and the registry that holds the models of a run, as the
// solver context holds it (the routines are in core/case/acModels.h).
//
// A model is one object that implements one or more of the interfaces below, each serving one
// role of the run; it keeps its own state in its own members. It is registered once and joins
// every interface it implements, in the order of registration: there is no list of its entry
// points beside the ones it overrides.
//
//   AcRunEvents    the moments of the start-up, the loops and the finish;
//   AcTermModel    terms added into the system of an equation at its sources step;
//   AcWallModel    the diffusion coefficients of the wall faces;
//   AcVarSolver    a variable the model solves itself, in place of the generic solve;
//   AcRoutines     routines a case binds to a property or a condition by name;
//   AcPorousKinds  the routines of the porous models' kinds;
//   AcModelValues  values other parts of the solver ask of a model directly;
//   AcFaceForce    a force concentrated at the faces, for the body forces and the fluxes.
//
// Where a model's work needs the solver's state it is handed the context once, at the entry,
// and passes kits of what it reads further in; the terms and the wall faces are handed only
// the inputs of the equation or the face.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/acKernel.h"

namespace hc {

struct HcContext;
struct AcCase;
// The routine of a porous model's kind (core/case/acSourceData.h).
using FSModelProc = void (*)(HcContext& c, std::int32_t model);
struct StkSystem;
struct StkTermInputs;
struct UskSystem;
struct UskTermInputs;

// Where a bound routine is asked for its value: the CV on a structured grid, the cell on an
// unstructured one (0 when the value is asked for a CV), the run that asks (null when none), the
// state of the model that bound the routine (null for a routine without one) and, for a
// condition of a boundary patch of the unstructured grid, the patch and the face's place in its
// face list (1-based; 0 elsewhere).
struct VariantAt {
  CvPos cv;
  i32 cell = 0;
  const HcContext* ctx = nullptr;
  const void* state = nullptr;
  i32 patch = 0, pos = 0;
};

// The routine bound to a variant or a property: writes the value at position at.
using VariantFn = void (*)(const VariantAt& at, float& value);

// A routine of the user-code library that gives a variant's value: sub(value), REAL(4) by
// reference (a Fortran routine without its own context).
using UserSub = void (*)(float* value);

// A model: its name, by which a case that asks for it finds it (the stop of a case that asks
// for a model no one registered names it so).
class AcNamedModel {
 public:
  explicit AcNamedModel(std::string name) : name_(std::move(name)) {}
  virtual ~AcNamedModel() = default;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// ---- the interfaces ---------------------------------------------------------------------------

// The moments of a run. Each is called for every model that implements the interface, in the
// order of registration, on every process.
class AcRunEvents {
 public:
  virtual ~AcRunEvents() = default;
  // Start-up, right after the registration: [Main] is read, the case's other sections are not.
  virtual void start(HcContext&) {}
  // Start-up, at the place of the [Turbulence] section in the case reading, after its defaults
  // (every SigmaTur 1, NuTVar 0): the turbulence framework reads the section (acTurbRead).
  virtual void readTurbulence(HcContext&) {}
  // Start-up, after every section of the case is read and before the case is checked.
  virtual void afterRead(HcContext&) {}
  // Start-up, after the grid is read, before the field and model arrays are allocated (what is
  // set up there may reach user routines already): the user-code library is loaded.
  virtual void userLoad(HcContext&) {}
  // Start-up, after the grid is read and the field and model arrays are allocated.
  virtual void afterGrid(HcContext&) {}
  // Start-up, after the work arrays and the linear solvers are set up, before the initial state.
  virtual void beforeInit(HcContext&) {}
  // Start-up, after the initial state (initial values, the start file, old levels).
  virtual void afterInit(HcContext&) {}
  // Start-up, at the end of the case summary of the listing.
  virtual void listing(HcContext&) {}
  // Unsteady run, once, after the flow properties of the first step, before the first step.
  virtual void beforeTimeLoop(HcContext&) {}
  // Unsteady run, each time step, after its old levels are shifted, before its sweeps.
  virtual void beforeTimeStep(HcContext&) {}
  // Each sweep, after its flow properties, before its variables are solved.
  virtual void beforeSweep(HcContext&) {}
  // Each sweep, after variable iphi is solved (by the generic solve or by a model).
  virtual void afterSolve(HcContext&, i32 /*iphi*/) {}
  // Each sweep, after the flow and energy equations, before the turbulence variables.
  virtual void beforeTurbulence(HcContext&) {}
  // Each sweep, after all its solves and the sweep's own work after them.
  virtual void afterSweep(HcContext&) {}
  // Unsteady run, each time step, after its last sweep.
  virtual void afterTimeStep(HcContext&) {}
  // Before each results step: every time step of an unsteady run, once at the end of a steady
  // one (the periodic saves of a steady run come without it).
  virtual void beforeSave(HcContext&) {}
  // Each time a results file is written, after it and its VTK file, with the results name.
  virtual void saved(HcContext&, std::string_view /*name*/) {}
  // The step report: each time step, and at the end of a steady run.
  virtual void report(HcContext&) {}
  // Unsteady run, each time the time loop writes its restart file (.kcp), after it.
  virtual void restartSaved(HcContext&) {}
  // Unsteady run, once, after the time loop.
  virtual void endRun(HcContext&) {}
  // The finish, on every exit (a fatal error's too), after the case data are freed and the units
  // closed, before MPI ends: the model releases what it holds, also when it was never set up.
  virtual void finish(HcContext&) {}
};

// Terms a model adds into the equation of a variable: momentum, turbulence and free-surface
// sources, the Lorentz force, fan and actuator-disk forces, porous, particle and user sources.
class AcTermModel {
 public:
  virtual ~AcTermModel() = default;
  // Whether the model adds terms to variable iphi; asked at the sources step of each equation.
  virtual bool addsTo(i32 iphi) const = 0;
  // At the sources step of an equation of the structured grid, after the solver's own terms.
  virtual void addTerms(const StkTermInputs&, const StkSystem&) {}
  // At the sources step of an equation of the unstructured grid, after the solver's own terms.
  virtual void addTerms(const UskTermInputs&, const UskSystem&) {}
};

// A wall face as a wall model is asked for it: the variable, its wall cell (the CV on the
// structured grid, the local cell on the unstructured one, 0 on the structured grid), the
// distance from the cell centre to the face (0 where the caller measures none) and the cell's
// own diffusion coefficient of the variable.
struct AcWallFace {
  i32 iphi = 0;
  CvPos cv;
  i32 cell = 0;
  double dist = 0;
  double gam = 0;
};

// The wall treatment of the diffusion coefficients: the wall functions, the free surface's
// mixture conductance of a laminar run.
class AcWallModel {
 public:
  virtual ~AcWallModel() = default;
  // Whether the model treats the wall faces of variable iphi now; asked where a wall treatment
  // may apply, once per equation or per face.
  virtual bool treats(i32 iphi) const = 0;
  // Once per equation of variable iphi whose diffusion coefficients take a wall treatment,
  // after the solver formed them: the model's values in its wall cells.
  virtual void wallCoefs(HcContext&, i32 /*iphi*/) {}
  // Per wall face of a cell the model treats: the diffusion coefficient of the face.
  virtual double wallGamma(const AcWallFace& f) { return f.gam; }
};

// A variable the model solves itself (the free surface, the melt, a user solver): the solve
// sequence hands it the variable instead of solving it.
class AcVarSolver {
 public:
  virtual ~AcVarSolver() = default;
  // Whether the model solves variable iphi; asked each time the sequence reaches a variable.
  virtual bool solves(i32 iphi) const = 0;
  // Solves variable iphi in its place in the sequence.
  virtual void solve(HcContext&, i32 iphi) = 0;
};

// Routines of a model that a case binds by name to a property or a condition.
class AcRoutines {
 public:
  virtual ~AcRoutines() = default;
  // At start-up, for each property bound to a built-in routine: sets fn (and state, handed to
  // the routine at each call) when the model has the routine of the name; false otherwise.
  virtual bool bindRoutine(std::string_view name, VariantFn& fn, const void*& state) = 0;
};

// The routines of the porous models' built-in kinds.
class AcPorousKinds {
 public:
  virtual ~AcPorousKinds() = default;
  // At start-up, for each porous model of a built-in kind: sets routine when the model has the
  // kind of the name (its NameVF, trimmed and upper-cased); false otherwise.
  virtual bool acPorousKind(std::string_view name, FSModelProc& routine) = 0;
};

// Values other parts of the solver ask of a model directly; false: the model has none.
class AcModelValues {
 public:
  virtual ~AcModelValues() = default;
  // The net radiative heat flow into the radiation zone of the name, W (the formulas'
  // TotRadFLUX).
  virtual bool zoneRadFlow(std::string_view /*zone*/, float& /*flow*/) { return false; }
  // The sum of the MHD force along axis d (0..2) over the flow cells, the velocity variable of
  // the axis iv (the momentum balance of the turbulence statistics).
  virtual bool mhdForceSum(HcContext&, i32 /*d*/, i32 /*iv*/, double& /*sum*/) { return false; }
  // The model procedure of the name that uskCallModelProc calls (the routine of TKEFun).
  virtual bool modelProc(std::string_view /*name*/, void (*&/*proc*/)(HcContext&)) { return false; }
  // The diffusion coefficient of WDIS on the unstructured grid, in every local cell (element
  // cell - IpCVF), when the current variable is WDIS.
  virtual bool wdisGamma(HcContext&, std::span<float> /*gam*/) { return false; }
  // LDIS of the unstructured grid from the solved WDIS, once, in the run prologue.
  virtual bool ldisFromWdis(HcContext&) { return false; }
};

// The force a model concentrates at the inner faces of the unstructured grid (the free
// surface's gravity and surface tension at its interface): the face-balanced body forces ask it
// for the force of each face, the momentum interpolation, in a run whose body forces do not carry
// it, for the correction of each face's flux. d is the vector between the face's two cell
// centres, from the NEG cell's to the POS cell's, the periodic shift applied.
class AcFaceForce {
 public:
  virtual ~AcFaceForce() = default;
  // The force of inner face `face` as the body forces take it: its normal value and its share s
  // along d.
  virtual void faceForce(i32 face, const std::array<double, 3>& d, double& normal, double& s) = 0;
  // The correction of the face's flux: wP and wN the open volumes of the POS and NEG cell over
  // their main momentum coefficients, r the open area of the face over the normal distance of
  // the centres.
  virtual double faceForceCorr(i32 face, double wP, double wN, double r,
                               const std::array<double, 3>& d) = 0;
};

// ---- the registry ---------------------------------------------------------------------------

struct AcModelRegistry;

// A model folder's registration: registers the models of the folder that the case asks for
// ([Main] is read).
using AcRegisterFn = void (*)(AcModelRegistry& registry, const AcCase& cas);

// The models of the run, each interface's in the order of registration, and the register
// functions of the program's model folders, called at start-up in their order.
struct AcModelRegistry {
  std::vector<AcRegisterFn> folders;
  std::vector<std::shared_ptr<AcNamedModel>> models;
  std::vector<AcRunEvents*> events;
  std::vector<AcTermModel*> terms;
  std::vector<AcWallModel*> walls;
  std::vector<AcVarSolver*> solvers;
  std::vector<AcRoutines*> routines;
  std::vector<AcPorousKinds*> porous;
  std::vector<AcModelValues*> values;
  std::vector<AcFaceForce*> faceForces;
};

}  // namespace hc
