// The sources and model terms of the structured equation being assembled. stkApplySources
// (declared in core/acCore.h; the assembly calls it just before the boundary conditions) runs
// stkApplyModelTerms and then the collective error check.
//
// stkApplyModelTerms adds the terms of the models by the current variable, in this order: the
// models' hook; then by variable: PF (porous pressure term with porous models, free-surface
// phase change), WDIS (wall-distance source), UGX/UGY/UGZ (main momentum sources, porous
// resistance with porous models, interface-wall friction: core/stkMomSrc.h), TG (energy sources,
// porous heat terms, with TS the TG-TS exchange in its coupled or its source form,
// free-surface phase-change heat), HG (energy sources), VOF (phase-change mass
// source), a species (porous species term, thermo- and barodiffusion); then the turbulence
// hook; last, for any other variable of the flow or structure phase in a case with porous
// models, the generic porous term.
//
// The terms built in other modules are reached through StkSrcCalls. An empty call does nothing
// where the case needs nothing of it, and stops the run with Solver message 420 naming the
// routine where the case needs the term.
#pragma once

#include <cstdint>
#include <functional>

namespace hc {

struct HcContext;

struct StkSrcCalls {
  // Every variable: the models' hook first, the turbulence hook last (nothing while empty).
  std::function<void(HcContext&)> omAddSourcesSt;
  std::function<void(HcContext&)> acTurbModelSources;
  // PF.
  std::function<void(HcContext&)> stkPressPorousSource, stkVOFMassTransfPF;
  // WDIS.
  std::function<void(HcContext&)> stkAddWDISSource;
  // TG and HG.
  std::function<void(HcContext&)> stkEnergySources, stkPorousTGTS, stkInterfaceTGTS,
      stkCoupledInterfaceTGTS, stkVOFMassTransfTG;
  // VOF.
  std::function<void(HcContext&)> stkVOFMassTransfVOF;
  // A species, called with its number (the digit of its name).
  std::function<void(HcContext&, std::int32_t species)> stkPorousConcSource;
  std::function<void(HcContext&)> stkThermoBaroDiff;
  // Any other variable with porous models.
  std::function<void(HcContext&)> stkAddPorousModelSources;
  // The free-surface body force of a velocity component (axis 1 X, 2 Y, 3 Z) in place of
  // buoyancy in a case with VOF.
  std::function<void(HcContext&, int axis)> stkCalcVOFForceVars;
};

struct StkSrcState {
  StkSrcCalls calls;
};

void stkApplyModelTerms(HcContext& c);

}  // namespace hc
