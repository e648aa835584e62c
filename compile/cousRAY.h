// Ray tables of the unstructured grid: for every fine grid line along X, Y and Z the ordered
// points where the line crosses the surfaces of the geometry objects, with the medium and the
// volume object of every stretch between them.
//
// The rays are cast in two passes over the patches: first every volume object (a patch that
// gives a medium), then every surface object (a BS or BS(Wall) patch), each along the lines
// of its box of fine indices. The crossings of one line with one patch come in the current
// ray CurRay and are merged into the line's record: a volume pair replaces what it covers and
// sets the medium and object of the stretch inside it, a surface crossing only splits a
// stretch. The finished rays are cleaned of crossings that no longer separate two media.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coGEO.h"
#include "compile/costGEO_3D.h"
#include "compile/cousGEO.h"

namespace co {

// What a crossing crosses.
enum class CoCrossType : std::int8_t {
  Volume = 1,  // the boundary of a volume object
  BS = 2,      // a BS surface object
  BSWall = 3,  // a BS(Wall) surface object
};

// The crossings of one ray line. Crossing k (1-based) is entry k - 1 of the crossing lists;
// the stretch lists have NoCross + 1 entries: stretch k lies before crossing k, the last one
// after the last crossing.
struct RayCrossings {
  std::int16_t NoCross = -1;               // -1: no object crosses the line (lists empty)
  std::vector<std::int16_t> CrossObjID;    // patch whose surface is crossed
  std::vector<std::int16_t> ObjID_Before;  // volume object of the stretch, 0 none
  std::vector<CoCrossType> TypeCross;      // only volume boundaries may be moved
  std::vector<float> CrossPoints;          // coordinate along the ray, ascending
  std::vector<std::int16_t> PRPS_Before;   // medium code of the stretch
};

// The crossings of the current ray line with the current patch, as the crossing routines give
// them (crossing k at entry k - 1): a volume object gives pairs (entry, exit) in ascending
// order, a surface object single crossings. The lists only grow; NoCross counts the crossings.
struct CousCurRay {
  std::int32_t NoCross = 0;
  std::vector<float> CrossPoints;
  std::vector<CoCrossType> TypeCross;
  std::vector<std::int16_t> CrossObjID;
  std::vector<std::int16_t> PRPS_before, PRPS_after;    // medium before and after the crossing
  std::vector<std::int16_t> ObjID_before, ObjID_after;  // volume object before and after
};

// One hit of a line with a triangulated surface or a contour (an entry of ScanHits): its
// coordinate along the scanned axis (CrossPoints), its flag (FlagCrossRay: 1 entry where the
// normal points against the line, -1 exit, 0 dropped), the normal's component along the ray
// (ScaNorm, triangulated surfaces) and the number of the triangle or segment hit (FaceID).
struct CousHit {
  float v = 0;
  std::int8_t flag = 0;
  float ScaNorm = 0;
  std::int32_t FaceID = 0;
};

// The hits of the current line with the current object, and the copy of them taken before
// the filters for the reports of inconsistent lines (its length is the raw count DbNoCross).
// Both grow as a line needs and keep their room from line to line.
struct CousScanHits {
  std::vector<CousHit> hits;
  std::vector<CousHit> raw;
};

// The rays of one direction, record (a, b) for the grid lines a = 1 .. n1() and b = 1 .. n2()
// of the two other directions; absent (no records) when the direction is not scanned.
class CousRayTable {
 public:
  // n1 x n2 records without crossings.
  void allocate(int n1, int n2);
  // No records: the direction is absent again.
  void release();
  bool present() const { return !rec_.empty(); }
  int n1() const { return n1_; }
  int n2() const { return n2_; }
  RayCrossings& operator()(int a, int b) { return rec_[index(a, b)]; }
  const RayCrossings& operator()(int a, int b) const { return rec_[index(a, b)]; }

 private:
  std::size_t index(int a, int b) const;
  int n1_ = 0;
  int n2_ = 0;
  std::vector<RayCrossings> rec_;
};

// One line of the casting: its ray axis A (0 X, 1 Y, 2 Z) with the transverse axes B, C in
// cyclic order (cousTransAxis1, cousTransAxis2), its line indices i1 on B and i2 on C, and its
// coordinates p1 on B and p2 on C.
struct CousRayLine {
  int A = 0, B = 1, C = 2;
  std::int32_t i1 = 0, i2 = 0;
  float p1 = 0, p2 = 0;
};
// The line along axis A at line indices (i1, i2) and coordinates (p1, p2).
CousRayLine cousRayLine(int A, std::int32_t i1, std::int32_t i2, float p1, float p2);

// The three ray families; the transverse lines come in cyclic order.
struct CousRays {
  CousRayTable rayx;  // along X: (Y line, Z line)
  CousRayTable rayy;  // along Y: (Z line, X line)
  CousRayTable rayz;  // along Z: (X line, Y line)
  // the casting's scratch: the current ray and patch (number and record), the medium of free
  // space, the capacity step of the records and the inconsistent lines of the current patch
  // and direction
  CousCurRay CurRay;
  std::int16_t CurPatch = 0;
  const CoPatch* CurPatchRec = nullptr;
  std::int16_t PRPSDomain = 0;
  std::int32_t NoBaseCross = 16;
  std::int32_t NoErrorCross = 0;
  // the hits of the current line with a triangulated surface or a contour
  CousScanHits ScanHits;
  // the settings the crossings read: the cut grid, the coincidence tolerance of the hits, the
  // reports of inconsistent lines, and the folder of the result files, where the triangles of
  // an inconsistent line go
  bool IsCUTCELL = false;
  float EQUTOL = 1e-5f;
  bool DbgTestScan = false;
  std::string ResFolder;
  // the triangles of the current triangulated surface sorted into bins over the lines of the
  // current direction (absent: every triangle is tested); the bins start at the lines
  // BinFirst of the transverse axes
  bool BinTriangles = true;
  std::optional<CoTriangleBins> Bins;
  std::array<std::int32_t, 2> BinFirst{};
};

// The family along axis dir (0 X, 1 Y, 2 Z).
CousRayTable& cousRayFamily(CousRays& r, int dir);
const CousRayTable& cousRayFamily(const CousRays& r, int dir);

// ---- casting ------------------------------------------------------------------------------

// Casts the rays: stage 138 with one listing line (echoed) per patch and direction, the tables
// that GridDim asks for (message 68 " Ray Objects" when they cannot be allocated), every volume
// object, then every surface object, merged line by line; then cousCleanAllRays (stage 139),
// and the listing of the rays of a flat grid into the debug log when DbgScan2D asks for it.
// The triangles of inconsistent lines go into the folder of PrefixResFiles. Returns 0.
int cousCastRays(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, const CoPatches& p,
                 std::int16_t PRPSDomain, std::string_view PrefixResFiles, CousRays& r);
// Releases the tables with their records; absent tables stay absent.
void cousFreeRays(CousRays& r);

// Room in CurRay for n crossings, before a crossing routine writes them (message 68
// " Ray Properties" when they cannot be had).
void cousCurRayRoom(CoDiag& d, CousCurRay& c, std::int32_t n);
// Appends a crossing to CurRay (room made by cousCurRayRoom).
void cousCurRayAdd(CousCurRay& c, float x, CoCrossType type, std::int16_t obj,
                   std::int16_t prps_before, std::int16_t prps_after, std::int16_t obj_before,
                   std::int16_t obj_after);

// The crossings of the current patch's box (a volume object) with the ray line l (at (p1, p2)
// on its transverse axes): entry at its low and exit at its high bound along the ray, when
// (p1, p2) lies in its box (bounds included); none otherwise.
void cousCrossBox(CoDiag& d, CousRays& r, const CousRayLine& l);
// The crossing of the current flat patch (a surface object), whose normal is the ray axis:
// one at its position when (p1, p2) lies in its box.
void cousCrossFlatPatch(CoDiag& d, CousRays& r, const CousRayLine& l);

// The crossings of a rotated box (volume): the ray's segment through the patch's box taken
// into the box's own frame, cut with the six face planes; an entry and an exit where the
// segment meets the box at two points, none where it misses it or touches an edge or corner.
void cousCrossRotBox(CoDiag& d, CousRays& r, const CousRayLine& l);
// The crossings of a closed triangulated surface (volume): the hits of the triangles, sorted
// and filtered (cousFilterHits), as entries and exits. A line whose crossings do not alternate
// from an entry is counted in NoErrorCross and, the first three of a patch and direction with
// DbgTestScan, reported (cousReportBadRay).
void cousCrossSurface3D(CoDiag& d, CousRays& r, const CousRayLine& l);
// The crossings of a contour extruded along its axis (volume): across the axis the hits of a
// contour scan as entries and exits; along it the patch's two end faces when the line lies
// inside the figure.
void cousCrossContourVolume(CoDiag& d, CousRays& r, const CousRayLine& l);
// The crossing of a contour surface: one at the patch's position along the ray when the line
// lies inside the figure.
void cousCrossContourSurface(CoDiag& d, CousRays& r, const CousRayLine& l);
// The hits of the current contour patch with the line along its figure's axis `axis` (1 the
// first, X_FIG, 2 the second, Y_FIG) at the value c of the other axis, for the ray line l, in
// ScanHits: sorted,
// copied into the raw hits, filtered. A scan whose hits do not alternate from an entry is
// counted in NoErrorCross and, the first three with DbgTestScan, reported
// (cousReportBadScan2D). Fewer than two hits give none. Whether a point of the scan line lies
// inside the figure is the parity of the live hits at or before it (cousInsideByParity), the
// rule of the structured masks: coInsideByParity.
void cousScanContour(CoDiag& d, CousRays& r, const CousRayLine& l, int axis, float c);
// The filters of the sorted hits of a line (contour: of a contour scan). Hits a, b coincide
// when |a - b| <= (|a| + |b|) EQUTOL (strictly below in the single pass of a surface on the
// whole-cell grid). On the cut grid a single hit, or hits all at one point, leave none; then
// coincident neighbours of opposite flags go in pairs and coincident repeats of a flag go,
// each pass repeated until it drops nothing, fewer than two hits leaving none. On the
// whole-cell grid one pass drops the coincident repeats of a flag. Last, for a surface, two
// entries in a row drop the second and two exits in a row the first. The dropped hits are
// compacted away after every pass.
void cousFilterHits(std::vector<CousHit>& h, bool IsCUTCELL, float EQUTOL, bool contour);
// Removes the dropped hits (flag 0), keeping the order. Contour hits are the same records
// without a normal, so this compaction serves them too (cousCompactHits2D).
void cousCompactHits(std::vector<CousHit>& h);
// CurRay from the live hits, in order: an entry for flag 1, an exit for -1.
void cousHitsToCurRay(CoDiag& d, CousRays& r);

// ---- reports and tallies ------------------------------------------------------------------

// The report of an inconsistent line l through a triangulated surface into the debug log: the
// line, CurRay, the raw hits and their triangles; the triangles also as the STL file
// "rays_<axis>_<NoErrorCross>.stl" in the folder of the result files (replacing an older
// one). Nothing while the debug log is closed.
void cousReportBadRay(CoDiag& d, const CousRays& r, const CousRayLine& l);
// The report of an inconsistent contour scan of the ray line l (along figure axis `axis` at the
// value c) into the debug log: the line, the raw and the filtered hits.
void cousReportBadScan2D(CoDiag& d, const CousRays& r, const CousRayLine& l, int axis, float c);
// The rays of a flat grid in the debug log, both directions of its plane; nothing for a
// three-dimensional grid or while the log is closed.
void cousPrintRays2D(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, const CousRays& r);

// The media of the ray stretches met in a cell, at most five: per code its count and the
// object given with its first occurrence. The caller clears it.
struct CousMediaTally {
  std::array<std::int32_t, 5> object{}, count{}, code{};
  std::int32_t n = 0;
};
// Counts the code `times` times: its count rises by that many; a new code takes the next entry
// with the object, and is ignored when five codes are in use.
void cousTallyMedium(std::int16_t code, std::int16_t object, CousMediaTally& t,
                     std::int32_t times = 1);

struct ARCell;
// Notes an object at an octree cell: mode 0 sets ObjCross and returns 0; otherwise the first of
// the three ObjSlot places that holds the object, or the first empty one (which receives it),
// gives the result 1-3; 4 when all three hold other objects.
int cousNoteObject(ARCell& c, std::int16_t object, int mode);

// Merges CurRay into record (a, b) of the table: the record's lists made or grown first
// (message 68 " Ray Properties" beyond what NoCross can count or when they cannot be had),
// then a copy, a volume merge (volume is set) or a surface merge.
void cousAddCrossings(CoDiag& d, CousRays& r, CousRayTable& table, int a, int b, bool volume);
// Moves crossings position .. NoCross up by count places with the stretches before them, and
// the last stretch; NoCross grows by count. The lists must have the room.
void cousOpenCrossings(int position, int count, RayCrossings& rec);
// Removes crossing position with the stretch before it; the last stretch stays.
void cousDeleteCrossing(int position, RayCrossings& rec);
// When crossing p of the record is a surface crossing at the point of crossing k of CurRay,
// it takes that crossing's type and patch: true.
bool cousMergeSurfaceHit(RayCrossings& rec, int p, const CousCurRay& c, int k);

// The clean-up of every record that some object crosses, table X, then Y, then Z (stage 139).
void cousCleanAllRays(CoDiag& d, CousRays& r, bool IsCUTCELL);
// While the record has 3 or more crossings: drops one of two volume crossings at one point
// next to free space, then every volume crossing with the same medium on both sides.
void cousCleanRay(RayCrossings& rec, std::int16_t PRPSDomain);

}  // namespace co
