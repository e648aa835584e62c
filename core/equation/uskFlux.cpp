#include "core/equation/uskFlux.h"

#include <cmath>

#include "core/case/acScheme.h"
#include "core/equation/acFaceRule.h"
#include "core/grid/uskIter.h"

namespace hc {

namespace {

using Vec = std::array<double, 3>;

double dot(const UskVec3& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec widen(const UskVec3& v) {
  return {v[0], v[1], v[2]};
}

double dotGrad(const UskGradView& g, i32 c, const Vec& v) {
  const double* x = g.at(c);
  return x[0] * v[0] + x[1] * v[1] + x[2] * v[2];
}

// The CycFlags bits that move a cell centre across a periodic boundary.
constexpr std::uint16_t kShifts =
    kUskCycAxis[0] | kUskCycAxis[1] | kUskCycAxis[2] | kUskCycPIG | kUskCycPairA | kUskCycPairB;

// uskDist2XYZ in double precision, inline on a face that no periodic shift moves.
[[gnu::always_inline]] inline void dist2XYZ(const UskFaceKit& k, i32 face, const UskFaceXYZ& r,
                                            i32 P, i32 N, UskVec3d& dP, UskVec3d& dN) {
  if ((r.CycFlags & kShifts) != 0) {
    uskDist2XYZ(k, face, dP, dN);
    return;
  }
  const UskVec3& p = k.g->cells(P).Centre;
  const UskVec3& n = k.g->cells(N).Centre;
  for (std::size_t a = 0; a < 3; ++a) {
    dP[a] = double{p[a]} - r.Centre[a];
    dN[a] = double{r.Centre[a]} - n[a];
  }
}

// Dist_PN of uskFaceVectors (centre(P) - centre(N) with the periodic shifts), inline on a face
// that no shift moves.
[[gnu::always_inline]] inline UskVec3 distPN(const UskFaceKit& k, i32 face, const UskFaceXYZ& r,
                                             i32 P, i32 N) {
  UskVec3 d;
  if ((r.CycFlags & kShifts) != 0) {
    UskVec3 lin, delta;
    uskFaceVectors(k, face, lin, delta, d);
    return d;
  }
  const UskVec3& p = k.g->cells(P).Centre;
  const UskVec3& n = k.g->cells(N).Centre;
  for (std::size_t a = 0; a < 3; ++a) d[a] = p[a] - n[a];
  return d;
}

// The axis (0..2) of the conductivity of an oblique face: the normal's dominant component.
int dominantAxis(const UskVec3& n) {
  const float x = std::abs(n[0]), y = std::abs(n[1]), z = std::abs(n[2]);
  if (x > y && x > z) return 0;
  if (y > x && y > z) return 1;
  return 2;
}

}  // namespace

UskGradView uskGradView(const UskTable<double>& clgrad, i32 iphi) {
  if (!clgrad.allocated()) return {};
  return {clgrad.v.data() + clgrad.at(1, clgrad.lo, iphi), clgrad.lo};
}

namespace {

[[gnu::always_inline]] inline void diFluxZZ(const UskDiffKit& k, i32 face) {
  const UskGrid& g = *k.geom.g;
  const UskFaceXYZ& r = g.facexyz(face);
  const i32 P = g.posCell(face), N = g.negCell(face);
  const i32 axis = uskFaceAxis(r.flags);
  const bool anyDif = k.LDif[0] || k.LDif[1] || k.LDif[2];
  if (!(axis >= 1 ? k.LDif[static_cast<std::size_t>(axis - 1)] : anyDif)) {
    k.work.DDiff(face) = 0.0;
    k.work.DDiffAdd(face) = 0.0;
    return;
  }
  UskVec3d distPOS, distNEG;
  dist2XYZ(k.geom, face, r, P, N, distPOS, distNEG);
  double DeltP, DeltN;
  Vec PDP1 = distPOS, PDN1 = distNEG;
  int gamAxis = axis - 1;
  if (axis >= 1) {
    const std::size_t a = static_cast<std::size_t>(axis - 1);
    DeltP = distPOS[a];
    DeltN = distNEG[a];
    PDP1[a] = 0.0;
    PDN1[a] = 0.0;
  } else {
    const UskVec3 n = uskFaceNormal(g, face);
    DeltN = std::abs(dot(n, PDN1));
    DeltP = std::abs(dot(n, PDP1));
    for (std::size_t d = 0; d < 3; ++d) {
      PDN1[d] -= DeltN * n[d];
      PDP1[d] -= DeltP * n[d];
    }
    gamAxis = dominantAxis(n);
  }
  if (k.poorSuppress && (r.CycFlags & kUskCycPoor) != 0) PDP1 = PDN1 = Vec{};
  const UskView<const float>& gam = k.aniso ? k.gamS[static_cast<std::size_t>(gamAxis)] : k.gam;
  const float fr = k.porous ? acFaceFraction(k.PhaseMode, k.porous(P), k.porous(N)) : 1.0f;
  const double A = double{r.Area} * fr;
  const double AlfaPos = gam(P) / DeltP, AlfaNeg = gam(N) / DeltN;
  double DDiff;
  if (k.contRes) {
    DDiff = A / (1.0 / AlfaPos + 1.0 / AlfaNeg + k.contRes(face) + 1e-20);
  } else {
    DDiff = AlfaPos * AlfaNeg / (AlfaPos + AlfaNeg + 1e-20) * A;
  }
  k.work.DDiff(face) = DDiff;
  k.work.DDiffAdd(face) = DDiff * (dotGrad(k.grad, N, PDN1) + dotGrad(k.grad, P, PDP1));
}

}  // namespace

void usDiFluxZZ(const UskDiffKit& k, i32 face) {
  diFluxZZ(k, face);
}

void uskAddDiffFluxes(const UskGridService& s, const UskDiffKit& k) {
  uskForEachPhaseFace(s, '*', [&](i32 face) { diFluxZZ(k, face); });
}

bool uskFaceTakesDiffusion(const UskFluxKit& k, const UskFaceXYZ& r) {
  const i32 axis = uskFaceAxis(r.flags);
  if (axis >= 1 && k.LDif[static_cast<std::size_t>(axis - 1)]) return true;
  if ((r.flags & kUskFaceContact) != 0 && k.PhaseMode == 0) return true;
  if ((r.flags & (kUskFaceDiffA | kUskFaceDiffB)) != 0) return true;
  return (r.CycFlags & (kUskCycPairA | kUskCycPairB)) != 0;
}

namespace {

[[gnu::always_inline]] inline void addFluxZZ(const UskFluxKit& k, const UskSystem& sys, i32 face,
                                             double& term) {
  const UskGrid& g = *k.geom.g;
  const UskFaceXYZ& r = g.facexyz(face);
  const i32 P = g.posCell(face), N = g.negCell(face);
  const double F = k.LConv ? k.work.DConv(face) : 0.0;
  const bool dif = uskFaceTakesDiffusion(k, r);
  const double D = dif ? k.work.DDiff(face) : 0.0;
  const double Dadd = dif ? k.work.DDiffAdd(face) : 0.0;
  const double phiP = k.phi(P), phiN = k.phi(N);
  const bool limited = k.scheme != FVES_UPWIND && k.scheme != FVES_POWER;
  AcFaceData d;
  d.delta = phiP - phiN;
  d.dist = 1.0;
  if (limited) {
    const Vec dv = widen(distPN(k.geom, face, r, P, N));
    d.gA = dotGrad(k.grad, N, dv);
    d.gB = dotGrad(k.grad, P, dv);
  }
  d.w = 1.0 - double{r.Weight};
  d.qPos = r.Weight;
  d.qNeg = 1.0 - double{r.Weight};
  const AcFaceCoefs c = acFaceRule(k.scheme, k.IsUPCoefFVE, k.beta, F, D, d);
  double C = c.factor * Dadd + c.J;

  sys.Apos(face) = c.aB;
  sys.Aneg(face) = c.aA;
  if (k.AposPISO) {
    k.AposPISO(face) = c.aB;
    k.AnegPISO(face) = c.aA;
  }
  const double H = c.rB * (phiN - phiP);
  if (k.omega && g.cells(P).level == k.MaxLevel && g.cells(N).level == k.MaxLevel &&
      std::abs(C) > double{1.2f} * std::abs(H))
    C = 0.0;
  const double toP = H + C;
  sys.Ap(P) += c.aB;
  sys.Rp(P) += toP;
  if (k.coflux) k.coflux(face) = static_cast<float>(phiP * F + toP);
  const double toN = c.rA * (phiP - phiN) - C;
  sys.Ap(N) += c.aA;
  sys.Rp(N) += toN;
  term += std::abs(toP) + std::abs(toN);

  const i32 axis = uskFaceAxis(r.flags);
  if (!limited || k.scheme == FVES_SUPERMAK || axis == 0) return;
  const UskLimiterRecord& rec = k.records[static_cast<std::size_t>(axis - 1)];
  if (rec.R) rec.R(P) = static_cast<float>(c.ratio);
  if (rec.PSI) rec.PSI(P) = static_cast<float>(c.psi);
  if (rec.PHINORM) rec.PHINORM(P) = static_cast<float>(c.ratio / (1.0 + c.ratio));
  if (rec.RZONE) rec.RZONE(P) = static_cast<float>(c.ratio);
}

}  // namespace

void usAddFluxZZ(const UskFluxKit& k, const UskSystem& sys, i32 face, double& term) {
  addFluxZZ(k, sys, face, term);
}

void uskAddFaceCoefs(const UskGridService& s, const UskFluxKit& k, const UskSystem& sys) {
  if (!k.LConv && !k.LDif[0] && !k.LDif[1] && !k.LDif[2]) return;
  double term = sys.res->CurRefTotRes;
  uskForEachPhaseFace(s, '*', [&](i32 face) { addFluxZZ(k, sys, face, term); });
  sys.res->CurRefTotRes = term;
}

void uskAddConvFluxes(const UskGridService& s, UskView<const double> fcMflow,
                      const UskFaceWork& w) {
  uskForEachPhaseFace(s, '*', [&](i32 face) { w.DConv(face) = fcMflow(face); });
}

void uskFaceConvTG(const UskTGFaceKit& k, i32 face) {
  const UskGrid& g = *k.g;
  const i32 P = g.posCell(face), N = g.negCell(face);
  const double dT = k.TG(P) - k.TG(N);
  double cp = k.CpG(P);
  if (k.HHG && k.hasEnthalpy(g.usmatf(P), 1) && std::abs(dT) >= k.DELTMIN)
    cp = (double{k.HHG(P)} - k.HHG(N)) / dT;
  k.work.DConv(face) = cp * k.mflow(face);
}

void uskFaceConvTGConc(const UskTGFaceKit& k, const UskSystem& sys, i32 face, double& term) {
  const UskGrid& g = *k.g;
  const i32 P = g.posCell(face), N = g.negCell(face);
  const double dT = k.TG(P) - k.TG(N);
  const i32 mat = g.usmatf(P);
  const bool secant = k.HHG && std::abs(dT) >= k.DELTMIN;
  double S = 0, Pos = 0, Neg = 0;
  for (i32 j = 1; j <= k.nConc; ++j) {
    const std::size_t u = static_cast<std::size_t>(j - 1);
    double cp = k.CoCP[u](P);
    if (secant && k.hasEnthalpy(mat, j)) cp = (double{k.CoHH[u](P)} - k.CoHH[u](N)) / dT;
    const double F = k.CoFlux[u](face);
    S += F * cp;
    Pos += std::max(F, 0.0) * cp;
    Neg += std::max(-F, 0.0) * cp;
  }
  const double D = k.dif ? k.work.DDiff(face) : 0.0;
  const double Dadd = k.dif ? k.work.DDiffAdd(face) : 0.0;
  const double r = acSchemeCoefs(k.scheme, S, D).r;
  const double Ap = Pos + D * r, An = Neg + D * r;
  sys.Apos(face) = k.IsUPCoefFVE ? Pos + D : Ap;
  sys.Aneg(face) = k.IsUPCoefFVE ? Neg + D : An;
  sys.Ap(P) += sys.Apos(face);
  sys.Ap(N) += sys.Aneg(face);
  const double toP = (k.TG(N) - k.TG(P)) * Ap + Dadd * r;
  const double toN = (k.TG(P) - k.TG(N)) * An - Dadd * r;
  sys.Rp(P) += toP;
  sys.Rp(N) += toN;
  term += std::abs(toP) + std::abs(toN);
}

void uskAddConvFluxesTG(const UskGridService& s, const UskTGFaceKit& k) {
  uskForEachPhaseFace(s, '*', [&](i32 face) { uskFaceConvTG(k, face); });
}

void uskAddConvFluxesTGConc(const UskGridService& s, const UskTGFaceKit& k, const UskSystem& sys) {
  double term = sys.res->CurRefTotRes;
  uskForEachPhaseFace(s, '*', [&](i32 face) { uskFaceConvTGConc(k, sys, face, term); });
  sys.res->CurRefTotRes = term;
}

}  // namespace hc
