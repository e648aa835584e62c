// The flat faces where a fin or a pit is cut by a half-plane through the tube axis.
#include <algorithm>
#include <cmath>

#include "utility/finmesh/finmesh.h"

namespace finmesh {

namespace {

struct Circle {
  float x = 0, y = 0, q = 0;  // centre and squared radius
};

// The circle through three points of the plane; false when they define none.
bool circumcircle(float ax, float ay, float bx, float by, float cx, float cy, Circle& c) {
  const float d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  if (d == 0) return false;
  const float a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  c.x = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  c.y = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  c.q = (c.x - ax) * (c.x - ax) + (c.y - ay) * (c.y - ay);
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.q);
}

bool samepoint(const ProfilePoint& a, const ProfilePoint& b) {
  return a.r == b.r && a.z == b.z;
}

// The ear (j, h, m) of the list: counter-clockwise in (x = r, y = z) and no list point strictly
// inside its circumcircle (a point exactly on it accepts the ear at once).
bool isear(const std::vector<ProfilePoint>& p, const std::vector<int>& w, int j, int h, int m) {
  const ProfilePoint &J = p[static_cast<std::size_t>(j)], &H = p[static_cast<std::size_t>(h)],
                     &M = p[static_cast<std::size_t>(m)];
  const float area = ((H.r - J.r) * (M.z - J.z) - (H.z - J.z) * (M.r - J.r)) / 2;
  if (!(area > 0)) return false;
  Circle c;
  if (!circumcircle(J.r, J.z, H.r, H.z, M.r, M.z, c)) return false;
  for (const int k : w) {
    const ProfilePoint& P = p[static_cast<std::size_t>(k)];
    if (samepoint(P, J) || samepoint(P, H) || samepoint(P, M)) continue;
    const float d2 = (P.r - c.x) * (P.r - c.x) + (P.z - c.y) * (P.z - c.y);
    if (c.q > d2) return false;
    if (d2 == c.q) return true;
  }
  return true;
}

}  // namespace

std::vector<std::array<int, 3>> fmTriangulate(const std::vector<ProfilePoint>& pts) {
  std::vector<std::array<int, 3>> tris;
  std::vector<int> w(pts.size());
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = static_cast<int>(i);
  while (w.size() >= 3) {
    if (w.size() == 3) {
      tris.push_back({w[0], w[1], w[2]});
      break;
    }
    const std::size_t n = w.size();
    bool accepted = false;
    for (std::size_t h = 0; h < n && !accepted; ++h) {
      const int j = w[h == 0 ? n - 1 : h - 1], m = w[h + 1 == n ? 0 : h + 1];
      if (!isear(pts, w, j, w[h], m)) continue;
      tris.push_back({j, w[h], m});
      w.erase(w.begin() + static_cast<std::ptrdiff_t>(h));
      accepted = true;
    }
    if (!accepted) w.pop_back();  // no ear in this pass: the last corner is left out
  }
  return tris;
}

void fmProfileFace(const TubeGeom& g, FmStl& stl, int i, float zb, FaceSide side, float offset) {
  if (g.profile.size() < 3) return;
  const bool pit = std::any_of(g.profile.begin(), g.profile.end(),
                               [](const ProfilePoint& p) { return p.r < 0; });
  std::vector<ProfilePoint> work = g.profile;
  if (pit) std::reverse(work.begin(), work.end());
  const float psi = g.phi[static_cast<std::size_t>(i - 1)] + offset;
  const bool start = side == FaceSide::Start;
  const bool asis = pit ? start != g.surf_out : start == g.surf_out;
  for (const auto& t : fmTriangulate(work)) {
    const auto corner = [&](int k) {
      const ProfilePoint& p = work[static_cast<std::size_t>(k)];
      return pt(g, p.r, psi, zb + p.z);
    };
    const Point a = corner(t[0]), b = corner(t[1]), c = corner(t[2]);
    if (asis)
      fmAddFacet(stl, a, b, c);
    else
      fmAddFacet(stl, c, b, a);
  }
}

}  // namespace finmesh
