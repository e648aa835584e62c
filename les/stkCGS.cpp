#include "les/stkCGS.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "les/stkStencil.h"

namespace hc {

using stk::Idx;
using stk::Row;
using stk::Stencil;

std::string_view stkCGSAlloc(StkCGS& c, const StkLES& L) {
  return stk::allocHeld(
      L, {{"cgsD", &c.cgsD}, {"cgsZK", &c.cgsZK}, {"cgsPK", &c.cgsPK}, {"cgsRES", &c.cgsRES}});
}

void stkCGSFree(StkCGS& c) {
  stk::release({&c.cgsRES, &c.cgsPK, &c.cgsZK, &c.cgsD});
}

void stkCGSSolve(StkCGS& C, StkLES& L, const LesCurrent& cur) {
  // The product wraps around cyclic directions; the factor and its sweeps use only the
  // couplings inside the solve range.
  const Stencil st = stk::stencil(L, false, true);
  const std::int32_t n = cur.acGetPHIMaxIter();
  double* D = stk::data(C.cgsD);
  double* zk = stk::data(C.cgsZK);
  double* pk = stk::data(C.cgsPK);
  double* res = stk::data(C.cgsRES);
  double* x = stk::data(L.FCOR);
  const double* ap = st.Ap;
  const auto [onX, onY, onZ] = st.on;
  const auto [aw, as, al] = st.lowC;
  const Idx sy = st.stride[1], sz = st.stride[2];
  const auto [fx, fy, fz] = st.first;
  const auto [lx, ly, lz] = st.last;

  // Whether a row has the terms toward S and L inside the range.
  const auto inRange = [&](const Row& r) { return std::pair{onY && r.iy > fy, onZ && r.iz > fz}; };
  // One pass over the range: the residual starts as Rp, the search direction as 0, and the
  // reciprocal pivots of the factor form in ascending order from the in-range couplings
  // toward W, S, L; after each row, whether the system is symmetric.
  stk::SymmetryCheck check{st};
  stk::forEachRow(st, [&](const Row& r) {
    const auto [hs, hl] = inRange(r);
    for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
      res[p] = st.Rp[p];
      pk[p] = 0;
      double d = ap[p];
      if (onX && p > r.p0) d -= aw[p] * aw[p] * D[p - 1];
      if (hs) d -= as[p] * as[p] * D[p - sy];
      if (hl) d -= al[p] * al[p] * D[p - sz];
      D[p] = 1 / d;
    }
    check.row(r);
  });
  const bool symmetric = check.symmetric();

  // The forward sweep of the preconditioner at CV p of row r: zk = (v + Aw·zk(W) + As·zk(S) +
  // Al·zk(L))·D over the in-range neighbours, v the residual at p; hs and hl: the row has the
  // terms toward S and L.
  const auto forward = [&](const Row& r, bool hs, bool hl, Idx p, double v) {
    if (onX && p > r.p0) v += aw[p] * zk[p - 1];
    if (hs) v += as[p] * zk[p - sy];
    if (hl) v += al[p] * zk[p - sz];
    zk[p] = v * D[p];
  };
  if (n >= 1)
    stk::forEachRow(st, [&](const Row& r) {
      const auto [hs, hl] = inRange(r);
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) forward(r, hs, hl, p, res[p]);
    });

  double sPrev = kCGSStart;
  for (std::int32_t k = 1; k <= n; ++k) {
    // The backward sweep, each forward value first divided by its pivot plus 1e-40; the inner
    // product of the preconditioned residual with the residual.
    double s = 0;
    for (std::int32_t iz = lz; iz >= fz; --iz)
      for (std::int32_t iy = ly; iy >= fy; --iy) {
        const Row r = rowAt(st, iy, iz);
        const stk::Upper up = stk::upper(st, r, symmetric);
        const bool no = onY && iy < ly, h = onZ && iz < lz;
        const Idx pl = r.p0 + (lx - fx);
        for (Idx p = pl; p >= r.p0; --p) {
          double v = zk[p] / (D[p] + 1e-40);
          if (onX && p < pl) v += up.e[p] * zk[p + 1];
          if (no) v += up.n[p] * zk[p + sy];
          if (h) v += up.h[p] * zk[p + sz];
          zk[p] = v * D[p];
          s += zk[p] * res[p];
        }
      }
    const double beta = s / (sPrev + 1e-40);
    stk::forEachRow(st, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) pk[p] = zk[p] + beta * pk[p];
    });
    double t = 0;
    stk::forEachRow(st, [&](const Row& r) {
      stk::rowStencil<true>(
          st, r, stk::upper(st, r, symmetric), pk, [&](Idx p) { return ap[p] * pk[p]; },
          [&](Idx p, double acc) {
            zk[p] = acc;
            t += pk[p] * acc;
          });
    });
    const double alpha = s / (t + 1e-40);
    // The update, and with another iteration to come the next forward sweep CV by CV behind
    // it: the update at p reads the product at p before the sweep overwrites it.
    double maxCor = 0, sumRes = 0, maxRes = 0;
    const auto update = [&]<bool More>() {
      stk::forEachRow(st, [&](const Row& r) {
        const auto [hs, hl] = inRange(r);
        for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
          x[p] += alpha * pk[p];
          const double rn = res[p] - alpha * zk[p];
          res[p] = rn;
          maxCor = std::max(maxCor, std::abs(x[p]));
          const double m = std::abs(rn);
          sumRes += m;
          maxRes = std::max(maxRes, m);
          if constexpr (More) forward(r, hs, hl, p, rn);
        }
      });
    };
    if (k < n)
      update.template operator()<true>();
    else
      update.template operator()<false>();
    if (cur.acLESConverged(maxRes, sumRes, maxCor)) break;
    sPrev = s;
  }
}

}  // namespace hc
