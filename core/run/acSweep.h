// One sweep: a pass over all equations of the case. Both loops run acBeginSweep, the model and
// user hooks, acSolveSweep, then acAfterSweep. acSolveSweep fixes the order of the solves: the
// free-surface fraction first, then the SIMPLE family's momentum, face mass fluxes and pressure,
// the species, the energy branch, the turbulence list, and last every variable not yet solved
// in table order. The solves themselves go through the loops' steps (core/run/acRun.h), the
// models' parts through their hooks (core/case/acModels.h).
#pragma once

namespace hc {

struct HcContext;

// Sweep start: porous-model values, properties (and the first sweep's face mass fluxes), the
// before-sweep user event, the sweep's bookkeeping and switches, the turbulence update.
void acBeginSweep(HcContext& c);
// Every equation solve of the sweep, in the fixed order.
void acSolveSweep(HcContext& c);
// The after-sweep user event, and the user sensors in a steady run.
void acAfterSweep(HcContext& c);

}  // namespace hc
