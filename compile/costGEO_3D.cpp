/*
 * Turns a body patch into an inside mask on grid cells by casting grid lines through cell centres
 * and counting crossings. The 2-D path crosses contour segments, the 3-D path crosses triangles,
 * and both pass one reused crossing list through costSortCrossings before the parity test, which
 * relies on ascending order. The masks live in CostGrid as shared state: cost2DBodyMask or
 * cost3DBodyMask must run for a patch before its cells are tested. Triangle bins only cut down the
 * triangles tried per line.
 */
#include "compile/costGEO_3D.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <optional>

#include "ftools/atVector.h"

namespace co {

namespace {

// The axis arrays of axis d (0 X, 1 Y, 2 Z).
const cf::Array1<float>& centres(const CostGrid& g, int d) {
  return d == 0 ? g.x : d == 1 ? g.y : g.z;
}

char letter(int d) {
  return static_cast<char>('X' + d);
}

// The cells first..last clipped to lo..hi.
void clip(std::int32_t& first, std::int32_t& last, std::int32_t lo, std::int32_t hi) {
  first = std::max(first, lo);
  last = std::min(last, hi);
}

// The cell centres lo..hi of axis d, in order.
std::vector<float> centrelist(const CostGrid& g, int d, const CostBox& box) {
  std::vector<float> c;
  for (std::int32_t i = box.lo[d]; i <= box.hi[d]; ++i) c.push_back(centres(g, d)(i));
  return c;
}

// The first index of lo..hi at which the predicate, false and then true, is true; hi + 1 when
// there is none.
template <class Pred>
std::int32_t firstindex(std::int32_t lo, std::int32_t hi, Pred pred) {
  // Invariant of the bisection: the predicate is false below a and true from b on, with hi + 1
  // standing for "none". An empty range lo = hi + 1 returns lo without calling the predicate.
  std::int32_t a = lo, b = hi + 1;
  while (a < b) {
    const std::int32_t m = a + (b - a) / 2;
    if (pred(m))
      b = m;
    else
      a = m + 1;
  }
  return a;
}

// The crossing of a triangle with a line of the mask, if any. The mask takes every edge value
// at its sign (edge tolerance 0), where the rays pass over the values near zero.
void push(const CoTriangle& t, float pa, float pb, int q, CostCrossings& out) {
  float v = 0;
  if (coTriangleHit(t, pa, pb, q, 0.0f, v))
    out.push_back({v, static_cast<std::int8_t>(t.normal[q - 1] < 0 ? 1 : -1)});
}

}  // namespace

void costSortCrossings(CostCrossings& c) {
  coSortHits(c);
  for (std::size_t k = 0; k + 1 < c.size(); ++k) {
    // A line through an edge shared by two triangles hits both, and counting both would flip the
    // parity. For example 100 and 100.01 with equal flags differ by less than 1e-4 * 200.01, about
    // 0.02, so the second is dropped. Close crossings of opposite flags both stay, as entering and
    // leaving leave the parity unchanged.
    const float a = c[k].v, b = c[k + 1].v;
    if (c[k].flag == c[k + 1].flag &&
        std::fabs(a - b) <= std::max(1e-4f * (std::fabs(a) + std::fabs(b)), 1e-10f))
      c[k + 1].flag = 0;
  }
}

bool coSegmentCrossing(const CoSegment& s, int direction, double c, double normtol, double& q) {
  if (direction == 2) {
    if (!(s.smin < c && c < s.smax) || std::fabs(s.nt) < normtol) return false;
    // The segment's line satisfies ns (s - sa) + nt (t - ta) = 0, solved here for t at s = c. With
    // sa = 1, ta = 2, ns = nt = 1 and c = 3, q is 2 + (1 - 3) = 0. A normtol of 0 lets nt = 0
    // through the test above, and 1e-20 then keeps the divisor from being zero.
    q = s.ta + s.ns / (s.nt + 1e-20) * (s.sa - c);
  } else {
    if (!(s.tmin < c && c < s.tmax) || std::fabs(s.ns) < normtol) return false;
    q = s.sa + s.nt / (s.ns + 1e-20) * (s.ta - c);
  }
  return true;
}

void costContourCrossings(std::span<const CoSegment> seg, int direction, float c,
                          CostCrossings& out) {
  out.clear();
  for (const CoSegment& s : seg) {
    double q = 0;
    if (!coSegmentCrossing(s, direction, c, 0.0, q)) continue;
    // The flag takes the normal's component along the scan line, which is nt when the line runs
    // along the second coordinate.
    const double n = direction == 2 ? s.nt : s.ns;
    out.push_back({static_cast<float>(q), static_cast<std::int8_t>(n < 0 ? 1 : -1)});
  }
}

bool coTriangleHit(const CoTriangle& t, float pa, float pb, int q, float edgetol, float& v) {
  // The cross axes follow q cyclically: q = 2 gives qi = 1, ai = 2, bi = 0, so pa is a Z and pb an
  // X value. Callers must pass the pair in this order.
  const int qi = q - 1, ai = (qi + 1) % 3, bi = (qi + 2) % 3;
  const float nq = t.normal[qi];
  if (std::fabs(nq) < 1e-6f) return false;
  // Written as a negated conjunction, so a NaN in the point or the bounds counts as a miss.
  if (!(t.bmin[ai] <= pa && pa <= t.bmax[ai] && t.bmin[bi] <= pb && pb <= t.bmax[bi])) return false;
  const float P[2] = {pa, pb};
  const float V1[2] = {t.p1[ai], t.p1[bi]};
  const float V2[2] = {t.p2[ai], t.p2[bi]};
  const float V3[2] = {t.p3[ai], t.p3[bi]};
  const float e1[2] = {V2[0] - V1[0], V2[1] - V1[1]}, r1[2] = {P[0] - V1[0], P[1] - V1[1]};
  const float e2[2] = {V3[0] - V2[0], V3[1] - V2[1]}, r2[2] = {P[0] - V2[0], P[1] - V2[1]};
  const float e3[2] = {V1[0] - V3[0], V1[1] - V3[1]}, r3[2] = {P[0] - V3[0], P[1] - V3[1]};
  // For a point inside the projected triangle the three values share one sign, whichever way the
  // triangle is wound.
  const float c1 = ft::crossproduct2d(e1, r1);
  const float c2 = ft::crossproduct2d(e2, r2);
  const float c3 = ft::crossproduct2d(e3, r3);
  // With edgetol 0, M is 0 and a value of exactly 0 is opposite to nothing, so a point on an edge
  // still hits.
  const float M = edgetol * std::max({std::fabs(c1), std::fabs(c2), std::fabs(c3)});
  const auto opposite = [M](float a, float b) { return (a > M && b < -M) || (a < -M && b > M); };
  if (opposite(c1, c2) || opposite(c1, c3) || opposite(c3, c2)) return false;
  // Solves the plane equation normal . P = normal . p1 for the coordinate along q; the division is
  // bounded by the 1e-6 test on nq above.
  v = (ft::dotproduct(t.normal.data(), t.p1.data()) - t.normal[ai] * pa - t.normal[bi] * pb) / nq;
  return true;
}

void coBinRange(std::span<const float> lo, std::span<const float> hi, float min, float max,
                std::int32_t& i1, std::int32_t& i2) {
  const std::int32_t last = static_cast<std::int32_t>(lo.size()) - 1;
  const auto at = [](std::span<const float> a, std::int32_t i) {
    return a[static_cast<std::size_t>(i)];
  };
  // For single-line bins at 1, 2, 3, 4 and the range 1.5 to 3, i1 is 1 and i2 is 3 - 1 = 2. The
  // negated comparison makes a NaN min start at bin 0. The second search starts at i1, so an empty
  // result is i2 = i1 - 1.
  i1 = firstindex(0, last, [&](std::int32_t i) { return !(at(hi, i) < min); });
  i2 = firstindex(i1, last, [&](std::int32_t i) { return at(lo, i) > max; }) - 1;
}

CoTriangleBins::CoTriangleBins(std::span<const CoTriangle> tri, int qa, int qb,
                               std::span<const float> alo, std::span<const float> ahi,
                               std::span<const float> blo, std::span<const float> bhi)
    : na_(alo.size()) {
  start_.assign(na_ * blo.size() + 1, 0);
  // two passes over the triangles: count per bin, then fill
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::size_t> fill;
    if (pass == 1) {
      // Counts were stored one place up, so the running sum turns them into start offsets: counts
      // 2, 0, 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5. Bin k then owns start_[k] up to
      // start_[k + 1].
      std::partial_sum(start_.begin(), start_.end(), start_.begin());
      list_.resize(start_.back());
      // A separate write cursor per bin, because start_ must keep the offsets that at() reads.
      fill.assign(start_.begin(), start_.end() - 1);
    }
    // Visiting triangles in number order in the fill pass is what makes each bin's list ascending.
    for (std::size_t t = 0; t < tri.size(); ++t) {
      std::int32_t i1, i2, j1, j2;
      coBinRange(alo, ahi, tri[t].bmin[qa], tri[t].bmax[qa], i1, i2);
      coBinRange(blo, bhi, tri[t].bmin[qb], tri[t].bmax[qb], j1, j2);
      for (std::int32_t j = j1; j <= j2; ++j)
        for (std::int32_t i = i1; i <= i2; ++i) {
          const std::size_t k = bin(i, j);
          if (pass == 0)
            ++start_[k + 1];
          else
            list_[fill[k]++] = static_cast<std::int32_t>(t);
        }
    }
  }
}

void costSurfaceCrossings(std::span<const CoTriangle> tri, float pa, float pb, int q,
                          CostCrossings& out) {
  out.clear();
  for (const CoTriangle& t : tri) push(t, pa, pb, q, out);
}

void costSurfaceCrossings(std::span<const CoTriangle> tri, std::span<const std::int32_t> which,
                          float pa, float pb, int q, CostCrossings& out) {
  out.clear();
  for (std::int32_t k : which) push(tri[static_cast<std::size_t>(k)], pa, pb, q, out);
}

CostBox costWidenedBox(const CostGrid& g, const CoPatch& p) {
  const std::int32_t F[3] = {g.ixF, g.iyF, g.izF}, L[3] = {g.ixL, g.iyL, g.izL};
  CostBox b;
  for (int d = 0; d < 3; ++d) {
    coPatchIndexRange(g, letter(d), p, b.lo[d], b.hi[d]);
    if (b.lo[d] > F[d]) --b.lo[d];
    if (b.hi[d] < L[d]) ++b.hi[d];
  }
  return b;
}

int costScanAxis(std::int32_t nx, std::int32_t ny, std::int32_t nz) {
  // Products are taken in 64 bits, as two 32-bit cell counts can overflow. A box of 10 x 20 x 30
  // gives 600, 300 and 200 lines, so Z is chosen.
  const std::int64_t lx = std::int64_t{ny} * nz, ly = std::int64_t{nz} * nx,
                     lz = std::int64_t{nx} * ny;
  if (lz <= ly && lz <= lx) return 3;
  if (ly <= lx) return 2;
  return 1;
}

void costAlloc2DMask(CoDiag& d, CostGrid& g, int axis) {
  // in-plane axes (first, second): X gives (Y, Z), Y gives (Z, X), Z gives (X, Y)
  const std::int32_t n[3] = {g.NX, g.NY, g.NZ};
  const std::int32_t nf = n[axis % 3], ns = n[(axis + 1) % 3];
  // Only the extents are compared, so on a grid with equal counts the storage of another axis is
  // reused. The old contents stay; cost2DBodyMask clears them.
  if (!g.cbody2d.empty() && g.cbody2d.hi(0) == nf && g.cbody2d.hi(1) == ns) return;
  // the mask of another axis is let go first: both at once could be twice the memory
  g.cbody2d.release();
  try {
    g.cbody2d = cf::Array3<std::int8_t>({1, 1, 1}, {nf, ns, 1});
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, 68) + " Grid arrays");
  }
}

void costFree2DMask(CostGrid& g) {
  g.cbody2d.release();
}

void cost2DBodyMask(CoDiag& d, CostGrid& g, const CoPatch& p) {
  g.cbody2daxis = std::abs(p.Axis);
  costAlloc2DMask(d, g, g.cbody2daxis);
  const CostBox box = costWidenedBox(g, p);
  // The scan writes only the patch's box, so marks left by an earlier patch elsewhere in a kept
  // mask must be cleared here.
  std::fill(g.cbody2d.span().begin(), g.cbody2d.span().end(), std::int8_t{0});
  const int fa = g.cbody2daxis % 3, sa = (g.cbody2daxis + 1) % 3;
  costFill2DMask(g, p.Segments, box.lo[fa], box.hi[fa], box.lo[sa], box.hi[sa], centres(g, fa),
                 centres(g, sa));
}

void costFill2DMask(CostGrid& g, std::span<const CoSegment> seg, std::int32_t i1, std::int32_t i2,
                    std::int32_t j1, std::int32_t j2, const cf::Array1<float>& A,
                    const cf::Array1<float>& B) {
  CostCrossings c;
  // Each line costs a pass over all segments and a sort, so the axis with fewer cells supplies the
  // lines: 10 x 50 cells take 10 lines along the second axis.
  if (i2 - i1 < j2 - j1) {
    for (std::int32_t i = i1; i <= i2; ++i) {
      costContourCrossings(seg, 2, A(i), c);
      costSortCrossings(c);
      for (std::int32_t j = j1; j <= j2; ++j)
        g.cbody2d(i, j, 1) = static_cast<std::int8_t>(coInsideByParity(c, B(j)));
    }
    return;
  }
  for (std::int32_t j = j1; j <= j2; ++j) {
    costContourCrossings(seg, 1, B(j), c);
    costSortCrossings(c);
    for (std::int32_t i = i1; i <= i2; ++i)
      g.cbody2d(i, j, 1) = static_cast<std::int8_t>(coInsideByParity(c, A(i)));
  }
}

void cost3DBodyMask(CoDiag& d, CostGrid& g, const CoPatch& p, CostTriangleSearch search) {
  const CostBox box = costWidenedBox(g, p);
  try {
    g.cbody3d = cf::Array3<std::int8_t>(box.lo, box.hi);
  } catch (const std::bad_alloc&) {
    coReportError(d, coMsg(d, 68) + " 3D Grid arrays");
  }
  const int q = costScanAxis(box.count(0), box.count(1), box.count(2));
  const int qi = q - 1, ai = (qi + 1) % 3, bi = (qi + 2) % 3;
  const cf::Array1<float>& Q = centres(g, qi);
  const cf::Array1<float>& A = centres(g, ai);
  const cf::Array1<float>& B = centres(g, bi);
  std::span<const CoTriangle> tri = p.Triangles;
  // without room for the bins every triangle is tested, which gives the same mask
  std::optional<CoTriangleBins> bins;
  if (search == CostTriangleSearch::Bins) {
    try {
      // These lists may go out of scope after the bins are built, since CoTriangleBins stores only
      // offsets and triangle numbers. Passing each list as both bounds makes one bin per grid
      // line.
      const std::vector<float> a = centrelist(g, ai, box), b = centrelist(g, bi, box);
      bins.emplace(tri, ai, bi, a, a, b, b);
    } catch (const std::bad_alloc&) {
      bins.reset();
    }
  }
  CostCrossings c;
  std::array<std::int32_t, 3> cell{};
  for (std::int32_t ib = box.lo[bi]; ib <= box.hi[bi]; ++ib)
    for (std::int32_t ia = box.lo[ai]; ia <= box.hi[ai]; ++ia) {
      if (bins)
        costSurfaceCrossings(tri, bins->at(ia - box.lo[ai], ib - box.lo[bi]), A(ia), B(ib), q, c);
      else
        costSurfaceCrossings(tri, A(ia), B(ib), q, c);
      if (c.empty()) continue;
      costSortCrossings(c);
      std::int32_t first = coCellIndex(g, letter(qi), c.front().v, true);
      std::int32_t last = coCellIndex(g, letter(qi), c.back().v, false);
      // The surface can cross the line beyond the box, while cbody3d holds the box's cells only,
      // so the range is clipped before any write.
      clip(first, last, box.lo[qi], box.hi[qi]);
      cell[ai] = ia;
      cell[bi] = ib;
      for (std::int32_t iq = first; iq <= last; ++iq) {
        cell[qi] = iq;
        g.cbody3d(cell[0], cell[1], cell[2]) = static_cast<std::int8_t>(coInsideByParity(c, Q(iq)));
      }
    }
}

void costFree3DBody(CostGrid& g) {
  // The mask fits one patch's box, so the marking code calls this after each 3-D body patch; the
  // 2-D mask is kept for the next patch.
  g.cbody3d.release();
}

}  // namespace co
