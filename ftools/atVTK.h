// Legacy VTK writer (file format version 3.0), ASCII text or big-endian binary.
//
// One file at a time per writer, written through a fixed sequence of calls: atopenvtk (header
// and POINTS line), ataddpointvtk per point, atbegincellsvtk, ataddcellvtk per cell,
// atcelltypesvtk (or atcelltypesmixedvtk), then any number of scalar and vector fields, and
// atclosevtk. The caller supplies the data; the writer supplies keywords, counts, formats and
// byte order. Counts given at open must match the items the caller writes.
//
// Every call returns false when the writer is not open, its arguments are refused (too few
// values or nodes) or a write failed; such a failure also sticks, so atclosevtk returns false
// for a file any part of which was not written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ftools/atNumeric.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace ft {

// Dataset kinds.
enum : int {
  kVtkHexahedra = 1,  // UNSTRUCTURED_GRID, CELLS of 8 nodes, every cell type 12
  kVtkQuads = 2,      // POLYDATA, POLYGONS of 4 nodes
  kVtkTriangles = 3,  // POLYDATA, POLYGONS of 3 nodes
  kVtkMixed = 4,      // UNSTRUCTURED_GRID, CELLS of variable size, one type per cell
  kVtkPolygons = 5,   // POLYDATA, POLYGONS of variable size
  kVtkLines = 6,      // POLYDATA, LINES of variable size
};
inline constexpr int kVtkBinary = 2;    // mode: 2 binary, any other value text
inline constexpr int kVtkCellData = 1;  // field flag: 1 cell data, any other value point data

struct VtkWriter {
  os::Unit unit;
  std::string filename;   // the file being written
  int mode = kVtkBinary;  // 2 binary, else text (a failed binary open falls back to text)
  int kind = 0;           // 0 while closed
  std::int32_t npoints = 0;
  std::int32_t ncells = 0;
  bool dataheaderdue = false;         // the next field writes a CELL_DATA/POINT_DATA line
  int width = 4;                      // width of a node number in text cell lines
  bool failed = false;                // a write failed since atopenvtk
  bool keeptemp = false;              // atclosevtk leaves the whole file under its temporary name
  std::optional<FFormat> cellformat;  // (i5,8(1x,iW)), text form

  bool isopen() const { return kind != 0; }
  bool binary() const { return mode == kVtkBinary; }
};

// The name of the file written for `name`: in the last path component, everything after the
// last point is replaced by "vtk", or ".vtk" is appended when it has no point; trailing
// blanks are dropped and the result is cut to 256 bytes.
std::string vtkfilename(std::string_view name);

// Width of a node number in text cell lines for this point count.
int vtknodewidth(std::int64_t npoints);

// The name a file is written under until it is whole: the file's name with ".tmp" added.
std::string vtktempname(std::string_view filename);

// Opens the file under its temporary name (vtktempname; an earlier file of the name stays until
// the new one is whole) and writes the header through the POINTS line. false when the kind is
// not 1-6, a count is negative, or the file cannot be created even as text; the writer then
// stays closed (also when a folder has the file's name: the file could not be put in its place).
bool atopenvtk(VtkWriter& w, std::string_view filename, std::string_view title,
               std::int32_t npoints, std::int32_t ncells, int kind, int mode = kVtkBinary);
bool ataddpointvtk(VtkWriter& w, float x, float y, float z);
// The points in one call: the bytes of ataddpointvtk for each, written in blocks.
bool ataddpointsvtk(VtkWriter& w, std::span<const std::array<float, 3>> points);
// The cell header line; listsize (total of node counts plus one per cell) is used by kinds 4-6.
bool atbegincellsvtk(VtkWriter& w, std::int64_t listsize = 0);
// One cell of 1-based node numbers: kinds 1, 2, 3 take the first 8, 4 or 3 entries (false when
// fewer are given); kinds 4-6 the leading non-zero entries.
bool ataddcellvtk(VtkWriter& w, std::span<const std::int32_t> nodes);
// Cells in one call from a list of, per cell, its node count and that many 1-based node
// numbers: the bytes of ataddcellvtk for each. false (nothing written) when a count runs past
// the list's end, is negative, or differs from the fixed count of kinds 1-3.
bool ataddcelllistvtk(VtkWriter& w, std::span<const std::int32_t> list);
// CELL_TYPES: 12 for every cell of kind 1; the caller's type per cell for kind 4 (false when
// fewer than the cell count are given); nothing for the other kinds.
bool atcelltypesvtk(VtkWriter& w, std::span<const std::int8_t> types = {});
// CELL_TYPES of kind 4 read as one signed byte per cell from a binary unit positioned at them;
// nothing for the other kinds. false when the unit runs short.
bool atcelltypesmixedvtk(VtkWriter& w, os::Unit& types);
// The next field writes a new CELL_DATA or POINT_DATA line.
void atrestartdatavtk(VtkWriter& w);
// One scalar field of the cell count (flag 1) or point count (else) of values; false, with
// nothing written, when fewer values are given. Double values are written as floats in
// both forms.
bool atscalarvtk(VtkWriter& w, std::string_view name, std::span<const float> values, int flag);
bool atscalar8vtk(VtkWriter& w, std::string_view name, std::span<const double> values, int flag);
bool atscalarcolvtk(VtkWriter& w, std::string_view name, StridedView<const float> values, int flag);
// A point vector field: the VECTORS line, then ataddvectorvtk once per point.
bool atbeginvectorsvtk(VtkWriter& w, std::string_view name);
bool ataddvectorvtk(VtkWriter& w, float x, float y, float z);
// Closes the file, written out to its disk; true when the whole file was written. A whole file
// is then renamed over the earlier one of its name (unless keeptemp leaves that to the caller);
// one that is not whole is deleted and the earlier one stays.
bool atclosevtk(VtkWriter& w);

// A count as 16-character left-adjusted text, "(i12)".
std::string inttostrvtk(std::int64_t n);

}  // namespace ft
