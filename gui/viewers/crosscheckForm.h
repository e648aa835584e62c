// crosscheck: steps through the frames of a command file, a graph frame as a picture of its
// curves, a comparison frame as the list of reference and computed values, each computed
// value blue when it agrees and red when it does not.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <QString>

#include "gui/common/kvConfigStore.h"
#include "gui/viewers/GraphPanel.h"
#include "gui/viewers/PlotKit.h"
#include "gui/viewers/avScript.h"

class QLabel;
class QStackedWidget;
class QStatusBar;
class QToolButton;
class QTreeWidget;

namespace crosscheck {

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // scriptFile: the command file named on the command line, run once the window is up.
  explicit TMainForm(const QString& scriptFile = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  gui::KvFormStorage* IniPropStorage;
  QWidget* Panel_tools;
  QStatusBar* StatusBar;
  QToolButton* OPenButton;
  QToolButton* ExitButton;
  QStackedWidget* Notebook;
  QWidget *Page1, *Page2, *Page3;
  QWidget* Panel_graph;
  QLabel* Panel_start;
  QWidget* Panel_compare;
  QLabel* GraphImage;
  QWidget* Panel1;
  QLabel* CadrLabel;
  QTreeWidget* AListView;
  QToolButton* RunButton;
  QToolButton* NextButton;
  QToolButton* SaveButton;

  TAScript Script;
  viewers::TPlotKit Kit;
  viewers::TGraphPanel* Panel;
  QString ScriptFile, BaseDir;

  void FormCreate();
  void FormDestroy();
  void WMOpenFile();
  void OPenButtonClick();
  void RunButtonClick();
  void NextButtonClick();
  void SaveButtonClick();
  void RunNext();
  void ShowFrame();
  void Redraw();
  bool SaveGraphPng(const QString& fileName, int height, int width);
  // The text colour of sub-item column c of row i (0-based).
  QColor AListViewCustomDrawSubItem(int i, int c) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FillList();
  void ApplyTextFont();
  bool shown_ = false;
  bool saved_ = false;
};

// The program: crosscheck [<command file>].
int run(int argc, char** argv);

}  // namespace crosscheck
