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
    double h = b[i];
    const i32 end = ia[i + 1] - 1;
    for (i32 k = ia[i] - 1; k < end; ++k) h -= a[k] * x[ja[k] - 1];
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
  // entries (fill 0) is the diagonal alone, and each solve a product with it.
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
  for (i32 it = 1; it <= L; ++it) {
    stat.LESIter = it;
    // z = M^-1 r and the trial step x + z.
    if (diag) {
      for (std::size_t i = 0; i < nz; ++i) {
        z[i] = alu[i] * r[i];
        x[i] += z[i];
      }
    } else {
      for (i32 i = n; i >= 1; --i) {
        z[i - 1] = upper(i, z[i - 1], z);
        x[i - 1] += z[i - 1];
      }
    }
    std::swap(r, rs);
    if (par) acCSRExchangeSol(s, sys);
    double sv[2] = {0, 0};
    if (n > 0) trialResidual(s, r, rs, q, qd, sv);
    if (par) mpSUMN_8(sv, 2);
    double tv[2] = {0, 0};
    if (n > 0) {
      const double beta = -sv[0] / (sv[1] + 1e-40);
      if (diag) {
        for (std::size_t i = 0; i < nz; ++i) {
          p[i] = beta * p[i] + z[i];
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
    // The true step, and (when another pass may follow) the forward half of the next z.
    const bool ahead = !diag && it < L;
    double rMax = 0, e = 0, cMax = 0;
    for (i32 i = 1; i <= n; ++i) {
      const std::size_t m = static_cast<std::size_t>(i - 1);
      x[m] = x[m] - z[m] + alpha * p[m];
      r[m] = rs[m] - alpha * q[m];
      rMax = std::max(rMax, std::abs(r[m]));
      e += std::abs(r[m]);
      cMax = std::max(cMax, std::abs(x[m]));
      if (ahead) z[m] = lower(i, r[m], z);
    }
    if (par) {
      mpSUM_8(e);
      mpMAX2_8(rMax, cMax);
    }
    stat.EndRes = e;
    if (les.acLESConverged(rMax, e, cMax)) break;
  }
  lesStoreStat(les, stat);
  acCSRStoreSolution(s, sys);
}

}  // namespace hc
