#include "les/stkKIVA.h"

#include <cmath>

#include "les/stkStencil.h"
#include "parall/mpReduce.h"
#include "parall/stkExchange.h"

namespace hc {

using stk::Idx;
using stk::Row;
using stk::Stencil;

std::string_view stkKIVAAlloc(StkKIVA& k, const StkLES& L) {
  return stk::allocHeld(L, {{"KIV_B", &k.KIV_B},
                            {"KIV_FB", &k.KIV_FB},
                            {"KIV_Q", &k.KIV_Q},
                            {"KIV_QB", &k.KIV_QB},
                            {"KIV_PK", &k.KIV_PK},
                            {"KIV_RK", &k.KIV_RK},
                            {"KIV_WRK", &k.KIV_WRK}});
}

void stkKIVAFree(StkKIVA& k) {
  stk::release({&k.KIV_B, &k.KIV_FB, &k.KIV_Q, &k.KIV_QB, &k.KIV_PK, &k.KIV_RK, &k.KIV_WRK});
}

namespace {

// Start and stop of a profiled phase.
struct Phase {
  const LesProfiler& prof;
  std::int32_t sel;
  std::string_view label;
  Phase(const LesProfiler& p, std::int32_t s, std::string_view l) : prof(p), sel(s), label(l) {
    if (prof.start) prof.start(sel, label);
  }
  ~Phase() {
    if (prof.stop) prof.stop(sel, label);
  }
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;
};

double residual(const Stencil& st, const double* x, double* b) {
  double s = 0;
  stk::forEachRow(st, [&](const Row& r) {
    stk::rowStencil<false>(
        st, r, x, [&](Idx p) { return st.Rp[p] - st.Ap[p] * x[p]; },
        [&](Idx p, double res) {
          const bool fixed = stk::fixedCV(st.Ap[p]);
          b[p] = fixed ? 0.0 : res;
          s += fixed ? 0.0 : std::abs(res);
        });
  });
  return s;
}

// The property CVs, where the Jacobi sweeps clear and copy KIV_WRK (halo values included).
template <class F>
void forEachPropertyCV(const StkLES& L, const Stencil& st, F f) {
  for (std::int32_t iz = L.IPF[2]; iz <= L.IPL[2]; ++iz)
    for (std::int32_t iy = L.IPF[1]; iy <= L.IPL[1]; ++iy) {
      const Idx p0 = st.at(L.IPF[0], iy, iz);
      for (Idx p = p0; p <= p0 + (L.IPL[0] - L.IPF[0]); ++p) f(p);
    }
}

void precond(StkKIVA& k, const StkLES& L, const Stencil& st, std::int32_t n, const double* v,
             cf::Array3<double>& wArr) {
  double* w = stk::data(wArr);
  double* wrk = stk::data(k.KIV_WRK);
  if (n == 0) {
    stk::forEachRow(st, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p)
        w[p] = stk::fixedCV(st.Ap[p]) ? 0.0 : v[p] / (st.Ap[p] + 1e-40);
    });
    return;
  }
  forEachPropertyCV(L, st, [&](Idx p) { wrk[p] = 0; });
  for (std::int32_t j = 1; j <= n; ++j) {
    stk::forEachRow(st, [&](const Row& r) {
      stk::rowStencil<false>(
          st, r, wrk, [&](Idx p) { return v[p]; },
          [&](Idx p, double acc) {
            w[p] = stk::fixedCV(st.Ap[p]) ? 0.0 : acc / (st.Ap[p] + 1e-40);
          });
    });
    if (L.IsParallel) stkReal8Exchange(*L.split, stkView(wArr), false);
    if (j < n) forEachPropertyCV(L, st, [&](Idx p) { wrk[p] = w[p]; });
  }
}

}  // namespace

void stkKIVAPrecond(StkKIVA& k, const StkLES& L, std::int32_t n, const cf::Array3<double>& v,
                    cf::Array3<double>& w) {
  precond(k, L, stk::stencil(L, true, true), n, stk::data(v), w);
}

void stkKIVAResidual(StkKIVA& k, const StkLES& L, double& s) {
  s = residual(stk::stencil(L, true, true), stk::data(L.FCOR), stk::data(k.KIV_B));
}

void stkKIVASolve(StkKIVA& k, StkLES& L, const LesCurrent& cur, std::int32_t NoJacobi) {
  const Stencil st = stk::stencil(L, true, true);
  const LesProfiler& prof = cur.prof;
  double* x = stk::data(L.FCOR);
  double* b = stk::data(k.KIV_B);
  double* fb = stk::data(k.KIV_FB);
  double* q = stk::data(k.KIV_Q);
  double* qb = stk::data(k.KIV_QB);
  double* pk = stk::data(k.KIV_PK);
  double* rk = stk::data(k.KIV_RK);
  const auto exchangeFCOR = [&] { stkReal8Exchange(*L.split, stkView(L.FCOR), false); };
  // Over the free CVs of the solve range.
  const auto forFree = [&](auto f) {
    stk::forEachRow(st, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p)
        if (!stk::fixedCV(st.Ap[p])) f(p);
    });
  };

  const std::int32_t n = cur.acGetPHIMaxIter();
  {
    Phase ph(prof, 0, "stkZeroFCOR");
    stk::forEachRow(st, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p)
        if (stk::fixedCV(st.Ap[p])) x[p] = st.Rp[p] / st.Ap[p];
    });
    // A fixed CV beside the sub-domain's edge is a halo CV of the neighbour: its value must
    // be there before the first residual, else that residual is wrong and the recurrences
    // carry the error into every later iteration.
    if (L.IsParallel) exchangeFCOR();
  }
  double s0;
  {
    Phase ph(prof, 0, "stkKivRES");
    s0 = residual(st, x, b);
  }
  {
    Phase ph(prof, 0, "stkZeroArray");
    stk::zeroRange(st, pk);
    stk::zeroRange(st, q);
    stk::zeroRange(st, qb);
  }

  LesStat stat;
  stat.BegRes = s0;
  stat.EndRes = s0;
  for (std::int32_t it = 1; it <= n; ++it) {
    stat.LESIter = it;
    precond(k, L, st, NoJacobi, b, k.KIV_FB);
    forFree([&](Idx p) {
      x[p] += fb[p];
      rk[p] = b[p];
    });
    if (L.IsParallel) {
      Phase ph(prof, it, "stkReal8Exchange");
      exchangeFCOR();
    }
    {
      Phase ph(prof, it, "stkKivRES-2");
      residual(st, x, b);
    }
    double a[2] = {0, 0};
    forFree([&](Idx p) {
      a[0] += (b[p] - rk[p]) * qb[p];
      a[1] += q[p] * qb[p];
    });
    if (L.IsParallel) {
      Phase ph(prof, it, "mpSUMN_8");
      mpSUMN_8(a, 2);
    }
    const double lambda = a[0] / (a[1] + 1e-40);
    forFree([&](Idx p) {
      pk[p] = fb[p] - lambda * pk[p];
      q[p] = (b[p] - rk[p]) - lambda * q[p];
    });
    precond(k, L, st, NoJacobi, q, k.KIV_QB);
    double c[2] = {0, 0};
    forFree([&](Idx p) {
      c[0] += qb[p] * rk[p];
      c[1] += qb[p] * q[p];
    });
    if (L.IsParallel) mpSUMN_8(c, 2);
    if (std::abs(c[1]) < 1e-40) break;
    const double alpha = c[0] / c[1];
    double maxRes = 0, sumRes = 0, maxCor = 0;
    forFree([&](Idx p) {
      x[p] = x[p] - fb[p] - alpha * pk[p];
      b[p] = rk[p] - alpha * q[p];
      const double r = std::abs(b[p]);
      if (r > maxRes) maxRes = r;
      sumRes += r;
      const double xc = std::abs(x[p]);
      if (xc > maxCor) maxCor = xc;
    });
    if (L.IsParallel) {
      mpSUM_8(sumRes);
      mpMAX2_8(maxRes, maxCor);
    }
    stat.EndRes = sumRes;
    if (cur.acLESConverged(maxRes, sumRes, maxCor)) break;
  }
  lesStoreStat(cur, stat);
}

}  // namespace hc
