// Octree refinement of the unstructured grid: from the base cells towards the geometry objects.
//
// Each refinement step marks the leaves to split and then splits them, in separate walks over
// the octree: leaves that an object boundary crosses (seen in the ray tables) are marked until
// they reach the finest level, or the level limit of BS and BS(Wall) surfaces; leaves inside a
// level zone below its level are marked; NoLayers layers of face neighbours follow the marks.
// After each split, smoothing holds the level jump between face neighbours to one. After the
// last step, cells with enough finer face neighbours (holes) are filled in.
//
// Every leaf takes its medium from the rays through it: the medium most of them report, or the
// open code -999 when a surface passes through the leaf. Open leaves are settled at the end,
// by the medium beyond a plate or by the ray through the leaf's centre (or, on the cut grid, by
// the cut pass). Last, the leaves with a medium are numbered as the cells of the flat grid.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "compile/coCutCell2.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/cousGEO.h"
#include "compile/cousRAY.h"
#include "compile/cousdata.h"

namespace co {

// The two ends of the crossings of one ray, for the votes of the leaves: the first and last
// crossing point and the stretches before the first and after the last. A line without
// crossings is one stretch after a last crossing at -inf (first at +inf): -777 when no object
// touches it, the medium of free space when objects do but nothing crosses it.
// A ray of two crossings also keeps the stretch between them.
struct CousRayEnds {
  float first = 0, last = 0;
  std::int16_t NoCross = -1;
  std::int16_t PRPSFirst = 0, ObjFirst = 0, PRPSLast = 0, ObjLast = 0, PRPSMid = 0, ObjMid = 0;
};
// The ray ends of one axis, for each line b of the first transverse axis the lines c of the
// second in a row: line (b, c) at (b - 1) n2 + c - 1; empty without rays along the axis.
struct CousRayEndsTable {
  int n1 = 0, n2 = 0;
  std::vector<CousRayEnds> ends;
};

// The work values of the refinement, the counters of the passes that settle the open leaves,
// and the cut pass.
struct CousRefineState {
  std::int32_t NoNeedSplit = 0;  // marks of the current pass (a cell marked twice counts twice)
  std::int32_t LayerPass = 0;    // the current layer pass, 1 .. NoLayers
  // open leaves left: coarser leaves without a plate object, finest leaves without a crossing
  std::int32_t NoUnknowPlate = 0, NoUnknowCell = 0;
  CoCutPass cut;  // the cut pass of the cut grid: its tables and counters
  // the numbering of the cut cells: their cells, and the fewest and most vertices of a part
  std::int32_t NoCutUnCells = 0, MinVertexes = 100, MaxVertexes = 0;
  // MARK_CUT's votes: the ray ends of X, Y, Z from the first step to the settling of the open
  // leaves, and per pool cell (at k - 1) 1 once its rays settled its medium (no surface
  // crosses it). A leaf keeps its rays from step to step, so its vote does not change.
  std::array<CousRayEndsTable, 3> RayEnds;
  std::vector<std::uint8_t> Voted;
  // every MARK_CUT votes over all rays of the leaf's records again (the reference the tests
  // compare the outputs with)
  bool PlainVote = false;
};

// The cut grid's steps of the refinement that its cell builder owns: the numbering of a cut
// leaf's cells and the gathering of the cut nodes.
struct CousCutPass {
  std::function<void(std::int32_t)> coNumberCutCell;
  std::function<void()> coCollectCutNodes;
};

// What the rays of one axis say about a cell: its medium and volume object, and the surface
// kinds crossing it with the object of each, in the order (kind 3 BS(Wall), kind 2 BS,
// kind 1 volume boundary).
struct CousRayAnswer {
  std::int16_t PRPS = kPRPSUndetermined;
  std::int16_t ObjVOL = 0;
  std::array<bool, 3> Kind{};
  std::array<std::int16_t, 3> KindObj{};
};

// The low faces, high faces and centres of the cells of axis a (0-2) by fine index and level.
inline const CousLevelArray& cousLowFaces(const CousBaseGrid& g, int a) {
  return a == 0 ? g.axf : a == 1 ? g.ayf : g.azf;
}
inline const CousLevelArray& cousHighFaces(const CousBaseGrid& g, int a) {
  return a == 0 ? g.axl : a == 1 ? g.ayl : g.azl;
}
inline const CousLevelArray& cousCentres(const CousBaseGrid& g, int a) {
  return a == 0 ? g.axp : a == 1 ? g.ayp : g.azp;
}

// Crossing k (1-based) of a ray; the medium and volume object of stretch k (before crossing
// k; NoCross + 1 after the last).
inline float cousCrossPoint(const RayCrossings& rec, int k) {
  return rec.CrossPoints[static_cast<std::size_t>(k - 1)];
}
inline std::int16_t cousStretchMedium(const RayCrossings& rec, int k) {
  return rec.PRPS_Before[static_cast<std::size_t>(k - 1)];
}
inline std::int16_t cousStretchObject(const RayCrossings& rec, int k) {
  return rec.ObjID_Before[static_cast<std::size_t>(k - 1)];
}

// Slot of a crossing type in the kind triples.
constexpr std::size_t cousKindSlot(CoCrossType t) {
  return t == CoCrossType::BSWall ? 0 : t == CoCrossType::BS ? 1 : 2;
}

// ---- the driver ---------------------------------------------------------------------------

// The whole refinement: stage 140; the base cells (medium PRPSDomain of the rays, -1 in a
// Block domain); with MaxLevel > 0 the refinement steps until the cut marks nothing, then the
// holes; the media of the leaves; the open leaves settled (the cut pass on the cut grid) with
// the warnings of those left open; the leaves numbered into grid.NoCells and
// grid.NoVoidLeaves; the summary (title 141, items 142-145). DbgRef traces the steps into the
// debug log (timer slot 2). With DbgCellTrace on the cut pass traces the debug cell. Returns 0.
int cousRefineCells(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                    std::array<bool, 3> IsCycleBC, bool DbgCellTrace, const CousLevelZones& z,
                    const CoPatches& p, CousRays& r, CousOctree& t, CousGrid& grid,
                    CousRefineState& w, const CousCutPass& cut);

// The counts of the open leaves left, each non-zero one as a line in the listing and on the
// console: leaves without a plate object and finest leaves without a crossing also as warnings
// (return code 2); cut cells made whole by the line alone.
void cousReportOpenCells(CoDiag& d, const CousRefineState& w);

// ---- per-leaf passes (on leaf c) ----------------------------------------------------------

// MARK_CUT: the medium of a leaf with a medium (not yet at MaxLevel when MaxLevel > 0) from the
// rays of X, Y, Z. Uncrossed: the first medium an axis knows (PRPSDomain when none does, with
// no zone test), then the zones. Crossed: the surface objects noted, a volume boundary marks
// the leaf, a surface below its level limit (BSWallLevel, else BSLevel) marks it (again); the
// leaf becomes open (-999, no volume object).
void cousMarkCut(CousOctree& t, CousRays& r, const CousBaseGrid& g, const CousGridKeys& keys,
                 const CousLevelZones& z, CousRefineState& w, std::int32_t c);
// Marks leaf c at the last zone whose level exceeds the cell's and whose index box meets the
// cell's along every axis of at least two fine cells.
void cousMarkZones(CousOctree& t, const CousBaseGrid& g, const CousLevelZones& z,
                   CousRefineState& w, std::int32_t c);
// MARK_LAYERS: a leaf marked by pass LayerPass marks its unmarked face neighbours with a
// medium (MarkPass LayerPass + 1).
void cousMarkLayers(CousOctree& t, const CousBaseGrid& g, CousRefineState& w, std::int32_t c);
// SMOOTH: of two face neighbours with a medium more than one level apart, the coarser is
// marked.
void cousMarkSmooth(CousOctree& t, const CousBaseGrid& g, CousRefineState& w, std::int32_t c);
// HOLE: a leaf with a medium and finer face neighbours with a medium on 4 faces (3 when cells
// split into four) is marked.
void cousMarkHole(CousOctree& t, const CousBaseGrid& g, CousRefineState& w, std::int32_t c);
// The objects each axis saw at the cell, X, Y, Z in turn: its surfaces (kinds 3, 2) in the
// slots, its volume boundary (kind 1) as ObjCross.
void cousNoteAxisObjects(ARCell& c, const std::array<CousRayAnswer, 3>& a);
// An open leaf without the cut grid: coarser than MaxLevel the medium beyond its first plate
// object (else NoUnknowPlate); at MaxLevel the media of its rays, or, when a surface crosses
// it, of the ray through its centre (else NoUnknowCell). Others are left alone.
void cousSettleOpenCells(CousOctree& t, CousRays& r, const CousBaseGrid& g,
                         const CousGridKeys& keys, const CoPatches& p, CousRefineState& w,
                         std::int32_t c);
// An open leaf coarser than MaxLevel: the medium beyond its first plate object (a BS or
// BS(Wall) patch in its ObjSlot); without one NoUnknowPlate + 1 and the leaf stays open.
void cousSettlePlateCell(CousOctree& t, CousRays& r, const CousBaseGrid& g, const CoPatches& p,
                         CousRefineState& w, std::int32_t c);
// An open finest leaf whose rays (X, Y, Z) see no surface inside it takes the first medium an
// axis knows (PRPSDomain when none does): true. False when a surface crosses it.
// The votes read the ray ends of w while it holds them.
bool cousSettleByRays(CousOctree& t, CousRays& r, const CousBaseGrid& g, const CousRefineState& w,
                      std::int32_t c);
// A leaf with a medium gets the next cell number (iUN); a cut leaf is numbered by the cut
// pass; a leaf without a medium is counted as void.
void cousNumberLeaves(CousOctree& t, CousGrid& grid, const CousCutPass& cut, std::int32_t c);

// ---- splitting ----------------------------------------------------------------------------

// Every leaf through cousSplitCell; NoNeedSplit starts at 0.
void cousSplitMarked(CoDiag& d, CousOctree& t, const CousBaseGrid& g, CousRefineState& w);
// A marked leaf loses its marks and, below MaxLevel, splits into its children.
void cousSplitCell(CoDiag& d, CousOctree& t, const CousBaseGrid& g, std::int32_t c);

// ---- rays inside a cell -------------------------------------------------------------------

// The medium of the cell (fine indices, level) from the rays of axis A (0-2) inside it (with
// the lines of its high faces on the cut grid): -999 with the kinds and objects at the first
// ray crossed inside the cell; otherwise the medium most rays report (the first of equal
// counts, at most five media counted) with its volume object; -777 without a table.
CousRayAnswer cousRayMedium(const CousRays& r, const CousBaseGrid& g, int A, std::int32_t IX,
                            std::int32_t IY, std::int32_t IZ, int Lev);
// The same answer from the ray ends of axis A (cousRayEndsOf) where they settle a ray, and
// from its records for the rays whose crossings reach the cell's extent along A.
CousRayAnswer cousRayMediumByEnds(const CousRays& r, const CousRayEndsTable& e,
                                  const CousBaseGrid& g, int A, std::int32_t IX, std::int32_t IY,
                                  std::int32_t IZ, int Lev);
// The ray ends of axis A (0-2); empty without rays along it.
CousRayEndsTable cousRayEndsOf(const CousRays& r, int A);
// The medium of a finest cell from its own ray on axis A: -888 when nothing crosses
// the cell; else the stretch beyond the deciding crossing (the last of kind 3, else 2, else 1)
// on the side of the cell's centre, with the kinds and objects of the crossings.
CousRayAnswer cousRayCellSegment(const CousRays& r, const CousBaseGrid& g, int A, std::int32_t IX,
                                 std::int32_t IY, std::int32_t IZ);
// The medium and volume object beyond plate object `object` inside cell c, from the rays
// along the plate's normal; (PRPSDomain, 0) when none of them crosses it.
void cousPlateMedium(const ARCell& c, const CousRays& r, const CousBaseGrid& g, const CoPatches& p,
                     std::int16_t object, std::int16_t& PRPS, std::int16_t& ObjVOL);
// Notes an object at the cell: mode 0 as ObjCross, mode 1 in the object slots.
inline void cousAddCellObjectR(ARCell& c, std::int16_t object, int mode) {
  cousNoteObject(c, object, mode);
}

}  // namespace co
