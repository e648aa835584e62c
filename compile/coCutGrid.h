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

#include <cstdint>

#include "compile/cousGEO.h"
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

// Every flow/non-flow face (0x0800) that is not the cut face of a cut cell (0x4000) and whose
// high-side cell has no flow material is turned over, so that it faces its flow cell.
void coOrientFSFaces(CousGrid& grid);

}  // namespace co
