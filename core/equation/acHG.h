// The enthalpy mode: the gas energy equation solved for the enthalpy HG instead of the
// temperature TG, the temperature TTG derived from it through the property "T" of flow
// material 1 (a function of the enthalpy). The set-up check and the arrays of the mode, the
// conversion at a cell, the per-sweep update of TTG, CpG and the conductivity, and
// the temperatures of the boundary after each solve of HG.
#pragma once

#include <cstdint>

#include "core/equation/acFields.h"
#include "core/equation/acHGState.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;

// Set-up, called by acReadModel: with HG solved, refuses TG or TS solved too (187), species
// (188), no flow material with "CP" (189), the periodic modes DEV_MODE and DEV_TG_MODE (190) and
// a flow material 1 without "T" (105 " T(Hg)"), each as "PHI variable HG:" with the text, and
// keeps the row of "T". Nothing without HG.
void acCheckHGModel(HcContext& c);

// CpG, TTG and (unstructured) usTG_BS for the grid kind, with HG solved; acFreeHG releases them.
void acAllocHG(HcContext& c);

void acFreeHG(HcContext& c);

// The temperature for enthalpy h at cell `cell` (CV `at`).
float uskTempFromEnthalpy(HcContext& c, float h, std::int32_t cell);

float stkTempFromEnthalpy(HcContext& c, float h, const CvPos& at);

// The per-sweep step with HG solved: TTG from HG in every cell, CpG from "CP" (property
// functions see TTG), IsConstCP set; the caller then computes the conductivity. False, with
// nothing done, without HG.
bool acUpdateHG(HcContext& c, bool& IsConstCP);

// After each solve of HG: the boundary temperatures (unstructured usTG_BS, structured the
// boundary layers of TTG that the sub-domain owns).
void acBoundaryTempFromHG(HcContext& c);

}  // namespace hc
