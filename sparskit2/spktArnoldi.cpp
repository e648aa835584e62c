// The restarted Arnoldi solvers FOM, GMRES and FGMRES, with their plane rotation and their
// orthogonalisation.
#include <climits>
#include <cmath>
#include <cstdint>

#include "sparskit2/spktKrylov.h"
#include "sparskit2/spktSteps.h"

namespace hc {

void spktGivens(double& x, double& y, double& c, double& s) {
  if (x == 0.0 && y == 0.0) {
    c = 1.0;
    s = 0.0;
    x = 0.0;
  } else if (std::fabs(y) > std::fabs(x)) {
    const double t = x / y;
    const double tau = std::sqrt(1.0 + t * t);
    s = std::copysign(1.0 / tau, y);
    c = t * s;
    x = std::fabs(tau * y);
  } else if (std::fabs(y) <= std::fabs(x)) {
    const double t = y / x;
    const double tau = std::sqrt(1.0 + t * t);
    c = std::copysign(1.0 / tau, x);
    s = t * c;
    x = std::fabs(x * tau);
    y = tau;
  } else {  // a NaN
    c = 1.0;
    s = 0.0;
    x = 0.0;
    y = 0.0;
  }
}

int spktMGSReorth(int n, std::span<double> basis, int k, std::span<double> column) {
  double* const w = spktSlot(basis, n, k + 1);
  double nu = spktDot(n, w, w);
  if (nu <= 0.0) return kMgsZeroVector;
  if (!(nu > 0.0 && 1.0 / nu > 0.0)) return kMgsAbnormal;
  double theta = 0.98 * nu;
  for (int i = 1; i <= k; ++i) {
    const double* const v = spktSlot(basis, n, i);
    double& h = column[static_cast<std::size_t>(i - 1)];
    const double f = spktDot(n, w, v);
    h = f;
    spktAxpy(n, -f, v, w);
    // Most of w lay along v: what is left carries the cancellation error, so project again.
    if (f * f > theta) {
      const double f2 = spktDot(n, w, v);
      h += f2;
      spktAxpy(n, -f2, v, w);
    }
    nu -= h * h;
    if (nu < 0.0) nu = 0.0;
    theta = 0.98 * nu;
  }
  const double rho = std::sqrt(spktDot(n, w, w));
  column[static_cast<std::size_t>(k)] = rho;
  if (rho <= 0.0) return kMgsDependent;
  spktScale(n, 1.0 / rho, w);
  return 0;
}

namespace {

enum class Kind { kFOM, kGMRES, kFGMRES };

// Where a solve resumes; the value kept in ipar(10) is 10 x this + the operator phase.
enum Step : int {
  kIdle = 0,
  kResidual,   // the product for the cycle's residual is done
  kBeta,       // the cycle's residual is complete
  kArnoldi,    // Arnoldi step k: w = op(v(k)) into slot k+1
  kSolve,      // the cycle's last column is in R: solve and correct
  kCorrected,  // the right solve of the correction is done
  kCheck,      // the correction is in sol: restart or end
  kEnd,        // the status is set: the rate, then return
};

// Work length of the Krylov dimension m: n(m+2) (FGMRES n(2m+2)) + m(m+1)/2 + 3m + 2, and
// the positions of the areas behind the slots. A dimension of 65536 or more needs more than
// the integer range holds in R alone: the largest length then, which no work array has.
std::int64_t arnoldiLayout(SpktArnoldiState& st, int n, bool fgmres) {
  const std::int64_t m = st.m;
  if (m >= 65536) return INT64_MAX;
  st.iR = (fgmres ? 2 * m + 2 : m + 2) * n;
  st.iC = st.iR + m * (m + 1) / 2 + 1;
  st.iS = st.iC + m;
  st.iG = st.iS + m;
  return st.iG + m + 1;
}

// Cycle start: the product for the residual of sol (from slot 2 into slot 1).
void startCycle(SpktArnoldiState& st, int n, std::span<const double> sol, SpktIPar& ipar,
                std::span<double> work) {
  st.k = 0;
  spktCopy(n, sol.data(), spktSlot(work, n, 2));
  spktRequest(ipar, kSpktMatVec, n, 2, 1);
  st.resume = kResidual;
}

bool limitReached(const SpktIPar& ipar) {
  return ipar(kIpLimit) > 0 && ipar(kIpCount) >= ipar(kIpLimit);
}

class Arnoldi {
 public:
  Arnoldi(SpktArnoldiState& st, std::span<double> work) : st_(st), work_(work) {}

  // Entry row of column col of the Hessenberg matrix in the packed R.
  double& R(int col, int row) const {
    return at(st_.iR + static_cast<std::int64_t>(col) * (col - 1) / 2 + row);
  }
  std::span<double> column(int col) const {
    return work_.subspan(static_cast<std::size_t>(st_.iR + std::int64_t{col} * (col - 1) / 2),
                         static_cast<std::size_t>(col) + 1);
  }
  double& C(int i) const { return at(st_.iC + i); }
  double& S(int i) const { return at(st_.iS + i); }
  double& G(int i) const { return at(st_.iG + i); }

  // The rotations 1..k-1 of the earlier steps applied to column k.
  void rotateEarlier(int k) const {
    for (int i = 1; i < k; ++i) {
      const double hi = R(k, i), hi1 = R(k, i + 1);
      R(k, i) = C(i) * hi + S(i) * hi1;
      R(k, i + 1) = C(i) * hi1 - S(i) * hi;
    }
  }

  // GMRES and FGMRES after step k: rotate column k, update g and the residual estimate
  // |g(k+1)|. True to go on with step k+1.
  bool gmresRotate(int k, SpktIPar& ipar, SpktFPar& fpar) const {
    rotateEarlier(k);
    spktGivens(R(k, k), R(k, k + 1), C(k), S(k));
    G(k + 1) = -S(k) * G(k);
    G(k) = C(k) * G(k);
    fpar(kFpNorm) = std::fabs(G(k + 1));
    return !(k >= st_.m || fpar(kFpNorm) <= fpar(kFpTarget) || limitReached(ipar));
  }

  // FOM after step k: the estimate of the Galerkin residual from the column with the earlier
  // rotations; ending here, column k keeps that form (the square Galerkin system). True to
  // go on with step k+1.
  bool fomRotate(int k, SpktIPar& ipar, SpktFPar& fpar) const {
    rotateEarlier(k);
    const double p = G(k);
    if (R(k, k) != 0.0) fpar(kFpNorm) = std::fabs(R(k, k + 1) * p / R(k, k));
    if (k >= st_.m || fpar(kFpNorm) <= fpar(kFpTarget) || limitReached(ipar)) return false;
    spktGivens(R(k, k), R(k, k + 1), C(k), S(k));
    G(k) = C(k) * p;
    G(k + 1) = -S(k) * p;
    return R(k, k) != 0.0;
  }

  // y = R^-1 g over columns 1..k, by back-substitution into g.
  void backSubstitute(int k) const {
    for (int j = k; j >= 1; --j) {
      G(j) = G(j) / R(j, j);
      for (int i = 1; i < j; ++i) G(i) -= G(j) * R(j, i);
    }
  }

 private:
  double& at(std::int64_t pos) const { return work_[static_cast<std::size_t>(pos - 1)]; }
  SpktArnoldiState& st_;
  std::span<double> work_;
};

void arnoldiStep(Kind kind, SpktArnoldiState& st, int n, std::span<const double> rhs,
                 std::span<double> sol, SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  const bool fgmres = kind == Kind::kFGMRES;
  if (ipar(kIpReq) == 0) {
    st.resume = kIdle;
    st.op = 0;
    st.m = ipar(kIpKrylov) > 1 ? ipar(kIpKrylov) : kSpktKrylovDefault;
    if (!spktInit(st.flags, ipar, fpar, arnoldiLayout(st, n, fgmres), work)) return;
    startCycle(st, n, sol, ipar, work);
    return;
  }
  const Arnoldi a(st, work);
  const int m = st.m;
  const int scratch = m + 2;
  double* const v1 = spktSlot(work, n, 1);
  for (;;) {
    switch (st.resume) {
      case kResidual:
        ++ipar(kIpCount);
        ++ipar(kIpFresh);
        st.resume = kBeta;
        if (st.flags.left) {
          spktSub(n, rhs.data(), v1, spktSlot(work, n, 2));
          spktRequest(ipar, kSpktLeftSolve, n, 2, 1);
          return;
        }
        spktSub(n, rhs.data(), v1, v1);
        break;
      case kBeta: {
        const double beta = std::sqrt(spktDot(n, v1, v1));
        if (ipar(kIpCount) == 1) {
          fpar(kFpNorm0) = beta;
          fpar(kFpTarget) = fpar(kFpRtol) * beta + fpar(kFpAtol);
        }
        fpar(kFpNorm) = beta;
        a.G(1) = beta;
        if (beta <= fpar(kFpTarget)) {
          ipar(kIpReq) = kSpktConverged;
          fpar(kFpTested) = beta;
          st.resume = kEnd;
          break;
        }
        spktScale(n, 1.0 / beta, v1);
        st.k = 1;
        st.resume = kArnoldi;
        break;
      }
      case kArnoldi: {
        const int k = st.k;
        // FGMRES keeps z(k), the vector the product is taken of: the right solve of v(k),
        // or v(k) itself.
        int tmp = scratch;
        if (fgmres && st.flags.right)
          tmp = m + 2 + k;
        else if (fgmres && st.op == 0)
          spktCopy(n, spktSlot(work, n, k), spktSlot(work, n, m + 2 + k));
        if (spktApplyOp(st.op, st.flags, n, ipar, k, k + 1, tmp)) return;
        ++ipar(kIpCount);
        const int code = spktMGSReorth(n, work, k, a.column(k));
        ipar(kIpSaved) = code;
        if (code < 0) {
          // The cycle ends with the columns it has. A vanished vector (-3) left a written
          // column, which joins the triangle with the rotations of the earlier steps; after
          // -1 and -2 nothing of this step was written, so its column stays out.
          if (code == kMgsDependent)
            a.rotateEarlier(k);
          else
            a.R(k, k) = 0.0;
          st.resume = kSolve;
          break;
        }
        const bool more =
            kind == Kind::kFOM ? a.fomRotate(k, ipar, fpar) : a.gmresRotate(k, ipar, fpar);
        if (more)
          ++st.k;
        else
          st.resume = kSolve;
        break;
      }
      case kSolve: {
        int k = st.k;
        while (k >= 1 && a.R(k, k) == 0.0) --k;
        if (k == 0) {
          ipar(kIpReq) = kSpktBreakdown;
          ipar(kIpSaved) = kMgsNoDiagonal;
          st.resume = kEnd;
          break;
        }
        a.backSubstitute(k);
        st.k = k;
        st.resume = kCheck;
        if (fgmres) {
          for (int i = 1; i <= k; ++i)
            spktAxpy(n, a.G(i), spktSlot(work, n, m + 2 + i), sol.data());
          break;
        }
        spktScale(n, a.G(1), v1);
        for (int i = 2; i <= k; ++i) spktAxpy(n, a.G(i), spktSlot(work, n, i), v1);
        if (st.flags.right) {
          spktRequest(ipar, kSpktRightSolve, n, 1, scratch);
          st.resume = kCorrected;
          return;
        }
        spktAxpy(n, 1.0, v1, sol.data());
        break;
      }
      case kCorrected:
        spktAxpy(n, 1.0, spktSlot(work, n, scratch), sol.data());
        st.resume = kCheck;
        break;
      case kCheck:
        fpar(kFpTested) = fpar(kFpNorm);
        st.resume = kEnd;
        if (ipar(kIpSaved) != 0) {
          ipar(kIpReq) = kSpktBreakdown;
        } else if (!limitReached(ipar) && fpar(kFpTested) > fpar(kFpTarget)) {
          startCycle(st, n, sol, ipar, work);
          return;
        } else if (fpar(kFpTested) <= fpar(kFpTarget)) {
          ipar(kIpReq) = kSpktConverged;
        } else {
          ipar(kIpReq) = limitReached(ipar) ? kSpktLimit : kSpktNotANumber;
        }
        break;
      case kEnd:
        fpar(kFpRho) = spktRate(ipar, fpar, fpar(kFpNorm0) != 0.0 && fpar(kFpTested) != 0.0);
        st.resume = kIdle;
        return;
      default:
        return;
    }
  }
}

}  // namespace

void spktFOM(SpktArnoldiState& st, int n, std::span<const double> rhs, std::span<double> sol,
             SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  arnoldiStep(Kind::kFOM, st, n, rhs, sol, ipar, fpar, work);
  markResume(st, ipar);
}

void spktGMRES(SpktArnoldiState& st, int n, std::span<const double> rhs, std::span<double> sol,
               SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  arnoldiStep(Kind::kGMRES, st, n, rhs, sol, ipar, fpar, work);
  markResume(st, ipar);
}

void spktFGMRES(SpktArnoldiState& st, int n, std::span<const double> rhs, std::span<double> sol,
                SpktIPar& ipar, SpktFPar& fpar, std::span<double> work) {
  arnoldiStep(Kind::kFGMRES, st, n, rhs, sol, ipar, fpar, work);
  markResume(st, ipar);
}

}  // namespace hc
