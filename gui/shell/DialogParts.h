// Pieces the commands and small dialogs of workbench share: the start of a configured command,
// the "OK" / "Отмена" row, fields and buttons, and paths relative to the work folder.
#pragma once

#include <QString>
#include <QStringList>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace workbench {

// A configured command split into its words as a command line is (quotes grouping).
QStringList CommandArgv(const QString& command);
// Starts a configured command (split into its words as a command line is, quotes grouping)
// with the arguments after it, each one argument as it is; RunProcess's result.
int StartCommand(const QString& command, const QStringList& args, const QString& folder,
                 bool wait = false);

// Appends the row of the buttons "OK" (default, accepts) and "Отмена" (rejects).
void AddOkCancel(QDialog& dialog, QBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel);
// A field (read-only unless editable) with its object name.
QLineEdit* NewField(QWidget* parent, const char* name, bool editable = false);
// A push button with its object name.
QPushButton* NewButton(QWidget* parent, const QString& text, const char* name);

// The path relative to the folder (common leading folders removed, "../" per level up); a
// path that shares no root with the folder stays as it is.
QString RelativeTo(const QString& folder, const QString& path);
// The file name without its extension (".kgr", ".lua"); a folder named like one keeps its name.
QString WithoutExtension(const QString& fileName);

}  // namespace workbench
