/*
 * Adds the correction field FCOR to the current variable, clamps the result to the variable's
 * limits and gathers its extremes for the residual record. For PF the step is relaxed, the
 * pressure level can move into P0, and the same FCOR then drives the velocity components and the
 * mass flux hook. Cyclic ends are filled after the field is updated, and the refresh of unset
 * boundary values comes last. The variable is taken from iCurPHI throughout.
 */
#include "core/stkCorr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/acError.h"
#include "core/acSolvers.h"
#include "les/stkLES.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// Index 0 matches nothing, so a variable without an index is never taken for the current one.
bool isIndex(std::int32_t i, std::int32_t idx) {
  return idx != 0 && i == idx;
}

std::int32_t sweepNumber(HcContext& c) {
  return c.solve.calls.iSWEEP ? c.solve.calls.iSWEEP(c) : c.loop.iSweep;
}

// The shift of the pressure level: the correction of the reference CV, on the process that
// owns it, summed over the processes. A halo copy of the CV on a neighbour does not count: it
// would add the shift once more.
double levelShift(HcContext& c) {
  const cf::KidSolver& k = c.solver.Set;
  const std::int32_t at[3] = {k.IxpfZERO, k.IypfZERO, k.IzpfZERO};
  bool owns = at[0] != 0;
  for (int d = 0; d < 3 && owns; ++d) owns = at[d] >= c.stk.R[d].IAF && at[d] <= c.stk.R[d].IAL;
  double s = 0;
  if (owns && c.les.FCOR.holds(at[0], at[1], at[2])) s = c.les.FCOR(at[0], at[1], at[2]);
  // The sum is collective, so processes that do not own the CV must get here too, with 0. With 2.5
  // on the owner all of them return 2.5.
  if (c.run.IsParallel) mpSUM_8(s);
  return s;
}

// Step 8 for PF: the velocity component of each axis takes the pressure-correction difference
// across its faces times its coefficient.
void correctVelocities(HcContext& c) {
  // Uses FCOR without relaxation or level shift; a constant shift would cancel in the difference
  // anyway.
  const StkGridState& s = c.stk;
  const AcPhiIndex& idx = c.cas.PhiIdx;
  const std::int32_t iu[3] = {idx.IUGX, idx.IUGY, idx.IUGZ};
  const StkArray3<double> fcor = stkView(c.les.FCOR);
  for (int d = 0; d < 3; ++d) {
    if (s.N(d) <= 1 || iu[d] == 0) continue;
    StkDirArrays& w = c.stkWork.dir[static_cast<std::size_t>(d)];
    const StkArray3<double> u = c.views.F8.column(iu[d]);
    const bool piso = c.cas.IsPISO && !w.Corr_UG.empty();
    const std::int32_t n = s.N(d);
    AcCurrent& cur = c.cur;
    stkForEachFace(s, cur, d + 1, cur.PhaseMask, [&](int flag) {
      if (flag == 0) return;
      std::array<std::int32_t, 3> b{cur.ix, cur.iy, cur.iz};
      // The low neighbour of a face with flag 2 is the last inner CV across the cyclic joint: with
      // n = 10 it is CV 9.
      b[d] = flag == 2 ? n - 1 : b[d] - 1;
      // A higher correction on the low side pushes the velocity up: FCOR 3 below, 1 above and a
      // coefficient of 0.5 add 1.
      const double e =
          (fcor(b[0], b[1], b[2]) - fcor(cur.ix, cur.iy, cur.iz)) * w.ApUG(cur.ix, cur.iy, cur.iz);
      u(cur.ix, cur.iy, cur.iz) += e;
      // Overwritten, not summed: it holds the latest velocity correction only.
      if (piso) w.Corr_UG(cur.ix, cur.iy, cur.iz) = e;
    });
    if (c.run.IsParallel) stkExchangePhi(c.split, c.views.F8, iu[d]);
    stkRefreshBoundaryValues(c, iu[d]);
  }
  // Called after the loop so that the hook finds all components corrected.
  acNamedCall(c, c.solve.calls.stkGMassFlux, "stkGMassFlux");
}

}  // namespace

void stkAddCOR(HcContext& c) {
  const std::int32_t iphi = c.solve.iCurPHI;
  const TPhiInfo& phi = c.cas.PhiINFO(iphi);
  const AcPhiIndex& idx = c.cas.PhiIdx;
  // In this mode FCOR is not added to the Z velocity; the hook takes the place of the correction.
  if (c.cas.Src.DEV_MODE == 1 && isIndex(iphi, idx.IUGZ)) {
    acNamedCall(c, c.solve.calls.stkCalcDevVel, "stkCalcDevVel", 2);
    stkApplyCycleBC(c);
    stkAxisTreatment(c, idx.IUGZ);
    return;
  }
  TResidual& r = c.res;
  r.CurMaxCor = 0;
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  double alpha = 1, shift = 0;
  const bool isPF = isIndex(iphi, idx.IPF);
  if (isPF) {
    alpha = phi.Relax;
    if (c.loop.sweep.IsPLevelFree) {
      shift = levelShift(c);
      // P0 takes the whole shift, the field only the rest. With FCOR 5 at the reference CV, 7
      // elsewhere and Relax 0.5, P0 rises by 5, the reference CV stays and the other gains 1.
      c.cas.P0 = static_cast<float>(c.cas.P0 + shift);
    }
  }

  const StkGridState& s = c.stk;
  const StkArray3<double> f = c.views.F8.column(iphi);
  const StkArray3<double> fcor = stkView(c.les.FCOR);
  bool nan = false;
  for (std::int32_t iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (std::int32_t iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (std::int32_t ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) {
        const double d = fcor(ix, iy, iz);
        if (std::isnan(d)) nan = true;
        // The running value must stay the first argument: std::max then keeps it when d is NaN.
        r.CurMaxCor = std::max(r.CurMaxCor, std::abs(d));
        double v = f(ix, iy, iz) + (d - shift) * alpha;
        // A NaN passes the limits unchanged, so the field shows where it came from.
        if (!std::isnan(v)) v = std::max(phi.MinValue, std::min(phi.MaxValue, v));
        f(ix, iy, iz) = v;
        r.CurMinPHI = std::min(r.CurMinPHI, v);
        r.CurMaxPHI = std::max(r.CurMaxPHI, v);
      }
  if (nan)
    acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(phi.Name),
            "iSWEEP= " + std::to_string(sweepNumber(c)));
  acCheckErrors(c);

  if (isPF) correctVelocities(c);
  stkApplyCycleBC(c);
  const bool vel = isIndex(iphi, idx.IUGX) || isIndex(iphi, idx.IUGY) || isIndex(iphi, idx.IUGZ);
  if (!vel) stkRefreshUnsetBoundaryValues(c, iphi);
}

void stkApplyCycleBC(HcContext& c) {
  const StkGridState& s = c.stk;
  const std::int32_t iphi = c.solve.iCurPHI;
  const AcPhiIndex& idx = c.cas.PhiIdx;
  const std::int32_t iu[3] = {idx.IUGX, idx.IUGY, idx.IUGZ};
  const StkArray3<double> f = c.views.F8.column(iphi);
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = s.N(d);
    if (!s.IsCycleBC[d] || n <= 1) continue;
    const bool velocity = isIndex(iphi, iu[d]);
    const float w1 = d == 0 ? s.cxp(n - 1) : d == 1 ? s.cyp(n - 1) : s.czp(n - 1);
    const float w2 = d == 0 ? s.cxe(n - 1) : d == 1 ? s.cyn(n - 1) : s.czh(n - 1);
    std::array<std::int32_t, 3> lo{s.R[0].IPF, s.R[1].IPF, s.R[2].IPF};
    std::array<std::int32_t, 3> hi{s.R[0].IPL, s.R[1].IPL, s.R[2].IPL};
    // Collapses the cyclic axis, so the loops cross each line along it once.
    lo[d] = hi[d] = 1;
    const auto at = [&](std::array<std::int32_t, 3> p, std::int32_t i) -> double& {
      p[d] = i;
      return f(p[0], p[1], p[2]);
    };
    for (std::int32_t iz = lo[2]; iz <= hi[2]; ++iz)
      for (std::int32_t iy = lo[1]; iy <= hi[1]; ++iy)
        for (std::int32_t ix = lo[0]; ix <= hi[0]; ++ix) {
          const std::array<std::int32_t, 3> p{ix, iy, iz};
          if (velocity) {
            // The component along the axis lives on faces, and faces 2 and n are the same one.
            at(p, n) = at(p, 2);
            continue;
          }
          // Both end CVs get the value interpolated to the joint: 4 at n - 1 and 8 at 2 with
          // weights of 0.5 give 6.
          const double m = at(p, n - 1) * w1 + at(p, 2) * w2;
          at(p, 1) = m;
          at(p, n) = m;
        }
  }
}

}  // namespace hc
