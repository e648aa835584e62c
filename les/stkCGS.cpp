#include "les/stkCGS.h"

#include <algorithm>
#include <cmath>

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
  const auto [ae, an, ah] = st.highC;
  const Idx sy = st.stride[1], sz = st.stride[2];
  const auto [fx, fy, fz] = st.first;
  const auto [lx, ly, lz] = st.last;

  stk::forEachRow(st, [&](const Row& r) {
    for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
      res[p] = st.Rp[p];
      pk[p] = 0;
      zk[p] = 0;
      D[p] = 0;
    }
  });
  // Visits the CVs of the range in ascending order (Z outermost, X innermost) with the flags
  // of the in-range neighbours W, S, L.
  const auto ascending = [&](auto f) {
    for (std::int32_t iz = fz; iz <= lz; ++iz)
      for (std::int32_t iy = fy; iy <= ly; ++iy) {
        const bool s = onY && iy > fy, l = onZ && iz > fz;
        const Idx p0 = st.at(fx, iy, iz);
        for (Idx p = p0; p <= p0 + (lx - fx); ++p) f(p, onX && p > p0, s, l);
      }
  };
  ascending([&](Idx p, bool w, bool s, bool l) {
    double d = ap[p];
    if (w) d -= aw[p] * aw[p] * D[p - 1];
    if (s) d -= as[p] * as[p] * D[p - sy];
    if (l) d -= al[p] * al[p] * D[p - sz];
    D[p] = 1 / d;
  });

  double sPrev = kCGSStart;
  for (std::int32_t k = 1; k <= n; ++k) {
    ascending([&](Idx p, bool w, bool s, bool l) {
      double v = res[p];
      if (w) v += aw[p] * zk[p - 1];
      if (s) v += as[p] * zk[p - sy];
      if (l) v += al[p] * zk[p - sz];
      zk[p] = v * D[p];
    });
    stk::forEachRow(st, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) zk[p] = zk[p] / (D[p] + 1e-40);
    });
    double s = 0;
    for (std::int32_t iz = lz; iz >= fz; --iz)
      for (std::int32_t iy = ly; iy >= fy; --iy) {
        const bool no = onY && iy < ly, h = onZ && iz < lz;
        const Idx pl = st.at(lx, iy, iz);
        for (Idx p = pl; p >= pl - (lx - fx); --p) {
          double v = zk[p];
          if (onX && p < pl) v += ae[p] * zk[p + 1];
          if (no) v += an[p] * zk[p + sy];
          if (h) v += ah[p] * zk[p + sz];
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
          st, r, pk, [&](Idx p) { return ap[p] * pk[p]; },
          [&](Idx p, double acc) {
            zk[p] = acc;
            t += pk[p] * acc;
          });
    });
    const double alpha = s / (t + 1e-40);
    double maxCor = 0, sumRes = 0, maxRes = 0;
    stk::forEachRow(st, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
        x[p] += alpha * pk[p];
        res[p] -= alpha * zk[p];
        maxCor = std::max(maxCor, std::abs(x[p]));
        const double m = std::abs(res[p]);
        sumRes += m;
        maxRes = std::max(maxRes, m);
      }
    });
    if (cur.acLESConverged(maxRes, sumRes, maxCor)) break;
    sPrev = s;
  }
}

}  // namespace hc
