// The patch object: the boundary patches of the opened case as surfaces, filled in the colour
// of their patch type, as edges, as both, or on unstructured grids coloured by the current
// field through the scene's colour ramp. Structured patches are boxes of cells with face bits;
// unstructured ones lists of cells and of faces.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include "gui/scene/aGLScene.h"
#include "gui/scene/aPatchTypes.h"
#include "gui/scene/aSceneDoc.h"
#include "gui/scene/aValueColors.h"

namespace scene {

// A face of a structured cell: its bit and its corners among P1..P8 (0-based), in the order
// the faces are drawn.
struct TCellFace {
  std::uint8_t Bit;
  std::array<int, 4> Corners;
};
extern const std::array<TCellFace, 6> kCellFaces;

// The face bits of cell (i, j, k) of a structured patch.
std::uint8_t PatchCellBits(const TScenePatch& p, int i, int j, int k);

// Slot colours and the drawing modes shared with the geometry-object patches.
struct TPatchColours {
  TPatchColours();
  std::array<TAPoint4, kPatchTypeCount + 1> TypeColors;  // slots 1..42; r, g, b used
  std::array<bool, kPatchTypeCount + 1> Transparent{};
  float AlfaColor = 0;  // alpha of the transparent slots
  // The colour of the view code's slot, alpha 1 or AlfaColor.
  TAPoint4 SlotColour(int code) const;
};

// Draws `draw`(filled) in the mode's style: 0 filled in `fill`; 1 outlined in `edge`; other
// outlined, then filled behind a polygon offset of (1, 1).
template <class F>
void DrawInStyle(int mode, const TAPoint4& fill, const TAPoint4& edge, F draw) {
  if (mode != 0) {
    glColor4fv(&edge.x);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    draw(false);
    if (mode == 1) return;
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor4fv(&fill.x);
  draw(true);
  if (mode != 0) glDisable(GL_POLYGON_OFFSET_FILL);
}

class TAGPatch : public TAGLObject, public TPatchColours {
 public:
  explicit TAGPatch(const SceneDoc* doc);
  // The range of the field colouring, maximum first; no repaint.
  void SetRange(float max, float min);
  void Draw() override;

  const SceneDoc* Doc;
  TAPoint4 CurrentColor{};
  float Minimum = 0, Maximum = 1;
  int Mode = 0;  // 0 filled, 1 edges, 2 both, 3 by the field (unstructured grids)
  TAPoint4 EdgeColor{1, 1, 1, 1};

 private:
  void DrawStructured(const TScenePatch& p) const;
  void DrawUnstructured(const TScenePatch& p) const;
  // One GL_POLYGON, with its normal when filled and the ramp coordinates (w) in mode 3.
  void EmitPolygon(const TAPoint4* pts, int n, bool filled) const;
  // The polygon in the mode's style (mode 3: filled white over the ramp).
  void DrawPolygon(const TAPoint4* pts, int n) const;
  void DrawCylindricalFace(const TAPoint4* pts, int n) const;
};

}  // namespace scene
