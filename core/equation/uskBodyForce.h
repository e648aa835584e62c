// The face-balanced body forces of the unstructured grid ("Body Force model" of the momentum
// interpolation). Every volume force on a velocity component (the sources of body-force patches
// and of the whole domain, the porous-structure resistance, the free-surface force, fans) is
// collected per cell in the split form F⁺ − F⁻·u (clForcePLUS, clForceMINUS: per unit fluid
// volume), expressed at each inner face as a normal value and coefficient (fcForcePLUS_FACE,
// fcForceMINUS_FACE, read by the face mass fluxes) and rebuilt in the cells from those face
// values, so that cell and face forces balance: with s the normal face force times the normal
// part of the line between the two centres (the whole line would lean a vertical force sideways
// at the faces of refined cells), each cell takes its share of s·A·n over its faces, the
// boundary faces close the sum, and the result divided by the fluid volume is the balanced cell
// force. A direction
// is balanced when its velocity exists and the grid has more than one finest column along it.
// The net force enters the momentum equations as an explicit source (uskAddBodyForceRHS).
#pragma once

#include <cstdint>

#include "core/equation/uskBodyForceState.h"

namespace hc {

struct HcContext;
struct UskWorkArrays;

// The switches (field set-up, before the model settings): the body-force patches get their
// numbers (BodyForceNo 1, 2, ... in patch order, logical special datum "BodyForce.<patch>" on
// patches of kind 1 to 3), then "BodyForce.*", IsBodyForcePorous (only with porous-structure
// models), IsBodyForceVOF (with VOF, and only with gravity by density or surface tension),
// IsBodyForceVOF_byFACE, IsTimeRHIE_CHOW (never steady). Nothing without a velocity component.
void acReadBodyForceModel(HcContext& c);

// Once per sweep before the velocity equations (ModelRHIE_CHOW, SIMPLE or PISO): the forces
// cleared, collected, exchanged, divided by the fluid volume Por·V, balanced and exchanged.
void uskCalcBodyForces(HcContext& c);

// The volume sources of the body-force patches (and with "BodyForce.*" of the whole domain) of
// each velocity component into the force arrays, through the cell-source routine in its
// force-split mode: Sp·u_ref + Su into F⁺, Sp into F⁻ (an explicit source Su into F⁺).
void uskCollectBodyForceSources(HcContext& c);
// The volume source of variable iphi on patch `patch` (0 the whole domain) over its cells.
void uskApplyBodyForcePatch(HcContext& c, std::int32_t patch, std::int32_t iphi);

// At cell k: F⁺ of direction d (0..2) += value, F⁻ += coefficient.
void uskAddForceCoef(UskWorkArrays& w, std::int32_t k, int d, double value, double coefficient);

// The resistance of the porous-structure models (the terms of uskPorousResistance) into the
// force arrays of the flow cells.
void uskPorousBodyForces(HcContext& c);

// The two passes of the balancing: F⁺ from the face values (uskFaceForcePlus), then F⁻ from the
// face values of F⁻·u (uskFaceForceMinus) where the velocity is not about 0 and the balanced
// coefficient not negative (else the collected F⁻ stays). Neither pass reads what the other
// writes, so both are formed in one walk over the faces (two with the free-surface face force).
// The faces outside the flow faces get the face values 0.
void uskBalanceBodyForces(HcContext& c);
void uskFaceForcePlus(HcContext& c, std::int32_t face);
void uskFaceForceMinus(HcContext& c, std::int32_t face);

// At the end of the source step of a velocity component, once the forces exist: Rp +=
// Por·V·(F⁺ − F⁻·u) over the current phase's cells, the magnitude into the source norm.
void uskAddBodyForceRHS(HcContext& c);

}  // namespace hc
