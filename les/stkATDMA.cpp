/*
 * Relaxes a structured system by solving it one grid line at a time. For a line, the coefficients
 * and a right-hand side holding the cross-line neighbours are copied into the shared line arrays,
 * solved directly, and written straight back to FCOR, so the next line already uses the new
 * values. One pass covers the active directions in X, Y, Z order, after which the residual is
 * recomputed and tested. The line arrays must be allocated before a solve and carry nothing from
 * one line to the next.
 */
#include "les/stkATDMA.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>

#include "les/stkStencil.h"

namespace hc {

using stk::Idx;
using stk::Nb;
using stk::Stencil;

namespace {

std::array<cf::Array1<double>*, 10> lineArrays(StkATDMA& a) {
  return {&a.cap,   &a.capos, &a.caneg,  &a.crp, &a.cfcor,
          &a.calfa, &a.cbeta, &a.cgamma, &a.cqq, &a.cpp};
}

// Fills, solves and copies back every line along direction d, taking the larger of the other
// two directions as the outer loop; maxCor takes the largest magnitude of the line solutions.
void sweepLines(StkATDMA& A, const StkLES& L, const Stencil& st, int d, double* x, double& maxCor) {
  const int o1 = d == 0 ? 1 : 0;
  const int o2 = d == 2 ? 1 : 2;
  const double* lowD = st.lowC[d];
  const double* highD = st.highC[d];
  const std::int32_t a = st.first[d], e = st.last[d];
  // An empty range must stop here, because stkATDMALine reads and writes index a unconditionally.
  if (a > e) return;
  std::array<std::int32_t, 3> at{};
  at[d] = a;
  for (std::int32_t i2 = st.first[o2]; i2 <= st.last[o2]; ++i2)
    for (std::int32_t i1 = st.first[o1]; i1 <= st.last[o1]; ++i1) {
      at[o1] = i1;
      at[o2] = i2;
      const Idx base = st.at(at[0], at[1], at[2]);
      const Nb lo1 = st.lowAt(o1, i1), hi1 = st.highAt(o1, i1);
      const Nb lo2 = st.lowAt(o2, i2), hi2 = st.highAt(o2, i2);
      for (std::int32_t i = a; i <= e; ++i) {
        const Idx p = base + (i - a) * st.stride[d];
        A.cap(i) = st.Ap[p];
        A.caneg(i) = lowD[p];
        A.capos(i) = highD[p];
        A.cfcor(i) = x[p];
        double r = st.Rp[p];
        if (lo1.has) r += st.lowC[o1][p] * x[p + lo1.off];
        if (hi1.has) r += st.highC[o1][p] * x[p + hi1.off];
        if (lo2.has) r += st.lowC[o2][p] * x[p + lo2.off];
        if (hi2.has) r += st.highC[o2][p] * x[p + hi2.off];
        A.crp(i) = r;
      }
      stkATDMALine(A, a, e, L.IsCycleBC[d]);
      for (std::int32_t i = a; i <= e; ++i) {
        x[base + (i - a) * st.stride[d]] = A.cfcor(i);
        maxCor = std::max(maxCor, std::abs(A.cfcor(i)));
      }
    }
}

}  // namespace

std::string_view stkATDMAAlloc(StkATDMA& a, const StkLES& L) {
  // One set of arrays serves lines of every direction, so the longest decides: a 40 x 20 x 10
  // block gets indices 1 to 41.
  const std::int32_t n = std::max({L.N[0], L.N[1], L.N[2]}) + 1;
  try {
    for (cf::Array1<double>* arr : lineArrays(a)) *arr = cf::Array1<double>(cf::Range{1, n}, 0.0);
  } catch (const std::bad_alloc&) {
    return "ATDMA arrays";
  } catch (const std::length_error&) {
    return "ATDMA arrays";
  }
  return {};
}

void stkATDMAFree(StkATDMA& a) {
  for (cf::Array1<double>* arr : lineArrays(a)) arr->release();
}

void stkATDMALine(StkATDMA& A, std::int32_t a, std::int32_t e, bool cyclic, double eps) {
  // The general cyclic path starts its back-substitution at e - 1, which for a single point would
  // lie before the line.
  if (cyclic && a == e) {
    A.cfcor(a) = A.crp(a) / (A.cap(a) - A.capos(a) - A.caneg(a) + eps);
    return;
  }
  const double c = A.cap(a) + eps;
  A.calfa(a) = A.capos(a) / c;
  A.cbeta(a) = A.crp(a) / c;
  // On a cyclic line the elimination keeps x(i) = calfa(i)·x(i+1) + cgamma(i)·x(e) + cbeta(i);
  // cgamma starts here because the point before a is e.
  if (cyclic) A.cgamma(a) = A.caneg(a) / c;
  for (std::int32_t i = a + 1; i <= e; ++i) {
    const double w = A.cap(i) - A.calfa(i - 1) * A.caneg(i) + eps;
    // Zero factors give this point the solution 0 and also cut the next row's link to it, instead
    // of dividing by a vanishing pivot.
    if (std::abs(w) <= eps) {
      A.calfa(i) = 0;
      A.cbeta(i) = 0;
      if (cyclic) A.cgamma(i) = 0;
      continue;
    }
    A.calfa(i) = !cyclic && i == e ? 0.0 : A.capos(i) / w;
    A.cbeta(i) = (A.caneg(i) * A.cbeta(i - 1) + A.crp(i)) / w;
    if (cyclic) A.cgamma(i) = A.caneg(i) * A.cgamma(i - 1) / w;
  }
  if (!cyclic) {
    A.cfcor(e) = A.cbeta(e);
    for (std::int32_t i = e - 1; i >= a; --i) A.cfcor(i) = A.calfa(i) * A.cfcor(i + 1) + A.cbeta(i);
    return;
  }
  // Rewrites the line as x(i) = cqq(i)·x(e) + cpp(i). At e - 1 the next point is e itself, so both
  // factors of x(e) add up.
  A.cpp(e - 1) = A.cbeta(e - 1);
  A.cqq(e - 1) = A.calfa(e - 1) + A.cgamma(e - 1);
  for (std::int32_t i = e - 2; i >= a; --i) {
    A.cpp(i) = A.calfa(i) * A.cpp(i + 1) + A.cbeta(i);
    A.cqq(i) = A.calfa(i) * A.cqq(i + 1) + A.cgamma(i);
  }
  // Row e closes the ring through x(a). Two points with cap 4, both neighbours 1 and crp 2 give
  // cpp(a) = cqq(a) = 0.5, then x(e) = 0.8 / 0.8 = 1 and x(a) = 1.
  A.cfcor(e) =
      (A.cpp(a) * A.calfa(e) + A.cbeta(e)) / (1 - A.cqq(a) * A.calfa(e) - A.cgamma(e) + eps);
  for (std::int32_t i = e - 1; i >= a; --i) A.cfcor(i) = A.cqq(i) * A.cfcor(e) + A.cpp(i);
}

void stkATDMASolve(StkATDMA& A, StkLES& L, const LesCurrent& cur) {
  const Stencil st = stk::stencil(L, false, true);
  double* x = stk::data(L.FCOR);
  const std::int32_t n = cur.acGetPHIMaxIter();
  LesStat stat;
  double maxRes = 0;
  stkCalcResidual(L, stat.BegRes, maxRes);
  stat.EndRes = stat.BegRes;
  for (std::int32_t k = 1; k <= n; ++k) {
    stat.LESIter = k;
    // Restarts in each pass, so the convergence test sees the largest value from this pass's
    // sweeps only.
    double maxCor = 0;
    for (int d = 0; d < 3; ++d)
      if (st.on[d]) sweepLines(A, L, st, d, x, maxCor);
    stkCalcResidual(L, stat.EndRes, maxRes);
    if (cur.acLESConverged(maxRes, stat.EndRes, maxCor)) break;
  }
  if (cur.CurPHI) stkStoreLesStat(*cur.CurPHI, stat);
}

}  // namespace hc
