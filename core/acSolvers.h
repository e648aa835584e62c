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
// interface, AcUskBackends, whose own methods are the solver's routines; the services of the
// unstructured grid still to be written (the zeroed correction, its exchange, the block
// correction, ...) are hooks of the models (core/acModels.h). On both grid kinds KIVA_ILU and
// the SPKT solvers work on the CSR store held here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/acCore.h"
#include "core/uskKIVA.h"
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
inline constexpr int kMsgLesUnknown = 110;      // the name is not a known solver
inline constexpr int kMsgLesForbidden = 111;    // the solver cannot be used in this run
inline constexpr int kMsgLesStructured = 112;   // not on a structured grid
inline constexpr int kMsgLesUnstruct = 113;     // not on an unstructured grid
inline constexpr int kMsgLesParallel = 114;     // not in a parallel run
inline constexpr int kMsgLesTwoPhase = 115;     // not with two-phase or mixture flow
inline constexpr int kMsgLesCyclic = 116;       // not with cyclic boundaries
inline constexpr int kMsgLesNoUser = 117;       // USER without a user solver
inline constexpr int kMsgHypreSerial = 166;     // hypre needs a parallel run
inline constexpr std::size_t kLesNameLen = 32;  // LESSolver
inline constexpr std::size_t kLesRestrictLen = 60;
inline constexpr std::size_t kSpktMethodLen = 27;  // the text after "SPKT."

// The text hypre's check gives in a parallel unstructured run with porous models.
inline constexpr std::string_view kHyprePorous = "G  + S porous phases";

// A linear solver: the set-up of its storage for the run's grid before the loops, one solve of
// the correction equation of the current variable, the release of its storage.
class AcLinearSolver {
 public:
  virtual ~AcLinearSolver() = default;
  virtual void setup(HcContext& c) = 0;
  virtual void solve(HcContext& c) = 0;
  virtual void release(HcContext& c) = 0;
};

// One registered solver: its name (upper case, without trailing blanks), where it may be used,
// and the solver. Every solver may be used on the structured grid in a serial run.
struct AcSolverEntry {
  std::string Name;
  bool Structured = true;
  bool Unstructured = false;
  bool ParallelStructured = false;
  bool ParallelUnstructured = false;
  bool TwoPhase = false;  // TypeFlowPhase 2 or 3
  bool Cyclic = false;    // IsCycleBCX, IsCycleBCY or IsCycleBCZ set
  bool FaceArrays = false;
  std::shared_ptr<AcLinearSolver> solver;
};

// hypre's IJ system on the unstructured grid of the context: mode 1 creates it, mode 2
// releases it, another mode solves the current variable; and its row structure (mode 1 builds,
// other modes release).
void acHYPREIJ(HcContext& c, int mode);
void acHYPRERowsIJ(HcContext& c, int mode);

// The unstructured system of the current cell and face lists as the CSR store reads it, with
// the arrays the view points into. Rows are the own cells of the cell list in list order (cell
// - IsCVF + 1 when the list stands for every cell), then its halo cells; the slots are those of
// the list's row-slot index (csrSpaceBeg, csrFlowBeg or csrStructBeg). The face list's own
// entries are the inner faces, its other entries the halo couplings.
struct UskCSRLists {
  std::vector<std::int32_t> posCell, reportCell, slotBeg;
  std::vector<std::int32_t> innerFace, innerP, innerN, haloFace, haloP, haloN;
  UskCSRInput in;
};
void uskCSRLists(HcContext& c, UskCSRLists& b);
// The store's sizes on the unstructured grid: every cell and inner face of the grid in a serial
// run, the own cells with the halo faces in a parallel one.
AcCSRSizes uskCSRSizes(const HcContext& c);
// KIVA_ILU and the SPKT solvers on the unstructured grid: mode 1 set-up, mode 2 release, any
// other mode one solve of the current variable into clFCOR (zeroed and exchanged by the entry).
void acKIVA_ILUUsk(HcContext& c, int mode);
void acSPARSKITUsk(HcContext& c, std::string_view method, int mode);

// The unstructured halves of the solvers and hypre's row structure, each defaulting to the
// solver's routine (mode 1 set-up, 2 release, another a solve); a test without an unstructured
// system derives and overrides the ones it records (c.lsolv.usk).
class AcUskBackends {
 public:
  virtual ~AcUskBackends() = default;
  virtual void acKIVA_ILU(HcContext& c, int mode);
  virtual void acSPARSKIT(HcContext& c, std::string_view method, int mode);
  virtual void acHYPREIJ(HcContext& c, int mode);
  virtual void acHYPRERows(HcContext& c, int mode);
};

// The solver's own back-ends.
AcUskBackends& acSolverUskBackends();

// The counts the residual references divide by, each summed over the processes: all own
// cells, flow cells, structure cells, and the CVs carrying the flow-face flags of X, Y, Z
// (structured grid; on the unstructured grid all three are the flow cells).
struct AcRefCounts {
  float NoCellsAll = 1e-20f, NoCellsFlow = 1e-20f, NoCellsStruct = 1e-20f;
  float NoNodesX = 1e-20f, NoNodesY = 1e-20f, NoNodesZ = 1e-20f;
};

struct AcSolvers {
  std::vector<AcSolverEntry> Registry;
  bool FaceArraysNeeded = false;
  bool HypreUsed = false;
  AcRefCounts counts;

  // Back-ends of the structured grid, and the work vectors of KIVA on the unstructured grid.
  StkKIVA kiva;
  UskKIVA ukiva;
  StkATDMA atdma;
  StkSIPPHO sippho;
  StkSIPSOL sipsol;
  StkCGS cgs;
  AcHYPRE hypre;
  StkHYPRE stkhypre;
  UskHYPRE uskhypre;
  // The CSR store of KIVA_ILU and the SPKT solvers (a case uses one family or the other), with
  // the work vectors of KIVA_ILU and the protocol state of the SPKT solvers.
  AcCSR csr;
  AcKIVA_ILU kivaIlu;
  AcSPARSKIT spkt;
  UskCSRLists uskcsr;  // the unstructured system's view, rebuilt for every solve
  PressStageStats PressStageStat{};
  // Zero coefficients over the held CVs: the neighbour views of a direction with one CV, which
  // the work arrays leave empty, read them during a structured solve.
  cf::Array3<double> ZeroCoef;
  AcUskBackends* usk = &acSolverUskBackends();
};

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

}  // namespace hc
