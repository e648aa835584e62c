// The crossings of one ray line with one patch: boxes, plates, rotated boxes, closed
// triangulated surfaces and extruded contours, delivered in CurRay.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "compile/cousRAY.h"
#include "compile/cousdata.h"
#include "ftools/atVector.h"

namespace co {

namespace {

// Edge values of a triangle below this fraction of the largest are taken as zero: a line
// through an edge or a vertex hits every triangle there.
constexpr float kEdgeTol = 1e-4f;
// Normal components below this are parallel to the line.
constexpr double kNormTol = 1e-6;
// A contour hit this close to a segment end (fraction of the segment) snaps to it.
constexpr double kSnapEnd = 0.001;
// The reports of the first inconsistent lines of a patch and direction.
constexpr std::int32_t kReportedLines = 3;

// The patch's bounds along axis a (0-2).
float lowof(const CoPatch& p, int a) {
  return a == 0 ? p.XF : a == 1 ? p.YF : p.ZF;
}
float highof(const CoPatch& p, int a) {
  return a == 0 ? p.XL : a == 1 ? p.YL : p.ZL;
}

// The line lies in the patch's box on the transverse axes, bounds included.
bool inbox(const CousRays& r, const CousRayLine& l) {
  const CoPatch& p = *r.CurPatchRec;
  return lowof(p, l.B) <= l.p1 && l.p1 <= highof(p, l.B) && lowof(p, l.C) <= l.p2 &&
         l.p2 <= highof(p, l.C);
}

// A volume pair of the current patch: the entry at a, the exit at b.
void volumepair(CoDiag& d, CousRays& r, float a, float b) {
  CousCurRay& c = r.CurRay;
  cousCurRayRoom(d, c, 2);
  const std::int16_t n = r.CurPatch, m = r.CurPatchRec->PatchMedium, free = r.PRPSDomain;
  cousCurRayAdd(c, a, CoCrossType::Volume, n, free, m, 0, n);
  cousCurRayAdd(c, b, CoCrossType::Volume, n, m, free, n, 0);
}

// Hits a, b coincide (strict: closer than the tolerance).
bool coincide(float a, float b, float EQUTOL, bool strict) {
  const float gap = std::fabs(a - b), tol = (std::fabs(a) + std::fabs(b)) * EQUTOL;
  return strict ? gap < tol : gap <= tol;
}

// One pass over the neighbours (k - 1, k) that coincide: drop(prev, hit) marks what goes;
// then compaction. True when the pass dropped something.
template <class Drop>
bool droppass(std::vector<CousHit>& h, float EQUTOL, bool strict, Drop drop) {
  bool dropped = false;
  for (std::size_t k = 1; k < h.size(); ++k)
    if (coincide(h[k - 1].v, h[k].v, EQUTOL, strict)) dropped |= drop(h[k - 1], h[k]);
  cousCompactHits(h);
  return dropped;
}

// Coincident neighbours of opposite flags: both go.
bool dropopposite(CousHit& a, CousHit& b) {
  if (a.flag == 0 || a.flag != -b.flag) return false;
  a.flag = b.flag = 0;
  return true;
}

// A coincident repeat of a flag: the second goes.
bool droprepeat(CousHit& a, CousHit& b) {
  if (b.flag == 0 || b.flag != a.flag) return false;
  b.flag = 0;
  return true;
}

// An inconsistent line of the current patch and direction: counted, and reported while it is
// among the first.
template <class Report>
void badline(CousRays& r, Report report) {
  ++r.NoErrorCross;
  if (r.DbgTestScan && r.NoErrorCross <= kReportedLines) report();
}

// The line lies inside the figure of the current contour patch whose extrusion axis is the
// ray axis (figure axes B, C of the line): by the parity of a scan along the first figure
// axis, else of one along the second.
bool insidefigure(CoDiag& d, CousRays& r, const CousRayLine& l) {
  cousScanContour(d, r, l, 1, l.p2);
  if (coInsideByParity(r.ScanHits.hits, l.p1) == 1) return true;
  cousScanContour(d, r, l, 2, l.p1);
  return coInsideByParity(r.ScanHits.hits, l.p2) == 1;
}

}  // namespace

void cousCrossBox(CoDiag& d, CousRays& r, const CousRayLine& l) {
  r.CurRay.NoCross = 0;
  if (!inbox(r, l)) return;
  const CoPatch& p = *r.CurPatchRec;
  volumepair(d, r, lowof(p, l.A), highof(p, l.A));
}

void cousCrossFlatPatch(CoDiag& d, CousRays& r, const CousRayLine& l) {
  CousCurRay& c = r.CurRay;
  c.NoCross = 0;
  if (!inbox(r, l)) return;
  cousCurRayRoom(d, c, 1);
  const CoPatch& p = *r.CurPatchRec;
  const CoCrossType type = p.IsBSWallPatch ? CoCrossType::BSWall : CoCrossType::BS;
  const std::int16_t free = r.PRPSDomain;
  cousCurRayAdd(c, lowof(p, l.A), type, r.CurPatch, free, free, 0, 0);
}

void cousCrossRotBox(CoDiag& d, CousRays& r, const CousRayLine& l) {
  r.CurRay.NoCross = 0;
  const CoPatch& p = *r.CurPatchRec;
  const int S = l.A, T1 = l.B, T2 = l.C;
  // the ray's segment through the patch's box, in the box's frame (0 .. 2h along each axis)
  ft::Vec3 A{}, B{};
  A[static_cast<std::size_t>(S)] = lowof(p, l.A);
  B[static_cast<std::size_t>(S)] = highof(p, l.A);
  A[static_cast<std::size_t>(T1)] = B[static_cast<std::size_t>(T1)] = l.p1;
  A[static_cast<std::size_t>(T2)] = B[static_cast<std::size_t>(T2)] = l.p2;
  const ft::Vec3 a = ft::rotatepoint(A.data(), p.Origin.data(), p.Half.data(), p.Rot.data());
  const ft::Vec3 b = ft::rotatepoint(B.data(), p.Origin.data(), p.Half.data(), p.Rot.data());
  ft::Vec3 D{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  ft::vecnorm(D.data());
  // the line parameters of the six face planes (1e10: the line runs along them)
  constexpr float kNone = 1e10f, kLast = 9.9e9f, kOff = 2e10f;
  std::array<float, 6> s{};
  for (std::size_t i = 0; i < 3; ++i) {
    const bool across = std::fabs(D[i]) > 1e-6f;
    s[2 * i] = across ? -a[i] / D[i] : kNone;
    s[2 * i + 1] = across ? (2 * p.Half[i] - a[i]) / D[i] : kNone;
  }
  std::sort(s.begin(), s.end());
  // a point is on the box when it lies on a face plane within the face
  const auto unit = [](float u) {
    if (std::fabs(u) < 1e-5f) return 0.0f;
    if (u > 0.999f && u < 1.001f) return 1.0f;
    return u;
  };
  const auto within = [](float u) { return u >= 0 && u <= 1; };
  const auto onface = [](float u) { return u == 0 || u == 1; };
  bool any = false;
  for (float& sk : s) {
    if (sk > kLast) continue;
    float u[3];
    for (std::size_t i = 0; i < 3; ++i) u[i] = unit((a[i] + sk * D[i]) / (2 * p.Half[i]));
    const bool on = (onface(u[0]) && within(u[1]) && within(u[2])) ||
                    (onface(u[1]) && within(u[0]) && within(u[2])) ||
                    (onface(u[2]) && within(u[0]) && within(u[1]));
    if (on)
      any = true;
    else
      sk = kOff;
  }
  if (!any) return;
  float sfirst = kOff, slast = kOff;
  for (float sk : s)
    if (sk <= kLast) {
      if (sfirst == kOff) sfirst = sk;
      slast = sk;
    }
  // the line touches an edge or a corner
  if (cousRealsEqual(sfirst, slast)) return;
  const auto back = [&](float sk) {
    const ft::Vec3 q{a[0] + sk * D[0], a[1] + sk * D[1], a[2] + sk * D[2]};
    return ft::transformpoint(q.data(), p.Origin.data(), p.Half.data(),
                              p.Rot.data())[static_cast<std::size_t>(S)];
  };
  volumepair(d, r, back(sfirst), back(slast));
}

void cousCrossSurface3D(CoDiag& d, CousRays& r, const CousRayLine& l) {
  r.CurRay.NoCross = 0;
  const CoPatch& p = *r.CurPatchRec;
  std::vector<CousHit>& h = r.ScanHits.hits;
  h.clear();
  const auto test = [&](std::size_t k) {
    const CoTriangle& t = p.Triangles[k];
    float v = 0;
    if (!coTriangleHit(t, l.p1, l.p2, l.A + 1, kEdgeTol, v)) return;  // its axes count from 1
    const float n = t.normal[static_cast<std::size_t>(l.A)];
    h.push_back({v, static_cast<std::int8_t>(n < 0 ? 1 : -1), n, static_cast<std::int32_t>(k + 1)});
  };
  if (r.Bins) {
    const std::int32_t i = l.i1 - r.BinFirst[0];
    const std::int32_t j = l.i2 - r.BinFirst[1];
    for (std::int32_t k : r.Bins->at(i, j)) test(static_cast<std::size_t>(k));
  } else {
    for (std::size_t k = 0; k < p.Triangles.size(); ++k) test(k);
  }
  coSortHits(h);
  if (r.DbgTestScan) r.ScanHits.raw = h;
  // an odd number of crossings that are not all at one point: the line leaves no closed surface
  bool spread = false;
  for (std::size_t k = 1; k < h.size() && !spread; ++k)
    spread = !coincide(h[k - 1].v, h[k].v, r.EQUTOL, false);
  const bool open = h.size() % 2 == 1 && (h.size() == 1 || spread);
  cousFilterHits(h, r.IsCUTCELL, r.EQUTOL, false);
  if (h.empty()) {
    // the cut grid's filter drops a lone crossing: the line of an open surface is inconsistent
    // there too
    if (open) badline(r, [&] { cousReportBadRay(d, r, l); });
    return;
  }
  cousHitsToCurRay(d, r);
  // consistent: an even number, the first an entry, the medium after each the one before the
  // next
  const CousCurRay& c = r.CurRay;
  bool ok = c.NoCross % 2 == 0 && c.ObjID_after[0] != 0;
  for (std::size_t l = 0; ok && l + 1 < static_cast<std::size_t>(c.NoCross); ++l)
    ok = c.PRPS_after[l] == c.PRPS_before[l + 1];
  if (!ok) badline(r, [&] { cousReportBadRay(d, r, l); });
}

void cousScanContour(CoDiag& d, CousRays& r, const CousRayLine& l, int axis, float c) {
  const CoPatch& p = *r.CurPatchRec;
  std::vector<CousHit>& h = r.ScanHits.hits;
  h.clear();
  for (std::size_t k = 0; k < p.Segments.size(); ++k) {
    const CoSegment& g = p.Segments[k];
    double q = 0;
    if (!coSegmentCrossing(g, axis, c, kNormTol, q)) continue;
    // the segment's ends on the scanned axis s and the fixed axis f, the normal on both
    const double s1 = axis == 1 ? g.sa : g.ta, s2 = axis == 1 ? g.sb : g.tb;
    const double f1 = axis == 1 ? g.ta : g.sa, f2 = axis == 1 ? g.tb : g.sb;
    const double ns = axis == 1 ? g.ns : g.nt, nf = axis == 1 ? g.nt : g.ns;
    if (std::fabs(nf) < kNormTol) {
      const double t = (c - f1) / (f2 - f1);
      if (!(t >= 0 && t <= 1)) continue;
    }
    float x = static_cast<float>(q);
    const double t = (q - s1) / (s2 - s1);
    if (std::fabs(t) <= kSnapEnd)
      x = static_cast<float>(s1);
    else if (std::fabs(t - 1) <= kSnapEnd)
      x = static_cast<float>(s2);
    h.push_back(
        {x, static_cast<std::int8_t>(ns < 0 ? 1 : -1), 0.0f, static_cast<std::int32_t>(k + 1)});
  }
  if (h.size() < 2) {
    h.clear();
    return;
  }
  coSortHits(h);
  r.ScanHits.raw = h;
  cousFilterHits(h, r.IsCUTCELL, r.EQUTOL, true);
  // consistent: an even number, the first an entry, the flags alternating
  bool ok = h.size() % 2 == 0 && (h.empty() || h[0].flag == 1);
  for (std::size_t k = 1; ok && k < h.size(); ++k) ok = h[k].flag != h[k - 1].flag;
  if (!ok) badline(r, [&] { cousReportBadScan2D(d, r, l, axis, c); });
}

void cousCrossContourVolume(CoDiag& d, CousRays& r, const CousRayLine& l) {
  r.CurRay.NoCross = 0;
  const CoPatch& p = *r.CurPatchRec;
  const int e = cousPatchAxis(p.Axis);
  const auto outside = [&](float x) {
    return r.IsCUTCELL && (x < lowof(p, e) || x > highof(p, e));
  };
  if (e == l.B) {
    // figure axes (C, A): along the second at the first = p2
    if (outside(l.p1)) return;
    cousScanContour(d, r, l, 2, l.p2);
    cousHitsToCurRay(d, r);
  } else if (e == l.C) {
    // figure axes (A, B): along the first at the second = p1
    if (outside(l.p2)) return;
    cousScanContour(d, r, l, 1, l.p1);
    cousHitsToCurRay(d, r);
  } else if (insidefigure(d, r, l)) {
    volumepair(d, r, lowof(p, l.A), highof(p, l.A));
  }
}

void cousCrossContourSurface(CoDiag& d, CousRays& r, const CousRayLine& l) {
  r.CurRay.NoCross = 0;
  if (insidefigure(d, r, l)) cousCrossFlatPatch(d, r, l);
}

void cousCompactHits(std::vector<CousHit>& h) {
  std::erase_if(h, [](const CousHit& x) { return x.flag == 0; });
}

// The structured body masks merge their sorted crossings differently (costSortCrossings:
// neighbours of one flag within max(1e-4 (|a| + |b|), 1e-10), one pass): the rays take the
// coincidence tolerance EQUTOL, drop touching pairs of opposite flags on the cut grid, and end
// with the pass over entries and exits in a row, so the two keep their own filters.
void cousFilterHits(std::vector<CousHit>& h, bool IsCUTCELL, float EQUTOL, bool contour) {
  if (IsCUTCELL) {
    bool atonepoint = true;
    for (std::size_t k = 1; k < h.size() && atonepoint; ++k)
      atonepoint = coincide(h[k - 1].v, h[k].v, EQUTOL, false);
    if (h.size() <= 1 || atonepoint) {
      h.clear();
      return;
    }
    while (droppass(h, EQUTOL, false, dropopposite)) {
    }
    if (h.size() < 2) {
      h.clear();
      return;
    }
    while (droppass(h, EQUTOL, false, droprepeat)) {
    }
    if (h.size() < 2) {
      h.clear();
      return;
    }
  } else {
    // a surface compares strictly here, a contour scan does not
    droppass(h, EQUTOL, !contour, droprepeat);
  }
  if (contour) return;
  // two entries in a row drop the second, two exits in a row the first
  for (std::size_t k = 0; k + 1 < h.size(); ++k) {
    if (h[k].flag == 1 && h[k + 1].flag == 1)
      h[k + 1].flag = 0;
    else if (h[k].flag == -1 && h[k + 1].flag == -1)
      h[k].flag = 0;
  }
  cousCompactHits(h);
}

void cousHitsToCurRay(CoDiag& d, CousRays& r) {
  CousCurRay& c = r.CurRay;
  c.NoCross = 0;
  const std::vector<CousHit>& h = r.ScanHits.hits;
  cousCurRayRoom(d, c, static_cast<std::int32_t>(h.size()));
  const std::int16_t n = r.CurPatch, m = r.CurPatchRec->PatchMedium, free = r.PRPSDomain;
  for (const CousHit& x : h) {
    if (x.flag == 1)
      cousCurRayAdd(c, x.v, CoCrossType::Volume, n, free, m, 0, n);
    else if (x.flag == -1)
      cousCurRayAdd(c, x.v, CoCrossType::Volume, n, m, free, n, 0);
  }
}

}  // namespace co
