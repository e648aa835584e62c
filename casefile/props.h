// Materials and their properties in the compiled case: [FLOW MATERIALS] and [STRUCT MATERIALS]
// name the materials, [PROPERTIES] holds the case-wide thermal settings and one entry per
// property value of a material.
#pragma once

#include <cstddef>
#include <string_view>

#include "casefile/kid.h"

namespace cf {

inline constexpr std::string_view kSectionFlowMaterials = "FLOW MATERIALS";
inline constexpr std::string_view kSectionStructMaterials = "STRUCT MATERIALS";
inline constexpr std::string_view kSectionProperties = "PROPERTIES";

inline constexpr std::size_t kMatNameLen = 16;
inline constexpr std::size_t kPropNameLen = 16;
// Reference enthalpies H0G of the species 1..8.
inline constexpr int kNoH0G = 8;

// [FLOW MATERIALS], [STRUCT MATERIALS]: NAME,i,"<name>" for material i.
inline constexpr KidKey kMatName{"NAME", KidType::Text, kMatNameLen};

// [PROPERTIES]: P0,0,<real>, T0,0,<real> and DELTMIN,0,<real>; H0G,n,<real> for every species
// n whose reference enthalpy is not near zero; then per entry k, in entry order: PROPNAME,j,
// "<name>" when entry k brings property name j first, MATINDEX,k,<m> (+i flow material i, -i
// structure material i), PROPINDEX,k,<j> and the variant value PROPVALUE with index k.
inline constexpr KidKey kPropP0{"P0", KidType::Real};
inline constexpr KidKey kPropT0{"T0", KidType::Real};
inline constexpr KidKey kPropDelTMin{"DELTMIN", KidType::Real};
inline constexpr KidKey kPropH0G{"H0G", KidType::Real};
inline constexpr KidKey kPropName{"PROPNAME", KidType::Text, kPropNameLen};
inline constexpr KidKey kPropMatIndex{"MATINDEX", KidType::Int};
inline constexpr KidKey kPropIndex{"PROPINDEX", KidType::Int};
inline constexpr std::string_view kPropValue = "PROPVALUE";

}  // namespace cf
