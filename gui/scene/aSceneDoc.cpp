/*
 * Converts grid coordinates and vectors to Cartesian ones and answers questions about single
 * cells; out-of-range cell numbers get a neutral answer instead of an error.
 */
#include "gui/scene/aSceneDoc.h"

#include <cmath>

namespace scene {

void SceneDoc::SetGridMode(int mode) {
  GridMode = mode;
  Unstructured = mode == 3 || mode == 4;
  Cylindrical = mode == 2 || mode == 4;
}

TAPoint4 SceneDoc::MakeCartesianPoint(double a, double b, double c) const {
  if (!Cylindrical) return {float(a), float(b), float(c), 0};
  return {float(a * std::cos(b) + x0), float(a * std::sin(b) + y0), float(c), 0};
}

TAPoint4 SceneDoc::ToCartesian(const TAPoint4& p) const {
  return MakeCartesianPoint(p.x, p.y, p.z);
}

void SceneDoc::XYToCartesian(TAPoint4& p) const {
  if (!Cylindrical) return;
  // Both values are copied first, since p.x is overwritten before the angle and radius are used
  // for p.y.
  const double r = p.x, phi = p.y;
  p.x = float(r * std::cos(phi) + x0);
  p.y = float(r * std::sin(phi) + y0);
}

int SceneDoc::USCellKind(int k) const {
  if (k <= 0 || k >= int(UCells.size())) return 1;
  const TSceneUCell& c = UCells[k];
  // Tested before FS, so an FS model alone does not make a cell count as filled.
  if (!c.Flow && !c.Solid) return 1;
  if (c.FS) return 4;
  return c.Flow ? 2 : 3;
}

float SceneDoc::VectorComponent(int c, int i, int j, int k) const {
  const std::size_t n = std::size_t(CellIndex(i, j, k));
  // A missing component reads as 0. At φ = 90° a purely radial vector of 1 becomes (0, 1).
  const auto at = [n](const std::vector<float>& v) { return n < v.size() ? v[n] : 0.0f; };
  if (c == 3) return at(VecW);
  const float u = at(VecU), v = at(VecV);
  if (!Cylindrical) return c == 1 ? u : c == 2 ? v : 0;
  const double phi = j >= 0 && j < int(C[1].size()) ? C[1][std::size_t(j)] : 0;
  if (c == 1) return float(u * std::cos(phi) - v * std::sin(phi));
  if (c == 2) return float(u * std::sin(phi) + v * std::cos(phi));
  return 0;
}

bool SceneDoc::InObjectRange(int k, int axis, int n) const {
  if (k <= 0 || k >= int(UCells.size()) || axis < 1 || axis > 3) return false;
  const std::vector<double>& c = C[axis - 1];
  if (n < 1 || n >= int(c.size())) return false;
  const TSceneUCell& cell = UCells[k];
  // A centre on a face shared by two cells belongs to both.
  return cell.Lo[axis - 1] <= c[n] && c[n] <= cell.Hi[axis - 1];
}

}  // namespace scene
