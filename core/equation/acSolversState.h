// The state of the module of core/equation/acSolvers.h, as the solver context holds it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/case/acCoreState.h"
#include "core/equation/uskKIVAState.h"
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

}  // namespace hc
