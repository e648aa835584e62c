// The iteration of "KIVA" that both grid kinds share: a preconditioned conjugate-residual
// iteration (Orthomin(1) in the preconditioner's inner product) whose matrix-vector product is
// the change of the residual after a trial update of the correction. Each grid kind brings its
// own loops over the unknowns, its preconditioner, its residual and its halo exchange, and the
// labels under which it times the phases. Internal to the KIVA solvers.
#pragma once

#include <mpi.h>

#include <cmath>
#include <cstdint>
#include <string_view>
#include <type_traits>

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

// Sums the first three of five values and takes the largest of the last two over the
// processes, in one reduction: the sums element by element as MPI_SUM adds, the largest as
// MPI_MAX compares but with a NaN on any process giving NaN, so every process receives the
// same results and takes the same decisions on them.
inline constexpr int kSumMaxLen = 5;

inline void sumMaxCombine(void* in, void* inout, int* len, MPI_Datatype*) {
  const double* a = static_cast<const double*>(in);
  double* b = static_cast<double*>(inout);
  for (int k = 0; k < *len; ++k, a += kSumMaxLen, b += kSumMaxLen) {
    for (int i = 0; i < 3; ++i) b[i] += a[i];
    for (int i = 3; i < kSumMaxLen; ++i) b[i] = b[i] > a[i] || std::isnan(b[i]) ? b[i] : a[i];
  }
}

inline void sumMaxAll(double (&v)[kSumMaxLen]) {
  // Made at the first parallel solve and kept for the run.
  static MPI_Datatype type = MPI_DATATYPE_NULL;
  static MPI_Op op = MPI_OP_NULL;
  if (op == MPI_OP_NULL) {
    MPI_Type_contiguous(kSumMaxLen, MPI_DOUBLE, &type);
    MPI_Type_commit(&type);
    MPI_Op_create(&sumMaxCombine, 1, &op);
  }
  double r[kSumMaxLen];
  MPI_Allreduce(v, r, 1, type, op, MPI_COMM_WORLD);
  for (int i = 0; i < kSumMaxLen; ++i) v[i] = r[i];
}

// The norms of a step and the two trial sums of the next iteration's lambda.
struct Norms {
  double maxRes = 0, sumRes = 0, maxCor = 0;
};
struct Sums2 {
  double a0 = 0, a1 = 0;
};

// The step's norms and the trial sums over the processes in one reduction.
inline void sumMaxAll(Norms& nm, Sums2& a) {
  double v[kSumMaxLen] = {nm.sumRes, a.a0, a.a1, nm.maxRes, nm.maxCor};
  sumMaxAll(v);
  nm = {v[3], v[0], v[4]};
  a = {v[1], v[2]};
}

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

// The iterations k = 1..n from the residual of the prepared correction (s0 its sum) and cleared
// direction vectors, then the statistics. A grid kind brings the local work of an iteration
// as ops, which times its own phases with the labels it holds:
//   ops.trial(k)                   the preconditioned residual and the trial update;
//   ops.exchange()                 the halo of the trial correction (parallel runs only);
//   ops.trialResidual(k, a)        the residual of the trial correction; a[0] += the local
//                                  sum of (change of the residual)·KIV_QB, a[1] += KIV_Q·KIV_QB;
//   ops.direction(k, lambda, c)    the new search direction and product vector and its
//                                  preconditioned form; c[0] += KIV_QB·KIV_RK, c[1] +=
//                                  KIV_QB·KIV_Q;
//   ops.breakdown()                leaves the trial correction and its residual in place;
//   ops.step(k, alpha, more, m, s, x)
//                                  takes the trial step back and makes the real one; m, s the
//                                  largest and the sum of the new residual magnitudes, x the
//                                  largest correction magnitude; more: another iteration may
//                                  follow. Returns true when m, s, x are already reduced over
//                                  the processes (else they are local and the loop reduces
//                                  them);
//   ops.trialReady()               true when the last step has already made the trial
//                                  correction of iteration k, exchanged it and summed (over
//                                  the processes) the sums of lambda; ops.takeTrial(a) then
//                                  hands them over instead of trial, exchange and
//                                  trialResidual.
// The loop ends by the stop test of the solve sequence, when |c[1]| < breakdown, or after n
// iterations. Every sum and stop decision uses globally reduced values, so all processes make
// the same collective calls and leave in the same iteration. Statistics: the iteration in
// which the loop ended (0 when n < 1), BegRes = s0 and EndRes = the global residual sum of the
// last completed step (s0 when none was completed).
template <class Ops>
void run(const LesCurrent& cur, bool IsParallel, std::int32_t n, double s0, double breakdown,
         const Labels& lab, Ops&& ops) {
  const LesProfiler& prof = cur.prof;
  LesStat stat;
  stat.BegRes = s0;
  stat.EndRes = s0;
  for (std::int32_t it = 1; it <= n; ++it) {
    stat.LESIter = it;
    double a[2] = {0, 0};
    if (ops.trialReady()) {
      ops.takeTrial(a);
    } else {
      ops.trial(it);
      if (IsParallel) {
        Phase ph(prof, it, lab.exchange);
        ops.exchange();
      }
      ops.trialResidual(it, a);
      if (IsParallel) {
        Phase ph(prof, it, lab.lambdaSum);
        mpSUMN_8(a, 2);
      }
    }
    const double lambda = a[0] / (a[1] + 1e-40);
    double c[2] = {0, 0};
    ops.direction(it, lambda, c);
    if (IsParallel) mpSUMN_8(c, 2);
    if (std::abs(c[1]) < breakdown) {
      ops.breakdown();
      break;
    }
    const double alpha = c[0] / c[1];
    double maxRes = 0, sumRes = 0, maxCor = 0;
    const bool reduced = ops.step(it, alpha, it < n, maxRes, sumRes, maxCor);
    if (IsParallel && !reduced) {
      double v[kSumMaxLen] = {sumRes, 0, 0, maxRes, maxCor};
      sumMaxAll(v);
      sumRes = v[0];
      maxRes = v[3];
      maxCor = v[4];
    }
    stat.EndRes = sumRes;
    if (cur.acLESConverged(maxRes, sumRes, maxCor)) break;
  }
  lesStoreStat(cur, stat);
}

// The vectors of the iteration with diagonal scaling that both grid kinds run in fused passes:
// the correction, the residual before the trial update, its preconditioned form, the residual
// of the trial correction, the trial correction, the product vector, its preconditioned form
// and the search direction, all indexed alike.
struct DiagonalVectors {
  double *x, *b, *fb, *bt, *xt, *q, *qb, *pk;
};

// The new search direction and product vector at the free unknown p of diagonal ap and the
// preconditioned product; c0 += KIV_QB·KIV_B, c1 += KIV_QB·KIV_Q. First: the search direction
// and the product vector before are zero (not read).
template <bool First = false, class I>
[[gnu::always_inline]] inline void directionAt(const DiagonalVectors& v, I p, double ap,
                                               double lambda, double& c0, double& c1) {
  const double pk = First ? 0.0 : v.pk[p];
  const double q = First ? 0.0 : v.q[p];
  v.pk[p] = v.fb[p] - lambda * pk;
  const double qn = (v.bt[p] - v.b[p]) - lambda * q;
  v.q[p] = qn;
  const double qbn = qn / (ap + 1e-40);
  v.qb[p] = qbn;
  c0 += qbn * v.b[p];
  c1 += qbn * qn;
}

// The step at the free unknown p of diagonal ap: the correction and the residual, their
// largest magnitudes and the sum of the residual magnitudes; with more, also the next
// preconditioned residual and trial correction.
template <class I>
[[gnu::always_inline]] inline void stepAt(const DiagonalVectors& v, I p, double ap, double alpha,
                                          bool more, double& maxRes, double& sumRes,
                                          double& maxCor) {
  const double xn = v.xt[p] - v.fb[p] - alpha * v.pk[p];
  const double bn = v.b[p] - alpha * v.q[p];
  v.x[p] = xn;
  v.b[p] = bn;
  const double rr = std::abs(bn);
  if (rr > maxRes) maxRes = rr;
  sumRes += rr;
  const double xc = std::abs(xn);
  if (xc > maxCor) maxCor = xc;
  if (more) {
    const double f = bn / (ap + 1e-40);
    v.fb[p] = f;
    v.xt[p] = xn + f;
  }
}

// The iteration over stored work vectors, each pass its own loop. forFree(f) calls f(i) for
// every own unknown that is not fixed; precond(second) sets fb from b (false) or qb from q
// (true); residual() sets b to the residual of x; exchange() brings the halo of x up to date.
// The sums run in local variables (whose address no call sees, so they stay in registers) and
// are handed over after the pass.
template <class ForFree, class Precond, class Residual, class Exchange>
struct Passes {
  const LesProfiler& prof;
  const Labels& lab;
  const Vectors& v;
  ForFree& forFree;
  Precond& precond;
  Residual& residual;
  Exchange& exchangeX;

  void trial(std::int32_t it) {
    {
      Phase ph(prof, it, lab.precondB);
      precond(false);
    }
    Phase ph(prof, it, lab.trial);
    double* const x = v.x;
    const double* const b = v.b;
    const double* const fb = v.fb;
    double* const rk = v.rk;
    forFree([&](auto p) {
      x[p] += fb[p];
      rk[p] = b[p];
    });
  }
  void exchange() { exchangeX(); }
  void trialResidual(std::int32_t it, double a[2]) {
    {
      Phase ph(prof, it, lab.trialRes);
      residual();
    }
    Phase ph(prof, it, lab.lambdaLocal);
    const double* const b = v.b;
    const double* const rk = v.rk;
    const double* const q = v.q;
    const double* const qb = v.qb;
    double a0 = 0, a1 = 0;
    forFree([&](auto p) {
      a0 += (b[p] - rk[p]) * qb[p];
      a1 += q[p] * qb[p];
    });
    a[0] += a0;
    a[1] += a1;
  }
  void direction(std::int32_t it, double lambda, double c[2]) {
    const double* const b = v.b;
    const double* const fb = v.fb;
    const double* const rk = v.rk;
    const double* const qb = v.qb;
    double* const q = v.q;
    double* const pk = v.pk;
    forFree([&](auto p) {
      pk[p] = fb[p] - lambda * pk[p];
      q[p] = (b[p] - rk[p]) - lambda * q[p];
    });
    {
      Phase ph(prof, it, lab.precondQ);
      precond(true);
    }
    double c0 = 0, c1 = 0;
    forFree([&](auto p) {
      c0 += qb[p] * rk[p];
      c1 += qb[p] * q[p];
    });
    c[0] += c0;
    c[1] += c1;
  }
  void breakdown() {}
  bool trialReady() const { return false; }
  void takeTrial(double[2]) {}
  bool step(std::int32_t, double alpha, bool, double& maxResOut, double& sumResOut,
            double& maxCorOut) {
    double* const x = v.x;
    double* const b = v.b;
    const double* const fb = v.fb;
    const double* const pk = v.pk;
    const double* const rk = v.rk;
    const double* const q = v.q;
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
    maxResOut = maxRes;
    sumResOut = sumRes;
    maxCorOut = maxCor;
    return false;
  }
};

// The iteration over the stored work vectors of v (see Passes for the arguments).
template <class ForFree, class Precond, class Residual, class Exchange>
void iterate(const LesCurrent& cur, bool IsParallel, std::int32_t n, double s0, double breakdown,
             const Labels& lab, const Vectors& v, ForFree&& forFree, Precond&& precond,
             Residual&& residual, Exchange&& exchange) {
  Passes<std::remove_reference_t<ForFree>, std::remove_reference_t<Precond>,
         std::remove_reference_t<Residual>, std::remove_reference_t<Exchange>>
      ops{cur.prof, lab, v, forFree, precond, residual, exchange};
  run(cur, IsParallel, n, s0, breakdown, lab, ops);
}

}  // namespace hc::kiva
