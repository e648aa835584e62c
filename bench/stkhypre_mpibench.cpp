// Speed of the structured pressure solve by hypre's PFMG (stkHYPRESolve) against the same
// hypre solver called directly on the same matrix. The block has 100 x 100 x 100 calculated
// CVs, split over the ranks by mpChooseProcGrid; the system is a Poisson problem (unit face
// coefficients, Dirichlet 0 beyond the block) with one CV fixed at 0 and a random right-hand
// side. Both solves use PFMG with the same parameters: tolerance 1e-7, the same iteration
// limit, zero start; their iteration counts must be equal.
//
//   mpirun -n 1 build/bench/stkhypre_mpibench
//   mpirun -n 2 build/bench/stkhypre_mpibench
//
// The program always makes a parallel run (MPI and hypre started), on one rank too.
//
// Ours is timed from the fill of hypre's matrix and vectors to the correction read back into
// FCOR (the Struct objects are made once per run, untimed); the direct solve from the creation
// of the grid to the destruction of every object, from values already laid out for hypre
// (built once, untimed). The direct matrix is checked against ours by a product with a random
// vector. Each solve is timed 10 times, alternating; the median of the slowest rank's times
// counts. Goal: at most 1.2 times the direct time. The share of the fill in our time is
// printed.
#include <HYPRE_struct_ls.h>
#include <HYPRE_utilities.h>
#include <mpi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/hyprebench.h"
#include "core/base/acParall.h"
#include "fmpich/ntMpich.h"
#include "les/stkHYPRE.h"
#include "parall/stkSplit.h"

namespace {

using hyprebench::hash01;
using i32 = std::int32_t;
using A3 = std::array<i32, 3>;

constexpr i32 kNc = 100;
constexpr i32 kMaxIter = 200;
constexpr int kRepeats = 10;

double rhsAt(i32 ix, i32 iy, i32 iz) {
  return 2 * hash01(static_cast<std::uint64_t>(ix + 1000 * (iy + 1000 * iz))) - 1;
}

const A3 kFixed{kNc / 2 + 1, kNc / 2 + 1, kNc / 2 + 1};

// The system over the held CVs of this process: unit coefficients, the fixed CV, the random
// right-hand side.
void fillSystem(hc::StkCoefSet& set, const hc::StkLES& L) {
  for (i32 iz = L.IDF[2]; iz <= L.IDL[2]; ++iz)
    for (i32 iy = L.IDF[1]; iy <= L.IDL[1]; ++iy)
      for (i32 ix = L.IDF[0]; ix <= L.IDL[0]; ++ix) {
        set.Aw(ix, iy, iz) = set.Ae(ix, iy, iz) = set.As(ix, iy, iz) = 1;
        set.An(ix, iy, iz) = set.Al(ix, iy, iz) = set.Ah(ix, iy, iz) = 1;
        set.Ap(ix, iy, iz) = 6;
        set.Rp(ix, iy, iz) = rhsAt(ix, iy, iz);
        if (A3{ix, iy, iz} == kFixed) {
          set.Ap(ix, iy, iz) = 1e40;
          set.Rp(ix, iy, iz) = 0;
        }
      }
}

// The direct use of hypre: the values laid out once, then every solve builds and destroys
// all its objects.
struct Direct {
  std::array<HYPRE_Int, 3> lower{}, upper{};
  std::vector<double> values, rhs, x;
  HYPRE_Int iterations = 0;

  explicit Direct(const hc::StkLES& L) {
    for (int d = 0; d < 3; ++d) {
      lower[static_cast<std::size_t>(d)] = L.SolveF[d];
      upper[static_cast<std::size_t>(d)] = L.SolveL[d];
    }
    for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
      for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
        for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) {
          const A3 at{ix, iy, iz};
          values.push_back(at == kFixed ? 1e40 : 6.0);
          for (int d = 0; d < 3; ++d) {
            values.push_back(at[d] == 2 ? 0.0 : -1.0);
            values.push_back(at[d] == kNc + 1 ? 0.0 : -1.0);
          }
          rhs.push_back(at == kFixed ? 0.0 : rhsAt(ix, iy, iz));
        }
    x.assign(rhs.size(), 0.0);
  }

  struct Objects {
    HYPRE_StructGrid grid = nullptr;
    HYPRE_StructStencil stencil = nullptr;
    HYPRE_StructMatrix A = nullptr;
    HYPRE_StructVector B = nullptr, X = nullptr;
  };

  Objects build() {
    Objects o;
    HYPRE_StructGridCreate(MPI_COMM_WORLD, 3, &o.grid);
    HYPRE_StructGridSetExtents(o.grid, lower.data(), upper.data());
    HYPRE_StructGridAssemble(o.grid);
    HYPRE_StructStencilCreate(3, 7, &o.stencil);
    HYPRE_Int off[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                           {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (HYPRE_Int e = 0; e < 7; ++e) HYPRE_StructStencilSetElement(o.stencil, e, off[e]);
    HYPRE_StructMatrixCreate(MPI_COMM_WORLD, o.grid, o.stencil, &o.A);
    HYPRE_StructMatrixInitialize(o.A);
    HYPRE_Int entries[7] = {0, 1, 2, 3, 4, 5, 6};
    HYPRE_StructMatrixSetBoxValues(o.A, lower.data(), upper.data(), 7, entries, values.data());
    HYPRE_StructMatrixAssemble(o.A);
    HYPRE_StructVectorCreate(MPI_COMM_WORLD, o.grid, &o.B);
    HYPRE_StructVectorCreate(MPI_COMM_WORLD, o.grid, &o.X);
    HYPRE_StructVectorInitialize(o.B);
    HYPRE_StructVectorInitialize(o.X);
    HYPRE_StructVectorSetBoxValues(o.B, lower.data(), upper.data(), rhs.data());
    HYPRE_StructVectorAssemble(o.B);
    std::fill(x.begin(), x.end(), 0.0);
    HYPRE_StructVectorSetBoxValues(o.X, lower.data(), upper.data(), x.data());
    HYPRE_StructVectorAssemble(o.X);
    return o;
  }

  static void destroy(Objects& o) {
    HYPRE_StructGridDestroy(o.grid);
    HYPRE_StructStencilDestroy(o.stencil);
    HYPRE_StructMatrixDestroy(o.A);
    HYPRE_StructVectorDestroy(o.B);
    HYPRE_StructVectorDestroy(o.X);
  }

  void solve() {
    Objects o = build();
    HYPRE_StructSolver s;
    HYPRE_StructPFMGCreate(MPI_COMM_WORLD, &s);
    HYPRE_StructPFMGSetNumPreRelax(s, 1);
    HYPRE_StructPFMGSetNumPostRelax(s, 1);
    HYPRE_StructPFMGSetRelChange(s, 0);
    HYPRE_StructPFMGSetPrintLevel(s, 0);
    HYPRE_StructPFMGSetLogging(s, 1);
    HYPRE_StructPFMGSetRAPType(s, 0);
    HYPRE_StructPFMGSetRelaxType(s, 1);
    HYPRE_StructPFMGSetSkipRelax(s, 0);
    HYPRE_StructPFMGSetMaxIter(s, kMaxIter);
    HYPRE_StructPFMGSetTol(s, static_cast<double>(1e-7f));
    HYPRE_StructPFMGSetup(s, o.A, o.B, o.X);
    HYPRE_StructPFMGSolve(s, o.A, o.B, o.X);
    HYPRE_ClearAllErrors();
    HYPRE_StructPFMGGetNumIterations(s, &iterations);
    HYPRE_StructVectorGetBoxValues(o.X, lower.data(), upper.data(), x.data());
    HYPRE_StructPFMGDestroy(s);
    destroy(o);
  }
};

// The largest difference between the products of our matrix and the direct one with a random
// vector, over all ranks.
double matvecDifference(Direct& direct, const hc::StkHYPRE& s, const hc::StkLES& L) {
  const hc::StkHYPRESet& set = s.sets[0];
  Direct::Objects o = direct.build();
  std::vector<double> v, y1(direct.rhs.size()), y2(direct.rhs.size());
  for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
    for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
      for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) v.push_back(rhsAt(iz, ix, iy));
  HYPRE_Int* lo = direct.lower.data();
  HYPRE_Int* hi = direct.upper.data();
  HYPRE_StructVectorSetBoxValues(set.X, lo, hi, v.data());
  HYPRE_StructVectorAssemble(set.X);
  HYPRE_StructMatrixMatvec(1.0, set.A, set.X, 0.0, set.B);
  HYPRE_StructVectorGetBoxValues(set.B, lo, hi, y1.data());
  HYPRE_StructVectorSetBoxValues(o.X, lo, hi, v.data());
  HYPRE_StructVectorAssemble(o.X);
  HYPRE_StructMatrixMatvec(1.0, o.A, o.X, 0.0, o.B);
  HYPRE_StructVectorGetBoxValues(o.B, lo, hi, y2.data());
  Direct::destroy(o);
  return hyprebench::maxDifference(y1, y2);
}

}  // namespace

int main() {
  hc::NtRun run;
  if (hc::acParallInit(run) != 0) return 1;
  run.IsParallel = true;
  const A3 N{kNc + 2, kNc + 2, kNc + 2};
  hc::StkSplit split;
  bool failed = true;
  hc::mpChooseProcGrid(kNc, kNc, kNc, run.NoProc, split.NoSD, failed);
  if (failed ||
      !hc::stkSplitDomain(split, run, N, {false, false, false}, hc::acSplitNeighbours(), nullptr)
           .empty()) {
    if (run.MyID == 0) std::printf("no split of %d^3 CVs on %d ranks\n", kNc, run.NoProc);
    hc::acParall(run, split);
    return 1;
  }

  hc::StkLES L;
  hc::stkLESSetBlock(L, split, N, {false, false, false});
  L.IsParallel = true;
  L.split = &split;
  hc::StkCoefSet coefs;
  hc::stkAllocCoefSet(coefs, L);
  hc::stkViewCoefSet(L, coefs);
  fillSystem(coefs, L);

  // The driver: the special data of the solve, no listing, and a stop on any error.
  const std::map<std::string, std::string> texts{{"HYPRE.Solver", "PFMG"}};
  const std::map<std::string, float> reals{{"PFMG.Tol", 1e-7f}};
  hc::AcHYPRE h;
  hyprebench::bindDriver(h, run.MyID, texts, reals);

  hyprebench::PressVar v(kMaxIter);
  hc::AcPhiIndex idx;
  idx.IPF = 1;
  hc::StkHYPRE s;
  const std::vector<hc::TPhiInfo> table{v.pf};
  hc::stkHYPREInit(h, s, L, split, hc::acHYPREVariables(h, std::span<const hc::TPhiInfo>(table)),
                   {idx.IUGX, idx.IUGY, idx.IUGZ});

  Direct direct(L);
  hc::acHYPRESetStructValues(h, s, v.cur, L);
  const double mv = matvecDifference(direct, s, L);

  const hyprebench::Rounds rounds = hyprebench::alternate(
      kRepeats,
      [&] {
        std::fill(L.FCOR.span().begin(), L.FCOR.span().end(), 0.0);
        hc::stkHYPRESolve(h, s, L, v.cur);
      },
      [&] { hc::acHYPRESetStructValues(h, s, v.cur, L); }, [&] { direct.solve(); });
  const i32 ourIter = v.pf.LESIter;
  // The two corrections agree.
  std::vector<double> ours;
  for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
    for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
      for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) ours.push_back(L.FCOR(ix, iy, iz));
  const double diff = hyprebench::maxDifference(ours, direct.x);

  if (run.MyID == 0)
    std::printf("%d ranks, process grid %d x %d x %d, %d^3 calculated CVs, PFMG, tol 1e-7\n",
                run.NoProc, split.NoSD[0], split.NoSD[1], split.NoSD[2], kNc);
  hyprebench::report(run.MyID, "stkHYPRESolve", rounds, mv, ourIter, direct.iterations, diff);
  hc::stkHYPREFree(s);
  hc::acParall(run, split);
  return ourIter == direct.iterations && mv == 0.0 ? 0 : 1;
}
