// Sources and boundary conditions in the compiled case: [BOUNDARY CONDITIONS] and [SOURCES].
// An entry acts on one PHI variable over one grid object (IPATCH, the object's place in the
// grid file's object list; 0 for a source without object) with a linearised source: a
// coefficient and a value, each a variant value, and optional real parameters.
#pragma once

#include <string_view>

#include "casefile/kid.h"

namespace cf {

inline constexpr std::string_view kSectionBounds = "BOUNDARY CONDITIONS";
inline constexpr std::string_view kSectionSources = "SOURCES";

// Entries of one section (each section numbers its own from 1).
inline constexpr int kMaxSourceEntries = 16000;

// Per entry e, before each of its items: IPHI,e,<variable number> and IPATCH,e,<object>; then
// the item: the variant COEF with index e, the variant VAL with index e, or a real parameter
// DH.C<n>,e,<real> (n = 1 .. kNoSourceDH; the key as the case wrote it).
inline constexpr KidKey kSrcIPHI{"IPHI", KidType::Int};
inline constexpr KidKey kSrcIPATCH{"IPATCH", KidType::Int};
inline constexpr std::string_view kSrcCoef = "COEF";
inline constexpr std::string_view kSrcVal = "VAL";
inline constexpr std::string_view kSrcDH = "DH.C";
inline constexpr int kNoSourceDH = 8;

// The coefficient of a condition that fixes the variable at its value: the value is held on
// the object's faces. Wall objects get it with the value 0 for every variable that asks for
// it (WALLFIXNULL) and has no condition of its own there.
inline constexpr float kFixedValueCoef = -1.0e30f;

}  // namespace cf
