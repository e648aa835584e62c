/*
 * Draws one field of a micro zone as a plan grid with a column of coloured cylinders over each
 * cell of one row. SetZone stores the zone and works out the field's offset, which Value adds when
 * it looks up a cell and layer. Draw walks the chosen row and DrawColumn stacks the layers.
 * Columns and legend use the same rainbow colours over Minimum to Maximum.
 */
#include "gui/scene/aGL2Contour.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/scene/aValueColors.h"

namespace scene {

float ColumnRadius(float dx, float dy) {
  return 0.2f * std::min(dx, dy);
}

// With sx = 2 and sy = 1 the result is (1, 2, 1); the products with the scene's factors are then 2
// and 2, so the circle stays round.
TPoint3D ColumnScale(float sx, float sy) {
  if (sx > sy) return {1, sx / sy, 1};
  return {sy / sx, 1, 1};
}

void TAGL2Contour::SetSlab(int axis, int index) {
  if (axis == Axis && index == Index) return;
  Axis = axis;
  Index = index;
}

void TAGL2Contour::SetZone(const TMicroZone* zone, int fieldNo) {
  // The pointer is kept, so the zone must outlive its use here. With a field number beyond the
  // count the zone is still replaced, but title, offset and box stay as they were.
  Zone = zone;
  if (!zone || fieldNo > zone->FieldCount) return;
  if (fieldNo >= 1 && fieldNo <= int(zone->FieldNames.size()))
    SetName(QString::fromStdString(zone->FieldNames[std::size_t(fieldNo - 1)]));
  // Field numbers start at 1: field 3 with 100 values per field begins at offset 200.
  FieldOffset = (fieldNo - 1) * zone->ValuesPerField;
  const int top = zone->NL - 1;
  const bool layers =
      top >= 0 && top < int(zone->LayerThickness.size()) && top < int(zone->LayerCentre.size());
  const float height =
      layers ? 0.5f * zone->LayerThickness[std::size_t(top)] + zone->LayerCentre[std::size_t(top)]
             : 0;
  // Without a scene the box size is not remembered, so the object should be attached first.
  if (Scene) Scene->SetBoxSize(zone->NX * zone->dx, zone->NY * zone->dy, height);
}

void TAGL2Contour::Attached() {
  if (Legend) Scene->SetLegendLines(17);
}

float TAGL2Contour::Value(int i, int j, int q) const {
  const TMicroZone& z = *Zone;
  // Indices start at 1. With NX = 4, offset 0 and 12 values per layer, cell (2, 3) of layer 2 is
  // at 8 + 0 + 2 + 12 = 22. The long long products avoid int overflow in large zones.
  const long long at =
      (long long)z.NX * (j - 1) + FieldOffset + i + (long long)z.ValuesPerLayer * (q - 1);
  if (at < 1 || at >= (long long)z.Values.size()) return std::numeric_limits<float>::quiet_NaN();
  return z.Values[std::size_t(at)];
}

void TAGL2Contour::Draw() {
  if (Index == 0 || !Zone) return;
  const TMicroZone& z = *Zone;
  Scene->PlainState(true);
  const TAPoint4 frame = ColorToGLColor(FrameColor, 1);
  glColor4fv(&frame.x);
  glBegin(GL_LINES);
  for (int i = 1; i <= z.NX; ++i) {
    glVertex3f((i - 1) * z.dx, 0, 0);
    glVertex3f((i - 1) * z.dx, z.NY * z.dy, 0);
  }
  for (int j = 1; j <= z.NY; ++j) {
    glVertex3f(0, (j - 1) * z.dy, 0);
    glVertex3f(z.NX * z.dx, (j - 1) * z.dy, 0);
  }
  glEnd();
  glColor3f(1, 1, 1);
  const float r = ColumnRadius(z.dx, z.dy);
  const TPoint3D scale = ColumnScale(Scene->NoIsoScale[0], Scene->NoIsoScale[1]);
  GLUquadric* quadric = gluNewQuadric();
  if (Axis == 1) {
    for (int j = 1; j <= z.NY; ++j) DrawColumn(quadric, Index, j, r, scale);
  } else {
    for (int i = 1; i <= z.NX; ++i) DrawColumn(quadric, i, Index, r, scale);
  }
  gluDeleteQuadric(quadric);
  Scene->PlainState(false);
}

void TAGL2Contour::DrawColumn(GLUquadric* quadric, int i, int j, float radius,
                              const TPoint3D& scale) {
  const TMicroZone& z = *Zone;
  // The layer count is limited by both layer arrays, so a zone with incomplete layer data draws a
  // shorter column.
  const int layers = std::min({z.NL, int(z.LayerThickness.size()), int(z.LayerCentre.size())});
  for (int q = 1; q <= layers; ++q) {
    const float v = Value(i, j, q);
    // A layer without a value leaves a gap; the layers above keep their height.
    if (std::isnan(v)) continue;
    const TAPoint4 colour = RGBToGLColor(TAGLScene::RampColor(v, Minimum, Maximum), 1);
    const float thick = z.LayerThickness[std::size_t(q - 1)];
    glPushMatrix();
    // gluCylinder grows upwards from z = 0, so the origin goes to the layer's lower face. Scaling
    // after the translation reshapes the cylinder without moving its centre.
    glTranslatef((i - 1) * z.dx + 0.5f * z.dx, (j - 1) * z.dy + 0.5f * z.dy,
                 z.LayerCentre[std::size_t(q - 1)] - 0.5f * thick);
    glScalef(scale.x, scale.y, scale.z);
    glColor4fv(&colour.x);
    gluCylinder(quadric, radius, radius, thick, 20, 1);
    glPopMatrix();
  }
}

void TAGL2Contour::DrawLegend() {
  if (!Legend || Index == 0 || !Zone) return;
  const int n = Levels;
  DrawValueLegend(
      *Scene, Name(), n, [&](int b) { return LegendLevel(Minimum, Maximum, b, n); },
      [&](int b) {
        return RGBToGLColor(
            TAGLScene::RampColor(LegendLevel(Minimum, Maximum, b, n), Minimum, Maximum), 1);
      });
}

}  // namespace scene
