#include "core/equation/uskDevTEM.h"

#include <cmath>
#include <limits>
#include <string>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCore.h"
#include "core/case/acVariant.h"
#include "core/equation/stkDevPatch.h"
#include "core/equation/uskBC.h"
#include "core/equation/uskDev.h"
#include "core/equation/uskDiffCoef.h"
#include "core/equation/uskFVE.h"
#include "core/equation/uskFlowAccess.h"
#include "core/equation/uskSrc.h"
#include "ftools/atString.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

constexpr int kMsgDevWalls = 144;
constexpr std::string_view kCycle = "CYCLE_BS_Z";
constexpr double kTiny = 1e-20;

// The walls whose temperature and heat flux the periodic temperature reads: boundary-surface
// patches with the wall flag and a condition of TG (the same on every process).
i32 wallBound(const AcCase& cas, i32 ip) {
  const TPatch& p = cas.Patches(ip);
  if (p.Type != cf::kObjBS || !p.IsWall) return 0;
  return acFindBound(cas, ip, cas.PhiIdx.ITG);
}

// Mode 2, step 1: the area-weighted mean temperature of the walls: with TS solved, the interface
// temperature of the fluid-structure patches (the coefficients of TG and TS formed first), else
// the boundary values of the walls.
void meanWallTemperature(HcContext& c) {
  AcCase& cas = c.cas;
  double sum = 0, area = kTiny;
  const bool fs = cas.PhiIdx.ITS != 0;
  UskFSKit k;
  if (fs) {
    UskDiffCoef gam = uskDiffCoefOf(c.uskWork);
    uskCalcGamTG(c, gam);
    uskCalcGamTS(c, gam);
    k = uskFSKit(c);
  }
  for (i32 ip = 1; ip <= cas.Patches.size(); ++ip) {
    const TPatch& p = cas.Patches(ip);
    StkPatchStats st;
    if (fs && p.Type == cf::kObjFSFace) {
      st = uskAverageOnFS(k, p);
    } else if (!fs && wallBound(cas, ip) != 0) {
      st = uskAverageOnBS(c.ugrid.grid, c.fields.usFBV, cas.PhiIdx.ITG, p, c.run.IsParallel);
    } else {
      continue;
    }
    sum += st.sum;
    area += st.weight;
  }
  cas.Src.DEV_TWALL = static_cast<float>(sum / area);
}

// Mode 2, step 2: Σ q·a and Σ a over the cells beside the walls (the weight of a cell: the face
// area times its flow fraction), summed over the processes.
void wallHeat(HcContext& c, double& Q, double& W) {
  AcCase& cas = c.cas;
  UskSrcState& s = c.usrc;
  Q = 0;
  W = 0;
  uskSetSourcePHI(c, 0, cas.PhiIdx.ITG);
  for (i32 ip = 1; ip <= cas.Patches.size(); ++ip) {
    const i32 ib = wallBound(cas, ip);
    if (ib == 0 || cas.Patches(ip).active != 1) continue;
    s.zone = ip;
    uskForEachSourceCell(c, [&](const UskPos& q, double a) { uskSumWallHeat(c, q, ib, a, Q, W); });
  }
  s.zone = 0;
  if (c.run.IsParallel) mpSUM2_8(Q, W);
  W += kTiny;
}

// Mode 2, step 3: the streamwise gradient of the energy balance over a period.
void streamwiseGradient(HcContext& c, double Q) {
  const i32 ip = uskRequireCycle(c, "uskCalcDevTEM");
  const UskGrid& g = c.ugrid.grid;
  const cf::Array<double, 2>& mf = c.uskWork.fcMflow;
  const cf::Array<float, 2>& CpG = c.marr.u.CpG;
  double M = 0;
  float cp = -std::numeric_limits<float>::max();
  uskForCycleFaces(c, ip, [&](i32 face, i32 P, i32) {
    M += mf(face, 1);
    if (CpG.allocated()) cp = CpG(P, 1);
  });
  if (c.run.IsParallel) {
    mpSUM_8(M);
    mpMAX_4(cp);
  }
  // No face on any process: no heat capacity either.
  if (cp == -std::numeric_limits<float>::max()) cp = 1.0f;
  const double Lz = double{g.uszl(g.NFZ)} - g.uszf(1);
  c.cas.Src.DEV_DTDZ = static_cast<float>(Q / (kTiny + M) / cp / Lz);
}

// The reference WhatTZERO chooses moves to 0: the shift, or false with TNONE.
bool referenceShift(AcIntSources& src, double& shift) {
  if (src.WhatTZEROID == 0) return false;
  if (src.WhatTZEROID == 1) {
    shift = src.DEV_TBULK;
    src.DEV_TVOL -= src.DEV_TBULK;
    src.DEV_TBULK = 0;
  } else {
    shift = src.DEV_TVOL;
    src.DEV_TBULK -= src.DEV_TVOL;
    src.DEV_TVOL = 0;
  }
  return true;
}

// TG less the shift: with TG and TS solved as one system both in every local cell, else TG in
// the flow cells; then the zero-gradient boundary values.
void shiftFields(HcContext& c, double shift) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const UskGrid& g = c.ugrid.grid;
  cf::Array<double, 2>& F = c.fields.usF8;
  if (c.fields.IsCoupledSolveTGS && x.ITS != 0) {
    for (const i32 iphi : {x.ITG, x.ITS}) {
      for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) F(k, iphi) -= shift;
      uskSetZeroGradBound(c, iphi);
    }
    return;
  }
  const UskListView l = uskCellList(c.ugrid, kUskPhaseFlow);
  for (i32 i = 1; i <= l.size(); ++i) F(l.at(i), x.ITG) -= shift;
  uskSetZeroGradBound(c, x.ITG);
}

// The bulk and volume-mean temperatures on the patch, then the shift.
void bulkAndShift(HcContext& c, std::string_view patch) {
  AcIntSources& src = c.cas.Src;
  src.DEV_TBULK = static_cast<float>(uskCalcDevTBULK(c, patch));
  src.DEV_TVOL = static_cast<float>(uskCalcTVolume(c));
  double shift = 0;
  if (referenceShift(src, shift)) shiftFields(c, shift);
}

}  // namespace

void uskSumWallHeat(HcContext& c, const UskPos& q, std::int32_t i, double a, double& Q, double& W) {
  W += a;
  Q += a * acGetVariantValue(c, c.cas.VBound(i).Value, q.cell);
}

void uskCalcDevTEM(HcContext& c, int mode) {
  AcIntSources& src = c.cas.Src;
  if (mode == 1) {
    if (src.DEV_TG_MODE == 1)
      acError(c, acMsg(c.msg, kMsgDevWalls), "DEV_TG_MODE=devTG_CONST", "UNCartes Grid");
    acCheckErrors(c);
    return;
  }
  if (src.DEV_TG_MODE == 0) return;
  if (mode == 2) {
    meanWallTemperature(c);
    double Q = 0, W = 0;
    wallHeat(c, Q, W);
    src.DEV_QWALL = static_cast<float>(Q / W);
    streamwiseGradient(c, Q);
    return;
  }
  if (mode == 3) bulkAndShift(c, kCycle);
}

void uskShiftTemperature(HcContext& c) {
  AcIntSources& src = c.cas.Src;
  src.DEV_TBULK = 0;
  src.DEV_TVOL = 0;
  if (src.DEV_MODE == 0 || src.DEV_TG_MODE != 0 || c.cas.PhiIdx.ITG == 0) return;
  std::string patch;
  if (!acGetCSpeDat(c.cas.SpeDat, c.tools.os, "LES.UMPATCH", patch)) patch = kCycle;
  bulkAndShift(c, ft::trimr(patch));
}

}  // namespace hc
