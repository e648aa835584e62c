// "HYPRE" on the structured grid: the system of les/stkLES.h handed to hypre's structured
// interface (Struct grid, stencil, matrix, vectors) and solved by SMG or PFMG.
//
// Object sets, created once per run and shared by every solve of the variables mapped to them:
//   1 "F"  the cell-centred variables, and a velocity component whose own direction has one CV;
//   2 "UX" UGX, 3 "UY" UGY, 4 "UZ" UGZ: a velocity component whose direction has more CVs.
// A set's box on this process is the calculated CVs, or the velocity faces along the
// component's direction. The problem is 3-D (7-point stencil) when NX, NY and NZ exceed 1, else
// 2-D (5-point) in the index space of the two directions with more than one CV: (X, Y), (X, Z)
// or (Y, Z). A periodic direction has the period of the set's points along it over the whole
// block, which must be a power of two from 2 to 65536.
//
// The matrix row of a point holds Ap and the negated neighbour coefficients; a coefficient
// that reaches beyond the set's points along a direction that is not periodic (to a boundary
// CV, whose correction is 0) is passed as 0, so the coarse grids of the multigrid see the same
// operator as the finest.
//
// Every hypre call is collective over the processes of the world communicator; a process whose
// box is empty (a velocity component on a sub-domain one CV wide) joins every collective call.
#pragma once

#include <HYPRE_struct_ls.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "les/acHYPRE.h"
#include "les/stkLES.h"
#include "parall/stkSplit.h"

namespace hc {

// One object set.
struct StkHYPRESet {
  bool created = false;
  std::string tag;
  HYPRE_StructGrid grid = nullptr;
  HYPRE_StructStencil stencil = nullptr;
  HYPRE_StructMatrix A = nullptr;
  HYPRE_StructVector B = nullptr, X = nullptr;
  // The box of this process (X, Y, Z; empty when first > last along a direction) and the
  // points of the set over the whole block.
  std::array<std::int32_t, 3> first{}, last{};
  std::array<std::int32_t, 3> gfirst{}, glast{};
  std::array<bool, 3> periodic{};
};

struct StkHYPRE {
  std::int32_t ndim = 3;  // 3, or 2 with the index space dir[0], dir[1]
  std::int32_t size = 7;  // stencil entries
  std::array<int, 2> dir{0, 1};
  std::array<StkHYPRESet, 4> sets;  // set k at sets[k - 1]
  std::int32_t IUGX = 0, IUGY = 0, IUGZ = 0;
  // Stencil values of a box (entries fastest, then X, Y, Z), the right-hand side and the
  // initial guess, and the solution read back; sized for the largest box in use.
  std::vector<double> StruValues;
  // The current solve: the entry list, the box corners in the index space and the set.
  std::array<HYPRE_Int, 7> entries{0, 1, 2, 3, 4, 5, 6};
  std::array<HYPRE_Int, 3> lower{}, upper{};
  int iSet = 0;
};

// Whether a variable whose linear solver is LESSolver is solved by hypre.
bool acHYPREOn(const AcHYPRE& h, std::string_view LESSolver);
// acHYPREOn of each record of a table (element k for variable k + 1).
template <class Rec>
std::vector<bool> acHYPREVariables(const AcHYPRE& h, std::span<const Rec> records) {
  std::vector<bool> on;
  for (const Rec& r : records) on.push_back(acHYPREOn(h, r.LESSolver));
  return on;
}
// Set-up: the dimension, the object sets the case needs (a set for each velocity component on
// HYPRE whose direction has more than one CV; set 1 for the first other variable on HYPRE in
// table order) and StruValues. OnHYPRE tells for the variables 1..NoPHI whether hypre solves
// them (element k for variable k + 1); IUG holds the numbers of UGX, UGY, UGZ (0: none).
void stkHYPREInit(AcHYPRE& h, StkHYPRE& s, const StkLES& L, const StkSplit& split,
                  const std::vector<bool>& OnHYPRE, const std::array<std::int32_t, 3>& IUG);
// Creates set iSet (1..4) over the box first..last.
void stkHYPRECreate(AcHYPRE& h, StkHYPRE& s, const StkLES& L, int iSet, std::string_view tag,
                    const std::array<std::int32_t, 3>& first,
                    const std::array<std::int32_t, 3>& last);
// The periods (X, Y, Z; 0 when not periodic): the first that is not a power of two from 2 to
// 65536 is reported.
void stkHYPRECheckSize(AcHYPRE& h, const std::array<std::int32_t, 3>& periodic);
// The set of the current variable and the box of its solve range. Throws ft::StopError (777)
// when the variable's set was not created or the range is not the set's box.
void stkHYPRESelectBox(StkHYPRE& s, const StkLES& L, std::int32_t iCurPHI);
// Sets and assembles A, B (Rp) and X (FCOR) of the current set over the box.
void acHYPRESetStructValues(AcHYPRE& h, StkHYPRE& s, const HypreCurrent& cur, const StkLES& L);
// A solve of the current variable by its hypre solver; the correction in FCOR over the box
// (FCOR is zero on entry). Its iteration count and final relative residual go to CurPHI.
void stkHYPRESolve(AcHYPRE& h, StkHYPRE& s, StkLES& L, const HypreCurrent& cur);
void stkHYPRESolveSMG(AcHYPRE& h, StkHYPRE& s, const StkLES& L, const HypreCurrent& cur);
void stkHYPRESolvePFMG(AcHYPRE& h, StkHYPRE& s, const StkLES& L, const HypreCurrent& cur);

// The most levels PFMG may build on the set: its coarsest grid keeps at least two points. PFMG
// halves one direction per level, so a direction of n points is gone after ceil(log2 n) levels
// past the finest. A steady closed-domain pressure correction is singular, and so is each of
// its coarse operators: on a single point that operator is a zero (round-off) diagonal, whose
// relaxation blows the correction up to NaN. 0 (leave hypre's default) when the set has at
// most one point.
std::int32_t stkHYPREPFMGMaxLevels(const StkHYPRESet& set);

// Destroys every created set and releases StruValues.
void stkHYPREFree(StkHYPRE& s);

}  // namespace hc
