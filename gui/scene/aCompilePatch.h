// The geometry objects of the compiled case in the scene: points as crosses, quadrilaterals,
// triangles and closed contours extruded along a grid axis (caps tessellated by GLU), each in
// the colour of its patch type with the slots, transparency and modes of the patch object. On
// cylindrical grids surfaces that curve with the angle are cut every 4 degrees.
#pragma once

#include <array>
#include <vector>

#include "gui/scene/aGPatch.h"

namespace scene {

class TACompilePatch : public TAGLObject, public TPatchColours {
 public:
  explicit TACompilePatch(const SceneDoc* doc);
  void Draw() override;
  // A tessellation error: posted to the scene once until the document changes.
  void TessError(unsigned code);

  const SceneDoc* Doc;
  int Mode = 0;  // 0 filled, 1 edges, other both
  TAPoint4 EdgeColor{0, 0, 0, 0};
  // The vertices handed to the tessellator, one slot per contour point and one more; grown at
  // the draw for a document with a longer contour than at construction.
  std::vector<std::array<double, 3>> VertexBuffer;

 private:
  void DrawMarker(const TSceneGeoObject& g) const;
  void DrawQuads(const TSceneGeoObject& g) const;
  void DrawTriangles(const TSceneGeoObject& g) const;
  void DrawContour(const TSceneGeoObject& g);
  int ReportedGeneration_ = -1;  // the document generation of the last error posted
};

}  // namespace scene
