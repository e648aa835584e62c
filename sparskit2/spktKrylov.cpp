// The reverse-communication protocol shared by the Krylov solvers, and the solvers CG and
// BCGSTAB.
#include "sparskit2/spktKrylov.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "sparskit2/spktSteps.h"

namespace hc {

double spktDot(int n, const double* x, const double* y) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i] * y[i];
  return s;
}

bool spktInit(SpktFlags& flags, SpktIPar& ipar, SpktFPar& fpar, std::int64_t required,
              std::span<double> work) {
  if (ipar(kIpWorkLen) < required || static_cast<std::int64_t>(work.size()) < required) {
    ipar(kIpReq) = kSpktShortWork;
    ipar(kIpWorkLen) = static_cast<std::int32_t>(std::min<std::int64_t>(required, INT_MAX));
    return false;
  }
  flags.left = ipar(kIpPrecond) == 1;
  flags.right = ipar(kIpPrecond) == 2;
  for (int p = 7; p <= 13; ++p) ipar(p) = 0;
  const double rtol = fpar(kFpRtol), atol = fpar(kFpAtol);
  if (rtol < 0.0 || rtol >= 1.0 || atol < 0.0 || (rtol == 0.0 && atol == 0.0)) {
    ipar(kIpReq) = kSpktBadTolerance;
    return false;
  }
  for (int p = 3; p <= 10; ++p) fpar(p) = 0.0;
  std::fill_n(work.begin(), required, 0.0);
  return true;
}

bool spktBreakdown(double d, SpktIPar& ipar) {
  if ((d > 0.0 && 1.0 / d > 0.0) || (d < 0.0 && 1.0 / d < 0.0)) return false;
  ipar(kIpReq) = d == 0.0 ? kSpktBreakdown : kSpktAbnormal;
  return true;
}

bool spktStopTest(int n, const double* r, SpktIPar& ipar, SpktFPar& fpar) {
  if (ipar(kIpLimit) > 0 && ipar(kIpCount) >= ipar(kIpLimit)) {
    ipar(kIpReq) = kSpktLimit;
    return true;
  }
  fpar(kFpNorm) = std::sqrt(spktDot(n, r, r));
  fpar(kFpTested) = fpar(kFpNorm);
  // A norm that is not a number fails the comparison and stops.
  if (fpar(kFpTested) > fpar(kFpTarget)) {
    ipar(kIpStopMet) = 0;
    return false;
  }
  ipar(kIpStopMet) = 1;
  return true;
}

void spktFinish(int n, std::span<double> sol, const double* d, SpktIPar& ipar, SpktFPar& fpar) {
  if (ipar(kIpSaved) != 0) {
    ipar(kIpReq) = ipar(kIpSaved);
  } else if (ipar(kIpReq) > 0) {
    if (fpar(kFpTested) <= fpar(kFpTarget))
      ipar(kIpReq) = kSpktConverged;
    else if (ipar(kIpLimit) > 0 && ipar(kIpCount) >= ipar(kIpLimit))
      ipar(kIpReq) = kSpktLimit;
    else
      ipar(kIpReq) = kSpktNotANumber;
  }
  fpar(kFpRho) = spktRate(ipar, fpar, fpar(kFpNorm0) > 0.0 && fpar(kFpTested) > 0.0);
  spktAxpy(n, 1.0, d, sol.data());
}

namespace {

// Where a solve resumes; the value kept in ipar(10) is 10 x this + the operator phase.
enum Step : int {
  kIdle = 0,
  kResidual,       // the product for the initial residual is done
  kNorms,          // the initial residual is complete
  kApply,          // CG: q = op(p); BCGSTAB: v = op(p)
  kApplyT,         // BCGSTAB: t = op(s)
  kFinish,         // the finish step
  kFinishedRight,  // the right solve of the correction is done
};

// The finish step (kFinish) of CG and BCGSTAB, with the correction in slot cor and the scratch
// slot tmp: in right mode the correction first goes through one right solve into tmp (a
// status already set waits in ipar(12) meanwhile), and the solve ends when that is done
// (kFinishedRight).
template <class State>
void finishSteps(State& st, int n, std::span<double> sol, SpktIPar& ipar, SpktFPar& fpar,
                 std::span<double> work, int cor, int tmp) {
  const bool rightDone = st.resume == kFinishedRight;
  st.resume = kIdle;
  if (!rightDone && st.flags.right) {
    if (ipar(kIpReq) < 0) ipar(kIpSaved) = ipar(kIpReq);
    spktRequest(ipar, kSpktRightSolve, n, cor, tmp);
    st.resume = kFinishedRight;
    return;
  }
  spktFinish(n, sol, spktSlot(work, n, rightDone ? tmp : cor), ipar, fpar);
}

// The initial residual of CG and BCGSTAB: the initial guess is copied into slot x and its
// product requested into slot y; the residual rhs - y then replaces the guess in x and, in
// left mode, is left-solved into slot z.
struct InitialResidual {
  int x, y, z;
  int at(const SpktFlags& f) const { return f.left ? z : x; }  // where it ends
};

// Start of a solve: the common start, then the product of the initial guess.
template <class State>
void startSolve(State& st, int n, std::span<const double> sol, SpktIPar& ipar, SpktFPar& fpar,
                std::span<double> work, std::int64_t required, InitialResidual r0) {
  st.resume = kIdle;
  st.op = 0;
  if (!spktInit(st.flags, ipar, fpar, required, work)) return;
  spktCopy(n, sol.data(), spktSlot(work, n, r0.x));
  spktRequest(ipar, kSpktMatVec, n, r0.x, r0.y);
  st.resume = kResidual;
}

// After that product: the residual; true when its left solve was requested.
template <class State>
bool residualStep(State& st, int n, std::span<const double> rhs, SpktIPar& ipar,
                  std::span<double> work, InitialResidual r0) {
  ++ipar(kIpCount);
  ++ipar(kIpFresh);
  spktSub(n, rhs.data(), spktSlot(work, n, r0.y), spktSlot(work, n, r0.x));
  st.resume = kNorms;
  if (!st.flags.left) return false;
  spktRequest(ipar, kSpktLeftSolve, n, r0.x, r0.z);
  return true;
}

// The norms of the initial residual r: rho = <r, r> (returned, and in fpar(7)), fpar(3) =
// fpar(5) = its square root, and the target.
double initialNorms(int n, const double* r, SpktFPar& fpar) {
  const double rho = spktDot(n, r, r);
  fpar(kFpRho) = rho;
  fpar(kFpNorm0) = std::sqrt(rho);
  fpar(kFpNorm) = fpar(kFpNorm0);
  fpar(kFpTarget) = fpar(kFpRtol) * fpar(kFpNorm0) + fpar(kFpAtol);
  return rho;
}

// The slots of a method: how many vectors of n it uses, those of the initial residual, and the
// correction and scratch slots of the finish step.
struct KrylovSlots {
  int count;
  InitialResidual r0;
  int cor, tmp;
};

// One call of CG or BCGSTAB: a fresh call (ipar(1) = 0) starts the solve; any other runs the
// steps from where the last call requested an operation until the next request. The initial
// residual and the finish are the same for both; the method's own steps are own(), which
// returns true when it requested an operation or knows no step (no solve under way).
template <class State, class Own>
void krylovSteps(State& st, int n, std::span<const double> rhs, std::span<double> sol,
                 SpktIPar& ipar, SpktFPar& fpar, std::span<double> work, const KrylovSlots& k,
                 Own&& own) {
  if (ipar(kIpReq) == 0) {
    startSolve(st, n, sol, ipar, fpar, work, k.count * static_cast<std::int64_t>(n), k.r0);
    return;
  }
  for (;;) {
    switch (st.resume) {
      case kResidual:
        if (residualStep(st, n, rhs, ipar, work, k.r0)) return;
        break;
      case kFinish:
      case kFinishedRight:
        finishSteps(st, n, sol, ipar, fpar, work, k.cor, k.tmp);
        return;
      default:
        if (own()) return;
        break;
    }
  }
}

void cgStep(SpktCGState& st, int n, std::span<const double> rhs, std::span<double> sol,
            SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  // Slots: 1 r, 2 p, 3 q = op(p), 4 scratch, 5 the correction.
  double* const r = spktSlot(work, n, 1);
  double* const p = spktSlot(work, n, 2);
  double* const q = spktSlot(work, n, 3);
  double* const cor = spktSlot(work, n, 5);
  const InitialResidual r0{2, 3, 1};
  krylovSteps(st, n, rhs, sol, ipar, fpar, work, {5, r0, 5, 4}, [&] {
    switch (st.resume) {
      case kNorms:  // r = p = the residual
        spktCopy(n, spktSlot(work, n, r0.at(st.flags)), r0.at(st.flags) == 1 ? p : r);
        st.rho = initialNorms(n, r, fpar);
        st.resume = kApply;
        return false;
      case kApply: {
        if (spktApplyOp(st.op, st.flags, n, ipar, 2, 3, 4)) return true;
        ++ipar(kIpCount);
        const double d = spktDot(n, p, q);
        if (spktBreakdown(d, ipar)) {
          st.resume = kFinish;
          return false;
        }
        const double alpha = st.rho / d;
        spktAxpy(n, alpha, p, cor);
        spktAxpy(n, -alpha, q, r);
        if (spktStopTest(n, r, ipar, fpar)) {
          st.resume = kFinish;
          return false;
        }
        const double beta = fpar(kFpNorm) * fpar(kFpNorm) / st.rho;
        st.rho = fpar(kFpNorm) * fpar(kFpNorm);
        fpar(kFpRho) = st.rho;
        for (int i = 0; i < n; ++i) p[i] = r[i] + beta * p[i];
        return false;
      }
      default:  // idle: no solve under way
        return true;
    }
  });
}

void bcgstabStep(SpktBCGSTABState& st, int n, std::span<const double> rhs, std::span<double> sol,
                 SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  // Slots: 1 the shadow residual, 2 r, 3 s, 4 t, 5 v, 6 p, 7 scratch and the step, 8 the
  // correction.
  double* const rt = spktSlot(work, n, 1);
  double* const r = spktSlot(work, n, 2);
  double* const s = spktSlot(work, n, 3);
  double* const t = spktSlot(work, n, 4);
  double* const v = spktSlot(work, n, 5);
  double* const p = spktSlot(work, n, 6);
  double* const step = spktSlot(work, n, 7);
  double* const cor = spktSlot(work, n, 8);
  const InitialResidual r0{1, 2, 2};
  krylovSteps(st, n, rhs, sol, ipar, fpar, work, {8, r0, 8, 7}, [&] {
    switch (st.resume) {
      case kNorms: {  // the shadow residual = r = p = the residual
        const double* const res = spktSlot(work, n, r0.at(st.flags));
        if (res != rt) spktCopy(n, res, rt);
        if (res != r) spktCopy(n, res, r);
        spktCopy(n, res, p);
        st.rho = initialNorms(n, rt, fpar);
        fpar(kFpTested) = fpar(kFpNorm);
        st.resume = fpar(kFpNorm) <= fpar(kFpTarget) ? kFinish : kApply;
        return false;
      }
      case kApply: {  // v = op(p)
        if (spktApplyOp(st.op, st.flags, n, ipar, 6, 5, 7)) return true;
        ++ipar(kIpCount);
        const double d = spktDot(n, rt, v);
        if (spktBreakdown(d, ipar)) {
          st.resume = kFinish;
          return false;
        }
        st.alpha = st.rho / d;
        fpar(kFpAlpha) = st.alpha;
        for (int i = 0; i < n; ++i) s[i] = r[i] - st.alpha * v[i];
        st.resume = kApplyT;
        return false;
      }
      case kApplyT: {  // t = op(s)
        if (spktApplyOp(st.op, st.flags, n, ipar, 3, 4, 7)) return true;
        ++ipar(kIpCount);
        const double d = spktDot(n, t, t);
        bool broken = spktBreakdown(d, ipar);
        if (!broken) {
          st.omega = spktDot(n, t, s) / d;
          broken = spktBreakdown(st.omega, ipar);
        }
        if (broken) {
          // The half step alpha p is sound (alpha passed its test): it joins the correction,
          // which leaves the residual s. When s vanished this is the solution itself.
          spktAxpy(n, st.alpha, p, cor);
          st.resume = kFinish;
          return false;
        }
        fpar(kFpOmega) = st.omega;
        for (int i = 0; i < n; ++i) step[i] = st.alpha * p[i] + st.omega * s[i];
        spktAxpy(n, 1.0, step, cor);
        for (int i = 0; i < n; ++i) r[i] = s[i] - st.omega * t[i];
        if (spktStopTest(n, r, ipar, fpar)) {
          st.resume = kFinish;
          return false;
        }
        const double rhoOld = st.rho;
        st.rho = spktDot(n, r, rt);
        fpar(kFpRho) = st.rho;
        const double beta = (st.rho * st.alpha) / (st.omega * rhoOld);
        for (int i = 0; i < n; ++i) p[i] = r[i] + beta * (p[i] - st.omega * v[i]);
        st.resume = spktBreakdown(st.rho, ipar) ? kFinish : kApply;
        return false;
      }
      default:  // idle: no solve under way
        return true;
    }
  });
}

}  // namespace

void spktCG(SpktCGState& st, int n, std::span<const double> rhs, std::span<double> sol,
            SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  cgStep(st, n, rhs, sol, ipar, fpar, work);
  markResume(st, ipar);
}

void spktBCGSTAB(SpktBCGSTABState& st, int n, std::span<const double> rhs, std::span<double> sol,
                 SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  bcgstabStep(st, n, rhs, sol, ipar, fpar, work);
  markResume(st, ipar);
}

}  // namespace hc
