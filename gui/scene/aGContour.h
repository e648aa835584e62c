// The current scalar field on one slab of the grid as smoothly coloured cells: every vertex
// carries the ramp texture coordinate of its value, so the colours run along the scene's colour
// ramp across a cell; optionally lifted into a relief whose height follows the value; with the
// slab's outline and a legend of up to 16 levels.
#pragma once

#include "gui/scene/aGLScene.h"
#include "gui/scene/aSceneDoc.h"
#include "gui/scene/aValueColors.h"

namespace scene {

// The relief of a slab: a vertex of value v moves by Scale v + Offset, so that the minimum stays
// in the slab plane and the maximum rises by percent % of height / 2. Both 0 without relief.
struct TRelief {
  double Scale = 0, Offset = 0;
  double Displacement(float v) const { return Scale * v + Offset; }
};
TRelief MakeRelief(bool on, int percent, double height, float minimum, float maximum);
// The number of legend levels of a palette kind: the kind when it is 1..16, else 16.
int ContourLegendLevels(int kind);

class TAGContour : public TAGLObject {
 public:
  explicit TAGContour(SceneDoc* doc);

  void SetSlab(int axis, int index);
  // System colours; the kind and the colours go to the scene's colour ramp.
  void SetColors(TColor low, TColor high, int kind);
  void SetBox(int i1, int i2, int j1, int j2, int k1, int k2);
  void SetRange(float max, float min) { Maximum = max, Minimum = min; }
  void GetRange(float& max, float& min) const { max = Maximum, min = Minimum; }
  void SetRelief(bool on);
  void SetReliefScale(int percent);

  void SceneResized() override;
  void Attached() override;
  void Draw() override;
  void DrawLegend() override;

  // The colour of legend level b of n.
  TAPoint4 LevelColor(int b, int n) const;

  SceneDoc* Doc;  // its slab node values are made by the draws
  int Axis = -1;
  int Index = 0;
  float Minimum = -1, Maximum = 1;
  TAPoint4 LowColor{0, 0, 1, 1}, HighColor{1, 0, 0, 1};
  bool Relief = true;
  int ReliefPercent = 100;
  int PaletteKind = -1;
  TCellBox Box;
  bool Legend = true;
  TColor FrameColor = 0xFFFFFF;
  int Fill = 1;  // unstructured grids: draw the cut cells

 private:
  void DrawStructured(bool cylindrical);
  void DrawUnstructured();
};

}  // namespace scene
