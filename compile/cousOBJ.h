// The grid objects of the unstructured grid and the grid file's unstructured records.
//
// Once the cells, faces and nodes exist, every patch becomes one or more objects: a named class
// of cells (its volume; a Volume box; a Point's cell) or of faces (its outer boundary, its
// flow/structure interface, its porous boundary, a Surface), with the number of its members and
// their volume or area. The cells and faces carry the patch number as their object mark
// (ObjVOL, ObjFace); an object of cells or faces by mark (USType 1, 2) keeps that number in
// ObjID. A Volume patch that names a parent object in C(SUBPATCH.<name>) takes the parent's
// faces inside its box under a mark of its own.
//
// The grid file of the unstructured grid: after the header, the sizes, the fine axes, the
// nodes, the cells, the faces and the objects (casefile/kgr.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "casefile/spedat.h"
#include "compile/coGEO.h"
#include "compile/coGrid.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/codata.h"
#include "compile/cousGEO.h"
#include "compile/cousdata.h"

namespace co {

// Member lists of an object (USType).
inline constexpr std::int32_t kUSCellsByMark = 1;  // the cells whose ObjVOL is ObjID
inline constexpr std::int32_t kUSFacesByMark = 2;  // the faces whose ObjFace is ObjID
inline constexpr std::int32_t kUSOneCell = 3;      // the cell ObjID
inline constexpr std::int32_t kUSCellBox = 4;      // the cells of the index box
inline constexpr std::int32_t kUSFaceBox = 5;      // the faces of the index box and direction

// Bits of the face flag word that select the faces of an object (their bit numbers).
inline constexpr int kBitBoundary = 0, kBitPorous = 10, kBitFlowSolid = 11, kBitSolidPair = 13;

// What the object classes read and fill.
struct CousObjWork {
  CoDiag& d;
  const cf::SpeDatTables& spe;  // SUBPATCH items
  const CoMainSet& m;           // grid kind, cyclic axes
  const CoNames& names;         // flow and structure materials
  const CoPatches& p;
  const CousBaseGrid& b;
  CousGrid& grid;
  CoObjects& o;
  CoGridCounts& counts;  // the marks of the cyclic objects (CycleBC_ID_X, _Y, _Z)
};

// A Volume patch that names a parent object: it takes the parent's faces in its box.
struct CousSubPatch {
  std::string name;    // the patch name (16)
  std::string parent;  // the value of C(SUBPATCH.<name>) (16)
  std::array<float, 3> lo{}, hi{};
  int wall = -1;    // -1 not given; 1 L(SUBPATCH.<name>.IsWALL) false; 2 true
  int rotated = 0;  // the patch number of a rotated box, else 0
};

// Which faces cousFacesInBox looks at: those of object mark `mark` with flag bit `bit`
// (number) whose centre lies in the box lo..hi (bounds included); for a rotated patch the
// centre is first taken into the patch's own axes.
struct CousFaceSelection {
  std::int32_t mark = 0;
  int bit = 0;
  std::array<float, 3> lo{}, hi{};
  const CoPatch* rotated = nullptr;
};

// The whole object table of the grid from the patches, in patch order, then the cyclic
// objects (cousSetCyclicObjects, cousCycBC.h) and the sub-patches. A Volume patch of
// rotated-box geometry without SUBPATCH item is message 187 " RotPatch".
void cousSetCellObjects(CousObjWork& w);
// The sub-patches in order: each takes the faces of its parent in its box under a new mark
// (the warnings 172, 173, 103 make no object). Parent and twin keep the count and area of the
// faces left to them.
void cousSetSubPatchObjects(CousObjWork& w, const std::vector<CousSubPatch>& SubPatch);
// The number and the area of the selected faces; with move each gets ObjFace := newmark.
std::int32_t cousFacesInBox(CousGrid& grid, bool cyl, bool move, std::int32_t newmark,
                            const CousFaceSelection& sel, float& area);
// Warning 103 for an object without members: " Patch(<kind>) "<name>"".
void cousNoItemsWarning(CoDiag& d, std::string_view kind, std::string_view name);
// The listing name of the type of object n (8 characters).
std::string cousObjectTypeName(const CoObjects& o, int n);
// A new face mark: 1 + the largest ObjID of the objects by mark, 1 when there is none (0 is the
// mark of the faces of no object).
std::int32_t cousNextObjectID(const CoObjects& o);
// The two object tables of the listing (members; volumes and areas); nothing when the listing
// is not open.
void cousPrintObjects(CoDiag& d, const CoObjects& o);

// The grid file <prefix>.kgr: header, sizes, fine axes, nodes, cells, faces, objects, with a
// console line after each of the last four; a failed write is message 29.
void cousWriteGrid(CoDiag& d, const CoMainSet& m, const CoNames& n, const CoDomainBox& dom,
                   const CousGridKeys& keys, const CousBaseGrid& b, const CousGrid& grid,
                   const CoObjects& o);

}  // namespace co
