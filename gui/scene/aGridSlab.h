// The grid slab object: the grid lines of one plane of cells across the document's inner
// index box and, when asked, the cells of the plane filled in their material's colour, on
// every grid kind. Also the slab conventions the other slab objects share: where a slab lies,
// the curved-face piece counts and the outline of the slab on unstructured grids.
#pragma once

#include <functional>
#include <vector>

#include "gui/scene/aGLScene.h"
#include "gui/scene/aSceneDoc.h"

namespace scene {

constexpr double kPiece10Degrees = 0.17453292519943295;
constexpr double kPiece4Degrees = 0.06981317007977318;

// The pieces of about `piece` radians an angle range is cut into: the nearest integer to
// |range| / piece (halves to even), at least 1.
int PieceCount(double range, double piece);
// Where the slab of index n lies along an axis of N cells with faces F[1..N] (F[2] for N 1):
// midway for N 1, F[2] for n < 2, the centre of cell n for n < N, else F[N].
double SlabCoordinate(const std::vector<double>& F, int N, int n);
// The unstructured slab index: n within 1..N.
int UnstructuredSlabIndex(const SceneDoc& doc, int axis, int n);

class TAGgridSlab : public TAGLObject {
 public:
  explicit TAGgridSlab(const SceneDoc* doc);
  // Stores the slab; no repaint.
  void SetSlab(int axis, int index);
  void Draw() override;

  const SceneDoc* Doc;
  int Axis = 3;                  // 1 first grid axis (x or r), 2 second (y or angle), 3 third (z)
  int Index = 0;                 // 0 draws nothing
  TColor LineColor = 0xFFFFFF;   // white
  TColor FlowColor = 0xFF0000;   // blue
  TColor SolidColor = 0xC0C0C0;  // silver
  TColor FSColor = 0x00FFFF;     // yellow
  bool FillCells = false;
  bool DrawLines = true;
  // Unstructured grids: not 0, only the cells whose flag word has bit FlagBit − 1 are filled,
  // in red.
  int FlagBit = 0;
  // Clears the viewer's debug log; called before an unstructured slab is walked while the
  // scene's debug flag is on.
  std::function<void()> OnClearDebugLog;

 private:
  void DrawStructuredCells(const SceneDoc& d, double s);
  void DrawStructuredLines(const SceneDoc& d, double s);
  void DrawUnstructured(const SceneDoc& d, bool fill);
};

// The four edges of the structured slab at coordinate s across the axis, over the document's
// inner index box, in the current colour: one GL_LINES block; a curved edge of a cylindrical
// grid one chord per angular cell.
void DrawSlabEdges(const SceneDoc& d, int axis, double s);

// The four edges of the slab plane (axis, index) across the unstructured grid's domain, in the
// colour; texturing is off while they are drawn and on again afterwards when `textured`. The
// current colour is white afterwards.
void DrawSlabOutline(const SceneDoc* doc, TColor colour, int axis, int index, bool textured);

}  // namespace scene
