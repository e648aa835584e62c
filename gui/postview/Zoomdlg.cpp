/*
 * Lets the user limit a region by first and last cell index along three axes. Six rows, a lower
 * and an upper bound for each axis, share the same code through Rows_. A bound of 0 means the end
 * of the grid and is shown as a checked box with a hidden spin edit. Execute loads the caller's
 * bounds into the rows and writes them back only on acceptance.
 */
#include "gui/postview/Zoomdlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/common/kvFormat.h"
#include "gui/postview/aDlgButtons.h"
#include "gui/postview/aDoc.h"

namespace fieldscope {

TZoomDialog::TZoomDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("ZoomDialog");
  setWindowTitle("Регион построения");
  auto* grid = new QGridLayout;
  static const char* const kLabels[6] = {
      "IX(min) :", "IX(max) :", "IY(min) :", "IY(max) :", "IZ(min) :", "IZ(max) :"};
  static const char* const kCoordLabels[6] = {
      "Xmin :", "Xmax :", "Ymin :", "Ymax :", "Zmin :", "Zmax :"};
  QSpinBox** edits[6] = {&IXiEdit, &IXaEdit, &IYiEdit, &IYaEdit, &IZiEdit, &IZaEdit};
  QLineEdit** coords[6] = {&XiEdit, &XaEdit, &YiEdit, &YaEdit, &ZiEdit, &ZaEdit};
  QCheckBox** boxes[6] = {&IXiBox, &IXaBox, &IYiBox, &IYaBox, &IZiBox, &IZaBox};
  for (int r = 0; r < 6; ++r) {
    // Rows go in pairs: r / 2 is the axis and an odd r is the upper bound. Row 3 gives axis 1 and
    // last, which is IY(max).
    const bool last = r % 2 == 1;
    *edits[r] = new QSpinBox;
    *coords[r] = new QLineEdit;
    (*coords[r])->setReadOnly(true);
    *boxes[r] = new QCheckBox(last ? "Конец" : "Начало");
    grid->addWidget(new QLabel(kLabels[r]), r, 0);
    grid->addWidget(*edits[r], r, 1);
    grid->addWidget(new QLabel(kCoordLabels[r]), r, 2);
    grid->addWidget(*coords[r], r, 3);
    grid->addWidget(*boxes[r], r, 4);
    Rows_[std::size_t(r)] = {*boxes[r], *edits[r], *coords[r], r / 2, last};
    // The clicked signal comes from the user only, so setChecked in SetupBound does not start
    // BoxClick.
    connect(*boxes[r], &QCheckBox::clicked, this, [this, r] { BoxClick(r); });
    connect(*edits[r], &QSpinBox::valueChanged, this, [this, r] { EditChange(r); });
  }
  // Hidden spin edits keep their cells in the grid.
  for (QSpinBox** e : edits) {
    QSizePolicy p = (*e)->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    (*e)->setSizePolicy(p);
  }
  QHBoxLayout* buttons = OkCancelRow(*this, OKBtn, CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addStretch();
  top->addLayout(buttons);
  setFixedSize(501, 283);
}

// Without a document each axis counts as one cell, which makes ReadBound return 0.
int TZoomDialog::CellCount(int axis) const {
  if (!Doc_) return 1;
  return axis == 0 ? Doc_->NX : axis == 1 ? Doc_->NY : Doc_->NZ;
}

// The cell number indexes the axis array directly. With no document or a number past its end, 0 is
// shown.
void TZoomDialog::ShowCoordinate(const TBoundRow& row) {
  double centre = 0;
  if (Doc_) {
    const std::vector<double>& c = Doc_->C[std::size_t(row.Axis)];
    const std::size_t i = std::size_t(row.Edit->value());
    if (i < c.size()) centre = c[i];
  }
  row.Coord->setText(gui::kvFormat("%.5g", {centre}));
}

// With 40 cells, an upper bound of 0 checks the box and hides the edit at 40, while a bound of 12
// shows the edit at 12.
void TZoomDialog::SetupBound(const TBoundRow& row, std::int32_t b) {
  const int n = CellCount(row.Axis);
  const int d = row.Last ? n : 1;
  row.Box->setEnabled(true);
  const QSignalBlocker block(row.Edit);
  // A single-cell axis leaves nothing to choose, so its box is checked and locked.
  if (n == 1) {
    row.Box->setChecked(true);
    row.Edit->setVisible(false);
    row.Edit->setRange(1, 1);
    row.Edit->setValue(1);
    row.Box->setEnabled(false);
  } else {
    // The range must come before the value: a spin box clamps to its current range, and its
    // default maximum of 99 would cut 150 down to 99.
    row.Edit->setRange(1, n);
    row.Box->setChecked(b == 0);
    row.Edit->setVisible(b != 0);
    row.Edit->setValue(b != 0 ? b : d);
  }
  ShowCoordinate(row);
}

// A checked box gives 0 rather than the hidden number. An unchecked upper bound left at 40 gives
// 40, even when that is the last cell.
std::int32_t TZoomDialog::ReadBound(const TBoundRow& row) const {
  if (CellCount(row.Axis) == 1 || row.Box->isChecked()) return 0;
  return row.Edit->value();
}

// Either way the edit returns to its end of the axis, so unchecking the box starts from the full
// extent. Signals are blocked because the coordinate is refreshed explicitly afterwards.
void TZoomDialog::BoxClick(int index) {
  const TBoundRow& row = Rows_[std::size_t(index)];
  row.Edit->setVisible(!row.Box->isChecked());
  const QSignalBlocker block(row.Edit);
  row.Edit->setValue(row.Last ? CellCount(row.Axis) : 1);
  ShowCoordinate(row);
}

void TZoomDialog::EditChange(int index) {
  ShowCoordinate(Rows_[std::size_t(index)]);
}

// The numbers passed by these handlers follow the constructor's tables: 0 and 1 for X, 2 and 3 for
// Y, 4 and 5 for Z, lower bound first.
void TZoomDialog::IXiBoxClick() {
  BoxClick(0);
}
void TZoomDialog::IXaBoxClick() {
  BoxClick(1);
}
void TZoomDialog::IYiBoxClick() {
  BoxClick(2);
}
void TZoomDialog::IYaBoxClick() {
  BoxClick(3);
}
void TZoomDialog::IZiBoxClick() {
  BoxClick(4);
}
void TZoomDialog::IZaBoxClick() {
  BoxClick(5);
}
void TZoomDialog::IXiEditChange() {
  EditChange(0);
}
void TZoomDialog::IXaEditChange() {
  EditChange(1);
}
void TZoomDialog::IYiEditChange() {
  EditChange(2);
}
void TZoomDialog::IYaEditChange() {
  EditChange(3);
}
void TZoomDialog::IZiEditChange() {
  EditChange(4);
}
void TZoomDialog::IZaEditChange() {
  EditChange(5);
}

bool TZoomDialog::Execute(const TADoc& doc, const QFont& dialogFont, std::int32_t& ix1,
                          std::int32_t& ix2, std::int32_t& iy1, std::int32_t& iy2,
                          std::int32_t& iz1, std::int32_t& iz2) {
  setFont(dialogFont);
  // Set before the rows are filled, since their ranges and coordinates come from it, and cleared
  // after the bounds are read, because ReadBound needs the cell counts.
  Doc_ = &doc;
  std::int32_t* bounds[6] = {&ix1, &ix2, &iy1, &iy2, &iz1, &iz2};
  for (std::size_t r = 0; r < 6; ++r) SetupBound(Rows_[r], *bounds[r]);
  const bool ok = exec() == QDialog::Accepted;
  if (ok)
    for (std::size_t r = 0; r < 6; ++r) *bounds[r] = ReadBound(Rows_[r]);
  Doc_ = nullptr;
  return ok;
}

}  // namespace fieldscope
