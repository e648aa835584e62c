/*
 * Asks for the script, results and output folder of a batch postprocessor run and returns them as
 * text. Execute fills the fields, runs the dialog modally and copies the fields into the caller's
 * TBatchRun after OK. In between, the button handlers write chosen files into the same fields,
 * shortened by RelativeTo against the work folder, so the fields are the only state the steps
 * share. "?" marks a script or result not chosen.
 */
#include "gui/shell/DudazDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/kvServices.h"
#include "gui/shell/DialogParts.h"

namespace workbench {

TDudazDialog::TDudazDialog(const QString& WorkFolder, const QString& sEdit, QWidget* parent)
    : QDialog(parent), work_(WorkFolder), edit_(sEdit) {
  setObjectName("DudazDialog");
  setWindowTitle("Запуск пакетного постпроцессора ");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  ScriptEdit = NewField(this, "ScriptEdit");
  ScriptButton = NewButton(this, "Выбрать файл скрипта", "ScriptButton");
  EditButton = NewButton(this, "Редактировать файл", "EditButton");
  KgrEdit = NewField(this, "KgrEdit");
  KgrButton = NewButton(this, "Выбрать файл", "KgrButton");
  // The one field that takes typing, which is why Execute trims its text; the script and result
  // fields change only through code.
  OutDirEdit = NewField(this, "OutDirEdit", true);
  OutDirButton = NewButton(this, "Выбрать файл", "OutDirButton");
  grid->addWidget(new QLabel("Файл скрипта:", this), 0, 0, 1, 3);
  grid->addWidget(ScriptEdit, 1, 0);
  grid->addWidget(ScriptButton, 1, 1);
  grid->addWidget(EditButton, 1, 2);
  grid->addWidget(new QLabel("KGR-файл  расчета:", this), 2, 0, 1, 3);
  grid->addWidget(KgrEdit, 3, 0);
  grid->addWidget(KgrButton, 3, 1);
  grid->addWidget(new QLabel("каталог для результатов постпроцессора:  ", this), 4, 0, 1, 3);
  grid->addWidget(OutDirEdit, 5, 0);
  grid->addWidget(OutDirButton, 5, 1);
  layout->addLayout(grid);
  BinaryCB = new QCheckBox("Двоичный формат VTK-файлов", this);
  BinaryCB->setObjectName("BinaryCB");
  layout->addWidget(BinaryCB);
  AddOkCancel(*this, *layout, OKButton, CancelButton);
  connect(ScriptButton, &QPushButton::clicked, this, &TDudazDialog::ScriptButtonClick);
  connect(EditButton, &QPushButton::clicked, this, &TDudazDialog::EditButtonClick);
  connect(KgrButton, &QPushButton::clicked, this, &TDudazDialog::KgrButtonClick);
  connect(OutDirButton, &QPushButton::clicked, this, &TDudazDialog::OutDirButtonClick);
}

bool TDudazDialog::Execute(const QString& script, const QString& resultPath, TBatchRun& run) {
  // Each call starts afresh: the output folder is emptied and the binary format ticked, whatever
  // an earlier call left.
  ScriptEdit->setText(script.isEmpty() ? "?" : RelativeTo(work_, script));
  KgrEdit->setText(resultPath.isEmpty() ? "?" : RelativeTo(work_, resultPath));
  OutDirEdit->clear();
  BinaryCB->setChecked(true);
  // On cancel run is left untouched, so the caller keeps its own values.
  if (exec() != QDialog::Accepted) return false;
  run.Script = ScriptEdit->text();
  run.Results = KgrEdit->text();
  run.OutDir = OutDirEdit->text().trimmed();
  run.Binary = BinaryCB->isChecked();
  return true;
}

void TDudazDialog::ScriptButtonClick() {
  const QString f =
      gui::OpenFileName(this, "Файл скрипта", work_, "Скрипт-файлы KPSC (*.kpsc);;Все файлы (*)");
  // Cancelling the file choice drops the earlier script and shows "?" again; OutDirButtonClick, in
  // contrast, keeps its field.
  ScriptEdit->setText(f.isEmpty() ? "?" : RelativeTo(work_, f));
}

void TDudazDialog::EditButtonClick() {
  if (!ScriptEdit->text().isEmpty() && !edit_.isEmpty())
    StartCommand(edit_, {work_ + ScriptEdit->text()}, {});
}

void TDudazDialog::KgrButtonClick() {
  const QString f = gui::OpenFileName(this, "KGR-файл расчета", work_,
                                      "файлы результатов KGR (*.kgr);;Все файлы (*)");
  // The results are passed on as a prefix, as in Execute, so the extension is cut: "r1.kgr" in the
  // work folder becomes "r1".
  KgrEdit->setText(f.isEmpty() ? "?" : RelativeTo(work_, WithoutExtension(f)));
}

void TDudazDialog::OutDirButtonClick() {
  gui::FileRequest r;
  r.mode = gui::FileRequest::Mode::Folder;
  r.caption = "каталог для результатов постпроцессора";
  r.dir = work_;
  const QStringList f = gui::fileChooser().Choose(this, r);
  if (!f.isEmpty()) OutDirEdit->setText(RelativeTo(work_, f.first()));
}

}  // namespace workbench
