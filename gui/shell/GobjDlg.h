// The geometry-object viewer "Просмотр STL/TRI-файлов": a surface of an STL or TRI file in a 3D
// scene, coloured plain or by the direction of its normals, with or without its edges.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <array>

#include "gui/common/kvConfigStore.h"
#include "gui/scene/aGLScene.h"
#include "gui/scene/aTypes.h"

class QCheckBox;
class QComboBox;
class QToolButton;

namespace workbench {

// The surface of one file, drawn in the scene.
class TAGeoObj : public scene::TAGLObject {
 public:
  scene::TTriangles Triangles;
  int TriangleCount = 0;
  std::array<float, 6> FileBox{0, 1, 0, 1, 0, 1};  // xmin, xmax, ymin, ymax, zmin, zmax as read
  scene::TAPoint4 SurfaceColor{0.6f, 0.6f, 0.6f, 1.0f};
  scene::TAPoint4 EdgeColor{0.0f, 0.25f, 0.5f, 1.0f};
  bool ShowEdges = false;
  int ColorMode = 0;  // 0 the surface colour; 1, 2, 3 by the normal's x, y or z

  // Reads a ".tri" or ".stl" file (extension in any letter case), shifts it into the scene's
  // box and fits the scene to it; false for another extension or a failed read, which leaves
  // the object empty and the scene as it was. A TRI file without triangles reads as empty.
  bool LoadFromFile(const QString& fileName, QWidget* parent = nullptr);
  void Draw() override;

 private:
  bool ReadTri(const QString& fileName, scene::TTriangles& t, QWidget* parent);
  bool ReadStl(const QString& fileName, scene::TTriangles& t);
};

// The 16 colours of the normal colouring, from -1 (blue) to 1 (red).
extern const std::array<scene::TRGB, 16> kNormalRamp;
// The ramp entry (1..16) of a normal component c in -1..1.
int NormalRampIndex(float c);

class TGObjDialog : public QDialog {
  Q_OBJECT
 public:
  // dialogFont: the font of the size window.
  explicit TGObjDialog(const QFont& dialogFont, QWidget* parent = nullptr);
  ~TGObjDialog() override;
  QWidget* TopPanel;
  QToolButton* OpenButton;
  QCheckBox* EdgeCB;
  QComboBox* ColorCB;
  QToolButton* SizeButton;
  QToolButton* ExitButton;
  QWidget* ScenePanel;
  scene::TAGLScene* AGLScene = nullptr;
  TAGeoObj* GeoObj = nullptr;

  // Builds the scene and the object (BuildScene) and shows the window modally.
  void ShowViewer();
  void BuildScene();
  void OpenButtonClick();
  // The file chosen: a wrong extension gives "Неверный формат файла !", else the file is read
  // and the caption names it (also after a failed read).
  void OpenFile(const QString& fileName);
  void EdgeCBClick();
  void ColorCBChange();
  void SizeButtonClick();

 private:
  QFont dialogFont_;
  gui::KvFormStorage storage_{this};
};

}  // namespace workbench
