// The initial values of the PHI fields: every variable from its initial-value variant, over the
// CVs of its phase, before the first sweep.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

// The flag bits of a structured CV that a phase selects (bit 1 flow CV, bit 2 structure CV):
// 1 Other 6, 2 Gase 2, 3 Liquid 2, 4 Flow 2, 5 Struct 4, 6 Space 6; any other phase none.
std::int32_t stkPhaseMask(std::int32_t phase);

// Every process at the same point. Structured grid: for each variable in table order, every
// property CV whose flag word has bit 0 clear and a bit of the variable's phase mask takes the
// value of PhiINIT at the CV (z outermost); other CVs keep their contents; in a parallel run the
// halo of the variable is exchanged. Unstructured grid: every value over the local cells is first
// cleared to 0; each variable then takes PhiINIT in the own cells of its phase's list, its halo
// is exchanged in a parallel run, and CurMinValue/CurMaxValue are reset to MinValue/MaxValue.
void acInitPhiFields(HcContext& c);

}  // namespace hc
