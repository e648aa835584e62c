// The camera dialog: a non-modal panel, on top of the program's windows, that steers the camera
// of the 3D scene of the window that is open (rotation and zoom buttons that repeat while held,
// the up axis, three 2D views, perspective, isotropic scaling with axis scale factors, the zoom,
// centring on the probe marker, mouse navigation). fieldscope's result windows and casewright's
// main window bind their scene to it; every handler does nothing while no scene is bound.
#pragma once

#include <QDialog>
#include <QPointer>
#include <array>

#include "gui/scene/aGLScene.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace gui {

class TCameraDialog : public QDialog {
 public:
  explicit TCameraDialog(QWidget* parent = nullptr);

  // bindOnly: the scene is remembered; otherwise the controls are refreshed from the bound one.
  void SetScene(scene::TAGLScene* scene, bool bindOnly);
  void DetachScene();
  scene::TAGLScene* Scene() const { return Scene_; }

  // The buttons carry their view command as tag: Reset 1, ZP 2, ZM 3, Right 4, Left 5, UP 6,
  // Down 7.
  QToolButton *ResetButton, *ZPButton, *ZMButton, *RightButton, *LeftButton, *UPButton, *DownButton;
  QLabel* Label1;
  QGroupBox* AxeRG;  // "X", "Y", "Z": the up axis
  QButtonGroup* AxeItems;
  QCheckBox* CStyleCB;
  QCheckBox* IsoCB;
  QGroupBox* SXYZGroupBox;
  QLineEdit *SXEdit, *SYEdit, *SZEdit;
  QPushButton* SXButton;
  QGroupBox* D2Drg;  // "XY", "ZY", "XZ"
  QButtonGroup* D2Items;
  QLabel* Label5;
  QLineEdit* ZoomEdit;
  QPushButton* VpointButton;
  QCheckBox* MouseCheckBox;
  QTimer* PTimer;  // 200 ms; its tag the command of the held button

  // The handlers.
  void ResetButtonClick(int tag);
  void ZPButtonMouseDown(int tag);
  void ZPButtonMouseUp();
  void PTimerTimer();
  void AxeRGClick(int index);
  void CStyleCBClick();
  void IsoCBClick();
  void SXButtonClick();
  void D2DrgClick(int index);
  void ZoomEditExit();
  void VpointButtonClick();
  void MouseCheckBoxChange();

 private:
  void ShowZoom();
  void ShowScales();
  int TimerTag_ = 0;
  QPointer<scene::TAGLScene> Scene_;
};

// The item of the group ticked; -1 ticks none.
void SetItemIndex(QButtonGroup& group, int index);

}  // namespace gui
