#include "core/stkFlux.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/acContext.h"
#include "core/acIO.h"
#include "core/acScheme.h"
#include "core/stkAsm.h"
#include "core/stkIter.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"

namespace hc {

namespace {

using i32 = std::int32_t;
using Idx = std::ptrdiff_t;

// The two CVs of the current face of an axis: the index of each along the axis and its
// position in the arrays over the held CVs.
struct FacePair {
  i32 ia = 0, ib = 0;
  Idx pa = 0, pb = 0;
};

Idx axisStride(const StkGridState& s, int axis) {
  return axis == 1 ? 1 : axis == 2 ? s.HeldSY : s.HeldSZ;
}

i32 curIndex(const AcCurrent& cur, int axis) {
  return axis == 1 ? cur.ix : axis == 2 ? cur.iy : cur.iz;
}

FacePair facePair(const StkGridState& s, const AcCurrent& cur, int axis, int status) {
  FacePair f;
  f.pa = s.held(cur.ix, cur.iy, cur.iz);
  f.ia = curIndex(cur, axis);
  f.ib = status == 2 ? s.N(axis - 1) - 1 : f.ia - 1;
  f.pb = f.pa + (f.ib - f.ia) * axisStride(s, axis);
  return f;
}

double* raw(cf::Array3<double>& a) {
  return a.span().data();
}

const cf::Array1<float>& centres(const StkGridState& s, int axis) {
  return axis == 1 ? s.g.x : axis == 2 ? s.g.y : s.g.z;
}
const cf::Array1<float>& lowWeights(const StkGridState& s, int axis) {
  return axis == 1 ? s.cxp : axis == 2 ? s.cyp : s.czp;
}
const cf::Array1<float>& highWeights(const StkGridState& s, int axis) {
  return axis == 1 ? s.cxe : axis == 2 ? s.cyn : s.czh;
}
cf::Array3<float>& faceAreas(StkGridState& s, int axis) {
  return axis == 1 ? s.areaw : axis == 2 ? s.areas : s.areal;
}
const cf::Array1<float>& widths(const StkGridState& s, int axis) {
  return axis == 1 ? s.g.dx : axis == 2 ? s.g.dy : s.g.dz;
}
cf::Array3<double>& gradOf(AcStkModelArrays& m, int axis) {
  return axis == 1 ? m.Grad_X : axis == 2 ? m.Grad_Y : m.Grad_Z;
}
double* columnOf(HcContext& c, std::int32_t iphi) {
  return c.views.F8.column(iphi).data;
}

// ---- the INFO trace of the face coefficients --------------------------------------------------

constexpr const char* kSideLow[3] = {"WW", "SS", "LL"};
constexpr const char* kSideHigh[3] = {"EE", "NN", "HH"};
constexpr const char* kLetterLow[3] = {"W", "S", "L"};
constexpr const char* kLetterHigh[3] = {"E", "N", "H"};

bool isInfoCV(const StkInfo& in, const AcCurrent& cur, int axis, i32 index) {
  if (in.InfoIX == 0) return false;
  const i32 ix = axis == 1 ? index : cur.ix;
  const i32 iy = axis == 2 ? index : cur.iy;
  const i32 iz = axis == 3 ? index : cur.iz;
  return ix == in.InfoIX && iy == in.InfoIY && iz == in.InfoIZ;
}

// One CV's side of the face: the values the trace block shows.
struct TraceSide {
  double DConv, DDiff, APBefore, RPBefore, add, coef, phiNb, phiP, addRP, RPAfter, APAfter;
};

void traceLine(HcContext& c, std::string label, double v) {
  label.resize(28, '.');
  c.units[kLuListing].file.write_line(ft::fwrite("(a,(1x,1pg12.5))", {label + "=", v}));
}

void writeTrace(HcContext& c, int axis, bool highSide, const TraceSide& t) {
  if (!c.units.isOpen(kLuListing)) return;
  const int k = axis - 1;
  const std::string side = highSide ? kSideHigh[k] : kSideLow[k];
  const std::string letter = highSide ? kLetterHigh[k] : kLetterLow[k];
  const std::string name = ft::trimr(c.solve.CurPHI->Name);
  const std::int32_t sweep = c.loop.iSweep;
  const std::string head =
      ft::fwrite("(/a,i6,a)", {" ======= AddFluX_ZZ(" + name + ",грань " + side + "): iSWEEP=",
                               std::int64_t{sweep}, ",  ============="});
  std::size_t from = 0;
  for (std::size_t at = head.find('\n');; at = head.find('\n', from)) {
    c.units[kLuListing].file.write_line(head.substr(from, at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  traceLine(c, axis == 1 ? " DConf" : " DConv", t.DConv);
  traceLine(c, " DDiff", t.DDiff);
  traceLine(c, " AP(Before)", t.APBefore);
  traceLine(c, " RP(Before)", t.RPBefore);
  traceLine(c, " Add(AP)", t.add);
  traceLine(c, " A" + letter + "(tru)", t.coef);
  traceLine(c, " F(" + letter + ")", t.phiNb);
  traceLine(c, " F(P)", t.phiP);
  traceLine(c, " ADD(RP)", t.addRP);
  traceLine(c, " RP(after)", t.RPAfter);
  traceLine(c, " AP(After)", t.APAfter);
}

// ---- the face coefficients -------------------------------------------------------------------

// The trace blocks of a face whose CV a or b is the INFO trace CV.
[[gnu::noinline]] void traceFace(HcContext& c, int axis, FacePair f, const TraceSide& a,
                                 const TraceSide& b) {
  const StkInfo& in = c.stkAsm.info;
  if (isInfoCV(in, c.cur, axis, f.ia)) writeTrace(c, axis, false, a);
  if (isInfoCV(in, c.cur, axis, f.ib)) writeTrace(c, axis, true, b);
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
inline double centreDistance(const StkGridState& s, const StkFaceKit& k, const FacePair& f) {
  const double d = double{k.centre[f.ia - 1]} - k.centre[f.ib - 1];
  if (f.ib < f.ia) return d;
  const cf::Array1<float>& faces = k.axis == 1 ? s.g.xface : k.axis == 2 ? s.g.yface : s.g.zface;
  return d + (double{faces(k.N)} - faces(2));
}

// The magnitudes a face adds to the residuals of its CVs a and b, in the order they are summed.
struct FaceTerms {
  double a, b;
};

// The coefficients of one face with mass flux F and conductance D (0 where the kit's LConv or
// LDif is off); returns the magnitudes added to the residuals. When trace is set, the
// trace block is written for a CV of the face that is the INFO trace CV. Coefs says whether
// the scheme is one of coefScheme; Scheme, when not 0, is the kit's scheme known at compile
// time.
template <int Coefs = kAsk, std::int32_t Scheme = 0>
[[gnu::always_inline]] inline FaceTerms addFlux(HcContext& c, const StkFaceKit& k,
                                                const FacePair& f, double F, double D, bool trace) {
  const std::int32_t scheme = Scheme != 0 ? Scheme : k.scheme;
  const double phia = k.phi[f.pa], phib = k.phi[f.pb];
  double impA, impB, ea, eb, fx = 0.0, g = 0.0;
  if (taken<Coefs>(coefScheme(k))) {
    const SchemeCoefs s = acSchemeCoefs(scheme, F, D);
    ea = s.aP;
    eb = s.aN;
    impA = k.IsUPCoefFVE ? s.uP : s.aP;
    impB = k.IsUPCoefFVE ? s.uN : s.aN;
    if (scheme == FVES_SUPERMAK) {
      const double dxab = centreDistance(c.stk, k, f);
      fx = acSchemeExpFlux(F, D, k.grad[f.pb] * dxab, k.grad[f.pa] * dxab, k.whigh[f.ib - 1]);
    }
  } else {
    impA = ea = D + std::max(F, 0.0);
    impB = eb = impA - F;
    const bool up = F >= 0.0;
    const Idx pu = up ? f.pb : f.pa;
    const double w = up ? k.wlow[f.ib - 1] : k.whigh[f.ib - 1];
    double r = 0.0;
    if (!(std::abs(phia - phib) < 1e-10)) {
      const double dxab = centreDistance(c.stk, k, f);
      r = clipto(2.0 * dxab * k.grad[pu] / (phia - phib + 1e-20) - 1.0, -20.0, 20.0);
    }
    g = 0.5 * std::abs(F) * acLimiter(k.scheme, k.beta, r, w);
  }
  const double apA = k.AP[f.pa], rpA = k.RP[f.pa];
  const double apB = k.AP[f.pb], rpB = k.RP[f.pb];

  k.Alow[f.pa] = impA;
  k.AP[f.pa] = apA + impA;
  const double Na = (phib - phia) * (ea - g) + fx;
  k.RP[f.pa] = rpA + Na;
  if (k.coflux) k.coflux[f.pa] = static_cast<float>(F * phia + Na);
  k.Ahigh[f.pb] = impB;
  k.AP[f.pb] = apB + impB;
  const double Nb = (phia - phib) * (eb - g) - fx;
  k.RP[f.pb] = rpB + Nb;

  if (trace)
    traceFace(c, k.axis, f, {F, D, apA, rpA, impA, impA, phib, phia, Na, k.RP[f.pa], k.AP[f.pa]},
              {F, D, apB, rpB, impB, impB, phia, phib, Nb, k.RP[f.pb], k.AP[f.pb]});
  return {std::abs(Na), std::abs(Nb)};
}

// The coefficients of a face from the mass flux and conductance the kit's work arrays hold.
void addFluxStored(HcContext& c, const StkFaceKit& k, const FacePair& f) {
  const double F = k.LConv ? k.DConv[f.pa] : 0.0;
  const double D = k.LDif ? k.DDiff[f.pa] : 0.0;
  const FaceTerms t = addFlux(c, k, f, F, D, c.stkAsm.info.InfoIX != 0);
  c.res.CurRefTotRes += t.a;
  c.res.CurRefTotRes += t.b;
}

void addFluxAt(HcContext& c, int status) {
  if (status == 0) return;
  const StkFaceKit& k = c.stkAsm.kit;
  addFluxStored(c, k, facePair(c.stk, c.cur, k.axis, status));
}

// ---- conductances -------------------------------------------------------------------------------

// The conductance of a face with status 1 or 2 from the kit of its axis; ix is the X index of
// the current CV (its radius on a cylindrical grid). Radius and Porous say whether the kit has
// radii and porosities.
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
bool zeroesWork(const HcContext& c, const StkFaceKit& k, const FacePair& f) {
  if (!c.stk.IsCycleBC[static_cast<std::size_t>(k.axis - 1)] || f.ia != k.N - 1) return true;
  const std::int32_t* map = c.stk.mapcv.span().data();
  const std::int32_t mask = c.cur.PhaseMask;
  return (map[f.pa] & mask) == 0 || (map[f.pa - k.stride] & mask) == 0;
}

// The conductance of the current face from the kit of its axis into DDiff.
void diffCond(HcContext& c, const StkFaceKit& k, int status) {
  const FacePair f = facePair(c.stk, c.cur, k.axis, status);
  if (status == 0) {
    if (zeroesWork(c, k, f)) k.DDiff[f.pa] = 0.0;
    return;
  }
  const double d = conductance(k, f, c.cur.ix);
  k.DDiff[f.pa] = d;
  if (status == 2) k.DDiff[wrapHigh(k, f)] = d;
}

void copyMFlow(HcContext& c, const StkFaceKit& k, int status) {
  const FacePair f = facePair(c.stk, c.cur, k.axis, status);
  if (status == 0) {
    if (zeroesWork(c, k, f)) k.DConv[f.pa] = 0.0;
    return;
  }
  k.DConv[f.pa] = k.mflow[f.pa];
  if (status == 2) {
    const Idx pn = wrapHigh(k, f);
    k.DConv[pn] = k.mflow[pn];
  }
}

}  // namespace

// ---- the axis passes --------------------------------------------------------------------------
//
// The face loops of the assembly stand here, beside the face routines, so that each routine is
// inlined into its loop.

void stkAddFluxAxis(HcContext& c, int axis, bool LDif) {
  StkAsmState& st = c.stkAsm;
  const TPhiInfo& p = *c.solve.CurPHI;
  if (!p.LConv && !LDif) return;
  const std::int32_t listing = c.units.isOpen(kLuListing) ? 1 : 0;
  stkInfoSelectCell(c, c.stk, st.info, listing, c.loop.iTime, c.solve.iCurPHI);
  stkSetFaceKit(c, axis, LDif);
  const StkFaceKit& k = st.kit;
  stkForEachFace(c.stk, c.cur, axis, c.cur.PhaseMask, [&](int status) {
    if (status != 0) addFluxStored(c, k, facePair(c.stk, c.cur, axis, status));
  });
}

void stkAddConvAxis(HcContext& c, int axis) {
  stkSetFaceKit(c, axis, false);
  const StkFaceKit& k = c.stkAsm.kit;
  stkForEachFace(c.stk, c.cur, axis, c.cur.PhaseMask, [&](int status) { copyMFlow(c, k, status); });
}

namespace {

// The diffusion coefficient the conductances of the axis read: every Phase but Struct reads
// GamG, also the phases without a flow or structure side.
const cf::Array3<float>* diffusionOf(HcContext& c, int axis) {
  return c.solve.CurPHI->Phase == 5 ? &c.stkWork.dir[static_cast<std::size_t>(axis - 1)].GamS
                                    : &c.stkWork.GamG;
}

// The single face loop of stkAddFacesAxis along axis A (0 X, 1 Y, 2 Z): the faces, their
// order and their status as stkForEachFace gives them, the ordinary faces as one plain loop
// over the array positions (the current indices are set only for the trace and left at the
// last CV, as the iterator leaves them), then the wrap faces of a cyclic axis. The scheme
// (0: a limited pair, the kit's scheme), the radius and the porosity are fixed for the loop.
// Returns the term sum after the faces.
template <int A, std::int32_t Scheme, int Radius, int Porous>
[[gnu::flatten]] double facesLoop(HcContext& c, const StkFaceKit& kit, bool LDif, bool conv,
                                  bool trace, double term) {
  // A copy whose address the loop never hands out, so that its members stay in registers
  // across the stores into the arrays.
  const StkFaceKit k = kit;
  const StkGridState& s = c.stk;
  AcCurrent& cur = c.cur;
  if (s.N(A) == 1) return term;
  constexpr int Coefs = Scheme == 0 ? kNo : kYes;
  const auto blocked = [&](const FacePair& f) {
    if (!zeroesWork(c, k, f)) return;
    if (LDif) k.DDiff[f.pa] = 0.0;
    if (conv) k.DConv[f.pa] = 0.0;
  };
  // An open face with the conductance D the caller formed (0 without LDif).
  const auto open = [&](const FacePair& f, bool wrap, double D) {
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
    return addFlux<Coefs, Scheme>(c, k, f, F, D, trace);
  };
  std::array<i32, 3> lo = stkiter::calcLo(s), hi = stkiter::calcHi(s);
  lo[A] = s.R[A].ISF;
  hi[A] = s.R[A].IPL;
  const bool cyclic = s.IsCycleBC[A];
  if (cyclic && lo[A] == 2) lo[A] = 3;
  const std::int32_t* map = s.mapcv.span().data();
  const std::int32_t mask = cur.PhaseMask;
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
          if (trace) {
            cur.ix = ix;
            cur.iy = iy;
            cur.iz = iz;
          }
          const FaceTerms t = open(f, false, LDif ? cond[j] : 0.0);
          sum += t.a;
          sum += t.b;
        }
      }
    }
  term = sum;
  if (lo[2] <= hi[2]) {
    cur.iz = hi[2];
    if (lo[1] <= hi[1]) {
      cur.iy = hi[1];
      if (lo[0] <= hi[0]) cur.ix = hi[0];
    }
  }
  if (!cyclic) return term;
  // The wrap faces at index 2, between CV N − 1 and CV 2; one outside the mask is visited
  // at index 2 and again at index N − 1.
  const i32 n = s.N(A);
  lo[A] = hi[A] = 2;
  const Idx wrap = st * (n - 3);
  stkiter::box(s, cur, lo, hi, [&](Idx p) {
    if ((map[p] & mask) != 0 && (map[p + wrap] & mask) != 0) {
      const FacePair f{2, n - 1, p, p + wrap};
      const FaceTerms t = open(f, true, LDif ? conductance<Radius, Porous>(k, f, cur.ix) : 0.0);
      term += t.a;
      term += t.b;
      return;
    }
    blocked(FacePair{2, 1, p, p - st});
    stkiter::index(cur, A) = n - 1;
    blocked(FacePair{n - 1, n - 2, p + wrap, p + wrap - st});
  });
  return term;
}

using FacesLoop = double (*)(HcContext&, const StkFaceKit&, bool, bool, bool, double);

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
  return k.axis == 1 ? facesLoopOf<0>(k) : k.axis == 2 ? facesLoopOf<1>(k) : facesLoopOf<2>(k);
}

}  // namespace

void stkAddFacesAxis(HcContext& c, int axis, bool LDif) {
  StkAsmState& st = c.stkAsm;
  const bool conv = c.solve.CurPHI->LConv;
  if (!conv && !LDif) return;
  if (LDif) st.Gam = diffusionOf(c, axis);
  const std::int32_t listing = c.units.isOpen(kLuListing) ? 1 : 0;
  stkInfoSelectCell(c, c.stk, st.info, listing, c.loop.iTime, c.solve.iCurPHI);
  stkSetFaceKit(c, axis, LDif);
  const StkFaceKit k = st.kit;
  const bool trace = st.info.InfoIX != 0;
  c.res.CurRefTotRes = facesLoopOf(k)(c, k, LDif, conv, trace, c.res.CurRefTotRes);
}

void stkAddDiffAxis(HcContext& c, int axis) {
  StkAsmState& st = c.stkAsm;
  if (c.cas.PhiIdx.ITS != 0 && c.solve.iCurPHI == c.cas.PhiIdx.ITS) {
    stkFaceTermsTS(c, axis);
    return;
  }
  st.Gam = diffusionOf(c, axis);
  stkSetFaceKit(c, axis, true);
  const StkFaceKit& k = st.kit;
  stkForEachFace(c.stk, c.cur, axis, c.cur.PhaseMask, [&](int status) { diffCond(c, k, status); });
}

void stkSetFaceKit(HcContext& c, int axis, bool LDif) {
  StkGridState& s = c.stk;
  StkLES& L = c.les;
  StkAsmState& st = c.stkAsm;
  StkWorkArrays& w = c.stkWork;
  StkFaceKit& k = st.kit;
  const TPhiInfo& p = *c.solve.CurPHI;
  k.axis = axis;
  k.N = s.N(axis - 1);
  k.stride = axisStride(s, axis);
  k.AP = L.Ap.data;
  k.RP = L.Rp.data;
  k.Alow = axis == 1 ? L.Aw.data : axis == 2 ? L.As.data : L.Al.data;
  k.Ahigh = axis == 1 ? L.Ae.data : axis == 2 ? L.An.data : L.Ah.data;
  k.DDiff = raw(w.Dwork1);
  k.DConv = raw(w.Dwork2);
  k.phi = columnOf(c, c.solve.iCurPHI);
  cf::Array3<double>& grad = gradOf(c.marr.s, axis);
  k.grad = grad.empty() ? nullptr : grad.span().data();
  k.centre = centres(s, axis).span().data();
  k.wlow = lowWeights(s, axis).span().data();
  k.whigh = highWeights(s, axis).span().data();
  k.width = widths(s, axis).span().data();
  k.area = faceAreas(s, axis).span().data();
  k.gam = st.Gam == nullptr || st.Gam->empty() ? nullptr : st.Gam->span().data();
  k.porous = c.marr.s.Porous.empty() ? nullptr : c.marr.s.Porous.span().data();
  k.radius = axis == 2 && !s.cartesian() ? s.g.x.span().data() : nullptr;
  StkDirArrays& dir = w.dir[static_cast<std::size_t>(axis - 1)];
  k.mflow = dir.MFlow.empty() ? nullptr : dir.MFlow.span().data();
  k.coflux = nullptr;
  if (st.SpeciesCol > 0 && dir.CoFlux.allocated)
    k.coflux = dir.CoFlux.view().column(st.SpeciesCol).data;
  k.scheme = st.Scheme;
  k.PhaseMode = st.PhaseMode;
  k.LConv = p.LConv;
  k.LDif = LDif;
  k.IsUPCoefFVE = c.fields.IsUPCoefFVE;
  k.beta = c.solver.BetaFVES;
}

void stkAddFluxX(HcContext& c, int status) {
  addFluxAt(c, status);
}
void stkAddFluxY(HcContext& c, int status) {
  addFluxAt(c, status);
}
void stkAddFluxZ(HcContext& c, int status) {
  addFluxAt(c, status);
}
void stkDiffCondX(HcContext& c, int status) {
  diffCond(c, c.stkAsm.kit, status);
}
void stkDiffCondY(HcContext& c, int status) {
  diffCond(c, c.stkAsm.kit, status);
}
void stkDiffCondZ(HcContext& c, int status) {
  diffCond(c, c.stkAsm.kit, status);
}
void stkCopyMFlowFaceX(HcContext& c, int status) {
  copyMFlow(c, c.stkAsm.kit, status);
}
void stkCopyMFlowFaceY(HcContext& c, int status) {
  copyMFlow(c, c.stkAsm.kit, status);
}
void stkCopyMFlowFaceZ(HcContext& c, int status) {
  copyMFlow(c, c.stkAsm.kit, status);
}

void stkAddFluxFace(HcContext& c, int status) {
  addFluxAt(c, status);
}
void stkDiffCondFace(HcContext& c, int status) {
  diffCond(c, c.stkAsm.kit, status);
}
void stkCopyMFlowFace(HcContext& c, int status) {
  copyMFlow(c, c.stkAsm.kit, status);
}

}  // namespace hc
