// The periodic inlet generator of the unstructured grid: its set-up and the inlet values.
//
// The case compiler cuts the stretch z = 0 .. SizePIG off the domain and closes it on itself:
// the faces of the inner patch "CYCLE_BS_Z" join the zone's top cells (their NEG side) to its
// bottom cells, and the inlet patch named by C(PIG.INLET) lies in the plane z = SizePIG.
// <case>.kpig (casefile/kpig.h) pairs each cycle-section cell with the inlet cell above it.
// During the run the cycle-section values are copied per pair into profiles
// (core/equation/uskPIGInlet.h), which the inlet conditions coded BC_PIG read through the value
// routines below: the inlet is fed the developed flow of the zone.
//
// uskPIGInit runs last in the unstructured grid entry (uskLoadGrid). Collective in a parallel
// run; only process 0 reads the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/case/acModelsState.h"
#include "core/grid/uskPIGState.h"

namespace hc {

struct HcContext;

// The value code of an inlet condition fed by the generator: BC_PIG = -1.76e22.
bool uskPIGIsValueCode(float v);

// The set-up: nothing without C(PIG.INLET); else the pairs read, the Z-periodic faces of the
// zone marked (CycFlags 0x200, Weight across the period SizePIG), IzLastPIG, the links of both
// patches' faces to the pairs, the inlet conditions bound, the listing block "PIG Model" and the
// console lines. A failure is an error "PIG model:" with Solver message 49, 21, 4, 168, 48 or
// 184 (in a parallel run stopping at the next collective check); the generator stays off.
void uskPIGInit(HcContext& c);

// Binds the inlet condition of variable iphi (0: none) to the profile when its Value carries
// the generator's value code: the profile allocated, Coef -5e30 (FixMass) for PF and -3e30
// (MassOnly) otherwise, Value a Virt variant named by the profile running the value routine;
// bound counts it. Anything else leaves the condition as it is.
void uskPIGBindInletBC(HcContext& c, std::int32_t iphi, PigProfile& profile, std::string_view name,
                       VariantFn routine, std::int32_t& bound);

// The inlet value routines: the profile value of the pair linked to the face of the inlet patch
// at which the value is asked (at.patch, at.pos; 0 elsewhere or for a face without pair). One
// routine per profile, bound to the Virt variants of the inlet conditions.
void uskPIGInletValue(const VariantAt& at, PigVar v, float& value);
template <PigVar V>
void uskPIGValue(const VariantAt& at, float& value) {
  uskPIGInletValue(at, V, value);
}
inline constexpr VariantFn uskPIGValueUGX = uskPIGValue<PigVar::UGX>;
inline constexpr VariantFn uskPIGValueUGY = uskPIGValue<PigVar::UGY>;
inline constexpr VariantFn uskPIGValueUGZ = uskPIGValue<PigVar::UGZ>;
inline constexpr VariantFn uskPIGValuePF = uskPIGValue<PigVar::PF>;
inline constexpr VariantFn uskPIGValueTG = uskPIGValue<PigVar::TG>;
inline constexpr VariantFn uskPIGValueHG = uskPIGValue<PigVar::HG>;
inline constexpr VariantFn uskPIGValueKSGS = uskPIGValue<PigVar::KSGS>;
inline constexpr VariantFn uskPIGValueKTUR = uskPIGValue<PigVar::KTUR>;
inline constexpr VariantFn uskPIGValueEPSTUR = uskPIGValue<PigVar::EPSTUR>;
inline constexpr VariantFn uskPIGValueOMTUR = uskPIGValue<PigVar::OMTUR>;

// The debug listing of the pairs and the links into the debug file (nothing when it is not
// open): "i, pigCellID_CYCLE, pigCellID_IN" per pair; per cycle face "i, face, POS, NEG, pair,
// pigCellID_CYCLE(pair)"; per inlet face "i, face, cell, pair, pigCellID_IN(pair)".
void uskPIGPrintPairs(HcContext& c);

}  // namespace hc
