// The debug reports of the structured solver, into this process's debug file (nothing while it
// is not open) under the debug keys of the special data: the trace of the CV "INFO.IX",
// "INFO.IY", "INFO.IZ" name (stkInfoPrintCell) with its history file
// <case>_cell_<IX>-<IY>-<IZ>.dat, the CV of each variable's largest residual (stkKeepMaxResCell)
// and its per-sweep table ("PrintMAXRES"), the coefficient listing of one sweep ("PrintCFVE"),
// the linear-solver report of a sweep ("INFO.LESIter") and the mass imbalance of the face fluxes
// it ends with. In an unsteady run the table, the trace after its first stage and the solver
// report are written in the time step "INFO.TimeStep" names only (absent: none). Nothing here
// changes the solution or exchanges anything between the processes.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;
struct StkGridState;

// The letter ('X', 'Y' or 'Z') of the first direction of one CV, 0 on a grid without one: its
// section 1 is the plane the section prints show.
char stkSectionAxis(const StkGridState& s);

// At a save, on a grid with a direction of one CV: section 1 of that direction of the flag words
// mapcv ("PrintMAP"), of every PHI variable ("PrintPHI") and of every user variable
// ("PrintUSER"), each under its name.
void stkPrintSections(HcContext& c);

// The trace at a stage, by the process whose calculated CVs hold the traced CV: 1 the CV's
// materials, volume and centre, and the history file's header (once, from the run prologue);
// 2 before the linear solve (the end of an assembly): value, neighbours, RP, AP and the
// neighbour coefficients; 3 after it (the step that adds the correction): the iterations, the
// correction, the new value and the neighbours' corrections; 4 after the pressure correction is
// added: the new pressure and velocities; 8 the history line of the sweep (every variable's
// value). Stages 2-4 only for the variable "INFO.PHI" names (absent or "*": every variable).
void stkInfoPrintCell(HcContext& c, int stage);

// After the residual step of an assembly: the CV (ix 0: none) of this process's largest |RP| of
// the current variable, with RP, AP, the neighbour coefficients of the directions of more than
// one CV (0 along the others) and the value there, into the variable's StkFVEDebug record.
void stkKeepMaxResCell(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz);

// At the end of a sweep, under "PrintMAXRES": the kept CV of every variable (of the one
// "PrintMAXRES.PHI" names, when it names one) with RP, AP and the value.
void stkPrintMaxRes(HcContext& c);

// At the end of the assembly of a variable, under "PrintCFVE" at the sweep "PrintCFVE.Sweep"
// (absent: MaxSweep), for the variable "PrintCFVE.PHI" names (absent: every variable), on a
// grid with a direction of one CV: the reference residual, the iterations of the last solve and
// section 1 of that direction of AP, RP and the neighbour coefficients of the other directions.
void stkFVECOEFtoLST(HcContext& c);

// After a sweep, process 0 under "INFO.LESIter": per variable the iterations and residuals of
// its last solve, per pressure pass of the sweep that iterated its own, and in a serial run of
// a case with PF the mass imbalance of the corrected face fluxes over the residual scale of PF.
void stkPrintLESIter(HcContext& c);

// The sum over the calculated CVs of the sub-domain of |the net outflow of face mass flux|,
// (MFlowX(ix) − MFlowX(ix+1)) + (Y) + (Z), a direction of one CV (or without fluxes) adding no
// term. The solver forms it in serial runs only.
double stkContinuityResidual(const HcContext& c);

}  // namespace hc
