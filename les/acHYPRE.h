// What the hypre solves of both grids share: the choice of the hypre solver of a variable and
// the lookup of its parameters in the special data of the case, the default tolerance, the
// parameter table of the listing (once per variable and run), the parameter sets of the
// solvers, and the report of a failed hypre call.
//
// The layer sits below the driver: it reaches the special data, the listing printer, the error
// service, the catalogue and the sweep profiler through the driver's routines handed over in
// AcHYPREDriver, set once per run.
//
// Special data. The solver of a variable is the text "HYPRE.<Name>.Solver", else
// "HYPRE.Solver", else "BoomerAMG" on the unstructured grid and "SMG" on the structured grid;
// its name is upper-cased and is the first part of every parameter key: "<SOLVER>.<Name>.<key>",
// else "<SOLVER>.<key>", else the default (keys compare without regard to letter case).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ftools/atString.h"
#include "les/stkLES.h"

namespace hc {

// The driver's routines the hypre layer calls.
struct AcHYPREDriver {
  ft::OsRule os = ft::OsRule::Linux;
  std::int32_t MyID = 0;  // the parameter table and the console lines come from process 0
  // Special data of the case: true with the value when the case has the key, else false.
  std::function<bool(std::string_view key, std::string& v)> acGetCSpeDat;
  std::function<bool(std::string_view key, std::int32_t& v)> acGetISpeDat;
  std::function<bool(std::string_view key, float& v)> acGetRSpeDat;
  std::function<bool(std::string_view key, bool& v)> acGetLSpeDat;
  // The listing printer (writes only while the listing is open): a header of the width, the
  // numbered items, and a line as it is.
  std::function<void(int width, std::string_view title)> acPrintHeader;
  std::function<void(std::string_view label, std::string_view text)> acPrintItemText;
  std::function<void(std::string_view label, std::int32_t v)> acPrintItemInt;
  std::function<void(std::string_view label, double v, std::string_view unit)> acPrintItemReal8;
  std::function<void(std::string_view line)> acPrintLine;
  // A line on the INFO debug file; empty when the file is not open.
  std::function<void(std::string_view line)> acWriteDebug;
  // The error service: record a fatal error (a parallel run stops at the next check), the
  // collective check, an allocation report (true when status is not 0), and Solver text n.
  std::function<void(std::string_view, std::string_view, std::string_view)> acError;
  std::function<void()> acCheckErrors;
  std::function<bool(int status, std::string_view name)> acCheckAlloc;
  std::function<std::string(int n)> acMsg;
  // The sweep profiler; empty: no profiling.
  std::function<void(std::string_view label, int level)> acSweepProfStart;
  std::function<void(std::string_view label)> acSweepProfStop;
};

// The variable being solved and where the run is.
struct HypreCurrent {
  LesCurrent les;  // the iteration limit and the variable's record (CurPHI)
  std::int32_t iCurPHI = 0;
  std::int32_t iSWEEP = 0;
  std::int32_t iTime = 0;
  bool IsSteady = true;
};

// The state of the hypre layer for a run.
struct AcHYPRE {
  AcHYPREDriver drv;
  // Per variable (iCurPHI - 1): its parameter table is still to be printed.
  std::vector<bool> IsHYPREParamPrint;
  // The upper-cased name of the hypre solver of the current solve.
  std::string HYPRESolverName;
  // A failed call was reported since the last collective check.
  bool IsErrorReported = false;
};

// Catalogue numbers of the hypre texts: the error texts of the codes 1, 2, 4 and 256, and the
// unknown solver name.
inline constexpr int kMsgHypreGeneric = 167;
inline constexpr int kMsgHypreMemory = 168;
inline constexpr int kMsgHypreArg = 169;
inline constexpr int kMsgHypreConv = 170;
inline constexpr int kMsgHypreSolver = 171;

// Every variable 1..NoPHI prints its parameter table at its next hypre solve (set-up).
void acHYPREParamPrintOn(AcHYPRE& h, std::int32_t NoPHI);

// The hypre solver of the variable (not upper-cased), as the special data choose it.
std::string acHYPRESolverName(const AcHYPRE& h, std::string_view Name, bool IsUnstructured);
// Sets HYPRESolverName: acHYPRESolverName upper-cased.
void acHYPRESetSolverName(AcHYPRE& h, std::string_view Name, bool IsUnstructured);

// Parameter lookup for the solver HYPRESolverName and the variable Name.
std::int32_t acHYPREIntParam(const AcHYPRE& h, std::string_view Name, std::string_view key,
                             std::int32_t def);
float acHYPRERealParam(const AcHYPRE& h, std::string_view Name, std::string_view key, float def);

// min(0.001·Eps / ResWin, 0.001) in single precision, widened; the cap where the ratio is not
// a number (Eps and ResWin 0).
double acHYPREDefaultTol(float Eps, float ResWin);
// The tolerance of a solve: the key "Tol" (default def); a negative value gives the default
// tolerance from the variable's Eps and its current residual window Err.
double acHYPRETol(const AcHYPRE& h, const LesPhi& phi, float def);

bool acHYPREIsOneOf(std::span<const std::int32_t> list, std::int32_t v);

// One item of a parameter table: an integer, a real with the unit " ", or a text.
struct HypreParamItem {
  std::string_view label;
  std::variant<std::int32_t, double, std::string_view> value;
};
// The parameter table of the current variable when its flag is set (printed on process 0),
// then the flag is cleared: a header of width 50, "Solver" with the solver text, the items,
// and the line "  ..." followed by an empty line.
void acHYPREPrintParams(AcHYPRE& h, const HypreCurrent& cur, std::string_view solver,
                        std::span<const HypreParamItem> items);

// The parameters of the structured solvers. SMG reads only the tolerance; PFMG reads RAPtype
// (0, 1, 2; else 0), RelaxType (0..3; else 1) and SkipRelax (0, 1; else 0). Both take the
// iteration limit of the variable and "Tol" (default -1: the default tolerance), and print
// their table.
struct HypreStructParams {
  std::int32_t RAPtype = 0, RelaxType = 1, SkipRelax = 0;
  std::int32_t NumIter = 0;
  double Tol = 0;
};
HypreStructParams acHYPRESMGParams(AcHYPRE& h, const HypreCurrent& cur);
HypreStructParams acHYPREPFMGParams(AcHYPRE& h, const HypreCurrent& cur);

// The parameters of BoomerAMG, read and checked against their allowed values (a value not
// allowed is replaced), with the iteration limit and "Tol" (default 1e-7; negative: the default
// tolerance); its table leaves RelaxType out.
struct HypreAMGParams {
  std::int32_t PrintLevel = 0, CoarsenType = 10, RelaxType = 3, MaxLevels = 20, NumSweeps = 1;
  std::int32_t AggNumLevels = 1, InterpType = 7, PMaxElmts = 5;
  std::int32_t NumIter = 0;
  double Tol = 0;
};
HypreAMGParams acHYPREAMGParams(AcHYPRE& h, const HypreCurrent& cur);

// GMRES: the iteration limit, always the default tolerance, Krylov dimension 15 and the PILUT
// preconditioner (number 3 of "None", "DS", "AMG", "PILUT", "ParaSails").
struct HypreGMRESParams {
  std::int32_t NumIter = 0;
  double Tol = 0;
  std::int32_t KDim = 15;
  std::int32_t Precond = 3;
};
HypreGMRESParams acHYPREGMRESParams(AcHYPRE& h, const HypreCurrent& cur);

// A singular system: the entries of every row sum to 0 (at most kHypreZeroRowSum of its
// diagonal), so its null space is the constant, as in the steady pressure correction of a
// closed domain. hypre solves it with the right-hand side projected onto the range (less its
// mean) and the diagonal raised by the fraction kHypreSingularShift: the pivot of a coarsest
// level stays well above round-off (dividing by round-off blows the correction up), and the
// solution differs from that of the system by a relative amount of this order times the
// condition number.
inline constexpr double kHypreZeroRowSum = 1e-12;
inline constexpr double kHypreSingularShift = 1e-10;
bool acHYPREZeroRowSum(double sum, double diagonal);
// Over all processes of the world communicator, from each one's count of rows whose entries do
// not sum to 0, the sum of its right-hand side and its number of rows: true with the mean of the
// right-hand side when the system is singular (every row sums to 0, and it has rows), else
// false with mean 0.
bool acHYPRESingularMean(double nonZeroRows, double rhsSum, double rows, double& mean);

// The report of a hypre call that returned the code (nothing for 0): acError with
// "HYPRE subroutine= "<routine>"", "Error= " and the first 60 characters of the code's text
// ("UNKNOWN" for a code other than 1, 2, 4, 256), and "PHI=<Name> iSWEEP = <iSWEEP>" (the
// name blank at set-up, where cur has no record). Only the first failure before the next
// collective check is reported.
void acHYPRECheck(AcHYPRE& h, const HypreCurrent& cur, std::string_view routine, int code);

// The error service's collective check; when it returns, no process has an error.
void acHYPRECheckErrors(AcHYPRE& h);

// The code of a solver's solve call: 256 alone (the iteration limit reached) is cleared and
// the partly converged solution used; another code is reported as the routine. Then the
// collective check on every process, whatever its code.
void acHYPRESolveCheck(AcHYPRE& h, const HypreCurrent& cur, std::string_view routine, int code);

// A phase of the sweep profiler: the label at level 3 from construction to destruction.
class HypreProfPhase {
 public:
  HypreProfPhase(const AcHYPRE& h, std::string label);
  HypreProfPhase(const AcHYPREDriver& d, std::string label);
  ~HypreProfPhase();
  HypreProfPhase(const HypreProfPhase&) = delete;
  HypreProfPhase& operator=(const HypreProfPhase&) = delete;

 private:
  const AcHYPREDriver& d_;
  std::string label_;
};

}  // namespace hc
