// The compile dialog "Параметры компиляции": the number of processes of a parallel compile.
#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace workbench {

class TNoCompDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TNoCompDialog(QWidget* parent = nullptr);
  QSpinBox* ProcEdit;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  // Presets 2 each time; after OK the number: true.
  bool Execute(int& processes);
};

}  // namespace workbench
