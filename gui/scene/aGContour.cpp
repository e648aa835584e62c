/*
 * Draws one slab of the current scalar field, coloured through the scene's ramp texture and
 * optionally lifted into a relief. The setters store their values, and those that change the
 * picture ask for a repaint; Draw then picks the structured or unstructured path from the
 * document's grid mode. Both paths work between RampTextureState(true) and
 * RampTextureState(false), and turn each value into a texture coordinate and a displacement from
 * the same Minimum and Maximum. The legend takes its levels from that range too. The object must
 * be attached to a scene before it is drawn.
 */
#include "gui/scene/aGContour.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/scene/aGridSlab.h"

namespace scene {

// With 100 %, height 2 and a range of 5 to 10, Scale is 0.2 and Offset -1: value 5 stays in the
// plane, 10 rises by 1. The 1e-10 keeps the division finite when both ends are equal.
TRelief MakeRelief(bool on, int percent, double height, float minimum, float maximum) {
  if (!on) return {};
  TRelief r;
  r.Scale = percent * (0.5 * height) / 100 / (double(maximum) - minimum + 1e-10);
  r.Offset = -double(minimum) * r.Scale;
  return r;
}

// Kind 0, the negative kinds and kinds above 16 have no band count of their own to show, so they
// get 16.
int ContourLegendLevels(int kind) {
  return kind >= 1 && kind <= 16 ? kind : 16;
}

// doc must not be null here, since the whole-grid box is read from it at once.
TAGContour::TAGContour(SceneDoc* doc) : Doc(doc), Box(WholeGridBox(*doc)) {
  SetPoint3D(LowColor, 0, 0, 1, 1);
  SetPoint3D(HighColor, 1, 0, 0, 1);
}

void TAGContour::SetSlab(int axis, int index) {
  if (axis == Axis && index == Index) return;
  Axis = axis;
  Index = index;
  Repaint();
}

void TAGContour::SetColors(TColor low, TColor high, int kind) {
  LowColor = ColorToGLColor(low, 1);
  HighColor = ColorToGLColor(high, 1);
  PaletteKind = kind;
  // The ramp belongs to the scene, so it changes only if the object is already attached; Attached
  // does not pass the colours on later.
  if (Scene) Scene->SetColorRamp(kind, LowColor, HighColor);
  Repaint();
}

void TAGContour::SetBox(int i1, int i2, int j1, int j2, int k1, int k2) {
  Box = ClampToField(*Doc, {i1, i2, j1, j2, k1, k2});
  Repaint();
}

void TAGContour::SetRelief(bool on) {
  if (on == Relief) return;
  Relief = on;
  Repaint();
}

void TAGContour::SetReliefScale(int percent) {
  if (percent == ReliefPercent) return;
  ReliefPercent = percent;
  Repaint();
}

// The scene calls this after a resize and also while it renders a picture in another context; a
// texture name is valid only in the context that made it.
void TAGContour::SceneResized() {
  Scene->InvalidateRampTexture();
}

void TAGContour::Attached() {
  // 17 is the width of the legend column in characters, not a number of rows.
  if (Legend) Scene->SetLegendLines(17);
}

void TAGContour::Draw() {
  if (!Doc || Doc->GridMode == 1 || Doc->GridMode == 2) {
    DrawStructured(Doc && Doc->GridMode == 2);
  } else {
    DrawUnstructured();
  }
}

void TAGContour::DrawStructured(bool cylindrical) {
  if (Index == 0 || !Doc || !Doc->HasField() || Axis < 1 || Axis > 3) return;
  SceneDoc& d = *Doc;
  const int n[3] = {d.NX, d.NY, d.NZ};
  // The slab coordinates are indexed from 1, so the array needs more than Index entries.
  if (Index > n[Axis - 1] || int(d.C[Axis - 1].size()) <= Index) return;
  // True means that matrix and attributes were pushed: each return below has to go through
  // RampTextureState(false), or the GL stacks grow with each paint.
  if (!Scene->RampTextureState(true)) return;
  // Fills d.SlabValues, which the node lambda reads below, so it has to run before the cells are
  // drawn.
  d.CalcSlabNodeValues(Axis, Index);
  const double c = d.C[Axis - 1][Index];

  glDisable(GL_TEXTURE_2D);
  const TAPoint4 frame = ColorToGLColor(FrameColor, 1);
  glColor4fv(&frame.x);
  DrawSlabEdges(d, Axis, c);
  // The ramp texture is multiplied by the current colour; white leaves its colours as they are.
  glColor3f(1, 1, 1);
  glEnable(GL_TEXTURE_2D);

  // The in-plane axes (0-based) u, v and the cells: the object's box within the inner box.
  const int u = Axis % 3, v = (Axis + 1) % 3;
  const int inLo[3] = {d.I1, d.J1, d.K1}, inHi[3] = {d.I2, d.J2, d.K2};
  int lo[3], hi[3];
  // If the two boxes do not overlap, lo ends up above hi and the cell loops do nothing.
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::max(Box[2 * a], inLo[a]);
    hi[a] = std::min(Box[2 * a + 1], inHi[a]);
  }
  // In a direction whose inner box starts at 1 both sides of a cell read the same node, so the
  // colour is constant across it.
  const int da = inLo[u] == 1 ? 0 : 1, db = inLo[v] == 1 ? 0 : 1;
  const std::vector<double>&Fu = d.F[u], &Fv = d.F[v];
  // A cell's far corner lies on face hi + 1, so the face arrays must reach that index.
  if (int(Fu.size()) <= hi[u] + 1 || int(Fv.size()) <= hi[v] + 1) {
    Scene->RampTextureState(false);
    return;
  }
  // The walk: axis 1 j then k, axis 2 i then k, axis 3 i then j; the first named is outer.
  const int outer = Axis == 1 ? 1 : 0, inner = Axis == 3 ? 1 : 2;
  const double height = cylindrical && Axis != 3 ? d.DomainHi[0] : Scene->BoxSize[Axis - 1];
  const TRelief relief = MakeRelief(Relief, ReliefPercent, height, Minimum, Maximum);
  const std::vector<float>& N = d.SlabValues;
  // A node outside the value array reads as NaN, and the cell loop drops any cell with such a
  // corner.
  const auto node = [&](int a, int b) {
    const int at = d.SlabIndex(Axis, a, b);
    return at >= 0 && at < int(N.size()) ? N[std::size_t(at)]
                                         : std::numeric_limits<float>::quiet_NaN();
  };
  std::array<double, 3> p{};
  const auto corner = [&](int a, int b, float value, int angleCell) {
    p[Axis - 1] = c;
    p[u] = Fu[a];
    p[v] = Fv[b];
    TAPoint4 q = d.MakeCartesianPoint(p[0], p[1], p[2]);
    const double shift = relief.Displacement(value);
    // The lift is added after the conversion to Cartesian: radially on a slab of constant radius,
    // along the tangent (-sin, cos) on one of constant angle, and along z on one of constant
    // height.
    if (!cylindrical) {
      (&q.x)[Axis - 1] += float(shift);
    } else if (Axis == 1) {
      const double phi = d.C[1][std::size_t(angleCell)];
      q.x += float(shift * std::cos(phi));
      q.y += float(shift * std::sin(phi));
    } else if (Axis == 2) {
      q.x -= float(shift * std::sin(c));
      q.y += float(shift * std::cos(c));
    } else {
      q.z += float(shift);
    }
    const float s = RampCoordinate(value, Minimum, Maximum);
    glTexCoord2f(s, s);
    glVertex3fv(&q.x);
  };
  // The last cell has no next centre, so angle indices are held at the last entry.
  const int angleLimit = int(d.C[1].size()) - 1;
  glBegin(GL_QUADS);
  int cell[3];
  cell[Axis - 1] = Index;
  for (cell[outer] = lo[outer]; cell[outer] <= hi[outer]; ++cell[outer])
    for (cell[inner] = lo[inner]; cell[inner] <= hi[inner]; ++cell[inner]) {
      if (!d.IsCellShown(cell[0], cell[1], cell[2])) continue;
      const int a = cell[u], b = cell[v];
      const float v00 = node(a, b), v10 = node(a + da, b), v11 = node(a + da, b + db),
                  v01 = node(a, b + db);
      if (std::isnan(v00) || std::isnan(v10) || std::isnan(v11) || std::isnan(v01)) continue;
      // On a slab of constant radius the corners of the cell's lower angle move along the
      // cell's centre angle, those of its upper angle along the next cell's.
      const int j0 = std::min(cell[1], angleLimit), j1 = std::min(cell[1] + 1, angleLimit);
      const bool angleIsU = u == 1;
      corner(a, b, v00, j0);
      corner(a + 1, b, v10, angleIsU ? j1 : j0);
      corner(a + 1, b + 1, v11, j1);
      corner(a, b + 1, v01, angleIsU ? j0 : j1);
    }
  glEnd();
  Scene->RampTextureState(false);
}

void TAGContour::DrawUnstructured() {
  if (Index == 0 || !Doc || !Doc->HasField() || Axis < 1 || Axis > 3) return;
  const SceneDoc& d = *Doc;
  if (!Scene->RampTextureState(true)) return;
  // The outline is drawn even when Fill is 0 and the cut cells are left out.
  DrawSlabOutline(&d, FrameColor, Axis, Index, true);
  const int n = UnstructuredSlabIndex(d, Axis, Index);
  if (Fill && n < int(d.C[Axis - 1].size())) {
    const double s = d.C[Axis - 1][n];
    const TRelief relief =
        MakeRelief(Relief, ReliefPercent, Scene->BoxSize[Axis - 1], Minimum, Maximum);
    TAPoint4 pts[6], vecs[6];
    for (int k = 1; k < int(d.UCells.size()); ++k) {
      if (!d.IsUSCellShown(k) || !d.InObjectRange(k, Axis, n)) continue;
      // The limit of 6 matches the arrays pts and vecs, so no corner is read past their end.
      const int m = std::min(d.ObjectSlabSection(k, s, Axis, 1, pts, vecs), 6);
      if (m <= 0) continue;
      // Each corner carries its field value in w; one NaN among them drops the whole cell.
      bool finite = true;
      for (int i = 0; i < m; ++i) finite = finite && !std::isnan(pts[i].w);
      if (!finite) continue;
      glBegin(GL_POLYGON);
      for (int i = 0; i < m; ++i) {
        TAPoint4 q = pts[i];
        d.XYToCartesian(q);
        (&q.x)[Axis - 1] += float(relief.Displacement(q.w));
        const float t = RampCoordinate(q.w, Minimum, Maximum);
        glTexCoord2f(t, t);
        glVertex3f(q.x, q.y, q.z);
      }
      glEnd();
    }
  }
  Scene->RampTextureState(false);
}

TAPoint4 TAGContour::LevelColor(int b, int n) const {
  const float v = LegendLevel(Minimum, Maximum, b, n);
  if (PaletteKind == -1) return RGBToGLColor(TAGLScene::RampColor(v, Minimum, Maximum), 1);
  if (PaletteKind == -2) return TableColor(0, b - 1);
  if (PaletteKind < -2) return TableColor(1, b - 1);
  // With five levels, level 3 lies at 2 / 4, halfway between the two colours. A single level takes
  // the low colour, which avoids dividing by zero.
  TAPoint4 c = MixColor(LowColor, HighColor, n <= 1 ? 0 : float(b - 1) / float(n - 1));
  c.w = 1;
  return c;
}

void TAGContour::DrawLegend() {
  if (!Legend || Index == 0 || !Doc || !Doc->HasField()) return;
  const int n = ContourLegendLevels(PaletteKind);
  DrawValueLegend(
      *Scene, Name(), n, [&](int b) { return LegendLevel(Minimum, Maximum, b, n); },
      [&](int b) { return LevelColor(b, n); });
}

}  // namespace scene
