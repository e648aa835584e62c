// The grid window "Геометрия расчетной области": the slab's grid lines (coloured by cell kind or
// by a bad-cell criterion), the grid's patches or the project's geometry objects in a 3D scene,
// and a probe by indices, by cell number or by a click, with the probe cell's description.
#pragma once

#include <QDialog>
#include <memory>

#include "gui/common/kvConfigStore.h"
#include "gui/postview/aContext.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace scene {
class TAGLScene;
class TAGgridSlab;
class TAGPatch;
class TACompilePatch;
}  // namespace scene

namespace fieldscope {

class TGridDialog : public QDialog {
 public:
  explicit TGridDialog(TFieldscopeContext& context, QWidget* parent = nullptr);
  ~TGridDialog() override;

  // Prepares the window for the open case, shows it modally and keeps the view in the case
  // camera.
  void Execute();
  int CurrentSlabIndex() const;
  void ApplySlab();

  void ExitButtonClick();
  void CameraButtonClick();
  void SetButtonClick();
  void SaveButtonClick();
  void YZRBClick();
  void ISpinEditChange(int tag);
  void ColorCV_CBChange();
  void PDrawCBChange();
  void GridCBClick();
  void PatchPCChange();
  void PatchListBoxClickCheck();
  void APatchListBoxClickCheck();
  void SelAllButtonClick();
  void ClrAllButtonClick();
  void ucButtonClick();
  void UpInfoButtonClick();
  void AGLSceneMouseDown(int button, Qt::KeyboardModifiers shift, int x, int y);
  void AGLSceneMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void AGLSceneMouseUp(int button, Qt::KeyboardModifiers shift, int x, int y);

  QToolButton *SaveButton, *CameraButton, *SetButton, *ExitButton;
  QWidget* CtlPanel;
  QGroupBox* SlabGB;
  QRadioButton *YZRB, *XZRB, *XYRB;
  QSpinBox *ISpinEdit, *JSpinEdit, *KSpinEdit;
  QLabel *XLabel, *YLabel, *ZLabel;
  QLineEdit *XEdit, *YEdit, *ZEdit;
  QLabel* CBL_Label;
  QLineEdit* CBL_Edit;
  QLabel* ucLabel;
  QLineEdit* ucEdit;
  QToolButton *ucButton, *UpInfoButton;
  QPlainTextEdit* InfoMemo;
  QCheckBox* GridCB;
  QComboBox *ColorCV_CB, *PDrawCB;
  QTabWidget* PatchPC;
  QWidget *TabSheet1, *TabSheet2;
  QListWidget *PatchListBox, *APatchListBox;
  QToolButton *SelAllButton, *ClrAllButton;
  QWidget* GlPanel;

  std::unique_ptr<scene::TAGLScene> Scene;
  std::unique_ptr<scene::TAGgridSlab> GridSlab;
  std::unique_ptr<scene::TAGPatch> Patch;
  std::unique_ptr<scene::TACompilePatch> CompilePatch;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormClose();
  void ShowProbe(double x, double y, double z);
  void ApplyGridSlabColours();
  void CheckAll(bool on);

  TFieldscopeContext& Context_;
  gui::KvFormStorage Storage_{this};
};

}  // namespace fieldscope
