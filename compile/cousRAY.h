// Ray tables of the unstructured grid: for every fine grid line along X, Y and Z the ordered
// points where the line crosses the surfaces of the geometry objects, with the medium and the
// volume object of every stretch between them.
//
// Only the record and the tables are defined so far; the ray casting fills them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The rays of one direction, record (a, b) for the grid lines a = 1 .. n1() and b = 1 .. n2()
// of the two other directions; absent (no records) when the direction is not scanned.
class CousRayTable {
 public:
  // n1 x n2 records without crossings.
  void allocate(int n1, int n2);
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
};

// The family along direction dir (1 X, 2 Y, 3 Z).
CousRayTable& cousRayFamily(CousRays& r, int dir);
const CousRayTable& cousRayFamily(const CousRays& r, int dir);

}  // namespace co
