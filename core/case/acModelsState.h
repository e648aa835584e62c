// The state of the module of core/case/acModels.h, as the solver context holds it.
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

namespace hc {

struct HcContext;

// Where a bound routine is asked for its value: the CV on a structured grid, the cell on an
// unstructured one (0 when the value is asked for a CV), and the run that asks (null when
// none), whose current position a routine of the solver may read further.
struct VariantAt {
  CvPos cv;
  i32 cell = 0;
  const HcContext* ctx = nullptr;
};

// The routine bound to a variant or a property: writes the value at position at.
using VariantFn = void (*)(const VariantAt& at, float& value);

// The hooks, by the routine names the solver calls them under.
enum class AcHook : int {
  // The other physical models (events).
  omInitModels,
  omListingHook,
  omReadModels,
  omAfterGrid,
  omInitFields,
  omPrintModels,
  omFinishModels,
  omBeforeTimeLoop,
  omBeforeTimeStep,
  omAfterTimeStep,
  omBeforeSweep,
  omMHDStep,
  omAfterSolve,
  omBeforeSave,
  omEndRun,
  omFveHook,
  omAddSourcesSt,
  omAddSources,
  omCheckMeltPhi,
  omFanBodyForce,
  prpBindH2,
  // The turbulence models (events) and the wall distance (required).
  acTurbSetup,
  acTurbInitFields,
  acTurbFree,
  acTurbPrintConstants,
  acTurbStep,
  acTurbOutput,
  acTurbBeginSweep,
  acTurbBeforeSolve,
  acTurbReport,
  acTurbWallBC,
  acTurbModelSources,
  acTurbFaceGammaSt,
  acTurbFaceGammaUs,
  uskCalcGamWDIS,
  uskAddWDISSource,
  uskLdisFromWDIS,
  // The free-surface models: the solve and the terms (required), the step's outputs (events).
  stkSolveVOF,
  uskSolveVOF,
  stkVOFBalance,
  uskVOFBalance,
  stkVOFLeeCoefTime,
  uskVOFLeeCoefTime,
  stkVOFPropInit,
  uskVOFPropInit,
  uskWriteCoefLee,
  uskWriteCoefLeeLine,
  stkVOFTemReport,
  stkVOFWallConductance,
  uskVOFWallConductance,
  stkVOFTempBCMassOnly,
  stkVOFTempSrcMassOnly,
  stkVOFMassTransfPF,
  stkVOFMassTransfTG,
  stkVOFMassTransfVOF,
  stkCalcVOFForceVars,
  stkAddTimeTermTGVOF,
  stkAddConvFluxesTGVOF,
  saveSurfVOF,
  // The porous models and the second-level models (events).
  acFSModelsOnAlloc,
  acFSModelsOnFree,
  acPrintFSModels,
  acSetFSModelCellValue,
  acCallAllFSModels,
  saveL2Results,
  // User code (events).
  uskCallHook,
  acUserSolver,
  acUserHookGrid,
  acUserHookInit,
  acUserHookFinish,
  acCompileMyForm,
  acBindMyFormNames,
  acWriteUserSensors,
  acWriteUserScalars,
  // The equations of the unstructured grid: the solve sequence (required).
  uskAddTimeTermTGVOF,
  uskAddConvFluxesTGVOF,
  uskVOFFaceBodyForce,
  uskVOFForceSources,
  uskVOFFaceForce,
  uskVOFForceSourceComp,
  acPatchForces,
  // The linear-solver services of the unstructured grid (required).
  uskSolvePointJacobi,
  // The reports and debug output the special data ask for (events).
  uskSaveReport,
  kCount
};

inline constexpr std::size_t kAcHookCount = static_cast<std::size_t>(AcHook::kCount);

using AcHookSet = std::bitset<kAcHookCount>;

// A model: the hooks it implements (hooks()) and their work. The solver calls a model only for
// the hooks it names; the defaults here are never reached through the registry.
class AcModelHooks {
 public:
  virtual ~AcModelHooks() = default;
  virtual AcHookSet hooks() const = 0;

  // ---- the other physical models -------------------------------------------------------------
  // Start-up (acSolverInit): after the registration, after the listing is opened, after the
  // case is read, after the grid, after the initial state, after the summary; the finish.
  virtual void omInitModels(HcContext&) {}
  virtual void omListingHook(HcContext&) {}
  virtual void omReadModels(HcContext&) {}
  virtual void omAfterGrid(HcContext&) {}
  virtual void omInitFields(HcContext&) {}
  virtual void omPrintModels(HcContext&) {}
  virtual void omFinishModels(HcContext&) {}
  // The loops: before the time loop, before and after a time step, before a sweep (after
  // acBeginSweep), the magnetic step of an unstructured sweep start, after a sweep's solves,
  // before each save, at the end of the time loop.
  virtual void omBeforeTimeLoop(HcContext&) {}
  virtual void omBeforeTimeStep(HcContext&) {}
  virtual void omAfterTimeStep(HcContext&) {}
  virtual void omBeforeSweep(HcContext&) {}
  virtual void omMHDStep(HcContext&) {}
  virtual void omAfterSolve(HcContext&) {}
  virtual void omBeforeSave(HcContext&) {}
  virtual void omEndRun(HcContext&) {}
  // The structured equation of the variable being solved: before its end step (omFveHook),
  // and its model sources, first of the model terms (omAddSourcesSt).
  virtual void omFveHook(HcContext&) {}
  virtual void omAddSourcesSt(HcContext&) {}
  // The unstructured equation's model sources (uskAddModelSources), first for every variable.
  virtual void omAddSources(HcContext&) {}
  // True when the model solves variable iphi itself (the sweep then passes it over).
  virtual bool omCheckMeltPhi(HcContext&, std::int32_t /*iphi*/) { return false; }
  // The fans' forces into the body-force arrays of the unstructured grid (each sweep).
  virtual void omFanBodyForce(HcContext&) {}
  // Binds the built-in property function of the name to fn (left as it is when the model has
  // none of the name).
  virtual void prpBindH2(HcContext&, std::string_view /*name*/, VariantFn& /*fn*/) {}

  // ---- the turbulence models and the wall distance -------------------------------------------
  // Set-up with the fields, initial fields, release, the summary's constants, the step, the
  // restart output, the sweep start (with a model), before the turbulence equations, the step
  // report, the wall treatment of a diffusion coefficient, the model sources of the variable.
  virtual void acTurbSetup(HcContext&) {}
  virtual void acTurbInitFields(HcContext&) {}
  virtual void acTurbFree(HcContext&) {}
  virtual void acTurbPrintConstants(HcContext&) {}
  virtual void acTurbStep(HcContext&) {}
  virtual void acTurbOutput(HcContext&) {}
  virtual void acTurbBeginSweep(HcContext&) {}
  virtual void acTurbBeforeSolve(HcContext&) {}
  virtual void acTurbReport(HcContext&) {}
  virtual void acTurbWallBC(HcContext&) {}
  virtual void acTurbModelSources(HcContext&) {}
  // Required, per wall face: the diffusion coefficient of variable iphi at CV (ix, iy, iz).
  virtual double acTurbFaceGammaSt(HcContext&, std::int32_t /*iphi*/, std::int32_t /*ix*/,
                                   std::int32_t /*iy*/, std::int32_t /*iz*/) {
    return 0;
  }
  // Required with wall functions, per wall or contact face: the face diffusion coefficient of
  // variable iphi at the face of flow cell `cell` (the wall-function value in place of the
  // laminar one).
  virtual double acTurbFaceGammaUs(HcContext&, std::int32_t /*iphi*/, std::int32_t /*cell*/) {
    return 0;
  }
  // Required: the diffusion coefficient of WDIS on the unstructured grid.
  virtual void uskCalcGamWDIS(HcContext&) {}
  // Required: the source of WDIS on the unstructured grid (its unit volume source and its walls).
  virtual void uskAddWDISSource(HcContext&) {}
  // Required: LDIS from the solved WDIS on the unstructured grid.
  virtual void uskLdisFromWDIS(HcContext&) {}

  // ---- the free-surface models ---------------------------------------------------------------
  // Required: the solve of the volume fraction.
  virtual void stkSolveVOF(HcContext&) {}
  virtual void uskSolveVOF(HcContext&) {}
  // Events of a time step with VOF: the interface balance (mode), the mass-transfer
  // coefficient, the property start, the mass-transfer table (head at sweep 1, one line per
  // sweep), the temperature report.
  virtual void stkVOFBalance(HcContext&, int /*mode*/) {}
  virtual void uskVOFBalance(HcContext&, int /*mode*/) {}
  virtual void stkVOFLeeCoefTime(HcContext&) {}
  virtual void uskVOFLeeCoefTime(HcContext&) {}
  virtual void stkVOFPropInit(HcContext&) {}
  virtual void uskVOFPropInit(HcContext&) {}
  virtual void uskWriteCoefLee(HcContext&) {}
  virtual void uskWriteCoefLeeLine(HcContext&) {}
  virtual void stkVOFTemReport(HcContext&) {}
  // Required, per boundary face: the mixture conductance (per unit area) of CV (ix, iy, iz)
  // towards its boundary face (sx, sy, sz) at distance d.
  virtual double stkVOFWallConductance(HcContext&, std::int32_t /*ix*/, std::int32_t /*iy*/,
                                       std::int32_t /*iz*/, std::int32_t /*sx*/,
                                       std::int32_t /*sy*/, std::int32_t /*sz*/, double /*d*/) {
    return 0;
  }
  // Required, per face of a laminar free-surface run: the mixture conductance (per unit area)
  // of cell `cell` towards a wall or contact face at distance d.
  virtual double uskVOFWallConductance(HcContext&, std::int32_t /*cell*/, double /*d*/) {
    return 0;
  }
  // Required: the temperature term of a MASSONLY condition on the boundary face of CV `at` of
  // area A towards (dix, diy, diz), and of a MASSONLY source of measure M, with a mass flow.
  virtual void stkVOFTempBCMassOnly(HcContext&, const CvPos& /*at*/, double /*A*/,
                                    std::int32_t /*dix*/, std::int32_t /*diy*/,
                                    std::int32_t /*diz*/) {}
  virtual void stkVOFTempSrcMassOnly(HcContext&, double /*M*/) {}
  // Required: the phase-change terms of PF, TG and VOF; the body force of a velocity component
  // along its axis in place of buoyancy; the time term and the face terms of an axis of TG with
  // VOF.
  virtual void stkVOFMassTransfPF(HcContext&) {}
  virtual void stkVOFMassTransfTG(HcContext&) {}
  virtual void stkVOFMassTransfVOF(HcContext&) {}
  virtual void stkCalcVOFForceVars(HcContext&, Axis /*axis*/) {}
  virtual void stkAddTimeTermTGVOF(HcContext&) {}
  virtual void stkAddConvFluxesTGVOF(HcContext&, Axis /*axis*/) {}
  // Event of a save: the interface output, with the binary switch of the VTK files.
  virtual void saveSurfVOF(HcContext&, bool /*binary*/) {}

  // ---- the porous models and the second-level models (events) --------------------------------
  // Set-up with the fields, release, listing, the cell values before the property update, the
  // models' routines at a stage, the micro-level results under the results name.
  virtual void acFSModelsOnAlloc(HcContext&) {}
  virtual void acFSModelsOnFree(HcContext&) {}
  virtual void acPrintFSModels(HcContext&) {}
  virtual void acSetFSModelCellValue(HcContext&) {}
  virtual void acCallAllFSModels(HcContext&, int /*stage*/) {}
  virtual void saveL2Results(HcContext&, std::string_view /*name*/) {}

  // ---- user code (events) --------------------------------------------------------------------
  // The user events with their code: 1 before and 2 after the initial state, 3 before and 4
  // after a sweep, 5 before and 6 after a time step, 7 at the step report, 8 at finish, 9 at the
  // end of the time loop.
  virtual void uskCallHook(HcContext&, int /*code*/) {}
  // The user linear solver (the solver name USER) with the mode: 1 set-up, 2 release, 3 solve.
  virtual void acUserSolver(HcContext&, int /*mode*/) {}
  // The moments at which user code may act on the grid, on the initial values and at finish.
  virtual void acUserHookGrid(HcContext&) {}
  virtual void acUserHookInit(HcContext&) {}
  virtual void acUserHookFinish(HcContext&) {}
  // The user formulas: compiled after [Main] is read, their names bound after the set-up.
  virtual void acCompileMyForm(HcContext&) {}
  virtual void acBindMyFormNames(HcContext&) {}
  // The user sensors (step code: 1 initial state, 2 after a step or a steady sweep) and the
  // user scalars file.
  virtual void acWriteUserSensors(HcContext&, std::int32_t /*step*/) {}
  virtual void acWriteUserScalars(HcContext&) {}

  // ---- the equations of the unstructured grid ------------------------------------------------
  // Required: the steps the assembly (core/equation/uskFVE.h) takes from other modules: the
  // free-surface time term and face routine of TG. Per face
  // in a free-surface run (core/equation/uskFluxVel.h): the body-force term of the face velocity
  // from VP/aP, VN/aN, Af/|R| and d = centre(P) − centre(N).
  virtual void uskAddTimeTermTGVOF(HcContext&) {}
  virtual void uskAddConvFluxesTGVOF(HcContext&) {}
  virtual double uskVOFFaceBodyForce(HcContext&, std::int32_t /*face*/, double /*VaP*/,
                                     double /*VaN*/, double /*AfR*/, double /*dx*/, double /*dy*/,
                                     double /*dz*/) {
    return 0.0;
  }
  // Required with the free-surface force in the body forces: the cell forces of every velocity
  // component into the force arrays (force-split mode), or at inner face `face` the normal
  // force value (fcForcePLUS_FACE) and s, the force along the line between the cell centres.
  virtual void uskVOFForceSources(HcContext&) {}
  virtual void uskVOFFaceForce(HcContext&, std::int32_t /*face*/, double& /*normal*/,
                               double& /*s*/) {}
  // Required with the free-surface force outside the body forces: its cell source of velocity
  // component d (1, 2, 3) in every local flow cell (the momentum sources).
  virtual void uskVOFForceSourceComp(HcContext&, std::int32_t /*d*/) {}
  // Required by the TimeStep drive: the pressure and the shear force of the flow on patch ip,
  // summed over the processes.
  virtual void acPatchForces(HcContext&, std::int32_t /*ip*/, std::array<float, 3>& /*Fp*/,
                             std::array<float, 3>& /*Ftau*/) {}

  // ---- the linear-solver services of the unstructured grid (required) ------------------------
  // The point solution.
  virtual void uskSolvePointJacobi(HcContext&) {}

  // ---- the reports and debug output the special data ask for (events) ------------------------
  // The listing of the variables at a save of an unstructured run.
  virtual void uskSaveReport(HcContext&) {}
};

// The registered models, and per hook those that implement it in the order of registration.
struct AcModelRegistry {
  std::vector<std::shared_ptr<AcModelHooks>> models;
  std::array<std::vector<AcModelHooks*>, kAcHookCount> with;
};

}  // namespace hc
