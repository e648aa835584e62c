/*
 * Asks for the process count of a parallel compile in a small modal dialog that Execute presets,
 * runs and reads back.
 */
#include "gui/shell/NoCompDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/shell/DialogParts.h"

namespace workbench {

TNoCompDialog::TNoCompDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("NoCompDialog");
  setWindowTitle("Параметры компиляции");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Параллельность", this);
  auto* row = new QHBoxLayout(group);
  row->addWidget(new QLabel("Число процессоров", group));
  ProcEdit = new QSpinBox(group);
  ProcEdit->setObjectName("ProcEdit");
  // The spin box keeps its value in this range, so Execute needs no check of its own.
  ProcEdit->setRange(1, 9999);
  row->addWidget(ProcEdit);
  layout->addWidget(group);
  AddOkCancel(*this, *layout, OKButton, CancelButton);
}

// On cancel the caller's processes is left untouched, so it is meaningful only after true.
bool TNoCompDialog::Execute(int& processes) {
  ProcEdit->setValue(2);
  if (exec() != QDialog::Accepted) return false;
  processes = ProcEdit->value();
  return true;
}

}  // namespace workbench
