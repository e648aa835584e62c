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

// Computes user variable i over its CVs (structured grid) or cells (unstructured grid); a
// built-in one (no value of its own) by its name, over the cell list of its phase
// (uskCalcUserBuiltin, stkCalcUserBuiltin): "RCYL", "FiCYL" about ("X0.CYL", "Y0.CYL"), "RSPHE",
// "FiSPHE", "TetaSPHE" about ("X0.SPHE", "Y0.SPHE", "Z0.SPHE"), a missing centre datum 0 (the
// angles 0 at the centre); "_AlfaGS" (stage 11), "_KX", "_KY", "_KZ" (the axes of stage 7) of
// the cell's porous model, in its cells only; "UGR", "UGTETA" the radial and tangential velocity
// about "PolarCenter" (without it the error "User Variable UGR/UGTETA:", 24,
// `operator V("PolarCenter")`) when UGX and UGY are solved. Unstructured: the own cells of the
// phase (the grid of kind 3 for UGR, UGTETA); structured: the own CVs of a grid of kind 1.
// Another name or grid leaves the values.
void CalcUser(HcContext& c, std::int32_t i);

// Computes the user scalars of event k, each at no position (CV (0, 0, 0), or cell 0); a
// built-in one by its name (uskCalcPorousScalar, stkCalcPorousScalar): "_APorous.n" the exchange
// area Σ a·V (stage 8) over the own cells of porous model n; "_QPorous.n" the heat exchanged over
// its own flow cells, Σ c·V·(TS − TG) (stage 12), or with an L2 model (unstructured grid only;
// the structured grid gives 0) Σ a·V·(TL2 − TG)/(1/AlfaL2 + 1/h) (stages 8, 11); summed over
// the processes. A name of another form, or n not a whole number in 1..NoFSModel, leaves the
// value. A collective check follows.
void acCalcUserScalars(HcContext& c, int k);

}  // namespace hc
