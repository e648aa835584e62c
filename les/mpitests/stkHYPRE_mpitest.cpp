// hypre's SMG and PFMG on the structured split, on every process grid of a pipe of 1, 2 and 4
// ranks: the dense direct solution on the cell set and on each staggered set in 3-D and in the
// (X, Y), (X, Z) and (Y, Z) index spaces, periodic directions included; hypre's product of the
// matrix with a vector against the stencil of the system; the sets a case creates; the
// periodic lengths; the iteration limit; the singular system of a closed box; an unknown
// solver name; the console line of INFO.PrintMAXRES; a process whose box is empty.
//
// Fixed CVs hold the value 0: hypre's stop test is relative to the right-hand side, which a
// fixed value (Rp = 1e40·value) would swamp.
#include <HYPRE_utilities.h>
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fmpich/testing/mpitest.h"
#include "les/mpitests/hyprerun.h"
#include "les/stkHYPRE.h"
#include "les/tests/hypreDriver.h"
#include "les/tests/stkPoisson.h"
#include "parall/stkSplit.h"
#include "parall/tests/stkTestGrid.h"

namespace {

using hypretest::Driver;
using hypretest::Parts;
using lestest::A3;
using lestest::i32;
using lestest::Problem;
using lestest::System;

int P() {
  return mpitest::run().NoProc;
}

// The variables of the cases: PF and T cell-centred, the three velocity components.
enum Var { kPF = 1, kUGX, kUGY, kUGZ, kT };
const char* const kNames[] = {"", "PF", "UGX", "UGY", "UGZ", "T"};

struct Case {
  A3 N{1, 1, 1};
  std::array<bool, 3> cyclic{};
  std::string name;
};

// The process grid: the pipe along the first direction with more than one CV that is not
// cyclic.
A3 grid(const Case& c) {
  A3 g{1, 1, 1};
  for (int d = 0; d < 3; ++d)
    if (c.N[d] > 1 && !c.cyclic[d]) {
      g[d] = P();
      break;
    }
  return g;
}

// The problem of a variable: Ppoint of its kind, a seed of its own, and fixed CVs (at 0) on
// both sides of the planes where 2 or 4 parts split the first direction.
Problem problemOf(const Case& c, Var v) {
  Problem p = lestest::problem(c.N);
  p.cyclic = c.cyclic;
  p.Ppoint = v == kUGX ? 1 : v == kUGY ? 2 : v == kUGZ ? 3 : 0;
  p.seed = static_cast<std::uint64_t>(v);
  A3 at{};
  for (int d = 0; d < 3; ++d) at[d] = c.N[d] == 1 ? 1 : c.N[d] / 2;
  p.fixed = {{at, 0.0}};
  for (int d = 0; d < 3; ++d) at[d] = c.N[d] == 1 ? 1 : c.N[d] / 2 + 1;
  p.fixed.push_back({at, 0.0});
  return p;
}

// A run: the variables on their solvers, the split, and the hypre layer set up on them.
struct HypreCase {
  Case c;
  std::vector<hc::TPhiInfo> phi;
  hc::AcPhiIndex idx;
  hc::StkSplit split;
  System base;  // the block of the split, for the set-up
  Driver d{mpitest::run().MyID, true};
  hc::StkHYPRE s;

  HypreCase(const Case& cs, const std::vector<std::string>& solvers) : c(cs) {
    for (std::size_t i = 0; i < solvers.size(); ++i)
      phi.push_back(hypretest::variable(kNames[i + 1], solvers[i], 1e-5f, 1e-3f, 100));
    idx.IPF = kPF;
    idx.IUGX = kUGX;
    idx.IUGY = kUGY;
    idx.IUGZ = kUGZ;
    split.NoSD = grid(c);
    EXPECT_EQ(hc::stkSplitDomain(split, mpitest::run(), c.N, c.cyclic, stktest::kCart, nullptr),
              "");
    setup(base, problemOf(c, kPF));
    hc::acHYPREParamPrintOn(d.h, static_cast<i32>(phi.size()));
  }
  ~HypreCase() { hc::stkHYPREFree(s); }
  HypreCase(const HypreCase&) = delete;
  HypreCase& operator=(const HypreCase&) = delete;

  void init() {
    hc::stkHYPREInit(d.h, s, base.L, split,
                     hc::acHYPREVariables(d.h, std::span<const hc::TPhiInfo>(phi)),
                     {idx.IUGX, idx.IUGY, idx.IUGZ});
  }

  void setup(System& S, const Problem& p) {
    lestest::setup(S, p, split);
    S.L.IsParallel = P() > 1;
    S.L.split = &S.split;
  }

  hc::HypreCurrent current(Var v) { return hypretest::current(phi[v - 1], v, 4); }

  // Solves the system of the variable; S keeps it with its correction.
  void solve(System& S, Var v) {
    setup(S, problemOf(c, v));
    hc::stkHYPRESolve(d.h, s, S.L, current(v));
  }
};

const std::vector<std::string> kAllHypre(5, "HYPRE");

// The dense solution of each problem, kept for the solvers and rank counts that share it.
const lestest::BlockField& oracleOf(const Case& c, Var v) {
  static std::map<std::string, lestest::BlockField> solved;
  const std::string key = c.name + kNames[v];
  auto it = solved.find(key);
  if (it == solved.end()) it = solved.emplace(key, lestest::denseSolve(problemOf(c, v))).first;
  return it->second;
}

// Held CVs outside the solve range whose correction is not exactly 0.
int touchedOutside(const hc::StkLES& L) {
  int n = 0;
  for (i32 iz = L.IDF[2]; iz <= L.IDL[2]; ++iz)
    for (i32 iy = L.IDF[1]; iy <= L.IDL[1]; ++iy)
      for (i32 ix = L.IDF[0]; ix <= L.IDL[0]; ++ix) {
        const A3 at{ix, iy, iz};
        bool inside = true;
        for (int d = 0; d < 3; ++d) inside = inside && at[d] >= L.SolveF[d] && at[d] <= L.SolveL[d];
        if (!inside && L.FCOR(ix, iy, iz) != 0.0) ++n;
      }
  return n;
}

const std::vector<Case>& spaces() {
  static const std::vector<Case> cases{
      {{10, 9, 8}, {}, "3-D"},     {{10, 9, 10}, {false, false, true}, "3-D periodic Z"},
      {{18, 11, 1}, {}, "(X, Y)"}, {{10, 1, 10}, {false, false, true}, "(X, Z) periodic Z"},
      {{1, 9, 8}, {}, "(Y, Z)"},   {{1, 10, 8}, {false, true, false}, "(Y, Z) periodic Y"},
  };
  return cases;
}

// Every variable of the case: PF and T share the cell set (T refills it with other values),
// a velocity component has its set, or the cell set when its direction has one CV.
TEST(StkHYPRE, SMGAndPFMGReachTheDenseSolutionOnEverySet) {
  for (const char* solver : {"SMG", "PFMG"})
    for (const Case& c : spaces()) {
      SCOPED_TRACE(std::string(solver) + " " + c.name);
      HypreCase r(c, kAllHypre);
      r.d.text("HYPRE.Solver", solver);
      r.d.real(std::string(solver) + ".Tol", 1e-12f);
      r.init();
      for (Var v : {kPF, kUGX, kUGY, kUGZ, kT}) {
        SCOPED_TRACE(kNames[v]);
        System S;
        r.solve(S, v);
        EXPECT_LT(lestest::relError(S.L, oracleOf(c, v)), 1e-8);
        EXPECT_EQ(touchedOutside(S.L), 0);
        const hc::TPhiInfo& phi = r.phi[v - 1];
        EXPECT_GE(phi.LESIter, 1);
        // The residual hypre reached: below the tolerance, and not below what rounding leaves
        // (a value never set would be anything).
        EXPECT_GT(phi.FinalRelRes, 1e-17);
        EXPECT_LE(phi.FinalRelRes, 1e-12);
      }
      EXPECT_TRUE(r.d.errors.empty());
    }
}

// The x of the product: a value per point of the block, the same on every process.
double xAt(const A3& at) {
  return 2 * lestest::hash01(static_cast<std::uint64_t>(at[0] + 100 * (at[1] + 100 * at[2]))) - 1;
}

// y = A·x by hypre against Ap·x − Σ Anb·x over the neighbours inside the set (wrapping along a
// periodic direction), on the own box of each process.
TEST(StkHYPRE, MatvecEqualsTheStencil) {
  for (const Case& c : {spaces()[0], spaces()[3]}) {
    HypreCase r(c, kAllHypre);
    r.init();
    for (Var v : {kPF, kUGX, kUGZ}) {
      SCOPED_TRACE(c.name + " " + kNames[v]);
      System S;
      r.setup(S, problemOf(c, v));
      hc::acHYPRESetStructValues(r.d.h, r.s, r.current(v), S.L);
      const hc::StkHYPRESet& set = r.s.sets[static_cast<std::size_t>(r.s.iSet - 1)];
      std::vector<double> x, y;
      lestest::forRange(S.L, [&](i32 ix, i32 iy, i32 iz) { x.push_back(xAt({ix, iy, iz})); });
      y.assign(x.size(), 0.0);
      if (!x.empty())
        HYPRE_StructVectorSetBoxValues(set.X, r.s.lower.data(), r.s.upper.data(), x.data());
      HYPRE_StructVectorAssemble(set.X);
      HYPRE_StructMatrixMatvec(1.0, set.A, set.X, 0.0, set.B);
      if (!y.empty())
        HYPRE_StructVectorGetBoxValues(set.B, r.s.lower.data(), r.s.upper.data(), y.data());
      double diff = 0;
      std::size_t k = 0;
      lestest::forRange(S.L, [&](i32 ix, i32 iy, i32 iz) {
        const A3 at{ix, iy, iz};
        double want = S.set.Ap(ix, iy, iz) * xAt(at);
        const std::array<double, 3> lo{S.set.Aw(ix, iy, iz), S.set.As(ix, iy, iz),
                                       S.set.Al(ix, iy, iz)};
        const std::array<double, 3> hi{S.set.Ae(ix, iy, iz), S.set.An(ix, iy, iz),
                                       S.set.Ah(ix, iy, iz)};
        for (int d = 0; d < 3; ++d) {
          if (c.N[d] == 1) continue;
          for (int side : {-1, 1}) {
            A3 nb = at;
            nb[d] += side;
            if (nb[d] < set.gfirst[d] || nb[d] > set.glast[d]) {
              if (!set.periodic[d]) continue;
              nb[d] +=
                  side < 0 ? set.glast[d] - set.gfirst[d] + 1 : set.gfirst[d] - set.glast[d] - 1;
            }
            want -= (side < 0 ? lo[d] : hi[d]) * xAt(nb);
          }
        }
        diff = std::max(diff, std::abs(y[k++] - want));
      });
      EXPECT_LT(diff, 1e-12);
    }
  }
}

// A coefficient toward a boundary CV (outside the set, whose correction is 0) does not reach
// hypre: the same iterations and correction whatever its value, on the cell set and on a
// staggered set whose first face is the one beside the boundary face.
TEST(StkHYPRE, CoefficientsTowardBoundaryCVsAreLeftOut) {
  const Case& c = spaces()[0];
  for (const char* solver : {"SMG", "PFMG"})
    for (Var v : {kPF, kUGY}) {
      SCOPED_TRACE(std::string(solver) + " " + kNames[v]);
      HypreCase r(c, kAllHypre);
      r.d.text("HYPRE.Solver", solver);
      r.d.real(std::string(solver) + ".Tol", 1e-12f);
      r.init();
      System S[2];
      std::array<i32, 2> iter{};
      for (int k = 0; k < 2; ++k) {
        Problem p = problemOf(c, v);
        p.outward = k == 0 ? 0.0 : 5.0;
        r.setup(S[k], p);
        hc::stkHYPRESolve(r.d.h, r.s, S[k].L, r.current(v));
        iter[static_cast<std::size_t>(k)] = r.phi[v - 1].LESIter;
      }
      EXPECT_EQ(iter[0], iter[1]);
      double diff = 0;
      lestest::forRange(S[0].L, [&](i32 ix, i32 iy, i32 iz) {
        diff = std::max(diff, std::abs(S[0].L.FCOR(ix, iy, iz) - S[1].L.FCOR(ix, iy, iz)));
      });
      EXPECT_EQ(diff, 0.0);
      EXPECT_LT(lestest::relError(S[1].L, oracleOf(c, v)), 1e-8);
    }
}

// The sets a case creates: a velocity component's own set only when its direction has more
// than one CV, set 1 only for another variable on HYPRE; StruValues holds the stencil values of
// the largest box.
TEST(StkHYPRE, TheSetsOfACase) {
  const std::string K = "KIVA", H = "HYPRE";
  const struct {
    Case c;
    std::vector<std::string> solvers;
    std::array<bool, 4> created;
  } cases[] = {
      {spaces()[0], {K, H, K, K, K}, {false, true, false, false}},
      {spaces()[0], {H, K, K, H, K}, {true, false, false, true}},
      {spaces()[2], {K, K, K, H, K}, {true, false, false, false}},
      {spaces()[4], {K, H, K, K, K}, {true, false, false, false}},
      {spaces()[2], {K, K, K, K, K}, {false, false, false, false}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.c.name);
    HypreCase r(t.c, t.solvers);
    r.init();
    std::size_t largest = 0;
    for (int k = 0; k < 4; ++k) {
      const hc::StkHYPRESet& set = r.s.sets[static_cast<std::size_t>(k)];
      EXPECT_EQ(set.created, t.created[static_cast<std::size_t>(k)]) << "set " << k + 1;
      if (!set.created) continue;
      std::size_t n = 1;
      for (int d = 0; d < 3; ++d)
        n *= static_cast<std::size_t>(std::max(set.last[d] - set.first[d] + 1, 0));
      largest = std::max(largest, n);
    }
    EXPECT_EQ(r.s.StruValues.size(), static_cast<std::size_t>(r.s.size) * largest);
    EXPECT_EQ(r.s.ndim, t.c.N[0] > 1 && t.c.N[1] > 1 && t.c.N[2] > 1 ? 3 : 2);
  }
}

// 64 periodic CVs along X make a set; 60 stop every process at the set-up with the message.
TEST(StkHYPRE, PeriodicLengthsArePowersOfTwo) {
  const Case ok{{66, 10, 1}, {true, false, false}, "64"};
  HypreCase good(ok, {"HYPRE"});
  good.init();
  EXPECT_TRUE(good.s.sets[0].created);
  EXPECT_TRUE(good.d.errors.empty());

  const Case bad{{62, 10, 1}, {true, false, false}, "60"};
  HypreCase r(bad, {"HYPRE"});
  EXPECT_THROW(r.init(), ft::StopError);
  EXPECT_EQ(r.d.errors,
            (std::vector<Parts>{{"Структурный HYPRE: Число КО для ПГУ направления \"X\"", "NoCV=60",
                                 " должно быть 2^m!"}}));
}

// PFMG.RelaxType 7 is not one of PFMG's and runs as 1 (the same iterations and correction as
// RelaxType 1, not those of 0); PFMG.RAPtype 2 is used as given.
TEST(StkHYPRE, PFMGParametersOutsideAndInsideTheirLists) {
  const Case& c = spaces()[0];
  struct Result {
    i32 iter = 0;
    System S;
  };
  const auto pfmg = [&](int relax, int rap, Result& out) {
    HypreCase r(c, kAllHypre);
    r.d.text("HYPRE.Solver", "pfmg");
    r.d.integer("PFMG.RelaxType", relax);
    r.d.integer("PFMG.RAPtype", rap);
    r.d.real("PFMG.Tol", 1e-12f);
    r.init();
    r.solve(out.S, kPF);
    out.iter = r.phi[kPF - 1].LESIter;
    EXPECT_TRUE(r.d.errors.empty());
  };
  Result seven, one, zero, rap2;
  pfmg(7, 0, seven);
  pfmg(1, 0, one);
  pfmg(0, 0, zero);
  pfmg(1, 2, rap2);
  EXPECT_EQ(seven.iter, one.iter);
  EXPECT_NE(seven.iter, zero.iter);
  double diff = 0;
  lestest::forRange(seven.S.L, [&](i32 ix, i32 iy, i32 iz) {
    diff = std::max(diff, std::abs(seven.S.L.FCOR(ix, iy, iz) - one.S.L.FCOR(ix, iy, iz)));
  });
  EXPECT_EQ(diff, 0.0);
  for (const Result* x : {&seven, &zero, &rap2})
    EXPECT_LT(lestest::relError(x->S.L, oracleOf(c, kPF)), 1e-8);
}

// At the iteration limit hypre returns code 256: cleared, the partly converged correction
// kept, the run goes on, and the next solve starts without the code.
TEST(StkHYPRE, TheIterationLimitIsNoError) {
  const Case& c = spaces()[0];
  HypreCase r(c, kAllHypre);
  r.d.text("HYPRE.Solver", "PFMG");
  r.d.real("PFMG.Tol", 1e-14f);
  r.init();
  r.phi[kPF - 1].MaxIter = -2;
  System S;
  r.solve(S, kPF);
  EXPECT_EQ(r.phi[kPF - 1].LESIter, 2);
  EXPECT_GT(r.phi[kPF - 1].FinalRelRes, 1e-14);
  EXPECT_LT(r.phi[kPF - 1].FinalRelRes, 1.0);
  const double partial = lestest::relError(S.L, oracleOf(c, kPF));
  EXPECT_GT(partial, 1e-8);
  EXPECT_LT(partial, 0.5);
  EXPECT_TRUE(r.d.errors.empty());
  System T;
  r.solve(T, kT);
  EXPECT_TRUE(r.d.errors.empty());
  EXPECT_LT(lestest::relError(T.L, oracleOf(c, kT)), 1e-8);
}

// A pressure correction of a closed box is singular: every row's diagonal is the sum of its
// couplings inside the box, and the right-hand side sums to 0 but for a small remainder (as a
// mass imbalance does). The closed box of N CVs (boundary CVs included) solved by `solver`
// with the tolerance 1e-8, its right-hand side alternating along X or random; the correction
// is kept in S.
struct ClosedBox {
  HypreCase r;
  System S;

  ClosedBox(const char* solver, const A3& N, bool random)
      : r(Case{N, {}, "closed (X, Y)"}, kAllHypre) {
    r.d.text("HYPRE.Solver", solver);
    r.d.real(std::string(solver) + ".Tol", 1e-8f);
    r.init();
    r.setup(S, lestest::problem(N));
    const hc::StkLES& L = S.L;
    for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
      for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) {
        double ap = 0;
        if (ix > 2) ap += S.set.Aw(ix, iy, 1);
        if (ix < N[0] - 1) ap += S.set.Ae(ix, iy, 1);
        if (iy > 2) ap += S.set.As(ix, iy, 1);
        if (iy < N[1] - 1) ap += S.set.An(ix, iy, 1);
        S.set.Ap(ix, iy, 1) = ap;
        // Alternating along X over an even count of CVs, or random; plus 1e-9 in every row.
        const double rp = random
                              ? 2 * lestest::hash01(static_cast<std::uint64_t>(ix + 100 * iy)) - 1
                              : (ix % 2 == 0 ? 1.0 : -1.0) * (1.0 + 0.1 * iy);
        S.set.Rp(ix, iy, 1) = rp + 1e-9;
      }
    hc::stkHYPRESolve(r.d.h, r.s, S.L, r.current(kPF));
  }

  const hc::TPhiInfo& phi() const { return r.phi[kPF - 1]; }

  // ||b − mean(b) − A·x|| / ||b − mean(b)|| over the box, with the correction x of every
  // process: how well x solves the system itself, its right-hand side projected onto the range.
  double residual() const {
    const A3 N = r.c.N;
    const auto at = [&](i32 ix, i32 iy) { return static_cast<std::size_t>(ix + N[0] * iy); };
    std::vector<double> x(static_cast<std::size_t>(N[0] * N[1])), b(x.size());
    lestest::forRange(S.L, [&](i32 ix, i32 iy, i32) {
      x[at(ix, iy)] = S.L.FCOR(ix, iy, 1);
      b[at(ix, iy)] = S.set.Rp(ix, iy, 1);
    });
    MPI_Allreduce(MPI_IN_PLACE, x.data(), static_cast<int>(x.size()), MPI_DOUBLE, MPI_SUM,
                  MPI_COMM_WORLD);
    MPI_Allreduce(MPI_IN_PLACE, b.data(), static_cast<int>(b.size()), MPI_DOUBLE, MPI_SUM,
                  MPI_COMM_WORLD);
    double mean = 0;
    for (double e : b) mean += e;
    mean /= (N[0] - 2) * (N[1] - 2);
    std::array<double, 2> sq{};
    lestest::forRange(S.L, [&](i32 ix, i32 iy, i32) {
      double ax = S.set.Ap(ix, iy, 1) * x[at(ix, iy)];
      if (ix > 2) ax -= S.set.Aw(ix, iy, 1) * x[at(ix - 1, iy)];
      if (ix < N[0] - 1) ax -= S.set.Ae(ix, iy, 1) * x[at(ix + 1, iy)];
      if (iy > 2) ax -= S.set.As(ix, iy, 1) * x[at(ix, iy - 1)];
      if (iy < N[1] - 1) ax -= S.set.An(ix, iy, 1) * x[at(ix, iy + 1)];
      const double rhs = b[at(ix, iy)] - mean;
      sq[0] += (rhs - ax) * (rhs - ax);
      sq[1] += rhs * rhs;
    });
    MPI_Allreduce(MPI_IN_PLACE, sq.data(), 2, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    return std::sqrt(sq[0] / sq[1]);
  }

  // The CVs of this process whose correction is not finite.
  int notFinite() const {
    int n = 0;
    lestest::forRange(S.L, [&](i32 ix, i32 iy, i32 iz) {
      if (!std::isfinite(S.L.FCOR(ix, iy, iz))) ++n;
    });
    return n;
  }
};

// PFMG reaches its tolerance with a finite correction: its coarsest grid keeps two points.
// Coarsened down to a single point, whose operator is a round-off diagonal, it stalls at its
// iteration limit far from the tolerance (and in a run of the cavity drives the pressure
// correction to NaN within a few sweeps).
TEST(StkHYPRE, PFMGSolvesASingularSystem) {
  hc::StkHYPRESet box;
  box.gfirst = {2, 2, 1};
  for (const auto& [last, levels] : std::vector<std::pair<A3, i32>>{
           {{17, 17, 1}, 8}, {{16, 17, 1}, 8}, {{18, 17, 1}, 9}, {{17, 2, 1}, 4}, {{2, 2, 1}, 0}}) {
    box.glast = last;
    EXPECT_EQ(hc::stkHYPREPFMGMaxLevels(box), levels) << last[0] << " " << last[1];
  }

  ClosedBox b("PFMG", {18, 18, 1}, false);
  EXPECT_TRUE(b.r.d.errors.empty());
  EXPECT_LT(b.phi().LESIter, 100);
  EXPECT_LE(b.phi().FinalRelRes, 1e-8);
  EXPECT_EQ(b.notFinite(), 0);
}

// SMG has no limit on its levels: its coarsest level is a single point whose pivot is
// round-off, and on a random right-hand side it stalls at its iteration limit (in a run of the
// cavity the pressure correction turns NaN). It reaches its tolerance within a few cycles, on
// square and oblong boxes, split or not.
TEST(StkHYPRE, SMGSolvesASingularSystem) {
  for (const A3& N : {A3{18, 18, 1}, A3{26, 26, 1}, A3{18, 26, 1}, A3{34, 34, 1}, A3{10, 18, 1}})
    for (const bool random : {false, true}) {
      SCOPED_TRACE(std::to_string(N[0]) + " x " + std::to_string(N[1]) +
                   (random ? " random" : " alternating"));
      ClosedBox b("SMG", N, random);
      EXPECT_TRUE(b.r.d.errors.empty());
      EXPECT_LT(b.phi().LESIter, 20);
      EXPECT_LE(b.phi().FinalRelRes, 1e-8);
      EXPECT_EQ(b.notFinite(), 0);
      EXPECT_LT(b.residual(), 2e-8);
    }
}

TEST(StkHYPRE, AnUnknownSolverStopsEveryProcess) {
  for (const char* name : {"FOO", "gmres"}) {
    HypreCase r(spaces()[0], kAllHypre);
    r.d.text("HYPRE.PF.Solver", name);
    r.init();
    System S;
    EXPECT_THROW(r.solve(S, kPF), ft::StopError);
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(r.d.errors, (std::vector<Parts>{{"HYPRE Solver:", "\"" + upper + "\"", "C171"}}));
  }
}

// The one line "(a,i4,a,1pg11.3)": the count in 4 columns, the residual in 11 in exponent
// form. (A helper, so that a failed assertion leaves only it, not the loop of collective
// solves.)
void expectMaxResLine(const std::vector<std::string>& out, const hc::TPhiInfo& phi) {
  ASSERT_EQ(out.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      out[0], m, std::regex(R"(\*HYPRE\(PF\): NoITER=( *\d+), FinalRes=( *\d\.\d{3}E-\d\d))")))
      << out[0];
  EXPECT_EQ(m[1].str().size(), 4u);
  EXPECT_EQ(std::stoi(m[1].str()), phi.LESIter);
  EXPECT_EQ(m[2].str().size(), 11u);
  EXPECT_NEAR(std::stod(m[2].str()), phi.FinalRelRes, 1e-3 * phi.FinalRelRes);
}

// The console line of SMG (process 0) under INFO.PrintMAXRES, in steady and unsteady runs,
// and the profiled phase of each solver.
TEST(StkHYPRE, TheConsoleLineOfSMG) {
  const struct {
    const char* solver;
    bool steady;
    int printMaxRes;  // -1 absent, else the value
    int timeStep;     // -1 absent
    i32 iTime;
    bool printed;
  } cases[] = {
      {"SMG", true, 1, -1, 7, true},   {"SMG", true, 0, -1, 0, false},
      {"SMG", true, -1, -1, 0, false}, {"SMG", false, 1, -1, 0, true},
      {"SMG", false, 1, -1, 1, false}, {"SMG", false, 1, 3, 3, true},
      {"SMG", false, 1, 3, 2, false},  {"PFMG", true, 1, -1, 0, false},
  };
  const Case& c = spaces()[2];
  for (const auto& t : cases) {
    SCOPED_TRACE(std::string(t.solver) + (t.steady ? " steady" : " unsteady") + " iTime " +
                 std::to_string(t.iTime));
    HypreCase r(c, kAllHypre);
    r.d.text("HYPRE.Solver", t.solver);
    if (t.printMaxRes >= 0) r.d.logical("INFO.PrintMAXRES", t.printMaxRes == 1);
    if (t.timeStep >= 0) r.d.integer("INFO.TimeStep", t.timeStep);
    r.init();
    System S;
    r.setup(S, problemOf(c, kPF));
    hc::HypreCurrent cur = r.current(kPF);
    cur.IsSteady = t.steady;
    cur.iTime = t.iTime;
    testing::internal::CaptureStdout();
    hc::stkHYPRESolve(r.d.h, r.s, S.L, cur);
    const std::vector<std::string> out = hctest::splitlines(testing::internal::GetCapturedStdout());
    const std::string label = std::string("HYPRE::") + t.solver + ".PF";
    EXPECT_EQ(r.d.prof, (std::vector<std::string>{"start " + label + " 3", "stop " + label}));
    if (mpitest::run().MyID != 0 || !t.printed) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    expectMaxResLine(out, r.phi[kPF - 1]);
  }
}

// X velocity faces on X sub-domains one CV wide: the first process has no face (face 2 is not
// solved) and no box, and takes part in every collective call.
TEST(StkHYPRE, AProcessWithAnEmptyBox) {
  // Serially the block keeps two faces to solve.
  const Case c{{P() > 1 ? 2 + P() : 5, 6, 5}, {}, "thin X " + std::to_string(P())};
  for (const char* solver : {"SMG", "PFMG"}) {
    SCOPED_TRACE(solver);
    HypreCase r(c, kAllHypre);
    r.d.text("HYPRE.Solver", solver);
    r.d.real(std::string(solver) + ".Tol", 1e-12f);
    r.init();
    System S;
    r.solve(S, kUGX);
    if (P() > 1 && mpitest::run().MyID == 0) {
      EXPECT_GT(S.L.SolveF[0], S.L.SolveL[0]);
    }
    EXPECT_LT(lestest::relError(S.L, oracleOf(c, kUGX)), 1e-8);
    EXPECT_TRUE(r.d.errors.empty());
  }
}

}  // namespace
