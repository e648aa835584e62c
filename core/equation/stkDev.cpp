#include "core/equation/stkDev.h"

#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/equation/stkCorr.h"
#include "core/grid/stkGrid.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// The arrays of the drive, looked up once per pass: UGZ (u), the grid, density and porosity,
// and the working box of the last assembly.
struct DevKit {
  const StkGridState& s;
  StkArray3<double> u;
  const cf::Array3<float>& rho;
  const cf::Array3<float>& por;
  std::array<i32, 3> lo, hi;
  DevKit(const StkGridState& grid, StkArray3<double> ugz, const AcStkModelArrays& m,
         const StkLES& L)
      : s(grid), u(ugz), rho(m.RhoG), por(m.Porous), lo(L.SolveF), hi(L.SolveL) {}
  bool flow(i32 ix, i32 iy, i32 iz) const { return (s.mapcv(ix, iy, iz) & kMapFlow) != 0; }
};

DevKit devKit(HcContext& c) {
  return DevKit(c.stk, c.views.F8.column(c.cas.PhiIdx.IUGZ), c.marr.s, c.les);
}

float special(const HcContext& c, std::string_view key, float def) {
  float v = def;
  if (!acGetRSpeDat(c.cas.SpeDat, c.tools.os, key, v)) v = def;
  return v;
}

std::int32_t sweepNumber(HcContext& c) {
  return c.loop.iSweep;
}

// The target rate, evaluated at the first held CV of the plane.
float target(HcContext& c) {
  const StkGridState& s = c.stk;
  const CvPos at{s.R[0].IDF, s.R[1].IDF, 1, s.held(s.R[0].IDF, s.R[1].IDF, 1)};
  return acGetVariantValue(c, c.cas.MassRateZ, at);
}

// u limited to [lo, hi], the upper limit first.
double limited(double u, double lo, double hi) {
  if (u > hi) u = hi;
  if (u < lo) u = lo;
  return u;
}

// Σ RhoG·(UGZ + add)·Porous·|areal| over the flow CVs of the plane IZ = 1 in the working X and
// Y ranges: each term in double, the running sum in single precision.
template <class Add>
float planeRate(const DevKit& k, Add add) {
  float rate = 0;
  for (i32 iy = k.lo[1]; iy <= k.hi[1]; ++iy)
    for (i32 ix = k.lo[0]; ix <= k.hi[0]; ++ix) {
      if (!k.flow(ix, iy, 1)) continue;
      const double t = double{k.rho(ix, iy, 1)} * (k.u(ix, iy, 1) + add(ix, iy)) *
                       double{k.por(ix, iy, 1)} * double{std::abs(k.s.areal(ix, iy, 1))};
      rate = static_cast<float>(rate + t);
    }
  return rate;
}

// Every CV of the property box: the correction c = corr(value) added to scale·UGZ, limited to
// the variable's range; the correction and field extremes of the residual bookkeeping. True
// when a correction is not a number.
template <class Corr>
bool correctField(HcContext& c, double scale, Corr corr) {
  const StkGridState& s = c.stk;
  const TPhiInfo& p = *c.solve.CurPHI;
  TResidual& r = c.res;
  const StkArray3<double> u = c.views.F8.column(c.cas.PhiIdx.IUGZ);
  const cf::Array3<double>& fcor = c.les.FCOR;
  r.CurMaxCor = 0;
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  bool nan = false;
  for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) {
        const double d = corr(fcor(ix, iy, iz));
        if (std::isnan(d)) nan = true;
        r.CurMaxCor = std::max(r.CurMaxCor, std::abs(d));
        const double v = limited(u(ix, iy, iz) * scale + d, p.MinValue, p.MaxValue);
        r.CurMinPHI = std::min(r.CurMinPHI, v);
        r.CurMaxPHI = std::max(r.CurMaxPHI, v);
        u(ix, iy, iz) = v;
      }
  return nan;
}

// The friction factor of the rescaled field: |DPDZ|/(ρU²/2)·D with D the hydraulic diameter of
// a pipe of radius (cylindrical grid) or a channel of half-width x(NX); 0 without a flow CV.
float frictionFactor(const DevKit& k, float dpdz) {
  float rate = 0, area = 0, rho = 0;
  bool any = false;
  for (i32 iy = k.lo[1]; iy <= k.hi[1]; ++iy)
    for (i32 ix = k.lo[0]; ix <= k.hi[0]; ++ix) {
      if (!k.flow(ix, iy, 1)) continue;
      const float a = std::abs(k.s.areal(ix, iy, 1));
      rate = static_cast<float>(rate + double{k.rho(ix, iy, 1)} * k.u(ix, iy, 1) *
                                           double{k.por(ix, iy, 1)} * double{a});
      area += a * k.por(ix, iy, 1);
      rho = k.rho(ix, iy, 1);
      any = true;
    }
  if (!any) return 0;
  const i32 mesh = k.s.g.TypeMesh;
  const float L = (mesh == 2 || mesh == 4 ? 2.0f : 4.0f) * k.s.g.x(k.s.g.NX);
  const float U = rate / area / rho;
  return std::abs(dpdz) / (0.5f * rho * U * U) * L;
}

}  // namespace

void stkCalcMassRateZ(HcContext& c, float& rate) {
  rate = planeRate(devKit(c), [](i32, i32) { return 0.0; });
}

void stkCalcDevVel(HcContext& c, int mode) {
  const i32 model = c.cas.Src.ModelMassRateID;
  if (model == 2 || model == 3) {
    stkCalcDevVelRelax(c, mode);
  } else {
    stkCalcDevVelScale(c, mode);
  }
}

void stkCalcDevVelScale(HcContext& c, int mode) {
  AcIntSources& src = c.cas.Src;
  StkDevState& dev = c.stkDev;
  const DevKit k = devKit(c);
  if (mode == 1) {
    // The field and its equation become those of the unit gradient.
    const double d = src.DevDPDZCur + 1e-40f;
    TResidual& r = c.res;
    r.CurRefTotRes /= d;
    const StkLES& L = c.les;
    for (i32 iz = k.lo[2]; iz <= k.hi[2]; ++iz)
      for (i32 iy = k.lo[1]; iy <= k.hi[1]; ++iy)
        for (i32 ix = k.lo[0]; ix <= k.hi[0]; ++ix) {
          k.u(ix, iy, iz) /= d;
          if (!k.flow(ix, iy, iz)) continue;
          const float drive = k.por(ix, iy, iz) * k.s.volume(ix, iy, iz);
          L.Rp(ix, iy, iz) = L.Rp(ix, iy, iz) / d + drive;
          r.CurRefTotRes += std::abs(drive);
        }
    return;
  }
  dev.DevRateDev = 0;
  const cf::Array3<double>& fcor = c.les.FCOR;
  const float m = planeRate(k, [&](i32 ix, i32 iy) { return fcor(ix, iy, 1); });
  const float T = target(c);
  const float r = special(c, "Relax.DPDZ", 1.0f);
  const float s = src.DevDPDZCur;
  // A unit field without rate (no flow CV in the plane) gives no ratio: in single precision
  // T/1e-40 overflows, and the field would turn to NaN; the gradient then stays.
  if (m != 0) {
    const float v = T / (m + 1e-40f);
    src.DevDPDZCur = s + r * (v - s);
  }
  const double g = src.DevDPDZCur;
  correctField(c, g, [g](double f) { return f * g; });
  dev.DevKsi = frictionFactor(k, src.DevDPDZCur);
  stkApplyCycleBC(c);
}

void stkCalcDevVelRelax(HcContext& c, int mode) {
  AcIntSources& src = c.cas.Src;
  StkDevState& dev = c.stkDev;
  if (mode == 1) {
    const DevKit k = devKit(c);
    TResidual& r = c.res;
    const StkLES& L = c.les;
    for (i32 iz = k.lo[2]; iz <= k.hi[2]; ++iz)
      for (i32 iy = k.lo[1]; iy <= k.hi[1]; ++iy)
        for (i32 ix = k.lo[0]; ix <= k.hi[0]; ++ix) {
          if (!k.flow(ix, iy, iz)) continue;
          const float drive = k.por(ix, iy, iz) * src.DevDPDZCur * k.s.volume(ix, iy, iz);
          L.Rp(ix, iy, iz) += drive;
          r.CurRefTotRes += std::abs(drive);
        }
    return;
  }
  dev.DevKsi = 0;
  const TPhiInfo& p = *c.solve.CurPHI;
  if (correctField(c, 1.0, [](double f) { return f; }))
    acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(p.Name),
            "iSWEEP= " + std::to_string(sweepNumber(c)));
  acCheckErrors(c);
  if (sweepNumber(c) % src.StepDPDZ != 0) return;

  float M = 0;
  stkCalcMassRateZ(c, M);
  acDevNewtonUpdate(c, target(c), M);
}

void acDevNewtonUpdate(HcContext& c, float T, float M) {
  AcIntSources& src = c.cas.Src;
  StkDevState& dev = c.stkDev;
  const float r = special(c, "Relax.DPDZ", 1.0f);
  dev.DevMassRate = M;
  float& D = src.DevDPDZCur;
  dev.DevKsi = 0;
  if (src.ModelMassRateID == 3) {
    const float n = c.turb.on() ? 2.0f : 1.0f;
    const float lo = special(c, "Min.DPDZ", -1e10f);
    const float hi = special(c, "Max.DPDZ", 1e10f);
    dev.DevDPDZPrev = D;
    float g = (1 - r) * D + r * D * std::pow(T / M, n);
    // An undefined update takes the lower bound on the structured grid, the upper one on the
    // unstructured grid.
    if (std::isnan(g)) g = c.cas.IsUnstructured ? hi : lo;
    if (g < lo) g = lo;
    if (g > hi) g = hi;
    D = g;
    dev.DevRateDev = std::abs(T - M) / (std::abs(T) + 1e-10f);
    return;
  }
  dev.DevDPDZUsed = D;
  dev.DevRateDev = std::abs(T - M) / (std::abs(T) + 1e-10f);
  if (dev.DevDPDZPrev < -900.0f) {
    dev.DevDPDZPrev = D;
    dev.DevMassRatePrev = M;
    dev.DevDPDZSlope = M / D;
    D *= M > T ? 0.9f : 1.1f;
    return;
  }
  if (std::abs(T - M) < std::abs(T) * c.cas.PhiINFO(c.cas.PhiIdx.IUGZ).Eps) {
    dev.DevDPDZSlope = 0;
    return;
  }
  // The slope measured over the last step; without a step, or without a positive slope
  // measured or stored, the gradient stays (no division by 0).
  const float step = D - dev.DevDPDZPrev;
  if (step == 0) return;
  float k = (M - dev.DevMassRatePrev) / step;
  if (k > 0) {
    dev.DevDPDZSlope = k;
  } else {
    k = dev.DevDPDZSlope;
  }
  if (!(k > 0)) return;
  dev.DevDPDZPrev = D;
  dev.DevMassRatePrev = M;
  D = D + r * (T - M) / k;
}

void stkPeriodicDrive(HcContext& c, std::int32_t mode) {
  if (mode != 0 || !c.cas.IsStructured || c.cas.PhiIdx.IUGZ == 0) return;
  stkCalcMassRateZ(c, c.loop.DEV_FLOWRATE);
  // A split run (only with the given gradient) reports the rate through the whole plane, not
  // through the part of it that one process holds.
  if (c.run.IsParallel) mpSUM_4(c.loop.DEV_FLOWRATE);
  c.loop.KSI = c.stkDev.DevKsi;
}

}  // namespace hc
