// The legacy VTK file of an unstructured grid: the cells as hexahedra over the grid nodes, or,
// with cut cells, the VTK cells of the cell geometry file "<case>.kvtk" over the grid nodes and
// the extra centre points listed there; every PHI variable and every saved user variable as
// node values (or cell values with the special datum VTK.OUTCELL), and the velocity
// "G-velocity" as node vectors.
//
// In a cylindrical grid (X radius, Y angle, Z axis) a node at an angle above 0.001 rad is put
// at 0.1570795 rad and written in Cartesian form; the other nodes and the extra points are
// written as stored; the velocity is written as it is.
//
// The writer is collective: every process brings each field to process 0 in the same order
// (PHI variables, saved user variables, U, V, W); process 0 alone reads the geometry file,
// holds the work arrays and writes the file. The cell geometry file is read and checked
// against the grid whole before the VTK file is opened, so a missing or unfitting one leaves
// no file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "casefile/kvtk.h"

namespace hc {

struct HcContext;
struct UskGrid;

// The work state of one unstructured VTK write (process 0).
struct UskVTKWork {
  bool cut = false;      // the geometry of the .kvtk file
  cf::KvtkGeometry geo;  // that geometry
  std::int32_t NoCellsVTK = 0;
  std::int32_t NoPointsVTK = 0;
  std::vector<float> sglphi;  // values of one field in VTK order
};

// Writes the file (binary: the big-endian form, else text). Collective. True on process 0
// when the whole file was written; false when the geometry file is missing or does not fit
// the grid, the file could not be opened, a write failed or the work arrays could not be had.
// Other processes return true. The fields reach process 0 through the whole-grid gathers
// (core/output/uskResults.h): cell values in the grid's usr4buf, node values in its phi_nodes.
bool uskWriteVTK(HcContext& c, std::string_view name, bool binary);

// Process 0: the values of one field (the cells' in g.usr4buf, the nodes' in g.phi_nodes)
// into target in VTK order. Node mode: the node values, then for each extra point the value of
// the cell whose centre it is. Cell mode: one value per cell in global cell order; with the
// split counts of cut-cell geometry, each cut cell gives its value to as many VTK cells as its
// split count says (none for 0 or less).
void uskVTKMapValues(const UskGrid& g, const UskVTKWork& w, std::span<float> target, bool cellMode);

}  // namespace hc
