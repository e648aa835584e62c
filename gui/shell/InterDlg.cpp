/*
 * Asks for two file prefixes and hands them back as text. The constructor builds two rows of a
 * field and a "..." button, and both buttons lead to ChooseClick with their own field. Execute
 * runs the dialog modally and copies the fields out only after OK.
 */
#include "gui/shell/InterDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/kvServices.h"
#include "gui/shell/DialogParts.h"

namespace workbench {

TInterDialog::TInterDialog(const QString& WorkFolder, QWidget* parent)
    : QDialog(parent), work_(WorkFolder) {
  setObjectName("InterDialog");
  setWindowTitle("Файлы для переинтерполяции");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  OldEdit = NewField(this, "OldEdit");
  // The qualified name is needed: inside the class, NewButton means the member, which hides the
  // function.
  OldButton = workbench::NewButton(this, "...", "OldButton");
  NewEdit = NewField(this, "NewEdit");
  NewButton = workbench::NewButton(this, "...", "NewButton");
  grid->addWidget(new QLabel("Префикс файлов старого варианта (с грубой сеткой):", this), 0, 0, 1,
                  2);
  grid->addWidget(OldEdit, 1, 0);
  grid->addWidget(OldButton, 1, 1);
  grid->addWidget(new QLabel("Префикс файлов нового варианта (с мелкой сеткой):", this), 2, 0, 1,
                  2);
  grid->addWidget(NewEdit, 3, 0);
  grid->addWidget(NewButton, 3, 1);
  layout->addLayout(grid);
  auto* note = new QLabel(
      "Внимание: Файл рестарта нового варианта \nбудет записан с суффиксом _inter", this);
  note->setObjectName("NoteLabel");
  layout->addWidget(note);
  AddOkCancel(*this, *layout, OKButton, CancelButton);
  connect(OldButton, &QPushButton::clicked, this, [this] { ChooseClick(OldEdit); });
  connect(NewButton, &QPushButton::clicked, this, [this] { ChooseClick(NewEdit); });
}

bool TInterDialog::Execute(QString& oldPrefix, QString& newPrefix) {
  // The same dialog can be run again, so the texts of the last run are removed first. After a
  // cancel the caller's strings stay unchanged.
  OldEdit->clear();
  NewEdit->clear();
  if (exec() != QDialog::Accepted) return false;
  oldPrefix = OldEdit->text();
  newPrefix = NewEdit->text();
  return true;
}

void TInterDialog::ChooseClick(QLineEdit* field) {
  const QString f = gui::OpenFileName(this, "Файлы KGR", work_, "Файлы KGR (*.kgr);;Все файлы (*)");
  // An empty name means that no file was chosen, and the field keeps its text.
  if (!f.isEmpty()) field->setText(RelativeTo(work_, WithoutExtension(f)));
}

}  // namespace workbench
