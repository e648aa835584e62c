// The services through which every GUI of the suite talks to the user and to the desktop:
// message boxes, file dialogs and the shell's "open". Each has a real implementation over Qt
// and can be replaced (the tests install recording doubles, gui/common/testing/).
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace gui {

// A message box: its kind (icon), caption, text (lines broken by "\n") and buttons.
struct MessageBoxRequest {
  QMessageBox::Icon kind = QMessageBox::NoIcon;
  QString caption;
  QString text;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;  // none: the first one
};

class Messages {
 public:
  virtual ~Messages() = default;
  // Shows the box modally; the button pressed (the escape button when it is closed).
  virtual QMessageBox::StandardButton Show(QWidget* parent, const MessageBoxRequest& box) = 0;
};

// A file dialog: open one file, open several, save one, or choose a folder.
struct FileRequest {
  enum class Mode { Open, OpenMany, Save, Folder };
  Mode mode = Mode::Open;
  QString caption;
  QString dir;            // the folder, or a file name to start with
  QString filter;         // "png файлы (*.png);;Все файлы (*)"
  QString defaultSuffix;  // added to a saved name without one ("png")
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // The chosen files (one for Open, Save and Folder), empty when the dialog was cancelled.
  virtual QStringList Choose(QWidget* parent, const FileRequest& request) = 0;
};

class ShellOpen {
 public:
  virtual ~ShellOpen() = default;
  // Opens a document, a folder or a link ("mailto:", "http:") with the desktop's program.
  virtual bool Open(const QString& target) = 0;
};

// The services in use (the Qt ones unless replaced).
Messages& messages();
FileChooser& fileChooser();
ShellOpen& shellOpen();
// Replace a service (nullptr: back to the Qt one); returns the one replaced. The caller keeps
// ownership.
Messages* setMessages(Messages* m);
FileChooser* setFileChooser(FileChooser* f);
ShellOpen* setShellOpen(ShellOpen* s);

// A box of a kind with the kind's caption ("Ошибка", "Предупреждение", "Информация",
// "Подтверждение"); the button pressed.
QMessageBox::StandardButton MessageDlg(const QString& text, QMessageBox::Icon kind,
                                       QMessageBox::StandardButtons buttons,
                                       QWidget* parent = nullptr);
// The plain box with one button OK, captioned with the program's name.
void ShowMessage(const QString& text, QWidget* parent = nullptr);

// One file through the file chooser ("" when cancelled).
QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter);
QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter, const QString& defaultSuffix);

}  // namespace gui
