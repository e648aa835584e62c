#include "core/equation/stkDeriv.h"

#include <algorithm>

#include "core/base/acContext.h"
#include "les/stkLES.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

// A 3-D array of bounds lo..hi (X fastest) as a base pointer and the distances along Y and Z.
template <class T>
struct Raw {
  T* data;
  std::array<std::int32_t, 3> lo;
  std::array<std::ptrdiff_t, 3> st;
  std::ptrdiff_t at(std::int32_t ix, std::int32_t iy, std::int32_t iz) const {
    return (ix - lo[0]) + st[1] * (iy - lo[1]) + st[2] * (iz - lo[2]);
  }
};

// The kind of derivative a direction of the gradient field takes.
enum class GradKind { Boundary, Edge, Cross };

// Direction D of the gradient of the field u (the variable, or the velocity component along A)
// into g at every property flow CV, 0 at the other property CVs: a plain loop over the arrays,
// each line of CVs along X set up once.
template <int D, int A, GradKind K>
void gradFieldDir(const StkGridState& s, const Raw<const double>& u, const Raw<double>& g) {
  using stkderiv::Line;
  const std::int32_t* map = s.mapcv.span().data();
  const std::ptrdiff_t mst = D == 0 ? 1 : D == 1 ? s.HeldSY : s.HeldSZ;
  const std::ptrdiff_t ust = u.st[D], uA = u.st[A];
  const StkRange &X = s.R[0], &Y = s.R[1], &Z = s.R[2];
  // A CV lies at a sub-domain link when one of its indices is in the halo layer of a link.
  const auto link = [&](int d, std::int32_t i) {
    const StkRange& r = s.R[d];
    return s.N(d) > 1 && ((i == r.IPF && r.IPF != 2) || (i == r.IPL && r.IPL != s.N(d) - 1));
  };
  for (std::int32_t iz = Z.IPF; iz <= Z.IPL; ++iz) {
    for (std::int32_t iy = Y.IPF; iy <= Y.IPL; ++iy) {
      const bool lineLink = link(1, iy) || link(2, iz);
      std::ptrdiff_t pm = s.held(X.IPF, iy, iz), pu = u.at(X.IPF, iy, iz), pg = g.at(X.IPF, iy, iz);
      for (std::int32_t ix = X.IPF; ix <= X.IPL; ++ix, ++pm, ++pu, ++pg) {
        if ((map[pm] & kMapFlow) == 0) {
          g.data[pg] = 0.0;
          continue;
        }
        const std::int32_t i = D == 0 ? ix : D == 1 ? iy : iz;
        const Line<std::int32_t> M = stkderiv::lineAt(map, pm, i, mst);
        const Line<double> V = stkderiv::lineAt(u.data, pu, i, ust);
        if constexpr (K == GradKind::Boundary) {
          g.data[pg] = stkderiv::gradBoundary<D>(s, i, V, M);
        } else if constexpr (K == GradKind::Edge) {
          g.data[pg] = stkderiv::edgeGradLine<D>(s, i, V, M);
        } else {
          const std::int32_t j = A == 0 ? ix : A == 1 ? iy : iz;
          const Line<double> V1{V.data, V.p0 + uA, V.st};
          g.data[pg] = stkderiv::dUcrossLine<D, A>(s, i, j, V, V1, M, lineLink || link(0, ix));
        }
      }
    }
  }
}

// Direction D of the gradient of variable iphi, whose velocity axis is A (-1: not a velocity).
template <int D>
void gradField(const StkGridState& s, const Raw<const double>& u, const Raw<double>& g, int A) {
  if (A == D) return gradFieldDir<D, D, GradKind::Edge>(s, u, g);
  switch (A) {
    case 0:
      return gradFieldDir<D, 0, GradKind::Cross>(s, u, g);
    case 1:
      return gradFieldDir<D, 1, GradKind::Cross>(s, u, g);
    case 2:
      return gradFieldDir<D, 2, GradKind::Cross>(s, u, g);
    default:
      return gradFieldDir<D, D, GradKind::Boundary>(s, u, g);
  }
}

// Sets the held CVs of a outside the property CVs to 0: with gradFieldDir, which writes every
// property CV, each element is written once.
void zeroOutsideProperty(const StkGridState& s, cf::Array3<double>& a) {
  const StkRange &X = s.R[0], &Y = s.R[1], &Z = s.R[2];
  const std::ptrdiff_t ex = a.extent(0), ey = a.extent(1), ez = a.extent(2);
  double* const d = a.span().data();
  for (std::ptrdiff_t kz = 0; kz < ez; ++kz)
    for (std::ptrdiff_t ky = 0; ky < ey; ++ky) {
      double* const row = d + ex * (ky + ey * kz);
      const std::int32_t iy = a.lo(1) + static_cast<std::int32_t>(ky);
      const std::int32_t iz = a.lo(2) + static_cast<std::int32_t>(kz);
      if (iy < Y.IPF || iy > Y.IPL || iz < Z.IPF || iz > Z.IPL) {
        std::fill_n(row, ex, 0.0);
        continue;
      }
      std::fill(row, row + (X.IPF - a.lo(0)), 0.0);
      std::fill(row + (X.IPL + 1 - a.lo(0)), row + ex, 0.0);
    }
}

}  // namespace

void stkCalcGradField(HcContext& c, std::int32_t iphi) {
  const StkGridState& s = c.stk;
  const AcPhiIndex& idx = c.cas.PhiIdx;
  std::array<cf::Array3<double>*, 3> grad{&c.marr.s.Grad_X, &c.marr.s.Grad_Y, &c.marr.s.Grad_Z};
  std::array<bool, 3> on{};
  for (int d = 0; d < 3; ++d) {
    on[d] = s.N(d) > 1 && !grad[d]->empty();
    if (!on[d]) continue;
    if (iphi >= 1)
      zeroOutsideProperty(s, *grad[d]);
    else
      std::ranges::fill(grad[d]->span(), 0.0);
  }
  // The velocity component the variable is (its derivative along its own axis is taken at its
  // face), else -1.
  const int A = iphi == 0          ? -1
                : iphi == idx.IUGX ? 0
                : iphi == idx.IUGY ? 1
                : iphi == idx.IUGZ ? 2
                                   : -1;
  if (iphi >= 1) {
    const StkArray3<double> f = stkderiv::column(c.views.F8, iphi);
    const Raw<const double> u{f.data, f.lo, stkderiv::strides(f)};
    for (int d = 0; d < 3; ++d) {
      if (!on[d]) continue;
      cf::Array3<double>& a = *grad[d];
      const Raw<double> g{a.span().data(),
                          {a.lo(0), a.lo(1), a.lo(2)},
                          {1, a.extent(0), a.extent(0) * a.extent(1)}};
      if (d == 0) gradField<0>(s, u, g, A);
      if (d == 1) gradField<1>(s, u, g, A);
      if (d == 2) gradField<2>(s, u, g, A);
    }
  }
  if (!c.run.IsParallel) return;
  for (int d = 0; d < 3; ++d)
    if (on[d]) stkReal8Exchange(c.split, stkView(*grad[d]), false);
}

void stkCurVelocityGradient(const StkGridState& s, const StkArray4<double>& F8,
                            const AcPhiIndex& idx, const CvPos& c,
                            std::array<std::array<double, 3>, 3>& S) {
  // G(i, j): the derivative of velocity component i along direction j.
  const double G[3][3] = {
      {stkCurDUxDx(s, F8, idx, c), stkCurDUxDy(s, F8, idx, c), stkCurDUxDz(s, F8, idx, c)},
      {stkCurDUyDx(s, F8, idx, c), stkCurDUyDy(s, F8, idx, c), stkCurDUyDz(s, F8, idx, c)},
      {stkCurDUzDx(s, F8, idx, c), stkCurDUzDy(s, F8, idx, c), stkCurDUzDz(s, F8, idx, c)}};
  if (s.cartesian()) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) S[i][j] = (G[i][j] + G[j][i]) / 2;
    return;
  }
  // Cylindrical: the low-face velocities over the centre radius.
  const double r = s.g.x(c.ix);
  const bool onAxis = !(r > 0);
  const auto overR = [&](double v) { return onAxis ? 0.0 : v / r; };
  const double Ur = idx.IUGX == 0 ? 0.0 : overR(stkderiv::column(F8, idx.IUGX)(c.ix, c.iy, c.iz));
  const double Ut = idx.IUGY == 0 ? 0.0 : overR(stkderiv::column(F8, idx.IUGY)(c.ix, c.iy, c.iz));
  S[0][0] = G[0][0];
  S[1][1] = overR(G[1][1]) + Ur;
  S[2][2] = G[2][2];
  S[0][1] = S[1][0] = (overR(G[0][1]) + G[1][0] - Ut) / 2;
  S[0][2] = S[2][0] = (G[2][0] + G[0][2]) / 2;
  S[1][2] = S[2][1] = (overR(G[2][1]) + G[1][2]) / 2;
}

}  // namespace hc
