#include "les/stkKIVA.h"

#include <cmath>

#include "les/kivaLoop.h"
#include "les/stkStencil.h"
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
  const auto exchangeFCOR = [&] { stkReal8Exchange(*L.split, stkView(L.FCOR), false); };

  const std::int32_t n = cur.acGetPHIMaxIter();
  {
    kiva::Phase ph(prof, 0, "stkZeroFCOR");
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
    kiva::Phase ph(prof, 0, "stkKivRES");
    s0 = residual(st, x, b);
  }
  {
    kiva::Phase ph(prof, 0, "stkZeroArray");
    stk::zeroRange(st, stk::data(k.KIV_PK));
    stk::zeroRange(st, stk::data(k.KIV_Q));
    stk::zeroRange(st, stk::data(k.KIV_QB));
  }
  static constexpr kiva::Labels kLabels{.precondB = "",
                                        .trial = "",
                                        .exchange = "stkReal8Exchange",
                                        .trialRes = "stkKivRES-2",
                                        .lambdaLocal = "",
                                        .lambdaSum = "mpSUMN_8",
                                        .precondQ = ""};
  const kiva::Vectors v{x,
                        b,
                        stk::data(k.KIV_FB),
                        stk::data(k.KIV_Q),
                        stk::data(k.KIV_QB),
                        stk::data(k.KIV_PK),
                        stk::data(k.KIV_RK)};
  // Over the free CVs of the solve range.
  const auto forFree = [&](auto f) {
    stk::forEachRow(st, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p)
        if (!stk::fixedCV(st.Ap[p])) f(p);
    });
  };
  kiva::iterate(
      cur, L.IsParallel, n, s0, 1e-40, kLabels, v, forFree,
      [&](bool second) {
        if (second)
          precond(k, L, st, NoJacobi, v.q, k.KIV_QB);
        else
          precond(k, L, st, NoJacobi, v.b, k.KIV_FB);
      },
      [&] { residual(st, x, b); }, exchangeFCOR);
}

}  // namespace hc
