/*
 * Asks for a Lua script and for the folder its STL file goes to, and can open the script in the
 * editor command given to the constructor. The file button fills the field, the edit button starts
 * the editor on it, and Execute turns the field and the radio buttons into the caller's values.
 */
#include "gui/shell/latheDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/common/kvServices.h"
#include "gui/shell/DialogParts.h"

namespace workbench {

TAxiStlDialog::TAxiStlDialog(const QString& sEdit, QWidget* parent)
    : QDialog(parent), edit_(sEdit) {
  setObjectName("AxiStlDialog");
  setWindowTitle("LUA-файл с описанием объекта");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  FileEdit = NewField(this, "FileEdit");
  FileButton = NewButton(this, "Выбрать файл", "FileButton");
  EditButton = NewButton(this, "Редактировать файл", "EditButton");
  grid->addWidget(new QLabel("Файл с исходными данными:", this), 0, 0, 1, 3);
  grid->addWidget(FileEdit, 1, 0);
  grid->addWidget(FileButton, 1, 1);
  grid->addWidget(EditButton, 1, 2);
  layout->addLayout(grid);
  auto* where = new QGroupBox("Создание STL-файла  ", this);
  auto* whereRow = new QVBoxLayout(where);
  SourceDirRB = new QRadioButton("в каталоге исходного файла", where);
  SourceDirRB->setObjectName("SourceDirRB");
  WorkDirRB = new QRadioButton("в рабочем каталоге", where);
  WorkDirRB->setObjectName("WorkDirRB");
  // Set only here, so a later Execute starts with the last choice, while the file field is emptied
  // each time.
  SourceDirRB->setChecked(true);
  whereRow->addWidget(SourceDirRB);
  whereRow->addWidget(WorkDirRB);
  layout->addWidget(where);
  AddOkCancel(*this, *layout, OKButton, CancelButton);
  connect(FileButton, &QPushButton::clicked, this, &TAxiStlDialog::FileButtonClick);
  connect(EditButton, &QPushButton::clicked, this, &TAxiStlDialog::EditButtonClick);
}

bool TAxiStlDialog::Execute(QString& script, bool& inWorkFolder) {
  FileEdit->clear();
  // OK with an empty field counts as a cancel, and both outputs keep their values.
  if (exec() != QDialog::Accepted || FileEdit->text().isEmpty()) return false;
  // "/data/lua/body.lua" is handed back as "/data/lua/body".
  script = WithoutExtension(FileEdit->text());
  inWorkFolder = WorkDirRB->isChecked();
  return true;
}

void TAxiStlDialog::FileButtonClick() {
  // A cancelled choice gives an empty text and so empties the field.
  FileEdit->setText(gui::OpenFileName(this, "LUA-файл с описанием объекта", {},
                                      "LUA-файлы KGR (*.lua);;Все файлы (*)"));
}

void TAxiStlDialog::EditButtonClick() {
  // Does nothing without a file or without an editor command.
  if (!FileEdit->text().isEmpty() && !edit_.isEmpty()) StartCommand(edit_, {FileEdit->text()}, {});
}

}  // namespace workbench
