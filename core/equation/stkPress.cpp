#include "core/equation/stkPress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkInfo.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// ---- the INFO trace ---------------------------------------------------------------------------

constexpr char kAxisLetter[3] = {'i', 'j', 'k'};

// Whether the CV at index i along the kit's axis, the other indices those of q, is the INFO
// trace CV.
bool isTraceCV(const PressKit& k, const CvPos& q, i32 i) {
  if (k.trace[0] == 0) return false;
  const i32 ix = k.axis == Axis::X ? i : q.ix;
  const i32 iy = k.axis == Axis::Y ? i : q.iy;
  const i32 iz = k.axis == Axis::Z ? i : q.iz;
  return ix == k.trace[0] && iy == k.trace[1] && iz == k.trace[2];
}

// The four lines of one side of a face: its index along the axis with the indices of q, Rp
// before the face flux, the flux it gets and Rp after it.
[[gnu::noinline]] void traceSide(os::Unit& f, Axis A, bool high, i32 index, const CvPos& q,
                                 double rp, double add) {
  const std::string side = std::string(1, kAxisLetter[ax(A)]) + (high ? "POS" : "NEG");
  f.write_line(ft::fwrite("(a,4(1x,i4))", {"PresssZZ(" + side + "): (" + side + ",IX,IY,IZ)......=",
                                           std::int64_t{index}, std::int64_t{q.ix},
                                           std::int64_t{q.iy}, std::int64_t{q.iz}}));
  f.write_line(ft::fwrite("(a,1pg13.6)", {"   RP(before).........................=", rp}));
  f.write_line(ft::fwrite("(a,1pg13.6)", {"   PR(add)............................=", add}));
  f.write_line(ft::fwrite("(a,1pg13.6)", {"   PR(new)............................=", rp + add}));
}

// ---- the mass change ---------------------------------------------------------------------------

// The views and settings of the mass-change term of an unsteady run.
struct MassChangeKit {
  const i32* map = nullptr;
  const float* vol = nullptr;
  const float *rho = nullptr, *rho1 = nullptr, *rho2 = nullptr;  // now, one and two steps back
  const float *por = nullptr, *por1 = nullptr, *por2 = nullptr;  // null: not allocated
  const float* psi = nullptr;  // dρ/dp, null unless the flow is compressible
  double *AP = nullptr, *RP = nullptr, *MassCV = nullptr;
  double dt = 1.0;
  float C1 = 1.0f, C2 = 0.0f;
  bool three = false, gala = false;
};

MassChangeKit massChangeKit(const StkGridState& s, const StkSystem& L, StkWorkArrays& w,
                            AcStkModelArrays& m, const PressSettings& set) {
  MassChangeKit k;
  k.three = set.TemporalSheme == TimeScheme::TTS_3LEVEL;
  k.gala = set.gala;
  k.C1 = set.C1;
  k.C2 = set.C2;
  k.dt = set.dt;
  k.map = s.mapcv.span().data();
  k.vol = s.volume.span().data();
  k.rho = m.RhoG.span().data();
  k.rho1 = m.RhoGold.span().data();
  k.rho2 = k.three ? m.RhoGold_2.span().data() : nullptr;
  k.por = raw(m.Porous);
  k.por1 = raw(m.PorousOld);
  k.por2 = k.three ? raw(m.PorousOld_2) : nullptr;
  k.psi = set.compressible ? stAuxColumn(m, AuxCol::BetaP).data : nullptr;
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.MassCV = raw(w.MassCV);
  return k;
}

// The mass change of the CV at p when it is a flow CV: into MassCV and, unless the equation
// balances volume, into Rp (with the dρ/dp time term into Ap).
inline void massChangeCV(const MassChangeKit& k, Idx p, TResidual& r) {
  if ((k.map[p] & kMapFlow) == 0) return;
  const auto fr = [p](const float* a) { return a != nullptr ? a[p] : 1.0f; };
  const double cv = double{k.vol[p]} / k.dt;
  const float now = k.rho[p] * fr(k.por);
  float t = k.rho1[p] * fr(k.por1) - now;
  if (k.three) t = t * k.C1 - (k.rho2[p] * fr(k.por2) - now) * k.C2;
  const double D = t * cv;
  k.MassCV[p] += D;
  r.RefMassBal += std::abs(D);
  if (k.gala) return;
  k.RP[p] += D;
  if (k.psi != nullptr) k.AP[p] += double{k.psi[p]} * cv * fr(k.por);
  r.CurRefTotRes += std::abs(D);
}

// The settings of the pass the context is set up for.
PressSettings pressSettings(HcContext& c) {
  PressSettings set;
  set.mask = c.cur.PhaseMask;
  set.PhaseMode = c.stkAsm.PhaseMode;
  set.RhoFaceModel = c.solver.Set.RhoFaceModel;
  set.compressible = c.cas.IsCompressible;
  set.gala = c.model.IsGALA;
  set.TemporalSheme = c.model.TemporalSheme;
  set.C1 = c.solver.A;
  set.C2 = c.solver.B;
  set.dt = c.tgrid.dTime;
  const StkInfo& info = c.stkAsm.info;
  set.trace = {info.InfoIX, info.InfoIY, info.InfoIZ};
  set.listing = c.units.isOpen(kLuListing) ? &c.units[kLuListing].file : nullptr;
  return set;
}

// The velocity component of axis a, null when the case has none.
const double* velocity(HcContext& c, Axis a) {
  const i32 iu = c.cas.PhiIdx.UG(a);
  return iu != 0 ? c.fields.F8.view().column(iu).data : nullptr;
}

// The face loop of one axis with pressFace inlined into it, no call per face; the kit and the
// sums are copies whose addresses the loop never hands out, so they stay in registers. The
// sums continue from r and are handed back after the pass.
[[gnu::flatten]] void pressFaces(const StkGridState& s, const PressKit& kit, i32 mask,
                                 TResidual& r) {
  const PressKit k = kit;
  TResidual sums = r;
  stkForEachFace(s, k.axis, mask,
                 [&](const CvPos& q, FaceKind mode) { pressFace(k, q, mode, sums); });
  r = sums;
}

PressKit pressKitOf(HcContext& c, Axis a) {
  return pressKit(a, c.stk, stkSystemOf(c.les, c.res), c.stkWork, c.marr.s, velocity(c, a),
                  pressSettings(c));
}

}  // namespace

PressKit pressKit(Axis a, const StkGridState& s, const StkSystem& L, StkWorkArrays& w,
                  AcStkModelArrays& m, const double* u, const PressSettings& set) {
  StkDirArrays& dir = w.dir[ax(a)];
  PressKit k;
  k.axis = a;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.cyclic = s.IsCycleBC[ax(a)];
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.Alow = stkLowCoef(L, a).data;
  k.Ahigh = stkHighCoef(L, a).data;
  k.MassCV = raw(w.MassCV);
  k.u = u;
  k.d = raw(dir.ApUG);
  k.mflow = raw(dir.MFlow);
  k.area = raw(stkAreas(s, a));
  k.rho = raw(m.RhoG);
  k.porous = raw(m.Porous);
  k.psi = set.compressible ? stAuxColumn(m, AuxCol::BetaP).data : nullptr;
  k.wP = stkLowWeights(s, a).span().data();
  k.wN = stkHighWeights(s, a).span().data();
  k.map = s.mapcv.span().data();
  k.mask = set.mask;
  k.PhaseMode = set.PhaseMode;
  k.gala = set.gala;
  k.upwind = set.RhoFaceModel == 1 || set.compressible;
  k.trace = set.trace;
  k.listing = set.listing;
  return k;
}

void pressFace(const PressKit& k, const CvPos& q, FaceKind mode, TResidual& r) {
  const i32 i = q.index(k.axis);
  const Idx p = q.p;
  if (mode == FaceKind::Cut) {
    // A cut wrap face is reported a second time at CV N-1; there the face to CV N-2 may be a
    // live one, so only the wrap face's own coefficient of CV N-1 is cleared.
    if (k.cyclic && i == k.N - 1 && (k.map[p] & k.mask) != 0 &&
        (k.map[p - k.stride] & k.mask) != 0) {
      k.Ahigh[p] = 0.0;
      return;
    }
    k.Alow[p] = 0.0;
    k.Ahigh[p - k.stride] = 0.0;
    return;
  }
  const i32 iH = mode == FaceKind::Wrap ? 2 : i;
  const i32 iL = mode == FaceKind::Wrap ? k.N - 1 : i - 1;
  const Idx pH = p + (iH - i) * k.stride;
  const Idx pL = p + (iL - i) * k.stride;
  const double u = k.u != nullptr ? k.u[pH] : 0.0;
  const double m = k.mflow[pH];
  const float f =
      k.porous != nullptr ? acFaceFraction(k.PhaseMode, k.porous[pH], k.porous[pL]) : 1.0f;
  const float s = std::abs(k.area[pH]) * f;
  const double d = k.d[pH];

  if (k.gala) {
    const double a = d * s;
    k.Alow[pH] = a;
    k.Ahigh[pL] = a;
    k.AP[pH] += a;
    k.AP[pL] += a;
    const float vf = static_cast<float>(u) * s;
    k.RP[pL] -= vf;
    k.RP[pH] += vf;
    k.MassCV[pL] -= m;
    k.MassCV[pH] += m;
    r.CurRefTotRes += std::abs(vf);
    r.RefVolBal += std::abs(vf);
    r.RefMassBal += std::abs(m);
    return;
  }

  double rhof;
  if (k.upwind) {
    rhof = u >= 0.0 ? k.rho[pL] : k.rho[pH];
  } else {
    rhof = double{k.rho[pL]} * k.wP[iL - 1] + double{k.rho[pH]} * k.wN[iL - 1];
  }
  const double a = rhof * d * s;
  double aL = a, aH = a;
  if (k.psi != nullptr) {
    const double v = std::isnan(u) ? 0.0 : u;
    aL = a + double{k.psi[pL]} * s * std::max(v, 0.0);
    aH = a + double{k.psi[pH]} * s * std::max(-v, 0.0);
  }
  k.Alow[pH] = aL;
  k.Ahigh[pL] = aH;
  k.AP[pH] += aH;
  k.AP[pL] += aL;

  if (k.listing != nullptr) {
    if (isTraceCV(k, q, iL)) traceSide(*k.listing, k.axis, false, iL, q, k.RP[pL], -m);
    if (isTraceCV(k, q, iH)) traceSide(*k.listing, k.axis, true, iH, q, k.RP[pH], m);
  }

  k.RP[pL] -= m;
  k.RP[pH] += m;
  k.MassCV[pL] -= m;
  k.MassCV[pH] += m;
  r.CurRefTotRes += std::abs(m);
  r.RefMassBal += std::abs(m);
}

void stkPreparePressFVE(HcContext& c) {
  StkGridState& s = c.stk;
  const std::int32_t listing = c.units.isOpen(kLuListing) ? 1 : 0;
  stkInfoSelectCell(c, s, c.stkAsm.info, listing, c.loop.iTime, 0);
  c.res.RefVolBal = 0.0;
  if (c.cas.IsCompressible) stkCalcBetaP(c);
  TResidual& r = c.res;
  const StkSystem sys = stkSystemOf(c.les, r);
  const PressSettings set = pressSettings(c);
  for (const Axis a : kAxes) {
    if (s.N(a) <= 1) continue;
    pressFaces(s, pressKit(a, s, sys, c.stkWork, c.marr.s, velocity(c, a), set), set.mask, r);
  }
  if (c.cas.Main.isSteady) return;
  const MassChangeKit k = massChangeKit(s, sys, c.stkWork, c.marr.s, set);
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](Idx p) { massChangeCV(k, p, r); });
}

void stkPressFace(HcContext& c, Axis a, const CvPos& q, FaceKind mode) {
  pressFace(pressKitOf(c, a), q, mode, c.res);
}
void stkPressFaceX(HcContext& c, const CvPos& q, FaceKind mode) {
  stkPressFace(c, Axis::X, q, mode);
}
void stkPressFaceY(HcContext& c, const CvPos& q, FaceKind mode) {
  stkPressFace(c, Axis::Y, q, mode);
}
void stkPressFaceZ(HcContext& c, const CvPos& q, FaceKind mode) {
  stkPressFace(c, Axis::Z, q, mode);
}

void stkPressCoefRes(HcContext& c) {
  const StkGridState& s = c.stk;
  StkLES& L = c.les;
  TResidual& r = c.res;
  const StkSystem sys = stkSystemOf(L, r);
  AcStkModelArrays& m = c.marr.s;
  r.CurMaxRes = r.CurTotRes = r.CurSumRes = 0.0;
  r.SumMassBal = r.SumVolBal = 0.0;
  r.CurRefMaxCor = 0.0;
  i32 at[3] = {0, 0, 0};
  const bool gala = c.model.IsGALA;
  const i32* map = s.mapcv.span().data();
  const double* pf = c.fields.F8.view().column(c.solve.iCurPHI).data;
  const double* massCV = raw(c.stkWork.MassCV);
  const auto pressureCV = [&](Idx p) {
    return (map[p] & kMapEmpty) == 0 && (map[p] & (kMapFlow | kMapStruct)) != kMapStruct;
  };
  // Over the residual range, IZ outermost; f(position) for each CV of the pressure domain.
  const auto forRange = [&](auto&& f) {
    for (i32 iz = L.SolveF[2]; iz <= L.SolveL[2]; ++iz)
      for (i32 iy = L.SolveF[1]; iy <= L.SolveL[1]; ++iy) {
        const Idx row = s.held(0, iy, iz);
        for (i32 ix = L.SolveF[0]; ix <= L.SolveL[0]; ++ix) f(ix, iy, iz, row + ix);
      }
  };
  forRange([&](i32 ix, i32 iy, i32 iz, Idx p) {
    double& rp = L.Rp.data[p];
    if (!pressureCV(p)) {
      stkFixRow(sys, p);
      return;
    }
    r.CurRefMaxCor = std::max(r.CurRefMaxCor, std::abs(pf[p]));
    r.SumMassBal += massCV[p];
    if (gala) r.SumVolBal += rp;
    r.CurSumRes += rp;
    r.CurTotRes += std::abs(rp);
    if (std::abs(rp) > r.CurMaxRes) {
      r.CurMaxRes = std::abs(rp);
      at[0] = ix;
      at[1] = iy;
      at[2] = iz;
    }
  });

  if (!c.cas.Main.isSteady && c.loop.sweep.IsPLevelFree && c.cas.IsCompressible && !gala) {
    // The level shift of a closed compressible flow. Under the three-level scheme the mass
    // change of a level shift carries C0 both in the sum and in each CV, so the shifted
    // residuals sum to 0 under either scheme.
    const double dt = c.tgrid.dTime;
    const double C0 = c.model.TemporalSheme == TimeScheme::TTS_3LEVEL ? double{c.solver.AmB} : 1.0;
    const float* psi = stAuxColumn(m, AuxCol::BetaP).data;
    const float* por = raw(m.Porous);
    const float* vol = s.volume.span().data();
    const auto weight = [&](Idx p) {
      return C0 * double{psi[p]} * (por != nullptr ? por[p] : 1.0f) * vol[p];
    };
    double S1 = 0.0, S2 = 0.0;
    forRange([&](i32, i32, i32, Idx p) {
      if (!pressureCV(p)) return;
      S1 += L.Rp.data[p];
      S2 += weight(p) / dt;
    });
    const double delta = acPressLevelFix(c, S1, S2);
    forRange([&](i32, i32, i32, Idx p) {
      if (pressureCV(p)) L.Rp.data[p] -= weight(p) * (delta / dt);
    });
  }

  r.ResMaxCell = at[0] == 0 ? 0 : static_cast<i32>(stkLinearIndex(s, at[0], at[1], at[2]));
  stkKeepMaxResCell(c, at[0], at[1], at[2]);
}

}  // namespace hc
