/*
 * Shows a text file in a read-only Scintilla editor and searches in it. ShowFile calls LoadFile,
 * which brings the bytes to UTF-8 and puts them into Memo, and then runs the window modally. The
 * find dialog holds only the search text and options: its button emits Find, and FindDialogFind in
 * the viewer reads those controls and searches from the present selection or caret. A match
 * becomes the new selection, so repeated requests walk through the file.
 */
#include "gui/shell/LookDlg.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>

#include "gui/common/kvServices.h"
#include "os/atEncoding.h"

namespace workbench {

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("FindDialog");
  setWindowTitle("Поиск");
  auto* layout = new QGridLayout(this);
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  WholeWordCB = new QCheckBox("Только слово целиком", this);
  WholeWordCB->setObjectName("WholeWordCB");
  MatchCaseCB = new QCheckBox("С учетом регистра", this);
  MatchCaseCB->setObjectName("MatchCaseCB");
  auto* direction = new QGroupBox("Направление", this);
  auto* dirRow = new QHBoxLayout(direction);
  UpRB = new QRadioButton("Вверх", direction);
  UpRB->setObjectName("UpRB");
  DownRB = new QRadioButton("Вниз", direction);
  DownRB->setObjectName("DownRB");
  // Up and down exclude each other because both buttons have the same parent, so one direction is
  // set from the start.
  DownRB->setChecked(true);
  dirRow->addWidget(UpRB);
  dirRow->addWidget(DownRB);
  FindButton = new QPushButton("Найти далее", this);
  FindButton->setObjectName("FindButton");
  // Enter in the search field therefore starts a search.
  FindButton->setDefault(true);
  CloseButton = new QPushButton("Отмена", this);
  CloseButton->setObjectName("CloseButton");
  layout->addWidget(FindEdit, 0, 0, 1, 2);
  layout->addWidget(FindButton, 0, 2);
  layout->addWidget(WholeWordCB, 1, 0);
  layout->addWidget(direction, 1, 1, 2, 1);
  layout->addWidget(CloseButton, 1, 2);
  layout->addWidget(MatchCaseCB, 2, 0);
  // A signal joined to a signal: the dialog does no searching itself, and the viewer that owns it
  // connects to Find.
  connect(FindButton, &QPushButton::clicked, this, &TFindDialog::Find);
  // Hiding keeps the text and the options for the next time the dialog is shown.
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::hide);
}

TLookDialog::TLookDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("LookDialog");
  setWindowTitle("Просмотр:");
  setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  FindButton = new QToolButton(bar);
  FindButton->setObjectName("FindButton");
  FindButton->setText("Поиск");
  FindButton->setToolTip("Поиск");
  ExitButton = new QToolButton(bar);
  ExitButton->setObjectName("ExitButton");
  ExitButton->setText("Выход");
  ExitButton->setToolTip("Выход");
  bar->addWidget(FindButton);
  auto* spring = new QWidget(bar);
  spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spring);
  bar->addWidget(ExitButton);
  layout->addWidget(bar);

  Memo = new QsciScintilla(this);
  Memo->setObjectName("Memo");
  // LoadFile sends UTF-8 bytes straight to the editor, so the editor must be in UTF-8 mode.
  Memo->setUtf8(true);
  QFont courier("Courier New");
  courier.setStyleHint(QFont::TypeWriter);
  Memo->setFont(courier);
  Memo->setMarginType(0, QsciScintilla::NumberMargin);
  // The margin is made as wide as this text, which leaves room for line numbers of up to about
  // seven digits.
  Memo->setMarginWidth(0, "0000000");
  Memo->setMarginLineNumbers(0, true);
  Memo->setMarginType(1, QsciScintilla::SymbolMargin);  // marks
  Memo->setMarginWidth(1, 12);
  Memo->setFolding(QsciScintilla::BoxedTreeFoldStyle, 2);
  Memo->setReadOnly(true);
  layout->addWidget(Memo, 1);

  FindDlg = new TFindDialog(this);
  connect(FindButton, &QToolButton::clicked, this, &TLookDialog::FindButtonClick);
  connect(ExitButton, &QToolButton::clicked, this, &QDialog::accept);
  connect(FindDlg, &TFindDialog::Find, this, &TLookDialog::FindDialogFind);
  gui::SetupIniStorage(storage_, *this);
}

bool TLookDialog::LoadFile(const QString& file, const QFont& font) {
  QFile f(file);
  // The isFile test also turns away folders. Nothing in the window has changed yet at this point,
  // so a failed load leaves the old text and caption.
  if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  const std::string_view raw(bytes.constData(), bytes.size());
  // raw points into the buffer of bytes, so it must not be used once bytes has been replaced here.
  if (os::text_needs_cp1251(raw)) bytes = QByteArray::fromStdString(os::cp1251_to_utf8(raw));
  setWindowTitle("Просмотр :" + file);
  // A listing's columns line up only in a fixed-width font: one stands in for a family the
  // system lacks.
  QFont fixed = font;
  fixed.setStyleHint(QFont::TypeWriter);
  Memo->setFont(fixed);
  Memo->setMarginsFont(fixed);
  // Scintilla ignores a change of text while the document is read-only, so the lock is lifted for
  // the load and set again below.
  Memo->setReadOnly(false);
  // The bytes straight into the editor: they are UTF-8 now, so no conversion through a text.
  Memo->SendScintilla(QsciScintilla::SCI_SETTEXT, bytes.constData());
  // Without this the load itself would stay in the undo history.
  Memo->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
  Memo->setReadOnly(true);
  return true;
}

void TLookDialog::ShowFile(const QString& file, const QFont& font) {
  if (!LoadFile(file, font)) {
    gui::MessageDlg("Отсутствует Файл:\n" + file, QMessageBox::Critical, QMessageBox::Ok, this);
    return;
  }
  exec();
}

void TLookDialog::FindButtonClick() {
  FindDlg->move(Memo->mapTo(this, QPoint(0, 0)));
  FindDlg->show();
  // Brings the dialog to the front when it was already open behind another window.
  FindDlg->raise();
}

void TLookDialog::Beep() {
  ++Beeps;
  QApplication::beep();
}

void TLookDialog::FindDialogFind() {
  const QString text = FindDlg->FindEdit->text();
  if (text.isEmpty()) {
    Beep();
    return;
  }
  const bool down = FindDlg->DownRB->isChecked();
  int line = 0, index = 0, toLine = 0, toIndex = 0;
  // Without a selection all four numbers come back as -1; the caret is then used, and toLine < 0
  // keeps the step for going down from replacing it.
  Memo->getSelection(&line, &index, &toLine, &toIndex);
  if (line < 0) Memo->getCursorPosition(&line, &index);
  // From the caret: after the selection going down, before it going up.
  if (down && toLine >= 0) {
    line = toLine;
    index = toIndex;
  }
  // The first false means plain text, not a regular expression; the second means no wrapping, so a
  // search that reaches the end of the file beeps. The last true unfolds and scrolls to the match.
  if (!Memo->findFirst(text, false, FindDlg->MatchCaseCB->isChecked(),
                       FindDlg->WholeWordCB->isChecked(), false, down, line, index, true))
    Beep();
}

}  // namespace workbench
