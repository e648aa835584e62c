// The loops the structured solvers share: the rows of the solve range and the seven-point
// neighbour terms along a row, over the raw arrays of the system (one linear index for every
// array, since all cover the held CVs). Internal to les/.
#pragma once

#include <array>
#include <bit>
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
// The row of the solve range at Y index iy and Z index iz.
inline Row rowAt(const Stencil& st, std::int32_t iy, std::int32_t iz) {
  Row r;
  r.p0 = st.at(st.first[0], iy, iz);
  r.n = st.last[0] - st.first[0] + 1;
  r.iy = iy;
  r.iz = iz;
  r.s = st.lowAt(1, iy);
  r.nn = st.highAt(1, iy);
  r.l = st.lowAt(2, iz);
  r.h = st.highAt(2, iz);
  return r;
}

template <class F>
inline void forEachRow(const Stencil& st, F&& f) {
  if (st.first[0] > st.last[0]) return;
  for (std::int32_t iz = st.first[2]; iz <= st.last[2]; ++iz)
    for (std::int32_t iy = st.first[1]; iy <= st.last[1]; ++iy) f(rowAt(st, iy, iz));
}

// The coefficients toward E, N and H that a row reads, indexed by CV: Ae, An, Ah themselves,
// or in a symmetric system the coefficients toward W, S, L of the next CV along each
// direction, which hold the same bits. Those are read in any case, so a pass then streams two
// arrays fewer (three in 3-D). e serves every CV of the row but the last, which reads its own
// Ae: its E neighbour may be a halo, the wrap or no term. n and h are Ae's fellows for the
// whole row, the row's own An (Ah) when it is the last one along Y (Z).
struct Upper {
  const double *e, *n, *h;
};

// The upper coefficients of row r of the stencil whole, symmetric or not.
inline Upper upper(const Stencil& whole, const Row& r, bool symmetric) {
  if (!symmetric) return {whole.highC[0], whole.highC[1], whole.highC[2]};
  return {whole.lowC[0] + 1,
          r.iy < whole.last[1] ? whole.lowC[1] + whole.stride[1] : whole.highC[1],
          r.iz < whole.last[2] ? whole.lowC[2] + whole.stride[2] : whole.highC[2]};
}

// Whether every coefficient toward index + 1 of the solve range that has a CV of the range
// beside it holds the bits of that CV's coefficient toward index - 1: then the passes may
// read the upper coefficients through upper(). The comparison streams the coefficients once,
// so the caller makes it in a pass that reads them anyway, row by row after the row's own
// work (the next row's lower coefficients it reads are read by that row next).
struct SymmetryCheck {
  const Stencil& st;
  std::uint64_t diff = 0;

  static std::uint64_t bits(double a) { return std::bit_cast<std::uint64_t>(a); }
  void row(const Row& r) {
    const Idx pf = r.p0, pl = r.p0 + r.n - 1;
    std::uint64_t d = 0;
    const auto pairs = [&](const double* up, const double* low, Idx off, Idx to) {
      for (Idx p = pf; p <= to; ++p) d |= bits(up[p]) ^ bits(low[p + off]);
    };
    if (st.on[0]) pairs(st.highC[0], st.lowC[0], 1, pl - 1);
    if (st.on[1] && r.iy < st.last[1]) pairs(st.highC[1], st.lowC[1], st.stride[1], pl);
    if (st.on[2] && r.iz < st.last[2]) pairs(st.highC[2], st.lowC[2], st.stride[2], pl);
    diff |= d;
  }
  bool symmetric() const { return diff == 0; }
};

// For every CV p of the row, in ascending order: acc = init(p), then the neighbour terms
// c·v(nb) added (Minus: subtracted) one after the other in the order W, E, S, N, L, H; then
// out(p, acc). The upper coefficients are read through up.
template <bool Minus, class Init, class Out>
inline void rowStencil(const Stencil& st, const Row& r, const Upper& up, const double* v, Init init,
                       Out out) {
  const double* aw = st.lowC[0];
  const double* ae = up.e;
  const double* as = st.lowC[1];
  const double* an = up.n;
  const double* al = st.lowC[2];
  const double* ah = up.h;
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
      acc = add(acc, st.highC[0][pf], v[pf + st.high[0].off]);
    out(pf, across(pf, acc));
  }
  for (Idx p = pf + 1; p < pl; ++p)
    out(p, across(p, add(add(init(p), aw[p], v[p - 1]), ae[p], v[p + 1])));
  if (r.n > 1) {
    double acc = add(init(pl), aw[pl], v[pl - 1]);
    if (st.high[0].has) acc = add(acc, st.highC[0][pl], v[pl + st.high[0].off]);
    out(pl, across(pl, acc));
  }
}

// The same with the upper coefficients themselves.
template <bool Minus, class Init, class Out>
inline void rowStencil(const Stencil& st, const Row& r, const double* v, Init init, Out out) {
  rowStencil<Minus>(st, r, upper(st, r, false), v, init, out);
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
