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

#include "compile/coCutCell.h"
#include "compile/coIO.h"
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

// Numbers CurCell, a cut leaf: iUN = NoCells + 1, and one more number for its dark part. With
// DbgCutCell the vertex count of each part (distinct vertices of its side polygons and the cut
// polygon) updates the fewest and most; a new most above 10 is reported in the debug log.
void coNumberCutCell(CoDiag& d, bool DbgCutCell, CousOctree& t, CousGrid& grid, CousRefineState& w);
// The node list of cell n as part `sunny` (1 sunny, 0 dark) of the cut cell r (see above).
void coCutCellNodes(CoDiag& d, CousGrid& grid, const CutInfo& r, std::int32_t n, int sunny);

// Appends v to the list of n entries (at most 10) unless it holds it already; the new length.
int coAddUniqueNode(std::int64_t* list, int n, std::int64_t v);
int coAddUniqueVertex(int* list, int n, int v);
// The first vertex of the six side polygons, each in order, that the list of n vertices does
// not hold; 0 when there is none.
int coApexVertex(const std::array<CoSidePolygon, 6>& sides, const int* list, int n);

// Every flow/non-flow face (0x0800) that is not the cut face of a cut cell (0x4000) and whose
// high-side cell has no flow material is turned over, so that it faces its flow cell.
void coOrientFSFaces(CousGrid& grid);

}  // namespace co
