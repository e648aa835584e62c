// First derivatives of fields at a CV of the structured grid (its indices ix, iy, iz and held
// position p, as the iterators hand them), and the strain-rate tensor built from them. Five
// families, each written once per direction:
//
//   A   stkCurGrad?ArrayR4   gradient of a 32-bit array, one-sided at faces without a flow
//                            material (32-bit arithmetic)
//   A'  stkCurGrad?ArrayR8   the same for a PHI variable (64-bit arithmetic, 32-bit result)
//   B   stkCurGrad?          gradient of a PHI variable (optionally raised to a power) that
//                            takes the values stored in boundary and empty CVs as face values
//   C   stkCurDU?D?          normal derivative of the staggered velocity at the CV centre
//   D   stkCurEdgeGrad?      normal derivative of the staggered velocity at its own (low) face
//   E   stkCurDUyDx ...      cross derivatives of the staggered velocity at the CV centre
//
// Conventions: the value on the high face of CV i between F(i) and F(i+1) is the interpolation
// P(i)·F(i) + E(i)·F(i+1) with the grid's factors (cxp/cxe, cyp/cyn, czp/czh); h is the width
// of the CV; a one-sided face value is the CV's own value taken with h/2 in place of h
// (once per side); every derivative along a direction with a single CV is 0. The velocity UGX
// of CV i lives on its low X face (UGY, UGZ alike).
//
// Each direction is its own instantiation, so the assembly loops call them with no direction
// dispatch; they read a handful of neighbouring values and flag words and allocate nothing.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "core/base/acKernel.h"
#include "core/case/acCore.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkGrid.h"

namespace hc {

struct HcContext;

namespace stkderiv {

// Index of the CV along direction D (0 X, 1 Y, 2 Z).
template <int D>
inline std::int32_t at(const CvPos& c) {
  if constexpr (D == 0) return c.ix;
  if constexpr (D == 1) return c.iy;
  return c.iz;
}

// The CV moved to index i along D and to index j along A (j only when A differs).
template <int D, int A = D>
inline std::array<std::int32_t, 3> pos(const CvPos& c, std::int32_t i, std::int32_t j = 0) {
  std::array<std::int32_t, 3> p{c.ix, c.iy, c.iz};
  if constexpr (A != D) p[A] = j;
  p[D] = i;
  return p;
}

// Interpolation factors and widths of direction D.
template <int D>
inline float facP(const StkGridState& s, std::int32_t i) {
  if constexpr (D == 0) return s.cxp(i);
  if constexpr (D == 1) return s.cyp(i);
  return s.czp(i);
}
template <int D>
inline float facE(const StkGridState& s, std::int32_t i) {
  if constexpr (D == 0) return s.cxe(i);
  if constexpr (D == 1) return s.cyn(i);
  return s.czh(i);
}
template <int D>
inline float width(const StkGridState& s, std::int32_t i) {
  if constexpr (D == 0) return s.g.dx(i);
  if constexpr (D == 1) return s.g.dy(i);
  return s.g.dz(i);
}
// The value on the high face of CV i from a (CV i) and b (CV i+1).
template <int D, class T>
inline T interp(const StkGridState& s, std::int32_t i, T a, T b) {
  return static_cast<T>(facP<D>(s, i)) * a + static_cast<T>(facE<D>(s, i)) * b;
}

// The PHI index of the velocity component along D (0 when the case does not have it).
template <int D>
inline std::int32_t velocity(const AcPhiIndex& idx) {
  if constexpr (D == 0) return idx.IUGX;
  if constexpr (D == 1) return idx.IUGY;
  return idx.IUGZ;
}

// Variable iphi of the field table as one array (no bounds check: the callers pass variables
// the case has).
inline StkArray3<double> column(const StkArray4<double>& F8, std::int32_t iphi) {
  StkArray3<double> a{F8.data, F8.lo, F8.hi};
  a.data += (iphi - 1) * a.size();
  return a;
}

template <class Arr>
inline auto value(const Arr& a, const std::array<std::int32_t, 3>& p) {
  return a(p[0], p[1], p[2]);
}

// Family A: F(i) gives the value of CV i along D in the arithmetic type T.
template <int D, class T, class Val>
inline T gradMatEdge(const StkGridState& s, const CvPos& c, Val F) {
  if (s.N(D) == 1 || s.g.MatF(c.ix, c.iy, c.iz) == 0) return T(0);
  const StkRange& r = s.R[D];
  const bool cyclic = s.IsCycleBC[D];
  const std::int32_t i = at<D>(c);
  const auto matf = [&](std::int32_t k) { return value(s.g.MatF, pos<D>(c, k)); };
  T h = static_cast<T>(width<D>(s, i));
  const T own = F(i);
  T e = own, w = own;
  if (i == r.IPL) {
    if (cyclic)
      e = interp<D, T>(s, i, own, F(r.IPF));
    else
      h *= T(0.5);
  } else if (matf(i + 1) == 0) {
    h *= T(0.5);
  } else {
    e = interp<D, T>(s, i, own, F(i + 1));
  }
  if (i == r.IPF) {
    if (cyclic)
      w = interp<D, T>(s, r.IPL, F(r.IPL), own);
    else
      h *= T(0.5);
  } else if (matf(i - 1) != 0) {
    w = interp<D, T>(s, i - 1, F(i - 1), own);
  } else {
    h *= T(0.5);
  }
  return (e - w) / h;
}

// The values of one array along direction D through a CV: L(k) is the value at index k along
// D, the other two indices those of the CV. Built once per CV (or per line of CVs), so the
// derivatives read their neighbours with one add and no index arithmetic per value.
template <class T>
struct Line {
  const T* data;
  std::ptrdiff_t p0;  // the position of index 0 along D
  std::ptrdiff_t st;  // the distance of neighbours along D
  T operator()(std::int32_t k) const { return data[p0 + k * st]; }
};

// The line through the CV at position p (in the array's layout) whose index along D is i.
template <class T>
inline Line<T> lineAt(const T* data, std::ptrdiff_t p, std::int32_t i, std::ptrdiff_t st) {
  return {data, p - std::ptrdiff_t{i} * st, st};
}

// Distances of neighbours along X, Y, Z in an array of bounds lo..hi (X fastest).
template <class Arr>
inline std::array<std::ptrdiff_t, 3> strides(const Arr& a) {
  const std::ptrdiff_t sy = a.extent(0);
  return {1, sy, sy * a.extent(1)};
}

// The line along D of a field array and of the flag words through the CV.
template <int D>
inline Line<double> fieldLine(const StkArray3<double>& a, const CvPos& c) {
  const std::array<std::ptrdiff_t, 3> st = strides(a);
  const std::ptrdiff_t p = (c.ix - a.lo[0]) + st[1] * (c.iy - a.lo[1]) + st[2] * (c.iz - a.lo[2]);
  return lineAt(a.data, p, at<D>(c), st[D]);
}
template <int D>
inline Line<std::int32_t> mapLine(const StkGridState& s, const CvPos& c) {
  const std::ptrdiff_t st = D == 0 ? 1 : D == 1 ? s.HeldSY : s.HeldSZ;
  return lineAt(s.mapcv.span().data(), c.p, at<D>(c), st);
}

// Family B at index i along D over F(k) (the variable, or its power) with the flag words M(k).
template <int D, class Val, class Map>
inline double gradBoundary(const StkGridState& s, std::int32_t i, Val F, Map M) {
  if (s.N(D) == 1 || (M(i) & kMapEmpty) != 0) return 0.0;
  const StkRange& r = s.R[D];
  const std::int32_t n = s.N(D);
  const bool cyclic = s.IsCycleBC[D];
  const auto empty = [&](std::int32_t k) { return (M(k) & kMapEmpty) != 0; };
  double h = width<D>(s, i);
  const double own = F(i);
  double e = own, w = own;
  if (i == r.IPL) {
    if (cyclic)
      e = interp<D, double>(s, i, own, F(r.IPF));
    else if (i == n - 1)
      e = F(n);
    else
      h *= 0.5;
  } else {
    e = empty(i + 1) ? F(i + 1) : interp<D, double>(s, i, own, F(i + 1));
  }
  if (i == r.IPF) {
    if (cyclic)
      w = interp<D, double>(s, r.IPL, F(r.IPL), own);
    else if (i == 2)
      w = F(1);
    else
      h *= 0.5;
  } else {
    w = empty(i - 1) ? F(i - 1) : interp<D, double>(s, i - 1, F(i - 1), own);
  }
  return (e - w) / h;
}

// Of F^q; q = 1 reads the values as they are (F^1 = F exactly).
template <int D>
inline double gradB(const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
                    std::int32_t iphi, float q = 1.0f) {
  const Line<double> F = fieldLine<D>(column(F8, iphi), c);
  const Line<std::int32_t> M = mapLine<D>(s, c);
  const std::int32_t i = at<D>(c);
  if (q == 1.0f) return gradBoundary<D>(s, i, F, M);
  const double p = q;
  return gradBoundary<D>(
      s, i, [&](std::int32_t k) { return std::pow(F(k), p); }, M);
}

// Family C.
template <int D>
inline double dUdn(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                   const CvPos& c) {
  const std::int32_t iphi = velocity<D>(idx);
  const std::int32_t n = s.N(D);
  if (n == 1 || iphi == 0 || (s.mapcv(c.ix, c.iy, c.iz) & kMapFlow) == 0) return 0.0;
  const StkArray3<double> u = column(F8, iphi);
  const auto U = [&](std::int32_t k) { return value(u, pos<D>(c, k)); };
  const std::int32_t i = at<D>(c);
  const float h = width<D>(s, i);
  if (i != s.R[D].IPL) return (U(i + 1) - U(i)) / h;
  if (s.IsCycleBC[D]) return (U(2) - U(i)) / h;  // the high face of the last CV is face 2
  if (i == n - 1) return (U(n) - U(i)) / h;
  return 0.0;  // the last property CV of a sub-domain: its high face is not held
}

// Family D at index i along D over the velocity U(k) along D with the flag words M(k).
template <int D, class Map>
inline double edgeGradLine(const StkGridState& s, std::int32_t i, const Line<double>& U, Map M) {
  const std::int32_t n = s.N(D);
  if (n == 1) return 0.0;
  const auto d = [&](std::int32_t k) { return (U(k + 1) - U(k)) / width<D>(s, k); };
  const StkRange& r = s.R[D];
  const bool cyclic = s.IsCycleBC[D];
  const bool flow = (M(i) & kMapFlow) != 0;
  if (i == r.IPF) {
    if (!flow) return 0.0;
    if (!cyclic) return d(i);
    // Across the periodic face: d(n-1) takes UGX(n) as its high-face value.
    return facP<D>(s, n - 1) * d(n - 1) + facE<D>(s, n - 1) * d(2);
  }
  const std::int32_t k = i - 1;
  double own = 0.0;
  if (flow) {
    if (i == r.IPL && !cyclic)
      own = i == n - 1 ? (U(n) - U(i)) / width<D>(s, i) : d(i - 1);
    else
      own = d(i);
  }
  if ((M(k) & kMapFlow) != 0) return flow ? interp<D, double>(s, k, d(k), own) : d(k);
  return own;  // 0 when the CV is not flow either
}

template <int D>
inline double edgeGrad(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                       const CvPos& c) {
  const std::int32_t iphi = velocity<D>(idx);
  if (s.N(D) == 1 || iphi == 0) return 0.0;
  return edgeGradLine<D>(s, at<D>(c), fieldLine<D>(column(F8, iphi), c), mapLine<D>(s, c));
}

// Family E at index i along D and j along A: V(k) the velocity along A on the low A face of the
// CVs of the line, V1(k) on their high A face, M(k) their flag words; atLink whether the CV
// lies at a sub-domain link.
template <int D, int A, class Map>
inline double dUcrossLine(const StkGridState& s, std::int32_t i, std::int32_t j,
                          const Line<double>& V, const Line<double>& V1, Map M, bool atLink) {
  if (s.N(D) == 1 || (M(i) & kMapFlow) == 0 || atLink) return 0.0;
  // The edge rule holds at the first and last calculated CV and velocity face of the whole
  // block (the serial ranges), never at a sub-domain seam, where the halo holds the neighbour.
  const std::int32_t nA = s.N(A);
  if ((i == 2 || i == s.N(D) - 1) && (j == 2 || j == (nA == 1 ? 1 : nA - 1)))
    return gradBoundary<D>(s, i, V, M);
  const StkRange& r = s.R[D];
  const bool cyclic = s.IsCycleBC[D];
  // The high A face enters unless the direction A has a single CV; UGX across Z keeps its low
  // face alone at the corners of the last property CV in X with the first or last in Z.
  bool highE = s.N(A) != 1, highW = highE;
  if constexpr (D == 2 && A == 0) {
    highE = highE && !(j == s.R[0].IPL && i == s.R[2].IPL);
    highW = highW && !(j == s.R[0].IPL && i == s.R[2].IPF);
  }
  const Line<double>& VE = highE ? V1 : V;
  const Line<double>& VW = highW ? V1 : V;
  double ve, vep, vw, vwp;
  if ((M(i + 1) & kMapFlow) == 0 || (cyclic && i == r.IPL)) {
    ve = V(i + 1);
    vep = VE(i + 1);
  } else {
    ve = interp<D, double>(s, i, V(i), V(i + 1));
    vep = interp<D, double>(s, i, VE(i), VE(i + 1));
  }
  if ((M(i - 1) & kMapFlow) == 0 || (cyclic && i == r.IPF)) {
    vw = V(i - 1);
    vwp = VW(i - 1);
  } else {
    vw = interp<D, double>(s, i - 1, V(i - 1), V(i));
    vwp = interp<D, double>(s, i - 1, VW(i - 1), VW(i));
  }
  return ((ve + vep) / 2 - (vw + vwp) / 2) / width<D>(s, i);
}

template <int D, int A>
inline double dUcross(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                      const CvPos& c) {
  const std::int32_t iphi = velocity<A>(idx);
  if (s.N(D) == 1 || iphi == 0) return 0.0;
  const StkArray3<double> u = column(F8, iphi);
  const Line<double> V = fieldLine<D>(u, c);
  const Line<double> V1{V.data, V.p0 + strides(u)[A], V.st};
  return dUcrossLine<D, A>(s, at<D>(c), at<A>(c), V, V1, mapLine<D>(s, c),
                           stkCurIsAtSubdomainLink(s, c));
}

// f.template operator()<D>() for the axis a (D 0 X, 1 Y, 2 Z).
template <class F>
inline decltype(auto) onAxis(Axis a, F&& f) {
  switch (a) {
    case Axis::X:
      return f.template operator()<0>();
    case Axis::Y:
      return f.template operator()<1>();
    default:
      return f.template operator()<2>();
  }
}

}  // namespace stkderiv

// Each family below is one routine on an axis; the X, Y, Z entries are that routine on their
// axis.

// ---- families A and A': the gradient of an array (over the held CVs) in the arithmetic T -----

template <class T, class Arr>
inline float stkCurGradArray(const StkGridState& s, Axis axis, const CvPos& c, const Arr& a) {
  return stkderiv::onAxis(axis, [&]<int D>() {
    return static_cast<float>(stkderiv::gradMatEdge<D, T>(
        s, c, [&](std::int32_t k) { return stkderiv::value(a, stkderiv::pos<D>(c, k)); }));
  });
}

// ---- family A: the gradient of a 32-bit array, computed in 32 bits --------------------------

template <class Arr>
inline float stkCurGradArrayR4(const StkGridState& s, Axis axis, const CvPos& c, const Arr& a) {
  return stkCurGradArray<float>(s, axis, c, a);
}
template <class Arr>
inline float stkCurGradXArrayR4(const StkGridState& s, const CvPos& c, const Arr& a) {
  return stkCurGradArrayR4(s, Axis::X, c, a);
}
template <class Arr>
inline float stkCurGradYArrayR4(const StkGridState& s, const CvPos& c, const Arr& a) {
  return stkCurGradArrayR4(s, Axis::Y, c, a);
}
template <class Arr>
inline float stkCurGradZArrayR4(const StkGridState& s, const CvPos& c, const Arr& a) {
  return stkCurGradArrayR4(s, Axis::Z, c, a);
}

// ---- family A': the same for PHI variable iphi, computed in 64 bits -------------------------

inline float stkCurGradArrayR8(const StkGridState& s, Axis axis, const StkArray4<double>& F8,
                               const CvPos& c, std::int32_t iphi) {
  return stkCurGradArray<double>(s, axis, c, stkderiv::column(F8, iphi));
}
inline float stkCurGradXArrayR8(const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
                                std::int32_t iphi) {
  return stkCurGradArrayR8(s, Axis::X, F8, c, iphi);
}
inline float stkCurGradYArrayR8(const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
                                std::int32_t iphi) {
  return stkCurGradArrayR8(s, Axis::Y, F8, c, iphi);
}
inline float stkCurGradZArrayR8(const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
                                std::int32_t iphi) {
  return stkCurGradArrayR8(s, Axis::Z, F8, c, iphi);
}

// ---- family B: gradient of variable iphi with boundary values, optionally of F^q -------------

inline double stkCurGrad(const StkGridState& s, Axis axis, const StkArray4<double>& F8,
                         const CvPos& c, std::int32_t iphi, float q = 1.0f) {
  return stkderiv::onAxis(axis, [&]<int D>() { return stkderiv::gradB<D>(s, F8, c, iphi, q); });
}
inline double stkCurGradX(const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
                          std::int32_t iphi, float q = 1.0f) {
  return stkCurGrad(s, Axis::X, F8, c, iphi, q);
}
inline double stkCurGradY(const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
                          std::int32_t iphi, float q = 1.0f) {
  return stkCurGrad(s, Axis::Y, F8, c, iphi, q);
}
inline double stkCurGradZ(const StkGridState& s, const StkArray4<double>& F8, const CvPos& c,
                          std::int32_t iphi, float q = 1.0f) {
  return stkCurGrad(s, Axis::Z, F8, c, iphi, q);
}

// ---- family C: dUX/dx, dUY/dy, dUZ/dz at the CV centre --------------------------------------

inline double stkCurDUxDx(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUdn<0>(s, F8, idx, c);
}
inline double stkCurDUyDy(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUdn<1>(s, F8, idx, c);
}
inline double stkCurDUzDz(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUdn<2>(s, F8, idx, c);
}

// ---- family D: the same at the low face of the CV, where the velocity lives -----------------

inline double stkCurEdgeGrad(const StkGridState& s, Axis axis, const StkArray4<double>& F8,
                             const AcPhiIndex& idx, const CvPos& c) {
  return stkderiv::onAxis(axis, [&]<int D>() { return stkderiv::edgeGrad<D>(s, F8, idx, c); });
}
inline double stkCurEdgeGradX(const StkGridState& s, const StkArray4<double>& F8,
                              const AcPhiIndex& idx, const CvPos& c) {
  return stkCurEdgeGrad(s, Axis::X, F8, idx, c);
}
inline double stkCurEdgeGradY(const StkGridState& s, const StkArray4<double>& F8,
                              const AcPhiIndex& idx, const CvPos& c) {
  return stkCurEdgeGrad(s, Axis::Y, F8, idx, c);
}
inline double stkCurEdgeGradZ(const StkGridState& s, const StkArray4<double>& F8,
                              const AcPhiIndex& idx, const CvPos& c) {
  return stkCurEdgeGrad(s, Axis::Z, F8, idx, c);
}

// ---- family E: cross derivatives at the CV centre; 0 beside a sub-domain link ---------------

inline double stkCurDUyDx(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUcross<0, 1>(s, F8, idx, c);
}
inline double stkCurDUzDx(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUcross<0, 2>(s, F8, idx, c);
}
inline double stkCurDUxDy(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUcross<1, 0>(s, F8, idx, c);
}
inline double stkCurDUzDy(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUcross<1, 2>(s, F8, idx, c);
}
inline double stkCurDUxDz(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUcross<2, 0>(s, F8, idx, c);
}
inline double stkCurDUyDz(const StkGridState& s, const StkArray4<double>& F8, const AcPhiIndex& idx,
                          const CvPos& c) {
  return stkderiv::dUcross<2, 1>(s, F8, idx, c);
}

// ---- the strain-rate tensor -----------------------------------------------------------------

// S(i, j) at the CV from the nine velocity derivatives (families C and E), in Cartesian
// or cylindrical form (X the radius, Y the angle, Z the axis). In the cylindrical form the
// terms over the centre radius are left out for a CV centred on the axis (radius 0).
void stkCurVelocityGradient(const StkGridState& s, const StkArray4<double>& F8,
                            const AcPhiIndex& idx, const CvPos& c,
                            std::array<std::array<double, 3>, 3>& S);

// In a parallel run collective (the halos are exchanged).
// The cell-centre gradient of variable iphi into Grad_X, Grad_Y, Grad_Z (c.marr.s), each only
// along a direction with more than one CV: cleared, then set at every property flow CV from the
// derivatives at the CV (the staggered forms for UGX, UGY, UGZ); in a parallel run the halos of
// the three arrays are exchanged.
void stkCalcGradField(HcContext& c, std::int32_t iphi);

}  // namespace hc
