/*
 * Forms the face and CV quantities of the heat equations: face conductances in Dwork1, heat
 * capacity fluxes in Dwork2, the coefficients from species diffusion, and the diffusion
 * coefficients in GamG. Each face kernel reads a kit of raw views; the loops over an axis build
 * the kit once, the single-face entries build it per call. Dwork1 and Dwork2 are shared by the
 * axes, so the conductances of an axis must be formed before its species term reads them. The
 * coefficient routines work in stages, laminar part, turbulent part, then wall coefficients,
 * because each stage adds to what the one before left in GamG.
 */
#include "core/equation/stkHeat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/case/acVariant.h"
#include "core/equation/acMatProp.h"
#include "core/equation/stkDiffCoef.h"
#include "core/equation/stkSystem.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"

namespace hc {

namespace {

// The turbulent Prandtl or Schmidt number of variable iphi at CV q.
float sigmaAt(HcContext& c, i32 iphi, const CvPos& q) {
  // A constant is returned directly; other kinds are evaluated at q, so the result can differ from
  // CV to CV.
  const TVariant& v = c.cas.SigmaTur(iphi);
  if (v.kind == cf::VariantKind::Const) return v.value;
  return acGetVariantValue(c, v, q);
}

// An index of 0 means the variable is not in the case; it is tested before PhiINFO is read with
// it.
bool turbulent(const HcContext& c, i32 iphi) {
  return c.turb.on() && iphi != 0 && c.cas.PhiINFO(iphi).LTurb;
}

// The diffusion coefficient is the material property itself (a conductivity).
constexpr i32 kTypeDiffProp = 3;

// Without velocities the case has no conductivity array, nor the density and viscosity a
// Prandtl number would need: a conductivity given by a material property of the flow
// materials is filled straight into gam (over their CVs; other CVs keep their values). Any
// other kind of diffusion stops the run (Solver 420). False when it stopped.
bool conductivityWithoutFlow(HcContext& c, i32 iphi, cf::Array3<float>& gam) {
  std::string name;
  if (!acConductivityWithoutFlow(c, iphi, name)) return false;
  std::int32_t allConst = 0;
  stkCalcMatProp(c, "G", name, gam, allConst);
  return true;
}

// The face of axis A at CV q with its status: the upper CV U (q) and the lower CV L, their
// indices along the axis and positions over the held CVs; n the position of index N (the
// mirror of the wrap face).
struct Face {
  i32 iu = 0, il = 0;
  Idx pu = 0, pl = 0, pn = 0;
};

// Wrap pairs index 2 with N − 1. With N = 10 and q at index 2, il is 9, pl is pu + 7·st and the
// mirror pn is pu + 8·st. For an interior face pl is simply pu − st.
template <int A>
Face faceOf(i32 N, Idx st, const CvPos& q, FaceKind status) {
  Face f;
  f.pu = q.p;
  f.iu = q.index(axisOf(A));
  f.il = status == FaceKind::Wrap ? N - 1 : f.iu - 1;
  f.pl = f.pu + (f.il - f.iu) * st;
  f.pn = f.pu + (N - f.iu) * st;
  return f;
}

// The face loop of axis A over the pass's phase with the kernel f(q, status).
template <int A, class F>
void axisFaces(HcContext& c, F&& f) {
  stkForEachFace(c.stk, axisOf(A), c.cur.PhaseMask, f);
}

// f<A>() for the axis (A 0 X, 1 Y, 2 Z).
template <class F>
void onAxis(Axis axis, F&& f) {
  // Turns the run-time axis into a template argument, so the kernels choose their axis once,
  // outside the face loop.
  switch (axis) {
    case Axis::X:
      f.template operator()<0>();
      break;
    case Axis::Y:
      f.template operator()<1>();
      break;
    case Axis::Z:
      f.template operator()<2>();
      break;
  }
}

}  // namespace

// ---- the effective specific heat ---------------------------------------------------------------

StkCpEffKit stkCpEffKit(const StkGridState& s, AcStkModelArrays& m, AcFields& f, const AcCase& cas,
                        bool constCP) {
  // With a constant specific heat HHG stays null, and this alone switches the enthalpy secant off
  // for users of the kit. T is null when the case has no ITG variable, so the face routines that
  // read T need one.
  StkCpEffKit k;
  const i32 itg = cas.PhiIdx.ITG;
  k.T = itg != 0 ? f.F8.view().column(itg).data : nullptr;
  k.CpG = raw(m.CpG);
  k.HHG = constCP ? nullptr : raw(m.HHG);
  k.MatF = &s.g.MatF;
  k.HgId = cas.HgId.e.data();
  k.NoHgId = cas.HgId.size();
  k.DELTMIN = cas.DELTMIN;
  return k;
}

StkCpEffKit stkCpEffKit(HcContext& c) {
  return stkCpEffKit(c.stk, c.marr.s, c.fields, c.cas, c.loop.IsFlowPropDone.IsConstCP);
}

// The material of the high CV q decides for the face; the low CV is not asked.
bool stkUsesEnthalpySecant(const StkCpEffKit& k, const CvPos& q, double dT) {
  return stkUsesEnthalpySecant(k.HHG != nullptr, k.hasEnthalpy(k.material(q), 1), dT, k.DELTMIN);
}

// The secant makes cp·dT equal the enthalpy difference between the two CVs: dH = 2020 over dT = 2
// gives 1010. Otherwise the face takes the specific heat of the high CV, not a mean of both.
float stkFaceCpEff(const StkCpEffKit& k, const CvPos& q, Idx o) {
  const double dT = k.T[q.p] - k.T[o];
  if (stkUsesEnthalpySecant(k, q, dT)) {
    const float dH = k.HHG[q.p] - k.HHG[o];
    return static_cast<float>(dH / dT);
  }
  return k.CpG[q.p];
}

bool stkUsesEnthalpySecant(HcContext& c, const CvPos& q, double dT) {
  return stkUsesEnthalpySecant(stkCpEffKit(c), q, dT);
}

// ---- face kernels -------------------------------------------------------------------------------

StkCondFaceKit stkCondFaceKit(const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                              const cf::Array3<float>& gam, bool contRes, AcPhaseMode PhaseMode,
                              Axis a) {
  StkCondFaceKit k;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.D1 = raw(w.Dwork1);
  k.gam = raw(gam);
  k.width = stkWidths(s, a).span().data();
  // Only Y faces of a cylindrical grid get a radius, since only there is the width an angle.
  k.radius = a == Axis::Y && !s.cartesian() ? s.g.x.span().data() : nullptr;
  // A null pointer here selects the plain two-resistance formula in stkCondFace.
  k.contRes = contRes ? raw(w.dir[ax(a)].ContRes) : nullptr;
  k.porous = raw(m.Porous);
  k.area = raw(stkAreas(s, a));
  k.PhaseMode = PhaseMode;
  return k;
}

// Treats the face as two half CVs in series, each with conductance 2·gam / width per unit area.
// With gam 1 and widths 0.5 both halves are 4 and K is 2; a contact resistance of 0.5 lowers K to
// 1 / (0.25 + 0.25 + 0.5) = 1.
template <int A>
void stkCondFace(const StkCondFaceKit& k, const CvPos& q, FaceKind status) {
  const Face f = faceOf<A>(k.N, k.stride, q, status);
  if (status == FaceKind::Cut) {
    // Written rather than skipped, because Dwork1 would otherwise keep the value of an earlier
    // axis or variable at this face.
    k.D1[f.pu] = 0.0;
    return;
  }
  // Element 0 of the width array is index 1, hence the − 1.
  float aU = 2.0f * k.gam[f.pu] / k.width[f.iu - 1];
  float aL = 2.0f * k.gam[f.pl] / k.width[f.il - 1];
  if (A == 1 && k.radius != nullptr) {
    // Angle widths become arc lengths at the radius of the CV centres.
    const float r = k.radius[q.ix - 1];
    aU /= r;
    aL /= r;
  }
  float K;
  if (k.contRes != nullptr) {
    // A half with zero conductance makes its reciprocal infinite, so K comes out 0.
    K = 1.0f / (1.0f / aU + 1.0f / aL + k.contRes[f.pu] + 1e-20f);
  } else {
    // The small term keeps the quotient at 0 instead of 0 / 0 when both halves are 0.
    K = aU * aL / (aL + aU + 1e-20f);
  }
  const float F =
      k.porous == nullptr ? 1.0f : acFaceFraction(k.PhaseMode, k.porous[f.pu], k.porous[f.pl]);
  // The magnitude of the area is taken, so a signed area cannot turn the conductance negative.
  const float d = F * std::abs(k.area[f.pu]) * K;
  k.D1[f.pu] = d;
  // The wrap face exists at index 2 and at index N; both positions must hold the same value for
  // later readers.
  if (status == FaceKind::Wrap) k.D1[f.pn] = d;
}

StkHeatCapFaceKit stkHeatCapFaceKit(const StkGridState& s, StkWorkArrays& w, const StkCpEffKit& cp,
                                    Axis a) {
  StkHeatCapFaceKit k;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.D2 = raw(w.Dwork2);
  k.mflow = raw(w.dir[ax(a)].MFlow);
  k.cp = cp;
  return k;
}

template <int A>
void stkHeatCapFace(const StkHeatCapFaceKit& k, const CvPos& q, FaceKind status) {
  const Face f = faceOf<A>(k.N, k.stride, q, status);
  if (status == FaceKind::Cut) {
    k.D2[f.pu] = 0.0;
    return;
  }
  // The flux keeps the sign of the mass flux; the product is rounded to single precision before it
  // is stored in the double array.
  const float d = static_cast<float>(k.mflow[f.pu] * stkFaceCpEff(k.cp, q, f.pl));
  k.D2[f.pu] = d;
  if (status == FaceKind::Wrap) k.D2[f.pn] = d;
}

StkTGCoefFaceKit stkTGCoefFaceKit(const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                                  const StkSystem& L, const AcModel& md, const StkCpEffKit& cp,
                                  bool constCP, bool LDif, i32 scheme, bool IsUPCoefFVE, Axis a,
                                  i32 mask) {
  StkTGCoefFaceKit k;
  k.axis = a;
  k.mask = mask;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.Alow = stkLowCoef(L, a).data;
  k.Ahigh = stkHighCoef(L, a).data;
  // Without diffusion along the axis Dwork1 still holds another axis's conductances.
  k.D1 = LDif ? raw(w.Dwork1) : nullptr;
  StkTable4R4& flux = w.dir[static_cast<std::size_t>(a)].CoFlux;
  // Needs the species enthalpies to be allocated; hhk is filled only under this flag, and the face
  // kernel reads it only under the same flag.
  k.secant = !constCP && !m.CoHH.empty();
  if (md.ConcCount > 0 && !flux.empty() && !m.CoCP.empty()) {
    k.nConc = md.ConcCount;
    const StkArray4<float> q4 = flux.view(), cp4 = m.CoCP.view(), hh4 = m.CoHH.view();
    for (i32 j = 1; j <= k.nConc; ++j) {
      const std::size_t u = static_cast<std::size_t>(j - 1);
      // Species numbers start at 1 in the tables and at 0 in the kit, so species j sits in slot j
      // − 1.
      k.flux[u] = q4.column(j).data;
      k.cpk[u] = cp4.column(j).data;
      if (k.secant) k.hhk[u] = hh4.column(j).data;
    }
  }
  k.scheme = scheme;
  k.IsUPCoefFVE = IsUPCoefFVE;
  k.cp = cp;
  return k;
}

// Adds the heat carried by the species diffusion fluxes, together with conduction, to the two
// neighbour coefficients, the two diagonals and the two residuals of the face. T must hold the
// current values, as the residuals are formed from its differences.
template <int A>
void stkTGCoefFace(const StkTGCoefFaceKit& k, const CvPos& q, FaceKind status, double& tot) {
  if (status == FaceKind::Cut) return;
  const Face f = faceOf<A>(k.N, k.stride, q, status);
  const double* T = k.cp.T;
  const double dT = T[f.pu] - T[f.pl];
  const i32 mat = k.cp.material(q);
  // The threshold keeps the division by dT below away from tiny differences; under it the species'
  // own specific heat at the high CV is used.
  const bool secant = k.secant && std::abs(dT) >= k.cp.DELTMIN;
  float Fh = 0.0f, Fp = 0.0f, Fm = 0.0f;
  for (i32 j = 1; j <= k.nConc; ++j) {
    const std::size_t u = static_cast<std::size_t>(j - 1);
    const float qf = k.flux[u][f.pu];
    float ck = k.cpk[u][f.pu];
    if (secant && k.cp.hasEnthalpy(mat, j)) {
      const float* hh = k.hhk[u];
      ck = static_cast<float>((hh[f.pu] - hh[f.pl]) / dT);
    }
    // Positive and negative fluxes are summed apart because species move in opposite directions.
    // Fluxes 0.2 and −0.2 with specific heats 1000 and 2000 give Fh = −200, Fp = 200 and Fm = 400,
    // so Fp − Fm is always Fh.
    Fh += qf * ck;
    Fp += std::max(qf, 0.0f) * ck;
    Fm += std::max(-qf, 0.0f) * ck;
  }
  const double D = k.D1 != nullptr ? k.D1[f.pu] : 0.0;
  // The scheme sees only the magnitude of the net flux Fh; direction enters through Fp and Fm.
  const double a = acSchemeCoefs(k.scheme, std::abs(double{Fh}), D).r;
  const double JU = a * D + Fp;
  const double JL = a * D + Fm;
  // The flag changes only the neighbour coefficients in the matrix. The diagonals take D + Fp and
  // D + Fm either way, and the residuals below always use the scheme values JU and JL.
  if (k.IsUPCoefFVE) {
    k.Alow[f.pu] = D + Fp;
    // The high coefficient belongs to the low CV, so it is stored at pl; for a wrap face that is
    // index N − 1.
    k.Ahigh[f.pl] = D + Fm;
  } else {
    k.Alow[f.pu] = JU;
    k.Ahigh[f.pl] = JL;
  }
  k.AP[f.pu] += D + Fp;
  k.AP[f.pl] += D + Fm;
  // With T 310 in the low CV, 300 in the high one, JU = 5 and JL = 3, ru is 50 and rl is −30. The
  // term sum grows by 80, since magnitudes are added and do not cancel.
  const double ru = (T[f.pl] - T[f.pu]) * JU;
  const double rl = (T[f.pu] - T[f.pl]) * JL;
  k.RP[f.pu] += ru;
  k.RP[f.pl] += rl;
  tot += std::abs(ru) + std::abs(rl);
}

// The kernel templates are defined in this source, so other sources can link only to the instances
// made here, one for each axis.
#define KV_HEAT_AXES(K)                                                              \
  template void stkCondFace<K>(const StkCondFaceKit&, const CvPos&, FaceKind);       \
  template void stkHeatCapFace<K>(const StkHeatCapFaceKit&, const CvPos&, FaceKind); \
  template void stkTGCoefFace<K>(const StkTGCoefFaceKit&, const CvPos&, FaceKind, double&);
KV_HEAT_AXES(0)
KV_HEAT_AXES(1)
KV_HEAT_AXES(2)
#undef KV_HEAT_AXES

namespace {

template <int A>
StkCondFaceKit condKit(HcContext& c) {
  // stkAsm.Gam must already point to the diffusion coefficient of the pass, as it is dereferenced
  // here.
  return stkCondFaceKit(c.stk, c.stkWork, c.marr.s, *c.stkAsm.Gam, c.fields.IsContRes,
                        c.stkAsm.PhaseMode, axisOf(A));
}

template <int A>
StkHeatCapFaceKit heatCapKit(HcContext& c) {
  return stkHeatCapFaceKit(c.stk, c.stkWork, stkCpEffKit(c), axisOf(A));
}

template <int A>
StkTGCoefFaceKit tgCoefKit(HcContext& c) {
  const TPhiInfo& phi = *c.solve.CurPHI;
  // The diffusion flag of the current variable decides whether Dwork1 is read. When it is set, the
  // conductances of this same axis must already be there.
  const bool dif = A == 0 ? phi.LDifX : A == 1 ? phi.LDifY : phi.LDifZ;
  const bool constCP = c.loop.IsFlowPropDone.IsConstCP;
  return stkTGCoefFaceKit(c.stk, c.stkWork, c.marr.s, stkSystemOf(c.les, c.res), c.model,
                          stkCpEffKit(c), constCP, dif, c.stkAsm.Scheme, c.fields.IsUPCoefFVE,
                          axisOf(A), c.cur.PhaseMask);
}

}  // namespace

void stkCondFaces(HcContext& c, Axis axis) {
  onAxis(axis, [&]<int A>() {
    const StkCondFaceKit k = condKit<A>(c);
    axisFaces<A>(c, [&](const CvPos& q, FaceKind status) { stkCondFace<A>(k, q, status); });
  });
}

void stkHeatCapFaces(HcContext& c, Axis axis) {
  onAxis(axis, [&]<int A>() {
    const StkHeatCapFaceKit k = heatCapKit<A>(c);
    axisFaces<A>(c, [&](const CvPos& q, FaceKind status) { stkHeatCapFace<A>(k, q, status); });
  });
}

void stkTGCoefTerm(const StkGridState& s, const StkTGCoefFaceKit& k, const StkSystem& sys) {
  onAxis(k.axis, [&]<int A>() {
    // Starts from the sum so far and writes it back after the loop, so calls for several axes
    // accumulate; resetting it is left to the caller.
    double tot = sys.res->CurRefTotRes;
    stkForEachFace(s, axisOf(A), k.mask,
                   [&](const CvPos& q, FaceKind status) { stkTGCoefFace<A>(k, q, status, tot); });
    sys.res->CurRefTotRes = tot;
  });
}

void stkTGCoefFaces(HcContext& c, Axis axis) {
  onAxis(axis, [&]<int A>() { stkTGCoefTerm(c.stk, tgCoefKit<A>(c), stkSystemOf(c.les, c.res)); });
}

void stkFaceCond(HcContext& c, Axis axis, const CvPos& q, FaceKind status) {
  onAxis(axis, [&]<int A>() { stkCondFace<A>(condKit<A>(c), q, status); });
}
void stkFaceHeatCapFlux(HcContext& c, Axis axis, const CvPos& q, FaceKind status) {
  onAxis(axis, [&]<int A>() { stkHeatCapFace<A>(heatCapKit<A>(c), q, status); });
}
void stkFaceTGCoef(HcContext& c, Axis axis, const CvPos& q, FaceKind status) {
  // Adds straight into CurRefTotRes, so calling it twice for one face counts that face twice, in
  // the coefficients as well.
  onAxis(axis, [&]<int A>() { stkTGCoefFace<A>(tgCoefKit<A>(c), q, status, c.res.CurRefTotRes); });
}

void stkFaceCondX(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceCond(c, Axis::X, q, status);
}
void stkFaceCondY(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceCond(c, Axis::Y, q, status);
}
void stkFaceCondZ(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceCond(c, Axis::Z, q, status);
}
void stkFaceHeatCapFluxX(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceHeatCapFlux(c, Axis::X, q, status);
}
void stkFaceHeatCapFluxY(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceHeatCapFlux(c, Axis::Y, q, status);
}
void stkFaceHeatCapFluxZ(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceHeatCapFlux(c, Axis::Z, q, status);
}
void stkFaceTGCoefX(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceTGCoef(c, Axis::X, q, status);
}
void stkFaceTGCoefY(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceTGCoef(c, Axis::Y, q, status);
}
void stkFaceTGCoefZ(HcContext& c, const CvPos& q, FaceKind status) {
  stkFaceTGCoef(c, Axis::Z, q, status);
}

// ---- diffusion coefficients -------------------------------------------------------------------

StkGamCVKit stkGamCVKit(StkWorkArrays& w, AcStkModelArrays& m, AcFields& f, const AcModel& md) {
  StkGamCVKit k;
  stkGamCVViews(k, m, w.GamG, m.stWork3D);
  if (md.ConcCount != 0 && !m.CoCP.empty()) {
    k.nConc = md.ConcCount;
    const StkArray4<double> F8 = f.F8.view();
    const StkArray4<float> CoCP = m.CoCP.view();
    for (i32 j = 1; j <= k.nConc; ++j) {
      const std::size_t u = static_cast<std::size_t>(j - 1);
      // The value column is found through ConcPhi, the variable index of the species, while the
      // specific heat column goes by species number.
      k.Y[u] = F8.column(md.ConcPhi[u]).data;
      k.cpk[u] = CoCP.column(j).data;
    }
  }
  return k;
}

float stkGamSchmidtCV(const StkGamCVKit& k, Idx p) {
  return k.RhoG[p] * k.NuG[p] / (1e-20f + k.DDifG[p]);
}

float stkGamDiffusivityCV(const StkGamCVKit& k, Idx p) {
  return k.RhoG[p] * k.DDifG[p];
}

// Reads GamG as the laminar part, so that must be in place, and storing the result back twice
// would add the turbulent part twice. Density 1.2, NuTur 0.01 and sigma 0.8 add 0.015.
float stkGamTurbAddCV(const StkGamCVKit& k, Idx p, float sigma) {
  return k.RhoG[p] * k.NuTur[p] / (sigma + 1e-20f) + k.GamG[p];
}

float stkCVLamdaG(const StkGamCVKit& k, Idx p) {
  return k.LamdaG[p];
}

// Sums specific heat times the species value, without normalising: values 0.25 and 0.75 with 2000
// and 1000 give 1250. With no species the specific heat of the mixture array is used.
float stkCVCpMix(const StkGamCVKit& k, Idx p) {
  if (k.nConc == 0) return k.CpG[p];
  float sum = 0.0f;
  for (i32 j = 0; j < k.nConc; ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    sum += k.cpk[u][p] * static_cast<float>(k.Y[u][p]);
  }
  return sum;
}

// Work3D must hold the specific heat here; it turns the turbulent diffusivity into a conductivity.
// A turbulent part of 0.015 with 1000 adds 15 to GamG.
float stkCVGamTGTurb(const StkGamCVKit& k, Idx p, float sigma) {
  return k.GamG[p] + k.RhoG[p] * k.NuTur[p] / (sigma + 1e-20f) * k.Work3D[p];
}

namespace {

StkGamCVKit gamKit(HcContext& c) {
  return stkGamCVKit(c.stkWork, c.marr.s, c.fields, c.model);
}

}  // namespace

float stkGamSchmidtCV(HcContext& c, const CvPos& q) {
  return stkGamSchmidtCV(gamKit(c), q.p);
}
float stkGamDiffusivityCV(HcContext& c, const CvPos& q) {
  return stkGamDiffusivityCV(gamKit(c), q.p);
}
float stkGamTurbAddCV(HcContext& c, const CvPos& q) {
  // Sigma is that of the current variable here, whereas stkCVGamTGTurb takes that of ITG whatever
  // variable is being solved.
  return stkGamTurbAddCV(gamKit(c), q.p, sigmaAt(c, c.solve.iCurPHI, q));
}
float stkCVLamdaG(HcContext& c, const CvPos& q) {
  return stkCVLamdaG(gamKit(c), q.p);
}
float stkCVCpMix(HcContext& c, const CvPos& q) {
  return stkCVCpMix(gamKit(c), q.p);
}
float stkCVGamTGTurb(HcContext& c, const CvPos& q) {
  return stkCVGamTGTurb(gamKit(c), q.p, sigmaAt(c, c.cas.PhiIdx.ITG, q));
}

// Unstructured counterpart of stkCalcGamHG: the same quotient and turbulent part over the cells
// IpCVF to IpCVL, with the specific heat left in clWork3D before the wall coefficients are formed.
void uskCalcGamHG(HcContext& c, cf::Array<float, 2>& clGamG) {
  AcUskModelArrays& m = c.marr.u;
  const i32 first = c.uskr.IpCVF, last = c.uskr.IpCVL;
  for (i32 i = first; i <= last; ++i) clGamG(i, 1) = m.LamdaG(i, 1) / m.CpG(i, 1);
  if (!c.turb.on()) return;
  const i32 ihg = c.cas.PhiIdx.IHG;
  for (i32 i = first; i <= last; ++i) {
    // A default position is passed because these cells have no structured indices.
    const float sigma = sigmaAt(c, ihg, CvPos{}) + 1e-20f;
    clGamG(i, 1) = clGamG(i, 1) + m.RhoG(i, 1) * m.NuTur(i, 1) / sigma;
    m.clWork3D(i, 1) = m.CpG(i, 1);
  }
  acWallCoefs(c, ihg);
}

// The name is written only on success; a blank property name falls back to Cond. On false the run
// has been asked to stop and the caller must not go on to use the coefficient.
bool acConductivityWithoutFlow(HcContext& c, std::int32_t iphi, std::string& name) {
  const TPhiInfo& p = c.cas.PhiINFO(iphi);
  if (p.TypeDiff != kTypeDiffProp) {
    acStopNotAvailable(c, "TypeDiff",
                       ft::trimr(p.Name) + "=" + std::to_string(p.TypeDiff) + ", no UGX/UGY/UGZ");
    return false;
  }
  name = ft::trim(p.NamDiffX);
  if (name.empty()) name = "Cond";
  return true;
}

// Enthalpy gradients are specific heat times temperature gradients, so conductivity is divided by
// specific heat: 0.03 over 1000 gives 3e-5. CpG must be filled and non-zero before the call.
void stkCalcGamHG(HcContext& c) {
  StkGridState& s = c.stk;
  AcStkModelArrays& m = c.marr.s;
  cf::Array3<float>& G = c.stkWork.GamG;
  const i32 ihg = c.cas.PhiIdx.IHG;
  if (m.LamdaG.empty()) {
    // No velocities: the conductivity of the materials over CpG (filled with HG's update);
    // there is no turbulent part without a flow.
    if (!conductivityWithoutFlow(c, ihg, G)) return;
    const float* gam = raw(G);
    const float* cp = raw(m.CpG);
    // Reads and writes the same array, which works because each CV uses only its own old value.
    stkForEachPhaseCellR4(s, 'G', G, [&](const CvPos& q, float& v) { v = gam[q.p] / cp[q.p]; });
    return;
  }
  float* gam = raw(G);
  const float* lam = raw(m.LamdaG);
  const float* cp = raw(m.CpG);
  const i32* map = s.mapcv.span().data();
  const auto lo = stkiter::propLo(s), hi = stkiter::propHi(s);
  stkiter::box(s, lo, hi, [&](Idx p) {
    if ((map[p] & kMapEmpty) == 0) gam[p] = lam[p] / cp[p];
  });
  if (!turbulent(c, ihg)) return;
  const float* rho = raw(m.RhoG);
  const float* nut = raw(m.NuTur);
  float* work = raw(m.stWork3D);
  // A second pass over the same box, adding to the quotient just stored; running it without the
  // first would build on old values.
  stkiter::box(s, lo, hi, [&](const CvPos& q) {
    const Idx p = q.p;
    if ((map[p] & kMapEmpty) != 0) return;
    const float sigma = sigmaAt(c, ihg, q) + 1e-20f;
    gam[p] = gam[p] + rho[p] * nut[p] / sigma;
    // The specific heat is kept only when the work array is allocated.
    if (work != nullptr) work[p] = cp[p];
  });
  // Comes after both loops, so the wall step finds GamG and stWork3D complete.
  acWallCoefs(c, ihg);
}

void stkCalcGamTG(HcContext& c) {
  StkGridState& s = c.stk;
  cf::Array3<float>& gam = c.stkWork.GamG;
  if (c.marr.s.LamdaG.empty()) {
    // No velocities: the conductivity of the flow materials, 0 in the other CVs; there is no
    // turbulent part without a flow.
    if (!conductivityWithoutFlow(c, c.cas.PhiIdx.ITG, gam)) return;
    const float* g = raw(gam);
    // Copying each value onto itself is not idle: the conductivity fill leaves other CVs
    // untouched, and this pass is what sets them to 0.
    stkForEachPhaseCellR4(s, 'G', gam, [&](const CvPos& q, float& v) { v = g[q.p]; });
    return;
  }
  // The kit holds views, not copies, so the later loops see what the earlier ones wrote to GamG
  // and stWork3D.
  const StkGamCVKit k = gamKit(c);
  stkForEachPhaseCellR4(s, 'G', gam, [&](const CvPos& q, float& v) { v = stkCVLamdaG(k, q.p); });
  const i32 itg = c.cas.PhiIdx.ITG;
  if (!turbulent(c, itg)) return;
  // Must precede the next loop, which multiplies by the specific heat stored here.
  stkForEachPhaseCellR4(s, 'G', c.marr.s.stWork3D,
                        [&](const CvPos& q, float& v) { v = stkCVCpMix(k, q.p); });
  stkForEachPhaseCellR4(s, 'G', gam, [&](const CvPos& q, float& v) {
    v = stkCVGamTGTurb(k, q.p, sigmaAt(c, itg, q));
  });
  acWallCoefs(c, itg);
}

void stkCalcGamTS(HcContext& c) {
  i32 its = c.cas.PhiIdx.ITS;
  stkCalcGamAniso(c, its);
  if (!c.fields.IsContRes) return;
  // The contact resistances are entries of TS, also when its coefficients are formed for the
  // TG pass of the same sweep.
  AcSolveSeq& q = c.solve;
  // Only the index is switched and put back; CurPHI still points to the variable of the running
  // pass.
  const i32 keep = q.iCurPHI;
  q.iCurPHI = its;
  stkSetContResFaces(c);
  q.iCurPHI = keep;
}

// Accumulates into sum, which the caller must start at zero. Weights 1 and 3 with values 300 and
// 320 leave Weight 4 and Sum 1260, a weighted mean of 315.
void stkSumBoundValue(HcContext& c, const CvPos& at, std::int32_t b, float w, StkBoundSum& sum) {
  sum.Weight += w;
  sum.Sum += double{w} * acGetVariantValue(c, c.cas.VBound(b).Value, at);
}

}  // namespace hc
