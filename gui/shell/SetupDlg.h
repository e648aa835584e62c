// workbench's settings dialog "Настройка": the three fonts, the graph line width and colours.
#pragma once

#include <QDialog>
#include <array>

#include "gui/common/kvConfigStore.h"

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace workbench {

struct TDisplaySettings;

class TSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TSetupDialog(TDisplaySettings& settings, QWidget* parent = nullptr);
  std::array<QLineEdit*, 3> FontFields{};  // dialogs, listings, graphs
  std::array<QPushButton*, 3> FontButtons{};
  std::array<gui::TKFont, 3> Fonts;  // the fields' fonts
  QSpinBox* LineEdit;
  QTableWidget* DrawGrid;  // 2 columns, 18 rows
  QPushButton* OKButton;
  QPushButton* CancelButton;
  std::array<int, 17> Colors{};  // the grid's copy of GraphColors
  // Modal; after OK the settings take the fonts, the colours and the width: true.
  bool Execute();
  // The font dialog for field i; OK gives the field the chosen font.
  void FontClick(int i);
  // Rows 1..17: the colour dialog on the copy's colour row - 1.
  void DrawGridDblClick(int row);

 protected:
  // A press on a font field opens its font dialog.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  TDisplaySettings& settings_;
};

}  // namespace workbench
