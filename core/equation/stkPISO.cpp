/*
 * Repeats a pressure and velocity correction on the staggered faces of a structured grid. In each
 * pass the velocity corrections in Corr_UG become the face field H_VEC, H_VEC becomes a mass
 * source in Rp, the solve turns that into FCOR, and H_VEC with FCOR gives new corrections that
 * overwrite the old ones. StkPISOKit carries borrowed pointers to these shared arrays and is
 * rebuilt for each axis and stage. The order is binding: H_VEC must be complete before Corr_UG is
 * overwritten, and the active axes must have added to Rp before the solve.
 */
#include "core/equation/stkPISO.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "core/base/acContext.h"
#include "core/base/acProf.h"
#include "core/case/acCore.h"
#include "core/case/acScheme.h"
#include "core/equation/acPISO.h"
#include "core/equation/acSolvePHI.h"
#include "core/equation/stkAsm.h"
#include "core/equation/stkCorr.h"
#include "core/grid/stkIter.h"
#include "les/stkLES.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

using ProfStep = AcSweepProfTimer;

// f(axis constant) for the axis a.
template <class F>
void onAxis(Axis a, F&& f) {
  // The axis travels as a type, so a generic lambda can use A() as a template argument although
  // the axis is known only at run time. The callable is therefore instantiated for all three axes.
  switch (a) {
    case Axis::X:
      f(std::integral_constant<int, 0>{});
      break;
    case Axis::Y:
      f(std::integral_constant<int, 1>{});
      break;
    case Axis::Z:
      f(std::integral_constant<int, 2>{});
      break;
  }
}

// The low CV of the face whose high CV is q: one below along the axis, or N - 1 across the
// wrap face.
inline Idx lowOf(const StkPISOKit& k, const CvPos& q, FaceKind mode) {
  // The high CV of a wrap face has index 2, so with N = 10 the low CV lies 7 strides up, at index
  // 9.
  return mode == FaceKind::Wrap ? q.p + (k.N - 3) * k.stride : q.p - k.stride;
}

// The periodic images of a velocity-node array on every cyclic axis whose two ends this process
// holds: index 1 takes index N - 1 and index N takes index 2, so that the nodes beside a seam
// read their neighbours across it.
void cycleImages(const StkGridState& s, cf::Array3<double>& a) {
  for (int d = 0; d < 3; ++d) {
    const i32 n = s.N(d);
    if (!s.IsCycleBC[d] || n <= 2 || a.lo(d) > 1 || a.hi(d) < n) continue;
    std::array<i32, 3> lo{a.lo(0), a.lo(1), a.lo(2)}, hi{a.hi(0), a.hi(1), a.hi(2)};
    // Pinning this axis to one index makes the loops visit each line across the seam once. The
    // other axes keep their full held range, images included, so corners where two cyclic axes
    // meet are filled by the later axis from the earlier one's images.
    lo[d] = hi[d] = 1;
    for (i32 iz = lo[2]; iz <= hi[2]; ++iz)
      for (i32 iy = lo[1]; iy <= hi[1]; ++iy)
        for (i32 ix = lo[0]; ix <= hi[0]; ++ix) {
          std::array<i32, 3> p{ix, iy, iz}, q = p;
          const auto at = [&](std::array<i32, 3> r, i32 i) -> double& {
            r[static_cast<std::size_t>(d)] = i;
            return a(r[0], r[1], r[2]);
          };
          at(p, 1) = at(q, n - 1);
          at(p, n) = at(q, 2);
        }
  }
}

// The axes of the step: more than one CV and a velocity component.
bool active(const HcContext& c, Axis a) {
  return c.stk.N(a) > 1 && c.cas.PhiIdx.UG(a) != 0;
}

}  // namespace

// ---- the face routines -----------------------------------------------------------------------

StkPISOKit stkPISOKit(HcContext& c, Axis a) {
  StkGridState& s = c.stk;
  StkWorkArrays& w = c.stkWork;
  StkDirArrays& dir = w.dir[ax(a)];
  StkPISOKit k;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.ApUG = raw(dir.ApUG);
  for (const Axis b : kAxes) {
    // An axis of one CV keeps null coefficient pointers, which stkPISOCalcH tests to skip it.
    if (s.N(b) <= 1) continue;
    const auto& A = w.dir[ax(b)].A_UG[ax(a)];
    k.A[ax(b)] = {raw(A[0]), raw(A[1])};
    k.step[ax(b)] = stkiter::stride(s, b);
  }
  k.H = raw(dir.H_VEC);
  k.corr = raw(dir.Corr_UG);
  k.f = stkMomCVFields(s, c.marr.s, w);
  const i32 iu = c.cas.PhiIdx.UG(a);
  // Both pointers name the same column, so a correction written through uNew changes the sign that
  // picks the upwind density in the next pass.
  if (iu != 0) k.u = k.uNew = c.views.F8.column(iu).data;
  k.area = raw(stkAreas(s, a));
  k.wP = stkLowWeights(s, a).span().data();
  k.wN = stkHighWeights(s, a).span().data();
  k.gala = c.model.IsGALA;
  k.upwind = c.solver.Set.RhoFaceModel == 1 || c.cas.IsCompressible;
  k.PorKind = c.stkAsm.PhaseMode;
  k.Rp = c.les.Rp.data;
  k.fcor = raw(c.les.FCOR);
  return k;
}

template <int A>
void stkPISOCalcH(const StkGridState& s, const StkPISOKit& k, const CvPos& q, FaceKind mode, i32 L,
                  i32 C, i32 mapL, i32 mapC) {
  const Idx pc = q.p;
  if (mode == FaceKind::Cut) {
    k.H[pc] = 0.0;
    return;
  }
  const Idx pw = lowOf(k, q, mode);
  // ApUG is the face coefficient over the diagonal, so dividing the face coefficient out leaves
  // the reciprocal diagonal: with a coefficient of 0.02 and a diagonal of 4, ApUG is 0.005 and f
  // is 0.25.
  const double f = k.ApUG[pc] / stkMomFaceCoef<A>(s, k.f, q.ix, mode, pw, pc, L, C, mapL, mapC);
  // The low neighbour goes through lowOf and so crosses the seam by itself. The high neighbour of
  // node N - 1 is index N, which on a cyclic axis must already hold the image of node 2.
  double S = k.A[A][0][pc] * k.corr[pw] + k.A[A][1][pc] * k.corr[pc + k.stride];
  for (int b = 0; b < 3; ++b) {
    if (b == A || k.A[static_cast<std::size_t>(b)][0] == nullptr) continue;
    const auto& nb = k.A[static_cast<std::size_t>(b)];
    const Idx st = k.step[static_cast<std::size_t>(b)];
    // Transverse neighbours are read by plain strides with no wrap case, so they depend on the
    // images and halos of corr being current.
    S += nb[0][pc] * k.corr[pc - st] + nb[1][pc] * k.corr[pc + st];
  }
  k.H[pc] = S * f;
}

template <int A>
void stkPISOSource(const StkPISOKit& k, const CvPos& q, FaceKind mode) {
  if (mode == FaceKind::Cut) return;
  const Idx pc = q.p, pw = lowOf(k, q, mode);
  // The weights are stored by the low CV's index, with index 1 at element 0: a face whose high CV
  // is 5 has iw = 4 and reads element 3 of both wP and wN.
  const i32 iw = mode == FaceKind::Wrap ? k.N - 1 : q.index(axisOf(A)) - 1;
  double rho = 1.0;
  if (!k.gala) {
    if (k.upwind) {
      rho = k.u[pc] >= 0 ? k.f.rho[pw] : k.f.rho[pc];
    } else {
      rho = double{k.f.rho[pw]} * k.wP[iw - 1] + double{k.f.rho[pc]} * k.wN[iw - 1];
    }
  }
  const float eps =
      k.f.pore != nullptr ? acFaceFraction(k.PorKind, k.f.pore[pc], k.f.pore[pw]) : 1.0f;
  const double M = rho * k.H[pc] * std::abs(k.area[pc]) * eps;
  // What enters the high CV leaves the low one, so a face adds nothing to the total of Rp.
  k.Rp[pc] += M;
  k.Rp[pw] -= M;
}

void stkPISOCorrVel(const StkPISOKit& k, const CvPos& q, FaceKind mode) {
  if (mode == FaceKind::Cut) return;
  const Idx pc = q.p, pw = lowOf(k, q, mode);
  // A higher correction on the low side drives flow towards the high CV: H = 0.2, ApUG = 0.1 and
  // corrections 5 and 3 give v = 0.4. The old corr is not read here, so replacing it in place does
  // not depend on the face order.
  const double v = k.H[pc] + k.ApUG[pc] * (k.fcor[pw] - k.fcor[pc]);
  k.uNew[pc] += v;
  k.corr[pc] = v;
}

// The header only declares these templates, so callers in other source files link against the
// instantiations for the three axes given here.
template void stkPISOCalcH<0>(const StkGridState&, const StkPISOKit&, const CvPos&, FaceKind, i32,
                              i32, i32, i32);
template void stkPISOCalcH<1>(const StkGridState&, const StkPISOKit&, const CvPos&, FaceKind, i32,
                              i32, i32, i32);
template void stkPISOCalcH<2>(const StkGridState&, const StkPISOKit&, const CvPos&, FaceKind, i32,
                              i32, i32, i32);
template void stkPISOSource<0>(const StkPISOKit&, const CvPos&, FaceKind);
template void stkPISOSource<1>(const StkPISOKit&, const CvPos&, FaceKind);
template void stkPISOSource<2>(const StkPISOKit&, const CvPos&, FaceKind);

// ---- the steps -------------------------------------------------------------------------------

void stkAddPISOCorr(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  TResidual& r = c.res;
  r.CurMaxCor = 0;
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  double shift = 0;
  // The same shift goes into P0 and into the correction of the pressure field, so it is taken
  // before either changes. When the level is not free it stays 0 and P0 is untouched.
  if (c.loop.sweep.IsPLevelFree) {
    shift = stkPressLevelShift(c);
    c.cas.P0 = static_cast<float>(c.cas.P0 + shift);
  }
  acPISOCheckNaN(c, stkAddCorrection(c, x.IPF, shift, 1.0));
  StkGridState& s = c.stk;
  for (const Axis d : kAxes) {
    if (!active(c, d)) continue;
    const StkPISOKit k = stkPISOKit(c, d);
    stkForEachFace(s, d, c.cur.PhaseMask,
                   [&](const CvPos& q, FaceKind kind) { stkPISOCorrVel(k, q, kind); });
    const i32 iu = x.UG(d);
    if (c.run.IsParallel) {
      stkExchangePhi(c.split, c.views.F8, iu);
      // The next pass reads corr at neighbouring nodes, which may belong to another process, so
      // the corrections are exchanged along with the velocity.
      stkReal8Exchange(c.split, stkView(c.stkWork.dir[ax(d)].Corr_UG), false);
    }
    stkRefreshBoundaryValues(c, iu);
  }
  // The fluxes are formed after the axis loop, once every active component has been corrected.
  c.solve.steps->stkGMassFlux(c);
}

void stkPISO(HcContext& c) {
  acPISOCurrentPF(c);
  const AcSolveSeq& q = c.solve;
  ProfStep whole(c, "stkPISO::PF", 1);
  StkGridState& s = c.stk;
  const StkPhaseOf ph = stkPhaseOf(q.CurPHI->Phase);
  c.cur.PhaseMask = ph.mask;
  stkSetPhaseArrays(s, c.stkWork, c.les, ph.selector);
  stkLESSetSolveRange(c.les, c.split, q.CurPHI->Ppoint);
  const i32 passes = acNoPISOIter(c);
  for (i32 pass = 1; pass <= passes; ++pass) {
    // Each pass solves the source of its own H field.
    const StkArray3<double>& Rp = c.les.Rp;
    std::fill(Rp.data, Rp.data + Rp.size(), 0.0);
    {
      ProfStep t(c, "stkPISO::Calc H.", 2);
      for (const Axis d : kAxes) {
        if (!active(c, d)) continue;
        StkDirArrays& dir = c.stkWork.dir[ax(d)];
        // stkPISOCorrVel rewrote the corrections in the previous pass, so the seam images are
        // renewed before H reads across them.
        cycleImages(s, dir.Corr_UG);
        const StkPISOKit k = stkPISOKit(c, d);
        onAxis(d, [&](auto A) {
          stkForEachCycleFace(
              s, d, [&](const CvPos& at, FaceKind mode, i32 L, i32 C, i32 mapL, i32 mapC) {
                stkPISOCalcH<A()>(s, k, at, mode, L, C, mapL, mapC);
              });
        });
        // Both the source and the velocity correction read H, so its halo values are brought up to
        // date before either face loop runs.
        if (c.run.IsParallel) stkReal8Exchange(c.split, stkView(dir.H_VEC), false);
      }
    }
    {
      ProfStep t(c, "stkPISO::Calc Source.", 2);
      for (const Axis d : kAxes) {
        if (!active(c, d)) continue;
        const StkPISOKit k = stkPISOKit(c, d);
        onAxis(d, [&](auto A) {
          stkForEachFace(s, d, c.cur.PhaseMask,
                         [&](const CvPos& at, FaceKind kind) { stkPISOSource<A()>(k, at, kind); });
        });
      }
    }
    {
      ProfStep t(c, "stkPISO::LES.", 2);
      // The system is solved once for all axes together, since their sources share one Rp; the
      // resulting FCOR must stay unchanged until stkAddPISOCorr has used it.
      acPISOSolve(c);
    }
    {
      ProfStep t(c, "stkPISO::AddCorr.", 2);
      stkAddPISOCorr(c);
    }
  }
}

}  // namespace hc
