// Structure-medium patches: after the grid is built, every patch whose name begins with "#X_"
// gives the solid cells whose centres it holds its structure material and porous model, so
// that one solid can be made of several materials without a change of the grid. A patch is a
// box, a closed triangulated surface (3DBody) or an extruded contour (2DBody); the patches
// act in their order, so the last one that holds a cell decides its material.
#pragma once

#include <cstdint>
#include <span>

#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/cousdata.h"

namespace co {

// Every "#X_" patch in order, framed by its stage lines (catalogue text 95, a blank and the
// patch's name).
void cousApplyXPatches(CoDiag& d, std::span<const CoPatch> XPatches, CousGrid& g);

// The cells of a structure material and no flow material whose centre lies in the patch's
// bounds (inclusive) and inside its box, surface or contour get the medium (F = 0, the
// patch's structure material and porous model). When some did, the listing line
// " No. Cells=" with their number (echoed). Each returns that number.
std::int32_t cousXPatchBox(CoDiag& d, const CoPatch& x, CousGrid& g);
// Inside the surface by the parity of the crossings of one ray from the centre along the axis
// of the patch's smallest extent (Z on a tie), in the + direction.
std::int32_t cousXPatchSurface(CoDiag& d, const CoPatch& x, CousGrid& g);
// Inside the contour by cousInsideContour at the centre's coordinates in the contour's plane.
std::int32_t cousXPatchContour(CoDiag& d, const CoPatch& x, CousGrid& g);

// The point (u, v) of the plane of a 2DBody patch lies inside its contour: the parity of the
// segments crossed by the ray from it along +u, else of those crossed along +v.
bool cousInsideContour(const CoPatch& x, float u, float v);

}  // namespace co
