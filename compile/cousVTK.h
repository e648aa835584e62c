// The last outputs of the unstructured grid: the debug VTK files of the cells and faces for a
// viewer (<prefix>_cells.vtk, _obj_faces.vtk, _faces.vtk), the cell geometry file <prefix>.kvtk
// from which the solver writes its results as VTK cells, and the text tables of the faces of
// a boundary object with their centres (<prefix>-<patch>-xy-p<n>.dat).
//
// Points of a cylindrical grid are stored as (r, angle, z); the VTK files draw them in
// Cartesian coordinates, with every angle above 1e-10 taken as 9 degrees, so that a grid of
// one sector shows as a sector of that angle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compile/coGEO.h"
#include "compile/coIO.h"
#include "compile/coPOLYHED.h"
#include "compile/copar.h"
#include "compile/cousGEO.h"
#include "compile/cousdata.h"

namespace co {

// What the grid output files read of the compile.
struct CousVtkWork {
  CoDiag& d;
  const std::string& prefix;  // PrefixResFiles without trailing blanks
  bool cylindrical;
  const CousGridKeys& keys;
  const CousBaseGrid& base;
  const CousGrid& grid;
  const CoParall& par;
  CoPHOutput& ph;  // counts of unParAddNodes; the .kvtk writer releases its lists
};

// The cell fields of the VTK files, by number.
enum class CousCellField : int {
  MatF = 1,
  MatS = 2,
  ModelFS = 3,
  ObjID = 4,
  CellID = 5,
  SubDomID = 6,
  POOR_CELL = 7,
};
inline constexpr int kCousCellFields = 7;
// The field's name in the files.
std::string_view cousCellFieldName(CousCellField k);
// The value of field k of cell c; present becomes true when the field is to be written for
// this cell (the materials and the porous model only when not 0, the others always).
float cousCellFieldValue(const CousGrid& g, const CoParall& p, std::int32_t c, CousCellField k,
                         bool& present);

// The fine-index box of a cell: its first fine indices and its spans in fine steps.
struct CousFineBox {
  std::int32_t IX = 0, IY = 0, IZ = 0;
  std::int32_t nX = 1, nY = 1, nZ = 1;
};
CousFineBox cousCellFineBox(const CousBaseGrid& b, const UNCell& c);

// The four lattice corners of face f as drawn: from its cell (the finer one of an inner face),
// running around the face so that its normal points into that cell; false for a face without
// a side or axis flag.
bool cousFaceLatticeCorners(const CousBaseGrid& b, const CousGrid& g, std::int32_t f,
                            std::array<std::array<std::int32_t, 3>, 4>& corners);

// <prefix>_cells.vtk of the whole-cell grid: every node, every cell as a hexahedron, the
// fields MatF, MatS, ObjID, ModelFS (each of the three materials only when some cell has one),
// CellID and, with sub-domains, SubDomID.
void cousWriteCellsVTK(CousVtkWork& w, bool binary);
// <prefix>_obj_faces.vtk (mode 1: the faces of objects) or <prefix>_faces.vtk (mode 0: all)
// of the whole-cell grid: each face as the quadrilateral of its cell (cousFaceLatticeCorners)
// over points of its own, with the field OBJID. The faces' own node lists stay as they are.
void cousWriteFacesVTK(CousVtkWork& w, bool binary, int mode);
// <prefix>_cells.vtk of the cut grid: the nodes and the centre points of the split cut cells,
// every cell (a cut cell as its parts) with the fields that some cell has (SubDomID only with
// sub-domains); the parts of a cut cell repeat its values.
void cousWriteCutCellsVTK(CousVtkWork& w, bool binary);
// The face files of the cut grid: every face as the polygon of its nodes, with the field
// OBJID; mode 1 writes the faces of objects over the nodes they use only.
void cousWriteCutFacesVTK(CousVtkWork& w, bool binary, int mode);
// <prefix>.kvtk: the VTK cells of every cell (a cut cell split into its parts), then
// releases the centre and split lists. A file that cannot be written is error 76.
void cousWriteVTKGeometry(CousVtkWork& w);

// The table <prefix>-<patch>-xy-p<NoSubDomUS>.dat of the faces of boundary object `patch`:
// cell, face centre and the cell's fine indices. An unknown name, an object of another kind, a
// name that cannot name a file (181) or a file that cannot be written are warnings; a face
// count other than the object's is a warning after the table.
void usWriteInPatchXYZ(CoDiag& d, const std::string& prefix, const CoObjects& objects,
                       const CousGrid& g, int NoSubDomUS, std::string_view patch);

}  // namespace co
