// The iteration of "KIVA" that both grid kinds share: a preconditioned conjugate-residual
// iteration (Orthomin(1) in the preconditioner's inner product) whose matrix-vector product is
// the change of the residual after a trial update of the correction. Each grid kind brings its
// own loops over the unknowns, its preconditioner, its residual and its halo exchange, and the
// labels under which it times the phases. Internal to the KIVA solvers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "les/stkLES.h"
#include "parall/mpReduce.h"

namespace hc::kiva {

// Start and stop of a profiled phase; an empty label is not timed.
class Phase {
 public:
  Phase(const LesProfiler& p, std::int32_t sel, std::string_view label)
      : prof_(p), sel_(sel), label_(label) {
    if (!label_.empty() && prof_.start) prof_.start(sel_, label_);
  }
  ~Phase() {
    if (!label_.empty() && prof_.stop) prof_.stop(sel_, label_);
  }
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;

 private:
  const LesProfiler& prof_;
  std::int32_t sel_;
  std::string_view label_;
};

// Labels of the phases of one iteration (timed in the iteration LesProf names); empty: untimed.
struct Labels {
  std::string_view precondB;     // first preconditioning, KIV_FB from KIV_B
  std::string_view trial;        // trial update
  std::string_view exchange;     // halo exchange of the trial correction (parallel runs)
  std::string_view trialRes;     // residual of the trial correction
  std::string_view lambdaLocal;  // local sums of lambda's numerator and denominator
  std::string_view lambdaSum;    // their global sum (parallel runs)
  std::string_view precondQ;     // second preconditioning, KIV_QB from KIV_Q
};

// The correction and the work vectors, all indexed alike.
struct Vectors {
  double* x;   // the correction
  double* b;   // KIV_B, the current residual
  double* fb;  // KIV_FB, the preconditioned residual
  double* q;   // KIV_Q = -A KIV_PK
  double* qb;  // KIV_QB, the preconditioned KIV_Q
  double* pk;  // KIV_PK, the search direction
  double* rk;  // KIV_RK, the residual before the trial update
};

// The iterations k = 1..n from the residual b of the prepared correction (s0 its sum) and
// cleared direction vectors, then the statistics. forFree(f) calls f(i) for every own unknown
// that is not fixed; precond(second) sets fb from b (false) or qb from q (true); residual()
// sets b to the residual of x; exchange() brings the halo of x up to date. The loop ends by
// the stop test of the solve sequence, when |b2| < breakdown (the correction keeps the trial
// value of that iteration), or after n iterations. Statistics: the iteration in which the loop
// ended (0 when n < 1), BegRes = s0 and EndRes = the global residual sum of the last completed
// step (s0 when none was completed).
template <class ForFree, class Precond, class Residual, class Exchange>
void iterate(const LesCurrent& cur, bool IsParallel, std::int32_t n, double s0, double breakdown,
             const Labels& lab, const Vectors& v, ForFree&& forFree, Precond&& precond,
             Residual&& residual, Exchange&& exchange) {
  const LesProfiler& prof = cur.prof;
  double* const x = v.x;
  double* const b = v.b;
  double* const fb = v.fb;
  double* const q = v.q;
  double* const qb = v.qb;
  double* const pk = v.pk;
  double* const rk = v.rk;
  LesStat stat;
  stat.BegRes = s0;
  stat.EndRes = s0;
  for (std::int32_t it = 1; it <= n; ++it) {
    stat.LESIter = it;
    {
      Phase ph(prof, it, lab.precondB);
      precond(false);
    }
    {
      Phase ph(prof, it, lab.trial);
      forFree([&](auto p) {
        x[p] += fb[p];
        rk[p] = b[p];
      });
    }
    if (IsParallel) {
      Phase ph(prof, it, lab.exchange);
      exchange();
    }
    {
      Phase ph(prof, it, lab.trialRes);
      residual();
    }
    double a[2] = {0, 0};
    {
      Phase ph(prof, it, lab.lambdaLocal);
      forFree([&](auto p) {
        a[0] += (b[p] - rk[p]) * qb[p];
        a[1] += q[p] * qb[p];
      });
    }
    if (IsParallel) {
      Phase ph(prof, it, lab.lambdaSum);
      mpSUMN_8(a, 2);
    }
    const double lambda = a[0] / (a[1] + 1e-40);
    forFree([&](auto p) {
      pk[p] = fb[p] - lambda * pk[p];
      q[p] = (b[p] - rk[p]) - lambda * q[p];
    });
    {
      Phase ph(prof, it, lab.precondQ);
      precond(true);
    }
    double c[2] = {0, 0};
    forFree([&](auto p) {
      c[0] += qb[p] * rk[p];
      c[1] += qb[p] * q[p];
    });
    if (IsParallel) mpSUMN_8(c, 2);
    if (std::abs(c[1]) < breakdown) break;
    const double alpha = c[0] / c[1];
    double maxRes = 0, sumRes = 0, maxCor = 0;
    forFree([&](auto p) {
      x[p] = x[p] - fb[p] - alpha * pk[p];
      b[p] = rk[p] - alpha * q[p];
      const double r = std::abs(b[p]);
      if (r > maxRes) maxRes = r;
      sumRes += r;
      const double xc = std::abs(x[p]);
      if (xc > maxCor) maxCor = xc;
    });
    if (IsParallel) {
      mpSUM_8(sumRes);
      mpMAX2_8(maxRes, maxCor);
    }
    stat.EndRes = sumRes;
    if (cur.acLESConverged(maxRes, sumRes, maxCor)) break;
  }
  lesStoreStat(cur, stat);
}

}  // namespace hc::kiva
