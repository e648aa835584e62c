// The VTK save step of a results save: the VTK file of the current time, written by the writer
// of the grid kind, and the index of the run's VTK files, "<case>.vtk.series", in the JSON
// file-series form that outside viewers step through:
//
//   {"file-series-version": "1.0", "files": [{"name": "./pipe1.vtk", "time":  0.10000}, ...]}
//
// one line without a line end, rewritten whole at every save, so it is complete JSON between
// saves. The time is the run's time as "(g12.5)" writes it, trailing blanks removed. A new run
// starts the index afresh at its first listed save; a run that continues a restart file
// (StartMode 3) appends to it. A file is listed only when it was written; otherwise process 0
// writes Solver message 461 with its name to the console and the listing. A file or an index
// that could not be written whole (a full disk) is the write error naming it: the run stops.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/case/acCaseState.h"
#include "core/output/acVTKState.h"

namespace ft {
struct VtkWriter;
}

namespace hc {

struct HcContext;

// Catalogue text of a VTK file that was not written.
inline constexpr int kMsgVTKNotWritten = 461;

// Collective: every process calls the writer of the grid kind (unstructured for TypeMesh 3
// and 4, structured otherwise) with the name and the binary switch; then process 0 updates the
// series.
void acSaveVTK(HcContext& c, std::string_view name, bool binary);

// Appends the text without its trailing blanks to the series buffer.
void acSeriesAppend(std::string_view text, std::string& buffer);

// ---- parts the two writers share -----------------------------------------------------------

// The special datum VTK.OUTCELL: scalar fields as cell values (true) or node values (false,
// also when absent).
bool acVTKOutCell(const HcContext& c);

// Process 0: opens the file (the case title as its title), binary or text; false when it
// cannot be opened.
bool acVTKOpen(HcContext& c, ft::VtkWriter& vtk, std::string_view name, bool binary,
               std::int32_t NoPointsVTK, std::int32_t NoCellsVTK, int kind);

// Calls f(iVar, kind) for every PHI variable in table order (kind 1), then for every user
// variable whose Saved flag is set (kind 2).
template <class F>
void acVTKForEachField(const AcCase& cas, F&& f) {
  for (std::int32_t i = 1; i <= cas.PhiINFO.size(); ++i) f(i, 1);
  for (std::int32_t k = 1; k <= cas.UserInfo.size(); ++k)
    if (cas.UserInfo(k).Saved) f(k, 2);
}

// Process 0: closes the file; false when it is not whole. A file whose every part was given
// (complete) that could not be written whole is the write error naming it; one that lacks a
// part for want of memory is only not written.
bool acVTKClose(HcContext& c, ft::VtkWriter& vtk, bool complete);

// Process 0: catalogue message 109 to the listing (format "(a)").
void acVTKReportNoMemory(HcContext& c);

// The PHI numbers of UGX, UGY, UGZ (0 for a missing component).
std::array<std::int32_t, 3> acVTKVelocity(const HcContext& c);

// The velocity's node vector being written: the PHI numbers of its components, and their node
// values on process 0.
struct AcVTKVelocity {
  std::array<std::int32_t, 3> comp{};
  std::array<std::vector<float>, 3> uvw;
};

// Collective: the components present (none: v.comp all 0, nothing else done); process 0 starts
// a new POINT_DATA header when the scalars were cell data and has the three arrays of
// NoPointsVTK zeros. 0, or 5014 when process 0 could not have them (message 109 in the listing
// when reportNoMemory is set; the file is then marked as failed).
std::int32_t acVTKBeginVelocity(HcContext& c, ft::VtkWriter& vtk, std::int32_t NoPointsVTK,
                                bool outcell, bool reportNoMemory, AcVTKVelocity& v);
// Process 0: the vector "G-velocity" of the arrays; with point angles (a cylindrical grid) the
// first two components are turned from radial and angular into X and Y.
void acVTKPutVelocity(const HcContext& c, ft::VtkWriter& vtk, const AcVTKVelocity& v,
                      std::span<const float> angle);

// Collective: the node vector "G-velocity" of the components present (a missing one is 0).
// nodeValues(iphi, out) brings the NoPointsVTK node values of component iphi into out on
// process 0 (out is empty on the others). 0, or 5014 as acVTKBeginVelocity.
template <class NodeValues>
std::int32_t acVTKWriteVelocity(HcContext& c, ft::VtkWriter& vtk, std::int32_t NoPointsVTK,
                                bool outcell, bool reportNoMemory, NodeValues&& nodeValues,
                                std::span<const float> angle) {
  AcVTKVelocity v;
  const std::int32_t status = acVTKBeginVelocity(c, vtk, NoPointsVTK, outcell, reportNoMemory, v);
  if (status != 0 || v.comp == std::array<std::int32_t, 3>{}) return status;
  for (std::size_t d = 0; d < 3; ++d)
    if (v.comp[d] > 0) nodeValues(v.comp[d], std::span<float>(v.uvw[d]));
  acVTKPutVelocity(c, vtk, v, angle);
  return 0;
}

}  // namespace hc
