// runwatch's settings in runwatch.ini (the three fonts, the graph colours and line width, the
// server's address) and the dialog that edits the graph colours and line width.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "gui/common/kvConfigStore.h"
#include "gui/common/runInfo.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace runwatch {

// What runwatch keeps in its settings file.
struct TRunwatchSettings {
  gui::TKFont FontMSG;    // the message log
  gui::TKFont FontDLG;    // the pages, the tables' titles, the colour dialog
  gui::TKFont FontGRAPH;  // the graphs
  gui::TGraphSettings Graph;
  // [SERVER] BindAddress: the address the server listens on (no control sets it).
  QString BindAddress = "127.0.0.1";
};

// Reads the settings: the fonts of section "MAIN" (FontMSG, FontDLG, FontGRAPH; Tahoma, Tahoma,
// Arial), the colours "Color0".."Color16" of section "GRAPH" (default: the current ones), the
// line width "LineWidth16" (default 2), the server's address. The storage's section is kept.
void LoadRunwatchSettings(gui::KvFormStorage& storage, TRunwatchSettings& s);
// Writes the fonts, the colours and the line width under the same keys.
void SaveRunwatchSettings(gui::KvFormStorage& storage, const TRunwatchSettings& s);

// "Цвет графиков": the line width and the 17 colours, edited on a copy.
class TGraphDialog : public QDialog {
  Q_OBJECT
 public:
  TGraphDialog(gui::TGraphSettings& graph, const QFont& dialogFont, QWidget* parent = nullptr);

  QLabel* LineLabel;
  QSpinBox* LineEdit;
  QTableWidget* DrawGrid;  // 2 columns, 18 rows
  QPushButton* OKButton;
  QPushButton* CancelButton;
  std::array<int, 17> Colors{};  // the copy

  // Shows the dialog modally; after OK the copy's colours and the line width go to the
  // settings and the result is true; otherwise nothing changes.
  bool Execute();
  // Row r (1..17): the colour dialog starts with colour r - 1 of the copy; OK replaces it.
  void DrawGridDblClick(int row);

 private:
  void FormCreate(const QFont& dialogFont);
  gui::TGraphSettings& graph_;
};

}  // namespace runwatch
