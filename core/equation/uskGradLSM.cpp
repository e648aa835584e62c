// Least-squares cell gradients: per cell the normal equations M g = b of the weighted fit of the
// differences towards its neighbour points, filled contribution by contribution (products of
// weights and distances in 32 bits, the sums in 64) and solved once by solve3x3.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <type_traits>

#include "core/base/acContext.h"
#include "core/equation/uskGrad.h"
#include "core/grid/uskExchange.h"
#include "core/grid/uskIter.h"
#include "ftools/atVector.h"
#include "ftools/fformat.h"

namespace hc {

using i32 = std::int32_t;

namespace {

// vecmod's length, inline: the square root of the 32-bit dot product.
inline float length(const UskVec3& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

}  // namespace

namespace {

// The per-call choices of a fill: the weighting kind, the collapsed directions and the store.
struct LsmFill {
  const UskGrid* g;
  std::int32_t weight;
  bool zx, zy, zz;
  std::int32_t lo;  // the first cell of the store
  double *d, *lu, *b;
};

inline LsmFill lsmFill(const UskGradKit& k) {
  const UskGrid& g = *k.g;
  return {&g,
          k.ModelLSM_WEIGHT,
          g.NFX == 1,
          g.NFY == 1,
          g.NFZ == 1,
          k.cllsm_d->lo(1),
          k.cllsm_d->data(),
          k.cllsm_lu->data(),
          k.cllsm_b->data()};
}

// The weights of the NEG and POS cells of face f (x) towards each other at distance r; Weight
// is the weighting kind (0: the fill's).
template <std::int32_t Weight = 0>
inline void faceWeights(const LsmFill& s, const UskFaceXYZ& x, float r, const UskCell& P,
                        const UskCell& N, float& wNEG, float& wPOS) {
  switch (Weight != 0 ? Weight : s.weight) {
    case 1:
      wNEG = wPOS = 1.0f;
      break;
    case 2:
      wNEG = wPOS = 1.0f / (r * r);
      break;
    default:
      wNEG = ((1.0f - x.Weight) * x.Area / N.Volume) / r;
      wPOS = (x.Weight * x.Area / P.Volume) / r;
  }
}

inline float pointWeight(std::int32_t weight, float area, float volume, float r) {
  switch (weight) {
    case 1:
      return 1.0f;
    case 2:
      return 1.0f / (r * r);
    default:
      return (area / volume) / r;
  }
}

// d with the collapsed directions zeroed; Collapse false: the grid has none.
template <bool Collapse = true>
inline UskVec3 collapsed(const LsmFill& s, UskVec3 d) {
  if constexpr (!Collapse) return d;
  if (s.zx) d[0] = 0.0f;
  if (s.zy) d[1] = 0.0f;
  if (s.zz) d[2] = 0.0f;
  return d;
}

// The matrix part of one contribution of weighted distance w = om·d along d into the diagonal d3
// and upper part (1,2), (1,3), (2,3) lu3 of a cell's store, products in 32 bits, the sums in 64;
// returns the six products a11, a22, a33, a12, a13, a23.
inline std::array<float, 6> lsmAddMatrix(double* d3, double* lu3, const UskVec3& w,
                                         const UskVec3& d) {
  const std::array<float, 6> a{w[0] * d[0], w[1] * d[1], w[2] * d[2],
                               w[0] * d[1], w[0] * d[2], w[1] * d[2]};
  for (std::size_t i = 0; i < 3; ++i) {
    d3[i] += a[i];
    lu3[i] += a[i + 3];
  }
  return a;
}

// The right-hand side part of the same contribution with difference delta into b3.
inline void lsmAddRhs(double* b3, const float* w, double delta) {
  for (std::size_t i = 0; i < 3; ++i) b3[i] += double{w[i]} * delta;
}

// One contribution of weight om and difference delta along d (collapsed directions zeroed)
// into the store of the cell: its diagonal, upper part (1,2), (1,3), (2,3) and right-hand side.
// With w, the contribution also into the work values lsDR, lsA (column by column, the lower
// part mirrored) and lsB.
inline void lsmAdd(const LsmFill& s, std::int32_t cell, float om, const UskVec3& d, double delta,
                   UskLSMWork* w) {
  const std::size_t o = 3 * static_cast<std::size_t>(cell - s.lo);
  const UskVec3 wd{om * d[0], om * d[1], om * d[2]};
  const std::array<float, 6> a = lsmAddMatrix(s.d + o, s.lu + o, wd, d);
  lsmAddRhs(s.b + o, wd.data(), delta);
  if (w != nullptr) {
    w->lsDR = d;
    w->lsA = {a[0], a[3], a[4], a[3], a[1], a[5], a[4], a[5], a[2]};
    w->lsB = {double{wd[0]} * delta, double{wd[1]} * delta, double{wd[2]} * delta};
  }
}

// Face contributions to A and B along dr (from A to B, uncollapsed) with the weights wA, wB.
template <bool Collapse = true>
inline void lsmAddFace(const LsmFill& s, std::int32_t A, std::int32_t B, float wA, float wB,
                       const UskVec3& dr, double phiA, double phiB, UskLSMWork* w) {
  const UskVec3 d = collapsed<Collapse>(s, dr);
  lsmAdd(s, A, wA, d, phiB - phiA, w);
  lsmAdd(s, B, wB, collapsed<Collapse>(s, {-d[0], -d[1], -d[2]}), phiA - phiB, w);
}

// The distance from the NEG to the POS centre of inner face f (record r, cell records cP, cN),
// periodic shifts applied.
inline UskVec3 lsmFaceDR(const UskGradKit& k, std::int32_t f, const UskFaceXYZ& r,
                         const UskCell& cP, const UskCell& cN) {
  UskVec3 dr;
  if ((r.CycFlags & (2 | 4 | 8 | 16 | 32 | kUskCycPIG)) == 0) {
    const UskVec3 &xP = cP.Centre, &xN = cN.Centre;
    for (std::size_t j = 0; j < 3; ++j) dr[j] = xP[j] - xN[j];  // Dist_PN of uskFaceVectors
  } else {
    UskVec3 lin, delta;
    uskFaceVectors(k.face, f, lin, delta, dr);
  }
  return dr;
}

// Inner face f (record r, POS cell P of record cP, NEG cell N of record cN) into both its
// cells; with w, its weights and contributions into the work values. Weight and Collapse as
// for faceWeights and collapsed.
template <std::int32_t Weight = 0, bool Collapse = true>
inline void lsmInnerFace(const UskGradKit& k, const LsmFill& s, std::int32_t f, const UskFaceXYZ& r,
                         std::int32_t P, std::int32_t N, const UskCell& cP, const UskCell& cN,
                         double phiN, double phiP, UskLSMWork* w) {
  const UskVec3 dr = lsmFaceDR(k, f, r, cP, cN);
  float wNEG = 0, wPOS = 0;
  faceWeights<Weight>(s, r, length(dr), cP, cN, wNEG, wPOS);
  if (w != nullptr) {
    w->lsWNEG2 = wNEG;
    w->lsWPOS2 = wPOS;
  }
  lsmAddFace<Collapse>(s, N, P, wNEG, wPOS, dr, phiN, phiP, w);
}

// Inner face f with the weighting kind and the collapsed directions of the fill.
inline void lsmInnerFace(const UskGradKit& k, const LsmFill& s, std::int32_t f, double phiN,
                         double phiP, UskLSMWork* w) {
  const UskGrid& g = *s.g;
  const UskFaceXYZ& r = g.facexyz(f);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  lsmInnerFace(k, s, f, r, P, N, g.cells(P), g.cells(N), phiN, phiP, w);
}

// The key of the fit of the face list fl and the cell list cl for the fill s.
UskLSMPlan::Key lsmPlanKey(const LsmFill& s, const UskListView& fl, const UskListView& cl) {
  const UskGrid& g = *s.g;
  return {fl.list,         fl.first, fl.size(), cl.list, cl.first,         cl.size(),
          s.weight,        s.zx,     s.zy,      s.zz,    g.facexyz.data(), g.cells.data(),
          g.facebs.data(), g.IpCVF,  g.IpCVL,   g.IsCVL, g.IFXYZ_P,        g.IFBS_L};
}

// The weight and the collapsed distance of a point at x (face area `area`) in cell R, as
// lsmPointAt takes them.
void lsmPointGeometry(const LsmFill& s, std::int32_t R, float area, const UskVec3& x, float& om,
                      UskVec3& d) {
  const UskCell& c = s.g->cells(R);
  d = {x[0] - c.Centre[0], x[1] - c.Centre[1], x[2] - c.Centre[2]};
  om = pointWeight(s.weight, area, c.Volume, length(d));
  d = collapsed(s, d);
}

// The weight and the collapsed distance of inner face f towards its cell R, as lsmInnerFace
// takes them.
void lsmFaceGeometry(const UskGradKit& k, const LsmFill& s, std::int32_t f, std::int32_t R,
                     float& om, UskVec3& d) {
  const UskGrid& g = *s.g;
  const UskFaceXYZ& r = g.facexyz(f);
  const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
  const UskCell &cP = g.cells(P), &cN = g.cells(N);
  const UskVec3 dr = lsmFaceDR(k, f, r, cP, cN);
  float wNEG = 0, wPOS = 0;
  faceWeights(s, r, length(dr), cP, cN, wNEG, wPOS);
  d = collapsed(s, dr);
  om = wNEG;
  if (R != N) {
    d = collapsed(s, {-d[0], -d[1], -d[2]});
    om = wPOS;
  }
}

// The fit of plan P made anew for the face list fl, the cell list cl and the points of the state.
void lsmMakePlan(const UskGradKit& k, const LsmFill& s, const UskListView& fl,
                 const UskListView& cl, UskLSMPlan& P) {
  const UskGrid& g = *s.g;
  P.cells.clear();
  for (i32 i = 1; i <= cl.size(); ++i) {
    i32 c = 0;
    if (uskGetListCell(cl, g.IsCVL, i, false, c)) break;
    P.cells.push_back(c);
  }
  const std::size_t rows = P.cells.size();
  std::vector<i32> rowOf(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), -1);
  for (std::size_t i = 0; i < rows; ++i)
    rowOf[static_cast<std::size_t>(P.cells[i] - g.IpCVF)] = static_cast<i32>(i);
  const auto row = [&](i32 c) { return rowOf[static_cast<std::size_t>(c - g.IpCVF)]; };
  // The entries of each row counted, then placed in order, their matrix parts summed as placed.
  P.faceOff.assign(rows + 1, 0);
  P.pointOff.assign(rows + 1, 0);
  for (i32 i = 1; i <= fl.size(); ++i) {
    const UskFaceXYZ& r = g.facexyz(fl.at(i));
    for (const i32 c : {std::abs(r.NEG), std::abs(r.POS)})
      if (row(c) >= 0) ++P.faceOff[static_cast<std::size_t>(row(c)) + 1];
  }
  const std::vector<UskLSMPointId>& pts = k.st->lsmPoints;
  for (const UskLSMPointId& p : pts)
    if (row(p.cell) >= 0) ++P.pointOff[static_cast<std::size_t>(row(p.cell)) + 1];
  for (std::size_t i = 0; i < rows; ++i) {
    P.faceOff[i + 1] += P.faceOff[i];
    P.pointOff[i + 1] += P.pointOff[i];
  }
  P.faceEntries.resize(static_cast<std::size_t>(P.faceOff[rows]));
  P.pointEntries.resize(static_cast<std::size_t>(P.pointOff[rows]));
  std::vector<i32> nextFace(P.faceOff.begin(), P.faceOff.end() - 1);
  std::vector<i32> nextPoint(P.pointOff.begin(), P.pointOff.end() - 1);
  std::vector<double> d(3 * rows, 0.0), lu(3 * rows, 0.0);
  const auto add = [&](i32 c, float om, const UskVec3& dc, i32 other, std::vector<i32>& next,
                       std::vector<UskLSMPlan::Entry>& entries) {
    const std::size_t q = static_cast<std::size_t>(row(c));
    const UskVec3 w{om * dc[0], om * dc[1], om * dc[2]};
    lsmAddMatrix(d.data() + 3 * q, lu.data() + 3 * q, w, dc);
    entries[static_cast<std::size_t>(next[q]++)] = {other, w};
  };
  for (i32 i = 1; i <= fl.size(); ++i) {
    const i32 f = fl.at(i);
    const UskFaceXYZ& r = g.facexyz(f);
    const i32 Pc = std::abs(r.POS), N = std::abs(r.NEG);
    for (const auto& [c, other] : {std::pair{N, Pc}, std::pair{Pc, N}}) {
      if (row(c) < 0) continue;
      float om = 0;
      UskVec3 dc;
      lsmFaceGeometry(k, s, f, c, om, dc);
      add(c, om, dc, other, nextFace, P.faceEntries);
    }
  }
  for (std::size_t j = 0; j < pts.size(); ++j) {
    const UskLSMPointId& p = pts[j];
    if (row(p.cell) < 0) continue;
    float om = 0;
    UskVec3 dc;
    if (p.innerFace) {
      lsmFaceGeometry(k, s, -p.source, p.cell, om, dc);
    } else if (p.source > 0) {
      const UskFaceBS& r = g.facebs(p.source);
      lsmPointGeometry(s, p.cell, r.Area, r.Centre, om, dc);
    } else {
      const UskFaceXYZ& r = g.facexyz(-p.source);
      lsmPointGeometry(s, p.cell, r.Area, r.Centre, om, dc);
    }
    add(p.cell, om, dc, static_cast<i32>(j), nextPoint, P.pointEntries);
  }
  // Planar when every row drops the same one unknown (solve3x3 then solves the other two).
  const auto kept = [&](std::size_t q, std::size_t i) {
    return std::fabs(d[3 * q + i]) > ft::kSolveTiny;
  };
  P.planar = rows > 0;
  std::int32_t dropped = -1;
  for (std::size_t q = 0; q < rows && P.planar; ++q) {
    const int n = kept(q, 0) + kept(q, 1) + kept(q, 2);
    const i32 drop = !kept(q, 0) ? 0 : !kept(q, 1) ? 1 : 2;
    if (n != 2 || (dropped >= 0 && drop != dropped)) P.planar = false;
    dropped = drop;
  }
  if (P.planar) {
    P.pi = dropped == 0 ? 1 : 0;
    P.pj = dropped == 2 ? 1 : 2;
    // The upper element (pi, pj): (1,2), (1,3) or (2,3).
    const std::size_t u = static_cast<std::size_t>(P.pi + P.pj - 1);
    P.mat.resize(4 * rows);
    for (std::size_t q = 0; q < rows; ++q) {
      const double a11 = d[3 * q + static_cast<std::size_t>(P.pi)];
      const double a22 = d[3 * q + static_cast<std::size_t>(P.pj)];
      const double a12 = lu[3 * q + u];
      double* m = P.mat.data() + 4 * q;
      m[0] = a11;
      m[1] = a22;
      m[2] = a12;
      m[3] = a11 * a22 - a12 * a12;  // as solve3x3 forms it
    }
  } else {
    P.mat.resize(6 * rows);
    for (std::size_t q = 0; q < rows; ++q)
      for (std::size_t i = 0; i < 3; ++i) {
        P.mat[6 * q + i] = d[3 * q + i];
        P.mat[6 * q + 3 + i] = lu[3 * q + i];
      }
  }
  P.points = pts;
  P.made = true;
}

// The fit of the lists and the points of the state: the slot that holds it, else the oldest
// slot made anew.
const UskLSMPlan& lsmPlan(const UskGradKit& k, const LsmFill& s, const UskListView& fl,
                          const UskListView& cl) {
  const UskLSMPlan::Key key = lsmPlanKey(s, fl, cl);
  UskGradState& st = *k.st;
  for (const UskLSMPlan& P : st.lsmPlans)
    if (P.made && P.key == key && P.points == st.lsmPoints) return P;
  UskLSMPlan& P = st.lsmPlans[static_cast<std::size_t>(st.lsmPlansNext)];
  st.lsmPlansNext = (st.lsmPlansNext + 1) % static_cast<i32>(st.lsmPlans.size());
  P.made = false;
  lsmMakePlan(k, s, fl, cl, P);
  P.key = key;
  return P;
}

// The gradient of the values v[c - lo] by the fit P into x[3 (c - lo)] (lo of the target):
// per row the right-hand side of its contributions in order, the system solved as solve3x3
// solves it.
template <class T, class X>
void lsmSolvePlan(const UskLSMPlan& P, const T* v, std::int32_t lo, const double* pv, X* x,
                  std::int32_t xlo) {
  const UskLSMPlan::Entry* const fe = P.faceEntries.data();
  const UskLSMPlan::Entry* const pe = P.pointEntries.data();
  const i32* const fo = P.faceOff.data();
  const i32* const po = P.pointOff.data();
  const i32* const cells = P.cells.data();
  const std::size_t rows = P.cells.size();
  if (P.planar) {
    const std::size_t pi = static_cast<std::size_t>(P.pi), pj = static_cast<std::size_t>(P.pj);
    const double* m = P.mat.data();
    for (std::size_t q = 0; q < rows; ++q, m += 4) {
      const i32 c = cells[q];
      const double self = v[c - lo];
      double b1 = 0.0, b2 = 0.0;
      for (i32 e = fo[q]; e < fo[q + 1]; ++e) {
        const double delta = double{v[fe[e].other - lo]} - self;
        b1 += double{fe[e].w[pi]} * delta;
        b2 += double{fe[e].w[pj]} * delta;
      }
      for (i32 e = po[q]; e < po[q + 1]; ++e) {
        const double delta = pv[pe[e].other] - self;
        b1 += double{pe[e].w[pi]} * delta;
        b2 += double{pe[e].w[pj]} * delta;
      }
      X* const o = x + 3 * static_cast<std::ptrdiff_t>(c - xlo);
      o[0] = o[1] = o[2] = 0;
      if (m[3] != 0.0) {  // solve2x2 of solve3x3
        o[pi] = static_cast<X>((m[1] * b1 - m[2] * b2) / m[3]);
        o[pj] = static_cast<X>((m[0] * b2 - m[2] * b1) / m[3]);
      }
    }
    return;
  }
  const double* m = P.mat.data();
  for (std::size_t q = 0; q < rows; ++q, m += 6) {
    const i32 c = cells[q];
    const double self = v[c - lo];
    double b[3] = {0.0, 0.0, 0.0};
    for (i32 e = fo[q]; e < fo[q + 1]; ++e)
      lsmAddRhs(b, fe[e].w.data(), double{v[fe[e].other - lo]} - self);
    for (i32 e = po[q]; e < po[q + 1]; ++e) lsmAddRhs(b, pe[e].w.data(), pv[pe[e].other] - self);
    const double a[9] = {m[0], m[3], m[4], m[3], m[1], m[5], m[4], m[5], m[2]};
    double r[3];
    ft::solve3x3(a, b, r);
    X* const o = x + 3 * static_cast<std::ptrdiff_t>(c - xlo);
    for (std::size_t j = 0; j < 3; ++j) o[j] = static_cast<X>(r[j]);
  }
}

// The gradient of v into out by the fit of the lists and the points of the state.
template <class T>
void lsmSolvePlan(const UskLSMPlan& P, const T* v, std::int32_t lo, const double* pv,
                  const UskLSMOut& out) {
  if (out.d != nullptr) {
    lsmSolvePlan(P, v, lo, pv, out.d, out.lo);
  } else {
    lsmSolvePlan(P, v, lo, pv, out.f, out.lo);
  }
}

template <class T>
void lsmGradient(UskGradKit& k, const UskListView& faces, const UskListView& cells, const T* v,
                 const UskLSMOut& out) {
  const LsmFill s = lsmFill(k);
  const UskLSMPlan& P = lsmPlan(k, s, faces, cells);
  lsmSolvePlan(P, v, k.g->IpCVF, k.st->lsmPointValues.data(), out);
}

// Point x (face area `area`) into cell R of value phiR with the value there.
inline void lsmPointAt(const LsmFill& s, std::int32_t R, float area, const UskVec3& x, double phiR,
                       double value, UskLSMWork* w) {
  const UskCell& c = s.g->cells(R);
  const UskVec3 d{x[0] - c.Centre[0], x[1] - c.Centre[1], x[2] - c.Centre[2]};
  const float om = pointWeight(s.weight, area, c.Volume, length(d));
  if (w != nullptr) w->lsWPOINT = om;
  lsmAdd(s, R, om, collapsed(s, d), value - phiR, w);
}

}  // namespace

void uskLSMFaceWeights(UskGradKit& k, std::int32_t f, std::int32_t P, std::int32_t N) {
  UskLSMWork& w = k.st->ls;
  faceWeights(lsmFill(k), k.g->facexyz(f), length(w.lsDR), k.g->cells(P), k.g->cells(N), w.lsWNEG2,
              w.lsWPOS2);
}

void uskLSMPointWeight(UskGradKit& k, float area, const UskVec3& x, float volume,
                       const UskVec3& centre) {
  const UskVec3 d{x[0] - centre[0], x[1] - centre[1], x[2] - centre[2]};
  k.st->ls.lsWPOINT = pointWeight(k.ModelLSM_WEIGHT, area, volume, length(d));
}

namespace {

// The three values of cell c in a store of three values per cell.
inline double* at3(cf::Array<double, 3>* t, std::int32_t c) {
  return t->data() + 3 * static_cast<std::size_t>(c - t->lo(1));
}

}  // namespace

void uskLSMAddPoint(UskGradKit& k, std::int32_t cell, double phiCell, double value) {
  UskLSMWork& w = k.st->ls;
  const LsmFill s = lsmFill(k);
  lsmAdd(s, cell, w.lsWPOINT, collapsed(s, w.lsDR), value - phiCell, &w);
}

void uskLSMAddFace(UskGradKit& k, std::int32_t A, std::int32_t B, double phiA, double phiB) {
  UskLSMWork& w = k.st->ls;
  lsmAddFace(lsmFill(k), A, B, w.lsWNEG2, w.lsWPOS2, w.lsDR, phiA, phiB, &w);
}

void uskLSMAddCell(UskGradKit& k, std::int32_t cell) {
  const UskLSMWork& w = k.st->ls;
  double *d = at3(k.cllsm_d, cell), *lu = at3(k.cllsm_lu, cell), *b = at3(k.cllsm_b, cell);
  for (std::size_t i = 0; i < 3; ++i) {
    d[i] += w.lsA[4 * i];
    b[i] += w.lsB[i];
  }
  lu[0] += w.lsA[3];  // (1, 2)
  lu[1] += w.lsA[6];  // (1, 3)
  lu[2] += w.lsA[7];  // (2, 3)
}

namespace {

// The system of the cell from the store into lsA (mirrored) and lsB, solved into lsXX.
inline void solveCell(const LsmFill& s, std::int32_t cell, UskLSMWork& w, bool solve) {
  const std::size_t o = 3 * static_cast<std::size_t>(cell - s.lo);
  const double *d = s.d + o, *lu = s.lu + o, *b = s.b + o;
  for (std::size_t i = 0; i < 3; ++i) {
    w.lsA[4 * i] = d[i];
    w.lsB[i] = b[i];
  }
  w.lsA[3] = w.lsA[1] = lu[0];
  w.lsA[6] = w.lsA[2] = lu[1];
  w.lsA[7] = w.lsA[5] = lu[2];
  if (solve) ft::solve3x3(w.lsA.data(), w.lsB.data(), w.lsXX.data());
}

}  // namespace

void uskLSMLoadCell(UskGradKit& k, std::int32_t cell) {
  solveCell(lsmFill(k), cell, k.st->ls, false);
}

void uskLSMSolveCell(UskGradKit& k, std::int32_t cell) {
  solveCell(lsmFill(k), cell, k.st->ls, true);
}

void uskLSMClear(UskGradKit& k) {
  for (cf::Array<double, 3>* t : {k.cllsm_d, k.cllsm_lu, k.cllsm_b})
    for (double& v : t->span()) v = 0.0;
}

void uskLSMTraceMatrix(UskGradKit& k, std::string_view label, std::int32_t cell, double f1,
                       double f2) {
  if (k.listing == nullptr) return;
  os::Unit& u = *k.listing;
  // The cell's system so far, solved without touching the work values.
  UskLSMWork keep = k.st->ls;
  uskLSMSolveCell(k, cell);
  const UskLSMWork sys = k.st->ls;
  k.st->ls = keep;
  const UskLSMWork& w = keep;
  u.write_line("");
  u.write_line(" ======== Grad Matrix for " + std::string(label) + " ============");
  u.write_line(
      ft::fwrite("(a,3(1x,1pg12.5))", {" Вектор POS-NEG ...=", w.lsDR[0], w.lsDR[1], w.lsDR[2]}));
  u.write_line(ft::fwrite("(a,2(1x,1pg12.5))", {" lsWNEG2/lsWPOS2 ...=", w.lsWNEG2, w.lsWPOS2}));
  u.write_line(ft::fwrite("(a,2(1x,1pg12.5))", {" fNEG/fPOS...... ...=", f1, f2}));
  u.write_line(" ---- a(k,1) ----- a(k,2) ----- a(k,3) ----- b(k) -----");
  for (std::size_t r = 0; r < 3; ++r)
    u.write_line(
        ft::fwrite("(4(1x,1pg16.6))", {sys.lsA[r], sys.lsA[r + 3], sys.lsA[r + 6], sys.lsB[r]}));
  u.write_line(ft::fwrite("(a,3(1x,1pg16.6))",
                          {" Решение XX(1:3)=", sys.lsXX[0], sys.lsXX[1], sys.lsXX[2]}));
}

namespace {

void setDR(UskLSMWork& w, const UskVec3& to, const UskVec3& from) {
  for (std::size_t j = 0; j < 3; ++j) w.lsDR[j] = to[j] - from[j];
}

// "PHIE" with boundary values: both cells fit to the crossing point of the line of centres with
// the face plane, where the face value is the conductance-weighted mean.
void addPHIEFace(UskGradKit& k, std::int32_t f, std::int32_t iPHI) {
  const UskGrid& g = *k.g;
  const UskFaceXYZ& r = g.facexyz(f);
  const i32 P = g.posCell(f), N = g.negCell(f);
  UskVec3 distPOS, distNEG;  // P - C and C - N, periodic shifts applied
  uskDist2XYZ(k.face, f, distPOS, distNEG);
  const float dP = std::abs(ft::dotproduct(r.Normal.data(), distPOS.data()));
  const float dN = std::abs(ft::dotproduct(r.Normal.data(), distNEG.data()));
  const std::size_t ip = static_cast<std::size_t>(P - g.IpCVF);
  const std::size_t in = static_cast<std::size_t>(N - g.IpCVF);
  const float aP = k.clGamG[ip] / dP, aN = k.clGamG[in] / dN;
  const double phiP = (*k.usF8)(P, iPHI), phiN = (*k.usF8)(N, iPHI);
  const double phiF = (phiP * aP + phiN * aN) / (aP + aN + 1e-40);
  UskVec3 xN, xP, cross;
  for (std::size_t j = 0; j < 3; ++j) {
    xN[j] = r.Centre[j] - distNEG[j];
    xP[j] = r.Centre[j] + distPOS[j];
    cross[j] = xN[j] + (xP[j] - xN[j]) * dN / (dP + dN);
  }
  for (const auto& [cell, centre, phi] : {std::tuple{P, xP, phiP}, std::tuple{N, xN, phiN}}) {
    uskLSMPointWeight(k, r.Area, cross, g.cells(cell).Volume, centre);
    setDR(k.st->ls, cross, centre);
    uskLSMAddPoint(k, cell, phi, phiF);
  }
}

// The least-squares value of boundary face b of cell c; false when the face adds nothing.
bool lsmBSValue(const UskGradKit& k, std::int32_t b, std::int32_t c, std::int32_t iPHI,
                bool UseBoundValues, double& v) {
  const AcPhiIndex& x = k.idx;
  const UskFaceBS& r = k.g->facebs(b);
  const bool bit15 = (r.flags & 0x8000) != 0;
  if (iPHI == x.IPF) {
    if (!bit15) {
      v = uskGradWallPressure(k, b, c);
      return !k.IsP_BN_EXT;
    }
    v = (*k.usFBV)(b, iPHI);
    return UseBoundValues && (r.BCFlags & 1) != 0;
  }
  if (!UseBoundValues) return false;
  if (iPHI == x.IWDIS) {
    v = (r.flags & 0x1000) != 0 ? 0.0 : (*k.usF8)(c, iPHI);
  } else if (uskGradIsTurb(x, iPHI)) {
    v = (*k.usF8)(c, iPHI);
  } else {
    v = (*k.usFBV)(b, iPHI);
  }
  return true;
}

std::string faceLabel(std::int32_t axis, bool pos) {
  return "FaceXYZ(" + std::to_string(axis) + (pos ? ",POS)" : ",NEG)");
}

}  // namespace

void uskLSMAddPointAt(UskGradKit& k, std::int32_t R, float area, const UskVec3& x, double phiR,
                      double value) {
  lsmPointAt(lsmFill(k), R, area, x, phiR, value, &k.st->ls);
}

void uskLSMPointsClear(UskGradKit& k) {
  const UskGrid& g = *k.g;
  const std::size_t n = static_cast<std::size_t>(g.IFBS_L + 2 * uskContactFaceList(*k.s).size());
  k.st->lsmPoints.clear();
  k.st->lsmPoints.reserve(n);
  k.st->lsmPointValues.clear();
  k.st->lsmPointValues.reserve(n);
}

void uskLSMPoint(UskGradKit& k, std::int32_t source, std::int32_t R, double value, bool innerFace) {
  k.st->lsmPoints.push_back({source, R, innerFace});
  k.st->lsmPointValues.push_back(value);
}

void uskLSMGradient(UskGradKit& k, const UskListView& faces, const UskListView& cells,
                    std::span<const double> v, const UskLSMOut& out) {
  lsmGradient(k, faces, cells, v.data(), out);
}

void uskLSMGradient(UskGradKit& k, const UskListView& faces, const UskListView& cells,
                    std::span<const float> v, const UskLSMOut& out) {
  lsmGradient(k, faces, cells, v.data(), out);
}

void uskLSMAddInnerFace(UskGradKit& k, std::int32_t f, double phiN, double phiP) {
  lsmInnerFace(k, lsmFill(k), f, phiN, phiP, &k.st->ls);
}

namespace {

// The points of the contact faces of variable iPHI, as usCalcPHIGrad_LSM adds them, through
// point(R, value) at a face centre and inner(f, phiN, phiP) for a face added to both cells.
template <class Point, class Inner>
void lsmContactPoints(const UskGradKit& k, std::int32_t iPHI, bool UseBoundValues, Point&& point,
                      Inner&& inner) {
  const UskGradLists& l = k.st->lists;
  const UskGrid& g = *k.g;
  const AcPhiIndex& x = k.idx;
  const cf::Array<double, 2>& F8 = *k.usF8;
  const UskListView fc = uskContactFaceList(*k.s);
  if (l.GradIsAll) return;
  for (i32 kf = 1; kf <= fc.size(); ++kf) {
    const i32 f = fc.at(kf);
    const UskFaceXYZ& r = g.facexyz(f);
    const UskContactSides sd = uskContactSides(r);
    const i32 Fc = std::abs(sd.flow), S = std::abs(sd.solid);
    if (l.GradIsTemp && !UseBoundValues) {
      inner(f, F8(g.negCell(f), iPHI), F8(g.posCell(f), iPHI));
    } else if (l.GradIsTemp) {
      const i32 R = iPHI == x.ITS ? S : Fc;
      point(f, R, (*k.usTG_FS)(kf, 1));
    } else if (uskGradIsTurb(x, iPHI) || (l.GradIsPress && !k.IsP_BN_EXT)) {
      point(f, Fc, F8(Fc, iPHI));
    } else if (l.GradIsVel || iPHI == x.IWDIS) {
      point(f, Fc, 0.0);
    }
  }
}

}  // namespace

void usCalcPHIGrad_LSM(UskGradKit& k, std::int32_t iPHI, bool UseBoundValues) {
  uskSetGradLists(k, iPHI);
  const UskGradLists& l = k.st->lists;
  const UskGrid& g = *k.g;
  const std::string& name = (*k.PhiINFO)[static_cast<std::size_t>(iPHI - 1)].Name;
  const bool IsPHIE =
      l.GradIsAll && name.substr(0, name.find_last_not_of(' ') + 1) == "PHIE" && !k.clGamG.empty();
  if (l.GradNoCells == 0 && k.comm == nullptr) return;
  const LsmFill s = lsmFill(k);
  cf::Array<double, 3>& G = *k.clgrad;
  const cf::Array<double, 2>& F8 = *k.usF8;
  const i32 T = k.TraceCell;
  const bool trace = T != 0 && k.listing != nullptr;
  const bool faceByFace = trace || (IsPHIE && UseBoundValues);
  if (l.GradHasCells && !faceByFace) {
    // The fit of the lists and the points, kept from gradient to gradient.
    uskLSMPointsClear(k);
    lsmContactPoints(
        k, iPHI, UseBoundValues, [&](i32 f, i32 R, double value) { uskLSMPoint(k, -f, R, value); },
        [&](i32 f, double phiN, double phiP) {
          uskLSMPoint(k, -f, g.negCell(f), phiP, true);
          uskLSMPoint(k, -f, g.posCell(f), phiN, true);
        });
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      double v = 0;
      if (lsmBSValue(k, b, g.facebs(b).Cell, iPHI, UseBoundValues, v))
        uskLSMPoint(k, b, g.facebs(b).Cell, v);
    }
    const UskLSMPlan& P = lsmPlan(k, s, l.GradFaceList, l.GradCellList);
    lsmSolvePlan(P, F8.column(iPHI).data(), F8.lo(0), k.st->lsmPointValues.data(),
                 {&G(1, G.lo(1), iPHI), nullptr, G.lo(1)});
    uskGradPoorMesh(k, UskGradTarget::clgrad, iPHI);
  } else if (l.GradHasCells) {
    // Face by face, the work values following the contributions for the trace.
    uskLSMClear(k);
    UskLSMWork* const work = trace ? &k.st->ls : nullptr;
    if (trace) {
      k.listing->write_line("");
      k.listing->write_line(
          ft::fwrite("(a,i6,a)", {" ======= usCalcPHIGrad_LSM: iSWEEP=", std::int64_t{k.iSWEEP},
                                  ", Перед расчетом ============="}));
      k.listing->write_line(ft::fwrite(
          "(a,3(1x,1pg12.5))",
          {"НА входе Grad(3).................=", G(1, T, iPHI), G(2, T, iPHI), G(3, T, iPHI)}));
    }
    for (i32 i = 1; i <= l.GradNoFaces; ++i) {
      const i32 f = uskGradFace(l, i);
      if (IsPHIE && UseBoundValues) {
        addPHIEFace(k, f, iPHI);
        continue;
      }
      const i32 P = g.posCell(f), N = g.negCell(f);
      lsmInnerFace(k, s, f, F8(N, iPHI), F8(P, iPHI), work);
      if (trace && (P == T || N == T)) {
        const i32 axis = uskFaceAxis(g.facexyz(f).flags);
        uskLSMTraceMatrix(k, P == T ? faceLabel(-axis, true) : faceLabel(axis, false), T,
                          F8(N, iPHI), F8(P, iPHI));
      }
    }
    lsmContactPoints(
        k, iPHI, UseBoundValues,
        [&](i32 f, i32 R, double value) {
          const UskFaceXYZ& r = g.facexyz(f);
          uskLSMAddPointAt(k, R, r.Area, r.Centre, F8(R, iPHI), value);
        },
        [&](i32 f, double phiN, double phiP) { uskLSMAddInnerFace(k, f, phiN, phiP); });
    for (i32 b = 1; b <= g.IFBS_L; ++b) {
      const UskFaceBS& r = g.facebs(b);
      const i32 c = r.Cell;
      double v = 0;
      if (!lsmBSValue(k, b, c, iPHI, UseBoundValues, v)) continue;
      lsmPointAt(s, c, r.Area, r.Centre, F8(c, iPHI), v, work);
      if (trace && c == T) uskLSMTraceMatrix(k, "FaceBS", T, F8(c, iPHI), v);
    }
    for (i32 i = 1; i <= l.GradNoCells; ++i) {
      i32 c = 0;
      if (uskGradCell(l, g.IsCVL, i, c)) break;
      solveCell(s, c, k.st->ls, true);
      for (i32 j = 1; j <= 3; ++j) G(j, c, iPHI) = k.st->ls.lsXX[static_cast<std::size_t>(j - 1)];
    }
    uskGradPoorMesh(k, UskGradTarget::clgrad, iPHI);
  }
  if (k.comm != nullptr) uskExchangeGrad(*k.comm, iPHI);
}

}  // namespace hc
