/*
 * Adds the solved correction FCOR to the current variable and, for PF, carries it on into the face
 * velocities and mass fluxes. stkAddCOR leads: it resets the extremes in c.res, has
 * stkAddCorrection update and clip the field, and reports a NaN. For PF the velocities are then
 * corrected, and the mass fluxes follow last because they are formed from the corrected
 * velocities. The face kernels corrVelFace and massFluxFace work on raw pointers gathered in a
 * kit; the loops build one kit per axis, the single-face entries one per call. Cyclic directions
 * are handled twice, by the wrap face in the kernels and by stkApplyCycleBC for the cell values.
 */
#include "core/equation/stkCorr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/acError.h"
#include "core/case/acScheme.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/acSolvers.h"
#include "core/equation/stkDev.h"
#include "core/equation/stkInfo.h"
#include "les/stkLES.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

std::int32_t sweepNumber(HcContext& c) {
  return c.loop.iSweep;
}

}  // namespace

double stkPressLevelShift(HcContext& c) {
  const cf::KidSolver& k = c.solver.Set;
  const std::int32_t at[3] = {k.IxpfZERO, k.IypfZERO, k.IzpfZERO};
  // An X index of 0 means that no reference CV is set. The range test IAF..IAL leaves out halo
  // copies, so a CV held by two processes is not summed twice.
  bool owns = at[0] != 0;
  for (int d = 0; d < 3 && owns; ++d) owns = at[d] >= c.stk.R[d].IAF && at[d] <= c.stk.R[d].IAL;
  owns = owns && c.les.FCOR.holds(at[0], at[1], at[2]);
  // A process that does not own the CV still has to make this call with 0, because the sum is
  // collective and the others would wait for it.
  return acPressLevelShift(c, owns, owns ? c.les.FCOR(at[0], at[1], at[2]) : 0.0);
}

namespace {

// The velocity component of axis a, null when the case has none.
double* velocity(HcContext& c, Axis a) {
  const std::int32_t iu = c.cas.PhiIdx.UG(a);
  return iu != 0 ? c.views.F8.column(iu).data : nullptr;
}

CorrVelKit corrVelKitOf(HcContext& c, Axis a) {
  return corrVelKit(a, c.stk, c.les, c.stkWork, velocity(c, a), c.cas.IsPISO);
}

// The face density of the case's mass fluxes.
FaceDensity faceDensity(HcContext& c) {
  const AcPhiIndex& x = c.cas.PhiIdx;
  FaceDensity f;
  // While vof stays null, massFluxFace takes its density from RhoG, upwind or interpolated. Once
  // vof is set, the upwind choice has no effect.
  if (x.IVOF != 0 && !c.model.IsSMO_VOFPROP) f.vof = c.views.F8.column(x.IVOF).data;
  f.DensFLU = c.model.DensFLU;
  f.DensGAS = c.model.DensGAS;
  f.upwind = c.solver.Set.RhoFaceModel == 1;
  return f;
}

MassFluxKit massFluxKitOf(HcContext& c, Axis a) {
  return massFluxKit(a, c.stk, c.stkWork, c.marr.s, velocity(c, a), faceDensity(c));
}

// Step 8 for PF: the velocity component of each axis takes the pressure-correction difference
// across its faces times its coefficient.
void correctVelocities(HcContext& c) {
  const StkGridState& s = c.stk;
  for (const Axis d : kAxes) {
    const std::int32_t iu = c.cas.PhiIdx.UG(d);
    if (s.N(d) <= 1 || iu == 0) continue;
    const CorrVelKit k = corrVelKitOf(c, d);
    // The velocities are corrected over the faces of the current phase mask, whereas the mass
    // fluxes afterwards run over the flow faces.
    stkForEachFace(s, d, c.cur.PhaseMask,
                   [&](const CvPos& q, FaceKind kind) { corrVelFace(k, q, kind); });
    if (c.run.IsParallel) stkExchangePhi(c.split, c.views.F8, iu);
    stkRefreshBoundaryValues(c, iu);
  }
  // Has to wait until all components and their halos are updated, since the fluxes multiply the
  // face density by these velocities.
  c.solve.steps->stkGMassFlux(c);
}

}  // namespace

// The extremes in c.res are carried on from their present values, so the caller resets them first.
// With FCOR 5, shift 2, alpha 0.5 and an old value of 1 the new value is 2.5 before clipping.
bool stkAddCorrection(HcContext& c, std::int32_t iphi, double shift, double alpha) {
  const TPhiInfo& phi = c.cas.PhiINFO(iphi);
  TResidual& r = c.res;
  const StkGridState& s = c.stk;
  const StkArray3<double> f = c.views.F8.column(iphi);
  const StkArray3<double> fcor = stkView(c.les.FCOR);
  bool nan = false;
  for (std::int32_t iz = s.R[2].IPF; iz <= s.R[2].IPL; ++iz)
    for (std::int32_t iy = s.R[1].IPF; iy <= s.R[1].IPL; ++iy)
      for (std::int32_t ix = s.R[0].IPF; ix <= s.R[0].IPL; ++ix) {
        const double d = fcor(ix, iy, iz);
        if (std::isnan(d)) nan = true;
        // Records the raw correction, without shift or relaxation. The running value stands first
        // in max and min, so a NaN compares false and leaves the extremes unchanged.
        r.CurMaxCor = std::max(r.CurMaxCor, std::abs(d));
        double v = f(ix, iy, iz) + (d - shift) * alpha;
        // A NaN passes the limits unchanged, so the field shows where it came from.
        if (!std::isnan(v)) v = std::max(phi.MinValue, std::min(phi.MaxValue, v));
        f(ix, iy, iz) = v;
        r.CurMinPHI = std::min(r.CurMinPHI, v);
        r.CurMaxPHI = std::max(r.CurMaxPHI, v);
      }
  return nan;
}

void stkAddCOR(HcContext& c) {
  stkInfoPrintCell(c, 3);
  const std::int32_t iphi = c.solve.iCurPHI;
  const TPhiInfo& phi = c.cas.PhiINFO(iphi);
  const AcPhiIndex& idx = c.cas.PhiIdx;
  // The periodic drive replaces the whole correction of UGZ: FCOR is not added here and the
  // extremes in c.res are not reset.
  if (c.cas.Src.DEV_MODE == 1 && acIsIndex(iphi, idx.IUGZ)) {
    stkCalcDevVel(c, 2);
    stkApplyCycleBC(c);
    stkAxisTreatment(c, idx.IUGZ);
    return;
  }
  TResidual& r = c.res;
  r.CurMaxCor = 0;
  // The limits start crossed over, so the first ordinary value replaces both.
  r.CurMinPHI = 1e40;
  r.CurMaxPHI = -1e40;
  double alpha = 1, shift = 0;
  const bool isPF = acIsIndex(iphi, idx.IPF);
  if (isPF) {
    alpha = phi.Relax;
    if (c.loop.sweep.IsPLevelFree) {
      // P0 takes the full shift while PF gets FCOR less the shift. If the reference CV has a
      // correction of 3, P0 rises by 3 and PF there changes by (3 - 3) * alpha = 0, which keeps PF
      // from drifting when nothing fixes its level.
      shift = stkPressLevelShift(c);
      c.cas.P0 = static_cast<float>(c.cas.P0 + shift);
    }
  }

  const bool nan = stkAddCorrection(c, iphi, shift, alpha);
  if (nan)
    acError(c, " Correction NAN detected!", " PHI=" + ft::trimr(phi.Name),
            "iSWEEP= " + std::to_string(sweepNumber(c)));
  acCheckErrors(c);

  if (isPF) {
    correctVelocities(c);
    stkInfoPrintCell(c, 4);
  }
  stkApplyCycleBC(c);
  const bool vel =
      acIsIndex(iphi, idx.IUGX) || acIsIndex(iphi, idx.IUGY) || acIsIndex(iphi, idx.IUGZ);
  if (!vel) stkRefreshUnsetBoundaryValues(c, iphi);
}

void stkApplyCycleBC(HcContext& c) {
  const StkGridState& s = c.stk;
  // The variable comes from iCurPHI, not from an argument, so it must be made current first, as
  // stkAddCoupledCOR does for each temperature.
  const std::int32_t iphi = c.solve.iCurPHI;
  const AcPhiIndex& idx = c.cas.PhiIdx;
  const std::int32_t iu[3] = {idx.IUGX, idx.IUGY, idx.IUGZ};
  const StkArray3<double> f = c.views.F8.column(iphi);
  for (int d = 0; d < 3; ++d) {
    const std::int32_t n = s.N(d);
    if (!s.IsCycleBC[d] || n <= 1) continue;
    const bool velocity = acIsIndex(iphi, iu[d]);
    // Index N - 1 selects the factors of the high face of the last inner CV, which is the wrap
    // face.
    const float w1 = stkLowWeights(s, axisOf(d))(n - 1);
    const float w2 = stkHighWeights(s, axisOf(d))(n - 1);
    std::array<std::int32_t, 3> lo{s.R[0].IPF, s.R[1].IPF, s.R[2].IPF};
    std::array<std::int32_t, 3> hi{s.R[0].IPL, s.R[1].IPL, s.R[2].IPL};
    // Collapsing the cyclic axis to one index makes the loops visit each line along it once; the
    // lambda then supplies the index on that axis.
    lo[d] = hi[d] = 1;
    const auto at = [&](std::array<std::int32_t, 3> p, std::int32_t i) -> double& {
      p[d] = i;
      return f(p[0], p[1], p[2]);
    };
    for (std::int32_t iz = lo[2]; iz <= hi[2]; ++iz)
      for (std::int32_t iy = lo[1]; iy <= hi[1]; ++iy)
        for (std::int32_t ix = lo[0]; ix <= hi[0]; ++ix) {
          const std::array<std::int32_t, 3> p{ix, iy, iz};
          if (velocity) {
            // Faces 2 and N are the same face one period apart. With N = 6 the inner CVs are 2 to
            // 5, and face 6 repeats face 2.
            at(p, n) = at(p, 2);
            continue;
          }
          // With N = 6, factors of 0.5, 10 in CV 5 and 20 in CV 2, both boundary CVs 1 and 6 get
          // 15.
          const double m = at(p, n - 1) * w1 + at(p, 2) * w2;
          at(p, 1) = m;
          at(p, n) = m;
        }
  }
}

// ---- the faces of the correction ----------------------------------------------------------------

namespace {

// The low CV of the face whose high CV is q: one below along the axis, or N-1 across the wrap
// face (mode 2).
inline Idx lowOf(const CvPos& q, i32 N, Idx stride, FaceKind mode) {
  // On a wrap face q is at index 2, so N - 3 strides up lead to N - 1: for N = 6, 2 + 3 = 5.
  return mode == FaceKind::Wrap ? q.p + (N - 3) * stride : q.p - stride;
}

// Index N along the axis, the other indices those of q (on the axis q is at index 2).
inline Idx wrapHighOf(const CvPos& q, i32 N, Idx stride) {
  return q.p + (N - 2) * stride;
}

}  // namespace

CorrVelKit corrVelKit(Axis a, const StkGridState& s, const StkLES& L, StkWorkArrays& w, double* u,
                      bool piso) {
  StkDirArrays& dir = w.dir[ax(a)];
  CorrVelKit k;
  k.axis = a;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.fcor = raw(L.FCOR);
  k.d = raw(dir.ApUG);
  k.u = u;
  k.corr = piso ? raw(dir.Corr_UG) : nullptr;
  return k;
}

void corrVelFace(const CorrVelKit& k, const CvPos& q, FaceKind mode) {
  if (mode == FaceKind::Cut) return;
  const Idx pb = lowOf(q, k.N, k.stride, mode);
  // The face coefficient is stored under the index of the high CV. A larger correction on the low
  // side speeds up flow along the axis: corrections 3 and 1 with a coefficient of 0.5 add 1 to u.
  const double e = (k.fcor[pb] - k.fcor[q.p]) * k.d[q.p];
  k.u[q.p] += e;
  // Overwritten, not summed, so Corr_UG holds the term of the latest pass. On a wrap face u at
  // index N is left for massFluxFace to copy.
  if (k.corr != nullptr) k.corr[q.p] = e;
}

MassFluxKit massFluxKit(Axis a, const StkGridState& s, StkWorkArrays& w, AcStkModelArrays& m,
                        double* u, const FaceDensity& dens) {
  MassFluxKit k;
  k.axis = a;
  k.N = s.N(a);
  k.stride = stkiter::stride(s, a);
  k.u = u;
  k.mflow = raw(w.dir[ax(a)].MFlow);
  k.area = raw(stkAreas(s, a));
  k.rho = raw(m.RhoG);
  k.porous = raw(m.Porous);
  k.wP = stkLowWeights(s, a).span().data();
  k.wN = stkHighWeights(s, a).span().data();
  k.dens = dens;
  return k;
}

void massFluxFace(const MassFluxKit& k, const CvPos& q, FaceKind mode) {
  if (mode == FaceKind::Cut) return;
  const Idx pa = q.p;
  const Idx pb = lowOf(q, k.N, k.stride, mode);
  // The factors belong to the low CV and their raw pointers start at index 1, hence ib - 1 below:
  // q at index 5 gives ib = 4 and element 3.
  const i32 ib = mode == FaceKind::Wrap ? k.N - 1 : q.index(k.axis) - 1;  // index of the low CV
  const double u = k.u[pa];
  const FaceDensity& f = k.dens;
  double t;
  // The interpolated fraction is rounded to float before the densities are blended, so dropping
  // the cast would change the results slightly.
  if (f.vof != nullptr) {
    const double a =
        static_cast<float>(k.wP[ib - 1] * f.vof[pb] + double{k.wN[ib - 1]} * f.vof[pa]);
    t = (double{f.DensFLU} * a + (1.0 - a) * f.DensGAS) * u;
  } else if (f.upwind) {
    // A NaN velocity compares false in max, so it is set to 0 openly and gives a zero flux. A
    // velocity of -2 takes the density of the high CV: t = -2 * rho[pa].
    const double v = std::isnan(u) ? 0.0 : u;
    t = std::max(v, 0.0) * k.rho[pb] - std::max(-v, 0.0) * k.rho[pa];
  } else {
    t = (double{k.rho[pb]} * k.wP[ib - 1] + double{k.rho[pa]} * k.wN[ib - 1]) * u;
  }
  const float fr =
      k.porous == nullptr ? 1.0f : acFaceFraction(AcPhaseMode::Flow, k.porous[pa], k.porous[pb]);
  // The magnitude of the area is used, so the direction of the flux comes from the velocity alone.
  const float A = std::abs(k.area[pa]);
  const double mf = double{fr} * A * t;
  k.mflow[pa] = mf;
  // The wrap face is visited once, at index 2. Copying flux and velocity to index N lets code that
  // reads the high face of CV N - 1 find the same values.
  if (mode == FaceKind::Wrap) {
    const Idx pn = wrapHighOf(q, k.N, k.stride);
    k.mflow[pn] = mf;
    k.u[pn] = u;
  }
}

namespace {

// The face loop of one axis with massFluxFace inlined into it, no call per face; the kit is a
// copy whose address the loop never hands out, so its members stay in registers.
[[gnu::flatten]] void massFluxFaces(const StkGridState& s, Axis a, const MassFluxKit& kit) {
  const MassFluxKit k = kit;
  stkForEachFace(s, a, kMapFlow, [&](const CvPos& q, FaceKind kind) { massFluxFace(k, q, kind); });
}

}  // namespace

void stkGMassFlux(HcContext& c) {
  // Each axis gets its kit when its turn comes, so the density settings and array pointers are
  // looked up once per axis and not per face.
  stkGMassFluxAxes(c, [&](Axis a) { massFluxFaces(c.stk, a, massFluxKitOf(c, a)); });
}

void stkMassFlux(HcContext& c, Axis a, const CvPos& q, FaceKind status) {
  massFluxFace(massFluxKitOf(c, a), q, status);
}
// The axis must have a velocity component: velocity() returns null otherwise, and corrVelFace
// writes through the pointer without a check.
void stkCorrVelFace(HcContext& c, Axis a, const CvPos& q, FaceKind code) {
  corrVelFace(corrVelKitOf(c, a), q, code);
}
void stkMassFluxX(HcContext& c, const CvPos& q, FaceKind status) {
  stkMassFlux(c, Axis::X, q, status);
}
void stkMassFluxY(HcContext& c, const CvPos& q, FaceKind status) {
  stkMassFlux(c, Axis::Y, q, status);
}
void stkMassFluxZ(HcContext& c, const CvPos& q, FaceKind status) {
  stkMassFlux(c, Axis::Z, q, status);
}
// Changes the velocity but not MFlow, so the mass flux of the face has to be formed again
// afterwards if the two are to agree.
void stkCorrVelFaceX(HcContext& c, const CvPos& q, FaceKind code) {
  stkCorrVelFace(c, Axis::X, q, code);
}
void stkCorrVelFaceY(HcContext& c, const CvPos& q, FaceKind code) {
  stkCorrVelFace(c, Axis::Y, q, code);
}
void stkCorrVelFaceZ(HcContext& c, const CvPos& q, FaceKind code) {
  stkCorrVelFace(c, Axis::Z, q, code);
}

}  // namespace hc
