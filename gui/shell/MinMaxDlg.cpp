/*
 * Builds a fixed-size window with a three-by-three grid of read-only fields and fills it with the
 * minimum, maximum and size of a box on each axis. The constructor creates the fields once, and
 * FillBox only rewrites their text, so one dialog can show many boxes.
 */
#include "gui/shell/MinMaxDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace workbench {

TMinMaxDialog::TMinMaxDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("MinMaxDialog");
  setWindowTitle("Размеры STL-объекта");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* grid = new QGridLayout(this);
  const char* const columns[3] = {"MIN", "MAX", "Size"};
  // Row 0 and column 0 hold the headings, so field (r, c) sits in cell (r + 1, c + 1).
  for (int c = 0; c < 3; ++c) grid->addWidget(new QLabel(columns[c], this), 0, c + 1);
  // The table holds the addresses of the member pointers, because the loop below creates each
  // field and stores it through them.
  QLineEdit** fields[3][3] = {{&XMinEdit, &XMaxEdit, &XsizeEdit},
                              {&YMinEdit, &YMaxEdit, &YSizeEdit},
                              {&ZMinEdit, &ZMaxEdit, &ZSizeEdit}};
  const char* const names[3][3] = {{"XMinEdit", "XMaxEdit", "XsizeEdit"},
                                   {"YMinEdit", "YMaxEdit", "YSizeEdit"},
                                   {"ZMinEdit", "ZMaxEdit", "ZSizeEdit"}};
  const char* const rows[3] = {"X:", "Y:", "Z:"};
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
    for (int c = 0; c < 3; ++c) {
      auto* f = new QLineEdit(this);
      f->setObjectName(names[r][c]);
      f->setReadOnly(true);
      *fields[r][c] = f;
      grid->addWidget(f, r + 1, c + 1);
    }
  }
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  grid->addWidget(OKButton, 4, 2);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The rows of this table must match those of box: x, y, z.
void TMinMaxDialog::FillBox(float xmin, float xmax, float ymin, float ymax, float zmin,
                            float zmax) {
  // Five significant digits: 2.5 stays "2.5", while 123456 becomes "1.2346e+05".
  const auto text = [](float v) { return QString::asprintf("%.5g", static_cast<double>(v)); };
  const float box[3][2] = {{xmin, xmax}, {ymin, ymax}, {zmin, zmax}};
  QLineEdit* fields[3][3] = {{XMinEdit, XMaxEdit, XsizeEdit},
                             {YMinEdit, YMaxEdit, YSizeEdit},
                             {ZMinEdit, ZMaxEdit, ZSizeEdit}};
  for (int r = 0; r < 3; ++r) {
    fields[r][0]->setText(text(box[r][0]));
    fields[r][1]->setText(text(box[r][1]));
    // The size is taken from the unrounded values, not from the two texts shown, so it can differ
    // from their difference in the last digit.
    fields[r][2]->setText(text(box[r][1] - box[r][0]));
  }
}

void TMinMaxDialog::ShowBox(float xmin, float xmax, float ymin, float ymax, float zmin,
                            float zmax) {
  FillBox(xmin, xmax, ymin, ymax, zmin, zmax);
  exec();
}

}  // namespace workbench
