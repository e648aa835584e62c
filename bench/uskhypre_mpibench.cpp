// Speed of the unstructured pressure solve by hypre's BoomerAMG (acHYPRESolveIJ) against the
// same hypre solver called directly on the same matrix. The grid is the unstructured minigrid
// box of 80 x 80 x 80 coarse cells with its low octant refined (960 000 cells), cut into
// contiguous parts of the global numbering; the system is a Poisson problem (face coefficient
// area / distance of the two centres, Dirichlet 0 on the box's sides through area / distance
// of the boundary face) with one cell fixed at 0 and a random right-hand side. Both solves use
// BoomerAMG with the same parameters (the defaults of the hypre layer): tolerance 1e-7, the
// same iteration limit, zero start; their iteration counts must be equal.
//
//   mpirun -n 1 build/bench/uskhypre_mpibench
//   mpirun -n 2 build/bench/uskhypre_mpibench
//
// The program always makes a parallel run (MPI and hypre started), on one rank too.
//
// Ours is timed from the fill of hypre's matrix and vectors to the correction read back into
// clFCOR (the row structure and the IJ objects are made once per run, untimed); the direct
// solve from the creation of the IJ matrix and vectors to the destruction of every object, from
// rows already laid out for hypre (built once, untimed). The direct matrix is checked against
// ours by a product with a random vector. Each solve is timed 10 times, alternating; the median
// of the slowest rank's times counts. Goal: at most 1.2 times the direct time. The share of
// the fill in our time is printed.
#include <HYPRE.h>
#include <HYPRE_IJ_mv.h>
#include <HYPRE_parcsr_ls.h>
#include <HYPRE_utilities.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/hyprebench.h"
#include "core/base/acParall.h"
#include "core/minigrid/mgUnstruct.h"
#include "fmpich/ntMpich.h"
#include "les/uskHYPRE.h"
#include "parall/stkSplit.h"

namespace {

using hyprebench::hash01;
using i32 = std::int32_t;

constexpr i32 kCoarse = 80;
constexpr i32 kMaxIter = 200;
constexpr int kRepeats = 10;
constexpr i32 kFixed = 1000;  // the global cell held at 0

double rhsOf(i32 global) {
  return 2 * hash01(static_cast<std::uint64_t>(global)) - 1;
}

double distance(const hc::UskVec3& a, const hc::UskVec3& b) {
  double s = 0;
  for (std::size_t d = 0; d < 3; ++d) {
    const double v = static_cast<double>(a[d]) - static_cast<double>(b[d]);
    s += v * v;
  }
  return std::sqrt(s);
}

// The system of this process over its local cells (own and halo) and faces.
struct System {
  std::vector<double> Ap, Rp, apos, aneg, x;
  std::vector<i32> global;

  explicit System(const hc::UskGrid& g) {
    const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
    Ap.assign(n, 0.0);
    Rp.assign(n, 0.0);
    x.assign(n, 0.0);
    global.assign(n, 0);
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) global[at(g, c)] = hc::mgGlobalCell(g, c);
    apos.assign(static_cast<std::size_t>(g.IFXYZ_P), 0.0);
    aneg = apos;
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const i32 P = g.posCell(f), N = g.negCell(f);
      const double k =
          static_cast<double>(g.facexyz(f).Area) / distance(g.cells(P).Centre, g.cells(N).Centre);
      const std::size_t fi = static_cast<std::size_t>(f - 1);
      apos[fi] = aneg[fi] = k;
      Ap[at(g, P)] += k;
      Ap[at(g, N)] += k;
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      const hc::UskFaceBS& face = g.facebs(b);
      Ap[at(g, face.Cell)] += static_cast<double>(face.Area) / static_cast<double>(face.Dist);
    }
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) {
      const std::size_t i = at(g, c);
      Rp[i] = rhsOf(global[i]);
      if (global[i] == kFixed) {
        Ap[i] = 1e40;
        Rp[i] = 0;
      }
    }
  }

  static std::size_t at(const hc::UskGrid& g, i32 c) {
    return static_cast<std::size_t>(c - g.IpCVF);
  }

  hc::UskLES view() {
    hc::UskLES L;
    L.clAp = Ap;
    L.clRp = Rp;
    L.fcApos = apos;
    L.fcAneg = aneg;
    L.clFCOR = x;
    L.IsParallel = true;
    return L;
  }
};

// The direct use of hypre: the rows laid out once (sorted, one entry per column), then every
// solve builds and destroys all its objects.
struct Direct {
  HYPRE_BigInt lo = 1, hi = 0;
  std::vector<HYPRE_Int> ncols;
  std::vector<HYPRE_BigInt> rows, cols;
  std::vector<double> values, rhs, x;
  HYPRE_Int iterations = 0;

  Direct(const hc::UskGrid& g, const System& S) : lo(g.IsCVF), hi(g.IsCVL) {
    std::vector<std::vector<std::pair<HYPRE_BigInt, double>>> row(
        static_cast<std::size_t>(g.IsCVL - g.IsCVF + 1));
    const auto add = [&](i32 cell, HYPRE_BigInt col, double v) {
      row[static_cast<std::size_t>(cell - g.IsCVF)].push_back({col, v});
    };
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const hc::UskFaceXYZ& face = g.facexyz(f);
      const std::size_t k = static_cast<std::size_t>(f - 1);
      const HYPRE_BigInt gp = S.global[System::at(g, g.posCell(f))];
      const HYPRE_BigInt gn = S.global[System::at(g, g.negCell(f))];
      if (face.POS > 0) add(face.POS, gn, -S.apos[k]);
      if (face.NEG > 0) add(face.NEG, gp, -S.aneg[k]);
    }
    for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
      add(c, c, S.Ap[System::at(g, c)]);
      rows.push_back(c);
      rhs.push_back(S.Rp[System::at(g, c)]);
    }
    for (auto& r : row) {
      std::sort(r.begin(), r.end(), [](auto& a, auto& b) { return a.first < b.first; });
      HYPRE_Int n = 0;
      for (const auto& [col, v] : r) {
        if (n > 0 && cols.back() == col) {
          values.back() += v;
          continue;
        }
        cols.push_back(col);
        values.push_back(v);
        ++n;
      }
      ncols.push_back(n);
    }
    x.assign(rhs.size(), 0.0);
  }

  struct Objects {
    HYPRE_IJMatrix A = nullptr;
    HYPRE_IJVector B = nullptr, X = nullptr;
    HYPRE_ParCSRMatrix parA = nullptr;
    HYPRE_ParVector parB = nullptr, parX = nullptr;
  };

  Objects build() {
    Objects o;
    HYPRE_IJMatrixCreate(MPI_COMM_WORLD, lo, hi, lo, hi, &o.A);
    HYPRE_IJMatrixSetObjectType(o.A, HYPRE_PARCSR);
    HYPRE_IJMatrixInitialize(o.A);
    HYPRE_IJMatrixSetValues(o.A, static_cast<HYPRE_Int>(rows.size()), ncols.data(), rows.data(),
                            cols.data(), values.data());
    HYPRE_IJMatrixAssemble(o.A);
    void* obj = nullptr;
    HYPRE_IJMatrixGetObject(o.A, &obj);
    o.parA = static_cast<HYPRE_ParCSRMatrix>(obj);
    const auto vector = [&](HYPRE_IJVector& v, HYPRE_ParVector& par, const double* a) {
      HYPRE_IJVectorCreate(MPI_COMM_WORLD, lo, hi, &v);
      HYPRE_IJVectorSetObjectType(v, HYPRE_PARCSR);
      HYPRE_IJVectorInitialize(v);
      HYPRE_IJVectorSetValues(v, static_cast<HYPRE_Int>(rows.size()), rows.data(), a);
      HYPRE_IJVectorAssemble(v);
      void* p = nullptr;
      HYPRE_IJVectorGetObject(v, &p);
      par = static_cast<HYPRE_ParVector>(p);
    };
    vector(o.B, o.parB, rhs.data());
    std::fill(x.begin(), x.end(), 0.0);
    vector(o.X, o.parX, x.data());
    return o;
  }

  static void destroy(Objects& o) {
    HYPRE_IJMatrixDestroy(o.A);
    HYPRE_IJVectorDestroy(o.B);
    HYPRE_IJVectorDestroy(o.X);
  }

  void solve() {
    Objects o = build();
    HYPRE_Solver s;
    HYPRE_BoomerAMGCreate(&s);
    HYPRE_BoomerAMGSetCoarsenType(s, 10);
    HYPRE_BoomerAMGSetRelaxType(s, 3);
    HYPRE_BoomerAMGSetMaxLevels(s, 20);
    HYPRE_BoomerAMGSetNumSweeps(s, 1);
    HYPRE_BoomerAMGSetAggNumLevels(s, 1);
    HYPRE_BoomerAMGSetInterpType(s, 7);
    HYPRE_BoomerAMGSetPMaxElmts(s, 5);
    HYPRE_BoomerAMGSetMaxIter(s, kMaxIter);
    HYPRE_BoomerAMGSetTol(s, static_cast<double>(1e-7f));
    HYPRE_BoomerAMGSetup(s, o.parA, o.parB, o.parX);
    HYPRE_BoomerAMGSolve(s, o.parA, o.parB, o.parX);
    HYPRE_ClearAllErrors();
    HYPRE_BoomerAMGGetNumIterations(s, &iterations);
    HYPRE_IJVectorGetValues(o.X, static_cast<HYPRE_Int>(rows.size()), rows.data(), x.data());
    HYPRE_BoomerAMGDestroy(s);
    destroy(o);
  }
};

// The largest difference between the products of our matrix and the direct one with a random
// vector, over all ranks.
double matvecDifference(Direct& direct, hc::UskHYPRE& u) {
  Direct::Objects o = direct.build();
  const HYPRE_Int n = static_cast<HYPRE_Int>(direct.rows.size());
  std::vector<double> v, y1(direct.rows.size()), y2(direct.rows.size());
  for (HYPRE_BigInt r : direct.rows) v.push_back(rhsOf(r * 7 + 3));
  const auto product = [&](HYPRE_IJVector X, HYPRE_ParCSRMatrix A, HYPRE_ParVector parX,
                           HYPRE_ParVector parB, HYPRE_IJVector B, std::vector<double>& y) {
    HYPRE_IJVectorSetValues(X, n, direct.rows.data(), v.data());
    HYPRE_IJVectorAssemble(X);
    HYPRE_ParCSRMatrixMatvec(1.0, A, parX, 0.0, parB);
    HYPRE_IJVectorGetValues(B, n, direct.rows.data(), y.data());
  };
  product(u.X, u.parA, u.parX, u.parB, u.B, y1);
  product(o.X, o.parA, o.parX, o.parB, o.B, y2);
  Direct::destroy(o);
  return hyprebench::maxDifference(y1, y2);
}

}  // namespace

int main() {
  hc::NtRun run;
  if (hc::acParallInit(run) != 0) return 1;
  run.IsParallel = true;

  hc::UskGridService service;
  hc::MgUnstructSpec sp;
  sp.coarse = {kCoarse, kCoarse, kCoarse};
  sp.NoProc = run.NoProc;
  sp.MyID = run.MyID;
  hc::mgUnstructBox(sp, service);
  const hc::UskGrid& g = service.grid;
  System S(g);
  hc::UskLES L = S.view();

  const std::map<std::string, std::string> texts{{"HYPRE.Solver", "BoomerAMG"}};
  const std::map<std::string, float> reals{{"BOOMERAMG.Tol", 1e-7f}};
  hc::AcHYPRE h;
  hyprebench::bindDriver(h, run.MyID, texts, reals);

  hyprebench::PressVar v(kMaxIter);
  hc::UskHYPRE u;
  hc::acHYPRERows(h, u, g, 1);
  hc::acHYPRECreateIJ(h, u);

  Direct direct(g, S);
  hc::acHYPRESetIJValues(h, u, g, L, v.cur);
  const double mv = matvecDifference(direct, u);

  const hyprebench::Rounds rounds = hyprebench::alternate(
      kRepeats,
      [&] {
        std::fill(S.x.begin(), S.x.end(), 0.0);
        hc::acHYPRESolveIJ(h, u, g, L, v.cur);
      },
      [&] { hc::acHYPRESetIJValues(h, u, g, L, v.cur); }, [&] { direct.solve(); });
  const i32 ourIter = v.pf.LESIter;
  // The two corrections agree.
  std::vector<double> ours;
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) ours.push_back(S.x[System::at(g, c)]);
  const double diff = hyprebench::maxDifference(ours, direct.x);

  if (run.MyID == 0)
    std::printf("%d ranks, %d cells (%d^3 coarse, octant refined), BoomerAMG, tol 1e-7\n",
                run.NoProc, g.NoCells, kCoarse);
  hyprebench::report(run.MyID, "acHYPRESolveIJ", rounds, mv, ourIter, direct.iterations, diff);
  hc::acHYPREFreeIJ(u);
  hc::acHYPRERows(h, u, g, 2);
  hc::StkSplit split;
  hc::acParall(run, split);
  return ourIter == direct.iterations && mv == 0.0 ? 0 : 1;
}
