// Cyclic boundaries of the unstructured grid.
//
// Axis cyclic boundaries ([Main] IsCycleBCX, IsCycleBCY, IsCycleBCZ): the face builder joins the
// first and the last cells of a cyclic axis by inner faces marked -997 (X), -998 (Y), -999 (Z);
// each set becomes the object "CYCLE_BS_<axis>" under a new mark.
//
// Inclined cyclic boundaries in XY (IsCycleBC_XY): four triangular Block prisms "TRI_ZZ_A" ..
// "TRI_ZZ_D" cut the corners of the rectangular section, and the faces of corner A are joined
// to those of the opposite corner C, B's to D's: an accepted pair becomes one inner face (marked
// -996 for A-C, -995 for B-D, then the objects "CYCLE_BS_AXY", "CYCLE_BS_BXY"), the partner
// face leaves the grid, and the mean shifts of the pairs are the vectors VEC_AC and VEC_BD the
// solver takes from [MAIN]. The inclined pair runs in three steps of cousCyclicStage: 1 checks
// the case and computes the geometry after the base grid, 2 adds the corner patches after the
// K-file's patches, 3 joins the faces after the grid objects are made.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compile/coGEO.h"
#include "compile/coGrid.h"
#include "compile/cousGEO.h"
#include "compile/cousOBJ.h"
#include "compile/cousdata.h"

namespace co {

struct CousState;

// Face marks of the cyclic faces before their objects exist.
inline constexpr std::int16_t kMarkCyclicX = -997, kMarkCyclicY = -998, kMarkCyclicZ = -999;
inline constexpr std::int16_t kMarkCyclicAC = -996, kMarkCyclicBD = -995;

// The geometry of the inclined pair (step 1) and the face lists of the pairing (step 3 only).
struct CousInclined {
  float Alfa = 0;  // radians
  float StepX = 0, StepY = 0, StepXY = 0, DeltaX = 0;
  // component-wise smallest and largest shift of the accepted pairs A->C and B->D
  std::array<float, 3> VEC_MIN_AC{}, VEC_MAX_AC{}, VEC_MIN_BD{}, VEC_MAX_BD{};
  std::vector<std::int32_t> facesid_a, facesid_c;  // faces of the first and second corner
};

// What the joining of the inclined faces reads and changes.
struct CousCyclicWork {
  CoDiag& d;
  const CousBaseGrid& b;
  CousGrid& grid;
  CoObjects& o;
  CoGridCounts& counts;  // CycleBC_ID_AXY, CycleBC_ID_BXY, VecAC, VecBD
  CousInclined& in;
};

// What the three steps of the inclined pair read and change.
struct CousCyclicStageWork {
  CoDiag& d;
  CousState& us;           // the settings, the base grid, the flat grid and the inclined pair
  const CoMainSet& m;      // the grid kind
  const CoDomainBox& dom;  // the domain box
  CoGridCounts& counts;    // the grid sizes of the patch checks; the cyclic objects
  CoPatches& p;
  CoObjects& o;
};

// The stage of step code 1, 2 or 3: nothing unless IsCycleBC_XY; then 1
// cousInclinedCyclicParams, 2 cousAddTriPatches, 3 cousCreateInclinedCyclic; any other code
// nothing.
void cousCyclicStage(CousCyclicStageWork& w, int code);

// The objects "CYCLE_BS_X", "CYCLE_BS_Y", "CYCLE_BS_Z" of the cyclic axes, in that order, each
// under a new mark with its CycleBC_ID; an axis without cyclic faces is warning 103
// " Patch(<name>) "<name>"" and keeps -1.
void cousSetCyclicObjects(CousObjWork& w);
// The object of faces under mark id (ObjType 2, type code 120, USType 2, not a wall), with
// their number and area.
CoObject& cousAddCyclicObject(CoObjects& o, CoDiag& d, std::string_view name, std::int32_t id,
                              std::int32_t count, float area);

// Step 1: the checks of the case (each a fatal "Наклоные ПГУ: <reason>": the grid refined
// along Z, a cylindrical grid, DomX not above 1.01 DomY) and the geometry, listed under
// "Параметры наклонных ПГУ".
void cousInclinedCyclicParams(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& b, bool cyl,
                              const CoDomainBox& dom, CousInclined& in);
// Step 2: the four corner patches A, B, C, D appended to the first table, each with its record
// of the geometry file.
void cousAddTriPatches(CoDiag& d, const CousInclined& in, const CoPatchGrid& grid, CoPatches& p);
// One corner patch: a Block 2DBody (type code 132) along Z, its box from (x0, y0, z0) with the
// sizes (DeltaX, sy, sz), its three contour points in units of 0..100 of the box.
void cousAddTriPatch(CoDiag& d, CoPatches& p, const CoPatchGrid& grid, std::string_view name,
                     float x0, float y0, float sy, float z0, float sz, float DeltaX,
                     const std::array<float, 3>& xs, const std::array<float, 3>& ys);
// Step 3: the faces of A joined to C's and B's to D's, the partner faces removed, the counts
// and the corner objects recounted (a corner without faces left is deleted), the objects of
// the joined faces; the stage's lines and tables in the listing. A missing corner object is
// the fatal "Наклоные ПГУ: нет объекта <name>".
void cousCreateInclinedCyclic(CousCyclicWork& w);
// Joins the faces of A to C's (k = 1) or B's to D's (k = 0); returns the pairs joined.
std::int32_t cousPairCyclicFaces(CousCyclicWork& w, int k);
// Removes the first object of the name with warning 103 and the quoted name; nothing when
// there is none.
void cousDeleteObject(CoDiag& d, CoObjects& o, std::string_view name);
// The object of the name takes the number and the area of the faces that still carry its mark.
void cousRecountObjectFaces(const CousGrid& grid, CoObjects& o, std::string_view name,
                            ft::OsRule os);
// The object of the joined faces of the mark (-996 or -995), made also without faces.
void cousAddInclinedCyclicObject(CousCyclicWork& w, std::string_view name, std::int16_t mark);

}  // namespace co
