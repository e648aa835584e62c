// curveplot: the columns of one or more tables as curves, one at a time on a chart, with its
// bounds, grids, line width and colour per curve, the point listing, deletion and PNG pictures.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QString>

#include "gui/viewers/curveplotWork.h"

class QAction;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTabWidget;
class QToolBar;

namespace curveplot {

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QChartView* Chart1;
  QChart* Chart;  // the chart of Chart1: left axis first, then the bottom one
  QToolBar* ToolBar1;
  QAction *OpenFile, *SaveImage, *Setup, *Clear, *ListFunc;
  QComboBox* ComboBox1;
  QTabWidget* PageControl1;
  QWidget *SetupBounds, *Axis, *GraphFun;
  QTableWidget* Bounds;
  QPushButton *setupBoundYes, *SetupBoundNo, *SetupBoundDefault;
  QCheckBox *GridX, *GridY;
  QPushButton *SetupAxisYes, *SetupAxisNo, *SetupAxisDefault;
  QTableWidget* GraphPar;
  QPushButton *GraphYes, *GraphNo, *GraphDefault;
  QWidget* pnDelete;
  QListWidget* CheckListBox1;
  QCheckBox* pnDeleteCheckAll;
  QPushButton *pnDeleteYes, *pnDeleteNo;
  QTableWidget* StringGrid1;
  QStatusBar* StatusBar1;
  QLabel *Panel0, *Panel1;  // the status bar's two panels
  QAction *mfOpenFile, *mfExit, *meDeleteFun, *msClear, *msBound, *msAxis, *msGraphFun, *msCalc,
      *mhAbout, *MenuItem4;

  Tlag lag;

  void FormActivate();
  void FormResize();
  void OpenFileClick();
  // The table opened as the open dialog's answer would open it; false when it was refused.
  bool OpenTable(const QString& fileName);
  void ComboBox1Change();
  void SaveImageClick();
  void SetupClick();
  void ShowSetupPage();
  void setupBoundYesClick();
  void SetupBoundDefaultClick();
  void SetupAxisYesClick();
  void SetupAxisDefaultClick();
  void GraphYesClick();
  void GraphDefaultClick();
  void GraphParContextPopup();
  void HidePages();
  void ClearClick();
  void ListFuncClick();
  void ListCurve();
  void meDeleteFunClick();
  void pnDeleteCheckAllChange();
  void pnDeleteYesClick();
  void msCalcClick();
  void mhAboutClick();
  void WriteStatus();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillComboBox();
  void ShowCurrent();
};

// The calculator: an expression line and its value.
class TCalculatorDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TCalculatorDialog(QWidget* parent = nullptr);
  QLineEdit* Expression;
  QLabel* Result;
  void Calculate();
};

// The program: curveplot.
int run(int argc, char** argv);

}  // namespace curveplot
