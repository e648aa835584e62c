// Node keys and cell node lists that the whole-cell grid and the cut grid share, and the last
// turn of the flow/non-flow faces.
//
// Every point of a finest-level cell lies on the half-step lattice of the finest grid: along X
// at px = 2 ix + ox - 2 for the cell index ix (1-based) and the offset ox (0 low face, 1 the
// middle, 2 high face), likewise py, pz. Its node key
//   NodeKey = 1 + px + py KeyStrideY + pz KeyStrideZ,
// with KeyStrideY = 2 NFX + 1 and KeyStrideZ = (2 NFX + 1)(2 NFY + 1), is the same in every cell
// that shares the point: the eight cells around a corner, the four around an edge (whose
// midpoint, offset 1 along the edge, keys a point cut on that edge).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compile/coCutCell.h"
#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/cousCELL.h"
#include "compile/cousGEO.h"
#include "compile/cousREFI.h"
#include "compile/cousdata.h"

namespace co {

// The node key of the point at offsets (ox, oy, oz) (0-2 half steps) from the low corner of the
// finest cell (ix, iy, iz); the corner of a coarser cell is the low corner (offsets 0) of the
// finest cell at its lattice lines.
std::int64_t coKeyOfVertex(const CousBaseGrid& g, std::int32_t ix, std::int32_t iy, std::int32_t iz,
                           int ox, int oy, int oz);

// The node list of whole cell n (its IX, IY, IZ, LEV set): kind 12, its eight corners in
// hexahedron order as lattice keys, cut-code field k = k; the VTK list grows by 9 entries, the
// node entries by 8.
void coHexCellNodes(CousGrid& grid, const CousBaseGrid& g, std::int32_t n);

// ---- cells of the cut grid ----------------------------------------------------------------
//
// A cut leaf becomes one cell per part, the sunny part first: its kind (VTK code) is the part's,
// its nodes are vertices of the 20-point numbering picked by kind from the part's side polygons
// and the cut polygon (c1, c2, ... its vertices), cut-code field i the vertex of node i, and
// each node the vertex's Point (a lattice key, or minus its cut node once those are gathered):
// - 10 tetrahedron: c1, c3, c2 (sunny) or c1, c2, c3 (dark), then the apex (coApexVertex);
// - 13 wedge: its two triangular sides in side order; nodes 1-3 start at the partner across the
//   axis of the second triangle's side of node 4 (unchanged without one);
// - 12 hexahedron: bottom = side L when it has 4 vertices, started at 1, 12 or 9, else the cut
//   polygon (reversed for the dark part) started at 17, 5 or 1; top = side H when it has 4,
//   started at 5, 16 or 13, else the cut polygon (reversed for the sunny part) likewise;
// - 25 general: the distinct vertices of the six side polygons in order, at most 10;
// - 14 pyramid: the error "PYRAMID CELL is not allowed."; any other kind: no list.
// The VTK list grows by the node count + 1 (21 for a general cell), the node entries by the
// node count.

inline constexpr int kCutCellListSize = 21;  // VTK list entries of a general cut cell

// Numbers leaf c, a cut leaf: iUN = NoCells + 1, and one more number for its dark part. With
// DbgCutCell the vertex count of each part (distinct vertices of its side polygons and the cut
// polygon) updates the fewest and most; a new most above 10 is reported in the debug log.
void coNumberCutCell(CoDiag& d, bool DbgCutCell, CousOctree& t, CousGrid& grid, CousRefineState& w,
                     std::int32_t c);
// The node list of cell n as part `sunny` (1 sunny, 0 dark) of the cut cell r (see above).
void coCutCellNodes(CoDiag& d, CousGrid& grid, const CutInfo& r, std::int32_t n, int sunny);

// Appends v to the list of n entries (at most 10) unless it holds it already; the new length.
int coAddUniqueNode(std::int64_t* list, int n, std::int64_t v);
int coAddUniqueVertex(int* list, int n, int v);
// The first vertex of the six side polygons, each in order, that the list of n vertices does
// not hold; 0 when there is none.
int coApexVertex(const std::array<CoSidePolygon, 6>& sides, const int* list, int n);

// ---- cut nodes ------------------------------------------------------------------------------
//
// Cut nodes are gathered at the end of the refinement: the keys of the edge points of every cut
// leaf, sorted and merged into CutNodes (ascending by key) with their points (the cell's node
// lines across the edge, EdgeXYZ along it); each such Point becomes minus its cut node. Once the
// cells and faces exist, every entry of the cell node lists (a lattice key, or minus a cut node)
// is sorted by key and numbered into UNNodes, node numbers ascending with the key; the faces'
// references into the lists of their cells become node numbers too.

// Gathers the cut nodes of the cut leaves (No_CUT_SUMPOINT edge points at most) into
// k.CutNodes. Failures: message 68 " CutNodes(1)", " CutNodes".
void coCollectCutNodes(CoDiag& d, const CousBaseGrid& g, CousOctree& t,
                       std::int64_t No_CUT_SUMPOINT, CousNodeKeys& k);
// Numbers the nodes of the cut grid into UNNodes (see above) and releases the cut nodes.
// Failures: message 68 " Parsol FNodXYZ...", " FNodNewID", " UNNodes".
void coCutNodes(CoDiag& d, const CousBaseGrid& g, CousGrid& grid, CousNodeKeys& k);
// The node lines (ix, iy, iz) of a lattice key.
void coNodeOfKey(const CousBaseGrid& g, std::int64_t key, std::int32_t& ix, std::int32_t& iy,
                 std::int32_t& iz);

// ---- faces of the cut grid -------------------------------------------------------------------
//
// Faces are counted in one walk over the leaves (an upper bound: two per side of a cut leaf with
// a neighbour, one per polygon on the outer boundary, one cut face) and built in a second, each
// shared face once: by the finer leaf, by the first visited of one level, and never by a whole
// leaf beside a cut one. Between whole leaves a face is the rectangle of four corner keys; a cut
// leaf gives, per side, the faces of its sunny and dark polygons (inner faces toward the part of
// the neighbour they face, boundary faces without one), the complement beside a whole neighbour
// of the side that its sunny polygon leaves free (a boundary face of the neighbour), and the cut
// face between its parts. Cell1 lies on the low side, Cell2 on the high side; inner faces point
// from Cell1 to Cell2, boundary faces into their cell. A cell number below 0 marks a face made
// inside a cut cell, which takes nodes of both cells, until the nodes are numbered.
//
// After the build every face's node keys become references into the node lists of its cells
// (ConvertFaceVertex): j for entry j of Cell2's list, -j for Cell1's, 0 for a key in neither (a
// bad face, recorded for the report).

// What the face builder reads and writes.
struct CoCutFaceWork {
  CoDiag& d;
  const CousGridKeys& keys;
  const CousBaseGrid& g;
  const CoPatches& p;
  CousOctree& t;
  CousGrid& grid;
  CousCutFaceCounts& cc;
};

// The polygons of a cell on one side: vertex counts of the sunny and dark polygons (nD 0
// without a dark part), whether each is the whole side (its four corners), and k, the number of
// non-empty ones. A whole cell has the whole side as its sunny polygon.
struct CoSideCount {
  int nS = 0, nD = 0;
  bool wS = false, wD = false;
  int k = 0;
};
CoSideCount coSideInfo(const CousOctree& t, std::int32_t cell, int side);

// The count and build passes on leaf `leaf`.
void coCountCutCellFaces(CoCutFaceWork& w, std::int32_t leaf);
void coMakeCutCellFaces(CoCutFaceWork& w, std::int32_t leaf);
// Node keys of every face into references to the lists of its cells (see above).
void ConvertFaceVertex(CoCutFaceWork& w);

// The face makers of the build pass (on leaf `leaf`, across side s, N its neighbour or 0).
// Each appends a face unless it is given one.
void coMakeUsualFace(CoCutFaceWork& w, std::int32_t leaf, int s, std::int32_t N);
void coMakeUsualBoundaryFace(CoCutFaceWork& w, std::int32_t leaf, int s);
void coMakeNeighbourSideFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t N, int s);
void coMakeCutSideFaces(CoCutFaceWork& w, std::int32_t leaf, int s, std::int32_t N,
                        const CoSideCount& n);
void coMakeCutBoundaryFaces(CoCutFaceWork& w, std::int32_t leaf, int s, const CoSideCount& n);
void coMakeCutFace(CoCutFaceWork& w, std::int32_t leaf);
// Flags, object and cells of face f: an inner face between cell c (medium m, this side) and d
// (medium n, across side s); a boundary face of cell c on side s, its object with or without
// the crossing object as fallback.
void coMakeInnerFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t f, std::int32_t c,
                     std::int32_t dcell, std::int16_t m, std::int16_t n, int s, std::int32_t N);
void coMakeBoundaryFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t f, std::int32_t c, int s);
void coSetBoundaryFace(CoCutFaceWork& w, std::int32_t leaf, std::int32_t f, std::int32_t c, int s);
// The object of a face of the leaf on side s: a plate of its slots on s, else one of N's slots
// on the opposite side, else (fallback) its crossing object or N's. (On the outer boundary the
// makers give a face the crossing object only when it is the volume object of its cell.)
std::int16_t coFaceObject(const CoCutFaceWork& w, std::int32_t leaf, int s, std::int32_t N,
                          bool fallback);
// The face's nodes: Point of the vertices of the sunny (1) or dark (0) polygon of the leaf on
// side s, in order; the four corner keys of side s of leaf c, in the axis direction for an
// inner face and into the cell for a boundary face.
void coSideFaceNodes(const CoCutFaceWork& w, std::int32_t leaf, int s, int sunny, std::int32_t f);
void coUsualFaceNodes(const CoCutFaceWork& w, int s, std::int32_t c, std::int32_t f);
// The entries of face f become their positions in the list of cell c (sign -1: Cell1, the
// references negative); false when a key is not there (its entry 0).
bool coFaceNodeRefs(CousGrid& grid, std::int32_t c, int sign, std::int32_t f);

// The cut grid's routines that the cell and face builders call, on w and the leaf they are
// given.
CousCutFaces coCutFaceCalls(CoCutFaceWork& w);

// Every flow/non-flow face (0x0800) that is not the cut face of a cut cell (0x4000) and whose
// high-side cell has no flow material is turned over, so that it faces its flow cell.
void coOrientFSFaces(CousGrid& grid);

}  // namespace co
