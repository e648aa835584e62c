// The arrows of the current vector field on one slab of the grid: line arrows whose length
// follows the magnitude (a chosen maximum magnitude gets a chosen length), coloured from table
// A or B or a two-colour gradient, with the slab's outline and a legend of 16 arrow colours.
#pragma once

#include <array>

#include "gui/scene/aGLScene.h"
#include "gui/scene/aSceneDoc.h"
#include "gui/scene/aValueColors.h"

namespace scene {

// An arrow: the shaft Foot..Tip and the two head strokes Tip..Head1, Tip..Head2.
struct TArrow {
  TAPoint4 Foot, Tip, Head1, Head2;
};
// The arrow of vector v at the foot: S = v scaled per axis, tip foot + S, head H = S / 4 with
// its strokes to tip − H ± 0.2 (H × viewDir), in the screen plane. With `equal` v first takes
// the length 0.5 × maxMagnitude.
TArrow ArrowGeometry(const TAPoint4& foot, TAPoint4 v, const std::array<float, 3>& scale,
                     const TAPoint4& viewDir, bool equal, float maxMagnitude);
// 5 % of the diagonal of the scene box.
float AutomaticArrowLength(const std::array<float, 3>& boxSize);

class TAGVector : public TAGLObject {
 public:
  explicit TAGVector(const SceneDoc* doc);

  void SetSlab(int axis, int index);
  // Mode 0 table A, 1 table B, 2 the gradient from low to high.
  void SetColors(int mode, TColor low, TColor high);
  void SetSteps(int si, int sj, int sk);  // each below 1 becomes 1
  void SetBox(int i1, int i2, int j1, int j2, int k1, int k2);
  void SetArrowLength(float length);  // 0 or below: the automatic length
  void SetEqualLength(bool on);
  void SetMaxLength(float max) { MaxMagnitude = max; }
  float GetMaxLength() const { return MaxMagnitude; }

  void Attached() override;
  void Draw() override;
  void DrawLegend() override;

  // Emits the arrow of v at the foot into the open GL_LINES block, in the colour of |v|.
  void DrawArrow(const TAPoint4& foot, const TAPoint4& v);
  // The colour of magnitude m.
  TAPoint4 MagnitudeColor(float m) const;

  const SceneDoc* Doc;
  int Axis = -1;
  int Index = 0;
  float MaxMagnitude = -1;  // negative: not set, nothing drawn
  int ColorMode = 0;
  TColor LowColor = 0xFF0000;   // blue
  TColor HighColor = 0x0000FF;  // red
  int StepI = 1, StepJ = 1, StepK = 1;
  TCellBox Box;
  float ArrowLength = -1;  // negative: automatic
  float Scale = 0;
  std::array<float, 3> AxisScale{};
  bool EqualLength = false;
  TColor FrameColor = 0xFFFFFF;

 private:
  void DrawStructured(const SceneDoc& d);
  void DrawStructuredOutline(const SceneDoc& d, double s);
  void DrawUnstructured(const SceneDoc& d);
  TAPoint4 ViewDir_{};  // the scene's, taken by Draw for DrawArrow
};

}  // namespace scene
