// The linear solvers as the driver sees them: the registry of the solver names the run knows,
// where each may be used and the solver itself (AcLinearSolver: set-up, solve, release), the
// start-up check of the names the variables chose, the set-up and release of the solvers'
// storage, and the dispatch of one solve to the solver of the variable's name.
//
// A solve finds the correction of the current variable's equation (FCOR on the structured
// grid), zeroed by the solver before its back-end runs and exchanged over the halo after it
// where the back-end needs that. Each solver keeps its Parts entry with the mode (acSolveKIVA,
// ...: 1 set up, 2 release, any other value solve).
//
// The unstructured halves of KIVA_ILU, the SPKT solvers and HYPRE go through one narrow
// interface, AcUskBackends, whose own methods are the solver's routines; the point solution of
// the unstructured grid is still to come (Solver 420 naming it). The USER solver is the linear
// solver of a registered model (core/case/acModels.h). On both grid kinds KIVA_ILU and the SPKT
// solvers work on the CSR store held here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/case/acCore.h"
#include "core/equation/acSolversState.h"
#include "core/equation/uskKIVA.h"
#include "les/acCSR.h"
#include "les/acHYPRE.h"
#include "les/acKIVA_ILU.h"
#include "les/acSPARSKIT.h"
#include "les/stkATDMA.h"
#include "les/stkCGS.h"
#include "les/stkHYPRE.h"
#include "les/stkKIVA.h"
#include "les/stkLES.h"
#include "les/stkSIP.h"
#include "les/uskHYPRE.h"

namespace hc {

struct HcContext;

// Catalogue numbers of the solver-name checks.
inline constexpr int kMsgLesUnknown = 110;  // the name is not a known solver

inline constexpr int kMsgLesForbidden = 111;  // the solver cannot be used in this run

inline constexpr int kMsgLesStructured = 112;  // not on a structured grid

inline constexpr int kMsgLesUnstruct = 113;  // not on an unstructured grid

inline constexpr int kMsgLesParallel = 114;  // not in a parallel run

inline constexpr int kMsgLesTwoPhase = 115;  // not with two-phase or mixture flow

inline constexpr int kMsgLesCyclic = 116;  // not with cyclic boundaries

inline constexpr int kMsgLesNoUser = 117;  // USER without a user solver

inline constexpr int kMsgHypreSerial = 166;  // hypre needs a parallel run

inline constexpr std::size_t kLesNameLen = 32;  // LESSolver

inline constexpr std::size_t kLesRestrictLen = 60;

inline constexpr std::size_t kSpktMethodLen = 27;  // the text after "SPKT."

// The text hypre's check gives in a parallel unstructured run with porous models.
inline constexpr std::string_view kHyprePorous = "G  + S porous phases";

// hypre's IJ system on the unstructured grid of the context: mode 1 creates it, mode 2
// releases it, another mode solves the current variable; and its row structure (mode 1 builds,
// other modes release).
void acHYPREIJ(HcContext& c, int mode);

void acHYPRERowsIJ(HcContext& c, int mode);

void uskCSRLists(HcContext& c, UskCSRLists& b);

// The store's sizes on the unstructured grid: every cell and inner face of the grid in a serial
// run, the own cells with the halo faces in a parallel one.
AcCSRSizes uskCSRSizes(const HcContext& c);

// KIVA_ILU and the SPKT solvers on the unstructured grid: mode 1 set-up, mode 2 release, any
// other mode one solve of the current variable into clFCOR (zeroed and exchanged by the entry).
void acKIVA_ILUUsk(HcContext& c, int mode);

void acSPARSKITUsk(HcContext& c, std::string_view method, int mode);

void acRegisterSolvers(HcContext& c);

void acRegisterSolver(AcSolvers& s, std::string_view name, bool unstructured,
                      bool parallelStructured, bool parallelUnstructured, bool twoPhase,
                      bool cyclic, bool faceArrays, std::shared_ptr<AcLinearSolver> solver);

// The solver of the name (trailing blanks ignored), null when the registry has none of it.
AcLinearSolver* acFindSolver(AcSolvers& s, std::string_view name);

// Upper-cases the name in place and checks it against the registry and the run: 110 when it
// is unknown; 111 with the name and the restriction text when it cannot be used here.
void acCheckSolverName(HcContext& c, std::string& name);

void acCheckSolvers(HcContext& c);

void acSetupSolvers(HcContext& c, int mode);

void acRunLES(HcContext& c);

void acZeroCorrection(HcContext& c);

// The entries with the mode: 1 set-up, 2 release, any other value a solve.
void acSolveKIVA(HcContext& c, int mode);

void acSolveKIVA_ILU(HcContext& c, int mode);

void acSolveSPARSKIT(HcContext& c, std::string_view method, int mode);

void acSolveHYPRE(HcContext& c, int mode);

void stkSolveATDMA(HcContext& c, int mode);

void stkSolveSIPPHO(HcContext& c, int mode);

void stkSolveSIPSOL(HcContext& c, int mode);

void stkSolveCGS(HcContext& c, int mode);

// Correction = Rp / Ap per cell; neither zeroes the correction first nor writes statistics.
void acSolvePointJacobi(HcContext& c);

void stkSolvePointJacobi(HcContext& c);

// The point solution of the unstructured grid: clFCOR = clRp / clAp for the own cells of the
// current phase cell list (up to its first halo entry); in a parallel run the correction's halo
// is exchanged.
void uskSolvePointJacobi(UskGridService& s, UskLES& L);

// The reason HYPRE cannot be used in this run, in `len` characters (blank when it can).
std::string acHYPREUnavailable(HcContext& c, std::size_t len);

// Work arrays of the hypre layer: 1-based, zero-filled; count < 0 means the local rows of the
// hypre matrix (rows). A failed allocation is reported through acCheckAlloc under the name.
void acHYPREAllocInt(HcContext& c, std::string_view name, std::vector<std::int32_t>& a,
                     std::int64_t count, std::int64_t rows);

void acHYPREAllocReal8(HcContext& c, std::string_view name, std::vector<double>& a,
                       std::int64_t count, std::int64_t rows);

void acHYPREFreeInt(std::vector<std::int32_t>& a);

void acHYPREFreeReal8(std::vector<double>& a);

// The INFO.LESIter record after a structured hypre or SPKT solve: BegRes = TotRes, EndRes =
// the L1 residual of the corrected system, when the special data ask for it.
void stkRecordLESIter(HcContext& c);

// The hypre layer's driver routines from the context (once per run, before set-up).
void acHYPREBindDriver(HcContext& c);

// Clears the statistics of the pressure-correction solves (iterations, first and last
// residual of each stage).
void acClearPressStageStat(HcContext& c);

}  // namespace hc
