// contourpad: the contour script editor beside a 2-D view of the built contour, the table of
// its points, mouse point entry and the file commands that save the script with its contour.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <array>

#include "gui/common/kvConfigStore.h"
#include "gui/editors/aWorld2d.h"
#include "gui/editors/contourpad/Contour.h"
#include "gui/editors/contourpad/TEasyScript.h"

class QAction;
class QCheckBox;
class QLabel;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QsciScintilla;

namespace contourpad {

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  gui::KvFormStorage* IniPropStorage;
  QAction *NNew, *NOpen, *NSave, *NSaveAs, *NExit, *N2;
  QToolButton *PrjOpenBtn, *PrjCloseBtn, *CompBtn, *CameraButton, *SetButton, *ExitBtn;
  QCheckBox* IsoCB;
  QWidget* Panel2;  // the left panel: the pages
  QTabWidget* PageControl;
  QsciScintilla* KvorEdit;
  QTableWidget* Grid;
  QWidget* Panel3;  // the right panel: the view
  TAWorld2D* World2D;
  QStatusBar* StatusBar;
  std::array<QLabel*, 3> Panels;

  TContour Contour;
  TEasyScript Script;
  gui::TKFont EditFont, GraphFont;
  std::array<QColor, 4> Colors;  // editor background, view background, contour line and fill
  float MouseX = 0, MouseY = 0;

  void FormCreate();
  void FormDestroy();
  void NNewClick();
  void NOpenClick();
  void NSaveClick();
  void NSaveAsClick();
  void CompBtnClick();
  void CameraButtonClick();
  void IsoCBClick();
  void SetButtonClick();
  void N2Click();
  void World2DDraw(TAWorld2D& view);
  void World2DMouseMove(const QPoint& at);
  void World2DMouseUp(const QPoint& at);
  void KvorEditStatusChange(int line, int index);
  void SaveIfModified();
  void FillPointGrid();
  void LoadSaveSettings(bool read);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ToEditor();
  void FromEditor();
  void MarkErrorLine();
  void ApplySettings();
  // The script and then its contour; false after the box when either could not be written.
  bool SaveBoth();
  void SetCaption(const QString& text);
  bool destroyed_ = false;
};

// The program: contourpad.
int run(int argc, char** argv);

}  // namespace contourpad
