#include "core/equation/stkDevTEM.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acVariant.h"
#include "core/equation/stkDevPatch.h"
#include "core/equation/stkHeat.h"
#include "core/grid/stkGrid.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kMsgDevWalls = 144;

// The condition code of a coefficient: the nearest whole number to 1e-30·coefficient (-1 a
// given value, -2 a given flux).
i32 conditionCode(float coef) {
  return static_cast<i32>(std::lround(1e-30f * coef));
}

// Mode 1: the walls of a constant-wall-temperature case.
void checkConstWalls(HcContext& c) {
  AcCase& cas = c.cas;
  AcIntSources& src = cas.Src;
  src.DEV_TWALL = -666.0f;
  bool fits = true;
  for (i32 ip = 1; ip <= cas.Patches.size() && fits; ++ip) {
    if (cas.Patches(ip).Type != cf::kObjBS) continue;
    const i32 ib = acFindBound(cas, ip, cas.PhiIdx.ITG);
    if (ib == 0) continue;
    float coef = 0, value = 0;
    bool coefConst = false, valueConst = false;
    acGetVariantConst(cas.VBound(ib).Coef, coef, coefConst);
    acGetVariantConst(cas.VBound(ib).Value, value, valueConst);
    const i32 code = conditionCode(coef);
    if (!coefConst || !valueConst) {
      fits = false;
    } else if (code == -2) {
      fits = std::abs(value) <= 1e-10f;
    } else if (code == -1) {
      if (src.DEV_TWALL <= -665.0f) {
        src.DEV_TWALL = value;
      } else {
        fits = std::abs(src.DEV_TWALL - value) <= 1.0f;
      }
    } else {
      fits = false;
    }
  }
  if (!fits) {
    acError(c, acMsg(c.msg, kMsgDevWalls), "DEV_TG_MODE=devTG_CONST", " ");
  } else if (std::abs(src.DEV_TWALL) <= 0.01f) {
    acError(c, acMsg(c.msg, kMsgDevWalls), "TWALL=0", " ");
  }
  acCheckErrors(c);
}

// The walls whose temperature and heat flux the periodic temperature reads: boundary-surface
// patches flagged as walls (the same on every process, whether or not it holds them).
bool isWall(const TPatch& p) {
  return p.Type == cf::kObjBS && p.IsWall;
}

// Mode 2, step 1: the area-weighted mean temperature of the walls: with TS solved, the interface
// temperature of the fluid-structure patches (the coefficients of TG and TS formed first), else
// the boundary values of the walls with a condition of TG.
void meanWallTemperature(HcContext& c) {
  AcCase& cas = c.cas;
  float sum = 0, area = 0;
  bool any = false;
  const bool fs = cas.PhiIdx.ITS != 0;
  StkFSKit k;
  if (fs) {
    stkCalcGamTG(c);
    stkCalcGamTS(c);
    k = stkFSKit(c);
  }
  const StkArray3<double> tg = c.views.F8.column(cas.PhiIdx.ITG);
  for (i32 ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    StkPatchStats st;
    if (fs && p.Type == cf::kObjFSFace) {
      st = stkAverageOnFS(k, p);
    } else if (!fs && isWall(p) && acFindBound(cas, ip, cas.PhiIdx.ITG) != 0) {
      st = stkAverageOnBS(c.stk, tg, p, c.run.IsParallel);
    } else {
      continue;
    }
    sum += st.sum;
    area += st.weight;
    any = true;
  }
  cas.Src.DEV_TWALL = any ? sum / (1e-40f + area) : 0.0f;
}

// Mode 2, step 2: Σ q·A and Σ A over the faces of the walls' conditions of TG (flow side)
// and, when TS is solved, of TS (structure side).
void wallHeat(HcContext& c, double& Q, double& S) {
  AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  const StkGridState& s = c.stk;
  for (i32 ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    if (p.Type != cf::kObjBS) continue;
    const auto add = [&](i32 iphi, i32 side) {
      const i32 ib = acFindBound(cas, ip, iphi);
      if (ib == 0) return;
      const TVariant& v = cas.VBound(ib).Value;
      stkForEachPatchSide(s, p, [&](const CvPos& at, const std::array<i32, 3>&, float area) {
        if ((s.mapcv(at.ix, at.iy, at.iz) & side) == 0) return;
        const float q = acGetVariantValue(c, v, at);
        Q += double{q} * std::abs(area);
        S += std::abs(area);
      });
    };
    if (p.IsWall) add(x.ITG, kMapFlow);
    if (x.ITS != 0) add(x.ITS, kMapStruct);
  }
}

// Σ f(ρ·w·Porous·|Az|, ix, iy) over the flow CVs of the layer IZ = 1 that this process
// calculates.
template <class F>
void overLayer(HcContext& c, F&& f) {
  const StkGridState& s = c.stk;
  const AcStkModelArrays& m = c.marr.s;
  const StkArray3<double> w = c.views.F8.column(c.cas.PhiIdx.IUGZ);
  if (s.R[2].ISF > 1) return;
  for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
    for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
      if ((s.mapcv(ix, iy, 1) & kMapFlow) == 0) continue;
      const double g = double{m.RhoG(ix, iy, 1)} * w(ix, iy, 1) * double{m.Porous(ix, iy, 1)} *
                       double{std::abs(s.areal(ix, iy, 1))};
      f(g, ix, iy);
    }
}

// Mode 2, step 3: the streamwise gradient from the energy balance of the layer.
void streamwiseGradient(HcContext& c, double Q) {
  AcIntSources& src = c.cas.Src;
  double m = 0;
  float cp = -std::numeric_limits<float>::max();
  overLayer(c, [&](double g, i32 ix, i32 iy) {
    m += g;
    cp = c.marr.s.CpG(ix, iy, 1);
  });
  if (c.run.IsParallel) {
    mpSUM_8(m);
    mpMAX_4(cp);
  }
  // No flow CV on any process: no heat capacity either.
  if (cp == -std::numeric_limits<float>::max()) cp = 1.0f;
  src.DEV_DTDZ = static_cast<float>(Q / (m + 1e-20) / cp / c.stk.g.dz(1));
}

// The bulk temperature of the layer and the volume-mean temperature of the flow.
void bulkAndVolume(HcContext& c) {
  AcIntSources& src = c.cas.Src;
  const StkGridState& s = c.stk;
  const AcStkModelArrays& m = c.marr.s;
  const StkArray3<double> T = c.views.F8.column(c.cas.PhiIdx.ITG);
  std::array<double, 4> sums{};  // Σ g·T, Σ g, Σ Porous·V·T, Σ Porous·V
  overLayer(c, [&](double g, i32 ix, i32 iy) {
    sums[0] += g * T(ix, iy, 1);
    sums[1] += g;
  });
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        if ((s.mapcv(ix, iy, iz) & kMapFlow) == 0) continue;
        const double pv = double{m.Porous(ix, iy, iz)} * double{s.volume(ix, iy, iz)};
        sums[2] += pv * T(ix, iy, iz);
        sums[3] += pv;
      }
  if (c.run.IsParallel) mpSUMN_8(sums.data(), 4);
  src.DEV_TBULK = static_cast<float>(sums[0] / (sums[1] + 1e-20));
  src.DEV_TVOL = static_cast<float>(sums[2] / (sums[3] + 1e-20));
}

// The reference WhatTZERO chooses moves to 0: the shift, or false with TNONE.
bool referenceShift(AcIntSources& src, float& shift) {
  if (src.WhatTZEROID == 1) {
    shift = src.DEV_TBULK;
    src.DEV_TVOL = src.DEV_TVOL - src.DEV_TBULK;
    src.DEV_TBULK = 0;
    return true;
  }
  if (src.WhatTZEROID == 2) {
    shift = src.DEV_TVOL;
    src.DEV_TBULK = src.DEV_TBULK - src.DEV_TVOL;
    src.DEV_TVOL = 0;
    return true;
  }
  return false;
}

// The shift taken from variable iphi in every flow CV of the layer IZ = 1 (the property CVs,
// so the linked halos agree), then its boundary values refreshed.
void shiftLayer(HcContext& c, i32 iphi, float shift) {
  const StkGridState& s = c.stk;
  const StkArray3<double> f = c.views.F8.column(iphi);
  for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
    for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix)
      if ((s.mapcv(ix, iy, 1) & kMapFlow) != 0) f(ix, iy, 1) -= shift;
  stkRefreshUnsetBoundaryValues(c, iphi);
}

}  // namespace

void stkCalcDevTEM(HcContext& c, int mode) {
  AcIntSources& src = c.cas.Src;
  if (src.DEV_TG_MODE == 0) return;
  if (mode == 1) {
    if (src.DEV_TG_MODE == 1) checkConstWalls(c);
    return;
  }
  if (mode == 2) {
    if (src.DEV_TG_MODE == 2) meanWallTemperature(c);
    double Q = 0, S = 1e-20;
    wallHeat(c, Q, S);
    if (c.run.IsParallel) {
      double q = Q, a = S - 1e-20;
      mpSUM2_8(q, a);
      Q = q;
      S = a + 1e-20;
    }
    src.DEV_QWALL = static_cast<float>(Q / S);
    streamwiseGradient(c, Q);
    return;
  }
  bulkAndVolume(c);
  float shift = 0;
  if (src.DEV_TG_MODE != 2 || !referenceShift(src, shift)) return;
  shiftLayer(c, c.cas.PhiIdx.ITG, shift);
}

void stkShiftTempRef(HcContext& c) {
  AcIntSources& src = c.cas.Src;
  const AcPhiIndex& x = c.cas.PhiIdx;
  src.DEV_TBULK = 0;
  src.DEV_TVOL = 0;
  if (c.stk.g.NZ != 1 || src.DEV_MODE == 0 || src.DEV_TG_MODE != 0 || x.IUGZ == 0) return;
  bulkAndVolume(c);
  float shift = 0;
  if (!referenceShift(src, shift)) return;
  shiftLayer(c, x.ITG, shift);
  if (c.fields.IsCoupledSolveTGS && x.ITS != 0) shiftLayer(c, x.ITS, shift);
}

}  // namespace hc
