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
// writes Solver message 461 with its name to the console and the listing.
#pragma once

#include <string>
#include <string_view>

namespace hc {

struct HcContext;

// Catalogue text of a VTK file that was not written.
inline constexpr int kMsgVTKNotWritten = 461;

// Run state of the VTK saves.
struct AcVTKState {
  bool IsFirstVTKSave = true;  // cleared at the first listed save of a run
};

// Collective: every process calls the writer of the grid kind (unstructured for TypeMesh 3
// and 4, structured otherwise) with the name and the binary switch; then process 0 updates the
// series.
void acSaveVTK(HcContext& c, std::string_view name, bool binary);

// Appends the text without its trailing blanks to the series buffer.
void acSeriesAppend(std::string_view text, std::string& buffer);

// The writer of the unstructured grid; true on process 0 when the whole file was written.
// Until the unstructured grid is built it writes nothing and returns false.
bool uskWriteVTK(HcContext& c, std::string_view name, bool binary);

}  // namespace hc
