// The single-cell trace of the unstructured solver: the cell "INFO.CELLID" names, when it is an
// own cell and the debug file is open, is written into the debug file at fixed points of every
// sweep (the stages of uskInfoPrintCell), its values go to the history file
// <case>_cell_<cell>.dat once per sweep, and the assembly writes a one-line trace of it on the
// console after each of its steps (uskInfoQuickCell, under "INFO.OutQuickCell"). In an unsteady
// run only the time step "INFO.TimeStep" names is traced; "INFO.PHI" names the variable traced
// (absent or "*": every variable). Nothing here changes the solution or gathers anything: the
// process owning the cell writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "parall/uskGrid.h"

namespace hc {

struct HcContext;

// The trace at a stage: 1 the geometry of the cell, its faces and neighbours, and the history
// file's header (once, from the run prologue); 2 before the linear solve (the end of an
// assembly, the NaN stop of its residual step, the pressure-correction solve); 3 after it (the
// start of adding a correction); 4 after the pressure correction is added; 5-7 in each PISO
// pass after the H vectors, before and after its solve; 8 the history line of the sweep.
void uskInfoPrintCell(HcContext& c, int stage);

// After the assembly step named by text ("afterDiff", "afterSource", ...): the process, the
// sweep, the cell, the variable and the cell's AP and RP on the console.
void uskInfoQuickCell(HcContext& c, std::string_view text);

// The traced cell (0 when none), fixed at the first call.
std::int32_t uskInfoCellID(HcContext& c);

// The trace cell of a solver step into c.udebug.InfoCell, with the debug file's unit into
// InfoCellUnit (0 when it is not open): "INFO.CELLID" when the file is open and the cell is an
// own cell, in an unsteady run only at the time step "INFO.TimeStep" names (0 when absent);
// else 0. The face fluxes and the pressure-correction terms trace that cell into that unit.
void uskInfoSelectCell(HcContext& c);
// As uskInfoSelectCell, then 0 unless "INFO.PHI" names the variable being solved (absent or
// "*": every variable).
void uskInfoSelectCellPhi(HcContext& c);

// The kind of material of the cell: "Fluid " with a flow material, else "Struct".
std::string uskCellMatText(const UskGrid& g, std::int32_t cell);

// The cell's volume over that of the background box its indexes and level address (on a
// cylindrical grid the box's mean radius times its three extents), and the offset of its centre
// from the middle of that box over the box's width, per axis.
float uskFracVolume(const UskGrid& g, std::int32_t cell);
UskVec3 uskFracCentre(const UskGrid& g, std::int32_t cell);

// The minimum and maximum of the cell array A (A[0] the value of cell IpCVF) over the own cells
// and where they lie, the first cell winning ties, into the debug file (nothing while it is not
// open): "=========== Min/Max <name> for myID=<id> ====================" after an empty line,
// then iCELL(MAX), iCELL(MIN), A(MIN) and A(MAX). A process without own cells reports cells 0,
// minimum 1e40 and maximum -1e40.
void uskInfoPrintMinMax(HcContext& c, std::string_view name, std::span<const double> A);

}  // namespace hc
