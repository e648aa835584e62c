// Per-cell material properties: a property of the flow or structure materials ("Dens", "Visc",
// "CP", "H", "Cond", a variable's diffusion property ...) filled into a cell array material by
// material, each cell evaluated where the property is not a constant, optionally under-relaxed
// by the special datum "Relax." + the property name; and the value of an enthalpy-type property
// at a given cell (CV) for a given temperature. Twins: `usk` over the cells IpCVF..IpCVL of the
// unstructured grid (halo cells included), `stk` over the property CVs of the structured
// sub-domain whose flag word has bit 0 clear.
//
// The phase text decides by its first character: 'G' and 'L' the flow materials, anything else
// the structure materials.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/equation/acFields.h"
#include "core/equation/acMatPropState.h"
#include "core/grid/stkAccess.h"

namespace hc {

struct HcContext;

// Fills the whole target (or column k of the table) with the property `name` (used trimmed) of
// the phase's materials. allConst becomes 1 when every material gives the property as a
// constant, else 0; a phase without materials returns at once and leaves target and allConst
// untouched. A material without the property stops the run (messages 105 and 106) after the
// materials before it were filled.
void uskCalcMatProp(HcContext& c, std::string_view phase, std::string_view name,
                    cf::Array<float, 2>& target, std::int32_t& allConst);

void stkCalcMatProp(HcContext& c, std::string_view phase, std::string_view name,
                    cf::Array3<float>& target, std::int32_t& allConst);

void uskCalcMatPropCol(HcContext& c, std::string_view phase, std::string_view name,
                       cf::Array<float, 2>& target, std::int32_t k, std::int32_t& allConst);

void stkCalcMatPropCol(HcContext& c, std::string_view phase, std::string_view name,
                       StkTable4R4& target, std::int32_t k, std::int32_t& allConst);

// The enthalpy-type property of flow material m registered in slot k (1..8) of HgId, evaluated
// at cell `cell` (CV `at`) for temperature T: 0 without a row or for a constant.
float uskGetCellMatProp(HcContext& c, std::int32_t m, float T, std::int32_t k, std::int32_t cell);

float stkGetCellMatProp(HcContext& c, std::int32_t m, float T, std::int32_t k, const CvPos& at);

}  // namespace hc
