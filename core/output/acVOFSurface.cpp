#include "core/output/acVOFSurface.h"

#include <algorithm>
#include <cmath>

#include "core/case/acScheme.h"
#include "core/grid/uskGeom.h"

namespace hc {

namespace {

constexpr float kIso = 0.5f;
constexpr float kSame = 0.001f;
constexpr float kTiny = 1e-20f;
constexpr std::int32_t kMarkMixed = 2;
// Up to this many segments the chaining makes five passes, beyond it one fewer than the
// segments (a loop of any length closes whatever the order of its segments).
constexpr std::int32_t kPassSegments = 7;

AcPoint3 cross(const AcPoint3& a, const AcPoint3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
AcPoint3 minus(const AcPoint3& a, const AcPoint3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
float dot(const AcPoint3& a, const AcPoint3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
float length(const AcPoint3& a) {
  return std::sqrt(dot(a, a));
}

// The chain of a 3-D record from its first segment; none when a segment stays free.
VOFFacet chain(std::span<const VOFSegment> seg, const AcPoint3& size) {
  VOFFacet f;
  const std::int32_t n = static_cast<std::int32_t>(seg.size());
  std::vector<bool> taken(seg.size(), false);
  taken[0] = true;
  f.points = {seg[0].p1, seg[0].p2};
  AcPoint3 E = seg[0].p2;
  std::int32_t left = n - 1;
  const std::int32_t passes = n <= kPassSegments ? 5 : n - 1;
  for (std::int32_t pass = 0; pass < passes && left > 0; ++pass)
    for (std::int32_t j = 1; j < n; ++j) {
      if (taken[static_cast<std::size_t>(j)]) continue;
      const VOFSegment& s = seg[static_cast<std::size_t>(j)];
      if (acVOFPointsEqual(s.p1, E, size))
        E = s.p2;
      else if (acVOFPointsEqual(s.p2, E, size))
        E = s.p1;
      else
        continue;
      f.points.push_back(E);
      taken[static_cast<std::size_t>(j)] = true;
      --left;
    }
  if (left > 0) return {};
  if (acVOFPointsEqual(f.points.back(), f.points.front(), size)) f.points.pop_back();
  return f;
}

// The quadrilateral of a 2-D record of two segments, the second run against the first along
// the thin axis d (0-based).
VOFFacet quad(const VOFSegment& a, const VOFSegment& b, int d) {
  const auto d_ = static_cast<std::size_t>(d);
  bool forward;  // the second segment taken p1 then p2
  if (a.p2[d_] > a.p1[d_])
    forward = b.p1[d_] > b.p2[d_];
  else if (a.p1[d_] > a.p2[d_])
    forward = b.p2[d_] > b.p1[d_];
  else
    forward = false;
  VOFFacet f;
  f.points = {a.p1, a.p2, forward ? b.p1 : b.p2, forward ? b.p2 : b.p1};
  return f;
}

}  // namespace

bool acVOFPointsEqual(const AcPoint3& p, const AcPoint3& q, const AcPoint3& size) {
  for (std::size_t c = 0; c < 3; ++c)
    if (!(std::abs(p[c] - q[c]) < kSame * size[c])) return false;
  return true;
}

bool acFaceIsoSegment(std::span<const float> v, std::span<const AcPoint3> P, VOFSegment& s) {
  const std::size_t n = std::min(v.size(), P.size());
  AcPoint3 found[2];
  std::size_t m = 0;
  for (std::size_t a = 0; a < n && m < 2; ++a) {
    const std::size_t b = (a + 1) % n;
    const std::int32_t sa = acVofSide(v[a]), sb = acVofSide(v[b]);
    if (sa * sb == -1) {
      const float t = (kIso - v[a]) / (v[b] - v[a]);
      for (std::size_t c = 0; c < 3; ++c) found[m][c] = P[a][c] + (P[b][c] - P[a][c]) * t;
      ++m;
    }
    if (m < 2 && sb == 0) found[m++] = P[b];
  }
  if (m < 2) return false;
  s = {found[0], found[1]};
  return true;
}

void acAddVOFSegment(AcVOFFacets& f, std::int32_t k, const VOFSegment& s) {
  VOFFacetCell& r = f.cells[static_cast<std::size_t>(k - 1)];
  const auto begin = f.segs.begin() + r.first;
  for (auto q = begin; q != begin + r.nseg; ++q) {
    const bool same =
        acVOFPointsEqual(s.p1, q->p1, r.size) && acVOFPointsEqual(s.p2, q->p2, r.size);
    const bool swapped =
        acVOFPointsEqual(s.p1, q->p2, r.size) && acVOFPointsEqual(s.p2, q->p1, r.size);
    if (same || swapped) return;
  }
  if (r.nseg == r.capacity) {
    // Storage is reserved once per build for every face of the cell; a caller that adds more
    // makes room at the end of the store.
    const std::int32_t at = static_cast<std::int32_t>(f.segs.size());
    f.segs.insert(f.segs.end(), static_cast<std::size_t>(r.nseg + 8), VOFSegment{});
    std::copy_n(f.segs.begin() + r.first, r.nseg, f.segs.begin() + at);
    r.first = at;
    r.capacity = r.nseg + 8;
  }
  f.segs[static_cast<std::size_t>(r.first + r.nseg)] = s;
  ++r.nseg;
}

void acOrientVOFFacet(const VOFFacetCell& r, VOFFacet& facet) {
  if (facet.npoints() < 3) return;
  const std::vector<AcPoint3>& P = facet.points;
  AcPoint3 n = cross(minus(P[1], P[0]), minus(P[2], P[0]));
  const float ln = length(n) + kTiny, lg = length(r.grad) + kTiny;
  for (float& x : n) x /= ln;
  const AcPoint3 g{r.grad[0] / lg, r.grad[1] / lg, r.grad[2] / lg};
  if (dot(n, g) < 0.0f) std::reverse(facet.points.begin(), facet.points.end());
}

VOFFacet GetVOFfacet(const AcVOFFacets& f, std::int32_t k) {
  const VOFFacetCell& r = f.cells[static_cast<std::size_t>(k - 1)];
  if (r.nseg == 0) return {};
  const std::span<const VOFSegment> seg(f.segs.data() + r.first, static_cast<std::size_t>(r.nseg));
  VOFFacet facet;
  if (f.iDir2D != 0) {
    if (r.nseg != 2) return {};
    facet = quad(seg[0], seg[1], f.iDir2D - 1);
  } else {
    facet = chain(seg, r.size);
  }
  acOrientVOFFacet(r, facet);
  return facet;
}

void uskBuildVOFFacets(const UskVOFFacetKit& k, AcVOFFacets& f) {
  f = AcVOFFacets{};
  const UskGridService& s = *k.s;
  const UskGrid& g = s.grid;
  if (g.NFX == 1) f.iDir2D = 1;
  if (g.NFY == 1) f.iDir2D = 2;
  if (g.NFZ == 1) f.iDir2D = 3;
  // 1. The numbering of the interface cells of the phase list (own cells only).
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) k.number(cell) = 0;
  for (i32 i = 1; i <= s.PhaseCells.size(); ++i) {
    i32 cell = 0;
    if (uskGetPhaseCell(s, i, false, cell)) break;
    if (k.mark(cell) & kMarkMixed) k.number(cell) = ++f.nFacetCells;
  }
  if (f.nFacetCells == 0) return;
  // Every face of the walk with the cells it serves (one for a boundary face).
  const UskListView contact = uskContactFaceList(s);
  // In a case one cell thick the faces across the thin axis (the slab's sides) carry the
  // interface line, not the cell's facet: only the faces that span the thickness are walked.
  const auto spans = [&](const UskVec3& n) {
    return f.iDir2D == 0 || std::abs(n[static_cast<std::size_t>(f.iDir2D - 1)]) < 0.5f;
  };
  const auto walk = [&](auto&& visit) {
    for (i32 i = 1; i <= s.PhaseFaces.size(); ++i) {
      const i32 face = s.PhaseFaces.at(i);
      if (spans(g.facexyz(face).Normal)) visit(face, true, g.negCell(face), g.posCell(face));
    }
    for (i32 i = 1; i <= contact.size(); ++i) {
      const i32 face = contact.at(i);
      if (spans(g.facexyz(face).Normal)) visit(face, true, g.negCell(face), g.posCell(face));
    }
    for (i32 face = 1; face <= g.IFBS_L; ++face)
      if (spans(g.facebs(face).Normal)) visit(face, false, g.facebs(face).Cell, 0);
  };
  const auto numberOf = [&](i32 cell) {
    return cell >= g.IpCVF && cell <= g.IpCVL ? k.number(cell) : 0;
  };
  // 2. The records, each with room for one segment per face of its cell.
  f.cells.assign(static_cast<std::size_t>(f.nFacetCells), VOFFacetCell{});
  walk([&](i32, bool, i32 a, i32 b) {
    for (const i32 cell : {a, b})
      if (const i32 n = cell != 0 ? numberOf(cell) : 0; n != 0)
        ++f.cells[static_cast<std::size_t>(n - 1)].capacity;
  });
  std::int32_t total = 0;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const i32 n = k.number(cell);
    if (n == 0) continue;
    VOFFacetCell& r = f.cells[static_cast<std::size_t>(n - 1)];
    r.first = total;
    total += r.capacity;
    r.size = uskCellSize(g, cell);
    const float* G = k.grad + 3 * static_cast<std::ptrdiff_t>(cell - k.lo);
    r.grad = {G[0], G[1], G[2]};
  }
  f.segs.assign(static_cast<std::size_t>(total), VOFSegment{});
  // 3-5. The segments of the faces.
  UskFaceNodes nodes;
  std::array<float, kUskFaceNodeSlots> v{};
  std::array<AcPoint3, kUskFaceNodeSlots> P{};
  walk([&](i32 face, bool inner, i32 a, i32 b) {
    const i32 na = a != 0 ? numberOf(a) : 0, nb = b != 0 ? numberOf(b) : 0;
    if (na == 0 && nb == 0) return;
    if (inner)
      uskGetFaceXYZNodes(g, k.parallel, face, nodes);
    else
      uskGetFaceBSNodes(g, k.parallel, face, nodes);
    std::size_t m = 0;
    for (; m < nodes.size() && nodes[m] != 0; ++m) {
      v[m] = k.ndVOF(nodes[m]);
      P[m] = g.nodes(nodes[m]);
    }
    VOFSegment seg;
    if (!acFaceIsoSegment({v.data(), m}, {P.data(), m}, seg)) return;
    if (na != 0) acAddVOFSegment(f, na, seg);
    if (nb != 0 && nb != na) acAddVOFSegment(f, nb, seg);
  });
  // 10. The counters.
  for (std::int32_t n = 1; n <= f.nFacetCells; ++n) {
    const std::int32_t np = GetVOFfacet(f, n).npoints();
    if (np == 0) continue;
    f.nPoints += np;
    ++f.nFacets;
    f.nSize += np + 1;
  }
}

}  // namespace hc
