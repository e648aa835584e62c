// The model settings every solver module obeys: the concentration (species) variables and the
// mixture-property model, whether the flow has velocities, the free-surface (VOF) model with its
// scheme, material constants and phase change, the species' thermo- and barodiffusion sources
// and the Courant limit. acReadModel derives them once at start-up from the PHI table, the
// special data and the constants of flow material 1; afterwards they are only read (the model
// checks may clear the species sources, the materials fill ConcMolW).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/equation/acFields.h"
#include "core/equation/acModelState.h"

namespace hc {

struct HcContext;

// Derives the settings (every process alike; no messages). A required VOF material constant
// that is absent or not a constant is message 105 with its name and "for VOF model". Sets
// WayOfSolve to 1 in a case without velocities.
void acReadModel(HcContext& c);

// The last step of acReadModel: the model arrays of the grid kind the case needs, in their fixed
// order, each cleared (the structured debug records excepted). After a failure of an array
// outside the allocator family the rest of the step is skipped.
void acAllocModelArrays(HcContext& c);

// Releases every model array that is allocated (each once).
void acFreeModelArrays(HcContext& c);

// The free-surface model's own arrays of a case with VOF on the grid kind's ranges, in their
// fixed order, each cleared (the phase-change sums only with TG and a phase change); a failure
// is message 20 with the name, and the rest of the step is skipped. Nothing without VOF.
void acAllocVOFArrays(HcContext& c, AcVOFArrays& v);

// Releases every array of v that is allocated (each once).
void acFreeVOFArrays(AcVOFArrays& v);

// The maximum-residual history of one variable as allocated: its ten columns of 2000 sweeps,
// every element 0 (no row).
AcFVEInfoIter acFreshFVEInfoIter();

// The views of the structured model arrays that the grid accessors read.
StkModelArrays acStkModelViews(AcStkModelArrays& a);

// Forces the settings of WDIS and, without a flow, no convection of any variable (there is no
// mass flux), and refuses forbidden combinations: velocities missing along an axis with more
// than one cell (123 with the last axis's code), VOF in a steady or three-level
// run or with species, thermo- or barodiffusion except with two species and one flow material
// (named stops), a negative relaxation of PF (151 with the name), the byWILKE mixture model
// without the gas temperature TG (448).
void acCheckModel(HcContext& c);

}  // namespace hc
