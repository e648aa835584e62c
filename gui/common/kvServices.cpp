/*
 * Keeps one process-wide pointer per service (message boxes, file dialogs, desktop open), each
 * starting at a Qt implementation held in this file. The accessors hand out whatever the pointer
 * names now, and the setters swap it. The convenience functions build a request and go through the
 * accessors, so an installed replacement also receives their calls.
 */
#include "gui/common/kvServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace gui {

namespace {

// Without a parent the active window owns the dialog, so it stays above the window in use. The
// result is still null when the application has no active window.
QWidget* ownerOf(QWidget* parent) {
  return parent ? parent : QApplication::activeWindow();
}

class QtMessages : public Messages {
 public:
  QMessageBox::StandardButton Show(QWidget* parent, const MessageBoxRequest& box) override {
    QMessageBox m(box.kind, box.caption, box.text, box.buttons, ownerOf(parent));
    if (box.defaultButton != QMessageBox::NoButton) m.setDefaultButton(box.defaultButton);
    m.exec();
    return m.standardButton(m.clickedButton());
  }
};

class QtFileChooser : public FileChooser {
 public:
  QStringList Choose(QWidget* parent, const FileRequest& r) override {
    QFileDialog d(ownerOf(parent), r.caption, r.dir, r.filter);
    using Mode = FileRequest::Mode;
    // The accept mode is set only for Save, because a QFileDialog starts out as an opening dialog.
    switch (r.mode) {
      case Mode::Open:
        d.setFileMode(QFileDialog::ExistingFile);
        break;
      case Mode::OpenMany:
        d.setFileMode(QFileDialog::ExistingFiles);
        break;
      case Mode::Save:
        d.setFileMode(QFileDialog::AnyFile);
        d.setAcceptMode(QFileDialog::AcceptSave);
        break;
      case Mode::Folder:
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    d.setDefaultSuffix(r.defaultSuffix);
    if (d.exec() != QDialog::Accepted) return {};
    return d.selectedFiles();
  }
};

class QtShellOpen : public ShellOpen {
 public:
  bool Open(const QString& target) override {
    // A link keeps its scheme; anything else is a file or a folder.
    const QUrl url(target);
    // A one-letter scheme is taken for a drive letter: "C:/a.txt" parses with scheme "c" (size 1)
    // and is opened as a file, while "mailto:" has a scheme of six letters and stays a link. A
    // plain path has no scheme.
    const bool link = url.isValid() && url.scheme().size() > 1;
    return QDesktopServices::openUrl(link ? url : QUrl::fromLocalFile(target));
  }
};

QtMessages qtMessages;
QtFileChooser qtFileChooser;
QtShellOpen qtShellOpen;
Messages* currentMessages = &qtMessages;
FileChooser* currentFileChooser = &qtFileChooser;
ShellOpen* currentShellOpen = &qtShellOpen;

// The result may be the Qt object itself, so passing it back to the setter restores the former
// state, and nested replacements unwind in reverse order. The replacement is not owned: it must
// outlive its time as the current service.
template <class T, class Q>
T* replace(T*& current, T* with, Q& qt) {
  T* old = current;
  current = with ? with : &qt;
  return old;
}

// A cancelled dialog gives an empty list, on which first() must not be called.
QString firstOf(const QStringList& files) {
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

Messages& messages() {
  return *currentMessages;
}
FileChooser& fileChooser() {
  return *currentFileChooser;
}
ShellOpen& shellOpen() {
  return *currentShellOpen;
}

Messages* setMessages(Messages* m) {
  return replace<Messages>(currentMessages, m, qtMessages);
}
FileChooser* setFileChooser(FileChooser* f) {
  return replace<FileChooser>(currentFileChooser, f, qtFileChooser);
}
ShellOpen* setShellOpen(ShellOpen* s) {
  return replace<ShellOpen>(currentShellOpen, s, qtShellOpen);
}

QMessageBox::StandardButton MessageDlg(const QString& text, QMessageBox::Icon kind,
                                       QMessageBox::StandardButtons buttons, QWidget* parent) {
  MessageBoxRequest box;
  box.kind = kind;
  switch (kind) {
    case QMessageBox::Critical:
      box.caption = "Ошибка";
      break;
    case QMessageBox::Warning:
      box.caption = "Предупреждение";
      break;
    case QMessageBox::Information:
      box.caption = "Информация";
      break;
    case QMessageBox::Question:
      box.caption = "Подтверждение";
      break;
    case QMessageBox::NoIcon:
      box.caption = QApplication::applicationDisplayName();
      break;
  }
  box.text = text;
  box.buttons = buttons;
  return messages().Show(parent, box);
}

void ShowMessage(const QString& text, QWidget* parent) {
  MessageDlg(text, QMessageBox::NoIcon, QMessageBox::Ok, parent);
}

QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) {
  // The braces fill FileRequest by position (mode, caption, dir, filter, suffix); reordering its
  // string members would swap them here without a compile error.
  return firstOf(fileChooser().Choose(parent, {FileRequest::Mode::Open, caption, dir, filter, {}}));
}

QString SaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter, const QString& defaultSuffix) {
  return firstOf(
      fileChooser().Choose(parent, {FileRequest::Mode::Save, caption, dir, filter, defaultSuffix}));
}

}  // namespace gui
