// hypre's IJ matrix on the unstructured minigrid (refined octant, X periodic) cut over 1, 2 and
// 4 ranks: hypre's product of the matrix with a vector against the face coefficients (also on
// the compiled octree cavity), the summed entry of a pair of cells joined by two faces, the
// Poisson solution of BoomerAMG and of GMRES with PILUT against a dense solve, the solver of
// each variable with its parameter table printed once, the profiler phases, an unknown solver,
// the iteration limit, a failed GMRES solve on one rank, and the whole path through the solver
// entry.
//
// Fixed cells hold the value 0: hypre's stop test is relative to the right-hand side, which a
// fixed value (Rp = 1e40·value) would swamp.
#include <HYPRE_utilities.h>
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <string>
#include <vector>

#include "core/equation/acSolvers.h"
#include "core/testing/uskcavity.h"
#include "core/testing/uskpoisson.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/atStop.h"
#include "les/mpitests/hyprerun.h"
#include "les/tests/hypreDriver.h"
#include "les/uskHYPRE.h"

namespace {

using hypretest::Driver;
using hypretest::Lines;
using hypretest::Parts;
using uskpoisson::i32;
using uskpoisson::System;

const hc::NtRun& run() {
  return mpitest::run();
}

// 2 x 2 x 2 cells, X periodic: each pair of cells along X meets across two faces.
hc::MgUnstructSpec pairSpec() {
  hc::MgUnstructSpec sp;
  sp.coarse = {2, 2, 2};
  sp.refine = false;
  sp.periodicX = true;
  return sp;
}

// The system of this rank with the IJ rows and objects of the hypre layer; variables PF (1)
// and T (2) solved by HYPRE, the default tolerance 0.001·Eps / Err = 1e-10.
struct Ij {
  System S;
  Driver d{run().MyID, true};
  hc::UskHYPRE u;
  hc::TPhiInfo pf = hypretest::variable("PF", "HYPRE", 1e-7f, 1.0f, 200);
  hc::TPhiInfo t = hypretest::variable("T", "HYPRE", 1e-7f, 1.0f, 200);

  explicit Ij(const hc::MgUnstructSpec& sp = uskpoisson::spec()) : S(&run(), sp, true) { init(); }
  // On the grid that load(c) reads.
  template <class Load>
  requires std::invocable<Load&, hc::HcContext&>
  explicit Ij(Load load) : S(&run(), load, true) { init(); }
  void init() {
    hc::acHYPREParamPrintOn(d.h, 2);
    hc::acHYPRERows(d.h, u, grid(), 1);
    hc::acHYPRECreateIJ(d.h, u);
  }
  ~Ij() {
    hc::acHYPREFreeIJ(u);
    hc::acHYPRERows(d.h, u, grid(), 2);
  }
  Ij(const Ij&) = delete;
  Ij& operator=(const Ij&) = delete;

  const hc::UskGrid& grid() const { return S.c.ugrid.grid; }
  hc::HypreCurrent cur(hc::TPhiInfo& phi) {
    return hypretest::current(phi, &phi == &pf ? 1 : 2, 3);
  }
  // A solve of the variable from a zero correction.
  void solve(hc::TPhiInfo& phi) {
    std::ranges::fill(S.x, 0.0);
    hc::acHYPRESolveIJ(d.h, u, grid(), S.c.ules, cur(phi));
  }
};

double randomOf(i32 global) {
  return 2 * lestest::hash01(static_cast<std::uint64_t>(global) * 31ULL + 5) - 1;
}

// y = A·x for x random by global cell, against Ap·x − Σ Anb·x of the faces of each own cell
// (halo faces reaching the neighbour's value by its global number).
void checkMatvec(Ij& m) {
  const hc::UskGrid& g = m.grid();
  hc::acHYPRESetIJValues(m.d.h, m.u, g, m.S.c.ules, m.cur(m.pf));
  std::vector<double> x(m.S.x.size()), y(static_cast<std::size_t>(m.u.n));
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = randomOf(m.S.global[i]);
  HYPRE_IJVectorInitialize(m.u.X);
  HYPRE_IJVectorSetValues(m.u.X, m.u.n, m.u.kROWS.span().data(), x.data());
  HYPRE_IJVectorAssemble(m.u.X);
  ASSERT_EQ(HYPRE_ParCSRMatrixMatvec(1.0, m.u.parA, m.u.parX, 0.0, m.u.parB), 0);
  HYPRE_IJVectorGetValues(m.u.B, m.u.n, m.u.kROWS.span().data(), y.data());

  std::vector<double> want(x.size(), 0.0), scale(x.size(), 0.0);
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
    const std::size_t i = m.S.idx(c);
    want[i] = m.S.Ap[i] * x[i];
    scale[i] = std::abs(want[i]);
  }
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const std::size_t k = static_cast<std::size_t>(f - 1);
    const std::size_t P = m.S.idx(g.posCell(f)), N = m.S.idx(g.negCell(f));
    if (g.facexyz(f).POS > 0) {
      want[P] -= m.S.apos[k] * x[N];
      scale[P] += std::abs(m.S.apos[k] * x[N]);
    }
    if (g.facexyz(f).NEG > 0) {
      want[N] -= m.S.aneg[k] * x[P];
      scale[N] += std::abs(m.S.aneg[k] * x[P]);
    }
  }
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
    const std::size_t i = m.S.idx(c);
    EXPECT_NEAR(y[static_cast<std::size_t>(c - g.IsCVF)], want[i], 1e-12 * scale[i]) << c;
  }
}

TEST(AcHYPREIJMpi, MatrixTimesVectorIsTheFaceSum) {
  Ij m;
  const hc::UskGrid& g = m.grid();
  EXPECT_EQ(m.u.kIA(m.u.n + 1) - 1, m.u.n + 2 * g.IFXYZ_L + g.NoFaceHALO);
  if (run().NoProc == 1) {
    EXPECT_EQ(g.NoFaceHALO, 0);
    EXPECT_EQ(m.u.kIA(m.u.n + 1) - 1, m.u.n + 2 * g.NoFaceXYZ);
  } else {
    EXPECT_GT(g.NoFaceHALO, 0);
  }
  checkMatvec(m);
  // A second fill of the assembled matrix replaces its values.
  for (double& a : m.S.apos) a *= 2;
  checkMatvec(m);
}

// The same on the octree cavity as casebuild compiles and splits it and uskLoadGrid reads it.
TEST(AcHYPREIJMpi, CompiledCavityMatrixTimesVector) {
  ASSERT_EQ(usktest::cavity().rc, 2);
  Ij m(usktest::loadCavityRows);
  const hc::UskGrid& g = m.grid();
  EXPECT_EQ(m.u.n, g.IsCVL - g.IsCVF + 1);
  EXPECT_EQ(g.NoFaceHALO > 0, run().NoProc > 1);
  checkMatvec(m);
}

TEST(AcHYPREIJMpi, PairJoinedByTwoFacesHasTheSummedEntry) {
  Ij m(pairSpec());
  checkMatvec(m);
  const hc::UskGrid& g = m.grid();
  if (g.IsCVF > 1 || g.IsCVL < 1) return;  // cell 1's row is another rank's
  double want = 0;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const std::size_t k = static_cast<std::size_t>(f - 1);
    if (g.facexyz(f).POS == 1 && std::abs(g.facexyz(f).NEG) == 2) want -= m.S.apos[k];
    if (g.facexyz(f).NEG == 1 && std::abs(g.facexyz(f).POS) == 2) want -= m.S.aneg[k];
  }
  HYPRE_Int ncols = 1;
  HYPRE_BigInt row = 1, col = 2;
  double v = 0;
  HYPRE_IJMatrixGetValues(m.u.A, 1, &ncols, &row, &col, &v);
  EXPECT_EQ(v, want);
  EXPECT_LT(want, -1.0);  // both faces' coefficients
}

// BoomerAMG for PF ("HYPRE.PF.Solver") and GMRES for T ("HYPRE.Solver", upper-cased), each
// solved twice: the dense solution every time, and the table of each printed once.
TEST(AcHYPREIJMpi, BoomerAMGAndGMRESReachTheDenseSolution) {
  const std::vector<double> oracle = uskpoisson::denseSolve(uskpoisson::spec(), true);
  Ij m;
  m.d.text("HYPRE.Solver", "gmres");
  m.d.text("HYPRE.PF.Solver", "BoomerAMG");
  m.d.real("BOOMERAMG.Tol", -1.0f);
  for (int sweep = 0; sweep < 2; ++sweep) {
    for (hc::TPhiInfo* phi : {&m.pf, &m.t}) {
      SCOPED_TRACE(phi->Name);
      phi->LESIter = -1;
      m.solve(*phi);
      EXPECT_LT(uskpoisson::relError(m.S, oracle), 1e-8);
      EXPECT_GT(phi->LESIter, 0);
      EXPECT_LT(phi->LESIter, 200);
      EXPECT_LT(phi->FinalRelRes, 1e-10);
    }
  }
  EXPECT_TRUE(m.d.errors.empty());
  const Lines lst = m.d.listing();
  if (run().MyID != 0) {
    EXPECT_TRUE(lst.empty());
    return;
  }
  Lines heads;
  for (const std::string& l : lst)
    if (l.find("parameters for") != std::string::npos || l.find(".Solver.") != std::string::npos)
      heads.push_back(l);
  EXPECT_EQ(heads, (Lines{hypretest::header("HYPRE solver parameters for PF"),
                          hypretest::item(1, "Solver", "BoomerAMG"),
                          hypretest::header("HYPRE solver parameters for T"),
                          hypretest::item(1, "Solver", "GMRES")}));
}

// A pressure correction of a closed domain is singular: every row's diagonal is the sum of its
// (symmetric) couplings, and the right-hand side sums to 0 but for a small remainder, as a mass
// imbalance does. BoomerAMG reaches its tolerance with a finite correction that solves the
// system with its right-hand side less its mean. On the system as it is, its coarsest level
// divides by round-off: it stalls at its iteration limit with a residual above the right-hand
// side's (in a run of the octree cavity the sweeps diverge once they near convergence).
TEST(AcHYPREIJMpi, BoomerAMGSolvesASingularSystem) {
  Ij m;
  System& S = m.S;
  const hc::UskGrid& g = m.grid();
  std::ranges::copy(S.apos, S.aneg.begin());
  std::ranges::fill(S.Ap, 0.0);
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const std::size_t k = static_cast<std::size_t>(f - 1);
    S.Ap[S.idx(g.posCell(f))] += S.apos[k];
    S.Ap[S.idx(g.negCell(f))] += S.aneg[k];
  }
  for (std::size_t i = 0; i < S.Rp.size(); ++i) S.Rp[i] = uskpoisson::rhs(S.global[i]) + 1e-9;
  m.d.real("BOOMERAMG.Tol", 1e-8f);
  m.solve(m.pf);
  EXPECT_TRUE(m.d.errors.empty());
  EXPECT_LT(m.pf.LESIter, 50);
  EXPECT_LE(m.pf.FinalRelRes, 1e-8);
  // ||b − mean(b) − A·x|| / ||b − mean(b)|| over the own cells, x of every rank by global cell.
  std::vector<double> x(static_cast<std::size_t>(g.NoCells), 0.0);
  double sums[3] = {0, 0, 0};
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
    x[static_cast<std::size_t>(S.global[S.idx(c)] - 1)] = S.x[S.idx(c)];
    sums[0] += S.Rp[S.idx(c)];
  }
  MPI_Allreduce(MPI_IN_PLACE, x.data(), g.NoCells, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  MPI_Allreduce(MPI_IN_PLACE, sums, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  const double mean = sums[0] / g.NoCells;
  const auto xOf = [&](i32 cell) { return x[static_cast<std::size_t>(S.global[S.idx(cell)] - 1)]; };
  std::vector<double> ax(S.Ap.size(), 0.0);
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) ax[S.idx(c)] = S.Ap[S.idx(c)] * xOf(c);
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const std::size_t k = static_cast<std::size_t>(f - 1);
    const i32 P = g.posCell(f), N = g.negCell(f);
    ax[S.idx(P)] -= S.apos[k] * xOf(N);
    ax[S.idx(N)] -= S.aneg[k] * xOf(P);
  }
  int notFinite = 0;
  for (i32 c = g.IsCVF; c <= g.IsCVL; ++c) {
    const std::size_t i = S.idx(c);
    if (!std::isfinite(S.x[i])) ++notFinite;
    sums[1] += (S.Rp[i] - mean - ax[i]) * (S.Rp[i] - mean - ax[i]);
    sums[2] += (S.Rp[i] - mean) * (S.Rp[i] - mean);
  }
  MPI_Allreduce(MPI_IN_PLACE, sums + 1, 2, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  EXPECT_EQ(notFinite, 0);
  EXPECT_LT(std::sqrt(sums[1] / sums[2]), 1e-7);
}

// The phases of a solve under the sweep profiler, level 3, in order.
TEST(AcHYPREIJMpi, ProfilerPhases) {
  Ij m;
  m.solve(m.pf);
  std::vector<std::string> want;
  for (const char* ph : {"FillMatrix", "SendToMatrix", "SetB", "SetX", "BoomerAMG", "GetCOR"}) {
    const std::string label = std::string("HYPRE::") + ph + ".PF";
    want.push_back("start " + label + " 3");
    want.push_back("stop " + label);
  }
  EXPECT_EQ(m.d.prof, want);
}

TEST(AcHYPREIJMpi, UnknownSolverStopsEveryRank) {
  Ij m;
  m.d.text("HYPRE.Solver", "foo");
  EXPECT_THROW(m.solve(m.t), ft::StopError);
  EXPECT_EQ(m.d.errors, (std::vector<Parts>{{"HYPRE Solver:", "\"FOO\"", "C171"}}));
}

// MaxIter -5 with a tolerance out of reach: BoomerAMG stops at 5 iterations, the partly
// converged correction is used and the next solve runs as usual.
TEST(AcHYPREIJMpi, BoomerAMGAtItsLimitGoesOn) {
  Ij m;
  m.d.real("BOOMERAMG.Tol", 1e-30f);
  m.pf.MaxIter = -5;
  m.solve(m.pf);
  EXPECT_EQ(m.pf.LESIter, 5);
  EXPECT_GT(m.pf.FinalRelRes, 0.0);
  double sum = 0;
  for (double v : m.S.x) sum += std::abs(v);
  EXPECT_GT(sum, 0.0);
  m.pf.MaxIter = 3;
  m.solve(m.pf);
  EXPECT_EQ(m.pf.LESIter, 3);
  EXPECT_TRUE(m.d.errors.empty());
}

HYPRE_Int failingGMRES(HYPRE_Solver s, HYPRE_ParCSRMatrix A, HYPRE_ParVector b, HYPRE_ParVector x) {
  HYPRE_ParCSRGMRESSolve(s, A, b, x);
  return 1;
}

// A solve code on the last rank alone stops every rank at the check after the solve.
TEST(AcHYPREIJMpi, GMRESFailureOnOneRankStopsAll) {
  Ij m;
  m.d.text("HYPRE.Solver", "GMRES");
  const bool failing = run().MyID == run().NoProc - 1;
  if (failing) m.u.gmresSolve = failingGMRES;
  EXPECT_THROW(m.solve(m.t), ft::StopError);
  if (failing) {
    EXPECT_EQ(m.d.errors, (std::vector<Parts>{{"HYPRE subroutine= \"GMRESSolve\"", "Error= C167",
                                               "PHI=T iSWEEP = 3"}}));
  } else {
    EXPECT_TRUE(m.d.errors.empty());
  }
  hc::uskHYPREPilut(m.d.h, m.u, m.cur(m.t), 2);
}

// The whole path of a run: the rows and objects made by the set-up of the solvers, the solve
// dispatched by the variable's solver name from a correction that held 7, the halo exchanged,
// the objects released at the end.
TEST(AcSolveHYPREMpi, UnstructuredEntry) {
  const std::vector<double> oracle = uskpoisson::denseSolve(uskpoisson::spec(), true);
  System S(&run(), uskpoisson::spec(), true);
  hc::HcContext& c = S.c;
  c.cas.PhiINFO.e.resize(1);
  hc::TPhiInfo& pf = c.cas.PhiINFO(1);
  pf = hypretest::variable("PF", "HYPRE", 1e-7f, 1.0f, 200);
  pf.LConv = true;
  hypretest::add(c.cas.SpeDat.r, "BOOMERAMG.Tol", -1.0f);
  c.solve.iCurPHI = 1;
  c.solve.CurPHI = &pf;
  hc::acRegisterSolvers(c);
  c.solver.LESNames = {"HYPRE"};
  c.lsolv.HypreUsed = true;
  hc::acSetupSolvers(c, 1);
  EXPECT_EQ(c.lsolv.uskhypre.n, c.ugrid.grid.IsCVL - c.ugrid.grid.IsCVF + 1);
  std::ranges::fill(S.x, 7.0);
  hc::acRunLES(c);
  EXPECT_GT(pf.LESIter, 0);
  double diff = 0, big = 0;
  for (double v : oracle) big = std::max(big, std::abs(v));
  for (std::size_t i = 0; i < S.x.size(); ++i)
    diff = std::max(diff, std::abs(S.x[i] - oracle[static_cast<std::size_t>(S.global[i] - 1)]));
  EXPECT_LT(diff / big, 1e-8);  // own and halo cells
  hc::acSetupSolvers(c, 2);
  EXPECT_EQ(c.lsolv.uskhypre.A, nullptr);
  EXPECT_TRUE(c.lsolv.uskhypre.kIA.empty());
}

}  // namespace
