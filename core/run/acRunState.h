// The state of the module of core/run/acRun.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/acProfState.h"
#include "core/case/acCaseState.h"

namespace hc {

struct HcContext;

// The steps of other modules that the loops hand work to, each defaulting to the solver's
// routine; a test derives and overrides the ones it scripts or records (c.loop.steps).
class AcLoopSteps {
 public:
  virtual ~AcLoopSteps() = default;
  // The solve of one variable (assembly, linear solve, correction, residuals: it sets the
  // variable's Err, LESIter and IsSolvedEarly), and of a pair solved together.
  virtual void acSolvePHI(HcContext& c, std::int32_t iPHI);
  virtual void acSolvePairPHI(HcContext& c, std::int32_t p, std::int32_t q);
  // The coupled solve of TG and TS: stkSolveCoupled_TGS, or usSolveHypreTGS on the
  // unstructured grid.
  virtual void solveCoupledTGS(HcContext& c);
  // The face mass fluxes of the grid kind; mode 0 at the first sweep, 1 after the momentum.
  virtual void massFlux(HcContext& c, std::int32_t mode);
  // The PISO correction after the pressure correction: stkPISO, or uskPISO on the
  // unstructured grid.
  virtual void piso(HcContext& c);
  virtual void acCalcFlowProp(HcContext& c);
  // The closures after the species and at the end of the sweep.
  virtual void acSumConcCorr(HcContext& c);
  virtual void acCopyTGTS(HcContext& c);
  // The user event of a bit (core/case/acUserVars.h).
  virtual void acCalcUserEvent(HcContext& c, std::int32_t bit);
  // The stop-file poll: 0 no command, 1 stop after saving, above 1 stop at once.
  virtual std::int32_t acPollCommands(HcContext& c);
  virtual void acSaveResults(HcContext& c);
  virtual void acWriteKCP(HcContext& c);
  virtual void acSweepReport(HcContext& c);
};

// The solver's own steps.
AcLoopSteps& acSolverLoopSteps();

// The settings of other modules that the loops read. The module that reads or derives each one
// sets it here; until then each keeps the default of its section.
struct AcRunSettings {
  // [Solver]
  std::int32_t MaxSweep = 100;
  std::int32_t MaxBeforeSweep = 1000;
  float TimeSolution = -1.0f;  // seconds; not positive: no limit
  TimeScheme TemporalSheme = TimeScheme::TTS_IMPLICIT;
  std::string LESSolver;  // the default linear solver, 32 characters
  // [Control]
  float TimeOutSweep = 2.0f;
  // The linear-solver set-up: stop a loop once every equation takes one linear iteration, and
  // the iterations of the pressure correction's second (PISO) linear solve in the last sweep.
  bool IsStopOneIterLES = false;
  std::int32_t PisoLESIter = 0;
  // The turbulence model: the start delay in sweeps and the ramp after it, the time step from
  // which the delay is dropped, and the list of its variables (PHI numbers, ended by 0).
  std::int32_t SweepBeforeKE = 0;
  std::int32_t NoSmoSweepKE = 0;
  std::int32_t TimeBeforeKE = 0;
  std::array<std::int32_t, 16> TurbPhi{};
  // The field set-up: TG and TS solved together, the wall-distance array allocated, the body
  // force of the momentum interpolation.
  bool IsCoupledSolveTGS = false;
  bool IsLDIS = false;
  bool IsBodyForce = false;
  // The restart reader: the run continues a time-dependent restart.
  bool IsTimeRestart = false;
  // The periodic drive: the relative flow-rate error of its last update.
  double DevRateError = 0;
  // The free-surface solver: the step's CICSAM iterations, its interface correction iterations
  // and correction sub-steps, and whether it took sub-steps.
  std::int32_t CicsamIter = 0;
  std::int32_t VofCorIter = 0;
  std::int32_t VofCorrStep = 0;
  bool IsVofSubStep = false;
};

// The known-constant flags of the flow-property update: set once every flow material gives the
// property as a constant and its array is filled; while set the array is not filled again.
struct AcFlowPropFlags {
  bool IsConstDens = false;
  bool IsConstVisc = false;
  bool IsConstCP = false;
  bool IsConstCond = false;
};

// Two or three time levels of one field: acBeforeTime copies the current values into the old
// level, after shifting the old level into the old-old level in a three-level run (or always,
// for a history value of three levels). The field owners register their levels.
template <class T>
struct AcTimeLevels {
  std::span<T> cur, old, old2;
  bool always3 = false;
};

// Switches of one sweep that the assembly reads: cleared (set for IsPLevelFree) at each sweep
// start.
struct AcSweepFlags {
  bool IsGamVelDone = false;
  bool IsGamTSDone = false;
  bool IsGFUNDone = false;
  bool IsPLevelFree = true;
};

// The run state, equal on all processes. The current time is AcCurrent::Time and the time
// step AcTimeGrid::dTime, both double: a 32-bit Time += dTime stops advancing once dTime falls
// below the last bit of Time.
struct AcRun {
  std::int32_t iSweep = 0;  // sweeps of the loop, or inner sweeps of the step
  std::int32_t iTime = 0;   // time-step number
  bool IsNextSweep = false;
  bool IsNextTime = false;
  bool IsStopCommand = false;  // a stop with final save was requested
  bool IsSaveSweep = false;    // the sweep-cadence save of the steady loop runs
  std::string StatusRES;       // verdict of the last convergence test, 20 characters
  std::int32_t NoPollSweep = 1;
  float TimePerSweep = 0;
  bool IsPollCadenceSet = false;  // the cadence was measured in this run
  std::string RunTimeText;        // the loop's elapsed time as text
  double RunSeconds = 0;          // and in seconds
  std::int32_t StepOutSweepRES = -1, BegOutSweepRES = -1;
  std::int32_t MaxTimeStep = -1;
  // The time loop: steps of this run, the previous step (-1 not known), the inner-sweep and
  // CICSAM statistics.
  std::int32_t NoStep = 0;
  double dTimeOld = -1.0;
  std::int32_t MaxSweepIter = 0, MinSweepIter = 10000;
  double SumSweepIter = 0;
  std::int32_t MaxCicsamIter = 0, MinCicsamIter = 10000;
  double SumCicsamIter = 0;
  // The flow-property update's known-constant flags, cleared at the start of each loop.
  AcFlowPropFlags IsFlowPropDone;
  // The position in the species list while the species are solved (1-based; 0 outside).
  std::int32_t iConcPos = 0;
  AcSweepFlags sweep;
  // The periodic drive's flow rate and friction factor for the step report.
  float DEV_FLOWRATE = 0, KSI = 0;
  AcProf prof;
  AcRunSettings set;
  AcLoopSteps* steps = &acSolverLoopSteps();
  std::vector<AcTimeLevels<double>> levels8;
  std::vector<AcTimeLevels<float>> levels4;
};

}  // namespace hc
