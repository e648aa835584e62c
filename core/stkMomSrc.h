// The source terms of the structured momentum equations UGX, UGY, UGZ, added while the equation
// of a velocity component is assembled (stkApplyModelTerms, core/stkSrc.h, calls them in this
// order: main sources, porous resistance when the case has porous models, interface-wall
// friction):
//
// - main sources: on a cylindrical grid (X the radius r, Y the angle θ) the centrifugal,
//   Coriolis and viscous curvature terms of UGX and UGY; buoyancy (ArxForce 3 by density, 2 by
//   temperature with the expansion coefficient of stkCalcBeta; a case with the volume fraction
//   VOF hands the force to the free-surface model instead); the pressure-gradient term of every
//   velocity face with the face coefficient ApUGX/ApUGY/ApUGZ the pressure correction reads; and
//   for UGZ the streamwise drive of DEV_MODE 2 on the layer IZ = 1;
// - porous resistance: (Pore·ρ·ν/(K + 1e-20) + C)·V from the CV's porous model (stage 7 gives
//   the axis values K, stage 10 the coefficient C);
// - interface-wall friction: |area|·ν/distance on every flagged side of the CVs of the
//   flow-structure patches (kind 5).
//
// A source of a CV is shared by the velocity faces of the CV the equation solves (half to each
// when both are, on a cyclic axis the second half of the last CV to the first face); along an
// axis of one CV the component is a cell value and takes the whole source at the CV itself.
// Implicit sources (Sp, Su) add Sp to Ap and Su − Sp·u to Rp; explicit ones Su to Rp; each Rp
// amount is added in absolute value to the source norm c.res.CurRefTotRes.
//
// The CV loops run over the loop range of the equation: the CVs this process calculates, along
// the component's own axis from its first property CV (the face between a low halo CV and the
// first own CV is solved here). In a parallel run the main sources of UGX and UGY on a
// cylindrical grid exchange a halo (collective).
#pragma once

#include <cstdint>

#include "core/acKernel.h"

namespace hc {

struct HcContext;

void stkMomSourcesUGX(HcContext& c);
void stkMomSourcesUGY(HcContext& c);
void stkMomSourcesUGZ(HcContext& c);
void stkPorousResistance(HcContext& c);
void stkWallFrictionUGX(HcContext& c);
void stkWallFrictionUGY(HcContext& c);
void stkWallFrictionUGZ(HcContext& c);

// The pressure-gradient term of the face between CV q (before it) and CV r (after it) along X,
// Y or Z, the other two indices those of CV at: a = the momentum volume of the face over the
// distance of the two centres (each CV's volume·Pore halved where its half-volume bit is set;
// mode 2, the wrap face of a cyclic axis, never halves), times the radius for Y on a cylindrical
// grid in the denominator; Rp(r) += (PF(q) − PF(r))·a and ApUG(r) = a. Mode 0, or a case
// without PF, does nothing.
void stkPressureFaceX(HcContext& c, const CvPos& at, int mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr);
void stkPressureFaceY(HcContext& c, const CvPos& at, int mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr);
void stkPressureFaceZ(HcContext& c, const CvPos& at, int mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr);

}  // namespace hc
