// The events that compute the user variables and scalars of the case (core/case/acUserVars.h): the
// event dispatch, the computation of a variable over its CVs or cells or its patch, the end
// layers of a structured variable, and the scalars.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

// Raises event k (0..7): computes the user variables whose mask has bit k (for k 7 only those
// whose IPHI is curPhi), each followed by a collective check, then for k < 7 the user scalars.
// On the unstructured grid event 7 selects the cell list of curPhi's Phase again after each
// user variable.
void acCalcUserEvent(HcContext& c, int k, std::int32_t curPhi = 0);

// Computes user variable i over its CVs (structured grid) or cells (unstructured grid).
void CalcUser(HcContext& c, std::int32_t i);

// Computes the user scalars of event k, each at no position (CV (0, 0, 0), or cell 0); a
// collective check follows.
void acCalcUserScalars(HcContext& c, int k);

}  // namespace hc
