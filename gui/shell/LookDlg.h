// The listing viewer "Просмотр:": a read-only text area with line numbers and folding, and a
// find dialog (text, whole word, letter case, up or down).
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

#include "gui/common/kvConfigStore.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QsciScintilla;

namespace workbench {

// The find dialog of the viewer: each "Найти далее" asks the viewer to find.
class TFindDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TFindDialog(QWidget* parent = nullptr);
  QLineEdit* FindEdit;
  QCheckBox* WholeWordCB;
  QCheckBox* MatchCaseCB;
  QRadioButton* UpRB;
  QRadioButton* DownRB;
  QPushButton* FindButton;
  QPushButton* CloseButton;
 signals:
  void Find();
};

class TLookDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TLookDialog(QWidget* parent = nullptr);
  QToolButton* FindButton;
  QToolButton* ExitButton;
  QsciScintilla* Memo;
  TFindDialog* FindDlg;
  int Beeps = 0;  // the beeps given (an empty search text, no match)

  // Reads the file (UTF-8, else CP1251 converted) into the text area without showing it;
  // false when it does not exist (no box).
  bool LoadFile(const QString& file, const QFont& font);
  // The file shown modally, captioned "Просмотр :<file>"; a missing file gives the box
  // "Отсутствует Файл:" with its name instead.
  void ShowFile(const QString& file, const QFont& font);
  // Opens the find dialog near the top-left corner of the screen.
  void FindButtonClick();
  // One find request of the find dialog: the match selected and shown, or a beep.
  void FindDialogFind();

 private:
  void Beep();
  gui::KvFormStorage storage_{this};
};

}  // namespace workbench
