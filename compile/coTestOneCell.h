// The single-cell reports of the cut grid, a debugging aid for the one cell that iDbgCellID of
// [Unstructed Cartesian Grid] names: two small VTK files that show the cell and its faces, and a
// section of the debug log that describes the cell (its kind and the hexahedron point of each of
// its nodes) with a text block of its faces and vertex coordinates, meant to be pasted into a
// stand-alone test of the cut-hexahedron routines (cuthexfaces, cuthexnodes).
//
// The files have fixed names, "ONE_CELLS.vtk" and "ONE_FACE_CELLS.vtk", and go into the folder
// of PrefixResFiles like every other output of the grid stage; each run replaces them. Their
// points are the cell's nodes as stored. Both reports only read the grid; the caller runs them
// for a cell number in 1..NoCells only. A file that cannot be made is warning 76.
#pragma once

#include <cstdint>
#include <string>

#include "compile/coIO.h"
#include "compile/cousdata.h"

namespace co {

// "ONE_CELLS.vtk" (title "Test One Cells"): the cell c as one VTK cell of its kind over its
// nodes (a cut cell of kind 25 as the 20 points of the quadratic hexahedron, some of them
// repeated), and the cell's section of the debug log. prefix is PrefixResFiles without
// trailing blanks.
void coTestOneCell(CoDiag& d, const std::string& prefix, const CousGrid& g, std::int32_t c);

// "ONE_FACE_CELLS.vtk" (title "Test One Faces of Cell"): the faces of cell c with three points
// or more as polygons over its nodes, with the cell field "FACEID" (1, 2, ... in the order
// written).
void coTestOneFace(CoDiag& d, const std::string& prefix, const CousGrid& g, std::int32_t c);

}  // namespace co
