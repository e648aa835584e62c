// Field and coefficient listings of the unstructured solver in the process's debug file, for
// small test cases: on a flat grid (one column along X, Y or Z) that is not refined the fields
// are pictures of the plane of the background grid, on a refined flat grid plain cell lists.
// Each process lists its own and halo cells and its faces; nothing is gathered and nothing
// changes the solution. With the debug file closed every listing does nothing.
//
// The solver calls the first three: the step report of a save (uskPrintPhiUser), that of a
// steady run (uskPrintMassFlux) and the end of each assembly (uskFVECOEFtoLST). The other three
// are for tests and a debugger.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hc {

struct HcContext;

// Under "PrintPHI" every PHI variable, under "PrintUSER" every user variable, on a flat grid:
// refined, a cell list per variable; not refined, a picture per variable titled by its
// 16-character name, boxes without a cell showing "  ***".
void uskPrintPhiUser(HcContext& c);

// Under "PrintMassFlux": the face mass flux in the face table titled "MassFlux".
void uskPrintMassFlux(HcContext& c);

// Under "PrintCFVE", on an unrefined flat grid, at the sweep "PrintCFVE.Sweep" names (MaxSweep
// when absent) and for the variable "PrintCFVE.PHI" names (every variable when absent): AP, RP
// and Sum(ANB)/AP of the current equation as cell tables.
void uskFVECOEFtoLST(HcContext& c);

// On a flat grid: the cell gradient of variable i (i < 1: of the pressure correction, titled
// "FCOR"), a cell list when refined, else a picture per in-plane component.
void uskPrintPhiAndGrad(HcContext& c, std::int32_t i);

// The faces of the patch of the name with its cells, the two cells of each face and a check of
// the periodic pairs; an unknown name gives one line saying so.
void uskPrintPatchFaces(HcContext& c, std::string_view name);

// For each of the cells that is an own cell: the PHI values, NuT/NuG and GFUN under the title.
void uskPrintCellReport(HcContext& c, std::string_view title, std::span<const std::int32_t> cells);

}  // namespace hc
