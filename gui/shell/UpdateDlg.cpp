/*
 * Shows which updates are installed and which archives are downloaded, and changes neither.
 * ShowUpdateInfo has FillUpdateLists read both lists from the install folder, centres the dialog
 * on its parent and runs it modally. The dialog itself only builds widgets; its lists stay empty
 * until they are filled from outside.
 */
#include "gui/shell/UpdateDlg.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "gui/common/kvConfig.h"

namespace workbench {

namespace {
// Matched anywhere in a line or file name, so a name such as "x_all.zip" is left out too.
const char* const kFullSet = "_all.zip";
}

TUpdateDialog::TUpdateDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("UpdateDialog");
  setWindowTitle("Проверка обновлений");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  InstalledList = new QListWidget(this);
  InstalledList->setObjectName("InstalledList");
  LoadedList = new QListWidget(this);
  LoadedList->setObjectName("LoadedList");
  lists->addWidget(new QLabel("Установленные ", this), 0, 0);
  lists->addWidget(new QLabel("Скачанные", this), 0, 1);
  lists->addWidget(InstalledList, 1, 0);
  lists->addWidget(LoadedList, 1, 1);
  layout->addLayout(lists);
  NoteLabel = new QLabel(QStringList{"Для установки скачанных обновлений запустите скрипт",
                                     "<kvor>/script/kUpdate.bat (или <kvor>/script/kUpdate.sh)",
                                     "закрыв оболочку Kvor и все ее программы.",
                                     "В Windows запустите его из меню «Пуск», раздел Kvor.",
                                     "В Linux запустите скрипт kUpdate.sh из любой консоли."}
                             .join('\n'),
                         this);
  NoteLabel->setObjectName("NoteLabel");
  // As rich text, "<kvor>" in the note could be taken for a tag and vanish.
  NoteLabel->setTextFormat(Qt::PlainText);
  NoteLabel->setStyleSheet("color: blue");
  layout->addWidget(NoteLabel);
  auto* row = new QHBoxLayout;
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  row->addStretch(1);
  row->addWidget(OKButton);
  row->addStretch(1);
  layout->addLayout(row);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void FillUpdateLists(TUpdateDialog& dialog, const QString& installDir) {
  // Both lists are emptied before filling, so a repeated call refreshes them instead of adding
  // duplicates.
  dialog.InstalledList->clear();
  QStringList lines;
  const QString kcfg = installDir + "etc/update.kcfg";
  if (QFileInfo(kcfg).isFile() && gui::ReadTextLines(kcfg, lines))
    for (const QString& line : lines) {
      if (line.contains(kFullSet) || line.startsWith('#')) continue;
      // Cuts a trailing remark: "a.zip # note" gives "a.zip". Without a '#', indexOf returns -1
      // and left(-1) keeps the whole line.
      const QString entry = gui::Trim(line.left(line.indexOf('#')));
      if (!entry.isEmpty()) dialog.InstalledList->addItem(entry);
    }
  dialog.LoadedList->clear();
  const QDir folder(installDir + "update");
  for (const QString& name : folder.entryList({"*.zip"}, QDir::Files, QDir::Unsorted))
    if (!name.contains(kFullSet)) dialog.LoadedList->addItem(name);
}

void ShowUpdateInfo(TUpdateDialog& dialog, const QString& installDir) {
  FillUpdateLists(dialog, installDir);
  // Without a parent the placement is left to Qt.
  if (dialog.parentWidget())
    dialog.move(dialog.parentWidget()->geometry().center() - dialog.rect().center());
  dialog.exec();
}

}  // namespace workbench
