// One sweep: a pass over all equations of the case. Both loops run acBeginSweep, acSolveSweep,
// then acAfterSweep and the models' event after the sweep. acSolveSweep fixes the order of the
// solves: the free-surface fraction first, then the SIMPLE family's momentum, face mass fluxes
// and pressure, the species, the energy branch, the models' event before the turbulence, the
// turbulence list, and last every variable not yet solved in table order. A variable that a
// model solves itself (core/case/acModels.h) is handed to it; the others go through the loops'
// steps (core/run/acRun.h). The models see each variable solved (their event after a solve).
#pragma once

namespace hc {

struct HcContext;

// Sweep start: porous-model values, properties (and the first sweep's face mass fluxes), the
// before-sweep user event, the sweep's bookkeeping and switches, the models' event before the
// sweep.
void acBeginSweep(HcContext& c);
// Every equation solve of the sweep, in the fixed order.
void acSolveSweep(HcContext& c);
// The after-sweep user event of the case's formulas.
void acAfterSweep(HcContext& c);

}  // namespace hc
