// The energy sources of TG and HG and the time terms of TG and TS (declared in core/stkHeat.h).
#include <cmath>

#include "core/acContext.h"
#include "core/acMatProp.h"
#include "core/acScheme.h"
#include "core/stkGFUN.h"
#include "core/stkHeat.h"
#include "core/stkIter.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using Idx = std::ptrdiff_t;

const float* data(const cf::Array3<float>& a) {
  return a.empty() ? nullptr : a.span().data();
}

// A per-CV array that may be absent, read as 1 then (porosities).
struct OrOne {
  const float* a;
  float operator()(Idx p) const { return a == nullptr ? 1.0f : a[p]; }
};

// Calls f(p) for every CV of the calculated range whose flag word has a bit of mask.
template <class F>
void forCVs(HcContext& c, i32 mask, F&& f) {
  const StkGridState& s = c.stk;
  const i32* map = s.mapcv.span().data();
  stkiter::box(s, c.cur, stkiter::calcLo(s), stkiter::calcHi(s), [&](Idx p) {
    if ((map[p] & mask) != 0) f(p);
  });
}

// The implicit term a toward target at position p: AP += a, RP += a·(target − φ).
void addImplicit(HcContext& c, Idx p, double a, double target, double phi) {
  const double s = a * (target - phi);
  c.les.Ap.data[p] += a;
  c.les.Rp.data[p] += s;
  c.res.CurRefTotRes += std::abs(s);
}

void addSource(HcContext& c, Idx p, double s) {
  c.les.Rp.data[p] += s;
  c.res.CurRefTotRes += std::abs(s);
}

bool hasEnthalpy(const AcCase& cas, i32 m, i32 k) {
  if (m < 1 || m > cas.HgId.size() || k < 1 || k > 8) return false;
  return cas.HgId(m)[static_cast<std::size_t>(k - 1)] != 0;
}

double noNaN(double v) {
  return std::isnan(v) ? 0.0 : v;
}

// The pressure work along one axis at position p: inflow through the high face and through
// the low face, each times the pressure difference toward the upwind CV.
struct PressAxis {
  const double* U = nullptr;  // velocity at the low face of each CV
  const float* area = nullptr;
  Idx st = 1;
  bool clipArea = false;  // Z: areas below 0 (and NaN) count as 0
  float A(Idx p) const {
    if (!clipArea) return area[p];
    const float a = area[p];
    return a > 0.0f ? a : 0.0f;
  }
};

}  // namespace

void stkEnergySources(HcContext& c) {
  const AcIntSources& src = c.cas.Src;
  const AcPhiIndex& x = c.cas.PhiIdx;
  StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  const StkArray4<double> F8 = c.fields.F8.view();
  const OrOne por{data(m.Porous)};
  const float* vol = s.volume.span().data();

  if (src.IsSrcTG_PF && x.IPF != 0) {
    const double* P = F8.column(x.IPF).data;
    const bool unsteady = !c.cas.Main.isSteady;
    const double* Po = unsteady ? c.fields.F8OLD.view().column(x.IPF).data : nullptr;
    const double dt = c.tgrid.dTime;
    // The reference pressure is the same at both time levels of a run.
    const double P0 = c.cas.P0, P0Old = c.cas.P0;
    PressAxis ax[3];
    int n = 0;
    const i32 vel[3] = {x.IUGX, x.IUGY, x.IUGZ};
    const cf::Array3<float>* areas[3] = {&s.areaw, &s.areas, &s.areal};
    const Idx strides[3] = {1, s.HeldSY, s.HeldSZ};
    for (int d = 0; d < 3; ++d) {
      if (vel[d] == 0 || s.N(d) <= 1) continue;
      ax[n++] = {F8.column(vel[d]).data, areas[d]->span().data(), strides[d], d == 2};
    }
    const float* Pf = data(m.Porous);
    const auto frac = [&](Idx a, Idx b) {
      return Pf == nullptr ? 1.0f : acFaceFraction(1, Pf[a], Pf[b]);
    };
    forCVs(c, kMapFlow, [&](Idx p) {
      double S = 0.0;
      if (unsteady) S = double{vol[p]} * por(p) * ((P0 + P[p]) - (P0Old + Po[p])) / dt;
      for (int k = 0; k < n; ++k) {
        const PressAxis& a = ax[k];
        const Idx h = p + a.st, l = p - a.st;
        S += double{a.A(h)} * std::max(-noNaN(a.U[h]), 0.0) * (P[p] - P[h]) * frac(h, p) +
             double{a.A(p)} * std::max(noNaN(a.U[p]), 0.0) * (P[p] - P[l]) * frac(p, l);
      }
      addSource(c, p, S);
    });
  }

  const float* rho = data(m.RhoG);
  if (src.IsSrcTG_NU) {
    stkCalcGFUN(c);
    const float* nu = data(m.NuG);
    const float* nut = c.turb.TurbModel != 0 ? data(m.NuTur) : nullptr;
    const float* G = data(m.GFUN);
    if (G != nullptr)
      forCVs(c, kMapFlow, [&](Idx p) {
        const float v = nut == nullptr ? nu[p] : nu[p] + nut[p];
        addSource(c, p, por(p) * rho[p] * v * G[p] * vol[p]);
      });
  }

  if (x.IHG != 0) return;
  const i32 mode = src.DEV_TG_MODE;
  if (mode != 1 && mode != 2) return;
  // The drive is carried by the axial velocity: without it (nor the density and heat capacity
  // of a flow) it adds nothing.
  if (x.IUGZ == 0 || rho == nullptr) return;
  const double* W = x.IUGZ != 0 ? F8.column(x.IUGZ).data : nullptr;
  const double* T = F8.column(x.ITG).data;
  const float* cp = data(m.CpG);
  forCVs(c, kMapFlow, [&](Idx p) {
    const double w = W == nullptr ? 0.0 : W[p];
    const double heat = double{cp[p]} * por(p) * rho[p] * vol[p];
    if (mode == 2) {
      addSource(c, p, -(src.DEV_DTDZ * w * heat));
    } else {
      const double share = (src.DEV_TWALL - T[p]) / (double{src.DEV_TWALL} - src.DEV_TBULK + 1e-10);
      addSource(c, p, share * (-src.DEV_DTDZ * w * heat));
    }
  });
}

void stkTimeTermTG(HcContext& c) {
  const StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  const AcModel& md = c.model;
  const AcCase& cas = c.cas;
  const i32 itg = cas.PhiIdx.ITG;
  const bool three = md.TemporalSheme == 2;
  const double dt = c.tgrid.dTime;
  const double C1 = c.solver.A, C2 = c.solver.B;
  const double* T = c.fields.F8.view().column(itg).data;
  const double* To = c.fields.F8OLD.view().column(itg).data;
  const double* Too = three ? c.fields.F8OLD_2.view().column(itg).data : nullptr;
  const float* vol = s.volume.span().data();
  const float* cp = data(m.CpG);
  const float* rhoO = data(m.RhoGold);
  const float* rhoOO = three ? data(m.RhoGold_2) : nullptr;
  if (m.RhoGold.empty()) {
    // A case without velocities has no density or heat-capacity arrays: the density and heat
    // capacity of the flow materials (at the current temperatures) stand for every level.
    std::int32_t allConst = 0;
    stkCalcMatPropCol(c, "G", "Dens", m.stAUX, 1, allConst);
    stkCalcMatPropCol(c, "G", "CP", m.stAUX, 2, allConst);
    rhoO = rhoOO = m.stAUX.view().column(1).data;
    cp = m.stAUX.view().column(2).data;
  }
  const OrOne porO{data(m.PorousOld)}, porOO{data(m.PorousOld_2)};
  const bool enth = !c.loop.IsFlowPropDone.IsConstCP && !m.HHG.empty();
  const float* H = enth ? data(m.HHG) : nullptr;
  const float* Ho = enth ? data(m.HHGold) : nullptr;
  const float* Hoo = enth && three ? data(m.HHGold_2) : nullptr;
  const bool species = md.ConcCount > 0 && m.CoCP.allocated;
  std::array<const double*, kMaxConc> Yo{};
  std::array<const float*, kMaxConc> cpk{}, hk{}, hko{};
  if (species)
    for (i32 k = 0; k < md.ConcCount; ++k) {
      const std::size_t j = static_cast<std::size_t>(k);
      Yo[j] = c.fields.F8OLD.view().column(md.ConcPhi[j]).data;
      cpk[j] = m.CoCP.view().column(k + 1).data;
      if (enth && m.CoHH.allocated && m.CoHHold.allocated) {
        hk[j] = m.CoHH.view().column(k + 1).data;
        hko[j] = m.CoHHold.view().column(k + 1).data;
      }
    }
  // The secant of the enthalpy against a time level (He, Te) where it applies, else fallback.
  const auto secant = [&](Idx p, bool slot, const float* h, const float* he, double Te,
                          float fallback) -> float {
    if (!slot || h == nullptr || he == nullptr) return fallback;
    const double dT = T[p] - Te;
    if (!(std::abs(dT) >= cas.DELTMIN)) return fallback;
    return static_cast<float>((h[p] - he[p]) / dT);
  };
  AcCurrent& cur = c.cur;
  forCVs(c, kMapFlow, [&](Idx p) {
    const i32 mat = s.g.MatF(cur.ix, cur.iy, cur.iz);
    const float cp1 = secant(p, hasEnthalpy(cas, mat, 1), H, Ho, To[p], cp[p]);
    double a, target;
    if (three) {
      const float cp2 = secant(p, hasEnthalpy(cas, mat, 1), H, Hoo, Too[p], cp[p]);
      const double Lw = double{rhoO[p]} * C1 * porO(p) * cp1;
      const double Mw = double{rhoOO[p]} * C2 * porOO(p) * cp2;
      a = double{vol[p]} / dt * (Lw - Mw);
      target = (Lw * To[p] - Mw * Too[p]) / (Lw - Mw);
    } else {
      const double w = double{rhoO[p]} * porO(p) * (double{vol[p]} / dt);
      if (!species) {
        a = w * cp1;
      } else {
        double sum = 0.0;
        for (i32 k = 0; k < md.ConcCount; ++k) {
          const std::size_t j = static_cast<std::size_t>(k);
          const float cpj =
              secant(p, hasEnthalpy(cas, mat, k + 1), hk[j], hko[j], To[p], cpk[j][p]);
          sum += double{cpj} * Yo[j][p];
        }
        a = w * sum;
      }
      target = To[p];
    }
    addImplicit(c, p, a, target, T[p]);
  });
}

void stkTimeTermTS(HcContext& c) {
  const StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  std::int32_t allConst = 0;
  stkCalcMatPropCol(c, "S", "Dens", m.stAUX, 1, allConst);
  stkCalcMatPropCol(c, "S", "CP", m.stAUX, 2, allConst);
  const float* dens = m.stAUX.view().column(1).data;
  const float* cp = m.stAUX.view().column(2).data;
  const i32 its = c.cas.PhiIdx.ITS;
  const bool three = c.model.TemporalSheme == 2;
  const double dt = c.tgrid.dTime;
  const double C0 = c.solver.AmB, C1 = c.solver.A, C2 = c.solver.B;
  const double* S = c.fields.F8.view().column(its).data;
  const double* So = c.fields.F8OLD.view().column(its).data;
  const double* Soo = three ? c.fields.F8OLD_2.view().column(its).data : nullptr;
  const float* vol = s.volume.span().data();
  const float* Pf = data(m.Porous);
  forCVs(c, kMapStruct, [&](Idx p) {
    const double por = Pf == nullptr ? 0.0 : Pf[p];
    double a = double{dens[p]} * cp[p] * vol[p] * (1.0 - por) / dt;
    double target = So[p];
    if (three) {
      a *= C0;
      target = (C1 * So[p] - C2 * Soo[p]) / C0;
    }
    addImplicit(c, p, a, target, S[p]);
  });
}

}  // namespace hc
