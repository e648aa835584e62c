#include "les/stkKIVA.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "les/kivaLoop.h"
#include "les/stkStencil.h"
#include "parall/stkExchange.h"

namespace hc {

using stk::Idx;
using stk::Row;
using stk::Stencil;
using stk::Upper;
using stk::upper;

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

// ---- row kernels of the fused iteration ------------------------------------------------------
//
// Each pass walks the rows itself and keeps its sums in local variables, so they stay in
// registers; the terms a row has along Y and Z are template arguments, so the loop over the
// row carries no test of them.

// f.template operator()<S, N, L, H>() for the terms toward S, N, L and H the row has.
template <bool... B, class F>
decltype(auto) withTerms(const Row& r, F& f) {
  if constexpr (sizeof...(B) == 4) {
    return f.template operator()<B...>();
  } else {
    constexpr std::size_t i = sizeof...(B);
    const bool has = i == 0 ? r.s.has : i == 1 ? r.nn.has : i == 2 ? r.l.has : r.h.has;
    if (has) return withTerms<B..., true>(r, f);
    return withTerms<B..., false>(r, f);
  }
}

// acc plus the terms toward S, N, L, H of CV p, one after the other in that order.
template <bool S, bool N, bool L, bool H>
[[gnu::always_inline]] inline double across(const Stencil& st, const Row& r, const Upper& up,
                                            const double* v, Idx p, double acc) {
  if constexpr (S) acc = acc + st.lowC[1][p] * v[p + r.s.off];
  if constexpr (N) acc = acc + up.n[p] * v[p + r.nn.off];
  if constexpr (L) acc = acc + st.lowC[2][p] * v[p + r.l.off];
  if constexpr (H) acc = acc + up.h[p] * v[p + r.h.off];
  return acc;
}

// out(p, residual of v at p) for the CVs of the row in ascending order: Rp − Ap·v, then the
// terms W, E, S, N, L, H added in that order (the arithmetic of stk::rowStencil), the upper
// coefficients read through up.
template <bool S, bool N, bool L, bool H, class Out>
[[gnu::always_inline]] inline void residualRow(const Stencil& st, const Row& r, const Upper& up,
                                               const double* v, Out& out) {
  const double* const Ap = st.Ap;
  const double* const Rp = st.Rp;
  const double* const aw = st.lowC[0];
  const double* const ae = up.e;
  const Idx pf = r.p0, pl = r.p0 + r.n - 1;
  if (!st.on[0]) {
    for (Idx p = pf; p <= pl; ++p)
      out(p, across<S, N, L, H>(st, r, up, v, p, Rp[p] - Ap[p] * v[p]));
    return;
  }
  {
    double acc = Rp[pf] - Ap[pf] * v[pf];
    if (st.low[0].has) acc = acc + aw[pf] * v[pf + st.low[0].off];
    if (r.n > 1)
      acc = acc + ae[pf] * v[pf + 1];
    else if (st.high[0].has)
      acc = acc + st.highC[0][pf] * v[pf + st.high[0].off];
    out(pf, across<S, N, L, H>(st, r, up, v, pf, acc));
  }
  for (Idx p = pf + 1; p < pl; ++p) {
    const double acc = ((Rp[p] - Ap[p] * v[p]) + aw[p] * v[p - 1]) + ae[p] * v[p + 1];
    out(p, across<S, N, L, H>(st, r, up, v, p, acc));
  }
  if (r.n > 1) {
    double acc = (Rp[pl] - Ap[pl] * v[pl]) + aw[pl] * v[pl - 1];
    if (st.high[0].has) acc = acc + st.highC[0][pl] * v[pl + st.high[0].off];
    out(pl, across<S, N, L, H>(st, r, up, v, pl, acc));
  }
}

// The iteration with diagonal scaling in three fused passes, bit for bit the arithmetic of
// the stored-vector passes. M⁻¹ is a division by the diagonal: each quotient is formed once,
// where its vector changes, and kept for the passes that read it; the trial correction
// x + M⁻¹·b is formed at the end of the previous iteration. The vectors change roles: KIV_B
// keeps the residual before the trial update (the saved residual of the stored scheme), KIV_WRK
// its preconditioned form, KIV_RK receives the residual of the trial correction and KIV_FB
// holds the trial correction itself, the vector that is exchanged and enters the residual;
// KIV_QB is the preconditioned product vector. The correction keeps the real iterate. When the
// first residual finds the system symmetric (a pressure correction is), the trial residuals
// read the upper coefficients through the lower ones (Upper): the same bits, fewer bytes.
//
// With another iteration to come, the step also makes the next iteration's trial residual and
// its sums of lambda, which the next iteration takes over:
// - in a parallel run, after the exchange of the trial correction, reducing those sums with
//   the residual norms of the step in one collective call (one reduction fewer per iteration,
//   the same sums on every process);
// - serially, when the Z direction neither wraps nor has a halo and no profiler waits for the
//   phases, plane by plane one Z plane behind the step, while the planes it reads are still
//   in the cache.
// Their sums are formed CV by CV in the order of a separate pass; when the stop test ends the
// loop they are dropped.
class Diagonal {
 public:
  Diagonal(const Stencil& st, StkKIVA& k, StkLES& L, const LesProfiler& prof,
           const kiva::Labels& lab)
      : st_(st),
        L_(L),
        prof_(prof),
        lab_(lab),
        xtArr_(k.KIV_FB),
        x_(stk::data(L.FCOR)),
        b_(stk::data(k.KIV_B)),
        fb_(stk::data(k.KIV_WRK)),
        bt_(stk::data(k.KIV_RK)),
        xt_(stk::data(k.KIV_FB)),
        q_(stk::data(k.KIV_Q)),
        qb_(stk::data(k.KIV_QB)),
        pk_(stk::data(k.KIV_PK)) {}

  // s0: KIV_B = the residual of the correction; with iterations to come, also its
  // preconditioned form and the first trial correction (the whole array first takes the
  // correction, so every CV the residual may read outside the range holds what the correction
  // holds there), and whether the iterations may read the upper coefficients through the
  // lower ones.
  double start(bool iterations) {
    if (!iterations) return residual(st_, x_, b_);
    const std::size_t n = L_.FCOR.span().size();
    std::copy_n(x_, n, xt_);
    const double* const Ap = st_.Ap;
    const double* const Rp = st_.Rp;
    const double* const x = x_;
    double* const b = b_;
    double* const fb = fb_;
    double* const xt = xt_;
    double s = 0;
    stk::SymmetryCheck check{st_};
    stk::forEachRow(st_, [&](const Row& r) {
      stk::rowStencil<false>(
          st_, r, x, [&](Idx p) { return Rp[p] - Ap[p] * x[p]; },
          [&](Idx p, double res) {
            const double ap = Ap[p];
            if (stk::fixedCV(ap)) {
              b[p] = 0.0;
              return;
            }
            b[p] = res;
            s += std::abs(res);
            const double f = res / (ap + 1e-40);
            fb[p] = f;
            xt[p] = x[p] + f;
          });
      check.row(r);
    });
    symmetric_ = check.symmetric();
    return s;
  }

  bool trialReady() const { return pending_; }
  void takeTrial(double a[2]) {
    pending_ = false;
    a[0] += pendingA_[0];
    a[1] += pendingA_[1];
  }
  void trial(std::int32_t) {}
  void exchange() { stkReal8Exchange(*L_.split, stkView(xtArr_), false); }

  void trialResidual(std::int32_t it, double a[2]) {
    kiva::Phase ph(prof_, it, lab_.trialRes);
    const Sums2 s = trialRows(st_, {});
    a[0] += s.a0;
    a[1] += s.a1;
  }

  void direction(std::int32_t, double lambda, double c[2]) {
    const Sums2 s = directionRows(lambda);
    c[0] += s.a0;
    c[1] += s.a1;
  }

  // The correction keeps the trial value (halo included, as exchanged) and KIV_B its residual.
  void breakdown() {
    std::copy_n(xt_, L_.FCOR.span().size(), x_);
    stk::forEachRow(st_, [&](const Row& r) { std::copy_n(bt_ + r.p0, r.n, b_ + r.p0); });
  }

  bool step(std::int32_t it, double alpha, bool more, double& maxResOut, double& sumResOut,
            double& maxCorOut) {
    Norms nm;
    bool reduced = false;
    if (more && L_.IsParallel) {
      nm = stepRows(st_, alpha, true, nm);
      {
        kiva::Phase ph(prof_, it + 1, lab_.exchange);
        exchange();
      }
      Sums2 a;
      {
        kiva::Phase ph(prof_, it + 1, lab_.trialRes);
        a = trialRows(st_, a);
      }
      kiva::Phase ph(prof_, it + 1, lab_.lambdaSum);
      kiva::sumMaxAll(nm, a);
      hold(a.a0, a.a1);
      reduced = true;
    } else if (more && !L_.IsParallel && !st_.low[2].has && !st_.high[2].has && !prof_.start &&
               !prof_.stop) {
      Sums2 a;
      for (std::int32_t iz = st_.first[2]; iz <= st_.last[2]; ++iz) {
        nm = stepRows(plane(iz), alpha, true, nm);
        if (iz > st_.first[2]) a = trialRows(plane(iz - 1), a);
      }
      if (st_.first[2] <= st_.last[2]) a = trialRows(plane(st_.last[2]), a);
      hold(a.a0, a.a1);
    } else {
      nm = stepRows(st_, alpha, more, nm);
    }
    maxResOut = nm.maxRes;
    sumResOut = nm.sumRes;
    maxCorOut = nm.maxCor;
    return reduced;
  }

 private:
  using Sums2 = kiva::Sums2;
  using Norms = kiva::Norms;

  void hold(double a0, double a1) {
    pendingA_[0] = a0;
    pendingA_[1] = a1;
    pending_ = true;
  }

  // The stencil of the single Z plane iz of the solve range, with the Z terms of that plane.
  Stencil plane(std::int32_t iz) const {
    Stencil p = st_;
    p.low[2] = st_.lowAt(2, iz);
    p.high[2] = st_.highAt(2, iz);
    p.first[2] = p.last[2] = iz;
    return p;
  }

  // KIV_RK = the residual of the trial correction over the rows of s (0 in fixed CVs); the
  // sums of lambda continue from a, CV by CV.
  [[gnu::noinline]] Sums2 trialRows(const Stencil& s, Sums2 a) {
    const auto row = [&](const Row& r) {
      const auto terms = [&]<bool S, bool N, bool L, bool H>() {
        return trialRow<S, N, L, H>(s, r, a);
      };
      a = withTerms(r, terms);
    };
    stk::forEachRow(s, row);
    return a;
  }

  template <bool S, bool N, bool L, bool H>
  Sums2 trialRow(const Stencil& s, const Row& r, Sums2 a) {
    const double* const Ap = st_.Ap;
    const double* const b = b_;
    const double* const q = q_;
    const double* const qb = qb_;
    double* const bt = bt_;
    double a0 = a.a0, a1 = a.a1;
    const auto out = [&](Idx p, double res) {
      if (stk::fixedCV(Ap[p])) {
        bt[p] = 0.0;
        return;
      }
      bt[p] = res;
      a0 += (res - b[p]) * qb[p];
      a1 += q[p] * qb[p];
    };
    residualRow<S, N, L, H>(s, r, upper(st_, r, symmetric_), xt_, out);
    return {a0, a1};
  }

  // The new search direction and product vector and its preconditioned form; the sums
  // KIV_QB·KIV_B and KIV_QB·KIV_Q.
  [[gnu::noinline]] Sums2 directionRows(double lambda) {
    const double* const Ap = st_.Ap;
    const kiva::DiagonalVectors v = vectors();
    Sums2 c;
    const auto row = [&](const Row& r) {
      double c0 = c.a0, c1 = c.a1;
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
        const double ap = Ap[p];
        if (!stk::fixedCV(ap)) kiva::directionAt(v, p, ap, lambda, c0, c1);
      }
      c = {c0, c1};
    };
    stk::forEachRow(st_, row);
    return c;
  }

  // The step over the rows of s, the norms continuing from nm; with more, also the next trial
  // correction and the preconditioned residual.
  [[gnu::noinline]] Norms stepRows(const Stencil& s, double alpha, bool more, Norms nm) {
    const double* const Ap = st_.Ap;
    const kiva::DiagonalVectors v = vectors();
    const auto row = [&](const Row& r) {
      double maxRes = nm.maxRes, sumRes = nm.sumRes, maxCor = nm.maxCor;
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
        const double ap = Ap[p];
        if (!stk::fixedCV(ap)) kiva::stepAt(v, p, ap, alpha, more, maxRes, sumRes, maxCor);
      }
      nm = {maxRes, sumRes, maxCor};
    };
    stk::forEachRow(s, row);
    return nm;
  }

  kiva::DiagonalVectors vectors() const { return {x_, b_, fb_, bt_, xt_, q_, qb_, pk_}; }

  const Stencil& st_;
  StkLES& L_;
  const LesProfiler& prof_;
  const kiva::Labels& lab_;
  cf::Array3<double>& xtArr_;
  double* x_;
  double* b_;
  double* fb_;
  double* bt_;
  double* xt_;
  double* q_;
  double* qb_;
  double* pk_;
  bool symmetric_ = false;  // the upper coefficients are read through the lower ones
  bool pending_ = false;    // the next iteration's trial residual and sums of lambda are made
  double pendingA_[2] = {0, 0};
};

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
  static constexpr kiva::Labels kLabels{.precondB = "",
                                        .trial = "",
                                        .exchange = "stkReal8Exchange",
                                        .trialRes = "stkKivRES-2",
                                        .lambdaLocal = "",
                                        .lambdaSum = "mpSUMN_8",
                                        .precondQ = ""};
  // Diagonal scaling runs the fused passes.
  const bool diagonal = NoJacobi == 0;
  Diagonal fused(st, k, L, prof, kLabels);
  double s0;
  {
    kiva::Phase ph(prof, 0, "stkKivRES");
    s0 = diagonal ? fused.start(n >= 1) : residual(st, x, b);
  }
  {
    kiva::Phase ph(prof, 0, "stkZeroArray");
    stk::zeroRange(st, stk::data(k.KIV_PK));
    stk::zeroRange(st, stk::data(k.KIV_Q));
    stk::zeroRange(st, stk::data(k.KIV_QB));
  }
  if (diagonal) {
    kiva::run(cur, L.IsParallel, n, s0, 1e-40, kLabels, fused);
    return;
  }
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
