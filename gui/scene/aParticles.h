// The particle tracks of the run's track file as polylines coloured by one track variable
// through table A, with a 16-level legend.
#pragma once

#include "gui/scene/aGLScene.h"
#include "gui/scene/aSceneDoc.h"

namespace scene {

// The table-A colour of v within lo..hi: t = (v − lo) / (hi − lo + 1e-10), entry 0 for t ≤ 0,
// 15 for t ≥ 1, else the nearest integer to 15 t.
TAPoint4 TrackColor(float v, float lo, float hi);

class TAParticles : public TAGLObject {
 public:
  explicit TAParticles(const SceneDoc* doc) : Doc(doc) {}

  // A new variable: its name becomes the legend title; the scene repaints whatever UpdateLock
  // says.
  void SetVariable(int n);
  // A changed width or smoothing repaints whatever UpdateLock says.
  void SetLineStyle(float width, bool smooth);
  // The range of the variable over the shown tracks (0 .. 1 when none is shown); the number of
  // shown tracks.
  int CalcRange();

  void Attached() override;
  void Draw() override;
  void DrawLegend() override;

  const SceneDoc* Doc;
  float Maximum = 1, Minimum = 0;
  int Variable = 0;
  float LineWidth = 1;
  bool Smoothing = false;
};

// The surface of a polygon file: filled polygons, edges, or both.
class TASurfaceVTK : public TAGLObject {
 public:
  explicit TASurfaceVTK(const SceneDoc* doc) : Doc(doc) {}
  void Draw() override;

  const SceneDoc* Doc;
  TAPoint4 FillColor = ColorToGLColor(0x808080, 1);  // grey
  TAPoint4 EdgeColor = ColorToGLColor(0x800000, 1);  // navy
  int Mode = 0;                                      // 0 filled, 1 edges, other both

 private:
  void DrawPolygons(const TSceneSurface& s);
};

}  // namespace scene
