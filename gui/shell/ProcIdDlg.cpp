/*
 * Asks which solver debug file is wanted, the sequential one or that of a numbered process, and
 * packs the answer into one int. The process group is visible only while the parallel choice is
 * ticked.
 */
#include "gui/shell/ProcIdDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/shell/DialogParts.h"

namespace workbench {

TProcIDDialog::TProcIDDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ProcIDDialog");
  setWindowTitle("Отладочный файл солвера ");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* kind = new QGroupBox("Тип расчета", this);
  auto* kindRow = new QHBoxLayout(kind);
  SeqRB = new QRadioButton("Последовательный", kind);
  SeqRB->setObjectName("SeqRB");
  ParRB = new QRadioButton("Параллельный", kind);
  ParRB->setObjectName("ParRB");
  kindRow->addWidget(SeqRB);
  kindRow->addWidget(ParRB);
  layout->addWidget(kind);
  ProcGroup = new QGroupBox("Номер процесса", this);
  auto* procRow = new QHBoxLayout(ProcGroup);
  ProcEdit = new QSpinBox(ProcGroup);
  ProcEdit->setObjectName("ProcEdit");
  // Numbers start at 0, so no process number can collide with the codes -1 and -2 of Execute.
  ProcEdit->setRange(0, 999);
  procRow->addWidget(ProcEdit);
  layout->addWidget(ProcGroup);
  AddOkCancel(*this, *layout, OKButton, CancelButton);
  connect(ParRB, &QRadioButton::toggled, ProcGroup, &QWidget::setVisible);
}

int TProcIDDialog::Execute() {
  SeqRB->setChecked(true);
  // Needed besides the connection: on the first call ParRB was never ticked, so it sends no
  // toggled signal and the group would stay visible.
  ProcGroup->setVisible(false);
  if (exec() != QDialog::Accepted) return -2;
  return SeqRB->isChecked() ? -1 : ProcEdit->value();
}

}  // namespace workbench
