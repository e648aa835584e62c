/*
 * Turns the case's special data into the name, iteration limit, tolerance and options of the hypre
 * solver chosen for a variable, and reports what goes wrong in hypre calls. The upper-cased solver
 * name is stored in the shared state first, since parameter keys are built from it. A parameter
 * routine then looks up its values, replaces disallowed ones, prints its table once per variable
 * and returns a plain struct. Return codes pass through a check that records the first failure,
 * and a collective check re-arms it. Singular systems are recognised by a row test and a global
 * sum.
 */
#include "les/acHYPRE.h"

#include <HYPRE_utilities.h>
#include <mpi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "os/atEncoding.h"

namespace hc {

// Replaces the whole vector, so flags cleared by earlier solves are set again; a negative NoPHI
// leaves it empty and no table is printed.
void acHYPREParamPrintOn(AcHYPRE& h, std::int32_t NoPHI) {
  h.IsHYPREParamPrint.assign(static_cast<std::size_t>(std::max(NoPHI, 0)), true);
}

std::string acHYPRESolverName(const AcHYPRE& h, std::string_view Name, bool IsUnstructured) {
  std::string v;
  // The || stops at the variable's own key, so the general key is asked only when the first is
  // absent.
  if (h.drv.acGetCSpeDat("HYPRE." + ft::trimr(Name) + ".Solver", v) ||
      h.drv.acGetCSpeDat("HYPRE.Solver", v))
    return ft::trimr(v);
  return IsUnstructured ? "BoomerAMG" : "SMG";
}

// Must run before the parameter lookups of a solve: they take their key prefix from
// HYPRESolverName, and a name left from another variable would select that solver's keys.
void acHYPRESetSolverName(AcHYPRE& h, std::string_view Name, bool IsUnstructured) {
  h.HYPRESolverName = acHYPRESolverName(h, Name, IsUnstructured);
  ft::toupper(h.HYPRESolverName, h.drv.os);
}

namespace {

// The two keys of a parameter, the variable's first.
std::array<std::string, 2> paramKeys(const AcHYPRE& h, std::string_view Name,
                                     std::string_view key) {
  // With solver "PFMG", Name "P1" and key "Tol" this gives "PFMG.P1.Tol", then "PFMG.Tol".
  const std::string solver = ft::trimr(h.HYPRESolverName) + ".";
  return {solver + ft::trimr(Name) + "." + std::string(key), solver + std::string(key)};
}

template <class T, class Get>
T lookup(const AcHYPRE& h, std::string_view Name, std::string_view key, T def, const Get& get) {
  for (const std::string& k : paramKeys(h, Name, key)) {
    // A fresh value for each key, so nothing from a failed lookup carries over to the next.
    T v{};
    if (get(k, v)) return v;
  }
  return def;
}

}  // namespace

std::int32_t acHYPREIntParam(const AcHYPRE& h, std::string_view Name, std::string_view key,
                             std::int32_t def) {
  return lookup(h, Name, key, def, h.drv.acGetISpeDat);
}

float acHYPRERealParam(const AcHYPRE& h, std::string_view Name, std::string_view key, float def) {
  return lookup(h, Name, key, def, h.drv.acGetRSpeDat);
}

double acHYPREDefaultTol(float Eps, float ResWin) {
  const float cap = 0.001f;
  // Eps 0.5 with ResWin 1 gives 0.0005; Eps 1 with ResWin 0.1 gives 0.01, which is cut to 0.001.
  const float t = 0.001f * Eps / ResWin;
  // The order of the comparison matters: it is false for a NaN, which selects the cap, while
  // std::min(t, cap) would return the NaN.
  return static_cast<double>(t < cap ? t : cap);
}

double acHYPRETol(const AcHYPRE& h, const LesPhi& phi, float def) {
  const float tol = acHYPRERealParam(h, phi.Name, "Tol", def);
  // Only a negative value asks for the default tolerance; a Tol of 0 is passed on as 0.
  return tol < 0 ? acHYPREDefaultTol(phi.Eps, phi.Err) : static_cast<double>(tol);
}

bool acHYPREIsOneOf(std::span<const std::int32_t> list, std::int32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

void acHYPREPrintParams(AcHYPRE& h, const HypreCurrent& cur, std::string_view solver,
                        std::span<const HypreParamItem> items) {
  const std::size_t i = static_cast<std::size_t>(cur.iCurPHI - 1);
  // An iCurPHI of 0 wraps to a huge index in the cast above, so the range tests must come before
  // the flag is read.
  if (cur.iCurPHI < 1 || i >= h.IsHYPREParamPrint.size() || !h.IsHYPREParamPrint[i]) return;
  // Cleared before the process test, so the flags stay alike on all processes although only
  // process 0 prints.
  h.IsHYPREParamPrint[i] = false;
  if (h.drv.MyID != 0) return;
  const AcHYPREDriver& d = h.drv;
  d.acPrintHeader(50, "HYPRE solver parameters for " + ft::trimr(cur.les.CurPHI->Name));
  d.acPrintItemText("Solver", solver);
  for (const HypreParamItem& it : items) {
    if (const auto* v = std::get_if<std::int32_t>(&it.value))
      d.acPrintItemInt(it.label, *v);
    else if (const auto* r = std::get_if<double>(&it.value))
      d.acPrintItemReal8(it.label, *r, " ");
    else
      d.acPrintItemText(it.label, std::get<std::string_view>(it.value));
  }
  d.acPrintLine("  ...");
  d.acPrintLine("");
}

namespace {

// An integer parameter with its allowed values (empty: any) and the value used for one that
// is not allowed.
std::int32_t checkedParam(const AcHYPRE& h, std::string_view Name, std::string_view key,
                          std::int32_t def, std::span<const std::int32_t> allowed,
                          std::int32_t other) {
  // The default goes through the same test as a value from the special data, and a rejected value
  // becomes other, which may differ from def.
  const std::int32_t v = acHYPREIntParam(h, Name, key, def);
  return allowed.empty() || acHYPREIsOneOf(allowed, v) ? v : other;
}

}  // namespace

HypreStructParams acHYPRESMGParams(AcHYPRE& h, const HypreCurrent& cur) {
  const LesPhi& phi = *cur.les.CurPHI;
  HypreStructParams p;
  p.NumIter = cur.les.acGetPHIMaxIter();
  // With no Tol key the -1 reaches the negative branch of acHYPRETol, so the tolerance follows the
  // variable's Eps and Err.
  p.Tol = acHYPRETol(h, phi, -1.0f);
  const HypreParamItem items[] = {{"NumIter", p.NumIter}, {"Tolerance", p.Tol}};
  acHYPREPrintParams(h, cur, "SMG", items);
  return p;
}

HypreStructParams acHYPREPFMGParams(AcHYPRE& h, const HypreCurrent& cur) {
  static constexpr std::int32_t kRAP[] = {0, 1, 2};
  static constexpr std::int32_t kRelax[] = {0, 1, 2, 3};
  static constexpr std::int32_t kSkip[] = {0, 1};
  const LesPhi& phi = *cur.les.CurPHI;
  HypreStructParams p;
  p.RAPtype = checkedParam(h, phi.Name, "RAPtype", 0, kRAP, 0);
  p.RelaxType = checkedParam(h, phi.Name, "RelaxType", 1, kRelax, 1);
  p.SkipRelax = checkedParam(h, phi.Name, "SkipRelax", 0, kSkip, 0);
  p.NumIter = cur.les.acGetPHIMaxIter();
  p.Tol = acHYPRETol(h, phi, -1.0f);
  const HypreParamItem items[] = {{"RAPtype", p.RAPtype},
                                  {"RelaxType", p.RelaxType},
                                  {"SkipRelax", p.SkipRelax},
                                  {"NumIter", p.NumIter},
                                  {"Tolerance", p.Tol}};
  acHYPREPrintParams(h, cur, "PFMG", items);
  return p;
}

HypreAMGParams acHYPREAMGParams(AcHYPRE& h, const HypreCurrent& cur) {
  static constexpr std::int32_t kPrint[] = {0, 1, 2, 3};
  static constexpr std::int32_t kCoarsen[] = {0, 1, 3, 6, 7, 8, 9, 10, 11, 21, 22};
  static constexpr std::int32_t kRelax[] = {1, 2, 3, 4, 5, 6, 8, 9, 15, 16, 17, 18};
  static constexpr std::int32_t kInterp[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const LesPhi& phi = *cur.les.CurPHI;
  const std::string_view n = phi.Name;
  HypreAMGParams p;
  p.PrintLevel = checkedParam(h, n, "PrintLevel", 0, kPrint, 0);
  // No key gives 10, while a value missing from the list, such as 4, gives 6. InterpType below
  // works likewise, with 7 and 0.
  p.CoarsenType = checkedParam(h, n, "CoarsenType", 10, kCoarsen, 6);
  p.RelaxType = checkedParam(h, n, "RelaxType", 3, kRelax, 3);
  p.MaxLevels = acHYPREIntParam(h, n, "MaxLevels", 20);
  p.NumSweeps = acHYPREIntParam(h, n, "NumSweeps", 1);
  p.AggNumLevels = acHYPREIntParam(h, n, "AggNumLevels", 1);
  p.InterpType = checkedParam(h, n, "InterpType", 7, kInterp, 0);
  p.PMaxElmts = acHYPREIntParam(h, n, "PMaxElmts", 5);
  p.NumIter = cur.les.acGetPHIMaxIter();
  // The default here is positive, so the tolerance based on Eps and Err is used only when the
  // special data give a negative Tol.
  p.Tol = acHYPRETol(h, phi, 1e-7f);
  const HypreParamItem items[] = {{"PrintLevel", p.PrintLevel}, {"CoarsenType", p.CoarsenType},
                                  {"MaxLevels", p.MaxLevels},   {"NumSweeps", p.NumSweeps},
                                  {"NumIter", p.NumIter},       {"AggNumLevels", p.AggNumLevels},
                                  {"InterpType", p.InterpType}, {"PMaxElmts", p.PMaxElmts},
                                  {"Tolerance", p.Tol}};
  acHYPREPrintParams(h, cur, "BoomerAMG", items);
  return p;
}

HypreGMRESParams acHYPREGMRESParams(AcHYPRE& h, const HypreCurrent& cur) {
  // Indexed by Precond, so the order of the names must match its numbering.
  static constexpr std::string_view kPrecondNames[] = {"None", "DS", "AMG", "PILUT", "ParaSails"};
  const LesPhi& phi = *cur.les.CurPHI;
  HypreGMRESParams p;
  p.NumIter = cur.les.acGetPHIMaxIter();
  // Takes the default tolerance directly, without acHYPRETol, so a Tol key has no effect on GMRES.
  p.Tol = acHYPREDefaultTol(phi.Eps, phi.Err);
  const HypreParamItem items[] = {
      {"NumIter", p.NumIter}, {"Tolerance", p.Tol}, {"Preconditioner", kPrecondNames[p.Precond]}};
  acHYPREPrintParams(h, cur, "GMRES", items);
  return p;
}

void acHYPRECheck(AcHYPRE& h, const HypreCurrent& cur, std::string_view routine, int code) {
  // hypre keeps an error's flags set, so the calls after a failed one return it too: the
  // first failure is the one reported.
  if (code == 0 || h.IsErrorReported) return;
  h.IsErrorReported = true;
  int msg = 0;
  // The code is compared as a whole, not flag by flag: 1 and 4 set together arrive as 5 and are
  // reported as UNKNOWN.
  switch (code) {
    case 1:
      msg = kMsgHypreGeneric;
      break;
    case 2:
      msg = kMsgHypreMemory;
      break;
    case 4:
      msg = kMsgHypreArg;
      break;
    case 256:
      msg = kMsgHypreConv;
      break;
    default:
      break;
  }
  const std::string text =
      msg == 0 ? std::string("UNKNOWN") : std::string(os::utf8_firstchars(h.drv.acMsg(msg), 60));
  h.drv.acError("HYPRE subroutine= \"" + ft::trimr(routine) + "\"", "Error= " + ft::trimr(text),
                "PHI=" + (cur.les.CurPHI ? ft::trimr(cur.les.CurPHI->Name) : std::string()) +
                    " iSWEEP = " + ft::trimr(ft::inttostr(cur.iSWEEP)));
}

void acHYPRECheckErrors(AcHYPRE& h) {
  h.drv.acCheckErrors();
  // Reset only after the collective check has returned, so one failure is reported between two
  // checks.
  h.IsErrorReported = false;
}

void acHYPRESolveCheck(AcHYPRE& h, const HypreCurrent& cur, std::string_view routine, int code) {
  // The flag has to be cleared inside hypre, since it would otherwise come back from later calls
  // and be reported as their failure.
  if (code == HYPRE_ERROR_CONV)
    HYPRE_ClearAllErrors();
  else
    acHYPRECheck(h, cur, routine, code);
  acHYPRECheckErrors(h);
}

HypreProfPhase::HypreProfPhase(const AcHYPRE& h, std::string label)
    : HypreProfPhase(h.drv, std::move(label)) {}

// Keeps a reference to the driver, which must outlive the phase, but its own copy of the label, so
// start and stop get the same text.
HypreProfPhase::HypreProfPhase(const AcHYPREDriver& d, std::string label)
    : d_(d), label_(std::move(label)) {
  // Calling an empty std::function throws, so the profiler routine is tested first.
  if (d_.acSweepProfStart) d_.acSweepProfStart(label_, 3);
}

HypreProfPhase::~HypreProfPhase() {
  if (d_.acSweepProfStop) d_.acSweepProfStop(label_);
}

bool acHYPREZeroRowSum(double sum, double diagonal) {
  // With a diagonal of 4 the limit is 4e-12. The <= lets a row with sum 0 and diagonal 0 pass too.
  return std::abs(sum) <= kHypreZeroRowSum * std::abs(diagonal);
}

bool acHYPRESingularMean(double nonZeroRows, double rhsSum, double rows, double& mean) {
  std::array<double, 3> sums{nonZeroRows, rhsSum, rows};
  // Collective: a process without rows must call it as well, or the others wait forever. The
  // counts travel as doubles so that one reduction carries all three sums.
  MPI_Allreduce(MPI_IN_PLACE, sums.data(), 3, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  // Whole-number counts add exactly in doubles, so the test against 0 is sound. Two processes with
  // 3 and 1 rows, right-hand sums 6 and -2 and no non-zero row get the mean 4 / 4 = 1.
  const bool singular = sums[0] == 0 && sums[2] > 0;
  mean = singular ? sums[1] / sums[2] : 0.0;
  return singular;
}

}  // namespace hc
