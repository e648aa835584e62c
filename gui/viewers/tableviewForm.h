// tableview: one window that draws a column of a DAT table over its first column, reads the
// coordinates of graph points with the mouse, keeps its graph settings and saves PNG pictures.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <cstdint>

#include "casefile/aDatTable.h"
#include "gui/common/kvConfigStore.h"
#include "gui/viewers/GraphPanel.h"
#include "gui/viewers/PlotKit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QStatusBar;
class QToolButton;

namespace tableview {

// The graph settings, colours as 0x00BBGGRR values (a system colour with the top bit).
struct TGraphSettings {
  std::int32_t ColorBack = -2147483624;  // system colour 24, the tool-tip background
  std::int32_t ColorAxis = 0;
  std::int32_t LineColor = 16711680;  // blue
  std::int32_t MarkerColor = 255;     // red
  int LineWidth = 2;
  gui::TKFont FontGraph;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // tableFile: the table named on the command line, opened once the window is up.
  explicit TMainForm(const QString& tableFile = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  gui::KvFormStorage* IniPropStorage;
  QWidget* Panel_tools;
  QStackedWidget* Notebook;
  QWidget* Page1;
  QWidget* Page2;
  QStatusBar* StatusBar;
  QToolButton* OPenButton;
  QToolButton* ExitButton;
  QWidget* Panel_graph;
  QLabel* Panel_start;
  QLabel* GraphImage;
  QToolButton* SaveButton;
  QComboBox* PhiCB;
  QToolButton* SetButton;
  QCheckBox* MarkerCB;

  casefile::DatTable Table;
  QString TableFile;
  TGraphSettings Settings;
  viewers::TPlotKit Kit;
  viewers::TGraphPanel* Panel;

  void FormCreate();
  void FormDestroy();
  void WMOpenFile();
  bool ReadDatTable(const QString& fileName);
  void OpenTable(const QString& fileName);
  void RedrawGraph();
  // The graph on a picture of the size; a null image while no table is shown.
  QImage DrawTableGraph(int width, int height);
  void ShowGraphPoint();
  // False (after the write-failure box) when the file could not be written.
  bool SaveGraphPng(const QString& fileName, int height, int width);
  void LoadGraphSettings();
  void SaveGraphSettings();

  void OPenButtonClick();
  void SaveButtonClick();
  void SetButtonClick();
  void GraphImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& at);
  void GraphImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, const QPoint& at);
  void GraphImageMouseUp();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool shown_ = false;
  bool saved_ = false;
};

// The program: tableview [<DAT file>].
int run(int argc, char** argv);

}  // namespace tableview
