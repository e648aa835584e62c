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

// The axis (0 X, 1 Y, 2 Z) of a velocity component, -1 for any other variable.
int velocityAxis(const AcPhiIndex& x, i32 iphi) {
  if (iphi == 0) return -1;
  if (iphi == x.IUGX) return 0;
  if (iphi == x.IUGY) return 1;
  if (iphi == x.IUGZ) return 2;
  return -1;
}

// The loop range of the equation of the component of axis d: the calculated CVs, along d from
// the first property CV.
void loopRange(const StkGridState& s, int d, Box& lo, Box& hi) {
  for (std::size_t a = 0; a < 3; ++a) {
    lo[a] = s.R[a].ISF;
    hi[a] = s.R[a].ISL;
  }
  if (s.N(d) > 1) lo[static_cast<std::size_t>(d)] = s.R[static_cast<std::size_t>(d)].IPF;
}

// f(q) for every CV q of the loop range of axis d.
template <class F>
void forLoopRange(const StkGridState& s, int d, F&& f) {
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

  CentreVel(HcContext& c, int a, i32 iphi)
      : u(iphi != 0 ? column(c, iphi) : nullptr),
        cell(c.stk.N(a) == 1),
        step(a == 0 ? 1 : c.stk.HeldSY) {}
  template <class F>
  void derivative(HcContext& c, F&& deriv) {
    if (u != nullptr) d = fillVelDeriv(c, deriv);
  }
  double at(Idx p) const { return u == nullptr ? 0.0 : cell ? u[p] : (u[p] + u[p + step]) / 2; }
  double slope(Idx p) const { return d == nullptr || cell ? 0.0 : double{d[p]}; }
};

// The gravity component along axis d at a CV of index iy along Y: on a cylindrical grid the
// radial and angular components turn with the angle θ of the CV.
double gravity(const StkGridState& s, const AcIntSources& src, int d, i32 iy) {
  if (d == 2) return src.AGravZ;
  if (s.cartesian()) return d == 0 ? src.AGravX : src.AGravY;
  const double th = s.g.y(iy);
  if (d == 0) return src.AGravX * std::cos(th) + src.AGravY * std::sin(th);
  return src.AGravY * std::cos(th) - src.AGravX * std::sin(th);
}

// Buoyancy of the component of axis d, explicit: by density (ArxForce 3) or by temperature
// (ArxForce 2 with TG); with VOF the free-surface model's force instead.
void buoyancy(HcContext& c, const StkMomSrcKit& k, int d) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  const AcIntSources& src = c.cas.Src;
  if (x.IVOF != 0) {
    acModelFor(c, AcHook::stkCalcVOFForceVars).stkCalcVOFForceVars(c, d + 1);
    return;
  }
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
  const double wq = stkderiv::width<D>(s, q), wr = stkderiv::width<D>(s, r);
  double num, den;
  if (mode == FaceKind::Wrap) {
    num = k.f.open(iq) + k.f.open(ir);
    den = wq + wr;
  } else {
    const double hq = (mapq & kMapFlowNb[std::size_t{2 * D}]) != 0 ? 0.5 : 1.0;
    const double hr = (mapr & kMapFlowNb[std::size_t{2 * D + 1}]) != 0 ? 0.5 : 1.0;
    num = hq * k.f.open(iq) + hr * k.f.open(ir);
    den = (wq + wr) / 2;
  }
  // Y on a cylindrical grid: the distance is an arc.
  if (D == 1 && !s.cartesian()) den *= s.g.x(cv.ix);
  const double a = num / den;
  k.Rp[ir] += (k.pf[iq] - k.pf[ir]) * a;
  k.ApUG[ir] = a;
}

StkMomPressKit pressKit(HcContext& c, int d) {
  StkMomPressKit k;
  k.pf = column(c, c.cas.PhiIdx.IPF);
  k.Rp = c.les.Rp.data;
  k.ApUG = c.stkWork.dir[static_cast<std::size_t>(d)].ApUG.span().data();
  k.f = stkMomCVFields(c.stk, c.marr.s, c.stkWork);
  return k;
}

// The pressure-gradient faces of axis d when the case has PF and the axis more than one CV.
void pressureFaces(HcContext& c, int d) {
  if (c.cas.PhiIdx.IPF == 0 || c.stk.N(d) == 1) return;
  stkMomPressureFaces(d, c.stk, pressKit(c, d));
}

void wallFriction(HcContext& c, int d) {
  if (c.cas.Patches.size() == 0) return;
  const StkGridState& s = c.stk;
  stkMomWallFriction(d, s, c.cas.Patches,
                     stkMomSrcKit(d, column(c, c.solve.iCurPHI), c.res.CurRefTotRes, s, c.les),
                     stkMomCVFields(s, c.marr.s, c.stkWork));
}

void pressureFace(HcContext& c, int d, const CvPos& cv, FaceKind mode, i32 q, i32 r, i32 mapq,
                  i32 mapr) {
  if (c.cas.PhiIdx.IPF != 0)
    stkMomPressureFace(d, c.stk, pressKit(c, d), cv, mode, q, r, mapq, mapr);
}

}  // namespace

StkMomSrcKit stkMomSrcKit(int d, const double* u, double& norm, const StkGridState& s,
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

void stkMomWallFriction(int d, const StkGridState& s, const CaseTable<TPatch>& patches,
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
            if (a != d) dist /= 2;
            if (a == 1) dist *= rho;
            k.add(p, own[d], false, std::abs(area) * nu / dist, 0.0);
          }
        }
  }
}

void stkMomPressureFace(int d, const StkGridState& s, const StkMomPressKit& k, const CvPos& at,
                        FaceKind mode, i32 q, i32 r, i32 mapq, i32 mapr) {
  if (d == 0) pressFace<0>(s, k, at, mode, q, r, mapq, mapr);
  if (d == 1) pressFace<1>(s, k, at, mode, q, r, mapq, mapr);
  if (d == 2) pressFace<2>(s, k, at, mode, q, r, mapq, mapr);
}

namespace {

template <int D>
void pressureFacesOf(const StkGridState& s, const StkMomPressKit& k) {
  stkForEachCycleFace(s, D + 1,
                      [&](const CvPos& at, FaceKind mode, i32 q, i32 r, i32 mapq, i32 mapr) {
                        pressFace<D>(s, k, at, mode, q, r, mapq, mapr);
                      });
}

}  // namespace

void stkMomPressureFaces(int d, const StkGridState& s, const StkMomPressKit& k) {
  if (d == 0) pressureFacesOf<0>(s, k);
  if (d == 1) pressureFacesOf<1>(s, k);
  if (d == 2) pressureFacesOf<2>(s, k);
}

void stkMomSourcesUGX(HcContext& c) {
  const StkGridState& s = c.stk;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkMomSrcKit k = stkMomSrcKit(0, column(c, c.solve.iCurPHI), c.res.CurRefTotRes, s, c.les);
  if (!s.cartesian()) {
    const StkArray4<double> F8 = c.fields.F8.view();
    CentreVel v(c, 1, x.IUGY);
    v.derivative(c, [&](const CvPos& q) { return stkCurDUyDy(s, F8, x, q); });
    const StkMomCVFields f = stkMomCVFields(s, c.marr.s, c.stkWork);
    forLoopRange(s, 0, [&](const CvPos& q) {
      const Idx p = q.p;
      if (!f.flow(p)) return;
      const double r = s.g.x(q.ix);
      const double mu = f.gam[p];
      const double V = f.open(p);
      const double vc = v.at(p), w = v.slope(p);
      const double sp = mu / (r * r) * V;
      const double su = (f.rho[p] * vc * vc / r - 2 * mu / (r * r) * w) * V;
      k.add(p, q.ix, false, sp, su);
    });
  }
  buoyancy(c, k, 0);
  pressureFaces(c, 0);
}

void stkMomSourcesUGY(HcContext& c) {
  const StkGridState& s = c.stk;
  const AcPhiIndex& x = c.cas.PhiIdx;
  const StkMomSrcKit k = stkMomSrcKit(1, column(c, c.solve.iCurPHI), c.res.CurRefTotRes, s, c.les);
  if (!s.cartesian()) {
    const StkArray4<double> F8 = c.fields.F8.view();
    CentreVel u(c, 0, x.IUGX);
    u.derivative(c, [&](const CvPos& q) { return stkCurDUxDy(s, F8, x, q); });
    const CentreVel v(c, 1, c.solve.iCurPHI);
    const StkMomCVFields f = stkMomCVFields(s, c.marr.s, c.stkWork);
    forLoopRange(s, 1, [&](const CvPos& q) {
      const Idx p = q.p;
      if (!f.flow(p)) return;
      const double r = s.g.x(q.ix);
      const double mu = f.gam[p];
      const double V = f.open(p);
      const double uc = u.at(p), d = u.slope(p);
      const double vc = v.at(p);
      const double G = f.rho[p] * uc / r;
      const double gp = G > 0 ? G : 0.0;  // a NaN counts as 0
      const double gn = G < 0 ? -G : 0.0;
      const double sp = (gp + mu / (r * r)) * V;
      const double su = (gn * vc + 2 * mu / (r * r) * d) * V;
      k.add(p, q.iy, false, sp, su);
    });
  }
  buoyancy(c, k, 1);
  pressureFaces(c, 1);
}

void stkMomSourcesUGZ(HcContext& c) {
  const StkGridState& s = c.stk;
  const StkMomSrcKit k = stkMomSrcKit(2, column(c, c.solve.iCurPHI), c.res.CurRefTotRes, s, c.les);
  buoyancy(c, k, 2);
  pressureFaces(c, 2);
  const AcIntSources& src = c.cas.Src;
  // The drive acts on the layer IZ = 1, on the processes whose arrays hold it.
  if (src.DEV_MODE != 2 || s.R[2].IDF != 1) return;
  Box lo, hi;
  loopRange(s, 2, lo, hi);
  lo[2] = hi[2] = 1;
  const StkMomCVFields f = stkMomCVFields(s, c.marr.s, c.stkWork);
  stkiter::box(s, lo, hi, [&](Idx p) {
    if (f.flow(p)) k.add(p, 1, true, 0.0, f.open(p) * src.DEV_DPDZ);
  });
}

void stkPorousResistance(HcContext& c) {
  const int d = velocityAxis(c.cas.PhiIdx, c.solve.iCurPHI);
  if (d < 0) return;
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
    const double sp =
        (f.porosity(p) * f.rho[p] * nuG[p] / (K[static_cast<std::size_t>(d)] + 1e-20) + C) *
        f.vol[p];
    k.add(p, q.index(d), false, sp, 0.0);
  });
}

void stkWallFrictionUGX(HcContext& c) {
  wallFriction(c, 0);
}
void stkWallFrictionUGY(HcContext& c) {
  wallFriction(c, 1);
}
void stkWallFrictionUGZ(HcContext& c) {
  wallFriction(c, 2);
}

void stkPressureFaceX(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr) {
  pressureFace(c, 0, at, mode, q, r, mapq, mapr);
}
void stkPressureFaceY(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr) {
  pressureFace(c, 1, at, mode, q, r, mapq, mapr);
}
void stkPressureFaceZ(HcContext& c, const CvPos& at, FaceKind mode, std::int32_t q, std::int32_t r,
                      std::int32_t mapq, std::int32_t mapr) {
  pressureFace(c, 2, at, mode, q, r, mapq, mapr);
}

}  // namespace hc
