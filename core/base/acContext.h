// hydrocore's state: one context per process, owned by the program's main and passed to the
// driver. Each module keeps its state in its own member, so a test builds a fresh context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/ctlClient.h"
#include "core/base/acErrorState.h"
#include "core/base/acIOState.h"
#include "core/base/acPrintState.h"
#include "core/case/acCaseState.h"
#include "core/case/acControlState.h"
#include "core/case/acCoreState.h"
#include "core/case/acKidLine.h"
#include "core/case/acModelsState.h"
#include "core/case/acSolverSetState.h"
#include "core/case/acTimeGridState.h"
#include "core/case/uskBlockCorState.h"
#include "core/equation/acFieldsState.h"
#include "core/equation/acHGState.h"
#include "core/equation/acMatPropState.h"
#include "core/equation/acModelState.h"
#include "core/equation/acSolvePHIState.h"
#include "core/equation/acSolversState.h"
#include "core/equation/stkAsmState.h"
#include "core/equation/stkBCState.h"
#include "core/equation/stkDevState.h"
#include "core/equation/stkInfoState.h"
#include "core/equation/stkSrcState.h"
#include "core/equation/stkThermoDiffState.h"
#include "core/equation/uskBCState.h"
#include "core/equation/uskBodyForceState.h"
#include "core/equation/uskFluxVelState.h"
#include "core/equation/uskGradState.h"
#include "core/equation/uskSrcState.h"
#include "core/equation/uskWorkState.h"
#include "core/grid/acGridState.h"
#include "core/grid/stkAxisState.h"
#include "core/grid/stkGridState.h"
#include "core/grid/uskDebugState.h"
#include "core/grid/uskPIGState.h"
#include "core/grid/uskService.h"
#include "core/output/acResultsState.h"
#include "core/output/acVTKState.h"
#include "core/run/acRunState.h"
#include "fmpich/ntMpich.h"
#include "ftools/atTOOLS.h"
#include "ftools/atTimer.h"
#include "les/uskLES.h"
#include "parall/stkSplit.h"

namespace hc {

struct HcContext;

// The case the run works on.
struct AcMain {
  // Command-line argument 1, whole; on process 0 after start-up the name the case opened by.
  std::string CasePath;
  // The opened name without the extension of its last component; the listing and the
  // run-control files are named from it.
  std::string CaseBase;
};

// Whether the finish runs, and with which code: a stop asked for during the finish ends the
// process with this first code instead of entering the finish again.
//
// Stop is the run's stop (acSolverStop), set by the driver before anything can fail: the error
// service, below the driver, ends the run through it. A context without one (a module driven
// alone, as in the module tests) stops with the code and no finish.
struct FinishState {
  bool Finishing = false;
  int Code = 0;
  void (*Stop)(HcContext& c, int code) = nullptr;
};

struct HcContext {
  std::vector<std::string> args;  // command-line arguments after the program name
  ft::Tools tools;                // rules, install folder and language (set up with the units)
  NtRun run;                      // IsParallel, NoProc, MyID, rank text
  AcMain main;
  ft::Timers timers;  // slot 1: the run, from start-up to finish
  UnitTable units;
  ErrorState err;
  MessageCatalog msg;
  KidLine kid;         // the compiled-case reader (process 0)
  AcCase cas;          // the case: [Main], [Parall], derived flags and case tables
  AcModel model;       // the model settings derived from the case
  AcGridHead grid;     // the head of the grid file
  AcCurrent cur;       // the current position and time
  AcTimeGrid tgrid;    // the time zones and the run's step and save times
  UskGridCounts usk;   // the counts and volumes of an unstructured grid
  AcFieldViews views;  // the grid and field values a table variant reads
  TResidual res;       // the residual accumulators of the variable being solved
  AcTurb turb;         // the turbulence framework
  AcForm form;         // the user formulas' calculator
  AcPrint print;
  AcModelRegistry models;        // the models and user code, by the interfaces they implement
  StkSplit split;                // structured split: sub-domain ranges, links, exchange buffers
  StkGridState stk;              // the structured grid of this process
  StkWorkArrays stkWork;         // coefficient and work arrays of the structured equations
  StkLES les;                    // the structured system the linear solvers read
  UskLES ules;                   // the unstructured system the linear solvers read
  UskWorkArrays uskWork;         // coefficient and work arrays of the unstructured equations
  StkAsmState stkAsm;            // the structured assembly of the variable being solved
  StkBCState stkBC;              // the structured boundary loops and conditions
  MonitorLink link;              // monitor link and run-control files (process 0)
  AcSolverSet solver;            // [Solver] settings, time step and three-level weights
  AcSolvers lsolv;               // the linear solvers: registry, names in use, back-ends
  AcSolveSeq solve;              // the variable being solved and the sequence's calls
  std::int32_t SaveCounter = 0;  // results saved so far (the results writer counts them)
  AcVTKState vtk;                // the VTK saves of the run
  AcResults results;             // the saves and the restart
  FinishState fin;

  // The unstructured grid: records, phase lists, sparse-row starts and halo exchanges.
  UskGridService ugrid;
  // The gradient lists of the most recent cell gradient and the least-squares work values.
  UskGradState ugrad;
  // The periodic inlet generator of the unstructured grid.
  UskPIGState pig;
  // The Z-plane block correction of the unstructured linear solves.
  UskBlockCorState blockCorr;

  // The field tables, the model arrays and the unstructured ranges they are allocated over.
  AcFields fields;
  AcModelArrays marr;
  UskRanges uskr;
  // The material-property fills and the enthalpy mode.
  AcMatPropState matprop;
  AcHGState hg;
  // The run loops: their state, the settings they read and the steps they hand out.
  AcRun loop;
  // The [Control] settings and the report rows.
  AcControl ctl;
  // The porous model being called, and the model terms of the structured equations.
  AcFSCall fscall;
  StkSrcState stkSrc;
  UskSrcState usrc;         // the unstructured sources and conditions of the current variable
  UskBCState ubc;           // the boundary patch being applied
  UskFluxVelState uflux;    // the face mass fluxes of the unstructured grid
  UskBodyForceState ubody;  // the switches of the face-balanced body forces
  UskDebugState udebug;     // the debug aids and reports of the unstructured grid
  StkInfoState stkInfo;     // the debug reports of the structured grid
  // The periodic drive of a fully developed flow on the structured grid.
  StkDevState stkDev;
  // The angular sampling of the axis of a full-circle cylindrical grid.
  StkAxisState stkAxis;
  // The driving force of the species' thermo- and barodiffusion face fluxes.
  StkThermoDiffState thermoDiff;
};

}  // namespace hc
