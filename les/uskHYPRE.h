// "HYPRE" on the unstructured grid: the system of core/uskLES.h handed to hypre's IJ interface
// (ParCSR storage) and solved by BoomerAMG or by GMRES preconditioned with PILUT.
//
// Rows. The own cells IsCVF..IsCVL of a process keep their global numbers, which are the rows
// and columns of the matrix; a neighbour across a halo face is the column of its global number.
// The row of cell P holds Ap at column P and -Anb at the column of each neighbour: per inner
// face one entry in each of its two rows, per halo face one entry in the row of its own cell.
// The row structure (kIA) and the IJ objects are made once per run and serve every variable
// solved by hypre; every solve refills all values.
//
// A row is filled by sorted insertion, so it ends ordered by global column; two faces between
// one pair of cells (a row of two cells joined across a periodic side too) give one column
// twice, and hypre's SetValues replaces a value where the column repeats, so the fill sums
// such entries into one before the rows are sent.
//
// Every hypre call is collective over the processes of the world communicator; a process
// without cells joins every call.
#pragma once

#include <HYPRE.h>
#include <HYPRE_IJ_mv.h>
#include <HYPRE_parcsr_ls.h>

#include <cstdint>

#include "les/acHYPRE.h"
#include "les/uskLES.h"
#include "parall/uskGrid.h"

namespace hc {

static_assert(sizeof(HYPRE_BigInt) == sizeof(std::int32_t), "hypre's global numbers are 32-bit");

struct UskHYPRE {
  std::int32_t IsCVF = 1, IsCVL = 0;  // the own rows (global numbers)
  std::int32_t n = 0;                 // number of own rows
  std::int32_t kASize = 0;            // n + 2·inner faces + halo faces
  UskArray<std::int32_t> kIA;         // 1..n+1: first slot of row r in kJA and kA
  UskArray<HYPRE_BigInt> kJA;         // 1..kASize: global columns, 0 a free slot
  UskArray<double> kA;                // 1..kASize: values beside kJA
  UskArray<HYPRE_BigInt> kROWS;       // 1..n: global row of local row r
  // After a fill: the distinct columns of each row, the rows packed one after the other from
  // slot 1 of kJA and kA.
  UskArray<HYPRE_Int> kNCOLS;  // 1..n
  // 1..n: the right-hand side of a singular system less its mean (acHYPRESingularMean).
  UskArray<double> kRHS;

  HYPRE_IJMatrix A = nullptr;
  HYPRE_IJVector B = nullptr, X = nullptr;
  HYPRE_ParCSRMatrix parA = nullptr;
  HYPRE_ParVector parB = nullptr, parX = nullptr;
  // The preconditioner of GMRES (number 3 of "None", "DS", "AMG", "PILUT", "ParaSails").
  HYPRE_Solver pilut = nullptr;
  std::int32_t Precond = 0;

  // The solve calls of the two solvers (tests put a failing call here).
  HYPRE_Int (*amgSolve)(HYPRE_Solver, HYPRE_ParCSRMatrix, HYPRE_ParVector,
                        HYPRE_ParVector) = HYPRE_BoomerAMGSolve;
  HYPRE_Int (*gmresSolve)(HYPRE_Solver, HYPRE_ParCSRMatrix, HYPRE_ParVector,
                          HYPRE_ParVector) = HYPRE_ParCSRGMRESSolve;
};

// Mode 1: the row starts kIA from the faces of g and the global rows kROWS; a total of slots
// other than kASize stops the run ("HYPRE: {iCC /= kASize}"). Other modes: releases them.
void acHYPRERows(AcHYPRE& h, UskHYPRE& u, const UskGrid& g, int mode);
// kA, kJA and the IJ matrix A and vectors B, X over the own rows (after acHYPRERows).
void acHYPRECreateIJ(AcHYPRE& h, UskHYPRE& u);
// Releases kA, kJA and destroys the IJ objects that exist.
void acHYPREFreeIJ(UskHYPRE& u);

// Puts column col into the row of global row `row`, keeping the row sorted (an equal column
// goes after the one held); returns the slot (1-based), 0 when the row has none free.
std::int32_t acHYPREInsertColumn(UskHYPRE& u, std::int32_t row, HYPRE_BigInt col);
// kJA and kA from the system L on the grid g: the neighbour entries of every inner and halo
// face and the diagonal of every own cell; then each row's equal columns summed into one and
// the rows packed (kNCOLS).
void acHYPREFillIJ(UskHYPRE& u, const UskGrid& g, const UskLES& L);

// Fills A from L, B from clRp and X from clFCOR (the initial guess) and assembles them: parA,
// parB, parX are ready for a solve or a product. A singular system goes to hypre with its
// diagonal raised and its right-hand side less its mean (acHYPRESingularMean).
void acHYPRESetIJValues(AcHYPRE& h, UskHYPRE& u, const UskGrid& g, const UskLES& L,
                        const HypreCurrent& cur);
// A solve of the current variable by the hypre solver of its special data: the correction into
// clFCOR of the own cells (zero on entry; the caller exchanges the halo). Iterations and the
// final relative residual go to CurPHI.
void acHYPRESolveIJ(AcHYPRE& h, UskHYPRE& u, const UskGrid& g, const UskLES& L,
                    const HypreCurrent& cur);
void uskHYPRESolveAMG(AcHYPRE& h, UskHYPRE& u, const HypreCurrent& cur);
void uskHYPRESolveGMRES(AcHYPRE& h, UskHYPRE& u, const HypreCurrent& cur);
// Mode 1 creates the PILUT preconditioner (hypre's own parameters); other modes destroy it.
void uskHYPREPilut(AcHYPRE& h, UskHYPRE& u, const HypreCurrent& cur, int mode);

}  // namespace hc
