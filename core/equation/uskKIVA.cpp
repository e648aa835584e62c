#include "core/equation/uskKIVA.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
    // The list holds its own cells first: the walk stops at the first cell beyond IsCVL.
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

double* data(UskTable<double>& a) {
  return a.v.data();
}

void fillLocal(UskTable<double>& a, double v) {
  std::fill(a.v.begin(), a.v.end(), v);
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
    if (j < n) std::copy_n(w, k.KIV_WRK.v.size(), wrk);
  }
}

constexpr std::array<std::pair<const char*, UskTable<double> UskKIVA::*>, 7> kVectors{{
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
  for (const auto& [name, member] : kVectors) uskFreeCellArrayR8(c.fields.reg, k.*member);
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
  {
    kiva::Phase ph(prof, 0, "uskFirstPREPARE");
    y.own([&](Idx p) {
      if (y.fixed(p)) x[p] = y.Rp[p] / y.Ap[p];
    });
    // A fixed cell beside the sub-domain's edge is a halo cell of the neighbour: its value
    // must be there before the first residual, else that residual misses its coupling and the
    // recurrences carry the error into every later iteration.
    if (L.IsParallel) exchangeFCOR();
  }
  double s0 = residual(y, x, b);
  if (L.IsParallel) mpSUM_8(s0);
  fillLocal(k.KIV_PK, 0.0);
  fillLocal(k.KIV_Q, 0.0);
  fillLocal(k.KIV_QB, 0.0);

  static constexpr kiva::Labels kLabels{.precondB = "uskKiva_4.1",
                                        .trial = "uskKiva_4.2",
                                        .exchange = "clCOR.exchange",
                                        .trialRes = "",
                                        .lambdaLocal = "LAMDA",
                                        .lambdaSum = "LAMDA.exchange",
                                        .precondQ = "KivaPrecomb"};
  const kiva::Vectors v{
      x, b, data(k.KIV_FB), data(k.KIV_Q), data(k.KIV_QB), data(k.KIV_PK), data(k.KIV_RK)};
  kiva::iterate(
      cur, L.IsParallel, n, s0, 1e-30, kLabels, v, [&](auto f) { y.ownFree(f); },
      [&](bool second) {
        if (second)
          precond(k, y, s, L.IsParallel, NoJacobi, v.q, k.KIV_QB.v);
        else
          precond(k, y, s, L.IsParallel, NoJacobi, v.b, k.KIV_FB.v);
      },
      [&] { residual(y, x, b); }, exchangeFCOR);
}

}  // namespace hc
