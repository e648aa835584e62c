/*
 * Hands the program's structured systems to hypre's SMG and PFMG solvers and brings the
 * corrections back. Set-up creates one set of grid, stencil, matrix and vectors for the
 * cell-centred box and one per staggered velocity component that needs it, plus a single value
 * buffer sized for the largest. A solve first fixes the solver name, then loads the matrix,
 * right-hand side and initial guess; that loading step selects the object set and box corners on
 * which the solver calls and the final copy into FCOR rely. Set-up must come before any solve, and
 * the release returns the sets to their empty state.
 */
#include "les/stkHYPRE.h"

#include <HYPRE_utilities.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "ftools/atStop.h"
#include "ftools/fformat.h"
#include "les/stkStencil.h"
#include "os/atOS.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using A3 = std::array<i32, 3>;

constexpr const char* kDirLetter[] = {"X", "Y", "Z"};

// Offsets of the stencil entries in 3-D and in a 2-D index space.
constexpr HYPRE_Int kOffsets3[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                       {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
// As in the 3-D table, the order is the point itself, then the low and high neighbour of each
// direction. acHYPRESetStructValues writes the coefficients in this same order, so changing one
// means changing the other.
constexpr HYPRE_Int kOffsets2[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool empty(const A3& first, const A3& last) {
  for (int d = 0; d < 3; ++d)
    if (first[d] > last[d]) return true;
  return false;
}

// The empty test has to come first: an extent such as 3 - 5 + 1 = -1 would turn into a huge number
// when cast to an unsigned size.
std::size_t points(const A3& first, const A3& last) {
  if (empty(first, last)) return 0;
  std::size_t n = 1;
  for (int d = 0; d < 3; ++d) n *= static_cast<std::size_t>(last[d] - first[d] + 1);
  return n;
}

// A box corner (X, Y, Z) in the index space of the problem.
std::array<HYPRE_Int, 3> corner(const StkHYPRE& s, const A3& at) {
  // In 2-D the flat direction is dropped: with dir = {0, 2} the corner (5, 1, 9) becomes (5, 9,
  // 0), the last 0 being padding that a two-dimensional grid doesn't read.
  if (s.ndim == 3) return {at[0], at[1], at[2]};
  return {at[s.dir[0]], at[s.dir[1]], 0};
}

// The calculated CVs of the box, replaced along the staggered direction (0..2, or -1) by the
// velocity faces.
void boxOf(const StkSplit& split, int staggered, A3& first, A3& last) {
  // With staggered = -1 no direction matches, so the whole box uses the calculated CV limits ISF
  // to ISL.
  for (int d = 0; d < 3; ++d) {
    const StkRange& r = split.range(d);
    first[d] = d == staggered ? r.IUF : r.ISF;
    last[d] = d == staggered ? r.IUL : r.ISL;
  }
}

}  // namespace

bool acHYPREOn(const AcHYPRE& h, std::string_view LESSolver) {
  return ft::comparestr(LESSolver, "HYPRE", h.drv.os);
}

void stkHYPREInit(AcHYPRE& h, StkHYPRE& s, const StkLES& L, const StkSplit& split,
                  const std::vector<bool>& OnHYPRE, const std::array<std::int32_t, 3>& IUG) {
  const A3& N = L.N;
  s.IUGX = IUG[0];
  s.IUGY = IUG[1];
  s.IUGZ = IUG[2];
  // Three dimensions need more than one CV in every direction. Otherwise the first direction found
  // flat, tested in the order Z, Y, X, is left out: 50 x 1 x 30 gives dir = {0, 2}.
  if (N[0] > 1 && N[1] > 1 && N[2] > 1) {
    s.ndim = 3;
    s.size = 7;
  } else {
    s.ndim = 2;
    s.size = 5;
    s.dir = N[2] == 1   ? std::array<int, 2>{0, 1}
            : N[1] == 1 ? std::array<int, 2>{0, 2}
                        : std::array<int, 2>{1, 2};
  }
  // Variable numbers count from 1. An index of 0 or one past the list gives false rather than
  // reading outside the vector.
  const auto hypreVar = [&](i32 i) {
    return i >= 1 && i <= static_cast<i32>(OnHYPRE.size()) &&
           OnHYPRE[static_cast<std::size_t>(i - 1)];
  };
  // A velocity component whose own direction has more than one CV has its set.
  const std::array<i32, 3> ug{s.IUGX, s.IUGY, s.IUGZ};
  static const char* const kTags[] = {"UX", "UY", "UZ"};
  A3 first{}, last{};
  for (int d = 0; d < 3; ++d)
    if (N[d] > 1 && hypreVar(ug[d])) {
      // Set 1 is kept for the other variables, so component d goes to set d + 2: UX to 2, UY to 3,
      // UZ to 4. stkHYPRECreate gets the direction back as iSet - 2.
      boxOf(split, d, first, last);
      stkHYPRECreate(h, s, L, d + 2, kTags[d], first, last);
    }
  // Every other variable, the first on HYPRE creating it.
  for (i32 i = 1; i <= static_cast<i32>(OnHYPRE.size()); ++i) {
    bool own = false;
    // A velocity component with a single CV along its own direction has no staggered set, so it
    // counts here as an ordinary variable and shares set 1.
    for (int d = 0; d < 3; ++d) own = own || (i == ug[d] && N[d] > 1);
    if (own || !hypreVar(i)) continue;
    boxOf(split, -1, first, last);
    stkHYPRECreate(h, s, L, 1, "F", first, last);
    // One creation is enough, since the variables sharing set 1 are all solved on the same
    // unstaggered box.
    break;
  }
  // The buffer holds a full stencil row per point of the largest set: 32 x 16 x 8 points with 7
  // entries need 28672 values. The vectors need only one value per point, so they fit too.
  std::size_t largest = 0;
  for (const StkHYPRESet& set : s.sets)
    if (set.created) largest = std::max(largest, points(set.first, set.last));
  // Both exceptions become a status, so that a failed allocation is reported through the driver
  // instead of leaving set-up as an exception.
  int status = 0;
  try {
    s.StruValues.assign(static_cast<std::size_t>(s.size) * largest, 0.0);
  } catch (const std::bad_alloc&) {
    status = 1;
  } catch (const std::length_error&) {
    status = 1;
  }
  h.drv.acCheckAlloc(status, "StruValues");
  acHYPRECheckErrors(h);
}

void stkHYPRECreate(AcHYPRE& h, StkHYPRE& s, const StkLES& L, int iSet, std::string_view tagv,
                    const A3& first, const A3& last) {
  const HypreCurrent none;  // no variable is being solved at set-up
  StkHYPRESet& set = s.sets[static_cast<std::size_t>(iSet - 1)];
  const std::string tag(tagv);
  const auto text = [&](const char* what) { return std::string(what) + "(" + tag + ")"; };
  set.tag = tag;
  set.first = first;
  set.last = last;
  // The set's points over the whole block, and the periods (X, Y, Z) of its periodic
  // directions.
  A3 period{};
  for (int d = 0; d < 3; ++d) {
    // The ends of the whole block are kept apart from this process's box. Only at the block's ends
    // may a neighbour coefficient be dropped; at an inner boundary between processes the coupling
    // must stay.
    const StkRange whole = stkSplitRange(L.N[d], 1, 0, L.IsCycleBC[d], false, false);
    const bool staggered = iSet - 2 == d;
    set.gfirst[d] = staggered ? whole.IUF : whole.ISF;
    set.glast[d] = staggered ? whole.IUL : whole.ISL;
    set.periodic[d] = L.IsCycleBC[d] && L.N[d] > 1;
    // The period is the number of points along the direction, 64 for points 1 to 64. A direction
    // left at 0 is not periodic for hypre.
    if (set.periodic[d]) period[d] = set.glast[d] - set.gfirst[d] + 1;
  }
  // Also true when the only cyclic direction has one CV; the period passed on is then 0
  // throughout, and the size check skips it.
  const bool anyCycle = L.IsCycleBC[0] || L.IsCycleBC[1] || L.IsCycleBC[2];

  std::array<HYPRE_Int, 3> lower = corner(s, first), upper = corner(s, last);
  acHYPRECheck(h, none, text("StructGridCreate"),
               HYPRE_StructGridCreate(MPI_COMM_WORLD, s.ndim, &set.grid));
  // A process without points adds no box but still takes part in the assembly below, which is
  // collective over the communicator.
  if (!empty(first, last))
    acHYPRECheck(h, none, text("StructGridSetExtents"),
                 HYPRE_StructGridSetExtents(set.grid, lower.data(), upper.data()));
  if (anyCycle) {
    std::array<HYPRE_Int, 3> p = corner(s, period);
    acHYPRECheck(h, none, text("StructGridSetPeriodic"),
                 HYPRE_StructGridSetPeriodic(set.grid, p.data()));
  }
  // The grid has to be assembled before the matrix and the vectors are created on it.
  acHYPRECheck(h, none, text("StructGridAssemble"), HYPRE_StructGridAssemble(set.grid));

  acHYPRECheck(h, none, text("StructStencilCreate"),
               HYPRE_StructStencilCreate(s.ndim, s.size, &set.stencil));
  for (HYPRE_Int e = 0; e < s.size; ++e) {
    HYPRE_Int off[3];
    for (int k = 0; k < s.ndim; ++k) off[k] = s.ndim == 3 ? kOffsets3[e][k] : kOffsets2[e][k];
    acHYPRECheck(h, none, text("StructStencilSetElement"),
                 HYPRE_StructStencilSetElement(set.stencil, e, off));
  }

  acHYPRECheck(h, none, text("StructMatrixCreate"),
               HYPRE_StructMatrixCreate(MPI_COMM_WORLD, set.grid, set.stencil, &set.A));
  acHYPRECheck(h, none, text("StructMatrixInitialize"), HYPRE_StructMatrixInitialize(set.A));
  acHYPRECheck(h, none, text("StructVectorCreate(B)"),
               HYPRE_StructVectorCreate(MPI_COMM_WORLD, set.grid, &set.B));
  acHYPRECheck(h, none, text("StructVectorCreate(X)"),
               HYPRE_StructVectorCreate(MPI_COMM_WORLD, set.grid, &set.X));
  acHYPRECheck(h, none, text("StructVectorInitialize(B)"), HYPRE_StructVectorInitialize(set.B));
  HYPRE_StructVectorInitialize(set.X);
  // Set only once the grid, stencil, matrix and vectors have been made. The buffer sizing in
  // stkHYPREInit and the choice in stkHYPRESelectBox consider only sets marked this way.
  set.created = true;

  if (anyCycle) {
    stkHYPRECheckSize(h, period);
    acHYPRECheckErrors(h);
  }
}

// Accepts a period only if it is a power of two from 2 to 65536: 64 passes as 2^6, while 48
// matches no m and is reported.
void stkHYPRECheckSize(AcHYPRE& h, const A3& periodic) {
  for (int d = 0; d < 3; ++d) {
    const i32 p = periodic[d];
    if (p == 0) continue;
    bool power = false;
    for (i32 m = 1; m <= 16; ++m) power = power || p == (i32{1} << m);
    if (power) continue;
    h.drv.acError(
        std::string("Структурный HYPRE: Число КО для ПГУ направления \"") + kDirLetter[d] + "\"",
        "NoCV=" + ft::trimr(ft::inttostr(p)), " должно быть 2^m!");
    // Only the first offending direction is reported; the ones after it are not examined.
    return;
  }
}

void stkHYPRESelectBox(StkHYPRE& s, const StkLES& L, i32 iCurPHI) {
  for (HYPRE_Int e = 0; e < 7; ++e) s.entries[static_cast<std::size_t>(e)] = e;
  const std::array<i32, 3> ug{s.IUGX, s.IUGY, s.IUGZ};
  // Set 1 is the fallback, so a velocity component whose own set was not created is solved on the
  // shared one. The test against 0 keeps an absent component from matching.
  s.iSet = 1;
  for (int d = 0; d < 3; ++d)
    if (ug[d] != 0 && iCurPHI == ug[d] && s.sets[static_cast<std::size_t>(d + 1)].created)
      s.iSet = d + 2;
  const StkHYPRESet& set = s.sets[static_cast<std::size_t>(s.iSet - 1)];
  if (!set.created)
    throw ft::StopError(777,
                        "structured HYPRE: no object set for variable " + std::to_string(iCurPHI));
  // The hypre objects were built for a fixed box, and the fill and copy loops run over that box,
  // so a different solve range would put values at the wrong points.
  if (L.SolveF != set.first || L.SolveL != set.last)
    throw ft::StopError(777, "structured HYPRE: the solve range is not the box of set " + set.tag);
  // The corners stay in s because the matrix and vector calls and the read-back in stkHYPRESolve
  // all address the same box.
  s.lower = corner(s, L.SolveF);
  s.upper = corner(s, L.SolveL);
}

void acHYPRESetStructValues(AcHYPRE& h, StkHYPRE& s, const HypreCurrent& cur, const StkLES& L) {
  // Must come first: it sets iSet and the box corners that the rest of this function and its
  // callers read.
  stkHYPRESelectBox(s, L, cur.iCurPHI);
  const StkHYPRESet& set = s.sets[static_cast<std::size_t>(s.iSet - 1)];
  const std::string tag = s.iSet == 1 ? "F " : set.tag;
  const auto text = [&](const char* what) { return std::string(what) + "(" + tag + ")"; };
  const stk::Stencil st = stk::stencil(L, false, false);
  const bool filled = !empty(set.first, set.last);
  const A3 &f = set.first, &l = set.last;
  double* v = s.StruValues.data();
  const std::size_t n = points(f, l);
  const std::size_t size = static_cast<std::size_t>(s.size);
  // SMG on a singular system (every row sums to 0: its null space is the constant) solves the
  // system with the right-hand side projected onto the range (less its mean) and a diagonal
  // raised by a tiny fraction. SMG has no limit on its levels: its coarsest level is a single
  // point whose pivot would be round-off, and dividing by it blows the correction up.
  const bool smg = h.HYPRESolverName == "SMG";

  // Over all processes: the rows whose entries do not sum to 0, and the sum of the right-hand
  // side.
  std::array<double, 2> sums{};
  if (filled) {
    // A neighbour entry is 0 at the set's first (last) point along a direction that is not
    // periodic; on[d]: the direction takes part in the stencil.
    std::array<bool, 3> cut{};
    // A periodic direction keeps its end coefficients, since hypre wraps them round to the other
    // side by the period given to the grid.
    for (int d = 0; d < 3; ++d) cut[d] = !set.periodic[d];
    const std::array<bool, 3>& on = st.on;
    const double* Ap = st.Ap;
    const double* Aw = st.lowC[0];
    const double* Ae = st.highC[0];
    const double* As = st.lowC[1];
    const double* An = st.highC[1];
    const double* Al = st.lowC[2];
    const double* Ah = st.highC[2];
    // The program's equation has the neighbours on the right, Ap·x = sum of A·x(neighbour) + Rp,
    // while hypre takes the whole matrix on the left, hence the minus signs. A point takes the
    // diagonal plus two entries per active direction, 1 + 2·3 = 7 in 3-D and 1 + 2·2 = 5 in 2-D,
    // and the buffer relies on exactly s.size entries for each.
    double* out = v;
    double nonZeroSums = 0;
    for (i32 iz = f[2]; iz <= l[2]; ++iz) {
      const bool l0 = cut[2] && iz == set.gfirst[2], h0 = cut[2] && iz == set.glast[2];
      for (i32 iy = f[1]; iy <= l[1]; ++iy) {
        const bool s0 = cut[1] && iy == set.gfirst[1], n0 = cut[1] && iy == set.glast[1];
        const stk::Idx p0 = st.at(f[0], iy, iz);
        for (i32 ix = f[0]; ix <= l[0]; ++ix) {
          const stk::Idx p = p0 + (ix - f[0]);
          *out++ = Ap[p];
          if (on[0]) {
            *out++ = cut[0] && ix == set.gfirst[0] ? 0.0 : -Aw[p];
            *out++ = cut[0] && ix == set.glast[0] ? 0.0 : -Ae[p];
          }
          if (on[1]) {
            *out++ = s0 ? 0.0 : -As[p];
            *out++ = n0 ? 0.0 : -An[p];
          }
          if (on[2]) {
            *out++ = l0 ? 0.0 : -Al[p];
            *out++ = h0 ? 0.0 : -Ah[p];
          }
          if (smg) {
            double sum = 0;
            // Adds the entries just written, with the cut neighbours already 0. A diagonal of 6
            // with six neighbours of 1 sums to 0; with one neighbour cut the sum is 1, and such a
            // row ties the solution to a level.
            for (const double* e = out - size; e != out; ++e) sum += *e;
            if (!acHYPREZeroRowSum(sum, Ap[p])) ++nonZeroSums;
          }
        }
      }
    }
    sums[0] = nonZeroSums;
    // Rows along X are contiguous in memory, so each is walked through one pointer. A process with
    // an empty box leaves both sums at 0.
    for (i32 iz = f[2]; iz <= l[2]; ++iz)
      for (i32 iy = f[1]; iy <= l[1]; ++iy) {
        const double* row = st.Rp + st.at(f[0], iy, iz);
        for (i32 ix = 0; ix <= l[0] - f[0]; ++ix) sums[1] += row[ix];
      }
  }
  double mean = 0;
  // For PFMG the test stops at smg, so mean stays 0 and the matrix is unchanged. The diagonal is
  // entry 0 of each point, hence the step of size through the buffer. This must happen before the
  // values are handed to hypre below.
  if (smg && acHYPRESingularMean(sums[0], sums[1], filled ? static_cast<double>(n) : 0.0, mean))
    for (std::size_t k = 0; k < n; ++k) v[k * size] *= 1 + kHypreSingularShift;
  if (filled)
    acHYPRECheck(h, cur, text("StructMatrixSetBoxValues"),
                 HYPRE_StructMatrixSetBoxValues(set.A, s.lower.data(), s.upper.data(), s.size,
                                                s.entries.data(), v));
  acHYPRECheck(h, cur, text("StructMatrixAssemble"), HYPRE_StructMatrixAssemble(set.A));

  // The right-hand side (less its mean on a singular system), then the initial guess.
  const auto setVector = [&](HYPRE_StructVector vec, const double* a, double less) {
    // Reuses the matrix buffer, which is possible because hypre has already copied the
    // coefficients into its own storage. The same holds between the two calls, for B and then for
    // X.
    if (filled) {
      double* out = v;
      for (i32 iz = f[2]; iz <= l[2]; ++iz)
        for (i32 iy = f[1]; iy <= l[1]; ++iy) {
          const double* row = a + st.at(f[0], iy, iz);
          for (i32 ix = 0; ix <= l[0] - f[0]; ++ix) *out++ = row[ix] - less;
        }
      acHYPRECheck(h, cur, text("StructVectorSetBoxValues"),
                   HYPRE_StructVectorSetBoxValues(vec, s.lower.data(), s.upper.data(), v));
    }
    acHYPRECheck(h, cur, text("StructVectorAssemble"), HYPRE_StructVectorAssemble(vec));
  };
  setVector(set.B, st.Rp, mean);
  // The present FCOR values become the starting guess, taken without any shift.
  setVector(set.X, stk::data(L.FCOR), 0.0);
}

void stkHYPRESolve(AcHYPRE& h, StkHYPRE& s, StkLES& L, const HypreCurrent& cur) {
  // hypre's error flags stay set until cleared: each solve starts clean.
  HYPRE_ClearAllErrors();
  const std::string name = ft::trimr(cur.les.CurPHI->Name);
  // The name has to be settled before the matrix is loaded, because acHYPRESetStructValues reads
  // it to decide on the treatment of singular systems.
  acHYPRESetSolverName(h, name, false);
  const std::string& solver = h.HYPRESolverName;
  if (solver == "SMG") {
    HypreProfPhase phase(h, "HYPRE::SMG." + name);
    stkHYPRESolveSMG(h, s, L, cur);
  } else if (solver == "PFMG") {
    HypreProfPhase phase(h, "HYPRE::PFMG." + name);
    stkHYPRESolvePFMG(h, s, L, cur);
  } else {
    // With an unknown solver name nothing is loaded or solved, and the return leaves FCOR as it
    // was.
    h.drv.acError("HYPRE Solver:", "\"" + solver + "\"", h.drv.acMsg(kMsgHypreSolver));
    acHYPRECheckErrors(h);
    return;
  }
  acHYPRECheckErrors(h);

  const StkHYPRESet& set = s.sets[static_cast<std::size_t>(s.iSet - 1)];
  if (empty(set.first, set.last)) return;
  double* v = s.StruValues.data();
  // The buffer now carries the solution back. hypre returns the box with X running fastest, then
  // Y, then Z, so the loops below can copy it one X row at a time.
  HYPRE_StructVectorGetBoxValues(set.X, s.lower.data(), s.upper.data(), v);
  const stk::Stencil st = stk::stencil(L, false, false);
  double* x = stk::data(L.FCOR);
  const A3 &f = set.first, &l = set.last;
  for (i32 iz = f[2]; iz <= l[2]; ++iz)
    for (i32 iy = f[1]; iy <= l[1]; ++iy) {
      const i32 n = l[0] - f[0] + 1;
      std::copy(v, v + n, x + st.at(f[0], iy, iz));
      v += n;
    }
}

namespace {

// The console line of "INFO.PrintMAXRES" (process 0): in an unsteady run only at the time step
// "INFO.TimeStep" (0 when absent).
void printMaxRes(const AcHYPRE& h, const HypreCurrent& cur) {
  bool on = false;
  // A missing key leaves the flag false, so nothing is printed unless it is asked for.
  if (h.drv.MyID != 0 || !h.drv.acGetLSpeDat("INFO.PrintMAXRES", on) || !on) return;
  if (!cur.IsSteady) {
    std::int32_t step = 0;
    if (!h.drv.acGetISpeDat("INFO.TimeStep", step)) step = 0;
    if (step != cur.iTime) return;
  }
  const LesPhi& phi = *cur.les.CurPHI;
  const std::string head = "*HYPRE(" + ft::trimr(phi.Name) + "): NoITER=";
  os::writeconsole(ft::fwrite("(a,i4,a,1pg11.3)",
                              {head, std::int64_t{phi.LESIter}, ", FinalRes=", phi.FinalRelRes}));
}

// The calls of SMG or PFMG after their parameters: set-up, solve, statistics into CurPHI.
struct StructSolverCalls {
  // SMG and PFMG offer these four calls with identical signatures, so one routine can run either.
  // The parameter setters differ between the two and stay with the callers.
  HYPRE_Int (*setup)(HYPRE_StructSolver, HYPRE_StructMatrix, HYPRE_StructVector,
                     HYPRE_StructVector);
  HYPRE_Int (*solve)(HYPRE_StructSolver, HYPRE_StructMatrix, HYPRE_StructVector,
                     HYPRE_StructVector);
  HYPRE_Int (*iterations)(HYPRE_StructSolver, HYPRE_Int*);
  HYPRE_Int (*finalRes)(HYPRE_StructSolver, HYPRE_Real*);
  const char* setupText;
  const char* solveText;
};

// The solver must already have its parameters, and the caller destroys it only afterwards, since
// the iteration count and final residual are read from it here. Both go into CurPHI, where
// printMaxRes finds them.
void setupAndSolve(AcHYPRE& h, const HypreCurrent& cur, const StkHYPRESet& set,
                   HYPRE_StructSolver solver, const StructSolverCalls& calls) {
  acHYPRECheck(h, cur, calls.setupText, calls.setup(solver, set.A, set.B, set.X));
  acHYPRESolveCheck(h, cur, calls.solveText, calls.solve(solver, set.A, set.B, set.X));
  LesPhi& phi = *cur.les.CurPHI;
  HYPRE_Int iter = 0;
  calls.iterations(solver, &iter);
  phi.LESIter = iter;
  calls.finalRes(solver, &phi.FinalRelRes);
}

}  // namespace

void stkHYPRESolveSMG(AcHYPRE& h, StkHYPRE& s, const StkLES& L, const HypreCurrent& cur) {
  acHYPRESetStructValues(h, s, cur, L);
  const StkHYPRESet& set = s.sets[static_cast<std::size_t>(s.iSet - 1)];
  HYPRE_StructSolver solver = nullptr;
  acHYPRECheck(h, cur, "StructSMGCreate", HYPRE_StructSMGCreate(MPI_COMM_WORLD, &solver));
  // Creation errors are dealt with before the handle is used in the setter calls.
  acHYPRECheckErrors(h);
  HYPRE_StructSMGSetNumPreRelax(solver, 1);
  HYPRE_StructSMGSetNumPostRelax(solver, 1);
  HYPRE_StructSMGSetMemoryUse(solver, 0);
  // With 0, convergence is judged by the residual alone, without a further test on the relative
  // change of the solution.
  HYPRE_StructSMGSetRelChange(solver, 0);
  HYPRE_StructSMGSetPrintLevel(solver, 0);
  // Logging keeps the residual norms, without which the final relative residual is not set.
  HYPRE_StructSMGSetLogging(solver, 1);
  const HypreStructParams p = acHYPRESMGParams(h, cur);
  HYPRE_StructSMGSetMaxIter(solver, p.NumIter);
  HYPRE_StructSMGSetTol(solver, p.Tol);
  setupAndSolve(h, cur, set, solver,
                {HYPRE_StructSMGSetup, HYPRE_StructSMGSolve, HYPRE_StructSMGGetNumIterations,
                 HYPRE_StructSMGGetFinalRelativeResidualNorm, "SMGSetup", "SMGSolve"});
  printMaxRes(h, cur);
  HYPRE_StructSMGDestroy(solver);
}

void stkHYPRESolvePFMG(AcHYPRE& h, StkHYPRE& s, const StkLES& L, const HypreCurrent& cur) {
  acHYPRESetStructValues(h, s, cur, L);
  const StkHYPRESet& set = s.sets[static_cast<std::size_t>(s.iSet - 1)];
  HYPRE_StructSolver solver = nullptr;
  acHYPRECheck(h, cur, "StructPFMGCreate", HYPRE_StructPFMGCreate(MPI_COMM_WORLD, &solver));
  acHYPRECheckErrors(h);
  HYPRE_StructPFMGSetNumPreRelax(solver, 1);
  HYPRE_StructPFMGSetNumPostRelax(solver, 1);
  HYPRE_StructPFMGSetRelChange(solver, 0);
  HYPRE_StructPFMGSetPrintLevel(solver, 0);
  HYPRE_StructPFMGSetLogging(solver, 1);  // as for SMG
  const HypreStructParams p = acHYPREPFMGParams(h, cur);
  HYPRE_StructPFMGSetRAPType(solver, p.RAPtype);
  HYPRE_StructPFMGSetRelaxType(solver, p.RelaxType);
  HYPRE_StructPFMGSetSkipRelax(solver, p.SkipRelax);
  HYPRE_StructPFMGSetMaxIter(solver, p.NumIter);
  HYPRE_StructPFMGSetTol(solver, p.Tol);
  // A set with a single point gives 0 levels; the call is then skipped and hypre's own default
  // applies.
  if (const i32 levels = stkHYPREPFMGMaxLevels(set); levels > 0)
    HYPRE_StructPFMGSetMaxLevels(solver, levels);
  setupAndSolve(h, cur, set, solver,
                {HYPRE_StructPFMGSetup, HYPRE_StructPFMGSolve, HYPRE_StructPFMGGetNumIterations,
                 HYPRE_StructPFMGGetFinalRelativeResidualNorm, "PFMGSetup", "PFMGSolve"});
  HYPRE_StructPFMGDestroy(solver);
}

// PFMG coarsens one direction at a time, so the halvings of the three directions add up. Ten
// points go 10, 5, 3, 2, 1, which is 4 levels; a 10 x 8 x 1 block gives 4 + 3 + 0 = 7. Using the
// whole block's extents makes the processes agree on the limit.
i32 stkHYPREPFMGMaxLevels(const StkHYPRESet& set) {
  i32 levels = 0;
  for (int d = 0; d < 3; ++d)
    for (i32 n = set.glast[d] - set.gfirst[d] + 1; n > 1; n = (n + 1) / 2) ++levels;
  return levels;
}

void stkHYPREFree(StkHYPRE& s) {
  for (StkHYPRESet& set : s.sets) {
    // Handles are tested one by one because sets that were not needed hold none.
    if (set.grid) HYPRE_StructGridDestroy(set.grid);
    if (set.stencil) HYPRE_StructStencilDestroy(set.stencil);
    if (set.A) HYPRE_StructMatrixDestroy(set.A);
    if (set.B) HYPRE_StructVectorDestroy(set.B);
    if (set.X) HYPRE_StructVectorDestroy(set.X);
    // Clears the handles and the created mark, so a second release finds nothing to destroy.
    set = StkHYPRESet{};
  }
  // Clearing alone keeps the capacity; the shrink request is what lets the memory go.
  s.StruValues.clear();
  s.StruValues.shrink_to_fit();
}

}  // namespace hc
