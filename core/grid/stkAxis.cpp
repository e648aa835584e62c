#include "core/grid/stkAxis.h"

#include <cmath>

#include "core/base/acContext.h"
#include "core/case/acCore.h"

namespace hc {

namespace {

constexpr float kTwoPi = 6.2831855f;

// Linear in θ between (a, fa) and (b, fb).
double between(float theta, float a, double fa, float b, double fb) {
  return fa + (fb - fa) * (double{theta} - a) / (double{b} - a);
}

// The Z indices the axis treatment of a variable covers: the Z faces for UGZ, else the
// calculated CVs.
void zRange(const HcContext& c, std::int32_t iphi, i32& lo, i32& hi) {
  const StkRange& r = c.stk.R[2];
  const bool ugz = c.cas.PhiIdx.IUGZ != 0 && iphi == c.cas.PhiIdx.IUGZ;
  lo = ugz ? r.IUF : r.ISF;
  hi = ugz ? r.IUL : r.ISL;
}

}  // namespace

bool stkHasAxis(const HcContext& c) {
  const StkGridState& s = c.stk;
  const cf::StkGrid& g = s.g;
  if (s.cartesian() || g.NX <= 1 || !s.IsCycleBC[1]) return false;
  if (!(g.x(1) < 1e-10f)) return false;
  return 180.0f * g.y(g.NY) / 3.14159f >= 355.0f;
}

void stkAxisInit(HcContext& c, int mode) {
  StkAxisState& a = c.stkAxis;
  a = StkAxisState{};
  a.built = true;
  if (mode != 1 || !stkHasAxis(c)) return;
  const cf::StkGrid& g = c.stk.g;
  const i32 NY = g.NY;
  const i32 n = (NY / 4) * 4 + 4;
  a.IsAxis = true;
  a.NoTheta = n;
  a.theta.resize(static_cast<std::size_t>(n));
  a.cvY.resize(static_cast<std::size_t>(n));
  a.faceY.resize(static_cast<std::size_t>(n));
  a.ur.assign(static_cast<std::size_t>(n), 0.0f);
  a.ut.assign(static_cast<std::size_t>(n), 0.0f);
  for (i32 k = 1; k <= n; ++k) {
    const std::size_t i = static_cast<std::size_t>(k - 1);
    const float t = static_cast<float>(k - 1) * kTwoPi / static_cast<float>(n);
    a.theta[i] = t;
    i32 j = 2;
    while (j < NY && t > g.y(j)) ++j;
    a.cvY[i] = j == 2 || j == NY ? NY - 1 : j - 1;
    i32 f = 3;
    while (f < NY && t > g.yface(f)) ++f;
    a.faceY[i] = k == 1 ? 2 : f - 1;
  }
}

void stkAxisTreatment(HcContext& c, std::int32_t iphi) {
  if (!c.stkAxis.built) stkAxisInit(c, 1);
  const StkAxisState& a = c.stkAxis;
  const StkGridState& s = c.stk;
  if (!a.IsAxis || s.R[0].IDF != 1 || iphi == 0) return;
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (iphi == x.IUGX || iphi == x.IUGY) {
    stkAxisVelocityAverage(c);
    return;
  }
  const StkArray3<double> f = c.views.F8.column(iphi);
  const cf::StkGrid& g = s.g;
  i32 zlo = 0, zhi = 0;
  zRange(c, iphi, zlo, zhi);
  for (i32 iz = zlo; iz <= zhi; ++iz) {
    double sum = 0, width = 0;
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy) {
      sum += f(2, iy, iz) * g.dy(iy);
      width += g.dy(iy);
    }
    const double mean = sum / width;
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy) f(1, iy, iz) = mean;
  }
}

void stkAxisVelocityAverage(HcContext& c) {
  StkAxisState& a = c.stkAxis;
  const StkGridState& s = c.stk;
  const cf::StkGrid& g = s.g;
  const AcPhiIndex& x = c.cas.PhiIdx;
  if (!a.IsAxis || x.IUGX == 0 || x.IUGY == 0) return;
  const StkArray3<double> U = c.views.F8.column(x.IUGX);
  const StkArray3<double> V = c.views.F8.column(x.IUGY);
  const i32 NY = g.NY;
  const i32 n = a.NoTheta;
  const i32 q = n / 4;
  const float cp = s.cxp(2), ce = s.cxe(2);
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz) {
    // The angular velocity on X face 3 at Y face j (face NY is face 2 of the cyclic angle).
    const auto ugy = [&](i32 j) {
      if (j == NY) j = 2;
      return V(2, j, iz) * cp + V(3, j, iz) * ce;
    };
    double mr = 0, mt = 0;
    for (i32 k = 0; k < n; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      const float t = a.theta[i];
      // Radial: between the CV centres that bracket θ, across the cyclic seam when needed
      // (below the first centre from the last CV, above the last centre to the first).
      const i32 C = a.cvY[i];
      if (C + 1 == NY) {
        const bool low = t <= g.y(2);
        const float ya = low ? g.y(C) - kTwoPi : g.y(C);
        const float yb = low ? g.y(2) : g.y(2) + kTwoPi;
        a.ur[i] = static_cast<float>(between(t, ya, U(3, C, iz), yb, U(3, 2, iz)));
      } else {
        a.ur[i] = static_cast<float>(between(t, g.y(C), U(3, C, iz), g.y(C + 1), U(3, C + 1, iz)));
      }
      // Angular: between the Y faces that bracket θ; past face NY − 1 the bracket ends at
      // face NY (2π), which is face 2.
      const i32 L = a.faceY[i];
      a.ut[i] = static_cast<float>(between(t, g.yface(L), ugy(L), g.yface(L + 1), ugy(L + 1)));
      mr += a.ur[i];
      mt += a.ut[i];
    }
    mr /= n;
    mt /= n;
    const auto f = [&](i32 k) {
      const std::size_t i = static_cast<std::size_t>(k % n);
      const std::size_t j = static_cast<std::size_t>((k + q) % n);
      return 0.5 * ((a.ur[i] - mr) + (a.ur[j] - mr) + (a.ut[i] - mt) + (a.ut[j] - mt));
    };
    double vx = 0, vy = 0;
    for (i32 k = 0; k < n; ++k) {
      const double t = a.theta[static_cast<std::size_t>(k)];
      vx -= f(k + q) * std::cos(t) + f(k) * std::sin(t);
      vy += f(k) * std::cos(t) - f(k + q) * std::sin(t);
    }
    vx /= n;
    vy /= n;
    for (i32 j = 1; j <= NY; ++j)
      U(2, j, iz) = vx * std::cos(double{g.y(j)}) + vy * std::sin(double{g.y(j)});
    for (i32 j = 2; j <= NY; ++j)
      V(1, j, iz) = vy * std::cos(double{g.yface(j)}) - vx * std::sin(double{g.yface(j)});
  }
}

}  // namespace hc
