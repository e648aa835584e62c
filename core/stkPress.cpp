#include "core/stkPress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/acContext.h"
#include "core/acFlowProp.h"
#include "core/acIO.h"
#include "core/acScheme.h"
#include "core/stkAccess.h"
#include "core/stkAsm.h"
#include "core/stkIter.h"
#include "ftools/fformat.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using Idx = std::ptrdiff_t;

// The arrays and switches one axis pass reads, looked up once before its face loop.
struct PressKit {
  i32 N = 1;       // CVs of the axis, boundary CVs included
  Idx stride = 1;  // step of the held position along the axis
  bool cyclic = false;
  double *AP = nullptr, *RP = nullptr, *Alow = nullptr, *Ahigh = nullptr, *MassCV = nullptr;
  const double* u = nullptr;  // the velocity component of the axis (null: none, taken as 0)
  const double* d = nullptr;  // ApUGX/Y/Z
  const float* mflow = nullptr;
  const float* area = nullptr;
  const float* rho = nullptr;
  const float* porous = nullptr;  // null: not allocated, every face open
  const float* psi = nullptr;     // dρ/dp, null unless the flow is compressible
  const float* wP = nullptr;      // cxp/cyp/czp, element 0 is index 1
  const float* wN = nullptr;      // cxe/cyn/czh
  const i32* map = nullptr;
  i32 mask = kMapFlow;
  i32 PhaseMode = 1;
  bool gala = false, upwind = false;
};

float* raw(cf::Array3<float>& a) {
  return a.empty() ? nullptr : a.span().data();
}
double* raw(cf::Array3<double>& a) {
  return a.empty() ? nullptr : a.span().data();
}

template <int A>
PressKit pressKit(HcContext& c) {
  StkGridState& s = c.stk;
  StkLES& L = c.les;
  StkDirArrays& dir = c.stkWork.dir[A];
  const AcPhiIndex& x = c.cas.PhiIdx;
  PressKit k;
  k.N = s.N(A);
  k.stride = stkiter::stride(s, A);
  k.cyclic = s.IsCycleBC[A];
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.Alow = A == 0 ? L.Aw.data : A == 1 ? L.As.data : L.Al.data;
  k.Ahigh = A == 0 ? L.Ae.data : A == 1 ? L.An.data : L.Ah.data;
  k.MassCV = raw(c.stkWork.MassCV);
  const i32 iu = A == 0 ? x.IUGX : A == 1 ? x.IUGY : x.IUGZ;
  k.u = iu != 0 ? c.fields.F8.view().column(iu).data : nullptr;
  k.d = raw(dir.ApUG);
  k.mflow = raw(dir.MFlow);
  k.area = raw(A == 0 ? s.areaw : A == 1 ? s.areas : s.areal);
  AcStkModelArrays& m = c.marr.s;
  k.rho = raw(m.RhoG);
  k.porous = raw(m.Porous);
  k.psi = c.cas.IsCompressible ? m.stAUX.view().column(1).data : nullptr;
  k.wP = (A == 0 ? s.cxp : A == 1 ? s.cyp : s.czp).span().data();
  k.wN = (A == 0 ? s.cxe : A == 1 ? s.cyn : s.czh).span().data();
  k.map = s.mapcv.span().data();
  k.mask = c.cur.PhaseMask;
  k.PhaseMode = c.stkAsm.PhaseMode;
  k.gala = c.model.IsGALA;
  k.upwind = c.solver.Set.RhoFaceModel == 1 || c.cas.IsCompressible;
  return k;
}

// ---- the INFO trace ---------------------------------------------------------------------------

constexpr char kAxisLetter[3] = {'i', 'j', 'k'};

bool isTraceCV(const StkInfo& in, const AcCurrent& cur, int A, i32 index) {
  if (in.InfoIX == 0) return false;
  const i32 ix = A == 0 ? index : cur.ix;
  const i32 iy = A == 1 ? index : cur.iy;
  const i32 iz = A == 2 ? index : cur.iz;
  return ix == in.InfoIX && iy == in.InfoIY && iz == in.InfoIZ;
}

// The four lines of one side of a face: its index along the axis with the current indices, Rp
// before the face flux, the flux it gets and Rp after it.
void traceSide(HcContext& c, int A, bool high, i32 index, double rp, double add) {
  if (!c.units.isOpen(kLuListing)) return;
  const std::string side = std::string(1, kAxisLetter[A]) + (high ? "POS" : "NEG");
  auto& f = c.units[kLuListing].file;
  const AcCurrent& cur = c.cur;
  f.write_line(ft::fwrite("(a,4(1x,i4))", {"PresssZZ(" + side + "): (" + side + ",IX,IY,IZ)......=",
                                           std::int64_t{index}, std::int64_t{cur.ix},
                                           std::int64_t{cur.iy}, std::int64_t{cur.iz}}));
  f.write_line(ft::fwrite("(a,1pg13.6)", {"   RP(before).........................=", rp}));
  f.write_line(ft::fwrite("(a,1pg13.6)", {"   PR(add)............................=", add}));
  f.write_line(ft::fwrite("(a,1pg13.6)", {"   PR(new)............................=", rp + add}));
}

// ---- the face ---------------------------------------------------------------------------------

template <int A>
i32 axisIndex(const AcCurrent& cur) {
  return A == 0 ? cur.ix : A == 1 ? cur.iy : cur.iz;
}

// One face of axis A at the current CV; the modes are those of stkForEachFace.
template <int A>
void pressFace(HcContext& c, const PressKit& k, int mode) {
  const AcCurrent& cur = c.cur;
  const i32 i = axisIndex<A>(cur);
  const Idx p = c.stk.held(cur.ix, cur.iy, cur.iz);
  if (mode == 0) {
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
  const i32 iH = mode == 2 ? 2 : i;
  const i32 iL = mode == 2 ? k.N - 1 : i - 1;
  const Idx pH = p + (iH - i) * k.stride;
  const Idx pL = p + (iL - i) * k.stride;
  const double u = k.u != nullptr ? k.u[pH] : 0.0;
  const double m = k.mflow[pH];
  const float f =
      k.porous != nullptr ? acFaceFraction(k.PhaseMode, k.porous[pH], k.porous[pL]) : 1.0f;
  const float s = std::abs(k.area[pH]) * f;
  const double d = k.d[pH];
  TResidual& r = c.res;

  if (k.gala) {
    const double a = d * s;
    k.Alow[pH] = a;
    k.Ahigh[pL] = a;
    k.AP[pH] += a;
    k.AP[pL] += a;
    const float q = static_cast<float>(u) * s;
    k.RP[pL] -= q;
    k.RP[pH] += q;
    k.MassCV[pL] -= m;
    k.MassCV[pH] += m;
    r.CurRefTotRes += std::abs(q);
    r.RefVolBal += std::abs(q);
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

  const StkInfo& info = c.stkAsm.info;
  if (isTraceCV(info, cur, A, iL)) traceSide(c, A, false, iL, k.RP[pL], -m);
  if (isTraceCV(info, cur, A, iH)) traceSide(c, A, true, iH, k.RP[pH], m);

  k.RP[pL] -= m;
  k.RP[pH] += m;
  k.MassCV[pL] -= m;
  k.MassCV[pH] += m;
  r.CurRefTotRes += std::abs(m);
  r.RefMassBal += std::abs(m);
}

template <int A>
void pressAxis(HcContext& c) {
  const PressKit k = pressKit<A>(c);
  stkForEachFace(c.stk, c.cur, A + 1, c.cur.PhaseMask, [&](int mode) { pressFace<A>(c, k, mode); });
}

// The mass change of every flow CV of the calculated range in an unsteady run.
void massChange(HcContext& c) {
  const StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  StkLES& L = c.les;
  TResidual& r = c.res;
  const bool three = c.model.TemporalSheme == 2;
  const bool gala = c.model.IsGALA;
  const float C1 = c.solver.A, C2 = c.solver.B;
  const double dt = c.tgrid.dTime;
  const i32* map = s.mapcv.span().data();
  const float* vol = s.volume.span().data();
  const float* rho = m.RhoG.span().data();
  const float* rho1 = m.RhoGold.span().data();
  const float* rho2 = three ? m.RhoGold_2.span().data() : nullptr;
  const float* por = raw(m.Porous);
  const float* por1 = raw(m.PorousOld);
  const float* por2 = three ? raw(m.PorousOld_2) : nullptr;
  const float* psi = c.cas.IsCompressible ? m.stAUX.view().column(1).data : nullptr;
  double* massCV = raw(c.stkWork.MassCV);
  const auto fr = [](const float* a, Idx p) { return a != nullptr ? a[p] : 1.0f; };
  stkiter::box(s, c.cur, stkiter::calcLo(s), stkiter::calcHi(s), [&](Idx p) {
    if ((map[p] & kMapFlow) == 0) return;
    const double cv = double{vol[p]} / dt;
    const float now = rho[p] * fr(por, p);
    float t = rho1[p] * fr(por1, p) - now;
    if (three) t = t * C1 - (rho2[p] * fr(por2, p) - now) * C2;
    const double D = t * cv;
    massCV[p] += D;
    r.RefMassBal += std::abs(D);
    if (gala) return;
    L.Rp.data[p] += D;
    if (psi != nullptr) L.Ap.data[p] += double{psi[p]} * cv * fr(por, p);
    r.CurRefTotRes += std::abs(D);
  });
}

}  // namespace

void stkPreparePressFVE(HcContext& c) {
  StkGridState& s = c.stk;
  const std::int32_t listing = c.units.isOpen(kLuListing) ? 1 : 0;
  stkInfoSelectCell(c, s, c.stkAsm.info, listing, c.loop.iTime, 0);
  c.res.RefVolBal = 0.0;
  if (c.cas.IsCompressible) stkCalcBetaP(c);
  if (s.N(0) > 1) pressAxis<0>(c);
  if (s.N(1) > 1) pressAxis<1>(c);
  if (s.N(2) > 1) pressAxis<2>(c);
  if (!c.cas.Main.isSteady) massChange(c);
}

void stkPressFaceX(HcContext& c, int mode) {
  pressFace<0>(c, pressKit<0>(c), mode);
}
void stkPressFaceY(HcContext& c, int mode) {
  pressFace<1>(c, pressKit<1>(c), mode);
}
void stkPressFaceZ(HcContext& c, int mode) {
  pressFace<2>(c, pressKit<2>(c), mode);
}

void stkPressCoefRes(HcContext& c) {
  const StkGridState& s = c.stk;
  StkLES& L = c.les;
  TResidual& r = c.res;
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
      L.Ap.data[p] = kStkOutsideAp;
      rp = 0.0;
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
    const double C0 = c.model.TemporalSheme == 2 ? double{c.solver.AmB} : 1.0;
    const float* psi = m.stAUX.view().column(1).data;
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
    if (c.run.IsParallel) mpSUM2_8(S1, S2);
    const double delta = S1 / (1e-40 + S2);
    c.cas.P0 = static_cast<float>(c.cas.P0 + delta);
    forRange([&](i32, i32, i32, Idx p) {
      if (pressureCV(p)) L.Rp.data[p] -= weight(p) * (delta / dt);
    });
  }

  r.ResMaxCell = at[0] == 0 ? 0 : static_cast<i32>(stkLinearIndex(s, at[0], at[1], at[2]));
  if (c.stkAsm.calls.stkKeepMaxResCell) c.stkAsm.calls.stkKeepMaxResCell(c, at[0], at[1], at[2]);
}

}  // namespace hc
