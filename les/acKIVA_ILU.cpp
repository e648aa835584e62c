#include "les/acKIVA_ILU.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ftools/atString.h"
#include "parall/mpReduce.h"
#include "sparskit2/csrKernels.h"

namespace hc {

using i32 = std::int32_t;

void acCSRPrecondAlloc(AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size) {
  acCSRAlloc(s, d, size);
  acCSRReadSettings(s, d);
  if (d.acPrintHeader) {
    d.acPrintHeader(40, "Солвер KIVA_ILU");
    d.acPrintItemReal8(kSpktTolKey, s.ilu.mDropTol, " ");
    d.acPrintItemInt(kSpktLfilKey, s.ilu.mLFIL);
  }
  const std::int64_t nmax = size.rows;
  acCSRAllocReal(d, "PreCond:mALU()", s.mALU, s.ilu.mIWK) &&
      acCSRAllocInt(d, "PreCond:mJLU()", s.mJLU, s.ilu.mIWK) &&
      acCSRAllocInt(d, "PreCond:mJU()", s.mJU, nmax + 1) &&
      acCSRAllocInt(d, "PreCond:mJWORK()", s.mJWORK, 2 * nmax + 2) &&
      acCSRAllocReal(d, "PreCond:mWORK()", s.mWORK, nmax + 1);
  d.acCheckErrors();
}

void acKIVA_ILUInit(AcKIVA_ILU& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSizes& size) {
  acCSRPrecondAlloc(s, d, size);
  const std::int64_t nmax = s.size.rows;
  acCSRAllocReal(d, "KIVA_ILU:mKIV_R()", k.mKIV_R, nmax) &&
      acCSRAllocReal(d, "KIVA_ILU:mKIV_RSAVE()", k.mKIV_RSAVE, nmax) &&
      acCSRAllocReal(d, "KIVA_ILU:mKIV_P()", k.mKIV_P, nmax) &&
      acCSRAllocReal(d, "KIVA_ILU:mKIV_PDASH()", k.mKIV_PDASH, nmax) &&
      acCSRAllocReal(d, "KIVA_ILU:mKIV_Q()", k.mKIV_Q, nmax) &&
      acCSRAllocReal(d, "KIVA_ILU:mKIV_QDASH()", k.mKIV_QDASH, nmax);
  d.acCheckErrors();
}

void acKIVA_ILUFree(AcKIVA_ILU& k, AcCSR& s) {
  acCSRPrecondFree(s);
  for (CsrArray<double>* a :
       {&k.mKIV_R, &k.mKIV_RSAVE, &k.mKIV_P, &k.mKIV_PDASH, &k.mKIV_Q, &k.mKIV_QDASH})
    acCSRFreeReal(*a);
}

void acKIVA_ILUPrecond(const AcCSR& s, std::span<const double> in, std::span<double> out) {
  if (s.mNRow == 0) return;
  csrLUSolve(s.mNRow, in, out, s.mALU.span(), s.mJLU.span(), s.mJU.span());
}

namespace {

// Row i (from 0) of r = b - A x without the couplings to halo values, the entries in order.
inline double residualRow(std::size_t i, const double* a, const i32* ja, const i32* ia,
                          const double* b, const double* x) {
  double h = b[i];
  const i32 end = ia[i + 1] - 1;
  for (i32 k = ia[i] - 1; k < end; ++k) h -= a[k] * x[ja[k] - 1];
  return h;
}

// The residual of the trial point, r = b - A x over the n rows with the couplings to halo
// values (as acCSRResidual), and the two sums s1 = sum of (rs - r)·qd and s2 = sum of q·qd over
// the rows in order. Without couplings a row's residual is final when it is formed, so the sums
// run in the same pass.
void trialResidual(const AcCSR& s, double* r, const double* rs, const double* q, const double* qd,
                   double sv[2]) {
  const std::size_t n = static_cast<std::size_t>(s.mNRow);
  const double* a = s.mA.v.data();
  const i32* ja = s.mJA.v.data();
  const i32* ia = s.mIA.v.data();
  const double* b = s.mRP.v.data();
  const double* x = s.mSOL.v.data();
  const bool coupled = s.mNCoup > 0;
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double h = residualRow(i, a, ja, ia, b, x);
    r[i] = h;
    if (!coupled) {
      s1 += (rs[i] - h) * qd[i];
      s2 += q[i] * qd[i];
    }
  }
  if (coupled) {
    for (i32 c = 1; c <= s.mNCoup; ++c) r[s.mISOL(c) - 1] -= s.mHA(c) * s.mSOL(s.mIHALO(c));
    for (std::size_t i = 0; i < n; ++i) {
      s1 += (rs[i] - r[i]) * qd[i];
      s2 += q[i] * qd[i];
    }
  }
  sv[0] = s1;
  sv[1] = s2;
}

// The largest distance of a column above its row: the rows of x a row's residual needs.
i32 upperReach(const AcCSR& s) {
  i32 reach = 0;
  for (i32 i = 1; i <= s.mNRow; ++i)
    for (i32 k = s.mIA(i); k < s.mIA(i + 1); ++k) reach = std::max(reach, s.mJA(k) - i);
  return reach;
}

}  // namespace

void acKIVA_ILUSolve(AcKIVA_ILU& k, AcCSR& s, const AcHYPREDriver& d, const AcCSRSystem& sys,
                     const AcCSRCurrent& cur) {
  const LesCurrent& les = cur.cur.les;
  const i32 L = les.acGetPHIMaxIter();
  acCSRFillILU(s, d, sys, cur);
  const std::string name = les.CurPHI ? ft::trimr(les.CurPHI->Name) : std::string();
  HypreProfPhase run(d, name + "KIVA_ILU::Run.");

  const bool par = sys.IsParallel;
  const i32 n = s.mNRow;
  const std::size_t nz = static_cast<std::size_t>(n);
  double* x = s.mSOL.v.data();
  // r and the saved residual trade their arrays at each trial step instead of copying.
  double* r = k.mKIV_R.v.data();
  double* rs = k.mKIV_RSAVE.v.data();
  double* p = k.mKIV_P.v.data();
  double* z = k.mKIV_PDASH.v.data();
  double* q = k.mKIV_Q.v.data();
  double* qd = k.mKIV_QDASH.v.data();
  // The two preconditioner solves run row by row inside the passes around them: z = M^-1 r
  // forward with the step that ends the previous pass (or before the first) and backward with
  // the trial step; M^-1 q forward with the update of p and q. A factor without off-diagonal
  // entries (fill 0) is the diagonal alone: each solve is a product with it, and z is formed
  // again where it is needed instead of being stored.
  const double* alu = n > 0 ? s.mALU.v.data() : nullptr;
  const i32* jlu = n > 0 ? s.mJLU.v.data() : nullptr;
  const i32* ju = n > 0 ? s.mJU.v.data() : nullptr;
  const bool diag = n > 0 && jlu[n] == n + 2;
  const auto lower = [&](i32 i, double v, const double* sol) {
    return csrLURowLower(i, v, sol, alu, jlu, ju);
  };
  const auto upper = [&](i32 i, double v, const double* sol) {
    return csrLURowUpper(i, v, sol, alu, jlu, ju);
  };
  // Serially with the diagonal factor (no halo couplings), the step that ends a pass also makes the
  // next trial step and, `reach` rows behind it, the residual of the trial point: one pass instead
  // of three. The true step waits in z until the stop test has passed or failed.
  const bool fuse = diag && !par && s.mNCoup == 0;
  const i32 reach = fuse ? upperReach(s) : 0;
  const double* a = s.mA.v.data();
  const i32* ja = s.mJA.v.data();
  const i32* ia = s.mIA.v.data();
  const double* b = s.mRP.v.data();

  double B = acCSRResidual(s, std::span<double>(r, nz));
  if (par) mpSUM_8(B);
  std::fill_n(p, nz, 0.0);
  std::fill_n(q, nz, 0.0);
  std::fill_n(qd, nz, 0.0);
  if (!diag && L >= 1)
    for (i32 i = 1; i <= n; ++i) z[i - 1] = lower(i, r[i - 1], z);

  LesStat stat;
  stat.BegRes = B;
  stat.EndRes = B;
  bool tried = false;  // the trial step and its residual are made; sv holds their sums
  double sv[2] = {0, 0};
  for (i32 it = 1; it <= L; ++it) {
    stat.LESIter = it;
    if (!tried) {
      // z = M^-1 r and the trial step x + z.
      if (diag) {
        for (std::size_t i = 0; i < nz; ++i) x[i] += alu[i] * r[i];
      } else {
        for (i32 i = n; i >= 1; --i) {
          z[i - 1] = upper(i, z[i - 1], z);
          x[i - 1] += z[i - 1];
        }
      }
      std::swap(r, rs);
      if (par) acCSRExchangeSol(s, sys);
      sv[0] = sv[1] = 0;
      if (n > 0) trialResidual(s, r, rs, q, qd, sv);
    }
    tried = false;
    if (par) mpSUMN_8(sv, 2);
    double tv[2] = {0, 0};
    if (n > 0) {
      const double beta = -sv[0] / (sv[1] + 1e-40);
      if (diag) {
        for (std::size_t i = 0; i < nz; ++i) {
          p[i] = beta * p[i] + alu[i] * rs[i];
          q[i] = (rs[i] - r[i]) + beta * q[i];
          qd[i] = alu[i] * q[i];
          tv[0] += qd[i] * rs[i];
          tv[1] += qd[i] * q[i];
        }
      } else {
        for (i32 i = 1; i <= n; ++i) {
          const std::size_t e = static_cast<std::size_t>(i - 1);
          p[e] = beta * p[e] + z[e];
          q[e] = (rs[e] - r[e]) + beta * q[e];
          qd[e] = lower(i, q[e], qd);
        }
        for (i32 i = n; i >= 1; --i) qd[i - 1] = upper(i, qd[i - 1], qd);
        for (std::size_t i = 0; i < nz; ++i) {
          tv[0] += qd[i] * rs[i];
          tv[1] += qd[i] * q[i];
        }
      }
    }
    if (par) mpSUMN_8(tv, 2);
    if (std::abs(tv[1]) < 1e-30) break;
    const double alpha = tv[0] / tv[1];
    double rMax = 0, e = 0, cMax = 0;
    const bool more = it < L;
    if (fuse && more) {
      // Row i: the true step into z, the new residual into r, the next trial step into x; row
      // i - reach: the residual of the trial point into rs and the sums of the next pass.
      double s1 = 0, s2 = 0;
      const auto trialRow = [&](std::size_t j) {
        const double h = residualRow(j, a, ja, ia, b, x);
        rs[j] = h;
        s1 += (r[j] - h) * qd[j];
        s2 += q[j] * qd[j];
      };
      const std::size_t lag = static_cast<std::size_t>(reach);
      for (std::size_t i = 0; i < nz; ++i) {
        const double xt = x[i] - alu[i] * rs[i] + alpha * p[i];
        r[i] = rs[i] - alpha * q[i];
        rMax = std::max(rMax, std::abs(r[i]));
        e += std::abs(r[i]);
        cMax = std::max(cMax, std::abs(xt));
        z[i] = xt;
        x[i] = xt + alu[i] * r[i];
        if (i >= lag) trialRow(i - lag);
      }
      for (std::size_t j = nz > lag ? nz - lag : 0; j < nz; ++j) trialRow(j);
      sv[0] = s1;
      sv[1] = s2;
    } else {
      // The true step, and (when another pass may follow) the forward half of the next z.
      const bool ahead = !diag && more;
      for (i32 i = 1; i <= n; ++i) {
        const std::size_t m = static_cast<std::size_t>(i - 1);
        x[m] = x[m] - (diag ? alu[m] * rs[m] : z[m]) + alpha * p[m];
        r[m] = rs[m] - alpha * q[m];
        rMax = std::max(rMax, std::abs(r[m]));
        e += std::abs(r[m]);
        cMax = std::max(cMax, std::abs(x[m]));
        if (ahead) z[m] = lower(i, r[m], z);
      }
    }
    if (par) {
      mpSUM_8(e);
      mpMAX2_8(rMax, cMax);
    }
    stat.EndRes = e;
    if (les.acLESConverged(rMax, e, cMax)) {
      if (fuse && more) std::copy_n(z, nz, x);
      break;
    }
    if (fuse && more) {
      std::swap(r, rs);
      tried = true;
    }
  }
  lesStoreStat(les, stat);
  acCSRStoreSolution(s, sys);
}

}  // namespace hc
