// The geometric wall distance LDIS of the unstructured grid: for every local cell (own and
// halo) the distance from its centre to the nearest wall-face centre (the faces that
// uskForEachWallFaceNodes visits), +d in a cell with a flow material, -d elsewhere; and the
// wall condition of the WDIS equation.
//
// The serial search takes all three axes and, on a cylindrical grid, turns the centres (r, phi,
// z) into Cartesian ones. The parallel search gathers every process's faces along the axes of
// more than one background cell (NFX, NFY, NFZ) and leaves the others out; it converts only
// when NFY > 1. With the special datum LDIS.CalcByZ (ignored when NFZ = 1) a cell searches only
// the faces of its own Z plane, and a plane without wall faces keeps +-1e20.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/acKernel.h"
#include "core/equation/uskSrc.h"
#include "core/grid/acLdisSearch.h"

namespace hc {

struct HcContext;
struct UskGrid;
struct UskIterCur;

// ---- routines given to the wall-face iterators -----------------------------------------------

// Adds 1 to the wall-face count.
void uskCountWallFace(LdisState& st);

// By the current pass (1, 2, 3) stores the face centre's x, y or z at the next position (turned
// into Cartesian coordinates first when convert); in pass 3 with byZ also the Z index of the
// face's cell into PFace_IZ; then advances the position.
void uskCollectWallFace(LdisState& st, const UskGrid& g, bool convert, const UskWallPos& at,
                        float x, float y, float z);

// MinDist = min(MinDist, distance from the reference point to the face centre), the centre
// turned into Cartesian coordinates first on a cylindrical grid.
void uskMinDistToWallFace(LdisState& st, bool cylindrical, float x, float y, float z);

// The wall condition of WDIS at a wall face (uskForEachWallFace's values in w): the cell
// source with coefficient WallArea / WallDist and reference value 0 at the face's cell; a
// boundary face also gets the boundary value 0 (fbv: the WDIS column of usFBV, element f - 1
// for boundary face f).
void uskWallDistBC(const UskCellSourceKit& k, std::span<double> fbv, const UskIterCur& w,
                   const UskWallPos& at, bool isBoundary, double& term);

// ---- the sort of the gathered faces by Z plane (the callbacks of quicksortcb) -----------------

// The gathered arrays being sorted (x, y, z of the used axes, the plane as key) and the
// temporaries of the entry the sort holds aside (entry 0).
struct UskWallFaceSort {
  LdisGathered& g;
  float tx = 0, ty = 0, tz = 0;
  std::int32_t tkey = 0;
};
void uskSortSaveWallFace(UskWallFaceSort& s, int k);
void uskSortSwapWallFace(UskWallFaceSort& s, int a, int b);
// Entry a = entry b, or the temporaries when b = 0.
void uskSortCopyWallFace(UskWallFaceSort& s, int a, int b);
// key(b) < key(a); key(a) >= key(b); key(b) >= key(a) (the saved key for b = 0).
bool uskSortLessWallFace(const UskWallFaceSort& s, int a, int b);
bool uskSortNotLessWallFace(const UskWallFaceSort& s, int a, int b);
bool uskSortNotGreaterWallFace(const UskWallFaceSort& s, int a, int b);

// Sorts the gathered faces by plane, ascending, and fills faceiz_beg for planes 1..NFZ.
void uskSortWallFacesByZ(LdisGathered& g, std::int32_t NFZ);

// ---- the searches ----------------------------------------------------------------------------

// The serial search into LDIS over the local cells.
void uskCalcLDISSerial(HcContext& c);

// The parallel search (collective).
void uskCalcLDISParallel(HcContext& c);

// The serial search as the loop over every wall face writes it (uskMinDistToWallFace per cell),
// the reference the pruned search is measured against.
void uskCalcLDISBruteForce(HcContext& c);

}  // namespace hc
