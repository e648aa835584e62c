/*
 * Lets the user edit the graph's colours, font and line width on a working copy. RunSetDialog
 * fills the controls from the settings, runs the dialog and copies the values back only when it
 * was accepted, so cancelling needs no undo. The colours and the width live in their controls
 * meanwhile, while the font is held in WorkFont because its text field only displays it.
 */
#include "gui/viewers/tableviewSetDlg.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cstdlib>

#include "gui/common/kvColor.h"
#include "gui/common/kvColorChoice.h"
#include "gui/viewers/tableviewForm.h"

namespace tableview {

TSetDialog::TSetDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SetDialog");
  setWindowTitle("Настройка графика");
  auto* grid = new QGridLayout;
  // Puts a label in column 0 and its control in column 1; the row numbers must stay distinct, or
  // controls overlap.
  const auto row = [&](int r, const char* label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), r, 0);
    grid->addWidget(w, r, 1);
  };
  CC1 = new TColorBox(this);
  CC2 = new TColorBox(this);
  CC3 = new TColorBox(this);
  CC4 = new TColorBox(this);
  CC1->setObjectName("CC1");
  CC2->setObjectName("CC2");
  CC3->setObjectName("CC3");
  CC4->setObjectName("CC4");
  row(0, "Фон:", CC1);
  row(1, "Линия:", CC2);
  row(2, "Маркер:", CC3);
  row(3, "Оси:", CC4);
  auto* fontRow = new QWidget(this);
  auto* fontLayout = new QHBoxLayout(fontRow);
  fontLayout->setContentsMargins(0, 0, 0, 0);
  FontCE = new QLineEdit(fontRow);
  FontCE->setObjectName("FontCE");
  FontCE->setReadOnly(true);
  FontButton = new QPushButton("...", fontRow);
  FontButton->setObjectName("FontButton");
  fontLayout->addWidget(FontCE);
  fontLayout->addWidget(FontButton);
  row(4, "Шрифт осей:", fontRow);
  LineEdit = new QSpinBox(this);
  LineEdit->setObjectName("LineEdit");
  LineEdit->setMinimum(1);
  LineEdit->setMaximum(100);
  row(5, "Толщина линии:", LineEdit);
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  CancelButton = new QPushButton("Отмена", this);
  CancelButton->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(buttons);
  // Holds the dialog at the size its layout asks for, so the user cannot resize it.
  top->setSizeConstraint(QLayout::SetFixedSize);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(FontButton, &QPushButton::clicked, this, &TSetDialog::FontCEButtonClick);
}

void TSetDialog::ShowFont() {
  // A Tahoma font of 10 points is shown as "Tahoma (10)".
  FontCE->setText(QString("%1 (%2)").arg(WorkFont.family()).arg(std::abs(WorkFont.pointSize())));
}

void TSetDialog::FontCEButtonClick() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, WorkFont, this);
  // Cancelling the font dialog keeps the earlier choice.
  if (!ok) return;
  WorkFont = f;
  ShowFont();
}

void RunSetDialog(TSetDialog& dialog, TGraphSettings& settings) {
  dialog.CC1->SetSelected(settings.ColorBack);
  // The boxes follow the order of the labels, not of the settings' fields: the second is the line,
  // the third the marker, the fourth the axes. The copy back below must use the same pairs.
  dialog.CC2->SetSelected(settings.LineColor);
  dialog.CC3->SetSelected(settings.MarkerColor);
  dialog.CC4->SetSelected(settings.ColorAxis);
  dialog.WorkFont = settings.FontGraph.Font;
  dialog.ShowFont();
  // The spin box limits the value to 1..100, so a stored 250 appears as 100 and is saved as 100 on
  // OK.
  dialog.LineEdit->setValue(settings.LineWidth);
  if (dialog.exec() != QDialog::Accepted) return;
  // Replaces just the Font member; anything else in FontGraph stays as it was.
  settings.FontGraph.Font = dialog.WorkFont;
  settings.ColorBack = dialog.CC1->Selected;
  settings.LineColor = dialog.CC2->Selected;
  settings.MarkerColor = dialog.CC3->Selected;
  settings.ColorAxis = dialog.CC4->Selected;
  settings.LineWidth = dialog.LineEdit->value();
}

}  // namespace tableview
