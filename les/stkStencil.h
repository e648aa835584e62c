// The loops the structured solvers share: the rows of the solve range and the seven-point
// neighbour terms along a row, over the raw arrays of the system (one linear index for every
// array, since all cover the held CVs). Internal to les/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "les/stkLES.h"

namespace hc::stk {

using Idx = std::ptrdiff_t;

// One neighbour term: whether it is taken and the offset of the neighbour's element.
struct Nb {
  bool has = false;
  Idx off = 0;
};

struct Stencil {
  std::array<bool, 3> on{};  // the direction takes part: N > 1
  std::array<Idx, 3> stride{};
  std::array<std::int32_t, 3> lo{};             // lower bounds of the arrays (IDxF)
  std::array<std::int32_t, 3> first{}, last{};  // the solve range; may be empty
  // The term at the first index of the range toward index - 1, and at the last toward + 1.
  std::array<Nb, 3> low{}, high{};
  const double* Ap = nullptr;
  const double* Rp = nullptr;
  std::array<const double*, 3> lowC{};   // Aw, As, Al
  std::array<const double*, 3> highC{};  // Ae, An, Ah

  Idx at(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return (ix - lo[0]) + stride[1] * (iy - lo[1]) + stride[2] * (iz - lo[2]);
  }
  // The term toward index - 1 (+ 1) of a CV at index i of direction d.
  Nb lowAt(int d, std::int32_t i) const {
    if (!on[d]) return {};
    return i > first[d] ? Nb{true, -stride[d]} : low[d];
  }
  Nb highAt(int d, std::int32_t i) const {
    if (!on[d]) return {};
    return i < last[d] ? Nb{true, stride[d]} : high[d];
  }
};

// The stencil of the system over its solve range. At the ends of the range a cyclic direction
// wraps to the other end when wrap is set; otherwise a sub-domain with a halo on that side
// takes the halo CV when halo is set; otherwise there is no term. Throws ft::StopError (777)
// when an array of the system does not cover the held CVs, the range lies outside them, or
// (with wrap) a cyclic direction is split over processes.
Stencil stencil(const StkLES& L, bool halo, bool wrap);

// One row of the solve range along X: the first CV, the CV count, and the Y and Z terms, the
// same for every CV of the row.
struct Row {
  Idx p0 = 0;
  std::int32_t n = 0;
  std::int32_t iy = 1, iz = 1;  // the row's Y and Z indices
  Nb s, nn, l, h;
};

// Calls f(row) for the rows of the solve range, Z outermost, then Y; none when the range is
// empty (a velocity component's range can be, on a sub-domain one CV wide). f is taken by
// reference: a row walker that keeps running sums keeps them.
template <class F>
inline void forEachRow(const Stencil& st, F&& f) {
  if (st.first[0] > st.last[0]) return;
  for (std::int32_t iz = st.first[2]; iz <= st.last[2]; ++iz)
    for (std::int32_t iy = st.first[1]; iy <= st.last[1]; ++iy) {
      Row r;
      r.p0 = st.at(st.first[0], iy, iz);
      r.n = st.last[0] - st.first[0] + 1;
      r.iy = iy;
      r.iz = iz;
      r.s = st.lowAt(1, iy);
      r.nn = st.highAt(1, iy);
      r.l = st.lowAt(2, iz);
      r.h = st.highAt(2, iz);
      f(r);
    }
}

// For every CV p of the row, in ascending order: acc = init(p), then the neighbour terms
// c·v(nb) added (Minus: subtracted) one after the other in the order W, E, S, N, L, H; then
// out(p, acc).
template <bool Minus, class Init, class Out>
inline void rowStencil(const Stencil& st, const Row& r, const double* v, Init init, Out out) {
  const double* aw = st.lowC[0];
  const double* ae = st.highC[0];
  const double* as = st.lowC[1];
  const double* an = st.highC[1];
  const double* al = st.lowC[2];
  const double* ah = st.highC[2];
  const auto add = [](double acc, double c, double val) {
    if constexpr (Minus) return acc - c * val;
    return acc + c * val;
  };
  const auto across = [&](Idx p, double acc) {
    if (r.s.has) acc = add(acc, as[p], v[p + r.s.off]);
    if (r.nn.has) acc = add(acc, an[p], v[p + r.nn.off]);
    if (r.l.has) acc = add(acc, al[p], v[p + r.l.off]);
    if (r.h.has) acc = add(acc, ah[p], v[p + r.h.off]);
    return acc;
  };
  const Idx pf = r.p0, pl = r.p0 + r.n - 1;
  if (!st.on[0]) {
    for (Idx p = pf; p <= pl; ++p) out(p, across(p, init(p)));
    return;
  }
  {
    double acc = init(pf);
    if (st.low[0].has) acc = add(acc, aw[pf], v[pf + st.low[0].off]);
    if (r.n > 1)
      acc = add(acc, ae[pf], v[pf + 1]);
    else if (st.high[0].has)
      acc = add(acc, ae[pf], v[pf + st.high[0].off]);
    out(pf, across(pf, acc));
  }
  for (Idx p = pf + 1; p < pl; ++p)
    out(p, across(p, add(add(init(p), aw[p], v[p - 1]), ae[p], v[p + 1])));
  if (r.n > 1) {
    double acc = add(init(pl), aw[pl], v[pl - 1]);
    if (st.high[0].has) acc = add(acc, ae[pl], v[pl + st.high[0].off]);
    out(pl, across(pl, acc));
  }
}

// True for a CV holding a fixed value.
inline bool fixedCV(double ap) {
  return ap > kStkFixedAp;
}

// The first element of a held-CV array.
inline double* data(cf::Array3<double>& a) {
  return a.span().data();
}
inline const double* data(const cf::Array3<double>& a) {
  return a.span().data();
}

// An array of a solver's work set with its allocation name; want false leaves it out.
struct Named {
  std::string_view name;
  cf::Array3<double>* a;
  bool want = true;
};
// Allocates the wanted arrays over the held CVs, zero-filled, in order. Stops at the first
// that cannot be allocated and returns its name; an empty view when all were made.
std::string_view allocHeld(const StkLES& L, std::initializer_list<Named> arrays);
// Releases the arrays in order; unallocated ones are skipped.
void release(std::initializer_list<cf::Array3<double>*> arrays);
// Sets the array to 0 over the solve range.
void zeroRange(const Stencil& st, double* a);

}  // namespace hc::stk
