/*
 * Works in two stages that meet only in arrays of the shared context. The coefficient routines
 * fill GamG in passes, the laminar part first and the turbulent part added on top, so their order
 * matters. The face routines then combine the two CVs beside the current face: conductances go to
 * Dwork1, heat-capacity fluxes to Dwork2, and the TG routine turns Dwork1 and the species fluxes
 * into matrix coefficients and residuals. The per-CV and face routines take their position from
 * c.cur, which the calling iterator must have set.
 */
#include "core/stkHeat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/acContext.h"
#include "core/acCore.h"
#include "core/acMatProp.h"
#include "core/acScheme.h"
#include "core/acVariant.h"
#include "core/stkDiffCoef.h"
#include "core/stkIter.h"
#include "ftools/atString.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using Idx = std::ptrdiff_t;

// Null stands for an array the case does not hold, so a caller can test an optional one, as
// stkCalcGamHG does with stWork3D.
float* data(cf::Array3<float>& a) {
  return a.empty() ? nullptr : a.span().data();
}

Idx here(const HcContext& c) {
  return c.stk.held(c.cur.ix, c.cur.iy, c.cur.iz);
}

// The turbulent Prandtl or Schmidt number of variable iphi at the current position.
float sigmaTur(HcContext& c, i32 iphi) {
  const TVariant& v = c.cas.SigmaTur(iphi);
  // A constant is returned without an evaluation. The other kinds are evaluated at the current
  // position, which is why the structured callers ask again for each CV.
  if (v.kind == cf::VariantKind::Const) return v.value;
  return acGetVariantValue(c, v);
}

// iphi is tested before the lookup, so index 0 never reaches PhiINFO.
bool turbulent(const HcContext& c, i32 iphi) {
  return c.turb.TurbModel != 0 && iphi != 0 && c.cas.PhiINFO(iphi).LTurb;
}

// Whether flow material m has the enthalpy of slot k (1 the gas, k species k).
bool hasEnthalpy(const AcCase& cas, i32 m, i32 k) {
  // A material outside the table, or a slot beyond the 8 of an HgId row, counts as having no
  // enthalpy; the caller then stays with the plain specific heat. A ninth species therefore never
  // uses a secant.
  if (m < 1 || m > cas.HgId.size() || k < 1 || k > 8) return false;
  return cas.HgId(m)[static_cast<std::size_t>(k - 1)] != 0;
}

// The specific heats vary, so that the enthalpies are filled.
bool enthalpiesFilled(const HcContext& c) {
  return !c.loop.IsFlowPropDone.IsConstCP;
}

// The diffusion coefficient is the material property itself (a conductivity).
constexpr i32 kTypeDiffProp = 3;

// Without velocities the case has no conductivity array, nor the density and viscosity a
// Prandtl number would need: a conductivity given by a material property of the flow
// materials is filled straight into gam (over their CVs; other CVs keep their values). Any
// other kind of diffusion stops the run (Solver 420). False when it stopped.
bool conductivityWithoutFlow(HcContext& c, i32 iphi, cf::Array3<float>& gam) {
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  if (p.TypeDiff != kTypeDiffProp) {
    acStopNotAvailable(c, "TypeDiff",
                       ft::trimr(p.Name) + "=" + std::to_string(p.TypeDiff) + ", no UGX/UGY/UGZ");
    return false;
  }
  // A variable without a property name of its own takes the property "Cond".
  const std::string name = ft::trim(p.NamDiffX);
  std::int32_t allConst = 0;
  stkCalcMatProp(c, "G", name.empty() ? "Cond" : name, gam, allConst);
  return true;
}

}  // namespace

// ---- diffusion coefficients -------------------------------------------------------------------

void uskCalcGamHG(HcContext& c, UskTable<float>& clGamG) {
  AcUskModelArrays& m = c.marr.u;
  const i32 first = c.uskr.IpCVF, last = c.uskr.IpCVL;
  for (i32 i = first; i <= last; ++i) clGamG(i) = m.LamdaG(i) / m.CpG(i);
  if (c.turb.TurbModel == 0) return;
  const i32 ihg = c.cas.PhiIdx.IHG;
  for (i32 i = first; i <= last; ++i) {
    // The tiny addend only matters for a number of 0, where it keeps the division from being by
    // zero; 0.9f + 1e-20f is still 0.9f in single precision.
    const float sigma = sigmaTur(c, ihg) + 1e-20f;
    clGamG(i) = clGamG(i) + m.RhoG(i) * m.NuTur(i) / sigma;
    m.clWork3D(i) = m.CpG(i);
  }
  acTurbWallBC(c);
}

void stkCalcGamHG(HcContext& c) {
  StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  float* gam = data(c.stkWork.GamG);
  const i32 ihg = c.cas.PhiIdx.IHG;
  if (m.LamdaG.empty()) {
    // No velocities: the conductivity of the materials over CpG (filled with HG's update);
    // there is no turbulent part without a flow.
    if (!conductivityWithoutFlow(c, ihg, c.stkWork.GamG)) return;
    const float* cp = data(m.CpG);
    stkForEachPhaseCellR4(s, c.cur, 'G', c.stkWork.GamG, [&](float& v) {
      const Idx p = here(c);
      // The quotient replaces the conductivity in the same array, so each CV may be visited only
      // once: 0.6 / 1200 gives 0.0005, and a second visit would divide that again.
      v = gam[p] / cp[p];
    });
    return;
  }
  const float* lam = data(m.LamdaG);
  const float* cp = data(m.CpG);
  const i32* map = s.mapcv.span().data();
  const auto lo = stkiter::propLo(s), hi = stkiter::propHi(s);
  stkiter::box(s, c.cur, lo, hi, [&](Idx p) {
    // Empty CVs are passed over, so their specific heat is never used as a divisor.
    if ((map[p] & kMapEmpty) == 0) gam[p] = lam[p] / cp[p];
  });
  if (!turbulent(c, ihg)) return;
  const float* rho = data(m.RhoG);
  const float* nut = data(m.NuTur);
  float* work = data(m.stWork3D);
  // Adds to the λ/cp of the pass above, so it must follow it in the same call; run alone it would
  // pile a second turbulent part onto the old coefficient.
  stkiter::box(s, c.cur, lo, hi, [&](Idx p) {
    if ((map[p] & kMapEmpty) != 0) return;
    const float sigma = sigmaTur(c, ihg) + 1e-20f;
    gam[p] = gam[p] + rho[p] * nut[p] / sigma;
    if (work != nullptr) work[p] = cp[p];
  });
  acTurbWallBC(c);
}

float stkCVLamdaG(HcContext& c) {
  return c.marr.s.LamdaG.span()[static_cast<std::size_t>(here(c))];
}

// Species k has its specific heat in column k of CoCP but its concentration in the F8 column named
// by ConcPhi[k − 1]. Specific heats of 1000 and 2000 at concentrations 0.75 and 0.25 give 750 +
// 500 = 1250. The concentrations are used as they are, without being scaled to a sum of 1.
float stkCVCpMix(HcContext& c) {
  AcStkModelArrays& m = c.marr.s;
  const AcModel& md = c.model;
  const Idx p = here(c);
  if (md.ConcCount == 0 || !m.CoCP.allocated) return m.CpG.span()[static_cast<std::size_t>(p)];
  const StkArray4<double> F8 = c.fields.F8.view();
  const StkArray4<float> CoCP = m.CoCP.view();
  float sum = 0.0f;
  for (i32 k = 1; k <= md.ConcCount; ++k) {
    const float y =
        static_cast<float>(F8.column(md.ConcPhi[static_cast<std::size_t>(k - 1)]).data[p]);
    sum += CoCP.column(k).data[p] * y;
  }
  return sum;
}

// Needs λ already in GamG and the specific heat already in stWork3D. With λ = 0.03, ρ = 1.2, νt =
// 0.001, σ = 0.9 and cp = 1000 the turbulent part is 0.0012 / 0.9 · 1000 = 1.333 and the result
// 1.363.
float stkCVGamTGTurb(HcContext& c) {
  AcStkModelArrays& m = c.marr.s;
  const std::size_t p = static_cast<std::size_t>(here(c));
  const float sigma = sigmaTur(c, c.cas.PhiIdx.ITG) + 1e-20f;
  return c.stkWork.GamG.span()[p] +
         m.RhoG.span()[p] * m.NuTur.span()[p] / sigma * m.stWork3D.span()[p];
}

// DDifG is read here as a Schmidt number, whereas stkGamDiffusivityCV reads the same array as a
// diffusivity; the variable's kind of diffusion has to decide which of the two is called.
float stkGamSchmidtCV(HcContext& c) {
  const AcStkModelArrays& m = c.marr.s;
  const std::size_t p = static_cast<std::size_t>(here(c));
  return m.RhoG.span()[p] * m.NuG.span()[p] / (1e-20f + m.DDifG.span()[p]);
}

float stkGamDiffusivityCV(HcContext& c) {
  const AcStkModelArrays& m = c.marr.s;
  const std::size_t p = static_cast<std::size_t>(here(c));
  return m.RhoG.span()[p] * m.DDifG.span()[p];
}

// The variable comes from iCurPHI, not from an argument, so that must be set. GamG must hold the
// laminar part; the sum is returned and not stored here.
float stkGamTurbAddCV(HcContext& c) {
  const AcStkModelArrays& m = c.marr.s;
  const std::size_t p = static_cast<std::size_t>(here(c));
  const float sigma = sigmaTur(c, c.solve.iCurPHI) + 1e-20f;
  return m.RhoG.span()[p] * m.NuTur.span()[p] / sigma + c.stkWork.GamG.span()[p];
}

void stkCalcGamTG(HcContext& c) {
  StkGridState& s = c.stk;
  cf::Array3<float>& gam = c.stkWork.GamG;
  if (c.marr.s.LamdaG.empty()) {
    // No velocities: the conductivity of the flow materials, 0 in the other CVs; there is no
    // turbulent part without a flow.
    if (!conductivityWithoutFlow(c, c.cas.PhiIdx.ITG, gam)) return;
    const float* g = data(gam);
    // The flow CVs get back the value they already have; the pass is there for the other CVs,
    // which the material fill left untouched and which must become 0.
    stkForEachPhaseCellR4(s, c.cur, 'G', gam, [&](float& v) { v = g[here(c)]; });
    return;
  }
  stkForEachPhaseCellR4(s, c.cur, 'G', gam, [&](float& v) { v = stkCVLamdaG(c); });
  if (!turbulent(c, c.cas.PhiIdx.ITG)) return;
  // The specific heat has to be complete before the next pass, which multiplies the turbulent part
  // by it.
  stkForEachPhaseCellR4(s, c.cur, 'G', c.marr.s.stWork3D, [&](float& v) { v = stkCVCpMix(c); });
  stkForEachPhaseCellR4(s, c.cur, 'G', gam, [&](float& v) { v = stkCVGamTGTurb(c); });
  acTurbWallBC(c);
}

void stkCalcGamTS(HcContext& c) {
  i32 its = c.cas.PhiIdx.ITS;
  stkCalcGamAniso(c, its);
  if (!c.fields.IsContRes) return;
  // The contact resistances are entries of TS, also when its coefficients are formed for the
  // TG pass of the same sweep.
  AcSolveSeq& q = c.solve;
  // stkSetContResFaces picks its source entries by iCurPHI, so TS is put there for the call only;
  // without the restore the rest of a TG pass would go on with the wrong variable.
  const i32 keep = q.iCurPHI;
  q.iCurPHI = its;
  stkSetContResFaces(c);
  q.iCurPHI = keep;
}

// ---- face routines ------------------------------------------------------------------------------

namespace {

// The current face of axis A (0 X, 1 Y, 2 Z): the upper CV U (the current one) and the lower
// CV L, their indices along the axis and positions over the held CVs; n the position of index
// N (the mirror of the wrap face).
struct Face {
  i32 iu = 0, il = 0;
  Idx pu = 0, pl = 0, pn = 0;
};

// The distance in the flat arrays between neighbours along axis A; x runs fastest, so its step is
// 1.
template <int A>
Idx strideOf(const StkGridState& s) {
  if constexpr (A == 0) return 1;
  if constexpr (A == 1) return s.HeldSY;
  return s.HeldSZ;
}

template <int A>
i32 indexOf(const AcCurrent& cur) {
  if constexpr (A == 0) return cur.ix;
  if constexpr (A == 1) return cur.iy;
  return cur.iz;
}

// On an ordinary face at index 5 the lower CV is 4, one stride back. On a wrap face with N = 10
// and the current CV at 2, the lower CV is 9, so pl = pu + 7 strides and pn = pu + 8 strides.
template <int A>
Face faceOf(const StkGridState& s, const AcCurrent& cur, int status) {
  Face f;
  const Idx st = strideOf<A>(s);
  f.pu = s.held(cur.ix, cur.iy, cur.iz);
  f.iu = indexOf<A>(cur);
  f.il = status == 2 ? s.N(A) - 1 : f.iu - 1;
  f.pl = f.pu + (f.il - f.iu) * st;
  f.pn = f.pu + (s.N(A) - f.iu) * st;
  return f;
}

template <int A>
const cf::Array1<float>& widthsOf(const StkGridState& s) {
  if constexpr (A == 0) return s.g.dx;
  if constexpr (A == 1) return s.g.dy;
  return s.g.dz;
}

template <int A>
const cf::Array3<float>& areasOf(const StkGridState& s) {
  if constexpr (A == 0) return s.areaw;
  if constexpr (A == 1) return s.areas;
  return s.areal;
}

template <int A>
void faceCond(HcContext& c, int status) {
  const StkGridState& s = c.stk;
  StkWorkArrays& w = c.stkWork;
  double* D1 = w.Dwork1.span().data();
  const Face f = faceOf<A>(s, c.cur, status);
  if (status == 0) {
    // The zero overwrites whatever an earlier pass or axis left in Dwork1 for this face.
    D1[f.pu] = 0.0;
    return;
  }
  const float* gam = c.stkAsm.Gam->span().data();
  const cf::Array1<float>& h = widthsOf<A>(s);
  float aU = 2.0f * gam[f.pu] / h(f.iu);
  float aL = 2.0f * gam[f.pl] / h(f.il);
  if (A == 1 && !s.cartesian()) {
    // Angle widths become arc lengths at the radius of the CV centres.
    const float r = s.g.x(c.cur.ix);
    aU /= r;
    aL /= r;
  }
  const cf::Array3<float>& cr = w.dir[A].ContRes;
  float K;
  // Resistances add in series. Half conductances of 20 and 60 alone give 1200 / 80 = 15; a contact
  // resistance of 0.05 lowers that to 1 / (0.05 + 0.0167 + 0.05) ≈ 8.57.
  if (c.fields.IsContRes && !cr.empty()) {
    K = 1.0f / (1.0f / aU + 1.0f / aL + cr.span()[static_cast<std::size_t>(f.pu)] + 1e-20f);
  } else {
    // The product form needs no reciprocal of a half conductance, so two zero coefficients give 0
    // / 1e-20 = 0 instead of an undefined value.
    K = aU * aL / (aL + aU + 1e-20f);
  }
  const cf::Array3<float>& por = c.marr.s.Porous;
  const float F =
      por.empty() ? 1.0f
                  : acFaceFraction(c.stkAsm.PhaseMode, por.span()[static_cast<std::size_t>(f.pu)],
                                   por.span()[static_cast<std::size_t>(f.pl)]);
  // The magnitude of the area is used, so a negative stored area cannot make the conductance
  // negative.
  const float d = F * std::abs(areasOf<A>(s).span()[static_cast<std::size_t>(f.pu)]) * K;
  D1[f.pu] = d;
  if (status == 2) D1[f.pn] = d;
}

template <int A>
void faceHeatCapFlux(HcContext& c, int status) {
  const StkGridState& s = c.stk;
  StkWorkArrays& w = c.stkWork;
  double* D2 = w.Dwork2.span().data();
  const Face f = faceOf<A>(s, c.cur, status);
  if (status == 0) {
    D2[f.pu] = 0.0;
    return;
  }
  i32 o[3] = {c.cur.ix, c.cur.iy, c.cur.iz};
  // Only the index along A changes, so the specific heat is taken between the current CV and the
  // lower one, which is N − 1 on a wrap face. The flux keeps the sign of the mass flow.
  o[A] = f.il;
  const float mf = w.dir[A].MFlow.span()[static_cast<std::size_t>(f.pu)];
  const float d = mf * stkFaceCpEff(c, o[0], o[1], o[2]);
  D2[f.pu] = d;
  if (status == 2) D2[f.pn] = d;
}

// Dwork1 must hold this axis's conductances, and Ap and Rp must have been initialised, because the
// face only adds to them. A face that leaves the phase writes nothing at all, unlike in the two
// routines above.
template <int A>
void faceTGCoef(HcContext& c, int status) {
  if (status == 0) return;
  const StkGridState& s = c.stk;
  StkLES& L = c.les;
  const AcModel& md = c.model;
  AcStkModelArrays& m = c.marr.s;
  const Face f = faceOf<A>(s, c.cur, status);
  const StkArray4<double> F8 = c.fields.F8.view();
  const double* T = F8.column(c.cas.PhiIdx.ITG).data;
  const double dT = T[f.pu] - T[f.pl];
  const i32 mat = s.g.MatF(c.cur.ix, c.cur.iy, c.cur.iz);
  // A temperature difference below DELTMIN would make the quotient of two small differences
  // meaningless, so the specific heats stay in use there.
  const bool secant = enthalpiesFilled(c) && std::abs(dT) >= c.cas.DELTMIN && m.CoHH.allocated;
  float Fh = 0.0f, Fp = 0.0f, Fm = 0.0f;
  StkTable4R4& flux = c.stkWork.dir[A].CoFlux;
  if (md.ConcCount > 0 && flux.allocated && m.CoCP.allocated) {
    const StkArray4<float> q4 = flux.view(), cp4 = m.CoCP.view(), hh4 = m.CoHH.view();
    for (i32 k = 1; k <= md.ConcCount; ++k) {
      const float q = q4.column(k).data[f.pu];
      float ck = cp4.column(k).data[f.pu];
      if (secant && hasEnthalpy(c.cas, mat, k)) {
        const float* hh = hh4.column(k).data;
        ck = static_cast<float>((hh[f.pu] - hh[f.pl]) / dT);
      }
      // Fh is the net flux, while Fp and Fm gather the flows into U and into L separately. Fluxes
      // of +2 and −1 with specific heats 1000 and 2000 give Fh = 0 but Fp = Fm = 2000, so opposed
      // species still carry heat both ways.
      Fh += q * ck;
      Fp += std::max(q, 0.0f) * ck;
      Fm += std::max(-q, 0.0f) * ck;
    }
  }
  // Without diffusion along the axis Dwork1 still holds another axis's conductances.
  const TPhiInfo& phi = *c.solve.CurPHI;
  const bool dif = A == 0 ? phi.LDifX : A == 1 ? phi.LDifY : phi.LDifZ;
  const double D = dif ? c.stkWork.Dwork1.span()[static_cast<std::size_t>(f.pu)] : 0.0;
  const double a = acSchemeCoefs(c.stkAsm.Scheme, std::abs(double{Fh}), D).r;
  const double JU = a * D + Fp;
  const double JL = a * D + Fm;
  double* Alow = A == 0 ? L.Aw.data : A == 1 ? L.As.data : L.Al.data;
  double* Ahigh = A == 0 ? L.Ae.data : A == 1 ? L.An.data : L.Ah.data;
  // The flag changes only the neighbour coefficients, which then lose the scheme's weight a on the
  // diffusion; the residuals below use JU and JL in either case.
  if (c.fields.IsUPCoefFVE) {
    Alow[f.pu] = D + Fp;
    Ahigh[f.pl] = D + Fm;
  } else {
    Alow[f.pu] = JU;
    Ahigh[f.pl] = JL;
  }
  // Neighbour coefficients belong to one face and are assigned, but a diagonal collects from all
  // faces of its CV and is added to.
  L.Ap.data[f.pu] += D + Fp;
  L.Ap.data[f.pl] += D + Fm;
  // With T = 300 in U, 310 in L, JU = 13 and JL = 8, U gains 130 and L gets −80; the residual sum
  // grows by the magnitudes, 210. Equal temperatures add nothing.
  const double ru = (T[f.pl] - T[f.pu]) * JU;
  const double rl = (T[f.pu] - T[f.pl]) * JL;
  L.Rp.data[f.pu] += ru;
  L.Rp.data[f.pl] += rl;
  c.res.CurRefTotRes += std::abs(ru) + std::abs(rl);
}

}  // namespace

// The test for an empty HHG also protects stkFaceCpEff, which indexes that array as soon as this
// returns true. Only the material of the current CV is looked at, in the gas slot.
bool stkUsesEnthalpySecant(HcContext& c, double dT) {
  return enthalpiesFilled(c) && !c.marr.s.HHG.empty() &&
         hasEnthalpy(c.cas, c.stk.g.MatF(c.cur.ix, c.cur.iy, c.cur.iz), 1) &&
         std::abs(dT) >= c.cas.DELTMIN;
}

// The secant makes cp · dT reproduce the enthalpy difference: 2010 over 2 degrees gives 1005. The
// fallback is the value of P alone, not a mean of the two CVs.
float stkFaceCpEff(HcContext& c, std::int32_t ix, std::int32_t iy, std::int32_t iz) {
  AcStkModelArrays& m = c.marr.s;
  const Idx p = here(c);
  const std::size_t up = static_cast<std::size_t>(p);
  const Idx o = c.stk.held(ix, iy, iz);
  const double* T = c.fields.F8.view().column(c.cas.PhiIdx.ITG).data;
  const double dT = T[p] - T[o];
  if (stkUsesEnthalpySecant(c, dT)) {
    const float dH = m.HHG.span()[up] - m.HHG.span()[static_cast<std::size_t>(o)];
    return static_cast<float>(dH / dT);
  }
  return m.CpG.span()[up];
}

void stkFaceCondX(HcContext& c, int status) {
  faceCond<0>(c, status);
}
void stkFaceCondY(HcContext& c, int status) {
  faceCond<1>(c, status);
}
void stkFaceCondZ(HcContext& c, int status) {
  faceCond<2>(c, status);
}
void stkFaceHeatCapFluxX(HcContext& c, int status) {
  faceHeatCapFlux<0>(c, status);
}
void stkFaceHeatCapFluxY(HcContext& c, int status) {
  faceHeatCapFlux<1>(c, status);
}
void stkFaceHeatCapFluxZ(HcContext& c, int status) {
  faceHeatCapFlux<2>(c, status);
}
void stkFaceTGCoefX(HcContext& c, int status) {
  faceTGCoef<0>(c, status);
}
void stkFaceTGCoefY(HcContext& c, int status) {
  faceTGCoef<1>(c, status);
}
void stkFaceTGCoefZ(HcContext& c, int status) {
  faceTGCoef<2>(c, status);
}

// Adds to the caller's sum without resetting it. Weights 1 and 3 with values 300 and 320 leave
// Weight = 4 and Sum = 1260, a mean of 315.
void stkSumBoundValue(HcContext& c, std::int32_t b, float w, StkBoundSum& sum) {
  sum.Weight += w;
  sum.Sum += double{w} * acGetVariantValue(c, c.cas.VBound(b).Value);
}

}  // namespace hc
