// The dialog "Отладочный файл солвера ": which solver process's debug file to show.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace workbench {

class TProcIDDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TProcIDDialog(QWidget* parent = nullptr);
  QRadioButton* SeqRB;
  QRadioButton* ParRB;
  QGroupBox* ProcGroup;
  QSpinBox* ProcEdit;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  // -2 cancelled, -1 "Последовательный", else the process number.
  int Execute();
};

}  // namespace workbench
