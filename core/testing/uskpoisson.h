// A Poisson-like test system of the unstructured linear solvers on the minigrid box (refined
// octant, X periodic), serial or as one process's part: per inner face a conductance between
// 0.5 and 1.5 and unequal coefficients fcApos = k(1 + a), fcAneg = k(1 - a) with |a| <= 0.3,
// drawn from a hash of the face's two global cells, so every part of a cut sees the same
// global system and a swap of the two coefficients changes it; a diagonal of the cell's own
// coefficients plus 0.5 per boundary face and a small sink; a right-hand side between -1 and 1
// per cell; chosen cells fixed (Ap 1e40, Rp 1e40 x value, or held at 0 for solvers whose stop
// test is relative to the right-hand side, which 1e40 x value would swamp). The oracle is the
// dense direct solution of the whole system.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acKernel.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/equation/uskKIVA.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/uskline.h"
#include "les/tests/gaussSolve.h"
#include "les/tests/stkPoisson.h"

namespace uskpoisson {

using hc::i32;

using lestest::hash01;

inline hc::MgUnstructSpec spec() {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 4, 4};
  sp.refine = true;
  sp.periodicX = true;
  return sp;
}

// Global cells held fixed, and their values.
inline bool fixedCell(i32 global, double& value) {
  for (i32 f : {3, 30, 31, 40, 66}) {
    if (f == global) {
      value = 0.5 - 0.125 * (global % 5);
      return true;
    }
  }
  return false;
}

// The coefficients of the face between global cells pos and neg.
inline void faceCoefs(i32 pos, i32 neg, double& apos, double& aneg) {
  const std::uint64_t key =
      static_cast<std::uint64_t>(pos) * 100003ULL + static_cast<std::uint64_t>(neg);
  const double k = 0.5 + hash01(key);
  const double a = 0.6 * hash01(key + 17) - 0.3;
  apos = k * (1 + a);
  aneg = k * (1 - a);
}

inline double rhs(i32 global) {
  return 2 * hash01(static_cast<std::uint64_t>(global) * 7919ULL) - 1;
}

// The system of one process: a context holding its part of the box (c.run decides which),
// the arrays the system views, every local cell and face in the current phase lists.
struct System {
  hc::HcContext c;
  std::vector<double> Ap, Rp, apos, aneg, x;
  std::vector<i32> global;  // global number of each local cell (element c - IpCVF)
  hc::TPhiInfo stat;

  explicit System(const hc::NtRun* run = nullptr, hc::MgUnstructSpec sp = spec(),
                  bool fixedAtZero = false)
      : System(
            run, [sp](hc::HcContext& c) { hc::mgUnstructBox(c, sp); }, fixedAtZero) {}

  // The system on the grid that load(c) gives the context (c.run set, the test catalogue read):
  // a compiled case's grid read by uskLoadGrid, say.
  template <class Load>
  requires std::invocable<Load&, hc::HcContext&> System(const hc::NtRun* run, Load load,
                                                        bool fixedAtZero = false) {
    hctest::setup(c);
    if (run != nullptr) c.run = *run;
    c.cas.IsUnstructured = true;
    load(c);
    hc::UskGrid& g = c.ugrid.grid;
    const std::size_t n = static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1);
    Ap.assign(n, 0.0);
    Rp.assign(n, 0.0);
    x.assign(n, 0.0);
    global.assign(n, 0);
    apos.assign(static_cast<std::size_t>(g.IFXYZ_P), 0.0);
    aneg = apos;
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) global[idx(cell)] = hc::mgGlobalCell(g, cell);
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const std::size_t fi = static_cast<std::size_t>(f - 1);
      const i32 P = g.posCell(f), N = g.negCell(f);
      faceCoefs(global[idx(P)], global[idx(N)], apos[fi], aneg[fi]);
      Ap[idx(P)] += apos[fi];
      Ap[idx(N)] += aneg[fi];
    }
    for (i32 b = 1; b <= g.IFBS_L; ++b) Ap[idx(g.facebs(b).Cell)] += 0.5;
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
      const std::size_t i = idx(cell);
      Ap[i] += 0.01;
      Rp[i] = rhs(global[i]);
      double v = 0;
      if (fixedCell(global[i], v)) {
        Ap[i] = 1e40;
        Rp[i] = fixedAtZero ? 0.0 : 1e40 * v;
      }
    }
    view();
    hc::uskSetPhaseCellList(c.ugrid, hc::kUskPhaseSpace);
    hc::uskSetPhaseFaceList(c.ugrid, hc::kUskPhaseSpace);
  }

  std::size_t idx(i32 cell) const { return static_cast<std::size_t>(cell - c.ugrid.grid.IpCVF); }

  // Points the system views of the context at the arrays.
  void view() {
    hc::UskLES& L = c.ules;
    L.clAp = Ap;
    L.clRp = Rp;
    L.fcApos = apos;
    L.fcAneg = aneg;
    L.clFCOR = x;
    L.IsParallel = c.run.IsParallel;
  }

  // The sum of |Rp| over the own free cells, summed over the processes by the caller.
  double refRes() const {
    double s = 0;
    for (i32 cell = c.ugrid.grid.IsCVF; cell <= c.ugrid.grid.IsCVL; ++cell)
      if (Ap[idx(cell)] < 1e39) s += std::abs(Rp[idx(cell)]);
    return s;
  }
};

// The dense direct solution of the whole system (Gaussian elimination with partial pivoting),
// by global cell.
inline std::vector<double> denseSolve(const hc::MgUnstructSpec& sp = spec(),
                                      bool fixedAtZero = false) {
  hc::UskGridService s;
  hc::mgUnstructBox(sp, s);
  const hc::UskGrid& g = s.grid;
  const std::size_t n = static_cast<std::size_t>(g.NoCells);
  std::vector<double> A(n * n, 0.0), b(n, 0.0);
  const auto at = [&](i32 r, i32 col) -> double& {
    return A[static_cast<std::size_t>(r - 1) * n + static_cast<std::size_t>(col - 1)];
  };
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const i32 P = g.posCell(f), N = g.negCell(f);
    double ap = 0, an = 0;
    faceCoefs(P, N, ap, an);
    at(P, P) += ap;
    at(P, N) -= ap;
    at(N, N) += an;
    at(N, P) -= an;
  }
  for (i32 k = 1; k <= g.IFBS_L; ++k) at(g.facebs(k).Cell, g.facebs(k).Cell) += 0.5;
  for (i32 cell = 1; cell <= g.NoCells; ++cell) {
    at(cell, cell) += 0.01;
    b[static_cast<std::size_t>(cell - 1)] = rhs(cell);
    double v = 0;
    if (fixedCell(cell, v)) {
      for (i32 col = 1; col <= g.NoCells; ++col) at(cell, col) = col == cell ? 1.0 : 0.0;
      b[static_cast<std::size_t>(cell - 1)] = fixedAtZero ? 0.0 : (1e40 * v) / 1e40;
    }
  }
  return lestest::gaussSolve(std::move(A), std::move(b));
}

// Largest difference between the own cells' correction and the oracle, relative to the
// oracle's largest magnitude (NaN sticks); this process only.
inline double relError(const System& S, const std::vector<double>& oracle) {
  double diff = 0, big = 0;
  for (double v : oracle) big = std::max(big, std::abs(v));
  const hc::UskGrid& g = S.c.ugrid.grid;
  for (i32 cell = g.IsCVF; cell <= g.IsCVL; ++cell) {
    const double d =
        std::abs(S.x[S.idx(cell)] - oracle[static_cast<std::size_t>(S.global[S.idx(cell)] - 1)]);
    if (!(d <= diff)) diff = d;
  }
  return diff / big;
}

// The stop test of the solve sequence for a variable of MaxIter: never with MaxIter < 0, else
// when the residual sum falls below eps times the reference; each call's arguments in log.
struct Stop {
  std::vector<std::array<double, 3>> log;
};
inline hc::LesCurrent current(i32 MaxIter, double eps, double ref, hc::TPhiInfo* stat,
                              Stop* st = nullptr) {
  hc::LesCurrent c;
  c.acGetPHIMaxIter = [MaxIter] { return MaxIter < 0 ? -MaxIter : MaxIter; };
  c.acLESConverged = [MaxIter, e = eps * ref, st](double maxRes, double sumRes, double maxCor) {
    if (st) st->log.push_back({maxRes, sumRes, maxCor});
    return MaxIter >= 0 && e > sumRes;
  };
  c.CurPHI = stat;
  return c;
}

}  // namespace uskpoisson
