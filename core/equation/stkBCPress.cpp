// The conditions of the pressure correction PF: the mass that enters or leaves the domain
// through a boundary-surface patch, the outlet-pressure formula, and the mass-flux density per
// CV that the convected variables of the patch take from it.
#include <cmath>

#include "core/case/acVariant.h"
#include "core/equation/acPressTerm.h"
#include "core/equation/stkBC.h"

namespace hc {

using enum StkBCKind;

namespace {

StkArray3<double> field(HcContext& c, i32 iphi) {
  return c.fields.F8.view().column(iphi);
}

// Without a Porous array the factor is 1, so the whole volume of a CV counts as open.
double porous(const HcContext& c, i32 ix, i32 iy, i32 iz) {
  const cf::Array3<float>& P = c.marr.s.Porous;
  return P.span().empty() ? 1.0 : double{P(ix, iy, iz)};
}

}  // namespace

// Takes the kit of the general conditions and points phi at the PF column, whichever variable the
// state holds as current.
StkBCKit stkBCPressKit(HcContext& c) {
  StkBCKit k = stkBCKit(c);
  k.phi = field(c, c.cas.PhiIdx.IPF).data;
  return k;
}

void stkBCPressCoef(HcContext& c, const BcPos& q, double Pb, double& I, double& K) {
  const StkGridState& s = c.stk;
  const int a = q.side / 2;
  const bool high = q.side % 2 == 1;
  const std::size_t ua = static_cast<std::size_t>(a);
  const CvPos& at = q.cv;
  i32 P[3] = {at.ix, at.iy, at.iz};
  i32 N[3] = {at.ix, at.iy, at.iz};
  i32 F[3] = {at.ix, at.iy, at.iz};  // the face one CV inside the boundary
  N[a] += high ? -1 : 1;
  // Face i lies between CV i - 1 and CV i. The inner face of a low boundary CV is therefore one
  // index up, that of a high one has the CV's own index.
  F[a] += high ? 0 : 1;
  const double sgn = high ? -1.0 : 1.0;
  const double rho = c.marr.s.RhoG.span().empty() ? 1.0 : double{c.marr.s.RhoG(P[0], P[1], P[2])};
  const StkDirArrays& dir = c.stkWork.dir[ua];
  const double ApU = dir.ApUG(F[0], F[1], F[2]);
  const AcPhiIndex& x = c.cas.PhiIdx;
  const i32 iu = x.UG(axisOf(a));
  const double U = iu != 0 ? field(c, iu)(F[0], F[1], F[2]) : 0.0;
  // With a coefficient near zero, aa vanishes and S / aa would divide by zero, so the flux falls
  // back to the current face velocity with a fixed K.
  if (std::abs(ApU) < 1e-30) {
    K = 1000.0;
    I = sgn * rho * U;
    return;
  }
  const cf::Array1<float>& width = stkWidths(s, axisOf(a));
  double Delta = width(P[a]);
  double delta = (Delta + width(N[a])) / 2;
  double h = Delta / 2;
  // On a grid that is not Cartesian the Y widths are angles, and the radius turns them into
  // lengths. The ratios delta / h and delta / Delta keep their values; aa does not.
  if (a == 1 && !s.g.cartesian()) {
    const double r = s.g.x(at.ix);
    Delta *= r;
    delta *= r;
    h *= r;
  }
  // The momentum volume of the face: the boundary CV in full, since the domain ends there, and
  // half of its inner neighbour, each reduced by its porosity.
  const double vol = double{s.volume(P[0], P[1], P[2])} * porous(c, P[0], P[1], P[2]) +
                     0.5 * double{s.volume(N[0], N[1], N[2])} * porous(c, N[0], N[1], N[2]);
  const double aa = ApU * delta / vol;
  // PF interpolated to the face with the factors of its lower CV.
  i32 L[3] = {F[0], F[1], F[2]};
  L[a] -= 1;
  const cf::Array1<float>& wl = stkLowWeights(s, axisOf(a));
  const cf::Array1<float>& wh = stkHighWeights(s, axisOf(a));
  const StkArray3<double> pf = field(c, x.IPF);
  const double pfL = pf(L[0], L[1], L[2]), pfH = pf(F[0], F[1], F[2]);
  const double pff = double{wl(L[a])} * pfL + double{wh(L[a])} * pfH;
  const double bb = (Pb - pff) * delta / Delta;
  const double S = stAuxColumn(c.marr.s, auxMomRes(a))(F[0], F[1], F[2]);
  K = rho * ApU * delta / h;
  I = sgn * rho * (S / aa + U) - rho * ApU * ((pf(P[0], P[1], P[2]) - Pb) * delta / h + bb);
}

StkPressKit stkPressKit(HcContext& c, const StkBCKit& k, const TSourceEntry* vofRec) {
  StkPressKit p;
  p.eq = k;
  p.MassCV = raw(c.stkWork.MassCV);
  p.gala = c.model.IsGALA;
  p.balance = p.gala ? &c.res.RefVolBal : &c.res.RefMassBal;
  // Without GALA the volume fraction and the densities stay unset. stkPressDensity reads k.vof
  // unchecked, so it needs a kit built with GALA on.
  if (!p.gala) return p;
  p.vof = field(c, c.cas.PhiIdx.IVOF).data;
  p.vofRec = vofRec;
  p.RhoG = raw(c.marr.s.RhoG);
  p.DensFLU = c.model.DensFLU;
  p.DensGAS = c.model.DensGAS;
  return p;
}

double stkPressDensity(HcContext& c, const StkPressKit& k, const CvPos& at, double I, bool byRec) {
  const double vof = k.vof[at.p];
  double alpha = vof;
  // Only inflow can take the fraction of the VOF record; outflow carries what the CV holds. A
  // record value that stkBCIsSame accepts also means the fraction of the CV.
  if (byRec && k.vofRec != nullptr && I > 0) {
    const double w = acGetVariantValue(c, k.vofRec->Value, at);
    alpha = stkBCIsSame(w) ? vof : w;
  }
  alpha = alpha <= 0 ? 0.0 : alpha >= 1 ? 1.0 : alpha;  // not a number stays
  return acMixtureDensity(alpha, k.DensFLU, k.DensGAS);
}

// J turns mass into volume for the equation, while MassCV keeps the mass. A DMASS of 2 with J =
// 1000 adds 0.002 to Rp and 2 to MassCV.
void stkAddPressTerm(const StkPressKit& k, Idx p, const AcPressTerm& t, double J) {
  const StkBCKit& e = k.eq;
  e.Ap[p] += t.DCOEF / J;
  e.Rp[p] += t.DMASS / J;
  k.MassCV[p] += t.DMASS;
  *e.BCFluxSum += std::abs(t.DMASS / J);
  *k.balance += std::abs(t.DMASS / J);
}

void stkBCMassFlowCB(HcContext& c, const StkBCKit& k, const BcPos& q) {
  const StkBCValues v = stkBCValuesAt(k, q.cv.p);
  double m;
  if (v.kind == BC_OUTPRESS) {
    double K;
    stkBCPressCoef(c, q, v.Val, m, K);
  } else {
    // An area of 1 makes the term a flux density, matching the outlet branch.
    m = acPressTerm(v, 1.0).DMASS;
  }
  stAuxColumn(c.marr.s, AuxCol::BCMassFlux).data[q.cv.p] = static_cast<float>(m);
}

void stkBCPressCorrCB(HcContext& c, const StkPressKit& k, const BcPos& q, double A,
                      std::int32_t dix, std::int32_t diy, std::int32_t diz) {
  const StkBCKit& e = k.eq;
  const CvPos& at = q.cv;
  const Idx p = at.p;
  const StkBCValues v = stkBCValuesAt(e, p);
  const double Val = v.Val;
  const StkBCKind kind = v.kind;
  AcPressTerm t;
  if (kind == BC_OUTPRESS) {
    stkBCPressCoef(c, q, Val, t.DMASS, t.DCOEF);
    t.DCOEF *= A;
    t.DMASS *= A;
  } else {
    t = acPressTerm(v, A);
  }
  const double I = t.DMASS;
  // A condition other than a fixed mass flow ties the pressure to a level. Clearing the flag keeps
  // stkAddCOR from shifting PF and P0.
  if (kind != BC_FIXMASS) c.loop.sweep.IsPLevelFree = false;
  // Evaluation returns before J is chosen, so Rp receives the mass flow itself, and the matrix,
  // MassCV and face flows stay as they are.
  if (e.BCFluxEvalMode) {
    e.Rp[p] += I;
    return;
  }
  double J = 1.0;
  if (k.gala) {
    // An outlet takes the density of its CV.
    J = kind == BC_OUTPRESS && k.RhoG != nullptr
            ? double{k.RhoG[p]}
            : stkPressDensity(c, k, at, I, kind != BC_OUTPRESS);
  }
  stkAddPressTerm(k, p, t, J);
  // The face mass flow, positive into the domain through a low face.
  const int a = dix != 0 ? 0 : diy != 0 ? 1 : 2;
  cf::Array3<double>& flow = c.stkWork.dir[static_cast<std::size_t>(a)].MFlow;
  if (!flow.span().empty()) {
    const bool high = dix + diy + diz > 0;
    i32 f[3] = {at.ix, at.iy, at.iz};
    // The high face of a CV has the index one above it. An outflow of I = -3 at ix = 10 with dix =
    // 1 is stored as +3 at index 11, since flow along the axis counts positive.
    if (high) f[a] += 1;
    flow(f[0], f[1], f[2]) = high ? -I : I;
  }
  if (kind == BC_FIXMASS)
    stkBCSetOuterValue(e, at, 1, 1, 0, dix, diy, diz);
  else
    stkBCSetOuterValue(e, at, 1, 0, Val, dix, diy, diz);
}

}  // namespace hc
