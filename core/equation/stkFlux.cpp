#include "core/equation/stkFlux.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acScheme.h"
#include "core/equation/acFaceRule.h"
#include "core/equation/stkAsm.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkIter.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

// The two CVs of a face of an axis: the index of each along the axis and its position in the
// arrays over the held CVs.
struct FacePair {
  i32 ia = 0, ib = 0;
  Idx pa = 0, pb = 0;
};

// The face of the kit's axis whose high CV is q, by its status.
FacePair facePair(const StkFaceKit& k, const CvPos& q, FaceKind status) {
  FacePair f;
  f.pa = q.p;
  f.ia = q.index(k.axis);
  f.ib = status == FaceKind::Wrap ? k.N - 1 : f.ia - 1;
  f.pb = f.pa + (f.ib - f.ia) * k.stride;
  return f;
}

double* columnOf(HcContext& c, std::int32_t iphi) {
  return c.views.F8.column(iphi).data;
}

// ---- the INFO trace of the face coefficients --------------------------------------------------

constexpr const char* kSideLow[3] = {"WW", "SS", "LL"};
constexpr const char* kSideHigh[3] = {"EE", "NN", "HH"};
constexpr const char* kLetterLow[3] = {"W", "S", "L"};
constexpr const char* kLetterHigh[3] = {"E", "N", "H"};

// Whether the CV of q moved to index along axis a is the trace CV.
bool isInfoCV(const StkFaceTrace& t, const CvPos& q, Axis a, i32 index) {
  std::array<i32, 3> at{q.ix, q.iy, q.iz};
  at[ax(a)] = index;
  return at == t.cv;
}

// One CV's side of the face: the values the trace block shows.
struct TraceSide {
  double DConv, DDiff, APBefore, RPBefore, add, coef, phiNb, phiP, addRP, RPAfter, APAfter;
};

void traceLine(os::Unit& out, std::string label, double v) {
  label.resize(28, '.');
  out.write_line(ft::fwrite("(a,(1x,1pg12.5))", {label + "=", v}));
}

void writeTrace(const StkFaceTrace& t, Axis axis, bool highSide, const TraceSide& v) {
  const int a = ax(axis);
  if (t.listing == nullptr) return;
  os::Unit& out = *t.listing;
  const std::string side = highSide ? kSideHigh[a] : kSideLow[a];
  const std::string letter = highSide ? kLetterHigh[a] : kLetterLow[a];
  const std::string head =
      ft::fwrite("(/a,i6,a)", {" ======= AddFluX_ZZ(" + t.name + ",грань " + side + "): iSWEEP=",
                               std::int64_t{t.iSweep}, ",  ============="});
  std::size_t from = 0;
  for (std::size_t at = head.find('\n');; at = head.find('\n', from)) {
    out.write_line(head.substr(from, at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  traceLine(out, a == 0 ? " DConf" : " DConv", v.DConv);
  traceLine(out, " DDiff", v.DDiff);
  traceLine(out, " AP(Before)", v.APBefore);
  traceLine(out, " RP(Before)", v.RPBefore);
  traceLine(out, " Add(AP)", v.add);
  traceLine(out, " A" + letter + "(tru)", v.coef);
  traceLine(out, " F(" + letter + ")", v.phiNb);
  traceLine(out, " F(P)", v.phiP);
  traceLine(out, " ADD(RP)", v.addRP);
  traceLine(out, " RP(after)", v.RPAfter);
  traceLine(out, " AP(After)", v.APAfter);
}

// ---- the face coefficients -------------------------------------------------------------------

// The trace blocks of a face whose CV a or b is the INFO trace CV.
[[gnu::noinline]] void traceFace(const StkFaceTrace& t, Axis a, const CvPos& q, const FacePair& f,
                                 const TraceSide& sa, const TraceSide& sb) {
  if (isInfoCV(t, q, a, f.ia)) writeTrace(t, a, false, sa);
  if (isInfoCV(t, q, a, f.ib)) writeTrace(t, a, true, sb);
}

// A choice a face loop knows before it starts (kNo, kYes), or that each face makes (kAsk).
constexpr int kNo = 0, kYes = 1, kAsk = 2;

// Whether a choice is taken: Known fixed at compile time, or the run-time value.
template <int Known>
inline bool taken(bool value) {
  if constexpr (Known == kAsk) return value;
  return Known == kYes;
}

// Whether the kit's scheme forms its coefficients through acSchemeCoefs (upwind, power law,
// exponential) rather than as a limited upwind pair.
inline bool coefScheme(const StkFaceKit& k) {
  return k.scheme == FVES_UPWIND || k.scheme == FVES_POWER || k.scheme == FVES_SUPERMAK;
}

// The distance from the centre of CV b of the face to that of CV a along the kit's axis. Across
// the wrap face of a cyclic axis (b = N − 1 after a = 2) CV b stands one period lower: the
// distance is the true one, not the difference of the two centres.
inline double centreDistance(const StkFaceKit& k, const FacePair& f) {
  const double d = double{k.centre[f.ia - 1]} - k.centre[f.ib - 1];
  if (f.ib < f.ia) return d;
  return d + k.period;
}

// The magnitudes a face adds to the residuals of its CVs a and b, in the order they are summed.
struct FaceTerms {
  double a, b;
};

// The coefficients of one face with mass flux F and conductance D (0 where the kit's LConv or
// LDif is off); returns the magnitudes added to the residuals. When the kit has a trace, the
// trace block is written for a CV of the face that is the INFO trace CV; where() gives the
// face's high CV, asked for the trace alone. Scheme, when not 0, is the kit's scheme known at
// compile time.
template <std::int32_t Scheme = 0, class Where>
[[gnu::always_inline]] inline FaceTerms addFlux(const StkFaceKit& k, Where&& where,
                                                const FacePair& f, double F, double D) {
  const std::int32_t scheme = Scheme != 0 ? Scheme : k.scheme;
  const double phia = k.phi[f.pa], phib = k.phi[f.pb];
  // The face data of side A = b and side B = a; the gradients are read by the codes above 2
  // alone (the kit has none for the others).
  AcFaceData d;
  if (scheme > FVES_POWER) {
    d.dist = centreDistance(k, f);
    d.gA = k.grad[f.pb];
    d.gB = k.grad[f.pa];
  }
  d.delta = phia - phib;
  d.w = k.whigh[f.ib - 1];
  d.qPos = k.wlow[f.ib - 1];
  d.qNeg = k.whigh[f.ib - 1];
  const AcFaceCoefs r = acFaceRule<AcUpwindA::FromB>(scheme, k.IsUPCoefFVE, k.beta, F, D, d);
  const double impA = r.aB, impB = r.aA, fx = r.J;
  const double apA = k.AP[f.pa], rpA = k.RP[f.pa];
  const double apB = k.AP[f.pb], rpB = k.RP[f.pb];

  k.Alow[f.pa] = impA;
  k.AP[f.pa] = apA + impA;
  const double Na = (phib - phia) * r.rB + fx;
  k.RP[f.pa] = rpA + Na;
  if (k.coflux) k.coflux[f.pa] = static_cast<float>(F * phia + Na);
  k.Ahigh[f.pb] = impB;
  k.AP[f.pb] = apB + impB;
  const double Nb = (phia - phib) * r.rA - fx;
  k.RP[f.pb] = rpB + Nb;

  if (k.trace)
    traceFace(*k.trace, k.axis, where(), f,
              {F, D, apA, rpA, impA, impA, phib, phia, Na, k.RP[f.pa], k.AP[f.pa]},
              {F, D, apB, rpB, impB, impB, phia, phib, Nb, k.RP[f.pb], k.AP[f.pb]});
  return {std::abs(Na), std::abs(Nb)};
}

// ---- conductances -------------------------------------------------------------------------------

// The conductance of a face with status 1 or 2 from the kit of its axis; ix is the X index of
// the face's CVs (their radius on a cylindrical grid). Radius and Porous say whether the kit
// has radii and porosities.
template <int Radius = kAsk, int Porous = kAsk>
[[gnu::always_inline]] inline double conductance(const StkFaceKit& k, const FacePair& f, i32 ix) {
  double Ha = double{k.gam[f.pa]} * 2.0 / k.width[f.ia - 1];
  double Hb = double{k.gam[f.pb]} * 2.0 / k.width[f.ib - 1];
  if (taken<Radius>(k.radius != nullptr)) {
    const double r = k.radius[ix - 1];
    Ha /= r;
    Hb /= r;
  }
  const double C = Ha * Hb / (Ha + Hb + 1e-20);
  const float fr = !taken<Porous>(k.porous != nullptr)
                       ? 1.0f
                       : acFaceFraction(k.PhaseMode, k.porous[f.pa], k.porous[f.pb]);
  return double{std::abs(k.area[f.pa])} * fr * C;
}

// Position of index N along the kit's axis for the face whose high CV is at f.
inline Idx wrapHigh(const StkFaceKit& k, const FacePair& f) {
  return f.pa + (k.N - f.ia) * k.stride;
}

// Whether a face of status 0 puts 0 into the work arrays. On a cyclic axis the face loop
// visits a wrap face outside the phase a second time at index N − 1, where the work arrays hold
// the ordinary face N − 1: when both CVs of that face are in the phase it keeps its values.
inline bool zeroesWork(const StkFaceKit& k, const FacePair& f) {
  if (!k.cyclic || f.ia != k.N - 1) return true;
  return (k.map[f.pa] & k.mask) == 0 || (k.map[f.pa - k.stride] & k.mask) == 0;
}

}  // namespace

// ---- the kit and the kernels --------------------------------------------------------------------

StkFaceKit stkFaceKit(Axis a, const StkGridState& s, const StkSystem& L, StkWorkArrays& w,
                      AcStkModelArrays& m, const double* phi, const float* gam,
                      const StkFaceSettings& set) {
  StkFaceKit k;
  k.axis = a;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.cyclic = s.IsCycleBC[ax(a)];
  const cf::Array1<float>& faces = stkFaces(s, a);
  if (k.N >= 2) k.period = double{faces(k.N)} - faces(2);
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.Alow = stkLowCoef(L, a).data;
  k.Ahigh = stkHighCoef(L, a).data;
  k.DDiff = raw(w.Dwork1);
  k.DConv = raw(w.Dwork2);
  k.phi = phi;
  k.grad = raw(stkGrad(m, a));
  k.centre = stkCentres(s, a).span().data();
  k.wlow = stkLowWeights(s, a).span().data();
  k.whigh = stkHighWeights(s, a).span().data();
  k.width = stkWidths(s, a).span().data();
  k.area = raw(stkAreas(s, a));
  k.gam = gam;
  k.porous = raw(m.Porous);
  k.radius = a == Axis::Y && !s.cartesian() ? s.g.x.span().data() : nullptr;
  StkDirArrays& dir = w.dir[ax(a)];
  k.mflow = raw(dir.MFlow);
  if (set.SpeciesCol > 0 && !dir.CoFlux.empty())
    k.coflux = dir.CoFlux.view().column(set.SpeciesCol).data;
  k.map = s.mapcv.span().data();
  k.mask = set.mask;
  k.scheme = set.scheme;
  k.PhaseMode = set.PhaseMode;
  k.LConv = set.LConv;
  k.LDif = set.LDif;
  k.IsUPCoefFVE = set.IsUPCoefFVE;
  k.beta = set.beta;
  k.trace = set.trace;
  return k;
}

void stkAddFluxFace(const StkFaceKit& k, const CvPos& q, FaceKind status, double& term) {
  if (status == FaceKind::Cut) return;
  const FacePair f = facePair(k, q, status);
  const double F = k.LConv ? k.DConv[f.pa] : 0.0;
  const double D = k.LDif ? k.DDiff[f.pa] : 0.0;
  const FaceTerms t = addFlux(
      k, [&] { return q; }, f, F, D);
  term += t.a;
  term += t.b;
}

void stkDiffCondFace(const StkFaceKit& k, const CvPos& q, FaceKind status) {
  const FacePair f = facePair(k, q, status);
  if (status == FaceKind::Cut) {
    if (zeroesWork(k, f)) k.DDiff[f.pa] = 0.0;
    return;
  }
  const double d = conductance(k, f, q.ix);
  k.DDiff[f.pa] = d;
  if (status == FaceKind::Wrap) k.DDiff[wrapHigh(k, f)] = d;
}

void stkCopyMFlowFace(const StkFaceKit& k, const CvPos& q, FaceKind status) {
  const FacePair f = facePair(k, q, status);
  if (status == FaceKind::Cut) {
    if (zeroesWork(k, f)) k.DConv[f.pa] = 0.0;
    return;
  }
  k.DConv[f.pa] = k.mflow[f.pa];
  if (status == FaceKind::Wrap) {
    const Idx pn = wrapHigh(k, f);
    k.DConv[pn] = k.mflow[pn];
  }
}

namespace {

// ---- the kit of the context's variable ----------------------------------------------------------

// The diffusion coefficient the conductances of the axis read: every Phase but Struct reads
// GamG, also the phases without a flow or structure side.
const float* diffusionOf(HcContext& c, Axis axis) {
  cf::Array3<float>& gam =
      c.solve.CurPHI->Phase == 5 ? c.stkWork.dir[ax(axis)].GamS : c.stkWork.GamG;
  return raw(gam);
}

// The INFO trace of the context's variable, when a trace CV is armed (stkInfoSelectCell).
StkFaceTrace faceTraceOf(HcContext& c) {
  const StkInfo& in = c.stkAsm.info;
  StkFaceTrace t;
  t.cv = {in.InfoIX, in.InfoIY, in.InfoIZ};
  t.listing = c.units.isOpen(kLuListing) ? &c.units[kLuListing].file : nullptr;
  t.name = ft::trimr(c.solve.CurPHI->Name);
  t.iSweep = c.loop.iSweep;
  return t;
}

// The kit of the axis for the context's current variable, with the diffusion coefficient gam
// and the trace t (null: none).
StkFaceKit faceKitOf(HcContext& c, Axis axis, bool LDif, const float* gam, const StkFaceTrace* t) {
  const StkAsmState& st = c.stkAsm;
  StkFaceSettings set;
  set.scheme = st.Scheme;
  set.PhaseMode = st.PhaseMode;
  set.mask = c.cur.PhaseMask;
  set.SpeciesCol = st.SpeciesCol;
  set.LConv = c.solve.CurPHI->LConv;
  set.LDif = LDif;
  set.IsUPCoefFVE = c.fields.IsUPCoefFVE;
  set.beta = c.solver.BetaFVES;
  set.trace = t;
  return stkFaceKit(axis, c.stk, stkSystemOf(c.les, c.res), c.stkWork, c.marr.s,
                    columnOf(c, c.solve.iCurPHI), gam, set);
}

// Arms the INFO trace CV of the current variable; true when one is armed.
bool armTrace(HcContext& c) {
  const std::int32_t listing = c.units.isOpen(kLuListing) ? 1 : 0;
  stkInfoSelectCell(c, c.stk, c.stkAsm.info, listing, c.loop.iTime, c.solve.iCurPHI);
  return c.stkAsm.info.InfoIX != 0;
}

}  // namespace

// ---- the axis passes --------------------------------------------------------------------------
//
// The face loops of the assembly stand here, beside the face kernels, so that each kernel is
// inlined into its loop.

void stkAddFluxAxis(HcContext& c, Axis axis, bool LDif) {
  if (!c.solve.CurPHI->LConv && !LDif) return;
  const StkFaceTrace trace = armTrace(c) ? faceTraceOf(c) : StkFaceTrace{};
  const StkFaceKit k = faceKitOf(c, axis, LDif, nullptr, trace.cv[0] != 0 ? &trace : nullptr);
  double term = c.res.CurRefTotRes;
  stkForEachFace(c.stk, axis, k.mask,
                 [&](const CvPos& q, FaceKind status) { stkAddFluxFace(k, q, status, term); });
  c.res.CurRefTotRes = term;
}

void stkAddConvAxis(HcContext& c, Axis axis) {
  const StkFaceKit k = faceKitOf(c, axis, false, nullptr, nullptr);
  stkForEachFace(c.stk, axis, k.mask,
                 [&](const CvPos& q, FaceKind status) { stkCopyMFlowFace(k, q, status); });
}

namespace {

// The single face loop of stkAddFacesAxis along axis A (0 X, 1 Y, 2 Z): the faces, their
// order and their status as stkForEachFace gives them, the ordinary faces as one plain loop
// over the array positions, then the wrap faces of a cyclic axis. The scheme (0: a limited
// pair, the kit's scheme), the radius and the porosity are fixed for the loop. Returns the
// term sum after the faces.
template <int A, std::int32_t Scheme, int Radius, int Porous>
[[gnu::flatten]] double facesLoop(const StkGridState& s, const StkFaceKit& kit, double term) {
  // A copy whose address the loop never hands out, so that its members stay in registers
  // across the stores into the arrays.
  const StkFaceKit k = kit;
  if (s.N(A) == 1) return term;
  const bool LDif = k.LDif, conv = k.LConv;
  const auto blocked = [&](const FacePair& f) {
    if (!zeroesWork(k, f)) return;
    if (LDif) k.DDiff[f.pa] = 0.0;
    if (conv) k.DConv[f.pa] = 0.0;
  };
  // An open face with the conductance D the caller formed (0 without LDif).
  const auto open = [&](auto&& where, const FacePair& f, bool wrap, double D) {
    double F = 0.0;
    if (LDif) {
      k.DDiff[f.pa] = D;
      if (wrap) k.DDiff[wrapHigh(k, f)] = D;
    }
    if (conv) {
      F = k.mflow[f.pa];
      k.DConv[f.pa] = F;
      if (wrap) k.DConv[wrapHigh(k, f)] = k.mflow[wrapHigh(k, f)];
    }
    return addFlux<Scheme>(k, where, f, F, D);
  };
  std::array<i32, 3> lo = stkiter::calcLo(s), hi = stkiter::calcHi(s);
  lo[A] = s.R[A].ISF;
  hi[A] = s.R[A].IPL;
  if (k.cyclic && lo[A] == 2) lo[A] = 3;
  const std::int32_t* map = k.map;
  const std::int32_t mask = k.mask;
  const Idx st = k.stride;
  // The sum runs in a local of its own, which no lambda captures: it stays in a register.
  double sum = term;
  // Each line goes in stretches: first the conductances of the stretch's faces in a loop of
  // their own that only reads the grid and writes a local buffer (so it vectorises; a face
  // outside the mask gets a value that is never used), then the faces in order. Splitting the
  // long chain of divisions in two lets more faces overlap.
  constexpr i32 kStretch = 128;
  double cond[kStretch];
  for (i32 iz = lo[2]; iz <= hi[2]; ++iz)
    for (i32 iy = lo[1]; iy <= hi[1]; ++iy) {
      const Idx row = s.held(lo[0], iy, iz);
      for (i32 x0 = lo[0]; x0 <= hi[0]; x0 += kStretch) {
        const i32 len = std::min(kStretch, hi[0] - x0 + 1);
        const Idx p0 = row + (x0 - lo[0]);
        if (LDif)
          for (i32 j = 0; j < len; ++j) {
            const i32 ix = x0 + j;
            const i32 ia = A == 0 ? ix : A == 1 ? iy : iz;
            cond[j] = conductance<Radius, Porous>(k, FacePair{ia, ia - 1, p0 + j, p0 + j - st}, ix);
          }
        for (i32 j = 0; j < len; ++j) {
          const i32 ix = x0 + j;
          const Idx p = p0 + j;
          const i32 ia = A == 0 ? ix : A == 1 ? iy : iz;
          const FacePair f{ia, ia - 1, p, p - st};
          if ((map[p] & mask) == 0 || (map[p - st] & mask) == 0) {
            blocked(f);
            continue;
          }
          const FaceTerms t = open(
              [&] {
                return CvPos{ix, iy, iz, p};
              },
              f, false, LDif ? cond[j] : 0.0);
          sum += t.a;
          sum += t.b;
        }
      }
    }
  term = sum;
  if (!k.cyclic) return term;
  // The wrap faces at index 2, between CV N − 1 and CV 2; one outside the mask is visited
  // at index 2 and again at index N − 1.
  const i32 n = k.N;
  lo[A] = hi[A] = 2;
  const Idx wrap = st * (n - 3);
  for (i32 iz = lo[2]; iz <= hi[2]; ++iz)
    for (i32 iy = lo[1]; iy <= hi[1]; ++iy) {
      const Idx row = s.held(lo[0], iy, iz);
      for (i32 ix = lo[0]; ix <= hi[0]; ++ix) {
        const Idx p = row + (ix - lo[0]);
        if ((map[p] & mask) != 0 && (map[p + wrap] & mask) != 0) {
          const FacePair f{2, n - 1, p, p + wrap};
          const FaceTerms t = open(
              [&] {
                return CvPos{ix, iy, iz, p};
              },
              f, true, LDif ? conductance<Radius, Porous>(k, f, ix) : 0.0);
          term += t.a;
          term += t.b;
          continue;
        }
        blocked(FacePair{2, 1, p, p - st});
        blocked(FacePair{n - 1, n - 2, p + wrap, p + wrap - st});
      }
    }
  return term;
}

using FacesLoop = double (*)(const StkGridState&, const StkFaceKit&, double);

template <int A, std::int32_t Scheme, int Radius>
FacesLoop facesLoopOf(bool porous) {
  return porous ? facesLoop<A, Scheme, Radius, kYes> : facesLoop<A, Scheme, Radius, kNo>;
}

template <int A, std::int32_t Scheme>
FacesLoop facesLoopOf(bool radius, bool porous) {
  if constexpr (A == 1) {
    if (radius) return facesLoopOf<A, Scheme, kYes>(porous);
  }
  return facesLoopOf<A, Scheme, kNo>(porous);
}

template <int A>
FacesLoop facesLoopOf(const StkFaceKit& k) {
  const bool radius = k.radius != nullptr, porous = k.porous != nullptr;
  switch (coefScheme(k) ? k.scheme : 0) {
    case FVES_UPWIND:
      return facesLoopOf<A, FVES_UPWIND>(radius, porous);
    case FVES_POWER:
      return facesLoopOf<A, FVES_POWER>(radius, porous);
    case FVES_SUPERMAK:
      return facesLoopOf<A, FVES_SUPERMAK>(radius, porous);
    default:
      return facesLoopOf<A, 0>(radius, porous);
  }
}

FacesLoop facesLoopOf(const StkFaceKit& k) {
  return k.axis == Axis::X   ? facesLoopOf<0>(k)
         : k.axis == Axis::Y ? facesLoopOf<1>(k)
                             : facesLoopOf<2>(k);
}

}  // namespace

void stkFaceTerm(const StkGridState& s, const StkFaceKit& k, const StkSystem& sys) {
  sys.res->CurRefTotRes = facesLoopOf(k)(s, k, sys.res->CurRefTotRes);
}

void stkAddFacesAxis(HcContext& c, Axis axis, bool LDif) {
  if (!c.solve.CurPHI->LConv && !LDif) return;
  const StkFaceTrace trace = armTrace(c) ? faceTraceOf(c) : StkFaceTrace{};
  const StkFaceKit k = faceKitOf(c, axis, LDif, LDif ? diffusionOf(c, axis) : nullptr,
                                 trace.cv[0] != 0 ? &trace : nullptr);
  stkFaceTerm(c.stk, k, stkSystemOf(c.les, c.res));
}

void stkAddDiffAxis(HcContext& c, Axis axis) {
  if (c.cas.PhiIdx.ITS != 0 && c.solve.iCurPHI == c.cas.PhiIdx.ITS) {
    stkFaceTermsTS(c, axis);
    return;
  }
  const StkFaceKit k = faceKitOf(c, axis, true, diffusionOf(c, axis), nullptr);
  stkForEachFace(c.stk, axis, k.mask,
                 [&](const CvPos& q, FaceKind status) { stkDiffCondFace(k, q, status); });
}

// ---- the per-face routines of the context's variable ------------------------------------------

void stkAddFlux(HcContext& c, Axis axis, const CvPos& q, FaceKind status) {
  const bool LDif[3] = {c.solve.CurPHI->LDifX, c.solve.CurPHI->LDifY, c.solve.CurPHI->LDifZ};
  const StkFaceTrace trace = c.stkAsm.info.InfoIX != 0 ? faceTraceOf(c) : StkFaceTrace{};
  const StkFaceKit k =
      faceKitOf(c, axis, LDif[ax(axis)], nullptr, trace.cv[0] != 0 ? &trace : nullptr);
  stkAddFluxFace(k, q, status, c.res.CurRefTotRes);
}
void stkDiffCond(HcContext& c, Axis axis, const CvPos& q, FaceKind status) {
  stkDiffCondFace(faceKitOf(c, axis, true, diffusionOf(c, axis), nullptr), q, status);
}
void stkCopyMFlowFace(HcContext& c, Axis axis, const CvPos& q, FaceKind status) {
  stkCopyMFlowFace(faceKitOf(c, axis, false, nullptr, nullptr), q, status);
}

void stkAddFluxX(HcContext& c, const CvPos& q, FaceKind status) {
  stkAddFlux(c, Axis::X, q, status);
}
void stkAddFluxY(HcContext& c, const CvPos& q, FaceKind status) {
  stkAddFlux(c, Axis::Y, q, status);
}
void stkAddFluxZ(HcContext& c, const CvPos& q, FaceKind status) {
  stkAddFlux(c, Axis::Z, q, status);
}
void stkDiffCondX(HcContext& c, const CvPos& q, FaceKind status) {
  stkDiffCond(c, Axis::X, q, status);
}
void stkDiffCondY(HcContext& c, const CvPos& q, FaceKind status) {
  stkDiffCond(c, Axis::Y, q, status);
}
void stkDiffCondZ(HcContext& c, const CvPos& q, FaceKind status) {
  stkDiffCond(c, Axis::Z, q, status);
}
void stkCopyMFlowFaceX(HcContext& c, const CvPos& q, FaceKind status) {
  stkCopyMFlowFace(c, Axis::X, q, status);
}
void stkCopyMFlowFaceY(HcContext& c, const CvPos& q, FaceKind status) {
  stkCopyMFlowFace(c, Axis::Y, q, status);
}
void stkCopyMFlowFaceZ(HcContext& c, const CvPos& q, FaceKind status) {
  stkCopyMFlowFace(c, Axis::Z, q, status);
}
}  // namespace hc
