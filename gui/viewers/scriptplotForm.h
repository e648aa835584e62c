// scriptplot: one graph drawn from a command file (eddystat writes one for every plot).
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include "gui/common/kvConfigStore.h"
#include "gui/viewers/GraphPanel.h"
#include "gui/viewers/PlotKit.h"
#include "gui/viewers/spScript.h"

class QLabel;
class QStackedWidget;
class QStatusBar;
class QToolButton;

namespace scriptplot {

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(const QString& scriptFile = {}, QWidget* parent = nullptr);

  QLabel* GraphImage;
  gui::KvFormStorage* IniPropStorage;
  QLabel* CardLabel;
  QWidget* Panel_graph;
  QWidget* Panel_tools;
  QStatusBar* StatusBar;
  QToolButton* ExitButton;
  QStackedWidget* Notebook;

  TAScript Script;
  viewers::TPlotKit Kit;
  viewers::TGraphPanel* Panel;
  QString ScriptFile, BaseDir;
  // The program's exit status: 1 after a start-up error, else 0.
  int Status = 0;

  void FormCreate();
  // The start sequence: the usage, the file, the run; each error closes the window.
  void FormShow();
  void WMOpenFile();
  void Redraw();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Stop(const QString& text, QMessageBox::StandardButton button);
  bool shown_ = false;
};

// The program: scriptplot <command file>; status 1 when the graph could not be drawn.
int run(int argc, char** argv);

}  // namespace scriptplot
