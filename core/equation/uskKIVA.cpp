#include "core/equation/uskKIVA.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/equation/acFields.h"
#include "core/equation/acSolvePHI.h"
#include "les/kivaLoop.h"
#include "parall/mpReduce.h"

namespace hc {

namespace {

// The system over raw arrays: a cell's element is its number - IpCVF, a face's its number - 1.
struct Sys {
  const UskGrid& g;
  UskListView cells, faces;
  i32 nOwn = 0;  // leading entries of the cell list that are own cells
  const double* Ap;
  const double* Rp;
  const double* apos;
  const double* aneg;

  Sys(const UskLES& L, const UskGridService& s)
      : g(s.grid),
        cells(s.PhaseCells),
        faces(s.PhaseFaces),
        Ap(L.clAp.data()),
        Rp(L.clRp.data()),
        apos(L.fcApos.data()),
        aneg(L.fcAneg.data()) {
    // The list holds its own cells first: the walk stops at the first cell beyond IsCVL (an
    // implicit list holds the cells first, first + 1, ...).
    if (cells.list == nullptr)
      nOwn = std::clamp(g.IsCVL - cells.first + 1, 0, cells.size());
    else
      while (nOwn < cells.size() && cells.at(nOwn + 1) <= g.IsCVL) ++nOwn;
  }
  bool empty() const { return cells.count == 0; }
  bool fixed(Idx p) const { return Ap[p] > kUskFixedAp; }
  // f(p) for the own cells of the list.
  template <class F>
  void own(F&& f) const {
    const i32 lo = g.IpCVF;
    if (cells.list == nullptr) {
      const Idx p0 = cells.first - lo;
      for (Idx p = p0; p < p0 + nOwn; ++p) f(p);
      return;
    }
    for (i32 k = 0; k < nOwn; ++k) f(static_cast<Idx>(cells.list[k] - lo));
  }
  template <class F>
  void ownFree(F&& f) const {
    own([&](Idx p) {
      if (!fixed(p)) f(p);
    });
  }
  // f(face element, POS element, NEG element) for the faces of the list.
  template <class F>
  void eachFace(F&& f) const {
    const i32 lo = g.IpCVF;
    const i32 n = faces.size();
    for (i32 k = 1; k <= n; ++k) {
      const i32 face = faces.at(k);
      f(static_cast<Idx>(face - 1), static_cast<Idx>(g.posCell(face) - lo),
        static_cast<Idx>(g.negCell(face) - lo));
    }
  }
  // w(POS) += fcApos·v(NEG), w(NEG) += fcAneg·v(POS) over the faces of the list.
  void addFaceTerms(const double* v, double* w) const {
    eachFace([&](Idx f, Idx c1, Idx c2) {
      w[c1] += apos[f] * v[c2];
      w[c2] += aneg[f] * v[c1];
    });
  }
};

double residual(const Sys& y, const double* x, double* b) {
  if (y.empty()) return 0;
  y.own([&](Idx p) { b[p] = y.fixed(p) ? 0.0 : y.Rp[p] - y.Ap[p] * x[p]; });
  y.addFaceTerms(x, b);
  double s = 0;
  y.own([&](Idx p) { s += std::abs(b[p]); });
  return s;
}

double* data(cf::Array<double, 2>& a) {
  return a.data();
}

void fillLocal(cf::Array<double, 2>& a, double v) {
  std::fill(a.begin(), a.end(), v);
}

void precond(UskKIVA& k, const Sys& y, UskGridService& s, bool IsParallel, i32 n, const double* v,
             std::span<double> wSpan) {
  double* w = wSpan.data();
  if (n == 0) {
    y.own([&](Idx p) { w[p] = y.fixed(p) ? 0.0 : v[p] / (y.Ap[p] + 1e-40); });
    return;
  }
  fillLocal(k.KIV_WRK, 0.0);
  if (n < 0) return;
  double* wrk = data(k.KIV_WRK);
  for (i32 j = 1; j <= n; ++j) {
    if (!y.empty()) {
      y.own([&](Idx p) { w[p] = y.fixed(p) ? 0.0 : v[p]; });
      y.addFaceTerms(wrk, w);
      y.ownFree([&](Idx p) { w[p] = w[p] / (y.Ap[p] + 1e-40); });
    }
    if (IsParallel) uskReal8Exchange(s.grid, wSpan);
    if (j < n) std::copy_n(w, k.KIV_WRK.size(), wrk);
  }
}

// R.runs over R's rows: rows of 4 or 6 entries whose neighbours lie at the same offsets from
// the row's element run together (kMinRun rows at least, kMaxRun at most, so that the step of
// the fused pass runs ahead of the trial residual by little more than the lag); the other rows
// make the runs of no pattern between them.
void makeRuns(UskKIVARows& R) {
  constexpr i32 kMinRun = 4, kMaxRun = 256;
  R.runs.clear();
  const i32 n = static_cast<i32>(R.elem.size());
  const auto pattern = [&](i32 r, UskKIVARun& u) {
    const i32 e0 = R.start[static_cast<std::size_t>(r)];
    u.n = R.start[static_cast<std::size_t>(r) + 1] - e0;
    if (u.n != 4 && u.n != 6) {
      u.n = 0;
      return;
    }
    for (i32 k = 0; k < u.n; ++k)
      u.off[static_cast<std::size_t>(k)] =
          R.other[static_cast<std::size_t>(e0 + k)] - R.elem[static_cast<std::size_t>(r)];
  };
  const auto add = [&](UskKIVARun u) {
    if (u.n != 0 && u.count < kMinRun) u.n = 0;
    if (u.n == 0 && !R.runs.empty() && R.runs.back().n == 0 && R.runs.back().count < kMaxRun) {
      R.runs.back().count += u.count;
      return;
    }
    R.runs.push_back(u);
  };
  UskKIVARun cur;
  for (i32 r = 0; r < n; ++r) {
    UskKIVARun u;
    pattern(r, u);
    if (cur.count > 0 && cur.count < kMaxRun && u.n != 0 && u.n == cur.n && u.off == cur.off) {
      ++cur.count;
      continue;
    }
    if (cur.count > 0) add(cur);
    cur = u;
    cur.first = r;
    cur.count = 1;
  }
  if (cur.count > 0) add(cur);
}

// The rows of y's lists in R, made anew when the lists or the grid ranges differ from those R
// was made for; R's arrays keep their storage, so the lists of another phase of the same size
// allocate nothing.
void makeRows(UskKIVARows& R, const Sys& y) {
  const UskGrid& g = y.g;
  const UskKIVARows::Key key{y.cells.count, y.cells.first, y.faces.count, y.faces.first,
                             y.cells.list,  y.faces.list,  g.IpCVF,       g.IpCVL,
                             g.IFXYZ_P,     g.IsCVL};
  if (R.made && R.key == key) return;
  const std::size_t nOwn = static_cast<std::size_t>(y.nOwn);
  R.elem.resize(nOwn);
  R.rowOf.assign(static_cast<std::size_t>(std::max(g.IpCVL - g.IpCVF + 1, 0)), -1);
  i32 r = 0;
  y.own([&](Idx p) {
    R.elem[static_cast<std::size_t>(r)] = static_cast<i32>(p);
    R.rowOf[static_cast<std::size_t>(p)] = r++;
  });
  R.start.assign(nOwn + 1, 0);
  const auto row = [&](Idx p) { return R.rowOf[static_cast<std::size_t>(p)]; };
  y.eachFace([&](Idx, Idx c1, Idx c2) {
    if (row(c1) >= 0) ++R.start[static_cast<std::size_t>(row(c1)) + 1];
    if (row(c2) >= 0) ++R.start[static_cast<std::size_t>(row(c2)) + 1];
  });
  for (std::size_t k = 1; k <= nOwn; ++k) R.start[k] += R.start[k - 1];
  const std::size_t n = static_cast<std::size_t>(R.start[nOwn]);
  R.other.resize(n);
  R.val.resize(n + 1);
  R.slot.resize(2 * static_cast<std::size_t>(y.faces.size()));
  // The entries in face order: as the face loop adds them, fcApos before fcAneg.
  R.fill.assign(R.start.begin(), R.start.end() - 1);
  std::size_t k = 0;
  y.eachFace([&](Idx, Idx c1, Idx c2) {
    i32 ePos = static_cast<i32>(n), eNeg = static_cast<i32>(n);
    if (row(c1) >= 0) {
      ePos = R.fill[static_cast<std::size_t>(row(c1))]++;
      R.other[static_cast<std::size_t>(ePos)] = static_cast<i32>(c2);
    }
    if (row(c2) >= 0) {
      eNeg = R.fill[static_cast<std::size_t>(row(c2))]++;
      R.other[static_cast<std::size_t>(eNeg)] = static_cast<i32>(c1);
    }
    R.slot[k++] = ePos;
    R.slot[k++] = eNeg;
  });
  // The lag of the rows: the trial residual of row r reads the rows up to r + lag at most.
  R.lag = 0;
  for (std::size_t q = 0; q < nOwn; ++q)
    for (i32 e = R.start[q]; e < R.start[q + 1]; ++e) {
      const i32 o = row(R.other[static_cast<std::size_t>(e)]);
      if (o > static_cast<i32>(q)) R.lag = std::max(R.lag, static_cast<std::size_t>(o) - q);
    }
  makeRuns(R);
  R.contiguous = nOwn > 0;
  for (std::size_t q = 1; q < nOwn; ++q)
    R.contiguous = R.contiguous && R.elem[q] == R.elem[q - 1] + 1;
  R.key = key;
  R.made = true;
}

// R.val = the coefficients of y's faces in the places makeRows gave them, face by face.
void fillValues(UskKIVARows& R, const Sys& y) {
  double* const val = R.val.data();
  const i32* const slot = R.slot.data();
  const double* const apos = y.apos;
  const double* const aneg = y.aneg;
  const auto put = [&](std::size_t k, Idx f) {
    val[slot[2 * k]] = apos[f];
    val[slot[2 * k + 1]] = aneg[f];
  };
  const std::size_t n = static_cast<std::size_t>(y.faces.size());
  if (y.faces.list == nullptr) {
    const Idx f0 = y.faces.first - 1;
    for (std::size_t k = 0; k < n; ++k) put(k, f0 + static_cast<Idx>(k));
    return;
  }
  for (std::size_t k = 0; k < n; ++k) put(k, static_cast<Idx>(y.faces.list[k] - 1));
}

// The rows of the system over raw arrays, which a pass holds in registers.
struct RowsView {
  const i32 *elem, *start, *other;
  const double *val, *Ap, *Rp;
  std::span<const UskKIVARun> runs;

  // The residual of v in row r of element p: Rp − Ap·v (0 in a fixed cell), then the face terms
  // of the row; AnyFixed false: no row is a fixed cell.
  template <bool AnyFixed>
  [[gnu::always_inline]] double residualAt(std::size_t r, Idx p, const double* v) const {
    const double ap = Ap[p];
    const double acc = AnyFixed && ap > kUskFixedAp ? 0.0 : Rp[p] - ap * v[p];
    const i32 e0 = start[r], n = start[r + 1] - e0;
    // The inner cells of uniform grids, in two and three dimensions, without the loop's tests.
    if (n == 4) return addTerms<4>(acc, e0, v);
    if (n == 6) return addTerms<6>(acc, e0, v);
    return addTerms(acc, e0, n, v);
  }
  // acc + the face terms of the n entries from e0 on, in their order.
  template <i32 N>
  [[gnu::always_inline]] double addTerms(double acc, i32 e0, const double* v) const {
#pragma GCC unroll 8
    for (i32 e = e0; e < e0 + N; ++e) acc = acc + val[e] * v[other[e]];
    return acc;
  }
  [[gnu::always_inline]] double addTerms(double acc, i32 e0, i32 n, const double* v) const {
    for (i32 e = e0; e < e0 + n; ++e) acc = acc + val[e] * v[other[e]];
    return acc;
  }
};

template <bool Contiguous>
[[gnu::always_inline]] inline Idx elemAt(const RowsView& w, std::size_t r, Idx p0) {
  return Contiguous ? p0 + static_cast<Idx>(r) : w.elem[r];
}

// out(r, p, residual of v) for the rows of run u in order, p the element of row r; rows of a
// pattern run read their N neighbours at the run's offsets from p and their entries one after
// the other, without the row starts and the neighbours of the rows.
template <bool Contiguous, bool AnyFixed, i32 N, class Out>
[[gnu::always_inline]] inline void patternRows(const RowsView& w, const UskKIVARun& u, Idx p0,
                                               const double* v, Out& out) {
  Idx off[N];
  for (i32 k = 0; k < N; ++k) off[k] = u.off[static_cast<std::size_t>(k)];
  const double* val = w.val + w.start[u.first];
  const std::size_t end = static_cast<std::size_t>(u.first + u.count);
  for (std::size_t r = static_cast<std::size_t>(u.first); r < end; ++r, val += N) {
    const Idx p = elemAt<Contiguous>(w, r, p0);
    const double ap = w.Ap[p];
    double acc = AnyFixed && ap > kUskFixedAp ? 0.0 : w.Rp[p] - ap * v[p];
#pragma GCC unroll 8
    for (i32 k = 0; k < N; ++k) acc = acc + val[k] * v[p + off[k]];
    out(r, p, acc);
  }
}

template <bool Contiguous, bool AnyFixed, class Out>
[[gnu::always_inline]] inline void residualRows(const RowsView& w, const UskKIVARun& u, Idx p0,
                                                const double* v, Out&& out) {
  if (u.n == 4) return patternRows<Contiguous, AnyFixed, 4>(w, u, p0, v, out);
  if (u.n == 6) return patternRows<Contiguous, AnyFixed, 6>(w, u, p0, v, out);
  const std::size_t end = static_cast<std::size_t>(u.first + u.count);
  for (std::size_t r = static_cast<std::size_t>(u.first); r < end; ++r) {
    const Idx p = elemAt<Contiguous>(w, r, p0);
    out(r, p, w.residualAt<AnyFixed>(r, p, v));
  }
}

using kiva::Norms;
using kiva::Sums2;

// The passes of the iteration below, each a function of its own, so that its sums and pointers
// stay in registers. They walk the n rows: with Contiguous the elements p0, p0 + 1, ... in
// order (not read from the rows); AnyFixed false: no row is a fixed cell, so none is tested.

// f(p, Ap(p)) for the free cells of the rows in order.
template <bool Contiguous, bool AnyFixed, class F>
[[gnu::always_inline]] inline void eachFreeRow(const RowsView& w, std::size_t n, Idx p0, F&& f) {
  for (std::size_t r = 0; r < n; ++r) {
    const Idx p = Contiguous ? p0 + static_cast<Idx>(r) : w.elem[r];
    const double ap = w.Ap[p];
    if (AnyFixed && ap > kUskFixedAp) continue;
    f(p, ap);
  }
}

// KIV_B = the residual of the correction over the n rows (fixed cells with their face terms
// alone) and the sum of its magnitudes; with iterations to come, over the free cells also its
// preconditioned form and the trial correction, which takes the correction in a fixed cell.
template <bool Contiguous, bool AnyFixed>
[[gnu::noinline]] double startPass(const RowsView w, Idx p0, const kiva::DiagonalVectors v,
                                   bool iterations) {
  double s = 0;
  const auto out = [&](std::size_t, Idx p, double res) {
    v.b[p] = res;
    s += std::abs(res);
    if (!iterations) return;
    const double ap = w.Ap[p];
    if (AnyFixed && ap > kUskFixedAp) {
      v.xt[p] = v.x[p];
      return;
    }
    const double f = res / (ap + 1e-40);
    v.fb[p] = f;
    v.xt[p] = v.x[p] + f;
  };
  for (const UskKIVARun& u : w.runs) residualRows<Contiguous, AnyFixed>(w, u, p0, v.x, out);
  return s;
}

// KIV_RK at element p = res, the residual of the trial correction xt there; over a free cell
// the sums of lambda. First: the first iteration, whose product vectors are zero (not read).
template <bool AnyFixed, bool First>
[[gnu::always_inline]] inline void trialAt(const RowsView& w, Idx p, double res,
                                           const kiva::DiagonalVectors& v, double& a0, double& a1) {
  v.bt[p] = res;
  if (AnyFixed && w.Ap[p] > kUskFixedAp) return;
  const double qb = First ? 0.0 : v.qb[p];
  const double q = First ? 0.0 : v.q[p];
  a0 += (res - v.b[p]) * qb;
  a1 += q * qb;
}

// KIV_RK = the residual of the trial correction xt over the rows; the sums of lambda over the
// free cells.
template <bool Contiguous, bool AnyFixed, bool First>
[[gnu::noinline]] Sums2 trialPass(const RowsView w, Idx p0, const kiva::DiagonalVectors v) {
  double a0 = 0, a1 = 0;
  const auto out = [&](std::size_t, Idx p, double res) {
    trialAt<AnyFixed, First>(w, p, res, v, a0, a1);
  };
  for (const UskKIVARun& u : w.runs) residualRows<Contiguous, AnyFixed>(w, u, p0, v.xt, out);
  return {a0, a1};
}

// The new search direction and product vector over the free cells; the sums KIV_QB·KIV_B and
// KIV_QB·KIV_Q. First: the first iteration, from a zero search direction and product vector.
template <bool Contiguous, bool AnyFixed, bool First>
[[gnu::noinline]] Sums2 directionPass(const RowsView w, std::size_t n, Idx p0,
                                      const kiva::DiagonalVectors v, double lambda) {
  double c0 = 0, c1 = 0;
  eachFreeRow<Contiguous, AnyFixed>(
      w, n, p0, [&](Idx p, double ap) { kiva::directionAt<First>(v, p, ap, lambda, c0, c1); });
  return {c0, c1};
}

// The step over the free cells and its norms.
template <bool Contiguous, bool AnyFixed>
[[gnu::noinline]] Norms stepPass(const RowsView w, std::size_t n, Idx p0,
                                 const kiva::DiagonalVectors v, double alpha, bool more) {
  double maxRes = 0, sumRes = 0, maxCor = 0;
  eachFreeRow<Contiguous, AnyFixed>(w, n, p0, [&](Idx p, double ap) {
    kiva::stepAt(v, p, ap, alpha, more, maxRes, sumRes, maxCor);
  });
  return {maxRes, sumRes, maxCor};
}

// The step over the free cells with another iteration to come, and the next iteration's trial
// residual lag rows behind it (the rows it reads are stepped by then and still in the cache):
// the norms of the step and the sums of lambda, each formed row by row in the order of its own
// pass.
template <bool Contiguous, bool AnyFixed>
[[gnu::noinline]] std::pair<Norms, Sums2> stepTrialPass(const RowsView w, std::size_t n, Idx p0,
                                                        const kiva::DiagonalVectors v, double alpha,
                                                        std::size_t lag) {
  double maxRes = 0, sumRes = 0, maxCor = 0, a0 = 0, a1 = 0;
  const auto out = [&](std::size_t, Idx p, double res) {
    trialAt<AnyFixed, false>(w, p, res, v, a0, a1);
  };
  std::size_t stepped = 0;
  for (const UskKIVARun& u : w.runs) {
    const std::size_t need = std::min(n, static_cast<std::size_t>(u.first + u.count) + lag);
    for (; stepped < need; ++stepped) {
      const Idx p = elemAt<Contiguous>(w, stepped, p0);
      const double ap = w.Ap[p];
      if (AnyFixed && ap > kUskFixedAp) continue;
      kiva::stepAt(v, p, ap, alpha, true, maxRes, sumRes, maxCor);
    }
    residualRows<Contiguous, AnyFixed>(w, u, p0, v.xt, out);
  }
  return {{maxRes, sumRes, maxCor}, {a0, a1}};
}

// pass(Contiguous, AnyFixed, rows, first element) with the two choices of rows R as constants.
template <class Pass>
auto passOver(const UskKIVARows& R, bool anyFixed, Pass&& pass) {
  using std::bool_constant;
  const std::size_t n = R.elem.size();
  if (R.contiguous) {
    const Idx p0 = R.elem[0];
    return anyFixed ? pass(bool_constant<true>{}, bool_constant<true>{}, n, p0)
                    : pass(bool_constant<true>{}, bool_constant<false>{}, n, p0);
  }
  return anyFixed ? pass(bool_constant<false>{}, bool_constant<true>{}, n, 0)
                  : pass(bool_constant<false>{}, bool_constant<false>{}, n, 0);
}

// The iteration with diagonal scaling in three passes per iteration over the rows, bit for bit
// the arithmetic of the stored-vector passes (each row adds its face terms in the order of the
// face loop; each quotient by the diagonal is formed once, where its vector changes). The
// vectors change roles as in the structured KIVA: KIV_B keeps the residual before the trial
// update, KIV_WRK its preconditioned form, KIV_RK receives the residual of the trial correction,
// KIV_FB holds the trial correction itself, the vector that is exchanged and enters the
// residual; KIV_QB is the preconditioned product vector and the correction keeps the iterate.
// The first iteration takes the search direction and the product vectors as zero: they are
// neither cleared nor read before it writes them. anyFixed: a row is a fixed cell.
class Diagonal {
 public:
  Diagonal(const Sys& y, UskKIVA& k, UskGridService& s, const UskLES& L, const LesProfiler& prof,
           const kiva::Labels& lab, bool anyFixed)
      : y_(y),
        R_(k.rows),
        s_(s),
        L_(L),
        prof_(prof),
        lab_(lab),
        xtArr_(k.KIV_FB),
        v_{L.clFCOR.data(), data(k.KIV_B), data(k.KIV_WRK), data(k.KIV_RK),
           data(k.KIV_FB),  data(k.KIV_Q), data(k.KIV_QB),  data(k.KIV_PK)},
        anyFixed_(anyFixed) {
    makeRows(R_, y_);
    fillValues(R_, y_);
  }

  // s0: KIV_B = the residual of the correction over the own cells of the list, fixed cells
  // with their face terms alone; with iterations to come, also its preconditioned form and the
  // first trial correction (every cell the residual reads outside the rows takes what the
  // correction holds there, and so does a fixed cell).
  double start(bool iterations) {
    if (R_.elem.empty()) {
      if (iterations) std::copy_n(v_.x, size(), v_.xt);
      return 0;
    }
    if (iterations) {
      // The elements outside the rows; with the rows one block, those before and after it.
      const std::size_t n = size();
      if (R_.contiguous) {
        const std::size_t lo = std::min<std::size_t>(static_cast<std::size_t>(R_.elem[0]), n);
        const std::size_t hi = std::min(lo + R_.elem.size(), n);
        std::copy_n(v_.x, lo, v_.xt);
        std::copy(v_.x + hi, v_.x + n, v_.xt + hi);
      } else {
        std::copy_n(v_.x, n, v_.xt);
      }
    }
    return passOver(R_, anyFixed_, [&](auto contiguous, auto anyFixed, std::size_t, Idx p0) {
      return startPass<contiguous, anyFixed>(rowsView(), p0, v_, iterations);
    });
  }

  bool trialReady() const { return pending_; }
  void takeTrial(double a[2]) {
    pending_ = false;
    a[0] += pendingA_[0];
    a[1] += pendingA_[1];
  }
  // The preconditioned residual and the trial correction are made by the step before; their
  // phases stay in the profile, in the order of the stored passes.
  void trial(std::int32_t it) {
    { kiva::Phase ph(prof_, it, lab_.precondB); }
    kiva::Phase ph(prof_, it, lab_.trial);
  }
  void exchange() { uskReal8Exchange(s_.grid, xtArr_.span()); }

  // KIV_RK = the residual of the trial correction; the sums of lambda over the free cells.
  void trialResidual(std::int32_t it, double a[2]) {
    kiva::Phase ph(prof_, it, lab_.lambdaLocal);
    const Sums2 s = trialRows(first_);
    a[0] += s.a0;
    a[1] += s.a1;
  }

  // The new search direction and product vector and its preconditioned form; the sums
  // KIV_QB·KIV_B and KIV_QB·KIV_Q.
  void direction(std::int32_t it, double lambda, double c[2]) {
    kiva::Phase ph(prof_, it, lab_.precondQ);
    const Sums2 s =
        passOver(R_, anyFixed_, [&](auto contiguous, auto anyFixed, std::size_t n, Idx p0) {
          return first_ ? directionPass<contiguous, anyFixed, true>(rowsView(), n, p0, v_, lambda)
                        : directionPass<contiguous, anyFixed, false>(rowsView(), n, p0, v_, lambda);
        });
    first_ = false;
    c[0] += s.a0;
    c[1] += s.a1;
  }

  // After iterations of a parallel run: the halo of the correction holds the trial values of
  // the last exchange, as the stored passes leave it (a step that made the next trial
  // correction has put them there before exchanging it).
  void keepHalo() {
    if (!pending_) haloToCorrection();
  }

  // The correction keeps the trial value (halo included, as exchanged) and KIV_B its residual.
  void breakdown() {
    std::copy_n(v_.xt, size(), v_.x);
    y_.own([&](Idx p) { v_.b[p] = v_.bt[p]; });
  }

  // With another iteration to come, the step also makes the next iteration's trial residual and
  // its sums of lambda, which that iteration takes over: in a parallel run after the exchange of
  // the trial correction, reducing those sums with the norms of the step in one collective
  // call; serially, when no profiler waits for the phases, lag rows behind the step. When the
  // stop test ends the loop they are dropped.
  bool step(std::int32_t it, double alpha, bool more, double& maxResOut, double& sumResOut,
            double& maxCorOut) {
    Norms nm;
    bool reduced = false;
    if (more && L_.IsParallel) {
      nm = stepRows(alpha, true);
      haloToCorrection();
      {
        kiva::Phase ph(prof_, it + 1, lab_.exchange);
        exchange();
      }
      Sums2 a;
      {
        kiva::Phase ph(prof_, it + 1, lab_.lambdaLocal);
        a = trialRows(false);
      }
      kiva::Phase ph(prof_, it + 1, lab_.lambdaSum);
      kiva::sumMaxAll(nm, a);
      hold(a.a0, a.a1);
      reduced = true;
    } else if (more && !prof_.start && !prof_.stop) {
      const auto [n, a] =
          passOver(R_, anyFixed_, [&](auto contiguous, auto anyFixed, std::size_t n, Idx p0) {
            return stepTrialPass<contiguous, anyFixed>(rowsView(), n, p0, v_, alpha, R_.lag);
          });
      nm = n;
      hold(a.a0, a.a1);
    } else {
      nm = stepRows(alpha, more);
    }
    maxResOut = nm.maxRes;
    sumResOut = nm.sumRes;
    maxCorOut = nm.maxCor;
    return reduced;
  }

 private:
  void hold(double a0, double a1) {
    pendingA_[0] = a0;
    pendingA_[1] = a1;
    pending_ = true;
  }

  Norms stepRows(double alpha, bool more) {
    return passOver(R_, anyFixed_, [&](auto contiguous, auto anyFixed, std::size_t n, Idx p0) {
      return stepPass<contiguous, anyFixed>(rowsView(), n, p0, v_, alpha, more);
    });
  }

  Sums2 trialRows(bool first) {
    return passOver(R_, anyFixed_, [&](auto contiguous, auto anyFixed, std::size_t, Idx p0) {
      return first ? trialPass<contiguous, anyFixed, true>(rowsView(), p0, v_)
                   : trialPass<contiguous, anyFixed, false>(rowsView(), p0, v_);
    });
  }

  // The halo of the correction = the halo of the trial correction.
  void haloToCorrection() {
    const UskGrid& g = y_.g;
    const std::size_t first = static_cast<std::size_t>(g.IsCVL + 1 - g.IpCVF);
    for (std::size_t e = first; e < size(); ++e) v_.x[e] = v_.xt[e];
  }

  RowsView rowsView() const {
    return {R_.elem.data(), R_.start.data(), R_.other.data(), R_.val.data(), y_.Ap, y_.Rp, R_.runs};
  }

  // The elements the correction and the trial correction share.
  std::size_t size() const { return std::min<std::size_t>(L_.clFCOR.size(), xtArr_.size()); }

  const Sys& y_;
  UskKIVARows& R_;
  UskGridService& s_;
  const UskLES& L_;
  const LesProfiler& prof_;
  const kiva::Labels& lab_;
  cf::Array<double, 2>& xtArr_;
  kiva::DiagonalVectors v_;
  bool anyFixed_ = false;  // a row is a fixed cell
  bool first_ = true;      // the first iteration is to come
  bool pending_ = false;   // the next iteration's trial residual and sums of lambda are made
  double pendingA_[2] = {0, 0};
};

constexpr std::array<std::pair<const char*, cf::Array<double, 2> UskKIVA::*>, 7> kVectors{{
    {"KIV_B", &UskKIVA::KIV_B},
    {"KIV_FB", &UskKIVA::KIV_FB},
    {"KIV_Q", &UskKIVA::KIV_Q},
    {"KIV_QB", &UskKIVA::KIV_QB},
    {"KIV_PK", &UskKIVA::KIV_PK},
    {"KIV_RK", &UskKIVA::KIV_RK},
    {"KIV_WRK", &UskKIVA::KIV_WRK},
}};

}  // namespace

void uskKIVAAlloc(HcContext& c, UskKIVA& k) {
  for (const auto& [name, member] : kVectors)
    uskAllocCellArrayR8(c, c.fields.reg, c.uskr, name, k.*member, true);
  acCheckErrors(c);
}

void uskKIVAFree(HcContext& c, UskKIVA& k) {
  for (const auto& [name, member] : kVectors) uskFreeCellArrayR8(c.fields.reg, name, k.*member);
}

void uskKIVAPrecond(UskKIVA& k, const UskLES& L, UskGridService& s, std::int32_t n,
                    std::span<const double> v, std::span<double> w) {
  precond(k, Sys(L, s), s, L.IsParallel, n, v.data(), w);
}

void uskKIVAResidual(UskKIVA& k, const UskLES& L, const UskGridService& s, double& sum) {
  sum = residual(Sys(L, s), L.clFCOR.data(), data(k.KIV_B));
}

void uskKIVASolve(UskKIVA& k, const UskLES& L, UskGridService& s, const LesCurrent& cur,
                  std::int32_t NoJacobi, bool allCells) {
  if (allCells) {
    uskSetPhaseCellList(s, kUskPhaseSpace);
    uskSetPhaseFaceList(s, kUskPhaseSpace);
  }
  const Sys y(L, s);
  const LesProfiler& prof = cur.prof;
  double* x = L.clFCOR.data();
  double* b = data(k.KIV_B);
  const auto exchangeFCOR = [&] { uskReal8Exchange(s.grid, L.clFCOR); };

  const i32 n = cur.acGetPHIMaxIter();
  static constexpr kiva::Labels kLabels{.precondB = "uskKiva_4.1",
                                        .trial = "uskKiva_4.2",
                                        .exchange = "clCOR.exchange",
                                        .trialRes = "",
                                        .lambdaLocal = "LAMDA",
                                        .lambdaSum = "LAMDA.exchange",
                                        .precondQ = "KivaPrecomb"};
  bool anyFixed = false;
  {
    kiva::Phase ph(prof, 0, "uskFirstPREPARE");
    y.own([&](Idx p) {
      if (!y.fixed(p)) return;
      x[p] = y.Rp[p] / y.Ap[p];
      anyFixed = true;
    });
    // A fixed cell beside the sub-domain's edge is a halo cell of the neighbour: its value
    // must be there before the first residual, else that residual misses its coupling and the
    // recurrences carry the error into every later iteration.
    if (L.IsParallel) exchangeFCOR();
  }
  std::optional<Diagonal> fused;
  if (NoJacobi == 0) fused.emplace(y, k, s, L, prof, kLabels, anyFixed);
  double s0 = fused ? fused->start(n >= 1) : residual(y, x, b);
  if (L.IsParallel) mpSUM_8(s0);
  if (fused) {
    kiva::run(cur, L.IsParallel, n, s0, 1e-30, kLabels, *fused);
    if (L.IsParallel && n >= 1) fused->keepHalo();
    return;
  }
  fillLocal(k.KIV_PK, 0.0);
  fillLocal(k.KIV_Q, 0.0);
  fillLocal(k.KIV_QB, 0.0);

  const kiva::Vectors v{
      x, b, data(k.KIV_FB), data(k.KIV_Q), data(k.KIV_QB), data(k.KIV_PK), data(k.KIV_RK)};
  kiva::iterate(
      cur, L.IsParallel, n, s0, 1e-30, kLabels, v, [&](auto f) { y.ownFree(f); },
      [&](bool second) {
        if (second)
          precond(k, y, s, L.IsParallel, NoJacobi, v.q, k.KIV_QB.span());
        else
          precond(k, y, s, L.IsParallel, NoJacobi, v.b, k.KIV_FB.span());
      },
      [&] { residual(y, x, b); }, exchangeFCOR);
}

}  // namespace hc
