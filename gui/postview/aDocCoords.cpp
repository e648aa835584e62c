// The scene box, one scene coordinate of a grid point, the cell that holds a coordinate along
// an axis, and the cell of the current slab under a pick ray. The conversions themselves are
// SceneDoc's (MakeCartesianPoint, ToCartesian, XYToCartesian); the shift of a cylindrical
// grid's image is SceneDoc's centre (x0, y0).
#include <algorithm>
#include <cmath>

#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

constexpr double kPi = 3.141592653589793;

// The first n of from..to with lo(n) <= x <= hi(n), the intervals following each other along
// the axis (hi non-decreasing); 0 when none holds x.
template <class Lo, class Hi>
int firstHolding(int from, int to, const Lo& lo, const Hi& hi, double x) {
  int a = from, b = to + 1;  // the first n with hi(n) >= x lies in [a, b)
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (hi(m) >= x)
      b = m;
    else
      a = m + 1;
  }
  for (int n = a; n <= to; ++n) {
    if (lo(n) <= x && x <= hi(n)) return n;
    if (hi(n) > x) break;
  }
  return 0;
}

}  // namespace

void TADoc::CalcSceneBox() {
  SceneShiftX = SceneShiftY = 0;
  if (!IsCylindrical) {
    SceneBoxX = LX;
    SceneBoxY = LY;
    SceneBoxZ = LZ;
  } else {
    const float R = XMax;
    const double span = LY;
    SceneBoxZ = LZ;
    if (span <= kPi / 2) {
      SceneBoxX = R;
      SceneBoxY = R;
    } else if (span <= kPi) {
      SceneBoxX = 2 * R;
      SceneBoxY = R;
      SceneShiftX = R;
    } else {
      SceneBoxX = 2 * R;
      SceneBoxY = 2 * R;
      SceneShiftX = R;
      SceneShiftY = R;
    }
  }
  x0 = SceneShiftX;
  y0 = SceneShiftY;
}

float TADoc::CartesianX(double a, double b) const {
  return MakeCartesianPoint(a, b, 0).x;
}

float TADoc::CartesianY(double a, double b) const {
  return MakeCartesianPoint(a, b, 0).y;
}

namespace {

// FindCellX of one axis: the structured faces F[1..n] or the fine cells' lo[i]..hi[i].
int findCell(bool unstructured, int n, const std::vector<double>& F, const std::vector<float>& lo,
             const std::vector<float>& hi, double x) {
  if (n == 1) return 1;
  if (unstructured) {
    if (int(lo.size()) <= n || int(hi.size()) <= n) return 1;
    if (x <= lo[1]) return 1;
    if (x >= hi[std::size_t(n)]) return n;
    const int i = firstHolding(
        1, n, [&](int m) { return double(lo[std::size_t(m)]); },
        [&](int m) { return double(hi[std::size_t(m)]); }, x);
    return i == 0 ? 1 : i;
  }
  if (int(F.size()) <= n) return -1;
  if (x <= F[2]) return 2;
  if (x >= F[std::size_t(n) - 1]) return n - 1;
  const int i = firstHolding(
      2, n - 2, [&](int m) { return F[std::size_t(m)]; },
      [&](int m) { return F[std::size_t(m) + 1]; }, x);
  return i == 0 ? -1 : i;
}

}  // namespace

int TADoc::FindCellX(double x) const {
  return findCell(IsUnstructured, NX, XF, XLo, XHi, x);
}

int TADoc::FindCellY(double y) const {
  return findCell(IsUnstructured, NY, YF, YLo, YHi, y);
}

int TADoc::FindCellZ(double z) const {
  return findCell(IsUnstructured, NZ, ZF, ZLo, ZHi, z);
}

bool TADoc::SlabRayPoint(const scene::TAPoint4& dir, const scene::TAPoint4& origin,
                         std::array<double, 3>& P) const {
  const int axis = SlabAxis, s = SlabPos;
  if (axis < 1 || axis > 3 || s < 1 || s >= int(C[std::size_t(axis) - 1].size())) return false;
  double normal[3] = {0, 0, 0}, plane = 0;
  if (!IsCylindrical || axis == 3) {
    normal[axis - 1] = 1;
    plane = C[std::size_t(axis) - 1][std::size_t(s)];
  } else if (axis == 1) {
    return false;  // a slab of one radius is curved
  } else {
    const double phi = YC[std::size_t(s)];
    normal[0] = std::sin(phi);
    normal[1] = -std::cos(phi);
    const double len = std::hypot(normal[0], normal[1]);
    normal[0] /= len;
    normal[1] /= len;
    plane = normal[0] * SceneShiftX + normal[1] * SceneShiftY;
  }
  const double d = dir.x * normal[0] + dir.y * normal[1] + dir.z * normal[2];
  if (std::fabs(d) < 1e-20) return false;
  const double t =
      (plane - (origin.x * normal[0] + origin.y * normal[1] + origin.z * normal[2])) / d;
  P = {origin.x + t * dir.x, origin.y + t * dir.y, origin.z + t * dir.z};
  if (IsCylindrical) {
    const double dx = P[0] - SceneShiftX, dy = P[1] - SceneShiftY;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a = dx == 0 && dy == 0 ? 0 : std::atan(std::fabs(dy) / std::fabs(dx));
    double phi = a;
    if (dx < 0 && dy >= 0)
      phi = kPi - a;
    else if (dx < 0)
      phi = kPi + a;
    else if (dy < 0)
      phi = 2 * kPi - a;
    P[0] = r;
    P[1] = phi;
  }
  P[0] = std::clamp(P[0], double(X0), double(XMax));
  P[1] = std::clamp(P[1], double(Y0), double(YMax));
  P[2] = std::clamp(P[2], double(Z0), double(ZMax));
  return true;
}

void TADoc::PickSlabCell(const scene::TAPoint4& dir, const scene::TAPoint4& origin, int& i, int& j,
                         int& k) const {
  std::array<double, 3> P;
  if (!SlabRayPoint(dir, origin, P)) return;
  i = FindCellX(P[0]);
  j = FindCellY(P[1]);
  k = FindCellZ(P[2]);
}

}  // namespace fieldscope
