// The work arrays of the unstructured equations: coefficients, right-hand sides, the correction,
// face fluxes, diffusion coefficients, momentum source and body-force parts, PISO vectors.
// uskInitWorkArrays creates those the case needs once at start-up (through the allocator family
// of core/equation/acFields.h), uskSetPhaseArrays points the current-equation aliases and the
// linear system at the coefficient set of one phase, uskFreeWorkArrays releases them at finish.
#pragma once

#include "core/equation/acFields.h"
#include "core/equation/uskWorkState.h"
#include "les/uskLES.h"

namespace hc {

struct HcContext;

// Solver text: no coefficient arrays for this phase kind.
inline constexpr int kMsgNoPhaseArrays = 507;

// The needs of the case as the model settings, the field set-up and the grid left them.
UskWorkNeeds uskWorkNeedsOf(const HcContext& c);

// Creates the work arrays of w.need over the ranges r, in the order of their table, each
// cleared (fcVolFlowBV too); a direction of one finest-grid column borrows the structure
// diffusion array of another; the aliases and L point at the flow set (kind 3), L.clFCOR at
// clFCOR. A failed allocation is message 20 with the name: after fcVolFlowBV or bsCoFlux the
// routine returns at once, elsewhere it goes on with the next array.
void uskInitWorkArrays(HcContext& c, const UskRanges& r, UskWorkArrays& w, UskLES& L);

// Points the aliases of w and the coefficient views of L at the coefficient set kind: the
// structure set, the flow set, or the pair's diagonal and right-hand side with the flow
// (PairFlow) or structure (PairStruct) faces, clCoef12Cur unchanged. NoArrays has no set:
// Solver 507 with the kind.
void uskSetPhaseArrays(HcContext& c, UskWorkArrays& w, UskLES& L, AcCoefSet kind);

// Releases every created work array (a borrowed diffusion array is released with its owner
// only) and empties the aliases and the views of L.
void uskFreeWorkArrays(UskWorkArrays& w, UskLES& L);

// The driver's steps on the context's arrays (c.uskWork, c.ules) over c.uskr.
void uskInitWorkArrays(HcContext& c);
void uskFreeWorkArrays(HcContext& c);

}  // namespace hc
