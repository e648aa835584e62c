/*
 * Asks how a calculation is to be run: the process count, the monitor program and whether to skip
 * compiling. Execute resets every control before showing the window, so nothing carries over from
 * an earlier call.
 */
#include "gui/shell/NoProcDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/shell/DialogParts.h"

namespace workbench {

TNoProcDialog::TNoProcDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("NoProcDialog");
  setWindowTitle("Параметры расчета");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  ProcGroup = new QGroupBox("Параллельность", this);
  auto* row = new QHBoxLayout(ProcGroup);
  row->addWidget(new QLabel("Число процессоров", ProcGroup));
  ProcEdit = new QSpinBox(ProcGroup);
  ProcEdit->setObjectName("ProcEdit");
  // The minimum has to stay at 1, because a sequential run presets 1 and the spin box would raise
  // it to a higher minimum.
  ProcEdit->setRange(1, 9999);
  row->addWidget(ProcEdit);
  layout->addWidget(ProcGroup);
  MonitorCB = new QCheckBox("Использовать программу ДиалогСолвера", this);
  MonitorCB->setObjectName("MonitorCB");
  layout->addWidget(MonitorCB);
  auto* solver = new QGroupBox("Только Решатель", this);
  auto* solverRow = new QVBoxLayout(solver);
  SolverOnlyCB = new QCheckBox("Запуск расчета без Компиляции ", solver);
  SolverOnlyCB->setObjectName("SolverOnlyCB");
  SolverOnlyCB->setStyleSheet("color: red");
  solverRow->addWidget(SolverOnlyCB);
  layout->addWidget(solver);
  AddOkCancel(*this, *layout, OKButton, CancelButton);
}

bool TNoProcDialog::Execute(bool parallel, int& processes, QString& monitor, bool& solverOnly) {
  MonitorCB->setChecked(false);
  SolverOnlyCB->setChecked(false);
  ProcEdit->setValue(parallel ? 2 : 1);
  // Disabling the group also disables the spin box in it, so a sequential run returns the preset
  // 1.
  ProcGroup->setEnabled(parallel);
  // Cancel leaves all three output arguments as the caller set them.
  if (exec() != QDialog::Accepted) return false;
  processes = ProcEdit->value();
  monitor = MonitorCB->isChecked() ? "Y" : "N";
  solverOnly = SolverOnlyCB->isChecked();
  return true;
}

}  // namespace workbench
