// The wall distance LDIS of the structured grid: geometric (the distance from each CV centre to
// the nearest wall-face centre, serially or over the faces gathered from every process), or
// from the solved WDIS field; and the terms of the WDIS equation.
//
// Wall faces are the flagged sides of the CVs that stkForEachWallFace visits: side-flag mask 1
// the low-x face (face IX), 2 the high-x face (IX+1), 4 low y, 8 high y, 16 low z, 32 high z,
// taken in the order 2, 1, 8, 4, 32, 16. A face is represented by its centre in grid
// coordinates: its own coordinate along its normal axis, the CV centre's along the other two.
// On a cylindrical grid (x the radius, y the angle) points are turned into Cartesian ones
// (cyltocart) before a distance is taken.
//
// LDIS is signed: +distance in flow CVs (mapcv bit 1), -distance in the others; CVs with
// mapcv bit 0 hold 0.
#pragma once

#include <array>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/grid/acLdisSearch.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;
struct StkBCKit;

// The side masks in the order every routine visits them.
inline constexpr std::array<std::int16_t, 6> kStkWallSides = {2, 1, 8, 4, 32, 16};

// The centre of the wall face of side mask `side` of CV q, in grid coordinates.
std::array<float, 3> stkWallFaceCentre(const StkGridState& s, const CvPos& q, std::int16_t side);

// WallFaceCount += the number of set bits among the six masks.
void stkCountWallFace(LdisState& st, std::int16_t flags);

// For each set bit: one coordinate of the face centre at the next position of the current
// pass's array (1 PFaceX, 2 PFaceY, 3 PFaceZ; another pass only advances the position). On a
// cylindrical grid with more than one CV along y, passes 1 and 2 store r cos(angle) and
// r sin(angle), pass 3 z; otherwise the grid coordinate of the pass's axis.
void stkCollectWallFace(LdisState& st, const StkGridState& s, const CvPos& q, std::int16_t flags);

// For each set bit: stkMinDistToPoint with the face centre.
void stkMinDistToWallFaces(LdisState& st, const StkGridState& s, const CvPos& q,
                           std::int16_t flags);

// On a cylindrical grid p is turned into Cartesian coordinates in place; then MinDist =
// min(MinDist, distance from the reference point to p).
void stkMinDistToPoint(LdisState& st, const StkGridState& s, std::array<float, 3>& p);

// The wall condition of the current variable at each wall face of CV q: Ap += a, Rp -= a times
// the current value (stkBCApplyToSide with coefficient a and value 0), a = |face area| / the
// distance along the face's axis between the face and the CV centre (on a cylindrical grid
// the y sides' a is divided by the radius); the value of the CV beyond the face is set to 0.
void stkWallDistBC(const StkBCKit& k, const StkGridState& s, const CvPos& q, std::int16_t flags);

// The geometric LDIS: stkCalcLDISParallel in a parallel run, else the serial search over the
// calculated CVs with every wall face, all three axes, converted on a cylindrical grid.
void stkCalcLDIS(HcContext& c);

// The parallel search (collective): the wall faces of every process gathered along the axes of
// more than one CV (a process without faces gives one placeholder at 1e10), searched from
// every property CV; on a cylindrical grid with NY > 1 centres and faces in Cartesian
// coordinates.
void stkCalcLDISParallel(HcContext& c);

// The serial search as the loop over every wall face writes it (stkMinDistToWallFaces per CV),
// the reference the pruned search is measured against.
void stkCalcLDISBruteForce(HcContext& c);

// LDIS from WDIS at the flow CVs of the calculated ranges: with phi = WDIS, g its gradient
// (gy divided by the radius on a cylindrical grid), D = |g|^2 and G = sqrt(D), LDIS = phi / G
// when D > 100 phi, else sqrt(D + 2|phi|) - G. Other CVs keep their value; a parallel run
// exchanges the halo.
void stkCalcLDISFromWDIS(HcContext& c);

// The diffusion coefficient of WDIS (GamG): 1 at the property CVs with mapcv bit 1, else 0.
void stkSetWDISGamma(HcContext& c);

// The sources of WDIS: a unit source per volume in every calculated flow CV, then the wall
// condition at every wall face (stkWallDistBC through stkForEachWallFace).
void stkSetWDISSources(HcContext& c);

}  // namespace hc
