// One field of the micro-level zone (the tube-bundle fields) in a scene of its own: the zone's
// NX × NY plan grid at height 0 and, for each cell of one row, a stack of short vertical
// cylinders, one per layer, in the rainbow colour of its value; a legend of the value levels.
#pragma once

#include "gui/scene/aGLScene.h"
#include "gui/scene/aSceneDoc.h"

struct GLUquadric;

namespace scene {

// The cylinders' radius: 0.2 × the smaller cell size.
float ColumnRadius(float dx, float dy);
// The scale that keeps a column circular on screen under the scene's axis factors sx, sy:
// (1, sx / sy, 1) when sx > sy, else (sy / sx, 1, 1).
TPoint3D ColumnScale(float sx, float sy);

class TAGL2Contour : public TAGLObject {
 public:
  TAGL2Contour() = default;

  // Axis 1: the row of cells (Index, j); any other axis: (i, Index). No repaint.
  void SetSlab(int axis, int index);
  // Stores the zone; for a field number within the zone's count also the legend title (the
  // field's name), the field's offset and the scene box (NX dx, NY dy, the top of layer NL).
  void SetZone(const TMicroZone* zone, int fieldNo);
  void SetRange(float max, float min) { Maximum = max, Minimum = min; }

  void Attached() override;
  void Draw() override;
  void DrawLegend() override;

  // The value of field (at the offset) in cell (i, j), layer q; NaN outside the value array.
  float Value(int i, int j, int q) const;

  const TMicroZone* Zone = nullptr;
  int Axis = -1;
  int Index = 0;
  float Minimum = -1, Maximum = 1;
  TAPoint4 LowColor{0, 0, 1, 1}, HighColor{1, 0, 0, 1};
  int Levels = 16;
  int FieldOffset = 0;
  bool Legend = true;
  TColor FrameColor = 0xFFFFFF;

 private:
  void DrawColumn(GLUquadric* quadric, int i, int j, float radius, const TPoint3D& scale);
};

}  // namespace scene
