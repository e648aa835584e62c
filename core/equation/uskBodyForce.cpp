#include "core/equation/uskBodyForce.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "casefile/gridobj.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acModels.h"
#include "core/case/acScheme.h"
#include "core/equation/uskMomSrc.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskGeom.h"
#include "core/grid/uskIter.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr std::array<const char*, 3> kForcePlusVars{"force_plus_x", "force_plus_y", "force_plus_z"};
// Gravity components and the surface-tension constant below this are none.
constexpr float kNoForce = 1e-10f;

bool spedatLog(const HcContext& c, std::string_view name, bool absent) {
  bool v = false;
  return acGetLSpeDat(c.cas.SpeDat, c.tools.os, name, v) ? v : absent;
}

// The sums of a cell in clForceBAL and where each set starts among them.
constexpr std::ptrdiff_t kBalSums = 6;
constexpr std::size_t kPlus = 0, kMinus = 3;

// What the balancing reads and writes, looked up once for a pass.
struct BodyKit {
  const UskGrid* g = nullptr;
  UskFaceKit geom;
  UskView<const float> por;  // null: every cell open
  std::array<UskView<double>, 3> Fp, Fm;
  // The sums of the balanced directions, the six of a cell side by side: those of F⁺ (set
  // kPlus) then those of F⁻·u (kMinus), so that one walk over the faces forms both.
  double* sums = nullptr;
  double& acc(std::size_t set, std::size_t d, i32 c) const {
    return sums[kBalSums * static_cast<std::ptrdiff_t>(c) + set + d];
  }
  std::array<UskView<const double>, 3> U;
  std::array<bool, 3> balanced{};
  UskView<double> FpFace, FmFace;
  // The model whose force is taken at the faces in place of the interpolated F⁺ (the free
  // surface's, IsBodyForceVOF_byFACE); null: none.
  AcFaceForce* faceForce = nullptr;
  // F⁺ and F⁻ are still the collected sums, read per unit volume (the joint walk with every
  // direction balanced writes each of them once, at the end).
  bool collected = false;
  double porAt(i32 k) const { return por ? double{por(k)} : 1.0; }
  double fluidVolume(i32 k) const { return porAt(k) * g->cells(k).Volume; }
};

BodyKit bodyKit(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  const AcPhiIndex& x = c.cas.PhiIdx;
  BodyKit k;
  k.g = &c.ugrid.grid;
  k.geom = uskFaceKit(c);
  k.por = uskView(std::as_const(c.marr.u.Porous));
  const std::array<i32, 3> NF{k.g->NFX, k.g->NFY, k.g->NFZ};
  for (std::size_t d = 0; d < 3; ++d) {
    k.Fp[d] = uskView(w.clForcePLUS[d]);
    k.Fm[d] = uskView(w.clForceMINUS[d]);
    const i32 iu = x.UG(static_cast<Axis>(d));
    if (iu != 0) k.U[d] = uskView(std::as_const(c.fields.usF8), iu);
    k.balanced[d] = k.Fp[d] && k.Fm[d] && NF[d] > 1;
  }
  if (w.clForceBAL.allocated())
    k.sums = w.clForceBAL.data() - kBalSums * static_cast<std::ptrdiff_t>(w.clForceBAL.lo(1));
  k.FpFace = uskView(w.fcForcePLUS_FACE);
  k.FmFace = uskView(w.fcForceMINUS_FACE);
  const UskBodyForceState& b = c.ubody;
  if (b.IsBodyForceVOF && b.IsBodyForceVOF_byFACE) {
    k.faceForce = acFaceForceFor(c.models);
    // The free surface's model gives the face force (uskVOFFaceForce).
    if (k.faceForce == nullptr) acStopNotAvailable(c, "uskVOFFaceForce", "");
  }
  return k;
}

using Vec = std::array<double, 3>;

double dot(const Vec& a, const UskVec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The values at cell c of the three views (absent directions 0): F⁺, F⁻, the velocity (Full:
// every view present).
template <bool Full = false, class T>
[[gnu::always_inline]] inline Vec at(const std::array<UskView<T>, 3>& a, i32 c) {
  Vec v{};
  for (std::size_t d = 0; d < 3; ++d)
    if (Full || a[d]) v[d] = a[d](c);
  return v;
}
template <bool Full = false>
[[gnu::always_inline]] inline Vec plusAt(const BodyKit& k, i32 c) {
  return at<Full>(k.Fp, c);
}
template <bool Full = false>
[[gnu::always_inline]] inline Vec velAt(const BodyKit& k, i32 c) {
  return at<Full>(k.U, c);
}
template <bool Full = false>
[[gnu::always_inline]] inline Vec minusAt(const BodyKit& k, i32 c) {
  return at<Full>(k.Fm, c);
}
// The products F⁻_d·u_d.
Vec times(const Vec& m, const Vec& u) {
  return {m[0] * u[0], m[1] * u[1], m[2] * u[2]};
}
[[gnu::always_inline]] inline Vec minusUAt(const BodyKit& k, i32 c) {
  return times(minusAt(k, c), velAt(k, c));
}

// Every direction balanced and with its velocity, as in most three-dimensional flows: the
// cell passes need no test of a view.
bool fullKit(const BodyKit& k) {
  for (std::size_t d = 0; d < 3; ++d)
    if (!k.balanced[d] || !k.U[d]) return false;
  return true;
}

// The cell pass before the face walks: with `divide` the collected forces divided by the
// fluid volume Por·V (and stored so unless k.collected); the cell's sums cleared; with mix,
// the values the faces mix rounded to single precision (element cell − IpCVF).
template <bool Full>
void prepareCell(const BodyKit& k, i32 c, bool divide, UskBodyCellMix* mix) {
  Vec fp = plusAt<Full>(k, c), fm = minusAt<Full>(k, c);
  if (divide) {
    const double V = k.fluidVolume(c);
    for (std::size_t d = 0; d < 3; ++d) {
      fp[d] /= V;
      fm[d] /= V;
      if (k.collected) continue;
      if (Full || k.Fp[d]) k.Fp[d](c) = fp[d];
      if (Full || k.Fm[d]) k.Fm[d](c) = fm[d];
    }
  }
  std::fill_n(&k.acc(0, 0, c), kBalSums, 0.0);
  if (mix == nullptr) return;
  UskBodyCellMix& m = mix[c - k.g->IpCVF];
  const Vec u = velAt<Full>(k, c);
  for (const auto& [at, v] :
       {std::pair{kMixPlus, fp}, {kMixMinus, fm}, {kMixVel, u}, {kMixMinusU, times(fm, u)}})
    for (std::size_t d = 0; d < 3; ++d) m.values[at + d] = static_cast<float>(v[d]);
  m.centre = k.g->cells(c).Centre;
}

// The balanced forces of a cell from its sums: F⁺ = sum/V, F⁻ = sum/V/u where u is not about
// 0 and that ratio not negative (else the collected F⁻ stays, per unit volume); the user
// variables "force_plus_x/y/z" (numbers in user, 0 none) take F⁺.
template <bool Full>
void finishCell(const BodyKit& k, i32 C, const std::array<i32, 3>& user,
                cf::Array<float, 2>& usF4) {
  const double V = k.fluidVolume(C);
  for (std::size_t d = 0; d < 3; ++d) {
    if (Full || k.balanced[d]) k.Fp[d](C) = k.acc(kPlus, d, C) / V;
    if (user[d] != 0 && k.Fp[d]) usF4(C, user[d]) = static_cast<float>(k.Fp[d](C));
    if (!Full && (!k.balanced[d] || !k.U[d])) continue;
    const double u = k.U[d](C);
    const double r = std::abs(u) > 1e-10 ? k.acc(kMinus, d, C) / V / u : -1.0;
    if (r >= 0)
      k.Fm[d](C) = r;
    else if (k.collected)
      k.Fm[d](C) /= V;
  }
}

// The flow cells only take part in a flow face, a closing face or the result, so the entries
// of the other cells are never read.
[[gnu::flatten]] void prepareCells(const BodyKit& k, const UskListView& flow, bool divide,
                                   std::vector<UskBodyCellMix>* mix) {
  const UskGrid& g = *k.g;
  UskBodyCellMix* m = nullptr;
  if (mix != nullptr) {
    mix->resize(static_cast<std::size_t>(std::max(g.IpCVL - g.IpCVF + 1, 0)));
    m = mix->data();
  }
  if (fullKit(k))
    uskiter::forList(flow, g.IpCVF, g.IpCVL, [&](i32 c) { prepareCell<true>(k, c, divide, m); });
  else
    uskiter::forList(flow, g.IpCVF, g.IpCVL, [&](i32 c) { prepareCell<false>(k, c, divide, m); });
}
[[gnu::flatten]] void finishCells(const BodyKit& k, const UskListView& flow,
                                  const std::array<i32, 3>& user, cf::Array<float, 2>& usF4) {
  const UskGrid& g = *k.g;
  if (fullKit(k))
    uskiter::forList(flow, g.IpCVF, g.IpCVL, [&](i32 c) { finishCell<true>(k, c, user, usF4); });
  else
    uskiter::forList(flow, g.IpCVF, g.IpCVL, [&](i32 c) { finishCell<false>(k, c, user, usF4); });
}

// The face values of the faces outside the flow list, which no walk writes, are 0.
void clearOtherFaces(const UskGridService& s, cf::Array<double, 2>& a) {
  if (!a.allocated()) return;
  const std::span<double> v = a.span();
  const i32 lo = a.lo(0);
  i32 next = lo;                     // the first face not yet set
  const auto clearTo = [&](i32 f) {  // up to face f, which a walk writes
    if (f > next) std::fill(v.begin() + (next - lo), v.begin() + (f - lo), 0.0);
    next = f + 1;
  };
  const UskListView l = uskFaceList(s, kUskPhaseFlow);
  if (l.list == nullptr) {
    if (l.size() > 0) {
      clearTo(l.at(1));
      next = l.at(l.size()) + 1;
    }
  } else {
    for (i32 i = 1; i <= l.size(); ++i) clearTo(l.at(i));
  }
  clearTo(lo + static_cast<i32>(v.size()));
}

// w·a(N) + (1 − w)·b(P) in single precision, as the face values are formed (A: three values
// of double or single precision).
template <class A>
[[gnu::always_inline]] inline Vec faceMix(float w, const A& n, const A& p) {
  Vec f{};
  for (std::size_t d = 0; d < 3; ++d)
    f[d] = static_cast<float>(w * static_cast<float>(n[d]) + (1.0f - w) * static_cast<float>(p[d]));
  return f;
}

// The open area A·Por_f of inner face `face`.
[[gnu::always_inline]] inline double openArea(const BodyKit& k, const UskFaceXYZ& r, i32 P, i32 N) {
  return k.por ? double{r.Area} * acFaceFraction(AcPhaseMode::Flow, k.por(P), k.por(N)) : r.Area;
}

// The share of s·A·Por_f·n_d of each cell of inner face `face` in sums `set`: (1 − w) to NEG,
// w to POS.
[[gnu::always_inline]] inline void distribute(const BodyKit& k, std::size_t set, i32 face,
                                              double s) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const float w = r.Weight;
  const double Ap = openArea(k, r, P, N);
  for (std::size_t d = 0; d < 3; ++d) {
    if (!k.balanced[d]) continue;
    const double a = s * Ap * r.Normal[d];
    k.acc(set, d, N) += (1.0 - w) * a;
    k.acc(set, d, P) += w * a;
  }
}

// Two doubles and four floats that the compiler adds and multiplies lane by lane, each lane
// rounding as the scalar operation does.
using Double2 = double __attribute__((vector_size(16)));
using Float4 = float __attribute__((vector_size(16)));
template <class V, class T>
[[gnu::always_inline]] inline V load(const T* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V, class T>
[[gnu::always_inline]] inline void store(T* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// distribute of both sets at once, the six shares of a cell taken two at a time (the sums of a
// direction not balanced take theirs too but are never read).
[[gnu::always_inline]] inline void distributeBoth(const BodyKit& k, const UskFaceXYZ& r, i32 P,
                                                  i32 N, double sPlus, double sMinus) {
  const double w = r.Weight;
  const double Ap = openArea(k, r, P, N);
  const double a = sPlus * Ap, b = sMinus * Ap;
  const double nx = r.Normal[0], ny = r.Normal[1], nz = r.Normal[2];
  // The shares s·A·n_d of the sums 0..5: F⁺ of X, Y, Z, then F⁻·u of X, Y, Z.
  const std::array<Double2, 3> s{Double2{a, a} * Double2{nx, ny}, Double2{a, b} * Double2{nz, nx},
                                 Double2{b, b} * Double2{ny, nz}};
  double* const n = &k.acc(0, 0, N);
  double* const p = &k.acc(0, 0, P);
  const Double2 wN{1.0 - w, 1.0 - w}, wP{w, w};
  for (std::size_t j = 0; j < 3; ++j) {
    store(n + 2 * j, load<Double2>(n + 2 * j) + wN * s[j]);
    store(p + 2 * j, load<Double2>(p + 2 * j) + wP * s[j]);
  }
}

// Dist_PN of the face: the centre P of POS less that N of NEG, across a periodic boundary
// shifted.
[[gnu::always_inline]] inline UskVec3 distPN(const BodyKit& k, const UskFaceXYZ& r, i32 face,
                                             const UskVec3& P, const UskVec3& N) {
  if ((r.CycFlags & kUskCycShifts) == 0) return {P[0] - N[0], P[1] - N[1], P[2] - N[2]};
  UskVec3 lin{}, delta{}, d{};
  uskFaceVectors(k.geom, face, lin, delta, d);
  return d;
}
[[gnu::always_inline]] inline UskVec3 distPN(const BodyKit& k, i32 face) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  return distPN(k, r, face, k.g->cells(std::abs(r.POS)).Centre, k.g->cells(std::abs(r.NEG)).Centre);
}

// The share s of a face force F: its normal part times the normal part of the separation d of
// the cells (or of a cell from its face), (F·n)(d·n). The cells' sums Σ s·A·n taken with the
// face weights then give back a uniform force exactly on every grid of box cells: at a face of
// a refined neighbour d leans out of the normal, and the whole product F·d would add its
// tangential part (a vertical force gave horizontal forces at the hanging faces, and water at
// rest did not stay at rest).
template <class D>
inline double normalShare(const Vec& F, const D& d, const UskVec3& n) {
  return dot(F, n) * (double{d[0]} * n[0] + double{d[1]} * n[1] + double{d[2]} * n[2]);
}

// The face value of F along the separation d of the cells per normal distance, F·d/(d·n): the
// face flux takes the pressure difference of the cells so, (p(P) − p(N))/(d·n), and their
// gradients along d. Where d runs along the normal this is F·n; at the face of a refined
// neighbour d leans out of it, and F·n left the part of the force along the face unbalanced.
template <class D>
inline double alongCentres(const Vec& F, const D& d, const UskVec3& n) {
  const double R = double{d[0]} * n[0] + double{d[1]} * n[1] + double{d[2]} * n[2];
  return (F[0] * d[0] + F[1] * d[1] + F[2] * d[2]) / R;
}

// The face value of F⁺ into fcForcePLUS_FACE and its share s: the face model's, or those of
// the interpolated F (F·d/(d·n) and (F·n)(Dist_PN·n)).
template <class D>
[[gnu::always_inline]] inline double plusFace(const BodyKit& k, const UskFaceXYZ& r, i32 face,
                                              const Vec& F, const D& d) {
  if (k.faceForce != nullptr) {
    double normal = 0, s = 0;
    k.faceForce->faceForce(face, {double{d[0]}, double{d[1]}, double{d[2]}}, normal, s);
    k.FpFace(face) = normal;
    return s;
  }
  k.FpFace(face) = alongCentres(F, d, r.Normal);
  return normalShare(F, d, r.Normal);
}

// F⁺_f·n of the face and its s, as the interpolation (or the face model) gives them.
[[gnu::always_inline]] inline void facePlus(const BodyKit& k, i32 face) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const Vec F = faceMix(r.Weight, plusAt(k, N), plusAt(k, P));
  distribute(k, kPlus, face, plusFace(k, r, face, F, distPN(k, face)));
}

// F⁻_f of the face from the face values of F⁻, u and F⁻·u: (F⁻·u)_f·n over u_f·n (|F⁻_f·n|
// where that ratio is negative); the share s of (F⁻·u)_f returned.
[[gnu::always_inline]] inline double minusFace(const BodyKit& k, const UskFaceXYZ& r, i32 face,
                                               const Vec& M, const Vec& Uf, const Vec& MU,
                                               const UskVec3& d) {
  double D = dot(MU, r.Normal) / (dot(Uf, r.Normal) + 1e-20);
  if (D < 0) D = std::abs(dot(M, r.Normal));
  k.FmFace(face) = D;
  return normalShare(MU, d, r.Normal);
}

[[gnu::always_inline]] inline void faceMinus(const BodyKit& k, i32 face) {
  const UskFaceXYZ& r = k.g->facexyz(face);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const float w = r.Weight;
  const Vec M = faceMix(w, minusAt(k, N), minusAt(k, P));
  const Vec Uf = faceMix(w, velAt(k, N), velAt(k, P));
  const Vec MU = faceMix(w, minusUAt(k, N), minusUAt(k, P));
  distribute(k, kMinus, face, minusFace(k, r, face, M, Uf, MU, distPN(k, face)));
}

// What the joint face walk reads of the grid, as plain pointers that stay in registers: the
// face records (face f at faces[f]) and the cells' mixed values (cell c at mix[c]).
struct FaceWalk {
  const UskFaceXYZ* faces = nullptr;
  const UskBodyCellMix* mix = nullptr;
  i32 last = 0;  // the last inner face
};
// Faces ahead of the current one whose POS cell the walk asks the memory for (the POS cells of
// consecutive faces lie apart, the NEG cells one after the other).
constexpr i32 kFacesAhead = 16;

// Both passes at one face, from the cells' values in single
// precision: the face record and the centre line read once, each set of sums taking what its
// own pass adds.
[[gnu::always_inline]] inline void faceBoth(const BodyKit& k, const FaceWalk& fw, i32 face) {
  if (face + kFacesAhead <= fw.last) {
    const i32 ahead = std::abs(fw.faces[face + kFacesAhead].POS);
    __builtin_prefetch(&fw.mix[ahead]);
    __builtin_prefetch(&k.acc(0, 0, ahead));  // the sums may end on the next line
    __builtin_prefetch(&k.acc(0, 0, ahead) + kBalSums - 1);
  }
  const UskFaceXYZ& r = fw.faces[face];
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const float w = r.Weight, w1 = 1.0f - w;
  const UskBodyCellMix& n = fw.mix[N];
  const UskBodyCellMix& p = fw.mix[P];
  // The face values of the four triples, w·(N) + (1 − w)·(P) in single precision.
  std::array<float, kMixValues> f;
  const Float4 wN{w, w, w, w}, wP{w1, w1, w1, w1};
  for (std::size_t i = 0; i < f.size(); i += 4)
    store(&f[i], wN * load<Float4>(&n.values[i]) + wP * load<Float4>(&p.values[i]));
  const auto triple = [&](std::size_t at) { return Vec{f[at], f[at + 1], f[at + 2]}; };
  const UskVec3 d = distPN(k, r, face, p.centre, n.centre);
  const double sPlus = plusFace(k, r, face, triple(kMixPlus), d);
  const double sMinus =
      minusFace(k, r, face, triple(kMixMinus), triple(kMixVel), triple(kMixMinusU), d);
  distributeBoth(k, r, P, N, sPlus, sMinus);
}

// The faces that close a flow cell's sum: its boundary faces and the contact faces with the
// structure, each s = −((x_face − x_C)·n)(F(C)·n)·A·Por(C) along the face's normal n.
template <class CellForce>
void closeSums(const BodyKit& k, std::size_t set, const UskGridService& s, CellForce force) {
  const UskGrid& g = *k.g;
  const auto close = [&](i32 C, float area, const UskVec3& centre, const UskVec3& n) {
    const UskVec3& xc = g.cells(C).Centre;
    const Vec d{double{centre[0]} - xc[0], double{centre[1]} - xc[1], double{centre[2]} - xc[2]};
    const double v = -normalShare(force(C), d, n) * area * k.porAt(C);
    for (std::size_t d = 0; d < 3; ++d)
      if (k.balanced[d]) k.acc(set, d, C) += n[d] * v;
  };
  for (i32 b = 1; b <= g.IFBS_L; ++b) {
    const UskFaceBS& r = g.facebs(b);
    if (g.usmatf(r.Cell) != 0) close(r.Cell, r.Area, r.Centre, r.Normal);
  }
  const UskListView l = uskContactFaceList(s);
  for (i32 i = 1; i <= l.size(); ++i) {
    const UskFaceXYZ& r = g.facexyz(l.at(i));
    const i32 C = (r.CycFlags & kUskCycContactFlowPOS) != 0 ? std::abs(r.POS) : std::abs(r.NEG);
    close(C, r.Area, r.Centre, r.Normal);
  }
}

// The face pass over the flow faces, inlined into the loop (the kit a copy whose address the
// loop never hands out).
[[gnu::flatten]] void bothFaces(const UskGridService& s, const BodyKit& kit,
                                const std::vector<UskBodyCellMix>& cells) {
  const BodyKit k = kit;
  const UskGrid& g = *k.g;
  FaceWalk fw;
  fw.faces = g.facexyz.data() - g.facexyz.lo();
  fw.mix = cells.data() - g.IpCVF;
  fw.last = g.IFXYZ_P;
  uskForEachPhaseFace(s, 'G', [&](i32 f) { faceBoth(k, fw, f); });
}

// The halo values of the force arrays of every present direction.
void exchangeForces(HcContext& c) {
  if (!c.run.IsParallel) return;
  UskWorkArrays& w = c.uskWork;
  for (auto* set : {&w.clForceMINUS, &w.clForcePLUS})
    for (cf::Array<double, 2>& a : *set)
      if (a.allocated()) uskReal8Exchange(c.ugrid.grid, a.span());
}

}  // namespace

void acReadBodyForceModel(HcContext& c) {
  UskBodyForceState& b = c.ubody;
  AcCase& cas = c.cas;
  const AcPhiIndex& x = cas.PhiIdx;
  b = UskBodyForceState{};
  for (TPatch& p : cas.Patches.e) p.BodyForceNo = 0;
  if (x.IUGX == 0 && x.IUGY == 0 && x.IUGZ == 0) return;
  std::int32_t n = 0;
  for (TPatch& p : cas.Patches.e)
    if (p.Type >= cf::kObjVolume && p.Type <= cf::kObjPoint &&
        spedatLog(c, "BodyForce." + ft::trimr(p.Name), false))
      p.BodyForceNo = ++n;
  b.IsBodyForceDomain = spedatLog(c, "BodyForce.*", false);
  b.IsBodyForcePorous = spedatLog(c, "IsBodyForcePorous", false) && cas.Main.NoFSModel > 0;
  b.IsBodyForceVOF = spedatLog(c, "IsBodyForceVOF", true) && x.IVOF != 0;
  if (b.IsBodyForceVOF) {
    b.IsBodyForceVOF_byFACE = spedatLog(c, "IsBodyForceVOF_byFACE", true);
    float sigma = 0;
    if (!acGetConstMatProp(cas, c.tools.os, true, "SigmaFG", sigma)) sigma = 0;
    const AcIntSources& s = cas.Src;
    const bool gravity =
        s.ArxForce == 3 && (std::abs(s.AGravX) > kNoForce || std::abs(s.AGravY) > kNoForce ||
                            std::abs(s.AGravZ) > kNoForce);
    b.IsBodyForceVOF = gravity || sigma > kNoForce;
  }
  b.ModelRHIE_CHOW = n > 0 || b.IsBodyForcePorous || b.IsBodyForceDomain || b.IsBodyForceVOF;
  b.IsTimeRHIE_CHOW = spedatLog(c, "IsTimeRHIE_CHOW", false) && !cas.Main.isSteady;
}

void uskAddForceCoef(UskWorkArrays& w, std::int32_t k, int d, double value, double coefficient) {
  const std::size_t j = static_cast<std::size_t>(d);
  if (w.clForcePLUS[j].allocated()) w.clForcePLUS[j](k, 1) += value;
  if (w.clForceMINUS[j].allocated()) w.clForceMINUS[j](k, 1) += coefficient;
}

void uskPorousBodyForces(HcContext& c) {
  const UskGrid& g = c.ugrid.grid;
  const UskListView l = c.ugrid.PhaseCells;
  const AcPhiIndex& x = c.cas.PhiIdx;
  for (i32 n = 1; n <= l.size(); ++n) {
    const i32 C = l.at(n);
    if (g.usmodelfs(C) == 0) continue;
    for (int d = 0; d < 3; ++d) {
      if (x.UG(static_cast<Axis>(d)) == 0) continue;
      const UskPorousTerm t = uskPorousCellTerm(c, C, static_cast<std::size_t>(d));
      uskAddForceCoef(c.uskWork, C, d, t.Su, t.Sp);
    }
  }
}

void uskApplyBodyForcePatch(HcContext& c, std::int32_t patch, std::int32_t iphi) {
  uskSetSourcePHI(c, 0, iphi);
  const i32 src = acFindSource(c.cas, patch, iphi);
  if (src == 0) return;
  UskSrcState& s = c.usrc;
  s.entry = src;
  s.zone = patch;
  s.pairPF = 0;
  s.zoneFS = false;
  uskPrepSourceVariants(c, c.cas.VSource(src));
  uskSrcGeneralZone(c);
  s.entry = s.zone = 0;
}

void uskCollectBodyForceSources(HcContext& c) {
  UskSrcState& s = c.usrc;
  const AcPhiIndex& x = c.cas.PhiIdx;
  s.ResidualOnly = s.BoundaryMode = false;
  s.ForceSplit = true;
  uskSetPhaseCellList(c.ugrid, kUskPhaseFlow);
  const std::array<i32, 3> ug{x.IUGX, x.IUGY, x.IUGZ};
  const auto apply = [&](i32 patch) {
    for (const i32 iu : ug)
      if (iu != 0) uskApplyBodyForcePatch(c, patch, iu);
  };
  if (c.ubody.IsBodyForceDomain) apply(0);
  for (i32 ip = 1; ip <= c.cas.Patches.size(); ++ip) {
    const TPatch& p = c.cas.Patches(ip);
    if (p.BodyForceNo != 0 && p.active == 1) apply(ip);
  }
  s.ForceSplit = false;
  // The flow cells stay the current phase list.
  uskSetPhaseCellList(c.ugrid, kUskPhaseFlow);
}

void uskFaceForcePlus(HcContext& c, std::int32_t face) {
  facePlus(bodyKit(c), face);
}

void uskFaceForceMinus(HcContext& c, std::int32_t face) {
  faceMinus(bodyKit(c), face);
}

namespace {

// The balancing; with `divide` the forces are still the collected sums, and the pass that
// reads them for the faces divides them by the fluid volume first.
void balanceForces(HcContext& c, bool divide) {
  BodyKit k = bodyKit(c);
  const UskListView flow = uskCellList(c.ugrid, kUskPhaseFlow);
  // The two passes, F⁺ and F⁻ from F⁻·u, read nothing the other writes: one walk over the
  // faces forms both sets of sums.
  k.collected = divide && fullKit(k);
  prepareCells(k, flow, divide, &c.ubody.cellMix);
  bothFaces(c.ugrid, k, c.ubody.cellMix);
  for (cf::Array<double, 2>* a : {&c.uskWork.fcForcePLUS_FACE, &c.uskWork.fcForceMINUS_FACE})
    clearOtherFaces(c.ugrid, *a);
  // The closing faces read the cell forces per unit volume.
  const auto perVolume = [&](i32 C, Vec v) {
    if (k.collected)
      for (double& x : v) x /= k.fluidVolume(C);
    return v;
  };
  closeSums(k, kPlus, c.ugrid, [&](i32 C) { return perVolume(C, plusAt(k, C)); });
  closeSums(k, kMinus, c.ugrid,
            [&](i32 C) { return times(perVolume(C, minusAt(k, C)), velAt(k, C)); });
  std::array<i32, 3> user{};
  for (std::size_t d = 0; d < 3; ++d) user[d] = acFindUserVar(c.cas, c.tools.os, kForcePlusVars[d]);
  finishCells(k, flow, user, c.fields.usF4);
}

}  // namespace

void uskBalanceBodyForces(HcContext& c) {
  balanceForces(c, false);
}

void uskCalcBodyForces(HcContext& c) {
  UskWorkArrays& w = c.uskWork;
  const UskBodyForceState& b = c.ubody;
  for (auto* set : {&w.clForceMINUS, &w.clForcePLUS})
    for (cf::Array<double, 2>& a : *set)
      if (a.allocated()) std::ranges::fill(a.span(), 0.0);
  // A process without flow cells collects nothing but still takes part in the exchanges; with
  // flow cells the balancing sets every face value.
  const bool flow = c.ugrid.lists.NoFlowCells != 0;
  if (!flow)
    for (cf::Array<double, 2>* a : {&w.fcForcePLUS_FACE, &w.fcForceMINUS_FACE})
      if (a->allocated()) std::ranges::fill(a->span(), 0.0);
  if (flow) {
    uskSetPhaseCellList(c.ugrid, kUskPhaseFlow);
    if (b.IsBodyForcePorous) uskPorousBodyForces(c);
    uskCollectBodyForceSources(c);
    uskAddTermModelForces(c);
  }
  exchangeForces(c);
  if (flow) balanceForces(c, true);
  exchangeForces(c);
  c.ubody.IsCollected = true;
}

void uskAddBodyForceRHS(HcContext& c) {
  const UskSrcState& s = c.usrc;
  if (!c.ubody.ModelRHIE_CHOW || !c.ubody.IsCollected || !s.isVel) return;
  UskWorkArrays& w = c.uskWork;
  const std::size_t d = static_cast<std::size_t>(ax(s.vel));
  if (!w.clForcePLUS[d].allocated() || !w.clForceMINUS[d].allocated()) return;
  const UskGrid& g = c.ugrid.grid;
  const UskView<const float> por = uskView(std::as_const(c.marr.u.Porous));
  const UskListView l = c.ugrid.PhaseCells;
  for (i32 i = 1; i <= l.size(); ++i) {
    const i32 C = l.at(i);
    const double V = (por ? double{por(C)} : 1.0) * g.cells(C).Volume;
    const double bC = V * (w.clForcePLUS[d](C, 1) - w.clForceMINUS[d](C, 1) * s.phi(C));
    s.sys.Rp(C) += bC;
    c.res.CurRefTotRes += std::abs(bC);
  }
}

}  // namespace hc
