#include "core/equation/stkCoupled.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acProf.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acUserVars.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/acSolvers.h"
#include "core/equation/acUserCalc.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkCorr.h"
#include "core/equation/stkDevPatch.h"
#include "core/equation/stkDevTEM.h"
#include "core/equation/stkInfo.h"
#include "core/equation/stkPairLocal.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"

namespace hc {

namespace {

using stkpair::makeCurrent;

std::int32_t sweepNumber(HcContext& c) {
  return c.loop.iSweep;
}

// One flagged side of an interface patch: flow CV C and structure CV N at positions pc and pn,
// the axis (0 X, 1 Y, 2 Z), whether N lies on the high side, the conductance c, TG(C), and
// whether C and N are this process's own CVs.
struct InterfaceSide {
  Idx pc = 0, pn = 0;
  int axis = 0;
  bool high = false;
  double c = 0, T = 0;
  bool ownC = false, ownN = false;
};

// Calls f(side) for every flagged side of every active interface patch.
template <class F>
void forInterfaceSides(HcContext& c, F&& f) {
  const AcCase& cas = c.cas;
  if (cas.Patches.size() == 0) return;
  const StkFSKit k = stkFSKit(c);
  for (const TPatch& p : cas.Patches.e) {
    if (p.Type != cf::kObjFSFace) continue;
    stkForEachFSSide(k, p, [&](const StkFSSide& s) {
      InterfaceSide sd;
      sd.pc = s.C.p;
      sd.pn = s.pn;
      sd.axis = s.axis;
      sd.high = s.high;
      sd.c = s.kg * s.ks / (s.kg + s.ks + 1e-40) * s.A * s.por;
      sd.T = k.TG[sd.pc];
      sd.ownC = s.ownC;
      sd.ownN = s.ownN;
      f(sd);
    });
  }
}

// The gas neighbour coefficient arrays of an axis: toward the low and the high neighbour.
double* lowCoef(StkWorkArrays& w, int a) {
  return raw(stkLowCoef(w.G, axisOf(a)));
}
double* highCoef(StkWorkArrays& w, int a) {
  return raw(stkHighCoef(w.G, axisOf(a)));
}

}  // namespace

void stkInterfaceTGTS(HcContext& c) {
  const i32 its = c.cas.PhiIdx.ITS;
  StkWorkArrays& w = c.stkWork;
  const double* TS = its != 0 ? c.fields.F8.view().column(its).data : nullptr;
  double *ApG = raw(w.G.Ap), *RpG = raw(w.G.Rp);
  double *ApS = raw(w.S.Ap), *RpS = raw(w.S.Rp);
  forInterfaceSides(c, [&](const InterfaceSide& sd) {
    const double tsN = TS != nullptr ? TS[sd.pn] : 0.0;
    if (sd.ownC) {
      // A linear source toward TS(N); a negative conductance only strengthens the diagonal.
      const double add = sd.c >= 0 ? sd.c * (tsN - sd.T) : 0.0;
      ApG[sd.pc] += std::abs(sd.c);
      RpG[sd.pc] += add;
      c.res.CurRefTotRes += std::abs(add);
    }
    if (TS != nullptr && sd.ownN) {
      ApS[sd.pn] += sd.c;
      RpS[sd.pn] += (sd.T - tsN) * sd.c;
    }
  });
}

void stkCoupledInterfaceTGTS(HcContext& c) {
  const i32 its = c.cas.PhiIdx.ITS;
  StkWorkArrays& w = c.stkWork;
  const double* TS = its != 0 ? c.fields.F8.view().column(its).data : nullptr;
  double *ApG = raw(w.G.Ap), *RpG = raw(w.G.Rp);
  double *ApS = raw(w.S.Ap), *RpS = raw(w.S.Rp);
  forInterfaceSides(c, [&](const InterfaceSide& sd) {
    const double tsN = TS != nullptr ? TS[sd.pn] : 0.0;
    double* towardN = sd.high ? highCoef(w, sd.axis) : lowCoef(w, sd.axis);
    double* towardC = sd.high ? lowCoef(w, sd.axis) : highCoef(w, sd.axis);
    if (sd.ownC) {
      towardN[sd.pc] = sd.c;
      ApG[sd.pc] += sd.c;
      RpG[sd.pc] += (tsN - sd.T) * sd.c;
    }
    if (sd.ownN) {
      towardC[sd.pn] = sd.c;
      if (TS != nullptr) {
        ApS[sd.pn] += sd.c;
        RpS[sd.pn] += (sd.T - tsN) * sd.c;
      }
    }
  });
}

void stkSolveCoupled_TGS(HcContext& c) {
  AcSolveSeq& q = c.solve;
  AcSolveSteps& k = *q.steps;
  const AcPhiIndex& x = c.cas.PhiIdx;
  StkGridState& s = c.stk;
  StkWorkArrays& w = c.stkWork;
  StkLES& L = c.les;
  const std::string label = "stkSolveCoupled_TGS";
  acSweepProfStart(c, label, 1);
  const std::int32_t& devTG = c.cas.Src.DEV_TG_MODE;

  q.IsCurVel = false;
  makeCurrent(c, x.ITG);
  if (devTG != 0) stkCalcDevTEM(c, 2);
  k.stkPrepareFVE(c);
  const TResidual g = c.res;
  makeCurrent(c, x.ITS);
  k.stkPrepareFVE(c);
  const TResidual t = c.res;

  // The structure CVs take the structure equation, with its coefficients toward structure
  // neighbours; toward a flow neighbour the interface conductance stays.
  const std::int32_t* map = s.mapcv.span().data();
  for (i32 iz = s.R[2].ISF; iz <= s.R[2].ISL; ++iz)
    for (i32 iy = s.R[1].ISF; iy <= s.R[1].ISL; ++iy)
      for (i32 ix = s.R[0].ISF; ix <= s.R[0].ISL; ++ix) {
        const Idx p = s.held(ix, iy, iz);
        if ((map[p] & kMapStruct) == 0) continue;
        raw(w.G.Ap)[p] = raw(w.S.Ap)[p];
        raw(w.G.Rp)[p] = raw(w.S.Rp)[p];
        const CvPos q{ix, iy, iz, p};
        for (int a = 0; a < 3; ++a) {
          if (s.N(a) <= 1) continue;
          const int d[3] = {a == 0, a == 1, a == 2};
          if (stkNeighbourMatS(s, q, d[0], d[1], d[2]) != 0) {
            cf::Array3<double>& hs = stkHighCoef(w.S, axisOf(a));
            highCoef(w, a)[p] = raw(hs)[p];
          }
          if (stkNeighbourMatS(s, q, -d[0], -d[1], -d[2]) != 0) {
            cf::Array3<double>& ls = stkLowCoef(w.S, axisOf(a));
            lowCoef(w, a)[p] = raw(ls)[p];
          }
        }
      }

  makeCurrent(c, x.ITG);
  TResidual& r = c.res;
  r.CurRefTotRes = g.CurRefTotRes + t.CurRefTotRes;
  r.CurTotRes = g.CurTotRes + t.CurTotRes;
  r.CurSumRes = g.CurSumRes + t.CurSumRes;
  r.CurMaxRes = std::isnan(g.CurMaxRes) ? t.CurMaxRes : std::max(g.CurMaxRes, t.CurMaxRes);
  r.CurRefMaxCor = t.CurRefMaxCor;
  stkSetPhaseArrays(s, w, L, AcCoefSet::Flow);
  c.cur.PhaseMask = kMapFlow | kMapStruct;
  c.stkAsm.PhaseMode = AcPhaseMode::All;

  acCalcPHIResidual(c, 1);
  acRunLES(c);
  acCalcUserEvent(c, 7, x.ITG);
  stkAddCoupledCOR(c);
  acCalcPHIResidual(c, 2);

  acCopyResidualStats(c.cas.PhiINFO(x.ITG), c.cas.PhiINFO(x.ITS));

  if (devTG != 0) stkCalcDevTEM(c, 3);
  // The periodic step may have switched the mode off: the shift then runs at once.
  if (devTG == 0) k.stkShiftTempRef(c);
  acSweepProfStop(c, label);
}

void stkAddCoupledCOR(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkGridState& s = c.stk;
  TResidual& r = c.res;
  stkInfoPrintCell(c, 3);
  r.CurMaxCor = 0;
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  const TPhiInfo& pg = c.cas.PhiINFO(x.ITG);
  const TPhiInfo& ps = c.cas.PhiINFO(x.ITS);
  const StkArray3<double> TG = c.views.F8.column(x.ITG);
  const StkArray3<double> TS = c.views.F8.column(x.ITS);
  const StkArray3<double> fcor = stkView(c.les.FCOR);
  bool nan = false;
  for (i32 iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (i32 iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (i32 ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) {
        const double d = fcor(ix, iy, iz);
        if (std::isnan(d)) nan = true;
        r.CurMaxCor = std::max(r.CurMaxCor, std::abs(d));
        const TPhiInfo& b = s.g.MatF(ix, iy, iz) != 0 ? pg : ps;
        // The correction is of the equation the CV's row holds: TS's in a structure CV, whose
        // TG need not hold the same value before the first coupled solve (each temperature
        // starts in its own material only).
        const bool structRow = (s.mapcv(ix, iy, iz) & kMapStruct) != 0;
        double v = (structRow ? TS(ix, iy, iz) : TG(ix, iy, iz)) + d;
        if (!std::isnan(v)) v = std::max(std::min(v, b.MaxValue), b.MinValue);
        TG(ix, iy, iz) = v;
        TS(ix, iy, iz) = v;
        r.CurMinPHI = std::min(r.CurMinPHI, v);
        r.CurMaxPHI = std::max(r.CurMaxPHI, v);
      }
  if (nan)
    acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(pg.Name),
            "iSWEEP= " + std::to_string(sweepNumber(c)));
  acCheckErrors(c);
  for (const i32 iphi : {x.ITS, x.ITG}) {
    makeCurrent(c, iphi);
    stkApplyCycleBC(c);
  }
  for (const i32 iphi : {x.ITS, x.ITG}) stkRefreshUnsetBoundaryValues(c, iphi);
  makeCurrent(c, x.ITG);
}

}  // namespace hc
