// Least-squares cell gradients: per cell the normal equations M g = b of the weighted fit of the
// differences towards its neighbour points, filled contribution by contribution (products of
// weights and distances in 32 bits, the sums in 64) and solved once by solve3x3.
#include <cmath>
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
          k.cllsm_d->lo,
          k.cllsm_d->v.data(),
          k.cllsm_lu->v.data(),
          k.cllsm_b->v.data()};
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

// One contribution of weight om and difference delta along d (collapsed directions zeroed)
// into the store of the cell: its diagonal, upper part (1,2), (1,3), (2,3) and right-hand side,
// products of weights and distances in 32 bits, the sums in 64. With w, the contribution also
// into the work values lsDR, lsA (column by column, the lower part mirrored) and lsB.
inline void lsmAdd(const LsmFill& s, std::int32_t cell, float om, const UskVec3& d, double delta,
                   UskLSMWork* w) {
  const std::size_t o = 3 * static_cast<std::size_t>(cell - s.lo);
  const float w0 = om * d[0], w1 = om * d[1], w2 = om * d[2];
  const float a11 = w0 * d[0], a22 = w1 * d[1], a33 = w2 * d[2];
  const float a12 = w0 * d[1], a13 = w0 * d[2], a23 = w1 * d[2];
  const double b0 = double{w0} * delta, b1 = double{w1} * delta, b2 = double{w2} * delta;
  s.d[o] += a11;
  s.d[o + 1] += a22;
  s.d[o + 2] += a33;
  s.b[o] += b0;
  s.b[o + 1] += b1;
  s.b[o + 2] += b2;
  s.lu[o] += a12;
  s.lu[o + 1] += a13;
  s.lu[o + 2] += a23;
  if (w != nullptr) {
    w->lsDR = d;
    w->lsA = {a11, a12, a13, a12, a22, a23, a13, a23, a33};
    w->lsB = {b0, b1, b2};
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

// Inner face f (record r, POS cell P of record cP, NEG cell N of record cN) into both its
// cells; with w, its weights and contributions into the work values. Weight and Collapse as
// for faceWeights and collapsed.
template <std::int32_t Weight = 0, bool Collapse = true>
inline void lsmInnerFace(const UskGradKit& k, const LsmFill& s, std::int32_t f, const UskFaceXYZ& r,
                         std::int32_t P, std::int32_t N, const UskCell& cP, const UskCell& cN,
                         double phiN, double phiP, UskLSMWork* w) {
  UskVec3 dr;
  if ((r.CycFlags & (2 | 4 | 8 | 16 | 32 | kUskCycPIG)) == 0) {
    const UskVec3 &xP = cP.Centre, &xN = cN.Centre;
    for (std::size_t j = 0; j < 3; ++j) dr[j] = xP[j] - xN[j];  // Dist_PN of uskFaceVectors
  } else {
    UskVec3 lin, delta;
    uskFaceVectors(k.face, f, lin, delta, dr);
  }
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

// The inner faces of the gradient lists into the store without the trace, the weighting kind
// and whether directions collapse fixed; phi holds the variable's values (cell c at c - lo).
template <std::int32_t Weight, bool Collapse>
[[gnu::flatten]] void lsmInnerFaces(const UskGradKit& k, const LsmFill& s, const UskGradLists& l,
                                    const double* phi, std::int32_t lo) {
  const UskGrid& g = *s.g;
  const UskFaceXYZ* faces = g.facexyz.data();  // face f at f - 1
  const UskCell* cells = g.cells.data();       // cell c at c - IpCVF
  const i32 c0 = g.IpCVF;
  const auto face = [&](i32 f) {
    const UskFaceXYZ& r = faces[f - 1];
    const i32 P = std::abs(r.POS), N = std::abs(r.NEG);
    lsmInnerFace<Weight, Collapse>(k, s, f, r, P, N, cells[P - c0], cells[N - c0], phi[N - lo],
                                   phi[P - lo], nullptr);
  };
  const UskListView& fl = l.GradFaceList;
  if (fl.list == nullptr) {
    for (i32 i = 1; i <= l.GradNoFaces; ++i) face(fl.first - 1 + i);
  } else {
    for (i32 i = 1; i <= l.GradNoFaces; ++i) face(fl.list[i - 1]);
  }
}

// lsmInnerFaces with the fill's weighting kind (the formula of kinds other than 1 and 2 is
// kind 3's) and collapsed directions.
void lsmInnerFaces(const UskGradKit& k, const LsmFill& s, const UskGradLists& l, const double* phi,
                   std::int32_t lo) {
  const bool collapse = s.zx || s.zy || s.zz;
  const std::int32_t weight = s.weight == 1 || s.weight == 2 ? s.weight : 3;
  const auto run = [&](auto w) {
    if (collapse) {
      lsmInnerFaces<decltype(w)::value, true>(k, s, l, phi, lo);
    } else {
      lsmInnerFaces<decltype(w)::value, false>(k, s, l, phi, lo);
    }
  };
  if (weight == 1) {
    run(std::integral_constant<std::int32_t, 1>{});
  } else if (weight == 2) {
    run(std::integral_constant<std::int32_t, 2>{});
  } else {
    run(std::integral_constant<std::int32_t, 3>{});
  }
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
inline double* at3(UskTable<double>* t, std::int32_t c) {
  return t->v.data() + 3 * static_cast<std::size_t>(c - t->lo);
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
  for (UskTable<double>* t : {k.cllsm_d, k.cllsm_lu, k.cllsm_b})
    for (double& v : t->v.span()) v = 0.0;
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
      v = (*k.usF8)(c, iPHI);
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

void uskLSMAddInnerFace(UskGradKit& k, std::int32_t f, double phiN, double phiP) {
  lsmInnerFace(k, lsmFill(k), f, phiN, phiP, &k.st->ls);
}

void usCalcPHIGrad_LSM(UskGradKit& k, std::int32_t iPHI, bool UseBoundValues) {
  uskSetGradLists(k, iPHI);
  const UskGradLists& l = k.st->lists;
  const UskGrid& g = *k.g;
  const AcPhiIndex& x = k.idx;
  const std::string& name = (*k.PhiINFO)[static_cast<std::size_t>(iPHI - 1)].Name;
  const bool IsPHIE =
      l.GradIsAll && name.substr(0, name.find_last_not_of(' ') + 1) == "PHIE" && !k.clGamG.empty();
  if (l.GradNoCells == 0 && k.comm == nullptr) return;
  uskLSMClear(k);
  const LsmFill s = lsmFill(k);
  UskTable<double>& G = *k.clgrad;
  const UskTable<double>& F8 = *k.usF8;
  const i32 T = k.TraceCell;
  const bool trace = T != 0 && k.listing != nullptr;
  // The work values follow the contributions only for the trace, which prints them.
  UskLSMWork* const work = trace ? &k.st->ls : nullptr;
  if (l.GradHasCells) {
    if (trace) {
      k.listing->write_line("");
      k.listing->write_line(
          ft::fwrite("(a,i6,a)", {" ======= usCalcPHIGrad_LSM: iSWEEP=", std::int64_t{k.iSWEEP},
                                  ", Перед расчетом ============="}));
      k.listing->write_line(
          ft::fwrite("(a,3(1x,1pg12.5))", {"НА входе Grad(3).................=", G.comp(1, T, iPHI),
                                           G.comp(2, T, iPHI), G.comp(3, T, iPHI)}));
    }
    const bool faceByFace = trace || (IsPHIE && UseBoundValues);
    if (!faceByFace) lsmInnerFaces(k, s, l, F8.v.data() + F8.at(1, F8.lo, iPHI), F8.lo);
    for (i32 i = 1; faceByFace && i <= l.GradNoFaces; ++i) {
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
    const UskListView fc = uskContactFaceList(*k.s);
    if (!l.GradIsAll && fc.size() > 0)
      for (i32 kf = 1; kf <= fc.size(); ++kf) {
        const i32 f = fc.at(kf);
        const UskFaceXYZ& r = g.facexyz(f);
        const UskContactSides sd = uskContactSides(r);
        const i32 Fc = std::abs(sd.flow), S = std::abs(sd.solid);
        if (l.GradIsTemp && !UseBoundValues) {
          uskLSMAddInnerFace(k, f, F8(g.negCell(f), iPHI), F8(g.posCell(f), iPHI));
        } else if (l.GradIsTemp) {
          const i32 R = iPHI == x.ITS ? S : Fc;
          uskLSMAddPointAt(k, R, r.Area, r.Centre, F8(R, iPHI), (*k.usTG_FS)(kf));
        } else if (uskGradIsTurb(x, iPHI) || (l.GradIsPress && !k.IsP_BN_EXT)) {
          uskLSMAddPointAt(k, Fc, r.Area, r.Centre, F8(Fc, iPHI), F8(Fc, iPHI));
        } else if (l.GradIsVel || iPHI == x.IWDIS) {
          uskLSMAddPointAt(k, Fc, r.Area, r.Centre, F8(Fc, iPHI), 0.0);
        }
      }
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
      for (i32 j = 1; j <= 3; ++j)
        G.comp(j, c, iPHI) = k.st->ls.lsXX[static_cast<std::size_t>(j - 1)];
    }
    uskGradPoorMesh(k, UskGradTarget::clgrad, iPHI);
  }
  if (k.comm != nullptr) uskExchangeGrad(*k.comm, iPHI);
}

}  // namespace hc
