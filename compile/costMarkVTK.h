// The debug VTK files of the structured grid, for a viewer such as ParaView: the cells that
// hold a material with their materials ("<prefix>_cells.vtk"), and the faces of the boundary,
// surface and interface objects with the number of their object ("<prefix>_obj_faces.vtk").
// Only the nodes that a written cell or face uses are written, numbered in the order k, j, i
// (i fastest). A cylindrical grid (radius, angle, axial coordinate) is turned into Cartesian
// coordinates; with one cell in the angle it shows a 9-degree sector.
#pragma once

#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/costGEO.h"

namespace co {

// The cells file: every inner cell that is not empty as a hexahedron, with the cell fields
// "MatF", "MatS" and "ModelFS" (each only when not all 0).
void costWriteCellsVTK(CoDiag& d, const CoMainSet& m, const CostGrid& g, bool binary);

// The object faces file: every face of the active objects of kinds BS, Surface, FS-face and
// SS-face as a quadrilateral, with the cell field "PatchID" (the object's number).
void costWriteObjFacesVTK(CoDiag& d, const CoMainSet& m, const CostGrid& g, const CoObjects& o,
                          bool binary);

}  // namespace co
