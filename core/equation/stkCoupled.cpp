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

bool inside(const StkRange& r, i32 i) {
  return i >= r.ISF && i <= r.ISL;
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

// The side word of CV (ix, iy, iz) of patch p (the box as stored).
i32 sideWord(const TPatch& p, i32 ix, i32 iy, i32 iz) {
  if (!p.IsMapCV) return p.SideFlags & 0xFFFF;
  const std::size_t nx = static_cast<std::size_t>(p.ixL - p.ixF + 1);
  const std::size_t ny = static_cast<std::size_t>(p.iyL - p.iyF + 1);
  const std::size_t q =
      static_cast<std::size_t>(ix - p.ixF) +
      nx * (static_cast<std::size_t>(iy - p.iyF) + ny * static_cast<std::size_t>(iz - p.izF));
  return q < p.PatchMapCV.size() ? p.PatchMapCV[q] & 0xFFFF : 0;
}

// What the walk over the interface sides reads, looked up once per walk: TG, the porosity (null
// when not allocated), the gas coefficient GamG, per axis the CV widths (element 0 is index 1),
// the structure conductivities GamS and the face areas, the X centres on a cylindrical grid
// (else null), the steps of the held position; W: the turbulence wall treatment gives the gas
// coefficient; vofWall: the wall model's (the mixture's) conductance stands for the gas one.
struct InterfaceKit {
  const double* TG = nullptr;
  const float *porous = nullptr, *gam = nullptr, *radius = nullptr;
  std::array<const float*, 3> width{}, GamS{}, area{};
  std::array<Idx, 3> step{};
  bool W = false, vofWall = false;
};

InterfaceKit interfaceKit(HcContext& c) {
  const StkGridState& s = c.stk;
  const cf::StkGrid& g = s.g;
  StkWorkArrays& w = c.stkWork;
  InterfaceKit k;
  k.TG = c.fields.F8.view().column(c.cas.PhiIdx.ITG).data;
  k.porous = hc::raw(c.marr.s.Porous);
  k.gam = w.GamG.span().data();
  k.radius = g.cartesian() ? nullptr : g.x.span().data();
  for (const Axis a : kAxes) {
    k.width[ax(a)] = stkWidths(s, a).span().data();
    k.GamS[ax(a)] = w.dir[ax(a)].GamS.span().data();
    k.area[ax(a)] = stkAreas(s, a).span().data();
    k.step[ax(a)] = stkiter::stride(s, a);
  }
  k.W = c.stkBC.wall.MapWALLTUR != nullptr && acTurbTransportActive(acTurbSweepState(c));
  k.vofWall = c.cas.PhiIdx.IVOF != 0 && !c.turb.on();
  return k;
}

// Calls f(side) for every flagged side of every active interface patch.
template <class F>
void forInterfaceSides(HcContext& c, F&& f) {
  const AcCase& cas = c.cas;
  if (cas.Patches.size() == 0) return;
  const StkGridState& s = c.stk;
  const InterfaceKit k = interfaceKit(c);
  const i32 itg = cas.PhiIdx.ITG;
  static constexpr i32 kBits[6] = {2, 1, 8, 4, 32, 16};
  for (const TPatch& p : cas.Patches.e) {
    if (p.active != 1 || p.Type != cf::kObjFSFace) continue;
    for (i32 iz = p.izF; iz <= p.izL; ++iz)
      for (i32 iy = p.iyF; iy <= p.iyL; ++iy)
        for (i32 ix = p.ixF; ix <= p.ixL; ++ix) {
          const i32 word = sideWord(p, ix, iy, iz);
          if (word == 0) continue;
          const CvPos C{ix, iy, iz, s.held(ix, iy, iz)};
          const Idx pc = C.p;
          const double por = k.porous != nullptr ? double{k.porous[pc]} : 1.0;
          const double gc =
              (k.W ? acWallGamma(c.models, {itg, C, 0, 0, double{k.gam[pc]}}) : double{k.gam[pc]}) *
              por;
          for (int side = 0; side < 6; ++side) {
            if ((word & kBits[side]) == 0) continue;
            const int a = side / 2;
            const bool high = side % 2 == 0;
            const std::size_t ua = static_cast<std::size_t>(a);
            const i32 i = C.index(axisOf(a));
            const i32 j = high ? i + 1 : i - 1;
            if (j < s.R[ua].IDF || j > s.R[ua].IDL) continue;
            const Idx pn = pc + (high ? k.step[ua] : -k.step[ua]);
            const double h = 0.5 * double{k.width[ua][i - 1]};
            const double D = k.width[ua][j - 1];
            double kg = (k.vofWall ? acWallGamma(c.models, {itg, C, 0, h, gc}) : gc) / h;
            double ks = 2.0 * double{k.GamS[ua][pn]} / D;
            if (a == 1 && k.radius != nullptr) {
              kg /= k.radius[ix - 1];
              ks /= k.radius[ix - 1];
            }
            const double A = std::abs(double{k.area[ua][high ? pn : pc]});
            InterfaceSide sd;
            sd.pc = pc;
            sd.pn = pn;
            sd.axis = a;
            sd.high = high;
            sd.c = kg * ks / (kg + ks + 1e-40) * A * por;
            sd.T = k.TG[pc];
            sd.ownC = inside(s.R[0], ix) && inside(s.R[1], iy) && inside(s.R[2], iz);
            const i32 nb[3] = {a == 0 ? j : ix, a == 1 ? j : iy, a == 2 ? j : iz};
            sd.ownN = inside(s.R[0], nb[0]) && inside(s.R[1], nb[1]) && inside(s.R[2], nb[2]);
            f(sd);
          }
        }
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
