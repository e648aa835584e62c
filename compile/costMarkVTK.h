// The debug VTK files of the structured grid, for a viewer such as ParaView: the cells that
// hold a material with their materials ("<prefix>_cells.vtk"), and the faces of the boundary,
// surface and interface objects with the number of their object ("<prefix>_obj_faces.vtk").
// Only the nodes that a written cell or face uses are written, numbered in the order k, j, i
// (i fastest). A cylindrical grid (radius, angle, axial coordinate) is turned into Cartesian
// coordinates; with one cell in the angle it shows a 9-degree sector.
#pragma once

#include <cstdint>
#include <string>

#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coMainSet.h"
#include "compile/costGEO.h"
#include "ftools/atVTK.h"

namespace co {

// The angle (9 degrees) at which the debug VTK files draw the far side of a cylindrical grid
// of one cell in the angle.
inline constexpr float kVtkSectorAngle = 0.1570795f;

// Opens a debug VTK file; one that cannot be made is warning 76 with its name (false), and the
// compile goes on.
bool coOpenVtk(CoDiag& d, ft::VtkWriter& vtk, const std::string& name, const std::string& title,
               std::int32_t npoints, std::int32_t ncells, int kind, bool binary);
// Closes it; a file not wholly written is warning 76 with its name.
void coCloseVtk(CoDiag& d, ft::VtkWriter& vtk, const std::string& name);

// The cells file: every inner cell that is not empty as a hexahedron, with the cell fields
// "MatF", "MatS" and "ModelFS" (each only when not all 0).
void costWriteCellsVTK(CoDiag& d, const CoMainSet& m, const CostGrid& g, bool binary);

// The object faces file: every face of the active objects of kinds BS, Surface, FS-face and
// SS-face as a quadrilateral, with the cell field "PatchID" (the object's number).
void costWriteObjFacesVTK(CoDiag& d, const CoMainSet& m, const CostGrid& g, const CoObjects& o,
                          bool binary);

}  // namespace co
