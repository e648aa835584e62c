// The shell's window of a run's history: the residual, monitor-point and balance graphs and
// tables of a finished or running case, read from its .cinf and .cswp files; each graph can be
// saved as a PNG picture.
#pragma once

#include <QDialog>
#include <QString>

#include "gui/common/kvConfigStore.h"
#include "gui/common/runInfo.h"

class QLineEdit;
class QTabWidget;
class QToolButton;

namespace gui {

class TSweepDialog : public QDialog {
  Q_OBJECT
 public:
  // The graphs take the colours, line width and font of the settings (kept by the caller).
  explicit TSweepDialog(const TGraphSettings& graph, QWidget* parent = nullptr);

  QToolButton* SaveButton;
  QToolButton* ExitButton;
  QTabWidget* PageControl;
  QWidget* ResTabSheet;
  QWidget* MonTabSheet;
  QWidget* TotTabSheet;
  QWidget* ResPanel;
  QWidget* MonPanel;
  QWidget* TotPanel;
  TSeriesGrid* ResGrid;
  TSeriesGrid* MonGrid;
  TSeriesGrid* TotGrid;
  TGraphImage* ResImage;
  TGraphImage* MonImage;
  TGraphImage* TotImage;
  QLineEdit* CoordEdit;

  TSolverRun SolverRun;

  // Reads the run of ResultPath (the error box when it does not read, and nothing more), fills
  // the window with the dialog font and shows it modally.
  void ShowRun(const QString& ResultPath, const QFont& dialogFont);
  // The PNG dialog for the visible page's graph at its image's size; the graph saved after OK.
  void SaveButtonClick();

 private:
  void RedrawGraph(TGraphImage* image);
  const TGraphSettings& graph_;
  KvFormStorage storage_{this};
  bool loaded_ = false;
};

}  // namespace gui
