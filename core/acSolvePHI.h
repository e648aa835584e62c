// The solve sequence of one variable: assembly, residual bookkeeping, linear solve, user event,
// correction, bookkeeping after it; the stop test and iteration limit every linear solver
// asks for; and two end-of-sweep services (concentration sum, gas/structure temperature fill).
//
// The assembly and the correction of both grids, the VOF and unstructured pressure-correction
// solves, the periodic-temperature steps and the unstructured list routines live in modules
// built later: the sequence reaches them through AcSolveCalls. A call left empty stops the run
// when reached, naming the routine (Solver message 420); its module (or a test) fills it. The
// structured assembly is there already (core/stkAsm.h). The loop numbers read 0 and the
// profiler keeps no timers while theirs are empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/acCore.h"
#include "core/acHG.h"
#include "core/stkAsm.h"
#include "core/stkDev.h"
#include "core/stkDevTEM.h"
#include "core/stkPair.h"

namespace hc {

struct HcContext;

void stkAddCOR(HcContext& c);
void stkGMassFlux(HcContext& c);

struct AcSolveCalls {
  std::function<void(HcContext&)> uskPrepareFVE;
  std::function<void(HcContext&)> stkPrepareFVE = hc::stkPrepareFVE;  // core/stkAsm.h
  std::function<void(HcContext&)> uskAddCOR;
  std::function<void(HcContext&)> stkAddCOR = hc::stkAddCOR;  // core/stkCorr.h
  // The structured face mass fluxes of every axis (stkGMassFlux of core/stkFlux.h) and the
  // periodic drive's velocity step, which the correction reaches.
  std::function<void(HcContext&)> stkGMassFlux = [](HcContext& c) { hc::stkGMassFlux(c); };
  std::function<void(HcContext&, int mode)> stkCalcDevVel = hc::stkCalcDevVel;  // core/stkDev.h
  std::function<void(HcContext&)> uskSolveVOF, stkSolveVOF;
  std::function<void(HcContext&)> uskSolvePressCorr;
  std::function<void(HcContext&, int mode)> uskCalcDevTEM;
  std::function<void(HcContext&, int mode)> stkCalcDevTEM = hc::stkCalcDevTEM;  // core/stkDevTEM.h
  std::function<void(HcContext&)> uskShiftTempRef;
  std::function<void(HcContext&)> stkShiftTempRef = hc::stkShiftTempRef;  // core/stkDevTEM.h
  std::function<void(HcContext&)> acBoundaryTempFromHG = hc::acBoundaryTempFromHG;
  std::function<void(HcContext&, int, int)> uskLogMaxRes;
  std::function<void(HcContext&)> uskSumConcCorr;
  std::function<void(HcContext&)> stkSumConcCorr = hc::stkSumConcCorr;  // core/stkPair.h
  // The elimination step of the temperature pair on the unstructured grid (mode, gas, solid).
  std::function<void(HcContext&, int, std::int32_t, std::int32_t)> uskPairEliminate;
  std::function<void(HcContext&)> uskCopyTGTS;
  // The sweep profiler: a timer of the label at the level, and its stop. Empty: no timers.
  std::function<void(HcContext&, std::string_view label, int level)> acSweepProfStart;
  std::function<void(HcContext&, std::string_view label)> acSweepProfStop;
  // Where the run loops are: the sweep and the time-step number.
  std::function<std::int32_t(HcContext&)> iSWEEP, iTime;
};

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
  AcSolveCalls calls;
};

void acSolvePHI(HcContext& c, std::int32_t iPHI);
// Mode 1 after the assembly, any other value after the correction.
void acCalcPHIResidual(HcContext& c, int mode);
void acCalcVelRefTot(HcContext& c);
// Widens CurMinPHI and CurMaxPHI by the boundary-face values of the current variable
// (unstructured grid).
void uskBoundMinMax(HcContext& c);
// True when the linear solver may stop (strict comparisons; a NaN never converges).
bool acLESConverged(const HcContext& c, double maxRes, double totRes, double maxCor);
std::int32_t acGetPHIMaxIter(const HcContext& c);
void acSumConcCorr(HcContext& c);
void acCopyTGTS(HcContext& c);

}  // namespace hc
