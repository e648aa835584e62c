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

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compile/coGEO.h"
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

// The three ray families; the transverse lines come in cyclic order.
struct CousRays {
  CousRayTable rayx;  // along X: (Y line, Z line)
  CousRayTable rayy;  // along Y: (Z line, X line)
  CousRayTable rayz;  // along Z: (X line, Y line)
  // the current ray axis and its transverse axes (1 X, 2 Y, 3 Z), set by cousSetScanDir
  int ScanDir = 1, TransDir1 = 2, TransDir2 = 3;
  // the casting's scratch: the current ray, patch (number and record) and line (the index
  // along the ray axis 0), the medium of free space, the capacity step of the records and the
  // inconsistent lines of the current patch and direction
  CousCurRay CurRay;
  std::int16_t CurPatch = 0;
  const CoPatch* CurPatchRec = nullptr;
  std::int32_t iFIX = 0, iyFIX = 0, izFIX = 0;
  std::int16_t PRPSDomain = 0;
  std::int32_t NoBaseCross = 16;
  std::int32_t NoErrorCross = 0;
};

// The family along direction dir (1 X, 2 Y, 3 Z).
CousRayTable& cousRayFamily(CousRays& r, int dir);
const CousRayTable& cousRayFamily(const CousRays& r, int dir);

// ---- casting ------------------------------------------------------------------------------

// Casts the rays: stage 138 with one listing line (echoed) per patch and direction, the tables
// that GridDim asks for (message 68 " Ray Objects" when they cannot be allocated), every volume
// object, then every surface object, merged line by line; then cousCleanAllRays (stage 139).
// Returns 0.
int cousCastRays(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, const CoPatches& p,
                 std::int16_t PRPSDomain, CousRays& r);
// Releases the tables with their records; absent tables stay absent.
void cousFreeRays(CousRays& r);

// Room in CurRay for n crossings, before a crossing routine writes them (message 68
// " Ray Properties" when they cannot be had).
void cousCurRayRoom(CoDiag& d, CousCurRay& c, std::int32_t n);
// Appends a crossing to CurRay (room made by cousCurRayRoom).
void cousCurRayAdd(CousCurRay& c, float x, CoCrossType type, std::int16_t obj,
                   std::int16_t prps_before, std::int16_t prps_after, std::int16_t obj_before,
                   std::int16_t obj_after);

// The crossings of the current patch's box (a volume object) with the ray at (p1, p2) on the
// transverse axes: entry at its low and exit at its high bound along the ray, when (p1, p2)
// lies in its box (bounds included); none otherwise.
void cousCrossBox(CoDiag& d, CousRays& r, float p1, float p2);
// The crossing of the current flat patch (a surface object), whose normal is the ray axis:
// one at its position when (p1, p2) lies in its box.
void cousCrossFlatPatch(CoDiag& d, CousRays& r, float p1, float p2);

// The crossings of a rotated box, a closed triangulated surface and an extruded contour (as a
// volume and as a surface): none yet.
void cousCrossRotBox(CousRays& r, float p1, float p2);
void cousCrossSurface3D(CousRays& r, float p1, float p2);
void cousCrossContourVolume(CousRays& r, float p1, float p2);
void cousCrossContourSurface(CousRays& r, float p1, float p2);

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
