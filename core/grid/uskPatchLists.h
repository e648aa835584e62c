// The cell and face lists of the patches of the unstructured grid: each patch of the case (a
// volume, a surface, a point, boundary faces, the two sides of the fluid-structure contact,
// the faces between structure materials) as the local cells and faces it covers, built once
// after the grid is read (uskBuildCellFaceLists). Every process lists its own cells and its
// local faces; nothing is exchanged.
#pragma once

#include <array>
#include <cstdint>

#include "core/grid/uskLists.h"

namespace hc {

struct HcContext;
struct TPatch;

// Face flag bits the patch lists select by: a face of a "PF_" face patch, a face between two
// structure materials.
inline constexpr std::uint16_t kUskFacePorous = 1024;
inline constexpr std::uint16_t kUskFaceSolidPair = 8192;

// The patch methods (USType) that select by the fine index box instead of the object id.
inline constexpr std::int32_t kUskPatchByFineCells = 4;
inline constexpr std::int32_t kUskPatchByFineFaces = 5;

using UskFineIndex = std::array<std::int32_t, 3>;

// True when the cell's extent on the finest grid overlaps the box lo..hi along every axis.
bool uskCellInFineBox(const UskGrid& g, std::int32_t cell, const UskFineIndex& lo,
                      const UskFineIndex& hi);
// The side cell of inner face f in the box plane lo(a) of axis a = |direction| (the face an X,
// Y or Z face as a is 1, 2 or 3): POS for a positive direction, NEG for a negative one, when
// that cell is an own cell holding the plane and overlapping the box along the other axes;
// else 0.
std::int32_t uskFaceInFineBox(const UskGrid& g, std::int32_t f, const UskFineIndex& lo,
                              const UskFineIndex& hi, std::int32_t direction);

// The patch list builders: each fills the patch's lists (entries in increasing order of cell
// or face, exactly as many as it finds) and their counts; a list that cannot be made is Solver
// message 20 with the builder's label.
// The own cells with the object id (with the box). When this process holds the whole grid the
// cells found must be the grid file's count of the patch (NoCellsFile), else Solver 5 naming
// the patch.
void SetCellListByObjID(HcContext& c, std::int32_t ObjID, TPatch& p);
void SetCellListByFine(HcContext& c, const UskFineIndex& lo, const UskFineIndex& hi, TPatch& p);
// The faces with the object id by mode: 0 boundary faces (cell the face's cell); -2 inner
// faces (cell |POS|); -6 and 11 contact faces (face flag bit 11) with the structure and the
// flow cell, the face +f when that cell is POS, -f when it is NEG; 10 and 13 inner faces with
// flag bit 10 (13), the face list only (cell count 0); any other mode nothing.
void SetFaceListByObjID(HcContext& c, std::int32_t ObjID, int mode, TPatch& p);
// The inner faces that uskFaceInFineBox finds, with the cell it gives; +f for a positive
// direction, -f for a negative one.
void SetFaceListByFine(HcContext& c, const UskFineIndex& lo, const UskFineIndex& hi,
                       std::int32_t direction, TPatch& p);

// The lists of patch p by its Type (1 cells, 2 faces, 3 a point, 4 boundary faces, 5 and 6
// the flow and the structure side of the contact faces, 7 faces between structure materials;
// others none); a cell or point patch without cells and a face patch without faces is made
// inactive.
void uskBuildPatchLists(HcContext& c, TPatch& p);

}  // namespace hc
