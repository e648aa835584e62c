// The run dialog "Параметры расчета": the number of processes, the monitor and whether the
// solver runs without compiling first.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace workbench {

class TNoProcDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TNoProcDialog(QWidget* parent = nullptr);
  QGroupBox* ProcGroup;
  QSpinBox* ProcEdit;
  QCheckBox* MonitorCB;
  QCheckBox* SolverOnlyCB;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  // Both boxes unticked; sequential: 1 and the group disabled; parallel: 2, the group enabled.
  // After OK the number, "Y" or "N" for the monitor box and the solver-only box: true.
  bool Execute(bool parallel, int& processes, QString& monitor, bool& solverOnly);
};

}  // namespace workbench
