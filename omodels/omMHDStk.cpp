// The model on the structured grid: E from the face values of PHIE, the cell current as the
// distance-weighted mean of the face currents, and the sources.
#include <cmath>

#include "core/base/acContext.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkDiffCoef.h"
#include "core/equation/stkSystem.h"
#include "core/grid/stkAccess.h"
#include "core/grid/stkIter.h"
#include "omodels/omMHD.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

// Both flow and structure CVs take part in the face loops, so the potential current can pass
// through structure; separate tests below confine u × B to flow CVs.
constexpr std::int32_t kActive = kMapFlow | kMapStruct;

// What the structured kernels read of the grid and the fields, unpacked once per entry.
struct MdStkKit {
  const StkGridState* g = nullptr;
  const i32* map = nullptr;
  const float* vol = nullptr;
  std::array<const float*, 3> area{};
  const double* phi = nullptr;
  // Null for a velocity component without a variable (slot 0); boundVelocity then leaves that
  // component at zero.
  std::array<const double*, 3> ug{};
  const float* sigma = nullptr;
  // Index counts. On an axis held from end to end, CVs 2 to N-1 are calculated and 1 and N are
  // boundary nodes; N = 1 means the axis has no faces to work on.
  std::array<i32, 3> N{1, 1, 1};
  std::array<bool, 3> cyc{};
  std::array<std::ptrdiff_t, 3> st{};
  bool cyl = false;

  // Width of CV q along axis a (the Y width times the radius on a cylindrical grid).
  float width(int a, const CvPos& q) const {
    const float w = stkWidths(*g, axisOf(a))(q.index(axisOf(a)));
    return cyl && a == 1 ? w * g->g.x(q.ix) : w;
  }
  // For both weights m is the CV on the low side of the face, so the face between m-1 and m is
  // asked for with m-1.
  float lowW(int a, i32 m) const { return stkLowWeights(*g, axisOf(a))(m); }
  float highW(int a, i32 m) const { return stkHighWeights(*g, axisOf(a))(m); }
  bool flowMat(const CvPos& q) const { return g->g.MatF(q.ix, q.iy, q.iz) != 0; }
  bool structMat(const CvPos& q) const { return g->g.MatS(q.ix, q.iy, q.iz) != 0; }
};

// The kit keeps bare pointers into the context and the state and owns nothing, so it must be built
// again after any of those arrays is reallocated.
MdStkKit stkKit(const HcContext& c, const OmMHDState& s) {
  MdStkKit k;
  const StkGridState& g = c.stk;
  k.g = &g;
  k.map = g.mapcv.span().data();
  k.vol = g.volume.span().data();
  for (int a = 0; a < 3; ++a) {
    const std::size_t d = static_cast<std::size_t>(a);
    k.area[d] = stkAreas(g, axisOf(a)).span().data();
    k.N[d] = g.N(a);
    // A single-index axis is not treated as cyclic, which keeps the index arithmetic of the wrap
    // face away from it.
    k.cyc[d] = g.IsCycleBC[d] && g.N(a) > 1;
    k.st[d] = stkiter::stride(g, axisOf(a));
    k.ug[d] = s.UG[d] != 0 ? c.views.F8.column(s.UG[d]).data : nullptr;
  }
  k.phi = c.views.F8.column(s.iPHIE).data;
  k.sigma = s.mdSIGMA.span().data();
  k.cyl = !g.cartesian();
  return k;
}

// q moved to index m along axis a.
CvPos along(const MdStkKit& k, const CvPos& q, int a, i32 m) {
  CvPos r = q;
  i32& i = a == 0 ? r.ix : a == 1 ? r.iy : r.iz;
  // The linear position and the index must move together: going from index 3 to 5 adds two
  // strides, going back subtracts them.
  r.p += (m - i) * k.st[static_cast<std::size_t>(a)];
  i = m;
  return r;
}

// The bounds are borrowed from mapcv, so the vector must have the same layout as that map. The
// view does not own the data.
cf::View<double> heldView(const HcContext& c, std::vector<double>& v) {
  const cf::Array3<std::int32_t>& m = c.stk.mapcv;
  return {v.data(), {m.lo(0), m.lo(1), m.lo(2)}, {m.hi(0), m.hi(1), m.hi(2)}, 1};
}

void exchange(HcContext& c, std::vector<double>& v) {
  if (c.run.IsParallel) stkReal8Exchange(c.split, heldView(c, v), false);
}

template <class F>
void forCalcCVs(const StkGridState& g, F&& f) {
  stkiter::box(g, stkiter::calcLo(g), stkiter::calcHi(g), f);
}

// For every pair of the other two calculated indices of axis a: f(q) with q at index m.
template <class F>
void forSide(const StkGridState& g, int a, i32 m, F&& f) {
  // Both limits of axis a collapse to m, which may also lie outside the calculated range, as with
  // the boundary node at index N.
  std::array<std::int32_t, 3> lo = stkiter::calcLo(g), hi = stkiter::calcHi(g);
  lo[static_cast<std::size_t>(a)] = hi[static_cast<std::size_t>(a)] = m;
  stkiter::box(g, lo, hi, f);
}

// True when the index after IPL is the last one held, so that the node at N is the end of the
// domain and not a neighbour's CV. holdsLow is the counterpart for the node at index 1.
bool holdsHigh(const StkGridState& g, int a) {
  return g.N(a) == g.R[static_cast<std::size_t>(a)].IPL + 1;
}
bool holdsLow(const StkGridState& g, int a) {
  return g.R[static_cast<std::size_t>(a)].IPF == 2;
}

// Slot 0 means the output was not asked for, so callers need no test of their own.
void putUser(HcContext& c, i32 u, Idx p, float v) {
  if (u != 0) c.fields.F4.view().column(u).data[p] = v;
}

std::array<double, 3> cellVelocity(const HcContext& c, const CvPos& q) {
  std::array<double, 3> u{};
  stkCurVelocity8(c.stk, c.views.F8, c.cas.PhiIdx, q, u[0], u[1], u[2]);
  return u;
}

// ---- E -----------------------------------------------------------------------------------------

// The face value of PHIE at the face of axis a whose high CV is q, into W at q (Wrap: also at
// index N).
void mdFacePHIE(const MdStkKit& k, const float* gam, int a, std::vector<double>& W, const CvPos& q,
                FaceKind kind) {
  const std::size_t d = static_cast<std::size_t>(a);
  const i32 m = q.index(axisOf(a));
  const Idx H = q.p, L = q.p - k.st[d];
  const auto at = [](std::vector<double>& v, Idx p) -> double& {
    return v[static_cast<std::size_t>(p)];
  };
  switch (kind) {
    case FaceKind::Interior: {
      const CvPos l = along(k, q, a, m - 1);
      // Where flow meets structure the face value is weighted by the half-cell conductances, which
      // makes the flux equal on both sides. With widths 1, coefficients 1 and 3 and PHIE 0 and 4,
      // gL = 2 and gH = 6 give 24 / 8 = 3, where a plain midpoint gives 2.
      if ((k.structMat(q) && k.flowMat(l)) || (k.flowMat(q) && k.structMat(l))) {
        const double gL = 2.0 * gam[L] / k.width(a, l);
        const double gH = 2.0 * gam[H] / k.width(a, q);
        at(W, H) = (gL * k.phi[L] + gH * k.phi[H]) / (gL + gH);
      } else {
        at(W, H) = k.lowW(a, m - 1) * k.phi[L] + double{k.highW(a, m - 1)} * k.phi[H];
      }
      return;
    }
    case FaceKind::Wrap: {
      const i32 n = k.N[d];
      // q stands at index 2 here, so n - 3 strides lead to the last calculated CV, n - 1, and n -
      // 2 strides to index n. For n = 10 these are 9 and 10. Storing the same value at both ends
      // lets the difference in mdCalcE work without a cyclic case.
      const Idx last = q.p + (n - 3) * k.st[d];
      const double v = k.lowW(a, n - 1) * k.phi[last] + double{k.highW(a, n - 1)} * k.phi[H];
      at(W, H) = v;
      at(W, q.p + (n - 2) * k.st[d]) = v;
      return;
    }
    case FaceKind::Cut:
      // A cut face takes the PHIE stored beyond it, in the boundary node or the empty CV, as the
      // value on the face itself. mdCalcJ relies on the same meaning when it divides by half a
      // width.
      at(W, H) = m == 2 ? k.phi[L] : (k.map[H] & kMapEmpty) != 0 ? k.phi[H] : k.phi[L];
      return;
  }
}

}  // namespace

void mdCalcE(HcContext& c, OmMHDState& s) {
  std::int32_t iphi = s.iPHIE;
  // Must come before the face loop, which reads GamG for the faces between flow and structure.
  stkCalcGamGS(c, iphi);
  const MdStkKit k = stkKit(c, s);
  const StkGridState& g = c.stk;
  const float* gam = c.stkWork.GamG.span().data();
  for (int a = 0; a < 3; ++a) {
    const std::size_t d = static_cast<std::size_t>(a);
    if (k.N[d] < 2) continue;
    std::vector<double>& W = s.W[d];
    std::ranges::fill(W, 0.0);
    stkForEachFace(g, axisOf(a), kActive,
                   [&](const CvPos& q, FaceKind kind) { mdFacePHIE(k, gam, a, W, q, kind); });
    // The face at N takes the value of the boundary node; on a cyclic axis the wrap face has
    // already filled it.
    if (holdsHigh(g, a) && !k.cyc[d])
      forSide(g, a, k.N[d], [&](const CvPos& q) { W[static_cast<std::size_t>(q.p)] = k.phi[q.p]; });
  }
  forCalcCVs(g, [&](const CvPos& q) {
    const std::size_t p = static_cast<std::size_t>(q.p);
    for (int a = 0; a < 3; ++a) {
      const std::size_t d = static_cast<std::size_t>(a);
      double e = 0;
      if (k.N[d] >= 2) {
        // With face values 3 and 5 and a width of 0.5, E is -4. The raw width is an angle on the
        // cylindrical Y axis, hence the further division by the radius.
        e = -(s.W[d][p + static_cast<std::size_t>(k.st[d])] - s.W[d][p]) /
            stkWidths(g, axisOf(a))(q.index(axisOf(a)));
        if (k.cyl && a == 1) e /= g.g.x(q.ix);
      }
      s.E[d][p] = e;
      putUser(c, s.iE[d], q.p, static_cast<float>(e));
    }
  });
  // The axis of a full-circle cylindrical grid: the first radial CV takes the ring mean of PHIE
  // as the potential at the axis.
  if (k.cyl && k.cyc[1] && g.R[0].ISF == 2 && k.N[0] > 2) {
    for (i32 kz = g.R[2].ISF; kz <= g.R[2].ISL; ++kz) {
      double sum = 0, ang = 0;
      for (i32 j = g.R[1].ISF; j <= g.R[1].ISL; ++j) {
        // The mean is weighted by the angular widths: PHIE 1 and 4 over widths 1 and 2 give 9 / 3
        // = 3.
        sum += k.phi[g.held(2, j, kz)] * g.g.dy(j);
        ang += g.g.dy(j);
      }
      const double axis = sum / ang;
      for (i32 j = g.R[1].ISF; j <= g.R[1].ISL; ++j) {
        // p + 1 is the next radial CV, which relies on X being the contiguous index. The face used
        // is the one between radial CVs 2 and 3.
        const Idx p = g.held(2, j, kz);
        const float face =
            static_cast<float>(k.lowW(0, 2) * k.phi[p] + double{k.highW(0, 2)} * k.phi[p + 1]);
        const float ex = static_cast<float>((axis - face) / g.g.dx(2));
        // Replaces the radial E that the general loop stored for this CV, so this block has to
        // stay after that loop and before the exchange.
        s.E[0][static_cast<std::size_t>(p)] = ex;
        putUser(c, s.iE[0], p, ex);
      }
    }
  }
  for (int a = 0; a < 3; ++a)
    if (k.N[static_cast<std::size_t>(a)] > 1) exchange(c, s.E[static_cast<std::size_t>(a)]);
}

// Outside flow CVs the result is zero, so callers can add it to E without testing the material.
std::array<double, 3> omMHDCellUxBSt(const HcContext& c, const OmMHDState& s, const CvPos& at) {
  if ((c.stk.mapcv.span()[static_cast<std::size_t>(at.p)] & kMapFlow) == 0) return {0, 0, 0};
  return mdCross(cellVelocity(c, at), mdB(s, static_cast<std::size_t>(at.p)));
}

namespace {

std::array<double, 3> boundVelocity(const MdStkKit& k, int a, std::int32_t p, std::int32_t q,
                                    const CvPos& at) {
  std::array<double, 3> u{0, 0, 0};
  for (int b = 0; b < 3; ++b) {
    const std::size_t d = static_cast<std::size_t>(b);
    if (k.ug[d] == nullptr) continue;
    // Velocities are staggered: the normal component lies on the boundary face p itself, while the
    // others belong to the node plane q and are averaged from the two faces of the node. Face
    // values 2 and 4 give 3; an axis with one index has a single value to take.
    if (b == a) {
      u[d] = k.ug[d][along(k, at, a, p).p];
      continue;
    }
    const CvPos node = along(k, at, a, q);
    if (k.N[d] == 1) {
      u[d] = k.ug[d][node.p];
    } else {
      u[d] = 0.5 * (k.ug[d][node.p] + k.ug[d][node.p + k.st[d]]);
    }
  }
  return u;
}

}  // namespace

std::array<double, 3> mdBoundVelocity(const HcContext& c, const OmMHDState& s, int a,
                                      std::int32_t p, std::int32_t q, const CvPos& at) {
  // Builds a whole kit for one look-up; the loops in this file call boundVelocity with the kit
  // they already have.
  return boundVelocity(stkKit(c, s), a, p, q, at);
}

// ---- J -------------------------------------------------------------------------------------

void mdCalcJ(HcContext& c, OmMHDState& s) {
  // Each face adds its current times area times the half width of the CV, and the sum is divided
  // by the volume at the end. For a CV of width 2, area 3 and volume 6, face currents 4 and 8 give
  // (12 + 24) / 6 = 6, their mean.
  const MdStkKit k = stkKit(c, s);
  const StkGridState& g = c.stk;
  for (std::size_t d = 0; d < 3; ++d) {
    std::ranges::fill(s.J[d], 0.0);
    // From here s.W holds cell velocities instead of face potentials. CVs that are not flow keep
    // the zero.
    std::ranges::fill(s.W[d], 0.0);
  }
  forCalcCVs(g, [&](const CvPos& q) {
    if ((k.map[q.p] & kMapFlow) == 0) return;
    const std::array<double, 3> u = cellVelocity(c, q);
    for (std::size_t d = 0; d < 3; ++d) s.W[d][static_cast<std::size_t>(q.p)] = u[d];
  });
  // The faces next to a neighbouring block need the velocity of its CVs, so the exchange has to
  // precede the face loop.
  for (std::vector<double>& w : s.W) exchange(c, w);
  const auto uxb = [&](Idx p) {
    const std::size_t i = static_cast<std::size_t>(p);
    return mdCross({s.W[0][i], s.W[1][i], s.W[2][i]}, mdB(s, i));
  };
  for (int a = 0; a < 3; ++a) {
    const std::size_t d = static_cast<std::size_t>(a);
    if (k.N[d] < 2) continue;
    std::vector<double>& J = s.J[d];
    const auto add = [&](Idx p, double hA, double jf) {
      J[static_cast<std::size_t>(p)] += hA * jf;
    };
    stkForEachFace(g, axisOf(a), kActive, [&](const CvPos& q, FaceKind kind) {
      const i32 m = q.index(axisOf(a));
      const Idx H = q.p;
      // The sign of the area is dropped because jf already carries the direction along the
      // positive axis.
      const double A = std::abs(k.area[d][H]);
      if (kind == FaceKind::Cut) {
        // Low boundary faces are added by the boundary step below; taking them here as well would
        // count them twice.
        if (m == 2) return;
        const CvPos l = along(k, q, a, m - 1);
        const double dphi = k.phi[H] - k.phi[l.p];
        // Only the side that is not empty receives the current, driven over its own half width.
        // There is no u × B part on such a face.
        if ((k.map[H] & kMapEmpty) != 0) {
          const double hL = 0.5 * k.width(a, l);
          add(l.p, hL * A, -k.sigma[l.p] * dphi / hL);
        } else {
          const double hH = 0.5 * k.width(a, q);
          add(H, hH * A, -k.sigma[H] * dphi / hH);
        }
        return;
      }
      const i32 lm = kind == FaceKind::Wrap ? k.N[d] - 1 : m - 1;
      const CvPos l = along(k, q, a, lm);
      const float hL = 0.5f * k.width(a, l), hH = 0.5f * k.width(a, q);
      const float aL = k.sigma[l.p] / hL, aH = k.sigma[H] / hH;
      // The two half cells act as resistances in series. With sigma 2 and half widths 1, aL = aH =
      // 2 and K = 1. The small constant avoids 0 / 0 when neither side conducts, and one side with
      // zero sigma is enough to stop the current.
      const float K = aH * aL / (aL + aH + 1e-20f);
      const double D = K * (k.phi[H] - k.phi[l.p]);
      double jf = -D;
      if (k.flowMat(l) && k.flowMat(q)) {
        const double ubf = k.lowW(a, lm) * uxb(l.p)[d] + double{k.highW(a, lm)} * uxb(H)[d];
        // (hH + hL) * K is the effective conductivity of the pair, 2 in the example above, and
        // multiplies the weighted u × B of the two CVs.
        jf = double{hH + hL} * K * ubf - D;
      }
      add(l.p, hL * A, jf);
      add(H, hH * A, jf);
    });
    // The wrap face has already served both ends of a cyclic axis.
    if (k.cyc[d]) continue;
    // The domain-boundary faces: the potential current, and u × B of the boundary velocity.
    const auto boundary = [&](i32 cm, i32 node, i32 faceAt, i32 nodeAt, double sign) {
      forSide(g, a, cm, [&](const CvPos& q) {
        const double h = 0.5 * k.width(a, q);
        const CvPos b = along(k, q, a, node);
        // The sign turns the difference from node to CV into a gradient along the positive axis.
        // At the low end with sigma 1, node 5, CV 3 and h = 0.5, jf is +4, a current that enters
        // the CV.
        double jf = -k.sigma[q.p] * sign * (k.phi[b.p] - k.phi[q.p]) / h;
        if ((k.map[q.p] & kMapFlow) != 0)
          jf += k.sigma[q.p] * mdCross(boundVelocity(k, a, faceAt, nodeAt, q),
                                       mdB(s, static_cast<std::size_t>(q.p)))[d];
        const double A = std::abs(k.area[d][along(k, q, a, faceAt).p]);
        add(q.p, h * A, jf);
      });
    };
    // The high end uses index N for node, face and velocity plane. At the low end the face is
    // stored at index 2 and the node at 1, so the arguments differ.
    if (holdsHigh(g, a)) boundary(k.N[d] - 1, k.N[d], k.N[d], k.N[d], 1.0);
    if (holdsLow(g, a)) boundary(2, 1, 2, 1, -1.0);
  }
  forCalcCVs(g, [&](const CvPos& q) {
    const std::size_t p = static_cast<std::size_t>(q.p);
    for (std::size_t d = 0; d < 3; ++d) {
      s.J[d][p] /= k.vol[q.p];
      putUser(c, s.iJ[d], q.p, static_cast<float>(s.J[d][p]));
    }
  });
  // Done after the division by volume, so that neighbours receive densities and not partial sums.
  for (std::vector<double>& j : s.J) exchange(c, j);
}

// Writes sigma (E + u × B) straight from the cell values into the same output slots as mdCalcJ, so
// the later of the two calls decides what is seen. It reads the E of mdCalcE and leaves s.J alone.
void mdCellCurrentOut(HcContext& c, const OmMHDState& s) {
  const StkGridState& g = c.stk;
  const float* sigma = s.mdSIGMA.span().data();
  std::array<std::int32_t, 3> lo = stkiter::propLo(g), hi = stkiter::propHi(g);
  stkiter::box(g, lo, hi, [&](const CvPos& q) {
    const std::size_t p = static_cast<std::size_t>(q.p);
    const std::array<double, 3> ub = omMHDCellUxBSt(c, s, q);
    for (std::size_t d = 0; d < 3; ++d) {
      putUser(c, s.iJ[d], q.p, static_cast<float>(sigma[p] * (ub[d] + s.E[d][p])));
      putUser(c, s.iUB[d], q.p, static_cast<float>(ub[d]));
    }
  });
}

// ---- sources ---------------------------------------------------------------------------------

namespace {

// The PHIE source: the outflow of −σ u × B of every calculated flow CV.
void mdPhieSource(HcContext& c, OmMHDState& s, const StkSystem& sys) {
  const MdStkKit k = stkKit(c, s);
  const StkGridState& g = c.stk;
  // s.W now takes the cell vector -sigma u × B, one component per axis, so results of mdCalcE or
  // mdCalcJ in it are lost.
  for (std::size_t d = 0; d < 3; ++d)
    if (k.N[d] > 1) std::ranges::fill(s.W[d], 0.0);
  forCalcCVs(g, [&](const CvPos& q) {
    if ((k.map[q.p] & kMapFlow) == 0) return;
    const std::array<double, 3> ub = omMHDCellUxBSt(c, s, q);
    for (std::size_t d = 0; d < 3; ++d)
      if (k.N[d] > 1) s.W[d][static_cast<std::size_t>(q.p)] = -k.sigma[q.p] * ub[d];
  });
  for (std::size_t d = 0; d < 3; ++d)
    if (k.N[d] > 1) exchange(c, s.W[d]);
  for (int a = 0; a < 3; ++a) {
    const std::size_t d = static_cast<std::size_t>(a);
    if (k.N[d] < 2 || k.cyc[d]) continue;
    const auto node = [&](i32 cm, i32 at, i32 faceAt, i32 nodeAt) {
      forSide(g, a, cm, [&](const CvPos& q) {
        if ((k.map[q.p] & kMapFlow) == 0) return;
        const std::array<double, 3> ub =
            mdCross(boundVelocity(k, a, faceAt, nodeAt, q), mdB(s, static_cast<std::size_t>(q.p)));
        // The boundary node receives the product of the boundary velocity with the sigma and B of
        // the adjacent CV, as no CV lies beyond it. The divergence below reads this node directly
        // as the face value.
        s.W[d][static_cast<std::size_t>(along(k, q, a, at).p)] = -k.sigma[q.p] * ub[d];
      });
    };
    if (holdsHigh(g, a)) node(k.N[d] - 1, k.N[d], k.N[d], k.N[d]);
    if (holdsLow(g, a)) node(2, 1, 2, 1);
  }
  double scratch = 0;
  // Without a residual record the sum goes to a local that is dropped, which spares a test in the
  // loop.
  double& term = sys.res != nullptr ? sys.res->CurRefTotRes : scratch;
  forCalcCVs(g, [&](const CvPos& q) {
    if ((k.map[q.p] & kMapFlow) == 0) return;
    double S = 0;
    for (int a = 0; a < 3; ++a) {
      const std::size_t d = static_cast<std::size_t>(a);
      const i32 n = k.N[d];
      if (n < 2) continue;
      const std::vector<double>& W = s.W[d];
      const auto w = [&](Idx p) { return W[static_cast<std::size_t>(p)]; };
      const i32 m = q.index(axisOf(a));
      const Idx st = k.st[d];
      // Both ends of a cyclic axis use this one mean of CVs n - 1 and 2, so what leaves through
      // one end enters through the other.
      const auto wrap = [&] {
        const Idx last = q.p + (n - 1 - m) * st, first = q.p + (2 - m) * st;
        return k.lowW(a, n - 1) * w(last) + double{k.highW(a, n - 1)} * w(first);
      };
      // A face towards an empty or structure CV keeps the value zero, so the induced current does
      // not pass through it.
      const auto blocked = [&](Idx p) { return (k.map[p] & (kMapEmpty | kMapStruct)) != 0; };
      double we = 0, ww = 0;
      if (m + 1 == n) {
        we = k.cyc[d] ? wrap() : w(q.p + st);
      } else if (!blocked(q.p + st)) {
        we = k.lowW(a, m) * w(q.p) + double{k.highW(a, m)} * w(q.p + st);
      }
      if (m == 2) {
        ww = k.cyc[d] ? wrap() : w(q.p - st);
      } else if (!blocked(q.p - st)) {
        ww = k.lowW(a, m - 1) * w(q.p - st) + double{k.highW(a, m - 1)} * w(q.p);
      }
      // Outflow through the high face less inflow through the low one: values 3 and 1 on areas of
      // 2 give 4. The areas keep their sign here, unlike in mdCalcJ.
      S += we * k.area[d][q.p + st] - ww * k.area[d][q.p];
    }
    sys.Rp.data[q.p] += S;
    term += std::abs(S);
    putUser(c, s.iSRC_PHIE, q.p, static_cast<float>(S / k.vol[q.p]));
  });
}

}  // namespace

void mdMHDsource(HcContext& c, OmMHDState& s, const StkTermInputs& in, const StkSystem& sys) {
  if (!s.IsMHD || !s.allocated) return;
  if (in.iphi == s.iPHIE) {
    mdPhieSource(c, s, sys);
    return;
  }
  const MdStkKit k = stkKit(c, s);
  const StkGridState& g = c.stk;
  const StkBCKit bk = stkBCKit(c);
  const float* rho = c.marr.s.RhoG.empty() ? nullptr : c.marr.s.RhoG.span().data();
  // Three kinds of equation get a source: PHIE, a velocity component and a turbulence quantity
  // accepted by omMHDAddsKE. The others return before the loop.
  int comp = -1;
  for (int d = 0; d < 3; ++d)
    if (s.UG[static_cast<std::size_t>(d)] == in.iphi) comp = d;
  const bool ke = comp < 0 && omMHDAddsKE(c, s, in.iphi);
  if (comp < 0 && !ke) return;
  // Index 0 only keeps the value in range for the turbulence case, which returns before using it.
  const std::size_t cd = static_cast<std::size_t>(comp < 0 ? 0 : comp);
  forCalcCVs(g, [&](const CvPos& q) {
    if ((k.map[q.p] & kMapFlow) == 0) return;
    const std::size_t p = static_cast<std::size_t>(q.p);
    const double V = k.vol[q.p];
    const std::array<float, 3> B = mdB(s, p);
    const float sig = k.sigma[q.p];
    if (ke) {
      const double kt = c.views.F8.column(s.KTUR).data[q.p];
      const double eps = c.views.F8.column(s.EPSTUR).data[q.p];
      const float a = omMHDKESink(sig, B, rho != nullptr ? rho[q.p] : 1.0f, kt, eps, s.Ctur1M);
      stkBCApplyToSide(bk, q, false, a * V, 0.0, 0.0);
      if (in.iphi == s.KTUR) putUser(c, s.iMHDSRC_K, q.p, static_cast<float>(-a * kt));
      if (in.iphi == s.EPSTUR)
        putUser(c, s.iMHDSRC_EPS, q.p, static_cast<float>(-a * (eps + 1e-40)));
      return;
    }
    if (s.IsBalanceSRC) {
      // Takes the current from the last mdCalcJ, so that call must precede this branch.
      const std::array<double, 3> Jc{s.J[0][p], s.J[1][p], s.J[2][p]};
      const double F = mdCross(Jc, B)[cd] * V;
      const double Sp = sig * (double{B[0]} * B[0] + double{B[1]} * B[1] + double{B[2]} * B[2]) * V;
      stkBCApplyToSide(bk, q, false, -Sp, 0.0, F);
      putUser(c, s.iSRC_B_U[cd], q.p, static_cast<float>(F / V));
      return;
    }
    const std::array<double, 3> u = cellVelocity(c, q);
    // The force comes back as a coefficient and a reference velocity, so the part that depends on
    // the solved component can be treated implicitly. For f.Sp = 2, f.uref = 3 and u = 1 the
    // reported force per volume is 4.
    const MdCellForce f = omMHDCellForce(sig, B, {s.E[0][p], s.E[1][p], s.E[2][p]}, u, comp);
    const double Sp = f.Sp * V;
    stkBCApplyToSide(bk, q, false, Sp, f.uref, 0.0);
    putUser(c, s.iSRC_B_U[cd], q.p, static_cast<float>(f.Sp * (f.uref - u[cd])));
    // Written with the third component only, so the output is filled once per round of velocity
    // equations.
    if (comp == 2) putUser(c, s.iEBnormZ, q.p, static_cast<float>(f.EBz));
  });
}

}  // namespace hc
