// The energy sources of TG and HG and the time terms of TG and TS (declared in
// core/equation/stkHeat.h).
#include <cmath>

#include "core/base/acContext.h"
#include "core/case/acScheme.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkGFUN.h"
#include "core/equation/stkHeat.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"

namespace hc {

namespace {

// A per-CV array that may be absent, read as 1 then (porosities).
float orOne(const float* a, Idx p) {
  return a == nullptr ? 1.0f : a[p];
}

// std::max(NaN, 0.0) returns its first argument, so a NaN velocity would pass the clipping in
// stkPressWorkCV and spread into the residual and its sum. It is turned into 0 beforehand.
double noNaN(double v) {
  return std::isnan(v) ? 0.0 : v;
}

// The equation's diagonal, residual and residual sum a CV pass adds to.
struct AddKit {
  double *AP = nullptr, *RP = nullptr;
  double tot = 0;

  // tot starts from the context's running sum and is a private copy from then on. Until store is
  // called, the context does not see what a pass has added.
  explicit AddKit(HcContext& c) : AP(c.les.Ap.data), RP(c.les.Rp.data), tot(c.res.CurRefTotRes) {}
  // The implicit term a toward target: AP += a, RP += a·(target − φ).
  void implicit(Idx p, double a, double target, double phi) {
    // phi is the current value, so RP receives the imbalance and not the full right-hand side.
    // With a = 2, target = 310 and phi = 300, AP grows by 2, RP by 20 and tot by 20.
    const double s = a * (target - phi);
    AP[p] += a;
    RP[p] += s;
    tot += std::abs(s);
  }
  // An explicit source leaves the diagonal AP as it is. The residual sum takes the magnitude, so
  // sources of opposite sign do not cancel there.
  void source(Idx p, double s) {
    RP[p] += s;
    tot += std::abs(s);
  }
  // This assigns instead of adding, because tot already contains the sum found at construction.
  void store(HcContext& c) const { c.res.CurRefTotRes = tot; }
};

// Calls f(q) for every CV of the calculated range whose flag word has a bit of mask.
template <class F>
void forCVs(HcContext& c, i32 mask, F&& f) {
  const StkGridState& s = c.stk;
  const i32* map = s.mapcv.span().data();
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    if ((map[q.p] & mask) != 0) f(q);
  });
}

}  // namespace

// ---- energy sources
// ------------------------------------------------------------------------------

StkPressWorkKit stkPressWorkKit(const StkGridState& s, AcStkModelArrays& m, AcFields& f,
                                const AcCase& cas, bool unsteady, double dt) {
  const AcPhiIndex& x = cas.PhiIdx;
  const StkArray4<double> F8 = f.F8.view();
  StkPressWorkKit k;
  k.P = F8.column(x.IPF).data;
  // A null Po is how stkPressWorkCV knows to leave out the time part.
  k.Po = unsteady ? f.F8OLD.view().column(x.IPF).data : nullptr;
  k.dt = dt;
  // The reference pressure is the same at both time levels of a run.
  k.P0 = cas.P0;
  k.P0Old = cas.P0;
  k.vol = s.volume.span().data();
  k.porous = raw(m.Porous);
  const i32 vel[3] = {x.IUGX, x.IUGY, x.IUGZ};
  const cf::Array3<float>* areas[3] = {&s.areaw, &s.areas, &s.areal};
  for (int d = 0; d < 3; ++d) {
    // Skipped axes leave no gap: ax is packed, so ax[j] need not belong to axis j, and nAxes
    // bounds the loop over it.
    if (vel[d] == 0 || s.N(d) <= 1) continue;
    k.ax[static_cast<std::size_t>(k.nAxes++)] = {F8.column(vel[d]).data, areas[d]->span().data(),
                                                 stkiter::stride(s, axisOf(d)), d == 2};
  }
  return k;
}

// Both neighbours of p are read on each axis in the kit, whichever way the flow goes, so p must
// have a CV on either side of it there.
double stkPressWorkCV(const StkPressWorkKit& k, Idx p) {
  const double* P = k.P;
  const auto frac = [&](Idx a, Idx b) {
    return k.porous == nullptr ? 1.0f : acFaceFraction(AcPhaseMode::Flow, k.porous[a], k.porous[b]);
  };
  const auto A = [](const StkPressWorkKit::Axis& a, Idx at) {
    if (!a.clipArea) return a.area[at];
    const float v = a.area[at];
    // The comparison is false for NaN as well, so a NaN area also ends up as 0.
    return v > 0.0f ? v : 0.0f;
  };
  double S = 0.0;
  if (k.Po != nullptr)
    S = double{k.vol[p]} * orOne(k.porous, p) * ((k.P0 + P[p]) - (k.P0Old + k.Po[p])) / k.dt;
  for (int j = 0; j < k.nAxes; ++j) {
    const StkPressWorkKit::Axis& a = k.ax[static_cast<std::size_t>(j)];
    const Idx h = p + a.stride, l = p - a.stride;
    // U[h] is the velocity at the high face and U[p] at the low one, so inflow means U[h] < 0 or
    // U[p] > 0; outflow adds nothing. With low-face area 2, U[p] = 3, P[p] = 5, P[l] = 9 and a
    // fully open face, the low part is 2·3·(5 − 9) = −24.
    S += double{A(a, h)} * std::max(-noNaN(a.U[h]), 0.0) * (P[p] - P[h]) * frac(h, p) +
         double{A(a, p)} * std::max(noNaN(a.U[p]), 0.0) * (P[p] - P[l]) * frac(p, l);
  }
  return S;
}

double stkViscHeatCV(const StkViscHeatKit& k, Idx p) {
  const float v = k.nut == nullptr ? k.nu[p] : k.nu[p] + k.nut[p];
  return acViscHeat(orOne(k.porous, p), k.rho[p], v, k.G[p], k.vol[p]);
}

double stkTempDriveCV(const StkTempDriveKit& k, Idx p) {
  const double w = k.W == nullptr ? 0.0 : k.W[p];
  const double drive = acTempDriveGrad(w, k.cp[p], orOne(k.porous, p), k.rho[p], k.vol[p], k.DTDZ);
  if (k.mode == 2) return drive;
  // The share is 1 where the CV is at TBULK and 0 at TWALL. With TWALL = 400, TBULK = 360 and a CV
  // at 350 it is 50/40 = 1.25. The 1e-10 keeps the divisor from being 0 when TWALL equals TBULK.
  const double share = (k.TWALL - k.T[p]) / (double{k.TWALL} - k.TBULK + 1e-10);
  return share * drive;
}

void stkEnergySources(HcContext& c) {
  const AcIntSources& src = c.cas.Src;
  const AcPhiIndex& x = c.cas.PhiIdx;
  StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  const float* vol = s.volume.span().data();
  const float* porous = raw(m.Porous);
  AddKit add(c);

  if (src.IsSrcTG_PF && x.IPF != 0) {
    const StkPressWorkKit k =
        stkPressWorkKit(s, m, c.fields, c.cas, !c.cas.Main.isSteady, c.tgrid.dTime);
    forCVs(c, kMapFlow, [&](const CvPos& q) { add.source(q.p, stkPressWorkCV(k, q.p)); });
  }

  const float* rho = raw(m.RhoG);
  if (src.IsSrcTG_NU) {
    // The sum goes back to the context before stkCalcGFUN and is read again after it. Otherwise
    // the final store would overwrite any change that call makes to CurRefTotRes.
    add.store(c);
    stkCalcGFUN(c);
    add.tot = c.res.CurRefTotRes;
    StkViscHeatKit k;
    k.rho = rho;
    k.nu = raw(m.NuG);
    k.nut = c.turb.on() ? raw(m.NuTur) : nullptr;
    // GFUN is fetched after stkCalcGFUN has run; if the array is still absent, the heating pass is
    // skipped.
    k.G = raw(m.GFUN);
    k.vol = vol;
    k.porous = porous;
    if (k.G != nullptr)
      forCVs(c, kMapFlow, [&](const CvPos& q) { add.source(q.p, stkViscHeatCV(k, q.p)); });
  }

  const i32 mode = src.DEV_TG_MODE;
  // The drive is carried by the axial velocity: without it (nor the density and heat capacity
  // of a flow) it adds nothing; a case with HG has none.
  if (x.IHG == 0 && (mode == 1 || mode == 2) && x.IUGZ != 0 && rho != nullptr) {
    const StkArray4<double> F8 = c.fields.F8.view();
    StkTempDriveKit k;
    k.mode = mode;
    k.W = F8.column(x.IUGZ).data;
    k.T = F8.column(x.ITG).data;
    k.cp = raw(m.CpG);
    k.rho = rho;
    k.vol = vol;
    k.porous = porous;
    k.DTDZ = src.DEV_DTDZ;
    k.TWALL = src.DEV_TWALL;
    k.TBULK = src.DEV_TBULK;
    forCVs(c, kMapFlow, [&](const CvPos& q) { add.source(q.p, stkTempDriveCV(k, q.p)); });
  }
  add.store(c);
}

// ---- time terms --------------------------------------------------------------------------------

void stkTimeTGCV(const StkTimeTGKit& k, const CvPos& q, double& a, double& target) {
  const Idx p = q.p;
  const double* T = k.T;
  const i32 mat = k.mat.material(q);
  // The secant of the enthalpy against a time level (he, Te) where it applies, else fallback.
  const auto secant = [&](bool slot, const float* h, const float* he, double Te,
                          float fallback) -> float {
    // Any missing piece, be it the material's enthalpy slot or the enthalpy of either level, leads
    // back to the tabulated specific heat.
    if (!slot || h == nullptr || he == nullptr) return fallback;
    const double dT = T[p] - Te;
    // Written as a negated test so that a NaN difference takes the fallback too. The threshold
    // avoids dividing by a vanishing temperature change.
    if (!(std::abs(dT) >= k.mat.DELTMIN)) return fallback;
    // An enthalpy rise of 2020 over 2 degrees gives 1010, so that this value times dT restores the
    // enthalpy change.
    return static_cast<float>((h[p] - he[p]) / dT);
  };
  const bool gas = k.mat.hasEnthalpy(mat, 1);
  const float cp1 = secant(gas, k.H, k.Ho, k.To[p], k.cp[p]);
  if (k.three) {
    const float cp2 = secant(gas, k.H, k.Hoo, k.Too[p], k.cp[p]);
    const double Lw = double{k.rhoO[p]} * k.C1 * orOne(k.porO, p) * cp1;
    const double Mw = double{k.rhoOO[p]} * k.C2 * orOne(k.porOO, p) * cp2;
    // a·(target − T) equals V/Δt·(L·(TGold − T) − M·(TGold2 − T)), which needs L and M to differ.
    // With L = 3, M = 1, TGold = 300 and TGold2 = 290 the target is (900 − 290)/2 = 305.
    a = double{k.vol[p]} / k.dt * (Lw - Mw);
    target = (Lw * k.To[p] - Mw * k.Too[p]) / (Lw - Mw);
    return;
  }
  const double w = double{k.rhoO[p]} * orOne(k.porO, p) * (double{k.vol[p]} / k.dt);
  if (k.nConc == 0) {
    a = w * cp1;
  } else {
    double sum = 0.0;
    for (i32 j = 0; j < k.nConc; ++j) {
      const std::size_t u = static_cast<std::size_t>(j);
      const float cpj =
          secant(k.mat.hasEnthalpy(mat, j + 1), k.hk[u], k.hko[u], k.To[p], k.cpk[u][p]);
      // Specific heats of 1000 and 2000 with old fractions 0.75 and 0.25 give a sum of 1250, which
      // takes the place of cp1.
      sum += double{cpj} * k.Yo[u][p];
    }
    a = w * sum;
  }
  target = k.To[p];
}

void stkTimeTermTG(HcContext& c) {
  const StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  const AcModel& md = c.model;
  const i32 itg = c.cas.PhiIdx.ITG;
  StkTimeTGKit k;
  k.three = md.TemporalSheme == TimeScheme::TTS_3LEVEL;
  k.dt = c.tgrid.dTime;
  k.C1 = c.solver.A;
  k.C2 = c.solver.B;
  k.T = c.fields.F8.view().column(itg).data;
  k.To = c.fields.F8OLD.view().column(itg).data;
  k.Too = k.three ? c.fields.F8OLD_2.view().column(itg).data : nullptr;
  k.vol = s.volume.span().data();
  k.cp = raw(m.CpG);
  k.rhoO = raw(m.RhoGold);
  k.rhoOO = k.three ? raw(m.RhoGold_2) : nullptr;
  if (m.RhoGold.empty()) {
    // A case without velocities has no density or heat-capacity arrays: the density and heat
    // capacity of the flow materials (at the current temperatures) stand for every level.
    std::int32_t allConst = 0;
    stkCalcMatPropCol(c, "G", "Dens", m.stAUX, auxColumn(AuxCol::FlowDens), allConst);
    stkCalcMatPropCol(c, "G", "CP", m.stAUX, auxColumn(AuxCol::FlowCP), allConst);
    // Both old levels share one column, so with three levels the densities no longer distinguish L
    // from M.
    k.rhoO = k.rhoOO = stAuxColumn(m, AuxCol::FlowDens).data;
    k.cp = stAuxColumn(m, AuxCol::FlowCP).data;
  }
  k.porO = raw(m.PorousOld);
  k.porOO = raw(m.PorousOld_2);
  // When this is false, H, Ho and Hoo stay null and stkTimeTGCV uses the specific heats directly.
  const bool enth = !c.loop.IsFlowPropDone.IsConstCP && !m.HHG.empty();
  if (enth) {
    k.H = raw(m.HHG);
    k.Ho = raw(m.HHGold);
    k.Hoo = k.three ? raw(m.HHGold_2) : nullptr;
  }
  if (md.ConcCount > 0 && !m.CoCP.empty()) {
    k.nConc = md.ConcCount;
    for (i32 j = 0; j < md.ConcCount; ++j) {
      const std::size_t u = static_cast<std::size_t>(j);
      k.Yo[u] = c.fields.F8OLD.view().column(md.ConcPhi[u]).data;
      k.cpk[u] = m.CoCP.view().column(j + 1).data;
      if (enth && !m.CoHH.empty() && !m.CoHHold.empty()) {
        k.hk[u] = m.CoHH.view().column(j + 1).data;
        k.hko[u] = m.CoHHold.view().column(j + 1).data;
      }
    }
  }
  // stkTimeTGCV takes the flow material, the enthalpy slots and DELTMIN from this kit; the
  // temperatures and enthalpies come from k itself.
  k.mat = stkCpEffKit(c);
  AddKit add(c);
  forCVs(c, kMapFlow, [&](const CvPos& q) {
    double a, target;
    stkTimeTGCV(k, q, a, target);
    add.implicit(q.p, a, target, k.T[q.p]);
  });
  add.store(c);
}

void stkTimeTSCV(const StkTimeTSKit& k, Idx p, double& a, double& target) {
  // A missing porosity means 0 here, a wholly solid CV, whereas orOne reads it as 1 for the flow.
  // A porosity of 0.4 leaves 0.6 of the volume to the structure.
  const double por = k.porous == nullptr ? 0.0 : k.porous[p];
  a = double{k.dens[p]} * k.cp[p] * k.vol[p] * (1.0 - por) / k.dt;
  target = k.So[p];
  if (k.three) {
    a *= k.C0;
    // Dividing by C0 undoes the factor just put on a, so the old levels enter RP weighted by C1
    // and C2 alone, while C0 weights the diagonal and the current value.
    target = (k.C1 * k.So[p] - k.C2 * k.Soo[p]) / k.C0;
  }
}

void stkTimeTermTS(HcContext& c) {
  AcStkModelArrays& m = c.marr.s;
  std::int32_t allConst = 0;
  // The density and specific heat columns of stAUX must be filled before the pass below reads them
  // through the kit.
  stkCalcMatPropCol(c, "S", "Dens", m.stAUX, auxColumn(AuxCol::StructDens), allConst);
  stkCalcMatPropCol(c, "S", "CP", m.stAUX, auxColumn(AuxCol::StructCP), allConst);
  const i32 its = c.cas.PhiIdx.ITS;
  StkTimeTSKit k;
  k.three = c.model.TemporalSheme == TimeScheme::TTS_3LEVEL;
  k.dt = c.tgrid.dTime;
  k.C0 = c.solver.AmB;
  k.C1 = c.solver.A;
  k.C2 = c.solver.B;
  k.S = c.fields.F8.view().column(its).data;
  k.So = c.fields.F8OLD.view().column(its).data;
  k.Soo = k.three ? c.fields.F8OLD_2.view().column(its).data : nullptr;
  k.dens = stAuxColumn(m, AuxCol::StructDens).data;
  k.cp = stAuxColumn(m, AuxCol::StructCP).data;
  k.vol = c.stk.volume.span().data();
  k.porous = raw(m.Porous);
  AddKit add(c);
  forCVs(c, kMapStruct, [&](const CvPos& q) {
    double a, target;
    stkTimeTSCV(k, q.p, a, target);
    add.implicit(q.p, a, target, k.S[q.p]);
  });
  add.store(c);
}

}  // namespace hc
