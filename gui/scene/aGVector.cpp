/*
 * Draws the vector field as arrows on one slab of the grid, with a legend of magnitudes. Draw
 * derives the scale, the per-axis factors and the view direction that DrawArrow reads, then hands
 * over to the structured or the unstructured walk. The first places arrows at cell positions, the
 * second at the mean point of each cell's cut with the slab. Index 0 turns arrows and legend off.
 */
#include "gui/scene/aGVector.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gui/scene/aGridSlab.h"

namespace scene {

namespace {

void Vertex(const TAPoint4& p) {
  glVertex3fv(&p.x);
}

bool IsFinite(const TAPoint4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The head faces the viewer: H is the last quarter of the shaft and W is perpendicular to H and
// viewDir. With the foot at the origin, a scaled vector (4, 0, 0) and viewDir (0, 0, -1), the
// barbs end at (3, 0.2, 0) and (3, -0.2, 0). For an arrow along the view direction W is zero and
// the barbs fall on the shaft.
TArrow ArrowGeometry(const TAPoint4& foot, TAPoint4 v, const std::array<float, 3>& scale,
                     const TAPoint4& viewDir, bool equal, float maxMagnitude) {
  if (equal) {
    // Stretches the vector to half of maxMagnitude; the tiny addend lets a zero vector stay zero.
    const float f = 0.5f * maxMagnitude / (Point3DLength(v) + 1e-20f);
    v = {v.x * f, v.y * f, v.z * f, 0};
  }
  const TAPoint4 S{v.x * scale[0], v.y * scale[1], v.z * scale[2], 0};
  TArrow a;
  a.Foot = foot;
  a.Tip = {foot.x + S.x, foot.y + S.y, foot.z + S.z, foot.w};
  const TAPoint4 H{0.25f * S.x, 0.25f * S.y, 0.25f * S.z, 0};
  const TAPoint4 W = VectorCross(H, viewDir);
  const TAPoint4 back{a.Tip.x - H.x, a.Tip.y - H.y, a.Tip.z - H.z, foot.w};
  a.Head1 = {back.x + 0.2f * W.x, back.y + 0.2f * W.y, back.z + 0.2f * W.z, foot.w};
  a.Head2 = {back.x - 0.2f * W.x, back.y - 0.2f * W.y, back.z - 0.2f * W.z, foot.w};
  return a;
}

// A twentieth of the box diagonal: a 3 by 4 by 12 box gives 13 * 0.05 = 0.65.
float AutomaticArrowLength(const std::array<float, 3>& b) {
  return std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]) * 0.25f * 0.2f;
}

// doc must not be null, because the initial box is read from it.
TAGVector::TAGVector(const SceneDoc* doc) : Doc(doc), Box(WholeGridBox(*doc)) {
  UpdateLock = false;
}

void TAGVector::SetSlab(int axis, int index) {
  if (axis == Axis && index == Index) return;
  Axis = axis;
  Index = index;
  Repaint();
}

void TAGVector::SetColors(int mode, TColor low, TColor high) {
  ColorMode = mode;
  LowColor = low;
  HighColor = high;
  Repaint();
}

// Steps are kept at 1 or more: DrawStructured adds them to its loop counters, which 0 would never
// advance, and DrawUnstructured divides by them.
void TAGVector::SetSteps(int si, int sj, int sk) {
  StepI = std::max(si, 1);
  StepJ = std::max(sj, 1);
  StepK = std::max(sk, 1);
  Repaint();
}

void TAGVector::SetBox(int i1, int i2, int j1, int j2, int k1, int k2) {
  Box = ClampToField(*Doc, {i1, i2, j1, j2, k1, k2});
  Repaint();
}

void TAGVector::SetArrowLength(float length) {
  if (length == ArrowLength) return;
  // A length of 0 or less asks for the automatic one. Without a scene there is no box size yet, so
  // the value is kept and Draw replaces it.
  ArrowLength = length > 0 || !Scene ? length : AutomaticArrowLength(Scene->BoxSize);
  Repaint();
}

void TAGVector::SetEqualLength(bool on) {
  if (on == EqualLength) return;
  EqualLength = on;
  Repaint();
}

void TAGVector::Attached() {
  Scene->SetLegendLines(20);
}

TAPoint4 TAGVector::MagnitudeColor(float m) const {
  const double t = m / (double(MaxMagnitude) + 1e-20);
  if (ColorMode == 2) {
    const TAPoint4 lo = ColorToGLColor(LowColor, 1), hi = ColorToGLColor(HighColor, 1);
    if (LowColor == HighColor || !(t > 0)) return lo;
    if (t >= 1) return hi;
    return MixColor(lo, hi, float(t));
  }
  return TableColor(ColorMode == 0 ? 0 : 1, TableEntry(t));
}

// Must run between glBegin(GL_LINES) and glEnd; the six vertices form the shaft and two barbs. The
// colour follows the true magnitude even when all arrows are equally long.
void TAGVector::DrawArrow(const TAPoint4& foot, const TAPoint4& v) {
  if (!IsFinite(v)) return;
  const TAPoint4 c = MagnitudeColor(Point3DLength(v));
  glColor4fv(&c.x);
  const TArrow a = ArrowGeometry(foot, v, AxisScale, ViewDir_, EqualLength, MaxMagnitude);
  Vertex(a.Foot);
  Vertex(a.Tip);
  Vertex(a.Tip);
  Vertex(a.Head1);
  Vertex(a.Tip);
  Vertex(a.Head2);
}

void TAGVector::Draw() {
  if (Index == 0 || !Doc || !Doc->HasVectorField() || MaxMagnitude < 0 || Axis < 1 || Axis > 3)
    return;
  const SceneDoc& d = *Doc;
  Scene->PlainState(true);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  const TAPoint4 frame = ColorToGLColor(FrameColor, 1);
  glColor4fv(&frame.x);
  if (ArrowLength <= 0) ArrowLength = AutomaticArrowLength(Scene->BoxSize);
  // A vector of the maximum magnitude comes out ArrowLength long: with length 0.5 and maximum 10,
  // a magnitude of 4 is drawn 0.2 long before the per-axis factors. The addend covers an all-zero
  // field.
  Scale = ArrowLength / (MaxMagnitude + 1e-10f);
  for (int a = 0; a < 3; ++a)
    AxisScale[a] = Scene->IsIsotrop ? Scale : Scale * Scene->NoIsoScale[a];
  ViewDir_ = Scene->ViewDir;
  if (d.Unstructured)
    DrawUnstructured(d);
  else
    DrawStructured(d);
  Scene->PlainState(false);
}

void TAGVector::DrawStructured(const SceneDoc& d) {
  const std::vector<float>* pos[3] = {&d.PosX, &d.PosY, &d.PosZ};
  const int n[3] = {d.NX, d.NY, d.NZ};
  const std::size_t cells = std::size_t(d.NX) * d.NY * d.NZ;
  for (int a = 0; a < 3; ++a)
    if (int(pos[a]->size()) <= n[a]) return;
  if (d.VecU.size() <= cells || Index > n[Axis - 1] || Index < 1) return;
  DrawSlabEdges(d, Axis, (*pos[Axis - 1])[Index]);
  // The box within the grid.
  int lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::max(Box[2 * a], 1);
    hi[a] = std::min(Box[2 * a + 1], n[a]);
  }
  // The slab axis is pinned to Index whatever the box says there. On the other axes steps count
  // from the box's lower bound: 1..10 with step 3 gives 1, 4, 7, 10.
  lo[Axis - 1] = hi[Axis - 1] = Index;
  const int step[3] = {StepI, StepJ, StepK};
  // The walk: axis 1 k then j, axis 2 k then i, axis 3 i then j.
  const int outer = Axis == 3 ? 0 : 2, inner = Axis == 1 ? 1 : Axis == 2 ? 0 : 1;
  const std::vector<float>&px = *pos[0], &py = *pos[1], &pz = *pos[2];
  glBegin(GL_LINES);
  int c[3];
  c[Axis - 1] = Index;
  for (c[outer] = lo[outer]; c[outer] <= hi[outer]; c[outer] += step[outer])
    for (c[inner] = lo[inner]; c[inner] <= hi[inner]; c[inner] += step[inner]) {
      const int i = c[0], j = c[1], k = c[2];
      const TAPoint4 v{d.VectorComponent(1, i, j, k), d.VectorComponent(2, i, j, k),
                       d.VectorComponent(3, i, j, k), 0};
      DrawArrow(d.MakeCartesianPoint(px[i], py[j], pz[k]), v);
    }
  glEnd();
}

void TAGVector::DrawUnstructured(const SceneDoc& d) {
  DrawSlabOutline(&d, FrameColor, Axis, Index, false);
  const int n = UnstructuredSlabIndex(d, Axis, Index);
  if (n >= int(d.C[Axis - 1].size())) return;
  const double s = d.C[Axis - 1][n];
  const int count[3] = {d.NX, d.NY, d.NZ}, step[3] = {StepI, StepJ, StepK};
  TAPoint4 pts[6], vecs[6];
  glBegin(GL_LINES);
  for (int k = 1; k < int(d.UCells.size()); ++k) {
    const TSceneUCell& cell = d.UCells[k];
    // On each axis with more than one cell, the cell's index range must hold an index that the
    // step reaches from 1. With step 4, First 4 and Span 1, index 5 qualifies, as (5 - 1) % 4 = 0.
    // Box plays no part here.
    bool pass = true;
    for (int a = 0; a < 3 && pass; ++a) {
      if (count[a] <= 1) continue;
      pass = false;
      for (int m = cell.First[a]; m <= cell.First[a] + cell.Span[a] && !pass; ++m)
        pass = (m - 1) % step[a] == 0;
    }
    if (!pass || !d.InObjectRange(k, Axis, n)) continue;
    const int m = std::min(d.ObjectSlabSection(k, s, Axis, 2, pts, vecs), 6);
    if (m <= 0) continue;
    TAPoint4 foot{}, v{};
    for (int p = 0; p < m; ++p) {
      TAPoint4 at = pts[p], w = vecs[p];
      if (d.Cylindrical) {
        // Converted before averaging, because radial and angular components taken at different
        // angles cannot be added. At 90 degrees a radial (1, 0) becomes (0, 1).
        const double phi = at.y, cs = std::cos(phi), sn = std::sin(phi);
        at = d.MakeCartesianPoint(at.x, at.y, at.z);
        w = {float(w.x * cs - w.y * sn), float(w.x * sn + w.y * cs), w.z, 0};
      }
      foot = {foot.x + at.x / m, foot.y + at.y / m, foot.z + at.z / m, 0};
      v = {v.x + w.x / m, v.y + w.y / m, v.z + w.z / m, 0};
    }
    DrawArrow(foot, v);
  }
  glEnd();
}

void TAGVector::DrawLegend() {
  if (Index == 0 || !Doc || !Doc->HasField()) return;
  const TAPoint4 lo = ColorToGLColor(LowColor, 1), hi = ColorToGLColor(HighColor, 1);
  // Band b stands for (b - 1) / 15 of the maximum, so a maximum of 30 runs 0, 2, 4 up to 30. The
  // table is chosen as in MagnitudeColor, which keeps legend and arrows in step.
  DrawValueLegend(
      *Scene, Name(), 16, [&](int b) { return float(b - 1) * MaxMagnitude / 15; },
      [&](int b) {
        return ColorMode == 2 ? MixColor(lo, hi, float(b - 1) / 15) : TableColor(ColorMode, b - 1);
      });
}

}  // namespace scene
