// The temperature of a flow periodic in Z on the unstructured grid (core/equation/uskDev.h).
// With DEV_TG_MODE 2 a heat flux given on the walls heats the flow on its way through a period:
// the temperature is periodic less the streamwise gradient DEV_DTDZ of the energy balance, and
// its level is held by shifting the reference WhatTZERO chooses (the bulk or the volume-mean
// temperature) to 0 after each solve. Without the periodic temperature (DEV_TG_MODE 0) a
// periodic flow still shifts its temperature level (uskShiftTemperature). The values DEV_TWALL,
// DEV_QWALL, DEV_DTDZ, DEV_TBULK and DEV_TVOL (AcIntSources) go to the step report and to user
// formulas. Every sum is taken over all processes.
#pragma once

#include <cstdint>

#include "core/base/acKernel.h"

namespace hc {

struct HcContext;

// Mode 1 (the model check): DEV_TG_MODE 1 stops with Solver 144 ("DEV_TG_MODE=devTG_CONST",
// "UNCartes Grid"), DEV_TG_MODE 2 with TS solved with Solver 420 (the interface temperature is
// not there yet). Mode 2 (before the assembly of TG): the mean wall temperature DEV_TWALL, the
// mean wall heat flux DEV_QWALL = Σ q·a / Σ a over the cells beside the walls with a condition
// of TG, and DEV_DTDZ = Σ q·a / (M·cp) / Lz (M the rate through "CYCLE_BS_Z", cp of its last
// POS cell, Lz the Z extent of the grid). Mode 3 (after the correction of TG): DEV_TBULK on
// "CYCLE_BS_Z" and DEV_TVOL, then the shift to the reference.
void uskCalcDevTEM(HcContext& c, int mode);

// After each solve of TG when DEV_TG_MODE is 0: DEV_TBULK and DEV_TVOL become 0, and in a
// periodic flow (DEV_MODE not 0) they are the bulk temperature on the patch LES.UMPATCH
// ("CYCLE_BS_Z") and the volume mean, and the temperature is shifted to WhatTZERO's reference.
void uskShiftTemperature(HcContext& c);

// The per-cell routine of the wall heat, at the cell of position q of weight a of boundary
// entry i: W += a, Q += a·(value of the entry).
void uskSumWallHeat(HcContext& c, const UskPos& q, std::int32_t i, double a, double& Q, double& W);

}  // namespace hc
