#include "les/stkKIVA.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

// The iteration with diagonal scaling in three fused passes, bit for bit the arithmetic of
// the stored-vector passes. M⁻¹ is a division by the diagonal, so the preconditioned vectors
// are recomputed where they are needed instead of stored, and the trial correction x + M⁻¹·b
// is formed at the end of the previous iteration. The vectors change roles: KIV_B keeps the
// residual before the trial update (the saved residual of the stored scheme), KIV_RK receives
// the residual of the trial correction and KIV_FB holds the trial correction itself, the
// vector that is exchanged and enters the residual; KIV_QB is not used. The correction keeps
// the real iterate.
class Diagonal {
 public:
  Diagonal(const Stencil& st, StkKIVA& k, StkLES& L, const LesProfiler& prof)
      : st_(st),
        L_(L),
        prof_(prof),
        xtArr_(k.KIV_FB),
        x_(stk::data(L.FCOR)),
        b_(stk::data(k.KIV_B)),
        bt_(stk::data(k.KIV_RK)),
        xt_(stk::data(k.KIV_FB)),
        q_(stk::data(k.KIV_Q)),
        pk_(stk::data(k.KIV_PK)) {}

  // s0: KIV_B = the residual of the correction; with iterations to come, also the first trial
  // correction (the whole array first takes the correction, so every CV the residual may read
  // outside the range holds what the correction holds there).
  double start(bool iterations) {
    if (!iterations) return residual(st_, x_, b_);
    const std::size_t n = L_.FCOR.span().size();
    std::copy_n(x_, n, xt_);
    const double* const Ap = st_.Ap;
    const double* const Rp = st_.Rp;
    const double* const x = x_;
    double* const b = b_;
    double* const xt = xt_;
    double s = 0;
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
            xt[p] = x[p] + res / (ap + 1e-40);
          });
    });
    return s;
  }

  void trial(std::int32_t) {}
  void exchange() { stkReal8Exchange(*L_.split, stkView(xtArr_), false); }

  void trialResidual(std::int32_t it, double a[2]) {
    if (pending_) {
      pending_ = false;
      a[0] += pendingA_[0];
      a[1] += pendingA_[1];
      return;
    }
    kiva::Phase ph(prof_, it, "stkKivRES-2");
    const Sums2 s = trialRows(st_, {});
    a[0] += s.a0;
    a[1] += s.a1;
  }

  void direction(std::int32_t, double lambda, double c[2]) {
    const double* const Ap = st_.Ap;
    const double* const b = b_;
    const double* const bt = bt_;
    double* const q = q_;
    double* const pk = pk_;
    double c0 = 0, c1 = 0;
    stk::forEachRow(st_, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
        const double ap = Ap[p];
        if (stk::fixedCV(ap)) continue;
        const double fb = b[p] / (ap + 1e-40);
        pk[p] = fb - lambda * pk[p];
        const double qn = (bt[p] - b[p]) - lambda * q[p];
        q[p] = qn;
        const double qb = qn / (ap + 1e-40);
        c0 += qb * b[p];
        c1 += qb * qn;
      }
    });
    c[0] += c0;
    c[1] += c1;
  }

  // The correction keeps the trial value (halo included, as exchanged) and KIV_B its residual.
  void breakdown() {
    std::copy_n(xt_, L_.FCOR.span().size(), x_);
    stk::forEachRow(st_, [&](const Row& r) { std::copy_n(bt_ + r.p0, r.n, b_ + r.p0); });
  }

  // With another iteration to come in a serial run whose Z direction neither wraps nor has a
  // halo (and no profiler waiting for the phases), the residual of the next trial correction
  // follows the step plane by plane, one Z plane behind, while the planes it reads are still
  // in the cache; its sums are handed over by the next trialResidual. They are summed CV by CV
  // in the order of a separate pass, and when the stop test ends the loop they are dropped.
  void step(double alpha, bool more, double& maxResOut, double& sumResOut, double& maxCorOut) {
    Norms nm;
    const bool pipelined = more && !L_.IsParallel && !st_.low[2].has && !st_.high[2].has &&
                           !prof_.start && !prof_.stop;
    if (!pipelined) {
      nm = stepRows(st_, alpha, more, nm);
    } else {
      Sums2 a;
      for (std::int32_t iz = st_.first[2]; iz <= st_.last[2]; ++iz) {
        nm = stepRows(plane(iz), alpha, true, nm);
        if (iz > st_.first[2]) a = trialRows(plane(iz - 1), a);
      }
      if (st_.first[2] <= st_.last[2]) a = trialRows(plane(st_.last[2]), a);
      pendingA_[0] = a.a0;
      pendingA_[1] = a.a1;
      pending_ = true;
    }
    maxResOut = nm.maxRes;
    sumResOut = nm.sumRes;
    maxCorOut = nm.maxCor;
  }

 private:
  struct Sums2 {
    double a0 = 0, a1 = 0;
  };
  struct Norms {
    double maxRes = 0, sumRes = 0, maxCor = 0;
  };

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
  Sums2 trialRows(const Stencil& s, Sums2 a) {
    const double* const Ap = st_.Ap;
    const double* const Rp = st_.Rp;
    const double* const xt = xt_;
    const double* const b = b_;
    const double* const q = q_;
    double* const bt = bt_;
    double a0 = a.a0, a1 = a.a1;
    stk::forEachRow(s, [&](const Row& r) {
      stk::rowStencil<false>(
          s, r, xt, [&](Idx p) { return Rp[p] - Ap[p] * xt[p]; },
          [&](Idx p, double res) {
            const double ap = Ap[p];
            if (stk::fixedCV(ap)) {
              bt[p] = 0.0;
              return;
            }
            bt[p] = res;
            const double qb = q[p] / (ap + 1e-40);
            a0 += (res - b[p]) * qb;
            a1 += q[p] * qb;
          });
    });
    return {a0, a1};
  }

  // The step over the rows of s, the norms continuing from nm; with more, also the next trial
  // correction.
  Norms stepRows(const Stencil& s, double alpha, bool more, Norms nm) {
    const double* const Ap = st_.Ap;
    const double* const pk = pk_;
    const double* const q = q_;
    double* const x = x_;
    double* const b = b_;
    double* const xt = xt_;
    double maxRes = nm.maxRes, sumRes = nm.sumRes, maxCor = nm.maxCor;
    stk::forEachRow(s, [&](const Row& r) {
      for (Idx p = r.p0; p < r.p0 + r.n; ++p) {
        const double ap = Ap[p];
        if (stk::fixedCV(ap)) continue;
        const double fb = b[p] / (ap + 1e-40);
        const double xn = xt[p] - fb - alpha * pk[p];
        const double bn = b[p] - alpha * q[p];
        x[p] = xn;
        b[p] = bn;
        const double rr = std::abs(bn);
        if (rr > maxRes) maxRes = rr;
        sumRes += rr;
        const double xc = std::abs(xn);
        if (xc > maxCor) maxCor = xc;
        if (more) xt[p] = xn + bn / (ap + 1e-40);
      }
    });
    return {maxRes, sumRes, maxCor};
  }

  const Stencil& st_;
  StkLES& L_;
  const LesProfiler& prof_;
  cf::Array3<double>& xtArr_;
  double* x_;
  double* b_;
  double* bt_;
  double* xt_;
  double* q_;
  double* pk_;
  bool pending_ = false;  // the sums of lambda of the next iteration are made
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
  // Diagonal scaling runs the fused passes.
  const bool diagonal = NoJacobi == 0;
  Diagonal fused(st, k, L, prof);
  double s0;
  {
    kiva::Phase ph(prof, 0, "stkKivRES");
    s0 = diagonal ? fused.start(n >= 1) : residual(st, x, b);
  }
  {
    kiva::Phase ph(prof, 0, "stkZeroArray");
    stk::zeroRange(st, stk::data(k.KIV_PK));
    stk::zeroRange(st, stk::data(k.KIV_Q));
    if (!diagonal) stk::zeroRange(st, stk::data(k.KIV_QB));
  }
  static constexpr kiva::Labels kLabels{.precondB = "",
                                        .trial = "",
                                        .exchange = "stkReal8Exchange",
                                        .trialRes = "stkKivRES-2",
                                        .lambdaLocal = "",
                                        .lambdaSum = "mpSUMN_8",
                                        .precondQ = ""};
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
