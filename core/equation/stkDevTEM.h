// The temperature of a fully developed (streamwise-periodic) flow on the structured grid, a
// block one CV thick along Z driven by the periodic drive (core/equation/stkDev.h). DEV_TG_MODE
// chooses the wall treatment: 1 a common fixed wall temperature, 2 a given wall heat flux, the
// temperature being shifted after each solve so that its level does not drift. The values
// DEV_TWALL, DEV_QWALL, DEV_DTDZ, DEV_TBULK and DEV_TVOL (AcIntSources) go to the step report,
// the results header and user formulas.
//
// In a parallel run every sum is taken over all processes (the heat flux and area of the
// walls, the mass flow and the bulk and volume sums of the layer), and the heat capacity is the
// largest over the processes that have flow CVs.
#pragma once

namespace hc {

struct HcContext;

// Mode 1 (the model check at set-up): with DEV_TG_MODE 1 every wall of kind 4 with a condition
// of TG must be adiabatic or at one common temperature (within 1 degree) other than 0, else
// the run stops with Solver message 144; DEV_TG_MODE 2 with TS solved is not available yet.
// Mode 2 (before the assembly of TG): with DEV_TG_MODE 2 the mean wall temperature; the mean
// wall heat flux and the streamwise temperature gradient of the energy balance. Mode 3 (after
// the solve of TG): the bulk and volume-mean temperatures, then with DEV_TG_MODE 2 the shift of
// the reference chosen by WhatTZERO to 0.
void stkCalcDevTEM(HcContext& c, int mode);

// After each solve of TG when DEV_TG_MODE is 0, in a periodic-flow run with one CV along Z: the
// bulk and volume-mean temperatures, and the temperature (with TS when the two are solved as
// one system) shifted so that the reference WhatTZERO chooses is 0. Elsewhere DEV_TBULK and
// DEV_TVOL become 0.
void stkShiftTempRef(HcContext& c);

}  // namespace hc
