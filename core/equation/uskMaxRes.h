// Where an unstructured solve converges: the cell of each variable's largest residual, kept
// after every assembly (UskFVEDebug) and listed per sweep under "PrintMAXRES"; the history of
// that cell with the measures of each linear solve, kept for the sweeps of a steady run or of
// the time step "INFO.TimeStep" names under "INFO.PrintMAXRES" (UskFVEInfoIter, at most 2000
// sweeps) and printed at the end of the sweep loop; and the Max/Min table of every PHI and user
// variable in the listing at the saves of a serial steady run.
//
// None of them changes the solution: the residual recomputed after a hypre solve goes to a
// scratch array of the module, never into the system's RP.
#pragma once

#include <cstdint>

namespace hc {

struct HcContext;

// After the residual step of an assembly: the cell (0: none) of this process's largest |RP|
// among the cells of the variable that are not fixed, with RP, AP of the current equation and
// the variable's value there (all 0 for cell 0), into the current variable's UskFVEDebug.
void uskKeepMaxResCell(HcContext& c, std::int32_t cell);

// The history row of the current variable at sweep iSWEEP (collective in a parallel run;
// nothing unless "INFO.PrintMAXRES" is set, the run unstructured, the sweep 1..2000 and, in an
// unsteady run, the time step the one "INFO.TimeStep" names, 0 when absent). Mode 1, right
// after uskKeepMaxResCell with its cell: RP, AP and F (single precision) at the cell of the
// process with the largest |RP| (the lowest process on ties), and that cell. Mode 2, after the
// correction: BegRes, TotRes, EndRes over the residual reference, MaxCor over the correction
// reference, FinalRelRes and NoLESiter; a hypre solve takes EndRes and MaxCor from
// uskCalcResidualAfterSolve.
void uskLogMaxRes(HcContext& c, int mode, std::int32_t cell);

// The residual of the current system after its solve, RP − AP·FCOR plus the face couplings
// times the neighbours' FCOR, summed in magnitude over the own cells (EndRes), and the largest
// |FCOR| (MaxCor); summed and maximised over the processes (collective). The system is left
// as it is.
void uskCalcResidualAfterSolve(HcContext& c, double& EndRes, double& MaxCor);

// The head of a sweep's table in the debug file: after an empty line, in a steady run
// " *********** iSWEEP= " and the sweep, in an unsteady run " ******** iTIME= ", the time step,
// "  iSWEEP= " and the sweep.
void acPrintSweepHeader(HcContext& c);

// At the end of a sweep, with the debug file open and "PrintMAXRES" set: the kept cell of the
// variable "PrintMAXRES.PHI" names (every variable when absent or no variable) with its
// indexes, RP, AP and F, into this process's debug file.
void uskPrintMaxResCells(HcContext& c);

// After the sweep loop of a steady run or of a time step: the history tables of the variable
// "INFO.PrintMAXRES.PHI" names (else of every variable), by process 0 into its debug file.
void uskPrintMaxRes(HcContext& c);

// At a save of a serial steady run: the largest and the smallest value of every PHI and user
// variable over the cells, with their cells (the first cell wins ties, NaN never wins), into
// the listing.
void uskPrintMinMaxPhi(HcContext& c);

}  // namespace hc
