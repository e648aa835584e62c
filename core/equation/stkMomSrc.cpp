#include "core/equation/stkMomSrc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/case/acCore.h"
#include "core/case/acModels.h"
#include "core/equation/acFlowProp.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkDeriv.h"
#include "core/equation/stkSrc.h"
#include "core/grid/stkGrid.h"
#include "core/grid/stkIter.h"

namespace hc {

namespace {

using Box = std::array<i32, 3>;

// The loop range of the equation of the component of axis d: the calculated CVs, along d from
// the first property CV.
void loopRange(const StkGridState& s, Axis d, Box& lo, Box& hi) {
  for (std::size_t a = 0; a < 3; ++a) {
    lo[a] = s.R[a].ISF;
    hi[a] = s.R[a].ISL;
  }
  if (s.N(d) > 1) lo[ax(d)] = s.R[ax(d)].IPF;
}

// f(q) for every CV q of the loop range of axis d.
template <class F>
void forLoopRange(const StkGridState& s, Axis d, F&& f) {
  Box lo, hi;
  loopRange(s, d, lo, hi);
  stkiter::box(s, lo, hi, f);
}

const double* column(HcContext& c, i32 iphi) {
  return c.fields.F8.view().column(iphi).data;
}

// stAUX VelDeriv = deriv(q) at every flow CV q (0 elsewhere), its halo exchanged in a parallel
// run.
template <class F>
const float* fillVelDeriv(HcContext& c, F&& deriv) {
  StkTable4R4& aux = c.marr.s.stAUX;
  stkForEachPhaseCellI4(c.stk, aux, c.run.IsParallel ? &c.split : nullptr, 'G',
                        auxColumn(AuxCol::VelDeriv),
                        [&](const CvPos& q, float& v) { v = static_cast<float>(deriv(q)); });
  return stAuxColumn(c.marr.s, AuxCol::VelDeriv).data;
}

// Velocity component iphi, along axis a (X or Y), at the CV centres: the mean of its two faces,
// or its one value along an axis of one CV; 0 without the component. With a derivative field
// (stAUX VelDeriv, filled when the component is there), that field where the component has two
// faces, else 0.
struct CentreVel {
  const double* u = nullptr;
  const float* d = nullptr;
  bool cell = false;
  Idx step = 1;

  CentreVel(HcContext& c, Axis a, i32 iphi)
      : u(iphi != 0 ? column(c, iphi) : nullptr),
        cell(c.stk.N(a) == 1),
        step(stkiter::stride(c.stk, a)) {}
  template <class F>
  void derivative(HcContext& c, F&& deriv) {
    if (u != nullptr) d = fillVelDeriv(c, deriv);
  }
  double at(Idx p) const { return u == nullptr ? 0.0 : cell ? u[p] : (u[p] + u[p + step]) / 2; }
  double slope(Idx p) const { return d == nullptr || cell ? 0.0 : double{d[p]}; }
};

// The gravity component along axis d at a CV of index iy along Y: on a cylindrical grid the
// radial and angular components turn with the angle θ of the CV.
double gravity(const StkGridState& s, const AcIntSources& src, Axis d, i32 iy) {
  if (d == Axis::Z) return src.AGravZ;
  if (s.cartesian()) return d == Axis::X ? src.AGravX : src.AGravY;
  const double th = s.g.y(iy);
  if (d == Axis::X) return src.AGravX * std::cos(th) + src.AGravY * std::sin(th);
  return src.AGravY * std::cos(th) - src.AGravX * std::sin(th);
}

// Buoyancy of the component of axis d, explicit: by density (ArxForce 3) or by temperature
// (ArxForce 2 with TG); a VOF case takes the free-surface model's force instead (a term model).
void buoyancy(HcContext& c, const StkMomSrcKit& k, Axis d) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcIntSources& src = c.cas.Src;
  if (x.IVOF != 0) return;
  const bool byDensity = src.ArxForce == 3;
  const bool byTemp = !byDensity && src.ArxForce == 2 && x.ITG != 0;
  if (!byDensity && !byTemp) return;
  if (byTemp) stkCalcBeta(c);
  const StkGridState& s = c.stk;
  const StkMomCVFields f = stkMomCVFields(s, c.marr.s, c.stkWork);
  const double* T = byTemp ? column(c, x.ITG) : nullptr;
  const float* beta = byTemp ? stAuxColumn(c.marr.s, AuxCol::BetaT).data : nullptr;
  forLoopRange(s, d, [&](const CvPos& q) {
    const Idx p = q.p;
    if (!f.flow(p)) return;
    const double g = gravity(s, src, d, q.iy);
    const double V = f.open(p);
    const double su = byDensity ? V * (double{f.rho[p]} - src.DensArx) * g
                                : -V * f.rho[p] * (T[p] - src.TArx) * g * beta[p];
    k.add(p, q.index(d), true, 0.0, su);
  });
}

// The face of CV cv between indices q and r along D.
template <int D>
void pressFace(const StkGridState& s, const StkMomPressKit& k, const CvPos& cv, FaceKind mode,
               i32 q, i32 r, i32 mapq, i32 mapr) {
  if (mode == FaceKind::Cut) return;
  std::array<i32, 3> at{cv.ix, cv.iy, cv.iz};
  at[D] = q;
  const Idx iq = s.held(at[0], at[1], at[2]);
  at[D] = r;
  const Idx ir = s.held(at[0], at[1], at[2]);
  const double a = stkMomFaceCoef<D>(s, k.f, cv.ix, mode, iq, ir, q, r, mapq, mapr);
  k.Rp[ir] += (k.pf[iq] - k.pf[ir]) * a;
  k.ApUG[ir] = a;
}

StkMomPressKit pressKit(HcContext& c, Axis d) {
  StkMomPressKit k;
  k.pf = column(c, c.cas.PhiIdx.IPF);
  k.Rp = c.les.Rp.data;
  k.ApUG = c.stkWork.dir[ax(d)].ApUG.span().data();
  k.f = stkMomCVFields(c.stk, c.marr.s, c.stkWork);
  return k;
}

// The pressure-gradient faces of axis d when the case has PF and the axis more than one CV.
void pressureFaces(HcContext& c, Axis d) {
  if (c.cas.PhiIdx.IPF == 0 || c.stk.N(d) == 1) return;
  stkMomPressureFaces(d, c.stk, pressKit(c, d));
}

void wallFriction(HcContext& c, Axis d) {
  if (c.cas.Patches.size() == 0) return;
  const StkGridState& s = c.stk;
  stkMomWallFriction(d, s, c.cas.Patches,
                     stkMomSrcKit(d, column(c, c.solve.iCurPHI), c.res.CurRefTotRes, s, c.les),
                     stkMomCVFields(s, c.marr.s, c.stkWork));
}

}  // namespace

StkMomSrcKit stkMomSrcKit(Axis d, const double* u, double& norm, const StkGridState& s,
                          const StkLES& L) {
  StkMomSrcKit k;
  k.Ap = L.Ap.data;
  k.Rp = L.Rp.data;
  k.u = u;
  k.map = s.mapcv.span().data();
  k.norm = &norm;
  k.st = stkiter::stride(s, d);
  k.N = s.N(d);
  k.split = StkStagSplit(s, d);
  return k;
}

StkMomCVFields stkMomCVFields(const StkGridState& s, const AcStkModelArrays& m,
                              const StkWorkArrays& w) {
  StkMomCVFields f;
  f.vol = s.volume.span().data();
  f.pore = raw(m.Porous);
  f.rho = m.RhoG.span().data();
  f.gam = w.GamG.span().data();
  f.map = s.mapcv.span().data();
  return f;
}

void stkMomWallFriction(Axis d, const StkGridState& s, const CaseTable<TPatch>& patches,
                        const StkMomSrcKit& k, const StkMomCVFields& f) {
  Box lo, hi;
  loopRange(s, d, lo, hi);
  const cf::StkGrid& g = s.g;
  for (i32 ip = 1; ip <= patches.size(); ++ip) {
    const TPatch& pt = patches(ip);
    if (pt.active != 1 || pt.Type != cf::kObjFSFace) continue;
    const i32 nx = pt.ixL - pt.ixF + 1, ny = pt.iyL - pt.iyF + 1;
    const i32 xl = std::min(pt.ixL, hi[0]), yl = std::min(pt.iyL, hi[1]);
    const i32 zl = std::min(pt.izL, hi[2]);
    for (i32 iz = pt.izF; iz <= zl; ++iz)
      for (i32 iy = pt.iyF; iy <= yl; ++iy)
        for (i32 ix = pt.ixF; ix <= xl; ++ix) {
          std::int16_t flags = pt.SideFlags;
          if (pt.IsMapCV) {
            const std::size_t q =
                static_cast<std::size_t>(ix - pt.ixF) +
                static_cast<std::size_t>(nx) *
                    (static_cast<std::size_t>(iy - pt.iyF) +
                     static_cast<std::size_t>(ny) * static_cast<std::size_t>(iz - pt.izF));
            flags = q < pt.PatchMapCV.size() ? pt.PatchMapCV[q] : std::int16_t{0};
          }
          if (flags == 0) continue;
          const Idx p = s.held(ix, iy, iz);
          if (!f.flow(p)) continue;
          const double nu = double{f.gam[p]} * f.porosity(p);
          const double rho = s.cartesian() ? 1.0 : double{g.x(ix)};
          const i32 own[3] = {ix, iy, iz};
          for (int bit = 0; bit < 6; ++bit) {
            if ((flags & (1 << bit)) == 0) continue;
            const int a = bit / 2;
            const i32 high = bit % 2;
            double area, dist;
            if (a == 0) {
              area = s.areaw(ix + high, iy, iz);
              dist = g.dx(ix);
            } else if (a == 1) {
              area = s.areas(ix, iy + high, iz);
              dist = g.dy(iy);
            } else {
              area = s.areal(ix, iy, iz + high);
              dist = g.dz(iz);
            }
            if (a != ax(d)) dist /= 2;
            if (a == 1) dist *= rho;
            k.add(p, own[ax(d)], false, std::abs(area) * nu / dist, 0.0);
          }
        }
  }
}

void stkMomPressureFace(Axis d, const StkGridState& s, const StkMomPressKit& k, const CvPos& at,
                        FaceKind mode, i32 q, i32 r, i32 mapq, i32 mapr) {
  if (d == Axis::X) pressFace<0>(s, k, at, mode, q, r, mapq, mapr);
  if (d == Axis::Y) pressFace<1>(s, k, at, mode, q, r, mapq, mapr);
  if (d == Axis::Z) pressFace<2>(s, k, at, mode, q, r, mapq, mapr);
}

namespace {

template <int D>
void pressureFacesOf(const StkGridState& s, const StkMomPressKit& k) {
  stkForEachCycleFace(s, axisOf(D),
                      [&](const CvPos& at, FaceKind mode, i32 q, i32 r, i32 mapq, i32 mapr) {
                        pressFace<D>(s, k, at, mode, q, r, mapq, mapr);
                      });
}

}  // namespace

void stkMomPressureFaces(Axis d, const StkGridState& s, const StkMomPressKit& k) {
  if (d == Axis::X) pressureFacesOf<0>(s, k);
  if (d == Axis::Y) pressureFacesOf<1>(s, k);
  if (d == Axis::Z) pressureFacesOf<2>(s, k);
}

namespace {

// The curvature terms of a component on a cylindrical grid over the flow CVs of the loop range
// of axis a: terms(p, r, μ, V, f) gives the implicit and explicit parts (Sp, Su) of the CV at
// held position p, r its radius, μ = GamG, V = volume·Pore.
template <class Terms>
void curvatureTerms(HcContext& c, const StkMomSrcKit& k, Axis a, Terms&& terms) {
  const StkGridState& s = c.stk;
  const StkMomCVFields f = stkMomCVFields(s, c.marr.s, c.stkWork);
  forLoopRange(s, a, [&](const CvPos& q) {
    const Idx p = q.p;
    if (!f.flow(p)) return;
    const double r = s.g.x(q.ix);
    const double mu = f.gam[p];
    const std::array<double, 2> t = terms(p, r, mu, f.open(p), f);
    k.add(p, q.index(a), false, t[0], t[1]);
  });
}

// The radial component UGX, v the angular velocity at the CV centre: Sp = μ/r²·V,
// Su = (ρv²/r − 2μ/r²·∂v/∂θ)·V.
void radialCurvature(HcContext& c, const StkMomSrcKit& k) {
  const StkGridState& s = c.stk;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkArray4<double> F8 = c.fields.F8.view();
  CentreVel v(c, Axis::Y, x.IUGY);
  v.derivative(c, [&](const CvPos& q) { return stkCurDUyDy(s, F8, x, q); });
  curvatureTerms(c, k, Axis::X, [&](Idx p, double r, double mu, double V, const StkMomCVFields& f) {
    const double vc = v.at(p), w = v.slope(p);
    const double sp = mu / (r * r) * V;
    const double su = (f.rho[p] * vc * vc / r - 2 * mu / (r * r) * w) * V;
    return std::array<double, 2>{sp, su};
  });
}

// The angular component UGY, u the radial velocity at the CV centre and G = ρu/r:
// Sp = (max(G, 0) + μ/r²)·V, Su = (max(−G, 0)·v + 2μ/r²·∂u/∂θ)·V.
void angularCurvature(HcContext& c, const StkMomSrcKit& k) {
  const StkGridState& s = c.stk;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkArray4<double> F8 = c.fields.F8.view();
  CentreVel u(c, Axis::X, x.IUGX);
  u.derivative(c, [&](const CvPos& q) { return stkCurDUxDy(s, F8, x, q); });
  const CentreVel v(c, Axis::Y, c.solve.iCurPHI);
  curvatureTerms(c, k, Axis::Y, [&](Idx p, double r, double mu, double V, const StkMomCVFields& f) {
    const double uc = u.at(p), d = u.slope(p);
    const double vc = v.at(p);
    const double G = f.rho[p] * uc / r;
    const double gp = G > 0 ? G : 0.0;  // a NaN counts as 0
    const double gn = G < 0 ? -G : 0.0;
    const double sp = (gp + mu / (r * r)) * V;
    const double su = (gn * vc + 2 * mu / (r * r) * d) * V;
    return std::array<double, 2>{sp, su};
  });
}

// The streamwise drive of DEV_MODE 2 on UGZ: DEV_DPDZ·V·Pore explicit on the layer IZ = 1, on
// the processes whose arrays hold it.
void axialDrive(HcContext& c, const StkMomSrcKit& k) {
  const StkGridState& s = c.stk;
  const AcIntSources& src = c.cas.Src;
  if (src.DEV_MODE != 2 || s.R[2].IDF != 1) return;
  Box lo, hi;
  loopRange(s, Axis::Z, lo, hi);
  lo[2] = hi[2] = 1;
  const StkMomCVFields f = stkMomCVFields(s, c.marr.s, c.stkWork);
  stkiter::box(s, lo, hi, [&](Idx p) {
    if (f.flow(p)) k.add(p, 1, true, 0.0, f.open(p) * src.DEV_DPDZ);
  });
}

}  // namespace

void stkMomSourcesUG(HcContext& c, Axis d) {
  const StkGridState& s = c.stk;
  const StkMomSrcKit k = stkMomSrcKit(d, column(c, c.solve.iCurPHI), c.res.CurRefTotRes, s, c.les);
  if (!s.cartesian() && d == Axis::X) radialCurvature(c, k);
  if (!s.cartesian() && d == Axis::Y) angularCurvature(c, k);
  buoyancy(c, k, d);
  pressureFaces(c, d);
  if (d == Axis::Z) axialDrive(c, k);
}

void stkMomSourcesUGX(HcContext& c) {
  stkMomSourcesUG(c, Axis::X);
}
void stkMomSourcesUGY(HcContext& c) {
  stkMomSourcesUG(c, Axis::Y);
}
void stkMomSourcesUGZ(HcContext& c) {
  stkMomSourcesUG(c, Axis::Z);
}

void stkPorousResistance(HcContext& c) {
  Axis d = Axis::X;
  if (!c.cas.PhiIdx.isVelocity(c.solve.iCurPHI, d)) return;
  const StkGridState& s = c.stk;
  const StkMomSrcKit k = stkMomSrcKit(d, column(c, c.solve.iCurPHI), c.res.CurRefTotRes, s, c.les);
  const StkMomCVFields f = stkMomCVFields(s, c.marr.s, c.stkWork);
  const float* nuG = c.marr.s.NuG.span().data();
  const cf::Array3<std::int8_t>& model = s.g.ModelFS;
  forLoopRange(s, d, [&](const CvPos& q) {
    const Idx p = q.p;
    const i32 m = model(q.ix, q.iy, q.iz);
    if (m == 0) return;
    float C = 0.0f, unusedValue = 0.0f;
    std::array<float, 3> K{}, unusedVec{};
    acCallFSModel(c, m, 10, q, C, unusedVec);
    acCallFSModel(c, m, 7, q, unusedValue, K);
    if (!(C >= 0.0f)) C = 0.0f;  // negative or not a number
    const double sp = (f.porosity(p) * f.rho[p] * nuG[p] / (K[ax(d)] + 1e-20) + C) * f.vol[p];
    k.add(p, q.index(d), false, sp, 0.0);
  });
}

void stkWallFrictionUG(HcContext& c, Axis d) {
  wallFriction(c, d);
}
void stkWallFrictionUGX(HcContext& c) {
  stkWallFrictionUG(c, Axis::X);
}
void stkWallFrictionUGY(HcContext& c) {
  stkWallFrictionUG(c, Axis::Y);
}
void stkWallFrictionUGZ(HcContext& c) {
  stkWallFrictionUG(c, Axis::Z);
}

void stkPressureFace(HcContext& c, Axis d, const CvPos& at, FaceKind mode, std::int32_t q,
                     std::int32_t r, std::int32_t mapq, std::int32_t mapr) {
  if (c.cas.PhiIdx.IPF != 0)
    stkMomPressureFace(d, c.stk, pressKit(c, d), at, mode, q, r, mapq, mapr);
}
void stkPressureFaceX(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr) {
  stkPressureFace(c, Axis::X, at, mode, q, r, mapq, mapr);
}
void stkPressureFaceY(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr) {
  stkPressureFace(c, Axis::Y, at, mode, q, r, mapq, mapr);
}
void stkPressureFaceZ(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr) {
  stkPressureFace(c, Axis::Z, at, mode, q, r, mapq, mapr);
}

}  // namespace hc
