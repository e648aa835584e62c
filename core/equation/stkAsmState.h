// The state of the module of core/equation/stkAsm.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/case/acCoreState.h"
#include "core/grid/stkAccessState.h"

namespace hc {

struct HcContext;

// The pressure and momentum steps of stkPrepareFVE and stkCalcCoefRes and the viscosity of the
// velocity components, each defaulting to the solver's routine; a test derives and overrides
// the ones it scripts (c.stkAsm.steps).
class StkAsmSteps {
 public:
  virtual ~StkAsmSteps() = default;
  // PF: its faces and mass balance (core/equation/stkPress.h), and its end step.
  virtual void stkPreparePressFVE(HcContext& c);
  virtual void stkPressCoefRes(HcContext& c);
  // A velocity component along an axis: its faces and sources, and its end step
  // (core/equation/stkMom.h).
  virtual void stkAssembleMom(HcContext& c, Axis axis);
  virtual void stkMomCoefRes(HcContext& c, Axis axis);
  virtual void stkCalcGamVel(HcContext& c);
};

// The solver's own steps.
StkAsmSteps& stkSolverAsmSteps();

// The assembly's state: what stkPrepareFVE settles for its pass and the face routines read. The
// pass's phase mask (the flag-word bits of its CVs) is AcCurrent::PhaseMask.
struct StkAsmState {
  AcPhaseMode PhaseMode =
      AcPhaseMode::All;         // 0 no weight, 1 flow density and porosity, 2 solid fraction
  std::int32_t Scheme = 2;      // FVESheme of the variable
  std::int32_t SpeciesCol = 0;  // species column of the variable, 0 when not a species
  // The diffusion coefficient the conductance routines read, chosen per axis.
  const cf::Array3<float>* Gam = nullptr;
  StkInfo info;  // the INFO trace CV of the face routines
  StkAsmSteps* steps = &stkSolverAsmSteps();
};

}  // namespace hc
