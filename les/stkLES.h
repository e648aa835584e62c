// The structured seven-point system of the variable being solved, as the assembly leaves it
// for the linear solvers: for every CV P of the solve range
//
//   Ap·x(P) = Aw·x(W) + Ae·x(E) + As·x(S) + An·x(N) + Al·x(L) + Ah·x(H) + Rp(P)
//
// with W/E, S/N, L/H the neighbours at index -1/+1 along X, Y and Z, non-negative neighbour
// coefficients, Rp the residual of the current field, and x the correction FCOR that the
// solver returns. A CV whose diagonal exceeds kStkFixedAp holds a fixed value.
//
// Every array of the system covers the sub-domain's held CVs IDXF..IDXL x IDYF..IDYL x
// IDZF..IDZL, X fastest, allocated once per run. The assembly fills the coefficient sets of
// the phases (StkCoefSet: flow, structure, ...) and points the current-phase views Ap ... Ah of
// the system at one of them before it assembles; the solvers read only the views.
//
// The solve range is the range of the current variable along each direction: the calculated
// CVs ISXF..ISXL, or the velocity faces IUXF..IUXL along the staggered direction of a velocity
// component. Along a direction with N > 1 it never holds the block's boundary CVs 1 and N.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "casefile/stkgrid.h"
#include "parall/stkExchange.h"
#include "parall/stkSplit.h"

namespace hc {

// Diagonal above which a CV holds a fixed value (the 9e39 of the single-precision sources,
// as its double value is written there).
inline constexpr double kStkFixedAp = 8.999999761581421e39;

// The coefficient arrays of one phase over the held CVs.
struct StkCoefSet {
  cf::Array3<double> Ap, Rp, Aw, Ae, As, An, Al, Ah;
};

struct StkLES {
  std::array<std::int32_t, 3> N{1, 1, 1};  // NX, NY, NZ
  std::array<bool, 3> IsCycleBC{};         // IsCycleBCX, IsCycleBCY, IsCycleBCZ
  // Held CVs IDxF..IDxL (the bounds of every array of the system) and property CVs IPxF..IPxL.
  std::array<std::int32_t, 3> IDF{1, 1, 1}, IDL{1, 1, 1};
  std::array<std::int32_t, 3> IPF{1, 1, 1}, IPL{1, 1, 1};
  // Solve range of the current variable, set with the assembly.
  std::array<std::int32_t, 3> SolveF{1, 1, 1}, SolveL{1, 1, 1};

  // Current-phase views.
  StkArray3<double> Ap, Rp, Aw, Ae, As, An, Al, Ah;
  cf::Array3<double> FCOR;  // the correction x

  // A parallel run exchanges halos over the split and reduces over the processes; a serial
  // run makes no MPI call.
  bool IsParallel = false;
  StkSplit* split = nullptr;
};

// Sets the block, the held and property CVs from the split's ranges and allocates FCOR over
// the held CVs, zero-filled. A serial run passes the split of one process (ranges of a whole
// direction: IDxF = 1, IDxL = N).
void stkLESSetBlock(StkLES& L, const StkSplit& split, const std::array<std::int32_t, 3>& N,
                    const std::array<bool, 3>& IsCycleBC);
// Sets the solve range for a variable with this Ppoint: the calculated CVs, replaced along
// axis Ppoint (1 X, 2 Y, 3 Z) by the velocity faces.
void stkLESSetSolveRange(StkLES& L, const StkSplit& split, std::int32_t Ppoint);
// Allocates the eight arrays of a set over the held CVs of L, zero-filled.
void stkAllocCoefSet(StkCoefSet& set, const StkLES& L);
// Points the current-phase views of L at a set.
void stkViewCoefSet(StkLES& L, StkCoefSet& set);
// A view of a held-CV array.
StkArray3<double> stkView(cf::Array3<double>& a);

// L1 norm and largest magnitude of the residual
//   r = Rp - Ap·x + (neighbour terms)
// of x = FCOR over the free CVs of the solve range (max -1 when there is none). Neighbour
// terms along a direction with N > 1: at the first index of the range, the last index of the
// range when the direction is cyclic, else the halo CV before it when the sub-domain has a low
// halo (IDxF != 1), else none; the last index alike. In a parallel run both are reduced over
// the processes.
void stkCalcResidual(const StkLES& L, double& sum, double& max);

// ---- what the solve sequence hands a solver -----------------------------------------------

// Statistics of a linear solve: the iterations, the start and the end residual. The variable's
// record and each entry of the pressure-stage table carry them.
struct LesStat {
  std::int32_t LESIter = 0;
  double BegRes = 0, EndRes = 0;
};

// The part of a variable's record that the linear solvers read (its name, tolerances and
// solver) and write (the statistics of its solves). The solver's record of a variable extends
// it, so a solver is handed the record itself.
struct LesPhi {
  std::string Name;  // 16
  float Eps = 1.0e-5f;
  float Err = 0;
  std::string LESSolver = "*";  // 32
  std::int32_t LESIter = 0;
  double BegRes = 0, EndRes = 0;
  double FinalRelRes = 0;  // relative residual of the last hypre solve
};

// Writes the statistics into the fields LESIter, BegRes, EndRes of the variable's record.
inline void stkStoreLesStat(LesPhi& phi, const LesStat& s) {
  phi.LESIter = s.LESIter;
  phi.BegRes = s.BegRes;
  phi.EndRes = s.EndRes;
}

// Per-stage statistics of the pressure correction: entry 1 the main correction, 2 the PISO
// correction, 3 the second correction step (entry k at [k - 1]).
using PressStageStats = std::array<LesStat, 3>;

// The linear-solver profiler: start and stop of the phase with this label; selector 0 for a
// phase outside the iterations, else the iteration number. Empty: no profiling.
struct LesProfiler {
  std::function<void(std::int32_t, std::string_view)> start, stop;
};

// The variable being solved as a linear solver sees it.
struct LesCurrent {
  // The iteration limit, abs(MaxIter) of the variable.
  std::function<std::int32_t()> acGetPHIMaxIter;
  // The stop test of the solve sequence: true means stop. Arguments: the largest and the sum
  // of the residual magnitudes and the largest correction magnitude, reduced over processes.
  std::function<bool(double maxRes, double sumRes, double maxCor)> acLESConverged;
  LesPhi* CurPHI = nullptr;  // the variable's record, which receives the statistics
  bool IsPF = false;         // the variable is the pressure correction PF
  std::int32_t iPressStage = 1;
  PressStageStats* PressStageStat = nullptr;
  LesProfiler prof;
};

// Writes the statistics of a solve where they belong: the pressure correction writes entry
// iPressStage of PressStageStat and, at stage 1 only, its record; any other variable its
// record.
inline void lesStoreStat(const LesCurrent& cur, const LesStat& s) {
  if (!cur.IsPF || cur.iPressStage == 1) {
    if (cur.CurPHI) stkStoreLesStat(*cur.CurPHI, s);
  }
  if (cur.IsPF && cur.PressStageStat && cur.iPressStage >= 1 && cur.iPressStage <= 3)
    (*cur.PressStageStat)[static_cast<std::size_t>(cur.iPressStage - 1)] = s;
}

}  // namespace hc
