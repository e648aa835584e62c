#include "compile/cousXPatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "compile/costGEO_3D.h"
#include "ftools/atString.h"

namespace co {

namespace {

constexpr int kMsgXPatch = 95;
constexpr double kNormTol = 1e-6;  // segments along the ray are passed over
constexpr float kEdgeTol = 1e-4f;  // edge values of a triangle taken as zero
constexpr int kMaxBins = 256;      // bins of the triangles along each cross axis

// Every solid cell (a structure material, no flow material) whose centre lies in the
// patch's bounds and inside(centre) gets the patch's medium; the count line when some did.
template <class Inside>
std::int32_t markcells(CoDiag& d, const CoPatch& x, CousGrid& g, Inside inside) {
  const std::int16_t medium = cousEncodeMedium(0, x.MatS, x.Model);
  std::int32_t count = 0;
  for (std::int32_t c = 1; c <= g.NoCells; ++c) {
    UNCell& u = g.cell(c);
    int F = 0, S = 0, P = 0;
    cousDecodeMedium(u.PRPS, F, S, P);
    if (S == 0 || F != 0) continue;
    ft::Vec3 p;
    cousCellCentre(g, c, p);
    if (!(x.XF <= p[0] && p[0] <= x.XL && x.YF <= p[1] && p[1] <= x.YL && x.ZF <= p[2] &&
          p[2] <= x.ZL))
      continue;
    if (!inside(p)) continue;
    u.PRPS = medium;
    ++count;
  }
  if (count > 0) coPrintLine(d, " No. Cells=" + std::to_string(count), true);
  return count;
}

// n intervals from lo to hi, touching: their low and high ends.
void intervals(float lo, float hi, int n, std::vector<float>& a, std::vector<float>& b) {
  a.resize(static_cast<std::size_t>(n));
  b.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    a[k] = i == 0 ? lo : b[k - 1];
    b[k] = i == n - 1 ? hi : lo + (hi - lo) * static_cast<float>(i + 1) / static_cast<float>(n);
  }
}

}  // namespace

void cousApplyXPatches(CoDiag& d, std::span<const CoPatch> XPatches, CousGrid& g) {
  for (const CoPatch& x : XPatches) {
    const std::string stage = coMsg(d, kMsgXPatch) + " " + ft::trimr(x.Name);
    coReportStage(d, stage, CoStageLine::Start);
    if (x.Shape == CoPatchShape::Body2D)
      cousXPatchContour(d, x, g);
    else if (x.Shape == CoPatchShape::Body3D)
      cousXPatchSurface(d, x, g);
    else
      cousXPatchBox(d, x, g);
    coReportStage(d, stage, CoStageLine::End);
  }
}

std::int32_t cousXPatchBox(CoDiag& d, const CoPatch& x, CousGrid& g) {
  return markcells(d, x, g, [](const ft::Vec3&) { return true; });
}

std::int32_t cousXPatchSurface(CoDiag& d, const CoPatch& x, CousGrid& g) {
  // the ray axis a: the smallest extent, Z on a tie; the cross axes b, c follow it
  const int a = x.SX < x.SY && x.SX < x.SZ ? 1 : x.SY < x.SX && x.SY < x.SZ ? 2 : 3;
  const std::size_t ai = static_cast<std::size_t>(a - 1), bi = (ai + 1) % 3, ci = (ai + 2) % 3;
  const std::array<float, 3> lo{x.XF, x.YF, x.ZF}, hi{x.XL, x.YL, x.ZL};
  // the triangles sorted into bins over the patch's bounds on the cross axes
  const int n =
      std::clamp(static_cast<int>(std::sqrt(static_cast<double>(x.Triangles.size()))), 1, kMaxBins);
  std::vector<float> blo, bhi, clo, chi;
  intervals(lo[bi], hi[bi], n, blo, bhi);
  intervals(lo[ci], hi[ci], n, clo, chi);
  const CoTriangleBins bins(x.Triangles, static_cast<int>(bi), static_cast<int>(ci), blo, bhi, clo,
                            chi);
  return markcells(d, x, g, [&](const ft::Vec3& p) {
    std::int32_t i = 0, j = 0, last = 0;
    coBinRange(blo, bhi, p[bi], p[bi], i, last);
    coBinRange(clo, chi, p[ci], p[ci], j, last);
    std::int32_t count = 0;
    for (std::int32_t k : bins.at(i, j)) {
      const CoTriangle& t = x.Triangles[static_cast<std::size_t>(k)];
      if (p[ai] > t.bmax[ai]) continue;
      float s = 0;
      if (coTriangleHit(t, p[bi], p[ci], a, kEdgeTol, s) && p[ai] <= s) ++count;
    }
    return count % 2 == 1;
  });
}

std::int32_t cousXPatchContour(CoDiag& d, const CoPatch& x, CousGrid& g) {
  return markcells(d, x, g, [&x](const ft::Vec3& p) {
    if (x.Axis == 1) return cousInsideContour(x, p[1], p[2]);
    if (x.Axis == 2) return cousInsideContour(x, p[2], p[0]);
    return cousInsideContour(x, p[0], p[1]);
  });
}

bool cousInsideContour(const CoPatch& x, float u, float v) {
  // the segments crossed from (u, v) along the first plane axis (direction 1), then the second
  const auto crossed = [&x](int direction, float at, float from) {
    std::int32_t count = 0;
    for (const CoSegment& s : x.Segments) {
      double q = 0;
      if (coSegmentCrossing(s, direction, at, kNormTol, q) && q >= from) ++count;
    }
    return count % 2 == 1;
  };
  return crossed(1, v, u) || crossed(2, u, v);
}

}  // namespace co
