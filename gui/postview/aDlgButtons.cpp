/*
 * Builds the OK and Cancel row and wires both buttons to the dialog's accept and reject; the row
 * has no parent, so the caller must add it to a layout.
 */
#include "gui/postview/aDlgButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace fieldscope {

QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel) {
  ok = new QPushButton("OK");
  ok->setDefault(true);
  cancel = new QPushButton("Cancel");
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

}  // namespace fieldscope
