// The flat grid made from the leaves of the octree: one cell per leaf with a medium, the faces
// between touching leaves and on the boundary, the nodes found by lattice keys, and the two
// consistency tests of cells and faces.
//
// Faces are counted in one walk over the leaves (which marks the face quarters they cover),
// UNFaces is allocated once, the marks are cleared, and a second walk builds them. A face is
// always built from the finer of its two leaves (a coarse leaf beside four finer ones gets
// four faces there, one per finer leaf), and between leaves of one level by the first the walk
// reaches; Cell1 is always the cell on the low side, so the normal of the four corners points
// from Cell1 to Cell2 (into the cell for a boundary face).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/cousGEO.h"
#include "compile/cousdata.h"

namespace co {

inline constexpr int kAllocFailed = 5014;  // result of a builder whose array cannot be had

// A face whose node keys the cut grid's conversion found in neither cell, for the report.
struct CousBadFace {
  std::int32_t face = 0, Cell2 = 0, Cell1 = 0;
  std::array<std::int16_t, 3> pos{}, neg{};  // IX, IY, IZ of Cell2 and of Cell1
};

// The counters of the cut grid's face builder, which cousCreateUNFaces resets and lists.
struct CousCutFaceCounts {
  std::int32_t NoCutSideFaces = 0;         // faces made from side polygons
  std::int32_t NoSideMismatch = 0;         // facing polygons of two cut cells differ
  std::int32_t NoBadFaceVertex = 0;        // faces with keys found in neither cell
  std::vector<CousBadFace> BadFaceVertex;  // the first five of them
};

// The cut grid's routines that the cell and face builders call: the count and build passes of
// its faces (on the leaf given), the conversion of the face vertices, and the node list of one
// part of a cut leaf (the leaf, the cell number, 1 sunny / 0 dark).
struct CousCutFaces {
  std::function<void(std::int32_t)> coCountCutCellFaces;
  std::function<void(std::int32_t)> coMakeCutCellFaces;
  std::function<void()> ConvertFaceVertex;
  std::function<void(std::int32_t, std::int32_t, int)> coCutCellNodes;
};

// ---- faces between octree leaves ------------------------------------------------------------

// A patch that makes wall faces: Block(Wall), a BS(Wall) surface, or IsWallBS set on its
// statement. Object 0 and numbers outside the table are none.
bool cousIsWallPatch(const CoPatches& p, std::int32_t object);
// The object's patch lies in side f of a cell: its direction is -1 W, +1 E, -2 S, +2 N, -3 L or
// +3 H for f = 1..6.
bool coPlateOnSide(const CoPatches& p, std::int32_t object, int f);
// Marks quarter 1 of side f of the leaf and, unless the face is a boundary face, the quarter of
// the opposite side of neighbour N that the leaf covers (quarter 1 when both have one level).
void cousMarkFace(CousOctree& t, std::int32_t leaf, bool boundary, std::int32_t N, int f);
// The first non-zero slot object whose patch's direction (-1 W, +1 E, -2 S, +2 N, -3 L, +3 H)
// is side f; 0 when none.
std::int16_t cousFaceSurfaceObject(const CoPatches& p, int f,
                                   const std::array<std::int16_t, 3>& ObjSlot);

// The object of face f of leaf c (level Lev) on the end of a cyclic axis: -997, -998, -999 for
// X, Y, Z; 0 elsewhere.
std::int16_t cousCyclicObject(const CousOctree& t, const CousBaseGrid& g, const ARCell& c, int Lev,
                              int f);
// The flags of an inner face between media a and b: flow/non-flow with wall (the face moves from
// the inner faces to the flow/non-flow ones), porous/flow, solid/solid.
std::uint16_t cousMediaFaceFlags(CousGrid& grid, std::int16_t a, std::int16_t b);
// The per-leaf routines of the count walk and of the build walk (on leaf c): each face of a
// leaf with a medium toward the outside, toward a leaf of its level or a coarser one whose
// quarter 1 is not yet marked; a boundary face when there is no neighbour or the neighbour has
// no medium.
void cousCountCellFaces(CousOctree& t, const CousBaseGrid& g, CousGrid& grid, std::int32_t c);
void cousMakeCellFaces(CousOctree& t, const CousBaseGrid& g, const CoPatches& p, CousGrid& grid,
                       std::int32_t c);
// Counts one face of leaf c (side f, its level Lev; N the neighbour when hasN) and marks its
// quarters: quarter 1 of side f, and on a neighbour with a medium the quarter its opposite side
// gives the leaf.
void cousCountFace(CousOctree& t, CousGrid& grid, std::int32_t c, bool boundary, bool hasN,
                   std::int32_t N, int Lev, int f);
// Counts, builds and marks one face of leaf c. A face on the outer boundary takes the slot
// object of its side, else the leaf's ObjCross when that is the leaf's own volume object; a
// face toward a leaf without medium the slot object, else the leaf's ObjCross, else the
// neighbour's. An inner face between equal media takes the slot object (-997..-999 on the
// ends of a cyclic axis), between different media the leaf's ObjCross or the neighbour's.
void cousCreateFace(CousOctree& t, const CousBaseGrid& g, const CoPatches& p, CousGrid& grid,
                    std::int32_t c, bool boundary, bool hasN, std::int32_t N, int Lev, int f);

// ---- cells, faces and nodes ------------------------------------------------------------------

// UNCells and FlagCells for grid.NoCells cells, one cell per leaf with a medium in leaf order
// (cousAddLeafCells); the warnings of counts that disagree; a grid without cells is an error
// (cousCheckCells). 0, or 5014 when the arrays cannot be had (a fatal error, message 68
// " UnCells").
int cousCreateUNCells(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, CousOctree& t,
                      CousGrid& grid, const CousCutFaces& cut);
// A grid without a cell of a flow or structure medium (blocks and the outside of the objects
// fill the whole domain) is an error, message 120 with the count: the solver would have nothing
// to solve.
void cousCheckCells(CoDiag& d, const CousGrid& grid);
// The cells of leaf c: none without a medium, a hexahedron for a whole leaf, one per usable
// part of a cut leaf; with DbgUnCreate a cell of an unsettled medium is traced in the debug log.
void cousAddLeafCells(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g, CousOctree& t,
                      CousGrid& grid, const CousCutFaces& cut, std::int32_t c);
// The faces: count walk, UNFaces allocated once (5014 and message 68 " UNFaces" on failure),
// the marks cleared, build walk, porous boundary objects cleared, listing (title 186, items
// NoFaceALL, NoFaceXYZ, NoFaceFS, NoFaceBS; on the cut grid its counts and reports).
int cousCreateUNFaces(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                      const CoPatches& p, CousOctree& t, CousGrid& grid, CousCutFaceCounts& cc,
                      const CousCutFaces& cut);
// Boundary faces whose object is a Porous patch lose it: the outside of a porous zone is no
// boundary object.
void cousClearPorousFaceObjects(const CoPatches& p, CousGrid& grid);
// The nodes of the whole-cell grid: the eight corners of every cell by their lattice keys,
// sorted and numbered into UNNodes (listing: title 186, item NoNodes).
void cousCreateUNNodes(CoDiag& d, const CousBaseGrid& g, CousNodeKeys& k, CousGrid& grid);
// Every face of the whole-cell grid takes the four corners of the finer of its cells, on the
// side it lies (the higher-numbered cell on a tie), in FaceCorners order; a boundary face on an
// N, E or H side is turned over.
void cousSetFaceNodes(CousGrid& grid);

// ---- consistency tests -------------------------------------------------------------------------

// Test 1 on the octree: every face of every leaf with a medium has the quarter marks its
// neighbour calls for (stage "Test Cells #1"); test 2 on the faces: a boundary face has one
// cell, an inner face two (stage "Test Faces #1"). Counts of errors go to the listing and the
// console; with DbgTestCell the first two internal errors are described in the debug log.
void cousTestCellsFaces(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                        const CousOctree& t, const CousGrid& grid);
// The check of test 1 on leaf c; the counters grow.
void cousTestFaceSides(CoDiag& d, const CousGridKeys& keys, const CousBaseGrid& g,
                       const CousOctree& t, std::int32_t c, std::int32_t& NoErrExtFaces,
                       std::int32_t& NoErrIntFaces);

}  // namespace co
