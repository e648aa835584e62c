/*
 * Fills the wall distance LDIS and sets up the equation for the WDIS variable, from which LDIS can
 * also be derived. The direct routes take the distance from each CV centre to the nearest wall
 * face centre: the serial one through a tree, the brute-force one by scanning all faces, the
 * parallel one after gathering the faces one coordinate at a time. In the other route
 * stkSetWDISGamma and stkSetWDISSources prepare the equation, and once it is solved
 * stkCalcLDISFromWDIS turns value and gradient into a distance.
 */
#include "core/equation/stkLdis.h"

#include <vector>

#include "core/base/acContext.h"
#include "core/equation/stkBC.h"
#include "core/equation/stkDeriv.h"
#include "core/grid/stkIter.h"
#include "ftools/atVector.h"
#include "parall/stkExchange.h"

namespace hc {

namespace {

bool cylindrical(const StkGridState& s) {
  return !s.g.cartesian();
}

// The high face of CV i along an axis of n CVs: the low face of the next CV, or the far side
// of the one CV of a degenerate axis (whose face table holds its low face only).
float highFace(const cf::Array1<float>& face, const cf::Array1<float>& size, std::int32_t n,
               std::int32_t i) {
  // With one CV, a low face at 0 and a size of 2, the high face is 0 + 2 = 2; face(2) is not read.
  return n > 1 ? face(i + 1) : face(1) + size(1);
}

// The CV centre, in Cartesian coordinates when convert.
std::array<float, 3> centre(const StkGridState& s, const CvPos& q, bool convert) {
  std::array<float, 3> p{s.g.x(q.ix), s.g.y(q.iy), s.g.z(q.iz)};
  if (convert) ft::cyltocart(p.data());
  return p;
}

// The signed distance of CV q: +d at a flow CV, -d elsewhere.
float signedAt(const StkGridState& s, const CvPos& q, float d) {
  return (s.mapcv(q.ix, q.iy, q.iz) & kMapFlow) != 0 ? d : -d;
}

// f(q) for the CVs of lo..hi without mapcv bit 0.
template <class F>
void forComputedCVs(const StkGridState& s, const std::array<std::int32_t, 3>& lo,
                    const std::array<std::int32_t, 3>& hi, F&& f) {
  stkiter::box(s, lo, hi, [&](const CvPos& q) {
    if ((s.mapcv(q.ix, q.iy, q.iz) & kMapEmpty) == 0) f(q);
  });
}

// LDIS = 0 everywhere.
cf::Array3<float>& clearedLDIS(HcContext& c) {
  // The direct routes skip CVs with the empty bit, so this is what leaves 0 there instead of an
  // older distance.
  cf::Array3<float>& L = c.marr.s.LDIS;
  for (float& v : L) v = 0.0f;
  return L;
}

}  // namespace

// The point lies on the given face and keeps the CV centre's other two coordinates. It is in grid
// coordinates; callers convert it when they need Cartesian ones.
std::array<float, 3> stkWallFaceCentre(const StkGridState& s, const CvPos& q, std::int16_t side) {
  const cf::StkGrid& g = s.g;
  std::array<float, 3> p{g.x(q.ix), g.y(q.iy), g.z(q.iz)};
  switch (side) {
    case 1:
      p[0] = g.xface(q.ix);
      break;
    case 2:
      p[0] = highFace(g.xface, g.dx, g.NX, q.ix);
      break;
    case 4:
      p[1] = g.yface(q.iy);
      break;
    case 8:
      p[1] = highFace(g.yface, g.dy, g.NY, q.iy);
      break;
    case 16:
      p[2] = g.zface(q.iz);
      break;
    // Any side value not listed above ends up here, as the high face along Z.
    default:
      p[2] = highFace(g.zface, g.dz, g.NZ, q.iz);
      break;
  }
  return p;
}

// Counts sides, not CVs: flags of 5 (sides 1 and 4) add 2. The total has to match what
// stkCollectWallFace stores in one pass, so both must visit the same faces.
void stkCountWallFace(LdisState& st, std::int16_t flags) {
  for (const std::int16_t side : kStkWallSides)
    if (flags & side) ++st.WallFaceCount;
}

void stkCollectWallFace(LdisState& st, const StkGridState& s, const CvPos& q, std::int16_t flags) {
  const bool convert = cylindrical(s) && s.g.NY > 1;
  for (const std::int16_t side : kStkWallSides) {
    if (!(flags & side)) continue;
    std::array<float, 3> p = stkWallFaceCentre(s, q, side);
    if (convert) ft::cyltocart(p.data());
    // Each pass stores a single coordinate per face: pass 1 the first, pass 2 the second, pass 3
    // the third. The walk order must be the same in all passes, or the coordinates of different
    // faces would be combined.
    st.store(st.pass >= 1 && st.pass <= 3 ? p[static_cast<std::size_t>(st.pass - 1)] : 0.0f);
  }
}

void stkMinDistToWallFaces(LdisState& st, const StkGridState& s, const CvPos& q,
                           std::int16_t flags) {
  for (const std::int16_t side : kStkWallSides) {
    if (!(flags & side)) continue;
    std::array<float, 3> p = stkWallFaceCentre(s, q, side);
    stkMinDistToPoint(st, s, p);
  }
}

// The conversion overwrites the caller's point, so the same p must not be passed in twice on a
// cylindrical grid. The reference point in st has to be Cartesian as well.
void stkMinDistToPoint(LdisState& st, const StkGridState& s, std::array<float, 3>& p) {
  if (cylindrical(s)) ft::cyltocart(p.data());
  st.keepMin(p[0], p[1], p[2]);
}

void stkWallDistBC(const StkBCKit& k, const StkGridState& s, const CvPos& q, std::int16_t flags) {
  const cf::StkGrid& g = s.g;
  const std::array<float, 3> centre{g.x(q.ix), g.y(q.iy), g.z(q.iz)};
  for (int side = 0; side < 6; ++side) {
    const std::int16_t mask = kStkWallSides[static_cast<std::size_t>(side)];
    if (!(flags & mask)) continue;
    const auto a = static_cast<std::size_t>(side / 2);
    // Sides 2a and 2a + 1 belong to axis a, with the even one high. This relies on kStkWallSides
    // listing the high side of each axis before the low one.
    const bool high = side % 2 == 0;
    // The distance along the axis between the face and the CV centre.
    const float f = stkWallFaceCentre(s, q, mask)[a];
    const float delta = high ? f - centre[a] : centre[a] - f;
    double coef = stkbc::faceArea(s, q, side) / delta;
    // Along Y a cylindrical grid measures delta as an angle, and dividing by the radius makes it
    // an arc length. An area of 2 and a delta of 0.5 give 4, and at radius 2 the coefficient
    // becomes 2.
    if (a == 1 && cylindrical(s)) coef /= g.x(q.ix);
    stkBCApplyToSide(k, q, false, coef, 0.0, 0.0);
    const Idx step = stkiter::stride(s, axisOf(static_cast<int>(a)));
    // The position across the wall gets the wall's value, a distance of zero.
    k.phi[q.p + (high ? step : -step)] = 0.0;
  }
}

void stkCalcLDIS(HcContext& c) {
  if (c.run.IsParallel) {
    stkCalcLDISParallel(c);
    return;
  }
  const StkGridState& s = c.stk;
  const bool cyl = cylindrical(s);
  // Every wall face, converted on a cylindrical grid, in one tree.
  std::array<std::vector<float>, 3> f;
  stkForEachWallFace(c, [&](const CvPos& q, std::int16_t flags, bool) {
    for (const std::int16_t side : kStkWallSides) {
      if (!(flags & side)) continue;
      std::array<float, 3> p = stkWallFaceCentre(s, q, side);
      if (cyl) ft::cyltocart(p.data());
      for (std::size_t a = 0; a < 3; ++a) f[a].push_back(p[a]);
    }
  });
  // The tree is built after the walk over the faces has ended, as it needs the complete coordinate
  // lists.
  const LdisTree tree(f[0], f[1], f[2]);
  cf::Array3<float>& L = clearedLDIS(c);
  forComputedCVs(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    const std::array<float, 3> p = centre(s, q, cyl);
    L(q.ix, q.iy, q.iz) = signedAt(s, q, tree.nearest(p[0], p[1], p[2], kLdisStart));
  });
}

void stkCalcLDISBruteForce(HcContext& c) {
  const StkGridState& s = c.stk;
  cf::Array3<float>& L = clearedLDIS(c);
  LdisState st;
  forComputedCVs(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    // Both the reference point and the minimum must be reset for each CV before its scan, or the
    // minimum of the previous CV would carry over. The cost is the number of CVs times the number
    // of wall faces.
    st.ref = centre(s, q, cylindrical(s));
    st.MinDist = kLdisStart;
    stkForEachWallFace(c, [&](const CvPos& w, std::int16_t flags, bool) {
      stkMinDistToWallFaces(st, s, w, flags);
    });
    L(q.ix, q.iy, q.iz) = signedAt(s, q, st.MinDist);
  });
}

void stkCalcLDISParallel(HcContext& c) {
  const StkGridState& s = c.stk;
  LdisState st;
  stkForEachWallFace(c, [&](std::int16_t flags, bool) { stkCountWallFace(st, flags); });
  LdisGathered g;
  // The faces were counted above, before the first pass. A direction of one CV gets no pass, and
  // its coordinate takes no part in the distance.
  for (int a = 0; a < 3; ++a) {
    g.used[static_cast<std::size_t>(a)] = s.N(a) > 1;
    if (!g.used[static_cast<std::size_t>(a)]) continue;
    st.startPass(a + 1);
    stkForEachWallFace(
        c, [&](const CvPos& q, std::int16_t flags, bool) { stkCollectWallFace(st, s, q, flags); });
  }
  cf::Array3<float>& L = clearedLDIS(c);
  // LDIS is cleared before this test, so when nothing can be gathered it is left at 0 everywhere.
  if (!ldisGather(c, st, g)) return;
  const LdisTree tree = std::move(ldisTrees(g).front());
  const bool convert = cylindrical(s) && s.g.NY > 1;
  forComputedCVs(s, stkiter::propLo(s), stkiter::propHi(s), [&](const CvPos& q) {
    std::array<float, 3> p = centre(s, q, convert);
    // Unused coordinates are zeroed to match the gathered faces, which hold none for these
    // directions; otherwise a constant offset would enter the distance.
    for (std::size_t a = 0; a < 3; ++a)
      if (!g.used[a]) p[a] = 0.0f;
    L(q.ix, q.iy, q.iz) = signedAt(s, q, tree.nearest(p[0], p[1], p[2], kLdisStart));
  });
}

void stkCalcLDISFromWDIS(HcContext& c) {
  const StkGridState& s = c.stk;
  const std::int32_t iw = c.cas.PhiIdx.IWDIS;
  const StkArray4<double>& F8 = c.views.F8;
  cf::Array3<float>& L = c.marr.s.LDIS;
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    // CVs outside the flow are skipped and nothing is cleared here, so they keep the LDIS they
    // had.
    if ((s.mapcv(q.ix, q.iy, q.iz) & kMapFlow) == 0) return;
    const double phi = F8(q.ix, q.iy, q.iz, iw);
    const double gx = stkCurGradX(s, F8, q, iw);
    double gy = stkCurGradY(s, F8, q, iw);
    const double gz = stkCurGradZ(s, F8, q, iw);
    // The Y derivative is per angle on a cylindrical grid; dividing by the radius makes it per
    // length, so the three squares can be added.
    if (cylindrical(s)) gy /= s.g.x(q.ix);
    L(q.ix, q.iy, q.iz) = static_cast<float>(ldisFromWdis(phi, gx * gx + gy * gy + gz * gz));
  });
  // The loop covers the calculated CVs alone, so the copies of neighbouring sub-domains are
  // refreshed afterwards.
  if (c.run.IsParallel) stkReal4Exchange(c.split, stkiter::view(L), false);
}

// A factor of 1 in the flow and 0 elsewhere stops diffusion through CVs outside the flow.
void stkSetWDISGamma(HcContext& c) {
  const StkGridState& s = c.stk;
  cf::Array3<float>& GamG = c.stkWork.GamG;
  stkiter::box(s, stkiter::propLo(s), stkiter::propHi(s), [&](const CvPos& q) {
    GamG(q.ix, q.iy, q.iz) = (s.mapcv(q.ix, q.iy, q.iz) & kMapFlow) != 0 ? 1.0f : 0.0f;
  });
}

void stkSetWDISSources(HcContext& c) {
  const StkGridState& s = c.stk;
  const StkBCKit k = stkBCKit(c);
  stkiter::box(s, stkiter::calcLo(s), stkiter::calcHi(s), [&](const CvPos& q) {
    if ((s.mapcv(q.ix, q.iy, q.iz) & kMapFlow) == 0) return;
    // The CV's volume is passed as the source, which amounts to a unit source per volume.
    stkBCApplyToSide(k, q, true, 0.0, 0.0, double{s.volume(q.ix, q.iy, q.iz)});
  });
  stkForEachWallFace(
      c, [&](const CvPos& q, std::int16_t flags, bool) { stkWallDistBC(k, s, q, flags); });
}

}  // namespace hc
