/*
 * Shows the smallest and largest value of the document's current field and lets the user pick one
 * of the two cells. Execute asks the document for both extremes, keeps their cells in Min_ and
 * Max_, and runs the dialog modally. A button handler copies one of them to Chosen_ before
 * closing, and Execute passes that on to the caller.
 */
#include "gui/postview/MinMaxDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/kvFormat.h"
#include "gui/postview/aDoc.h"

namespace fieldscope {

namespace {

// The pointers come in by reference, so the dialog's own members are set here. The loop has to
// create the edits before addRow uses them.
QGroupBox* ExtremeGroup(const QString& title, QLineEdit*& value, QLineEdit*& cell,
                        QLineEdit*& index, QPushButton*& go) {
  auto* box = new QGroupBox(title);
  auto* form = new QFormLayout(box);
  for (QLineEdit** e : {&value, &cell, &index}) {
    *e = new QLineEdit;
    (*e)->setReadOnly(true);
  }
  form->addRow("Значение:", value);
  form->addRow("CellID:", cell);
  form->addRow("(ixf,iyf,izf) :", index);
  go = new QPushButton("Перейти");
  form->addRow(go);
  return box;
}

// Five significant digits are shown, so 1234.567 appears as 1234.6; the integers are widened to
// the type kvFormat is given for %d.
void ShowExtreme(float value, const TUSExtreme& e, QLineEdit* v, QLineEdit* c, QLineEdit* i) {
  v->setText(gui::kvFormat("%.5g", {double{value}}));
  c->setText(QString::number(e.Cell));
  i->setText(gui::kvFormat("(%d,%d,%d)", {(long long)e.I, (long long)e.J, (long long)e.K}));
}

}  // namespace

TMinMaxDialog::TMinMaxDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("MinMaxDialog");
  setWindowTitle("Экстремальные значения поля");
  PhiEdit = new QLineEdit;
  PhiEdit->setReadOnly(true);
  auto* phi = new QFormLayout;
  phi->addRow("Поле: ", PhiEdit);
  auto* groups = new QHBoxLayout;
  groups->addWidget(
      ExtremeGroup("Минимальное значение", MinValueEdit, MinCellEdit, MinIndexEdit, MinExitButton));
  groups->addWidget(ExtremeGroup("Максимальное значение", MaxValueEdit, MaxCellEdit, MaxIndexEdit,
                                 MaxExitButton));
  BitBtn2 = new QPushButton("Cancel");
  connect(MinExitButton, &QPushButton::clicked, this, &TMinMaxDialog::MinExitButtonClick);
  connect(MaxExitButton, &QPushButton::clicked, this, &TMinMaxDialog::MaxExitButtonClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TMinMaxDialog::BitBtn2Click);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn2);
  auto* top = new QVBoxLayout(this);
  top->addLayout(phi);
  top->addLayout(groups);
  top->addLayout(buttons);
}

// Chosen_ is set before accept, because Execute reads it as soon as exec returns.
void TMinMaxDialog::MinExitButtonClick() {
  Chosen_ = Min_;
  accept();
}

void TMinMaxDialog::MaxExitButtonClick() {
  Chosen_ = Max_;
  accept();
}

void TMinMaxDialog::BitBtn2Click() {
  Chosen_ = {};
  reject();
}

bool TMinMaxDialog::Execute(const TADoc& doc, const QString& fieldName, const QFont& dialogFont,
                            TMinMaxChoice& choice) {
  setFont(dialogFont);
  PhiEdit->setText(fieldName);
  float minValue = 0, maxValue = 0;
  TUSExtreme minCell, maxCell;
  doc.USFieldMinMax(minValue, maxValue, minCell, maxCell);
  Min_ = {minCell.Cell, minCell.I, minCell.J, minCell.K};
  Max_ = {maxCell.Cell, maxCell.I, maxCell.J, maxCell.K};
  ShowExtreme(minValue, minCell, MinValueEdit, MinCellEdit, MinIndexEdit);
  ShowExtreme(maxValue, maxCell, MaxValueEdit, MaxCellEdit, MaxIndexEdit);
  // Drops the choice of an earlier run. Closing by the window frame also counts as rejected, so
  // the caller then gets zeros.
  Chosen_ = {};
  const bool ok = exec() == QDialog::Accepted;
  choice = ok ? Chosen_ : TMinMaxChoice{};
  return ok;
}

}  // namespace fieldscope
