/*
 * Edits the colours, opacity, scene font and frame switch held in a TPostSettings. Execute keeps a
 * pointer to the caller's settings while the dialog is open, and the handlers write opacity, font
 * and patch types through it at once. The scene colours and the frame switch stay in their widgets
 * and are copied back when exec returns, whatever its result.
 */
#include "gui/postview/PatchDlg.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "gui/common/GLColDlg.h"
#include "gui/common/kvColorChoice.h"
#include "gui/postview/Fundlg.h"

namespace fieldscope {

TPatchDialog::TPatchDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("PatchDialog");
  setWindowTitle("Настройка цветов GL объектов");
  auto* patches = new QGroupBox("Цвета Patch-объектов");
  PatchLB = new QListWidget;
  EcolorButton = new QPushButton("Редактирование цвета");
  AlfaEdit = new QSpinBox;
  AlfaEdit->setRange(1, 100);
  AlfaEdit->setSingleStep(5);
  auto* pl = new QVBoxLayout(patches);
  pl->addWidget(PatchLB);
  pl->addWidget(EcolorButton);
  auto* alfa = new QHBoxLayout;
  alfa->addWidget(new QLabel("Степень НЕпрозрачности:"));
  alfa->addWidget(AlfaEdit);
  pl->addLayout(alfa);

  auto* colours = new QGridLayout;
  // Each entry ties a box member, its label and its settings field together. Rows_ keeps the box
  // and field pairs, so Execute can load and store every scene colour in a loop, and a new colour
  // needs only a new entry here and its two members.
  const struct {
    gui::TColorBox** box;
    const char* label;
    TColorValue TPostSettings::*field;
  } rows[] = {
      {&CCBack, "Цвет фона:", &TPostSettings::ColorBack},
      {&CCDomain, "Цвет рамки:", &TPostSettings::ColorDomain},
      {&CCprobeU, "Проба (верх):", &TPostSettings::ColorProbeUP},
      {&CCProbeD, "Проба (острие):", &TPostSettings::ColorProbeDOWN},
      {&CCaxeX, "Цвет осей", &TPostSettings::ColorX},
      {&CCaxeY, "", &TPostSettings::ColorY},
      {&CCaxeZ, "", &TPostSettings::ColorZ},
      {&CCgrid, "Цвет сетки :", &TPostSettings::ColorGrid},
      {&CCflow, "Flow КО :", &TPostSettings::ColorFlowCV},
      {&CCstruct, "Struct КО :", &TPostSettings::ColorStructCV},
      {&CCporous, "Porous КО :", &TPostSettings::ColorPorousCV},
      {&CCEdge, "Цвет ребер патчей :", &TPostSettings::ColorEdge},
      {&CCvofSurf, "VOF-поверхность:", &TPostSettings::ColorVof},
      {&CCvofEdge, "VOF-ребра:", &TPostSettings::ColorVofEdge},
  };
  int r = 0;
  for (const auto& row : rows) {
    *row.box = new gui::TColorBox(this);
    colours->addWidget(new QLabel(row.label), r, 0);
    // The row number advances only here, after the label has used it, so both land in one line of
    // the grid.
    colours->addWidget(*row.box, r++, 1);
    Rows_.push_back({*row.box, row.field});
  }
  CBackPVButton = new QPushButton("Цвет фона ParaView");
  colours->addWidget(CBackPVButton, r++, 1);
  FontEdit = new QLineEdit;
  FontEdit->setReadOnly(true);
  FontEditButton = new QToolButton;
  FontEditButton->setText("...");
  auto* font = new QHBoxLayout;
  font->addWidget(FontEdit);
  font->addWidget(FontEditButton);
  colours->addWidget(new QLabel("Шрифт для графики :"), r, 0);
  colours->addLayout(font, r++, 1);
  DomainCB = new QCheckBox("Рисовать рамку");
  colours->addWidget(DomainCB, r++, 1);

  OKBtn = new QPushButton("OK");
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(AlfaEdit, &QSpinBox::valueChanged, this, &TPatchDialog::AlfaEditChange);
  connect(FontEditButton, &QToolButton::clicked, this, &TPatchDialog::FontEditButtonClick);
  connect(CBackPVButton, &QPushButton::clicked, this, &TPatchDialog::CBackPVButtonClick);
  connect(PatchLB, &QListWidget::itemDoubleClicked, this, &TPatchDialog::PatchLBDblClick);
  connect(EcolorButton, &QPushButton::clicked, this, &TPatchDialog::PatchLBDblClick);
  auto* columns = new QHBoxLayout;
  columns->addWidget(patches);
  columns->addLayout(colours);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  auto* top = new QVBoxLayout(this);
  top->addLayout(columns);
  top->addLayout(buttons);
}

// Turns the percentage into a fraction: 35 is stored as 0.35. The range of 1 to 100 means an edit
// cannot store zero opacity. Settings_ is null outside Execute, and the change is then ignored.
void TPatchDialog::AlfaEditChange() {
  if (Settings_) Settings_->AlfaColor = float(AlfaEdit->value()) / 100.0f;
}

void TPatchDialog::FontEditButtonClick() {
  if (!Settings_) return;
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, Settings_->SceneFont.Font, this);
  if (!ok) return;
  Settings_->SceneFont.Font = f;
  FontEdit->setText(FontText(Settings_->SceneFont));
}

void TPatchDialog::CBackPVButtonClick() {
  if (!Settings_) return;
  // Packs three components with the first in the lowest byte: 81 + 87 * 256 + 110 * 65536 =
  // 7231313.
  Settings_->ColorBack = 81 | 87 << 8 | 110 << 16;
  // The box must follow, because Execute copies its colour back after exec and would otherwise
  // restore the old background.
  CCBack->SetSelected(Settings_->ColorBack);
}

// Serves both the double click and the edit button. A current row of -1 means nothing is selected.
void TPatchDialog::PatchLBDblClick() {
  const int row = PatchLB->currentRow();
  if (!Settings_ || row < 0) return;
  // List row 0 shows patch type 1, hence the added one; entry 0 of PatchTypes is not listed.
  scene::TPatchType& type = Settings_->PatchTypes[std::size_t(row) + 1];
  gui::TGLColorDialog dialog(this);
  dialog.setFont(Settings_->DialogFont.Font);
  // The colour dialog works on copies, so cancelling it leaves the patch type as it was.
  std::int32_t colour = std::int32_t(type.Color);
  bool transparent = type.Transparent;
  if (!dialog.Execute(type.Name, colour, transparent)) return;
  type.Color = scene::TColor(colour);
  type.Transparent = transparent;
}

void TPatchDialog::Execute(TPostSettings& settings) {
  Settings_ = &settings;
  setFont(settings.DialogFont.Font);
  {
    // Settings_ is already set, so an unblocked setValue would run AlfaEditChange and write the
    // rounded figure back: 0.333 would turn into 0.33 merely by opening the dialog.
    const QSignalBlocker block(AlfaEdit);
    PatchLB->clear();
    for (int t = 1; t <= scene::kPatchTypeCount; ++t)
      PatchLB->addItem(settings.PatchTypes[std::size_t(t)].Name);
    PatchLB->setCurrentRow(0);
    // Rounding keeps a product just under a whole percentage from being cut to the one below. The
    // spin box raises a result of 0 to its minimum of 1, while the setting itself stays unchanged
    // until the user edits it.
    AlfaEdit->setValue(int(std::lround(settings.AlfaColor * 100)));
  }
  for (const TColourRow& row : Rows_) row.Box->SetSelected(settings.*row.Field);
  FontEdit->setText(FontText(settings.SceneFont));
  DomainCB->setChecked(settings.DrawDomainFrame);
  exec();
  for (const TColourRow& row : Rows_) settings.*row.Field = row.Box->Selected;
  settings.DrawDomainFrame = DomainCB->isChecked();
  // The settings belong to the caller, so the pointer is not kept past the call.
  Settings_ = nullptr;
}

}  // namespace fieldscope
