// The state of the module of core/equation/stkSrc.h, as the solver context holds it.
#pragma once

#include <cstdint>

#include "core/base/acKernel.h"

namespace hc {

struct HcContext;

// The built model terms of the structured equation, each defaulting to the solver's routine; a
// test derives and overrides the ones it records (c.stkSrc.terms).
class StkModelTerms {
 public:
  virtual ~StkModelTerms() = default;
  // TG and HG: the energy sources (core/equation/stkHeat.h).
  virtual void stkEnergySources(HcContext& c);
  // With porous models: the pressure term of PF, the heat terms of TG and TS, the term of a
  // species (its number, the digit of its name), the generic term of any other variable
  // (core/equation/stkPorousSrc.h).
  virtual void stkPressPorousSource(HcContext& c);
  virtual void stkPorousTGTS(HcContext& c);
  virtual void stkPorousConcSource(HcContext& c, std::int32_t species);
  virtual void stkAddPorousModelSources(HcContext& c);
  // TG with TS: the interface exchange in its source form or its coupled form
  // (core/equation/stkCoupled.h).
  virtual void stkInterfaceTGTS(HcContext& c);
  virtual void stkCoupledInterfaceTGTS(HcContext& c);
  // A species: the thermo- and barodiffusion (core/equation/stkThermoDiff.h).
  virtual void stkThermoBaroDiff(HcContext& c, std::int32_t species);
};

// The solver's own terms.
StkModelTerms& stkSolverModelTerms();

struct StkSrcState {
  StkModelTerms* terms = &stkSolverModelTerms();
};

}  // namespace hc
