/*
 * Turns configured command strings into argument lists and starts them, builds the buttons and
 * fields the small dialogs are made of, and shortens paths for display. StartCommand splits the
 * command with CommandArgv and hands the list to gui::RunProcess. The path helpers work on the
 * text of the name alone.
 */
#include "gui/shell/DialogParts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "gui/common/kvProcess.h"
#include "os/atProcess.h"

namespace workbench {

QStringList CommandArgv(const QString& command) {
  QStringList argv;
  for (const std::string& w : os::splitCommand(command.toStdString()))
    argv.append(QString::fromStdString(w));
  return argv;
}

int StartCommand(const QString& command, const QStringList& args, const QString& folder,
                 bool wait) {
  QStringList argv = CommandArgv(command);
  // Added after the split, so spaces or quotes in an argument are not interpreted.
  argv.append(args);
  return gui::RunProcess(argv, folder, wait);
}

void AddOkCancel(QDialog& dialog, QBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  ok = NewButton(&dialog, "OK", "OKButton");
  ok->setDefault(true);
  cancel = NewButton(&dialog, "Отмена", "CancelButton");
  row->addWidget(ok);
  row->addWidget(cancel);
  layout.addLayout(row);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

QLineEdit* NewField(QWidget* parent, const char* name, bool editable) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setReadOnly(!editable);
  f->setMinimumWidth(320);
  return f;
}

QPushButton* NewButton(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Otherwise Enter in a QDialog could press whichever button has the focus; this leaves it to the
  // default button set in AddOkCancel.
  b->setAutoDefault(false);
  return b;
}

QString RelativeTo(const QString& folder, const QString& path) {
  namespace fs = std::filesystem;
  const fs::path p = fs::path(path.toStdString()).lexically_normal();
  const fs::path base = fs::path(folder.toStdString()).lexically_normal();
  // No "../" chain leads from one drive to another, so such a path stays whole.
  if (p.root_path() != base.root_path()) return path;
  // For the folder "/w/p/", "/w/p/a.k" gives "a.k" and "/w/x.k" gives "../x.k", with forward
  // slashes on each platform.
  const fs::path rel = p.lexically_relative(base);
  return rel.empty() ? path : QString::fromStdString(rel.generic_string());
}

QString WithoutExtension(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  if (suffix.isEmpty()) return fileName;
  // The extra 1 is the dot. Only the last extension goes: "run.v2.kgr" becomes "run.v2".
  return fileName.chopped(suffix.size() + 1);
}

}  // namespace workbench
