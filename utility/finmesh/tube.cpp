// The finned tube (ring fins, one helical fin) and the pitted tube, sector by sector.
#include <algorithm>
#include <cmath>

#include "utility/finmesh/finmesh.h"

namespace finmesh {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The angles (i - 1)·Δ + phibeg of i = 1 .. nphi + 1: the step in single precision, the sum
// in double.
std::vector<float> angletable(int nphi, float delta, float phibeg) {
  // One entry more than there are sectors, because sector m lies between entries m and m + 1.
  std::vector<float> phi(static_cast<std::size_t>(nphi) + 1);
  for (int i = 1; i <= nphi + 1; ++i)
    phi[static_cast<std::size_t>(i - 1)] = static_cast<float>(
        static_cast<double>(static_cast<float>(i - 1) * delta) + static_cast<double>(phibeg));
  return phi;
}

// The index i counts from 1 to nphi + 1, as the sector loops do.
float at(const TubeGeom& g, int i) {
  return g.phi[static_cast<std::size_t>(i - 1)];
}

Point centre(const TubeGeom& g, float z) {
  return {g.xc, g.yc, z};
}

// Quad A B C D, or D C B A when the surface faces inwards.
void order(const TubeGeom& g, FmStl& stl, const Point& a, const Point& b, const Point& c,
           const Point& d) {
  // Reversing the corners turns the normals round, so callers list them for an outward surface
  // only.
  if (g.surf_out)
    fmAddQuad(stl, a, b, c, d);
  else
    fmAddQuad(stl, d, c, b, a);
}

// A wall of the tube body between the directions a and c: from za/zc up to za2/zc2.
void wall(const TubeGeom& g, FmStl& stl, Dir a, Dir c, float za, float zc, float zc2, float za2) {
  // The heights follow the corners round the quad, which is why zc2 stands before za2. Without a
  // body nothing is written.
  if (g.body) order(g, stl, rim(g, a, za), rim(g, c, zc), rim(g, c, zc2), rim(g, a, za2));
}

// The caps at both ends: one per end, or two halves when the range lies between π and 2π.
void caps(const TubeGeom& g, FmStl& stl, float theta, int nphi, float z, CapSide which) {
  // The exact comparison with kTwoPi works because fmBuildFinTube clamps theta to that constant or
  // assigns it.
  if (theta == kTwoPi || theta <= kPi) {
    fmTubeCap(g, stl, z, 1, nphi + 1, which);
  } else {
    // Each half then spans less than π and gets its own triangle to the centre. For 270 degrees
    // and 12 sectors h is 7, so the halves run over points 1..7 and 7..13.
    const int h = nphi / 2 + 1;
    fmTubeCap(g, stl, z, 1, h, which);
    fmTubeCap(g, stl, z, h, nphi + 1, which);
  }
}

}  // namespace

// The angle table phi stays empty here; a builder must fill it before any call that goes through
// at().
TubeGeom fmTubeGeom(const TubeParams& tp) {
  TubeGeom g;
  g.rho = tp.radius;
  g.xc = tp.xc;
  g.yc = tp.yc;
  g.body = tp.body;
  g.surf_out = tp.surf_out;
  g.profile = tp.profile;
  return g;
}

Dir dir(float phi) {
  return {std::cos(phi), std::sin(phi)};
}

Point rim(const TubeGeom& g, Dir d, float z) {
  return {g.xc + g.rho * d.c, g.yc + g.rho * d.s, z};
}

// The offset r counts from the tube surface, so a negative r lies inside it, as in a pit.
Point pt(const TubeGeom& g, float r, Dir d, float z) {
  return {g.xc + (g.rho + r) * d.c, g.yc + (g.rho + r) * d.s, z};
}

Point rim(const TubeGeom& g, float phi, float z) {
  return rim(g, dir(phi), z);
}

Point pt(const TubeGeom& g, float r, float phi, float z) {
  return pt(g, r, dir(phi), z);
}

// Fills the polygon of rim points q..r with strips taken from both ends towards the middle. For
// points 1..5 that is the quad 1 2 4 5 and the triangle 2 3 4, three facets in all.
void fmTubeCap(const TubeGeom& g, FmStl& stl, float z, int q, int r, CapSide which) {
  if (!g.body) return;
  // Rising angles run anticlockwise seen from +z, so the unreversed order faces up and an outward
  // bottom cap has to be reversed.
  const bool reversed = which == CapSide::Bottom ? g.surf_out : !g.surf_out;
  const auto tri = [&](const Point& a, const Point& b, const Point& c) {
    if (reversed)
      fmAddFacet(stl, c, b, a);
    else
      fmAddFacet(stl, a, b, c);
  };
  for (int j = q; j <= q + (r - q - 1) / 2 - 1; ++j) {
    const Point a = rim(g, at(g, j), z), b = rim(g, at(g, j + 1), z);
    const Point c = rim(g, at(g, q + r - j - 1), z), d = rim(g, at(g, q + r - j), z);
    if (reversed)
      fmAddQuad(stl, d, c, b, a);
    else
      fmAddQuad(stl, a, b, c, d);
  }
  // An odd number of points leaves one middle point that no strip has used.
  if ((r - q + 1) % 2 == 1) {
    const int m = (q + r) / 2;
    tri(rim(g, at(g, m - 1), z), rim(g, at(g, m), z), rim(g, at(g, m + 1), z));
  }
  // The strips reach only to the chord between the end points; up to π this triangle adds the part
  // between the chord and the axis.
  if (at(g, r) - at(g, q) <= kPi) tri(centre(g, z), rim(g, at(g, q), z), rim(g, at(g, r), z));
}

// Returns 0, or a refusal code before any facet is written. For a screw it overwrites phibeg and
// step in the caller's tp.
int fmBuildFinTube(TubeParams& tp, FmStl& stl) {
  float theta = std::min((tp.phiend - tp.phibeg) / 180 * kPi, kTwoPi);
  const int nphi = tp.nphi;
  if (nphi < 2 || nphi > kMaxPhi) return 4;
  if (tp.pitch < 0) return 5;
  // The rise of the helix over one sector: pitch 1 with 8 sectors gives 0.125. It is 0 for ring
  // fins, which makes both edges of a sector level.
  const float p = tp.pitch / static_cast<float>(nphi);
  const int n = tp.n;
  const std::size_t K = tp.profile.size();
  const float zs = tp.profile.front().z, ze = tp.profile.back().z;
  float L = 0;
  TubeGeom g = fmTubeGeom(tp);
  if (p == 0) {
    g.phi = angletable(nphi, theta / static_cast<float>(nphi), tp.phibeg / 180 * kPi);
    // With n = 1, z0 = z1 = 1 and ze = 0.3 the length is 2.3.
    L = n == 0 ? tp.z0 + tp.z1 : static_cast<float>(n - 1) * tp.step + tp.z0 + tp.z1 + ze;
  } else {
    // A helical fin needs the full circle, since each turn must start where the one before it
    // ended.
    theta = kTwoPi;
    tp.phibeg = 0;
    g.phi = angletable(nphi, kTwoPi / static_cast<float>(nphi), 0);
    tp.step = tp.pitch;
    L = tp.z0 + tp.z1 + static_cast<float>(n) * tp.pitch + ze;
  }
  const float S = tp.step;
  // A step shorter than the profile would make neighbouring fins overlap.
  if (S < ze) return 9;

  caps(g, stl, theta, nphi, 0, CapSide::Bottom);
  for (int m = 1; m <= nphi; ++m) {
    const Dir a = dir(at(g, m)), c = dir(at(g, m + 1));
    // The fin base at the sector's first edge; the second edge lies p higher.
    float b = static_cast<float>(m - 1) * p + tp.z0;
    wall(g, stl, a, c, 0, 0, zs + b + p, zs + b);
    for (int f = 1; f <= n; ++f) {
      const auto segment = [&](const ProfilePoint& u, const ProfilePoint& v) {
        order(g, stl, pt(g, u.r, a, b + u.z), pt(g, u.r, c, b + p + u.z),
              pt(g, v.r, c, b + p + v.z), pt(g, v.r, a, b + v.z));
      };
      for (std::size_t k = 0; k + 1 < K; ++k) segment(tp.profile[k], tp.profile[k + 1]);
      // Without a body the fin needs its own underside, from the last profile point back to the
      // first.
      if (!g.body) segment(tp.profile[K - 1], tp.profile[0]);
      float next = (b + ze + S) - ze;
      // The base of the next fin is kept within the tube. With one fin at 1, S = 1 and ze = 0.3,
      // next is 2, so the wall runs from 1.3 to 2 and the last wall from 2 to 2.3.
      if (zs + next > L) next = L;
      wall(g, stl, a, c, b + ze, b + ze + p, std::min(zs + next + p, L), std::min(zs + next, L));
      b = next;
    }
    // the last wall starts where the wall before it ended, at zs + b
    if (b < L) wall(g, stl, a, c, std::min(zs + b, L), std::min(zs + b + p, L), L, L);
  }
  caps(g, stl, theta, nphi, L, CapSide::Top);
  // A helix does not join itself, so its two ends, n pitches apart on the same direction, are
  // closed with profile faces.
  if (p != 0) {
    fmProfileFace(g, stl, 1, tp.z0, FaceSide::Start);
    fmProfileFace(g, stl, 1, tp.z0 + static_cast<float>(n) * tp.pitch, FaceSide::End);
  }
  // A partial range leaves two cut planes, each closed by a rectangle from axis to rim and one
  // profile face per fin.
  if (theta != kTwoPi) {
    if (g.body) order(g, stl, rim(g, at(g, 1), 0), rim(g, at(g, 1), L), centre(g, L), centre(g, 0));
    for (int f = 1; f <= n; ++f)
      fmProfileFace(g, stl, 1, tp.z0 + static_cast<float>(f - 1) * S, FaceSide::Start);
    if (g.body)
      order(g, stl, centre(g, 0), centre(g, L), rim(g, at(g, nphi + 1), L),
            rim(g, at(g, nphi + 1), 0));
    for (int f = 1; f <= n; ++f)
      fmProfileFace(g, stl, nphi + 1, tp.z0 + static_cast<float>(f - 1) * S, FaceSide::End);
  }
  return 0;
}

int fmBuildPitTube(const TubeParams& tp, FmStl& stl) {
  const int nphi = tp.nphi, n = tp.n;
  if (nphi <= 1 || nphi > kMaxPhi) return 4;
  if (tp.step < 0) return 5;
  if (n < 0) return 6;
  if (tp.l_part <= 1) return 7;
  if (tp.n_hole <= 0) return 11;
  TubeGeom g = fmTubeGeom(tp);
  const float delta = kTwoPi / static_cast<float>(nphi);
  g.phi = angletable(nphi, delta, 0);
  const float ze = tp.profile.back().z;
  float ztop = tp.profile.front().z, zabs = 0;
  for (const ProfilePoint& q : tp.profile) {
    ztop = std::max(ztop, q.z);
    zabs = std::max(zabs, std::fabs(q.z));
  }
  const float S = tp.step, z0 = tp.z0;
  const float L = zabs + tp.z1 + S * static_cast<float>(n - 1) + z0;
  // The angular width of a pit; the radius cancels out, so l_part = 4 gives a quarter turn.
  const float omega =
      static_cast<float>(static_cast<double>(g.rho) * kTwoPi / static_cast<double>(tp.l_part)) /
      g.rho;
  const float alpha = kTwoPi / static_cast<float>(tp.n_hole);
  // Half the pit spacing, rounded down to whole sectors so that turned rows still meet the sector
  // edges. With 36 sectors and 5 pits, 36 degrees becomes 30.
  const float stagger =
      tp.chess ? delta * static_cast<float>(std::floor(static_cast<double>(kPi / tp.n_hole) /
                                                       static_cast<double>(delta)))
               : 0.0f;
  const auto turn = [&](int j) { return tp.chess && j % 2 == 1 ? stagger : 0.0f; };
  const std::size_t K = tp.profile.size();

  fmTubeCap(g, stl, 0, 1, nphi + 1, CapSide::Bottom);
  bool prev = false;
  for (int m = 1; m <= nphi; ++m) {
    const float a = at(g, m), c = at(g, m + 1);
    // The angle since the last pit start. With 36 sectors, 4 pits and l_part = 10, the sectors
    // starting at 0 to 30 degrees are in a pit and those at 40 to 80 are not.
    const float phase = a - alpha * std::floor(a / alpha);
    const bool in = phase >= 0 && phase < omega;
    wall(g, stl, dir(a), dir(c), 0, 0, z0, z0);
    float b = z0;
    for (int j = 1; j <= n; ++j) {
      const Dir a1 = dir(a + turn(j)), c1 = dir(c + turn(j));
      if (in) {
        for (std::size_t k = 0; k + 1 < K; ++k) {
          const ProfilePoint &u = tp.profile[k], &v = tp.profile[k + 1];
          order(g, stl, pt(g, u.r, a1, b + u.z), pt(g, u.r, c1, b + u.z), pt(g, v.r, c1, b + v.z),
                pt(g, v.r, a1, b + v.z));
        }
        const float t = b + ze;
        // After the last row no wall is written here, as the closing wall below runs from b up to
        // L.
        if (j == n) {
          b = t;
        } else {
          const float next = S + t - ztop;
          wall(g, stl, a1, c1, t, t, next, next);
          b = next;
        }
      } else if (j < n) {
        wall(g, stl, a1, c1, b, b, b + S, b + S);
        b += S;
      }
    }
    const float dn = n == 0 ? 0.0f : turn(n);
    wall(g, stl, dir(a + dn), dir(c + dn), b, b, L, L);
    // A change between neighbouring sectors marks the side of a pit, which needs a profile face in
    // every row. As prev starts false, the first sector opens one.
    if (in != prev) {
      const FaceSide side = in ? FaceSide::Start : FaceSide::End;
      for (int j = 1; j <= n; ++j)
        fmProfileFace(g, stl, m, z0 + static_cast<float>(j - 1) * S, side, turn(j));
    }
    prev = in;
  }
  fmTubeCap(g, stl, L, 1, nphi + 1, CapSide::Top);
  return 0;
}

}  // namespace finmesh
