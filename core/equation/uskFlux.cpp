/*
 * Turns face fluxes and conductances into the matrix coefficients and residual of the variable
 * being solved. Either separate passes fill DConv, DDiff and DDiffAdd for uskAddFaceCoefs to read,
 * or uskAddFaceTerms does the work in one visit per face; both end in faceCoefs. Temperature with
 * species has its own rule in uskFaceConvTGConc. A face assigns its own Apos and Aneg but adds to
 * Ap and Rp of its two cells and to CurRefTotRes, so those sums must be initialised before the
 * first pass.
 */
#include "core/equation/uskFlux.h"

#include <cmath>
#include <type_traits>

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

// What the face steps read of inner face f: its record, its axis, its POS and NEG cells and
// theirs.
struct FaceAt {
  i32 f;
  const UskFaceXYZ& r;
  // axis is 1 to 3 on a face normal to a coordinate axis and 0 on an oblique one, so arrays by
  // axis are read at axis - 1.
  i32 axis, P, N;
  const UskCell &cP, &cN;
};

[[gnu::always_inline]] inline FaceAt faceAt(const UskGrid& g, i32 f) {
  const i32 P = g.posCell(f), N = g.negCell(f);
  const UskFaceXYZ& r = g.facexyz(f);
  return {f, r, uskFaceAxis(r.flags), P, N, g.cells(P), g.cells(N)};
}

// The CycFlags bits that move a cell centre across a periodic boundary.
constexpr std::uint16_t kShifts =
    kUskCycAxis[0] | kUskCycAxis[1] | kUskCycAxis[2] | kUskCycPIG | kUskCycPairA | kUskCycPairB;

// uskDist2XYZ in double precision, inline on a face that no periodic shift moves.
[[gnu::always_inline]] inline void dist2XYZ(const UskFaceKit& k, const FaceAt& x, UskVec3d& dP,
                                            UskVec3d& dN) {
  if ((x.r.CycFlags & kShifts) != 0) {
    uskDist2XYZ(k, x.f, dP, dN);
    return;
  }
  const UskVec3 &p = x.cP.Centre, &n = x.cN.Centre;
  // Both distances point from NEG to POS: centres at 3 and 1.5 with the face at 2 give dP = 1 and
  // dN = 0.5. conductance relies on these signs, as it takes the axis component without an
  // absolute value.
  for (std::size_t a = 0; a < 3; ++a) {
    dP[a] = double{p[a]} - x.r.Centre[a];
    dN[a] = double{x.r.Centre[a]} - n[a];
  }
}

// Dist_PN of uskFaceVectors (centre(P) - centre(N) with the periodic shifts), inline on a face
// that no shift moves.
[[gnu::always_inline]] inline UskVec3 distPN(const UskFaceKit& k, const FaceAt& x) {
  UskVec3 d;
  if ((x.r.CycFlags & kShifts) != 0) {
    UskVec3 lin, delta;
    uskFaceVectors(k, x.f, lin, delta, d);
    return d;
  }
  const UskVec3 &p = x.cP.Centre, &n = x.cN.Centre;
  for (std::size_t a = 0; a < 3; ++a) d[a] = p[a] - n[a];
  return d;
}

// The axis (0..2) of the conductivity of an oblique face: the normal's dominant component.
int dominantAxis(const UskVec3& n) {
  // x or y is chosen only when strictly larger than both others; the remaining cases, ties
  // included, fall to z. The normal (0.6, 0.8, 0) gives 1.
  const float x = std::abs(n[0]), y = std::abs(n[1]), z = std::abs(n[2]);
  if (x > y && x > z) return 0;
  if (y > x && y > z) return 1;
  return 2;
}

}  // namespace

UskGradView uskGradView(const cf::Array<double, 3>& clgrad, i32 iphi) {
  if (!clgrad.allocated()) return {};
  return {clgrad.column(iphi).data(), clgrad.lo(1)};
}

UskView<const float> uskFluidPorous(const cf::Array<float, 2>& Porous) {
  // An empty view stands for a porosity of 1 everywhere, which lets conductance use a fraction of
  // 1 without reading cells. The answer holds for the present values, so it must be asked again
  // after Porous changes.
  if (!Porous.allocated()) return {};
  for (const float v : Porous.span())
    if (v != 1.0f) return uskView(Porous);
  return {};
}

namespace {

// DDiff and DDiff_ADD of a face.
struct Conductance {
  double D = 0, Dadd = 0;
};

// Plain: the kit has no anisotropy and no contact resistance.
template <bool Plain = false>
[[gnu::always_inline]] inline Conductance conductance(const UskDiffKit& k, const FaceAt& x) {
  const UskFaceXYZ& r = x.r;
  const i32 P = x.P, N = x.N;
  const i32 axis = x.axis;
  // An oblique face lies across no single axis, so it conducts as soon as one of the three does.
  const bool anyDif = k.LDif[0] || k.LDif[1] || k.LDif[2];
  if (!(axis >= 1 ? k.LDif[static_cast<std::size_t>(axis - 1)] : anyDif)) return {};
  UskVec3d distPOS, distNEG;
  dist2XYZ(k.geom, x, distPOS, distNEG);
  double DeltP, DeltN;
  // These start as the full distances and lose their part normal to the face below; what remains
  // is the sideways offset of each centre from the normal through the face centre.
  Vec PDP1 = distPOS, PDN1 = distNEG;
  int gamAxis = axis - 1;
  if (axis >= 1) {
    const std::size_t a = static_cast<std::size_t>(axis - 1);
    DeltP = distPOS[a];
    DeltN = distNEG[a];
    PDP1[a] = 0.0;
    PDN1[a] = 0.0;
  } else {
    const UskVec3 n = uskFaceNormal(*k.geom.g, x.f);
    // The normal parts are magnitudes, so subtracting them along n leaves the sideways offset when
    // n points from NEG to POS.
    DeltN = std::abs(dot(n, PDN1));
    DeltP = std::abs(dot(n, PDP1));
    for (std::size_t d = 0; d < 3; ++d) {
      PDN1[d] -= DeltN * n[d];
      PDP1[d] -= DeltP * n[d];
    }
    gamAxis = dominantAxis(n);
  }
  // Clearing the offsets makes Dadd 0 and leaves D, so such a face keeps only its two-point flux.
  if (k.poorSuppress && (r.CycFlags & kUskCycPoor) != 0) PDP1 = PDN1 = Vec{};
  const UskView<const float>& gam =
      !Plain && k.aniso ? k.gamS[static_cast<std::size_t>(gamAxis)] : k.gam;
  const float fr = k.porous ? acFaceFraction(k.PhaseMode, k.porous(P), k.porous(N)) : 1.0f;
  const double A = double{r.Area} * fr;
  // The two sides act in series: 4 and 1 give 4·1/5 = 0.8 per unit area. With a contact resistance
  // of 0.75 the resistances add up, 1/(0.25 + 1 + 0.75) = 0.5.
  const double AlfaPos = gam(P) / DeltP, AlfaNeg = gam(N) / DeltN;
  Conductance c;
  if (!Plain && k.contRes) {
    c.D = A / (1.0 / AlfaPos + 1.0 / AlfaNeg + k.contRes(x.f) + 1e-20);
  } else {
    // No division by one side alone, so two zero conductivities give 0/1e-20 = 0.
    c.D = AlfaPos * AlfaNeg / (AlfaPos + AlfaNeg + 1e-20) * A;
  }
  // The gradients carry each cell value sideways onto the normal, φN + grad(N)·PDN1 and φP −
  // grad(P)·PDP1. Dadd is D times what this adds to φN − φP, so a positive value is a gain of P.
  c.Dadd = c.D * (dotGrad(k.grad, N, PDN1) + dotGrad(k.grad, P, PDP1));
  return c;
}

[[gnu::always_inline]] inline void diFluxZZ(const UskDiffKit& k, i32 face) {
  const Conductance c = conductance(k, faceAt(*k.geom.g, face));
  // Stored even when both are 0, so no earlier conductance stays behind in the work arrays.
  k.work.DDiff(face) = c.D;
  k.work.DDiffAdd(face) = c.Dadd;
}

}  // namespace

UskConductance uskFaceConductance(const UskDiffKit& k, i32 face) {
  const Conductance c = conductance(k, faceAt(*k.geom.g, face));
  return {c.D, c.Dadd};
}

void usDiFluxZZ(const UskDiffKit& k, i32 face) {
  diFluxZZ(k, face);
}

void uskAddDiffFluxes(const UskGridService& s, const UskDiffKit& k) {
  // Has to run before uskAddFaceCoefs, which reads the stored values.
  uskForEachPhaseFace(s, '*', [&](i32 face) { diFluxZZ(k, face); });
}

namespace {

// uskFaceTakesDiffusion of face r of the axis.
[[gnu::always_inline]] inline bool takesDiffusion(const UskFluxKit& k, const UskFaceXYZ& r,
                                                  i32 axis) {
  // An oblique face has axis 0 and passes only by one of the flags below, so its conductance may
  // be formed and still not used.
  if (axis >= 1 && k.LDif[static_cast<std::size_t>(axis - 1)]) return true;
  if ((r.flags & kUskFaceContact) != 0 && k.PhaseMode == AcPhaseMode::All) return true;
  if ((r.flags & (kUskFaceDiffA | kUskFaceDiffB)) != 0) return true;
  return (r.CycFlags & (kUskCycPairA | kUskCycPairB)) != 0;
}

}  // namespace

bool uskFaceTakesDiffusion(const UskFluxKit& k, const UskFaceXYZ& r) {
  return takesDiffusion(k, r, uskFaceAxis(r.flags));
}

namespace {

// Calls f with the scheme code as a constant: each of the nine codes, 0 for any other (which
// then reads the code of the kit).
template <class F>
void withScheme(std::int32_t code, F&& f) {
  using std::integral_constant;
  // The switch runs once per pass, and inside f the code is a compile-time constant. A code
  // without a case still reaches acFaceRule through the default, read from the kit for each face.
  switch (code) {
    case FVES_UPWIND:
      return f(integral_constant<std::int32_t, FVES_UPWIND>{});
    case FVES_POWER:
      return f(integral_constant<std::int32_t, FVES_POWER>{});
    case FVES_QUICK:
      return f(integral_constant<std::int32_t, FVES_QUICK>{});
    case FVES_SUPERBEE:
      return f(integral_constant<std::int32_t, FVES_SUPERBEE>{});
    case FVES_MUSCL:
      return f(integral_constant<std::int32_t, FVES_MUSCL>{});
    case FVES_GAMMA:
      return f(integral_constant<std::int32_t, FVES_GAMMA>{});
    case FVES_SUPERMAK:
      return f(integral_constant<std::int32_t, FVES_SUPERMAK>{});
    case FVES_BoundCD:
      return f(integral_constant<std::int32_t, FVES_BoundCD>{});
    case FVES_TrueCD:
      return f(integral_constant<std::int32_t, FVES_TrueCD>{});
    default:
      return f(integral_constant<std::int32_t, 0>{});
  }
}

// The coefficients and right-hand-side parts of a face with flux F and, when it carries
// diffusion, the conductance D and the cross term Dadd; Scheme is the scheme code (0: the
// kit's); Records false: the kit has no limiter record.
// Plain: the kit has no PISO copies, no species fluxes and no OMTUR drop.
template <std::int32_t Scheme, bool Records = true, bool Plain = false>
[[gnu::always_inline]] inline void faceCoefs(const UskFluxKit& k, const UskSystem& sys,
                                             const FaceAt& x, double F, double D, double Dadd,
                                             double& term) {
  const UskFaceXYZ& r = x.r;
  const i32 face = x.f, P = x.P, N = x.N;
  const std::int32_t code = Scheme != 0 ? Scheme : k.scheme;
  const double phiP = k.phi(P), phiN = k.phi(N);
  const bool limited = code != FVES_UPWIND && code != FVES_POWER;
  AcFaceData d;
  d.delta = phiP - phiN;
  // With dist = 1 and the gradients projected on the vector from N to P, gA and gB are differences
  // of φ over the same stretch as delta and compare with it directly.
  d.dist = 1.0;
  if (limited) {
    const Vec dv = widen(distPN(k.geom, x));
    d.gA = dotGrad(k.grad, N, dv);
    d.gB = dotGrad(k.grad, P, dv);
  }
  d.w = 1.0 - double{r.Weight};
  d.qPos = r.Weight;
  d.qNeg = 1.0 - double{r.Weight};
  const AcFaceCoefs c = acFaceRule(code, k.IsUPCoefFVE, k.beta, F, D, d);
  // C gathers the cross diffusion and the scheme's J. It stays explicit: it enters Rp but no
  // coefficient.
  double C = c.factor * Dadd + c.J;

  // aB couples the row of P to N, and aA the row of N to P.
  sys.Apos(face) = c.aB;
  sys.Aneg(face) = c.aA;
  if (!Plain && k.AposPISO) {
    k.AposPISO(face) = c.aB;
    k.AnegPISO(face) = c.aA;
  }
  // The residual is built with rB and rA, the matrix with aB and aA. As δφ vanishes with Rp, the
  // matrix coefficients affect the path of the iteration, while rB, rA and C fix the converged
  // field.
  const double H = c.rB * (phiN - phiP);
  // Between two cells of MaxLevel a dominant C is dropped: with H = 10, C = 11 stays and C = 13
  // becomes 0. This has to precede toP, so that both cells lose the same C.
  if (!Plain && k.omega && x.cP.level == k.MaxLevel && x.cN.level == k.MaxLevel &&
      std::abs(C) > double{1.2f} * std::abs(H))
    C = 0.0;
  const double toP = H + C;
  sys.Ap(P) += c.aB;
  sys.Rp(P) += toP;
  // toP is written with φN − φP and so lacks φP·F; adding it gives the full flux into P. With F =
  // rB = 2, φN = 5, φP = 3 and C = 0 this is 6 + 4 = 10 = 2·5.
  if (!Plain && k.coflux) k.coflux(face) = static_cast<float>(phiP * F + toP);
  // C has the opposite sign here, so what the correction gives to P it takes from N.
  const double toN = c.rA * (phiP - phiN) - C;
  sys.Ap(N) += c.aA;
  sys.Rp(N) += toN;
  term += std::abs(toP) + std::abs(toN);

  const i32 axis = x.axis;
  // The records are kept per axis under the POS cell, so an oblique face has no place for one.
  if (!Records || !limited || code == FVES_SUPERMAK || axis == 0) return;
  const UskLimiterRecord& rec = k.records[static_cast<std::size_t>(axis - 1)];
  if (rec.R) rec.R(P) = static_cast<float>(c.ratio);
  if (rec.PSI) rec.PSI(P) = static_cast<float>(c.psi);
  // A ratio of 3 is stored as 0.75.
  if (rec.PHINORM) rec.PHINORM(P) = static_cast<float>(c.ratio / (1.0 + c.ratio));
  if (rec.RZONE) rec.RZONE(P) = static_cast<float>(c.ratio);
}

// usAddFluxZZ: the flux and the conductances from the work values.
template <std::int32_t Scheme>
[[gnu::always_inline]] inline void addFluxZZ(const UskFluxKit& k, const UskSystem& sys, i32 face,
                                             double& term) {
  const FaceAt x = faceAt(*k.geom.g, face);
  // The work values must come from an earlier pass. Without LConv, DConv is not read at all, so
  // whatever it holds does no harm.
  const double F = k.LConv ? k.work.DConv(face) : 0.0;
  const bool dif = takesDiffusion(k, x.r, x.axis);
  const double D = dif ? k.work.DDiff(face) : 0.0;
  const double Dadd = dif ? k.work.DDiffAdd(face) : 0.0;
  faceCoefs<Scheme>(k, sys, x, F, D, Dadd, term);
}

// Declared ahead because faceTerms calls it before its definition with the TG routines below.
double faceConvTG(const UskTGFaceKit& k, i32 P, i32 N, i32 face);

}  // namespace

void usAddFluxZZ(const UskFluxKit& k, const UskSystem& sys, i32 face, double& term) {
  withScheme(k.scheme, [&](auto code) { addFluxZZ<decltype(code)::value>(k, sys, face, term); });
}

void uskAddFaceCoefs(const UskGridService& s, const UskFluxKit& k, const UskSystem& sys) {
  // On this return no face is assigned, so Apos and Aneg keep what they held and must have been
  // zeroed beforehand.
  if (!k.LConv && !k.LDif[0] && !k.LDif[1] && !k.LDif[2]) return;
  double term = sys.res->CurRefTotRes;
  withScheme(k.scheme, [&](auto code) {
    uskForEachPhaseFace(s, '*',
                        [&](i32 face) { addFluxZZ<decltype(code)::value>(k, sys, face, term); });
  });
  sys.res->CurRefTotRes = term;
}

namespace {

// The pass of uskAddFaceTerms with the scheme fixed. The kits come by value: the loop reads its
// settings and views from its own copies, which no store into the arrays can change.
// Plain: the convective flux from fcMflow, the conductances formed, and the plain kits of
// conductance and faceCoefs.
template <std::int32_t Scheme, bool Records, bool Plain>
[[gnu::flatten]] double faceTerms(const UskGridService& s, const UskFaceTermsKit k,
                                  const UskSystem sys, double term) {
  const UskGrid& g = s.grid;
  const UskFluxKit& x = k.flux;
  const UskFaceWork& w = x.work;
  const UskFaceXYZ* faces = g.facexyz.data();  // face f at f - 1
  const UskCell* cells = g.cells.data();       // cell c at c - IpCVF
  const i32 lo = g.IpCVF;
  uskForEachPhaseFace(s, '*', [&](i32 f) {
    const UskFaceXYZ& r = faces[f - 1];
    const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
    const FaceAt a{f, r, uskFaceAxis(r.flags), P, N, cells[P - lo], cells[N - lo]};
    double F = 0.0;
    if (Plain || x.LConv) {
      F = !Plain && k.tg != nullptr ? faceConvTG(*k.tg, P, N, f) : k.mflow(f);
      // Kept for readers of the work array; the equation itself uses the local F.
      w.DConv(f) = F;
    }
    Conductance c;
    if (!Plain && k.conductances == UskFaceDiff::Work) {
      c = {w.DDiff(f), w.DDiffAdd(f)};
    } else {
      // With neither Work nor Form c stays 0, and the stores below clear the conductances of the
      // face.
      if (Plain || k.conductances == UskFaceDiff::Form) c = conductance<Plain>(k.diff, a);
      w.DDiff(f) = c.D;
      w.DDiffAdd(f) = c.Dadd;
    }
    // The work arrays keep the formed conductance even where the equation takes 0.
    const bool dif = takesDiffusion(x, r, a.axis);
    faceCoefs<Scheme, Records, Plain>(x, sys, a, F, dif ? c.D : 0.0, dif ? c.Dadd : 0.0, term);
  });
  return term;
}

}  // namespace

void uskAddFaceTerms(const UskGridService& s, const UskFaceTermsKit& k, const UskSystem& sys) {
  const UskFluxKit& x = k.flux;
  if (!x.LConv && !x.LDif[0] && !x.LDif[1] && !x.LDif[2]) return;
  bool records = false;
  for (const UskLimiterRecord& r : x.records)
    records = records || r.R || r.PSI || r.PHINORM || r.RZONE;
  const UskDiffKit& d = k.diff;
  // Each condition answers to a test that the plain loop leaves out. A new kit option skipped
  // under Plain has to be added here too, or it would be ignored without notice. porous and
  // poorSuppress are not listed because the plain loop still honours them.
  const bool plain = !records && x.LConv && k.tg == nullptr &&
                     k.conductances == UskFaceDiff::Form && !d.aniso && !d.contRes && !x.AposPISO &&
                     !x.coflux && !x.omega;
  withScheme(x.scheme, [&](auto code) {
    double& term = sys.res->CurRefTotRes;
    if (plain)
      term = faceTerms<decltype(code)::value, false, true>(s, k, sys, term);
    else if (records)
      term = faceTerms<decltype(code)::value, true, false>(s, k, sys, term);
    else
      term = faceTerms<decltype(code)::value, false, false>(s, k, sys, term);
  });
}

void uskAddConvFluxes(const UskGridService& s, UskView<const double> fcMflow,
                      const UskFaceWork& w) {
  uskForEachPhaseFace(s, '*', [&](i32 face) { w.DConv(face) = fcMflow(face); });
}

namespace {

// DConv of the TG face with POS cell P and NEG cell N.
double faceConvTG(const UskTGFaceKit& k, i32 P, i32 N, i32 face) {
  const double dT = k.TG(P) - k.TG(N);
  double cp = k.CpG(P);
  // The secant cp makes cp·dT the enthalpy difference: h of 5000 and 3000 with dT = 2 gives 1000.
  // Below DELTMIN the quotient would be ill-conditioned, so CpG of the POS cell is used, whatever
  // the flow direction.
  if (k.HHG && k.hasEnthalpy(k.g->usmatf(P), 1) && std::abs(dT) >= k.DELTMIN)
    cp = (double{k.HHG(P)} - k.HHG(N)) / dT;
  return cp * k.mflow(face);
}

}  // namespace

void uskFaceConvTG(const UskTGFaceKit& k, i32 face) {
  const UskGrid& g = *k.g;
  k.work.DConv(face) = faceConvTG(k, g.posCell(face), g.negCell(face), face);
}

void uskFaceConvTGConc(const UskTGFaceKit& k, const UskSystem& sys, i32 face, double& term) {
  const UskGrid& g = *k.g;
  const i32 P = g.posCell(face), N = g.negCell(face);
  const double dT = k.TG(P) - k.TG(N);
  const i32 mat = g.usmatf(P);
  const bool secant = k.HHG && std::abs(dT) >= k.DELTMIN;
  // The two directions are summed apart because species may cross the face in opposite ways. F = 2
  // with cp = 1000 and F = −1 with cp = 2000 give S = 0, yet Pos = Neg = 2000.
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
  // The scheme sees only the net S and D; its r scales the diffusion and the cross term, not Pos
  // and Neg.
  const double r = acSchemeCoefs(k.scheme, S, D).r;
  const double Ap = Pos + D * r, An = Neg + D * r;
  // With IsUPCoefFVE the matrix takes the full D while the residual below keeps D·r, so the option
  // alters the corrections but not the equation they converge to.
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
  // Fills DConv only; uskAddFaceCoefs has to follow to bring it into the system.
  uskForEachPhaseFace(s, '*', [&](i32 face) { uskFaceConvTG(k, face); });
}

void uskAddConvFluxesTGConc(const UskGridService& s, const UskTGFaceKit& k, const UskSystem& sys) {
  double term = sys.res->CurRefTotRes;
  // Each call adds convection and diffusion together, so a later uskAddFaceCoefs would count the
  // faces twice. With k.dif the conductances must already be in the work arrays.
  uskForEachPhaseFace(s, '*', [&](i32 face) { uskFaceConvTGConc(k, sys, face, term); });
  sys.res->CurRefTotRes = term;
}

}  // namespace hc
