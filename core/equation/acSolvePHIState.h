// The state of the module of core/equation/acSolvePHI.h, as the solver context holds it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/case/acCoreState.h"

namespace hc {

struct HcContext;

// The structured steps of a solve, each defaulting to the solver's routine; a test derives and
// overrides the ones it scripts or records (c.solve.steps).
class AcSolveSteps {
 public:
  virtual ~AcSolveSteps() = default;
  // The assembly of the current variable (core/equation/stkAsm.h) and its correction
  // (core/equation/stkCorr.h).
  virtual void stkPrepareFVE(HcContext& c);
  virtual void stkAddCOR(HcContext& c);
  // The face mass fluxes of every axis (core/equation/stkFlux.h), formed by the pressure correction
  // and by the loops.
  virtual void stkGMassFlux(HcContext& c);
  // After HG: the boundary temperatures; after TG: the shift of the temperature reference.
  virtual void acBoundaryTempFromHG(HcContext& c);
  virtual void stkShiftTempRef(HcContext& c);
  // The assembly of the current variable on the unstructured grid and its correction
  // (core/equation/uskFVE.h).
  virtual void uskPrepareFVE(HcContext& c);
  virtual void uskAddCOR(HcContext& c);
  // The pressure correction of the unstructured grid (core/equation/uskPress.h).
  virtual void uskSolvePressCorr(HcContext& c);
};

// The solver's own steps.
AcSolveSteps& acSolverSolveSteps();

struct AcSolveSeq {
  std::int32_t iCurPHI = 0;
  TPhiInfo* CurPHI = nullptr;
  bool IsCurVel = false;
  // The pressure stage whose statistics the conjugate-gradient solvers file: 1 main pressure
  // correction, 2 PISO correction, 3 second correction step.
  std::int32_t iPressStage = 1;
  // [Control] settings the bookkeeping reads: which ratio goes into the residual window, and
  // the monitor cell (unstructured) or CV (structured), 0 on processes that do not own it.
  std::int32_t TypeResWin = 2;
  std::int32_t IDMon = 0;
  std::int32_t IMonX = 0, IMonY = 0, IMonZ = 0;
  AcSolveSteps* steps = &acSolverSolveSteps();
};

}  // namespace hc
