// Test problems of the structured solvers: a seven-point diffusion (Poisson) system on a block
// of NX x NY x NZ CVs with face conductances between 0.5 and 1.5 drawn from a hash of the face's
// position (so every sub-domain of a split sees the same global system), a source between -1
// and 1 per CV, Dirichlet 0 beyond the block's boundaries (the coupling to a boundary CV stays
// in the diagonal), optional cyclic directions, fixed CVs and a sink on the diagonal; and its
// dense direct solution as the oracle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "les/stkLES.h"
#include "les/tests/gaussSolve.h"
#include "parall/stkSplit.h"

namespace lestest {

using i32 = std::int32_t;
using A3 = std::array<i32, 3>;

struct Problem {
  A3 N{1, 1, 1};
  std::array<bool, 3> cyclic{};
  std::vector<std::pair<A3, double>> fixed;  // fixed CVs and their values
  // The variable's Ppoint: along axis Ppoint (1 X, 2 Y, 3 Z) a non-cyclic direction solves
  // from index 3 on, as a velocity component's faces.
  std::int32_t Ppoint = 0;
  double sink = 0;  // added to every free diagonal
  // When not 0: the coefficients that point from the ends of the range to a boundary CV take
  // this value after the diagonal is formed (the system on the range does not change).
  double outward = 0;
  // Every coefficient toward index + 1 is (1 + skew) times its face's conductance, the one of
  // the next CV toward index - 1 the conductance itself: not 0 makes the system unsymmetric.
  double skew = 0;
  std::uint64_t seed = 1;
};

inline Problem problem(A3 N) {
  Problem p;
  p.N = N;
  return p;
}

inline double hash01(std::uint64_t a) {
  a += 0x9e3779b97f4a7c15ULL;
  a = (a ^ (a >> 30)) * 0xbf58476d1ce4e5b9ULL;
  a = (a ^ (a >> 27)) * 0x94d049bb133111ebULL;
  a ^= a >> 31;
  return static_cast<double>(a >> 11) * 0x1.0p-53;
}

inline double unit(const Problem& P, std::uint64_t kind, A3 at) {
  return hash01(P.seed * 1000003ULL + kind * 7919ULL +
                static_cast<std::uint64_t>(at[0] + 1000 * (at[1] + 1000 * at[2])));
}

// Conductance of the face between CV i and CV i + 1 along d (i = at[d]).
inline double conductance(const Problem& P, int d, A3 at) {
  return 0.5 + unit(P, static_cast<std::uint64_t>(d + 1), at);
}

// The coefficients of CV at toward index - 1 and + 1 along d; a cyclic direction joins its last
// calculated CV to the first through one face.
inline std::pair<double, double> coefs(const Problem& P, int d, A3 at) {
  if (P.N[d] == 1) return {0, 0};
  A3 low = at;
  low[d] = P.cyclic[d] && at[d] == 2 ? P.N[d] - 1 : at[d] - 1;
  return {conductance(P, d, low), conductance(P, d, at)};
}

inline const double* fixedValue(const Problem& P, A3 at) {
  for (const auto& [cv, v] : P.fixed)
    if (cv == at) return &v;
  return nullptr;
}

// Solve range of a direction: 2..N-1 (3..N-1 along a non-cyclic Ppoint axis), or 1..1.
inline i32 firstIdx(const Problem& P, int d) {
  if (P.N[d] == 1) return 1;
  return P.Ppoint == d + 1 && !P.cyclic[d] ? 3 : 2;
}
inline i32 lastIdx(const Problem& P, int d) {
  return P.N[d] == 1 ? 1 : P.N[d] - 1;
}

// Fills the set over the held CVs of L.
inline void fill(const Problem& P, const hc::StkLES& L, hc::StkCoefSet& s) {
  for (i32 iz = L.IDF[2]; iz <= L.IDL[2]; ++iz)
    for (i32 iy = L.IDF[1]; iy <= L.IDL[1]; ++iy)
      for (i32 ix = L.IDF[0]; ix <= L.IDL[0]; ++ix) {
        const A3 at{ix, iy, iz};
        std::array<double*, 3> lo{&s.Aw(ix, iy, iz), &s.As(ix, iy, iz), &s.Al(ix, iy, iz)};
        std::array<double*, 3> hi{&s.Ae(ix, iy, iz), &s.An(ix, iy, iz), &s.Ah(ix, iy, iz)};
        double ap = P.sink;
        for (int d = 0; d < 3; ++d) {
          const auto [l, c] = coefs(P, d, at);
          const double h = c * (1 + P.skew);
          *lo[d] = l;
          *hi[d] = h;
          ap += l + h;
          if (P.outward != 0 && P.N[d] > 1 && !P.cyclic[d]) {
            if (at[d] == firstIdx(P, d)) *lo[d] = P.outward;
            if (at[d] == lastIdx(P, d)) *hi[d] = P.outward;
          }
        }
        s.Ap(ix, iy, iz) = ap;
        s.Rp(ix, iy, iz) = 2 * unit(P, 9, at) - 1;
        if (const double* v = fixedValue(P, at)) {
          s.Ap(ix, iy, iz) = 1e40;
          s.Rp(ix, iy, iz) = 1e40 * *v;
        }
      }
}

// Calls f(ix, iy, iz) for every CV of the block's solve range, Z outermost.
template <class F>
void forRange(const Problem& P, F f) {
  for (i32 iz = firstIdx(P, 2); iz <= lastIdx(P, 2); ++iz)
    for (i32 iy = firstIdx(P, 1); iy <= lastIdx(P, 1); ++iy)
      for (i32 ix = firstIdx(P, 0); ix <= lastIdx(P, 0); ++ix) f(ix, iy, iz);
}

// Sum of |Rp| over the free CVs of the solve range: the reference of the stop tests.
inline double refRes(const Problem& P) {
  double s = 0;
  forRange(P, [&](i32 ix, i32 iy, i32 iz) {
    if (!fixedValue(P, {ix, iy, iz})) s += std::abs(2 * unit(P, 9, {ix, iy, iz}) - 1);
  });
  return s;
}

// Values over the block's solve range, X fastest.
struct BlockField {
  A3 first{}, count{};
  std::vector<double> v;
  explicit BlockField(const Problem& P) {
    for (int d = 0; d < 3; ++d) {
      first[d] = firstIdx(P, d);
      count[d] = lastIdx(P, d) - first[d] + 1;
    }
    v.assign(static_cast<std::size_t>(count[0] * count[1] * count[2]), 0.0);
  }
  std::size_t index(i32 ix, i32 iy, i32 iz) const {
    return static_cast<std::size_t>((ix - first[0]) +
                                    count[0] * ((iy - first[1]) + count[1] * (iz - first[2])));
  }
  double& operator()(i32 ix, i32 iy, i32 iz) { return v[index(ix, iy, iz)]; }
  double operator()(i32 ix, i32 iy, i32 iz) const { return v[index(ix, iy, iz)]; }
};

// The dense direct solution of the system on the solve range (Gaussian elimination with
// partial pivoting).
inline BlockField denseSolve(const Problem& P) {
  BlockField x(P);
  const std::size_t n = x.v.size();
  std::vector<double> A(n * n, 0.0), b(n, 0.0);
  hc::StkLES L;
  L.IDF = {1, 1, 1};
  L.IDL = P.N;
  hc::StkCoefSet s;
  hc::stkAllocCoefSet(s, L);
  fill(P, L, s);
  forRange(P, [&](i32 ix, i32 iy, i32 iz) {
    const A3 at{ix, iy, iz};
    const std::size_t r = x.index(ix, iy, iz);
    A[r * n + r] += s.Ap(ix, iy, iz);
    b[r] = s.Rp(ix, iy, iz);
    const std::array<double, 3> lo{s.Aw(ix, iy, iz), s.As(ix, iy, iz), s.Al(ix, iy, iz)};
    const std::array<double, 3> hi{s.Ae(ix, iy, iz), s.An(ix, iy, iz), s.Ah(ix, iy, iz)};
    for (int d = 0; d < 3; ++d) {
      if (P.N[d] == 1) continue;
      const i32 f = firstIdx(P, d), l = lastIdx(P, d);
      A3 w = at, e = at;
      w[d] = at[d] > f ? at[d] - 1 : P.cyclic[d] ? l : 0;
      e[d] = at[d] < l ? at[d] + 1 : P.cyclic[d] ? f : 0;
      if (w[d] != 0) A[r * n + x.index(w[0], w[1], w[2])] -= lo[d];
      if (e[d] != 0) A[r * n + x.index(e[0], e[1], e[2])] -= hi[d];
    }
  });
  x.v = gaussSolve(std::move(A), std::move(b));
  return x;
}

// The ranges of a serial run (one process holding the whole block).
inline hc::StkSplit serialSplit(const Problem& P) {
  hc::StkSplit s;
  for (int d = 0; d < 3; ++d)
    s.range(d) = hc::stkSplitRange(P.N[d], 1, 0, P.cyclic[d], false, false);
  return s;
}

// A system with its coefficient set, filled from a problem.
struct System {
  hc::StkSplit split;
  hc::StkLES L;
  hc::StkCoefSet set;
};

// Sets up the system over the split's sub-domain (for a parallel run, the caller sets
// L.IsParallel and L.split afterwards) and fills it.
inline void setup(System& S, const Problem& P, const hc::StkSplit& split) {
  S.split = split;
  hc::stkLESSetBlock(S.L, S.split, P.N, P.cyclic);
  hc::stkLESSetSolveRange(S.L, S.split, P.Ppoint);
  hc::stkAllocCoefSet(S.set, S.L);
  hc::stkViewCoefSet(S.L, S.set);
  fill(P, S.L, S.set);
}

// A system of constant coefficients on the block N: every held CV gets these Ap, Aw, Ae, As,
// An, Al, Ah, and Rp = rp(ix, iy, iz).
template <class F>
void constantSystem(System& S, A3 N, std::array<double, 7> c, F rp) {
  const Problem P = problem(N);
  S.split = serialSplit(P);
  hc::stkLESSetBlock(S.L, S.split, P.N, P.cyclic);
  hc::stkAllocCoefSet(S.set, S.L);
  hc::stkViewCoefSet(S.L, S.set);
  hc::StkCoefSet& s = S.set;
  for (i32 iz = 1; iz <= N[2]; ++iz)
    for (i32 iy = 1; iy <= N[1]; ++iy)
      for (i32 ix = 1; ix <= N[0]; ++ix) {
        s.Ap(ix, iy, iz) = c[0];
        s.Aw(ix, iy, iz) = c[1];
        s.Ae(ix, iy, iz) = c[2];
        s.As(ix, iy, iz) = c[3];
        s.An(ix, iy, iz) = c[4];
        s.Al(ix, iy, iz) = c[5];
        s.Ah(ix, iy, iz) = c[6];
        s.Rp(ix, iy, iz) = rp(ix, iy, iz);
      }
}

// The hand-checked fixture of the strongly implicit procedures and P.CGS: 3 x 2 x 1 CVs
// (NX 5, NY 4, NZ 1) with Ap 8, Aw 1, Ae 2, As 0.5, An 1.5 and Rp 1..6 numbered X fastest
// from CV (2, 2).
inline void fixture3x2(System& S) {
  constantSystem(S, {5, 4, 1}, {8, 1, 2, 0.5, 1.5, 0, 0},
                 [](i32 ix, i32 iy, i32) { return ix + 3.0 * (iy - 2) - 1; });
}

// A variable's record whose statistics read -1, as none of the solvers writes them.
inline hc::LesPhi untouchedPhi() {
  hc::LesPhi phi;
  phi.LESIter = -1;
  phi.BegRes = phi.EndRes = -1;
  return phi;
}

// The stop test of the solve sequence for a variable of MaxIter: never with MaxIter < 0, else
// when the residual sum falls below eps times the reference.
inline hc::LesCurrent current(i32 MaxIter, double eps, double ref, hc::LesPhi* stat = nullptr) {
  hc::LesCurrent c;
  c.acGetPHIMaxIter = [MaxIter] { return MaxIter < 0 ? -MaxIter : MaxIter; };
  c.acLESConverged = [MaxIter, e = eps * ref](double, double sumRes, double) {
    return MaxIter >= 0 && e > sumRes;
  };
  c.CurPHI = stat;
  return c;
}

// The arguments (maxRes, sumRes, maxCor) of every call of the stop test, which never stops.
using StopLog = std::vector<std::array<double, 3>>;
inline hc::LesCurrent recording(i32 MaxIter, StopLog& log, hc::LesPhi* stat = nullptr) {
  hc::LesCurrent c = current(MaxIter, 0, 0, stat);
  c.acLESConverged = [&log](double maxRes, double sumRes, double maxCor) {
    log.push_back({maxRes, sumRes, maxCor});
    return false;
  };
  return c;
}

// Calls f(ix, iy, iz) for every CV of the solve range of L.
template <class F>
void forRange(const hc::StkLES& L, F f) {
  for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
    for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy)
      for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) f(ix, iy, iz);
}

// Largest difference between the correction over the solve range of L and the oracle,
// relative to the oracle's largest magnitude; NaN when the correction holds a NaN.
inline double relError(const hc::StkLES& L, const BlockField& oracle) {
  double diff = 0, big = 0;
  for (double v : oracle.v) big = std::max(big, std::abs(v));
  forRange(L, [&](i32 ix, i32 iy, i32 iz) {
    const double d = std::abs(L.FCOR(ix, iy, iz) - oracle(ix, iy, iz));
    if (!(d <= diff)) diff = d;  // a NaN sticks, so it fails every bound
  });
  return diff / big;
}

}  // namespace lestest
