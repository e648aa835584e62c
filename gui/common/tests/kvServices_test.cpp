#include "gui/common/kvServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "gui/common/testing/kvGuiTest.h"

namespace {

// The Qt boxes as the user meets them: the kind's caption, the text, the buttons; the one
// pressed comes back.
TEST(Messages, QtBoxesAnsweredByTheUser) {
  struct Case {
    QMessageBox::Icon kind;
    const char* caption;
  };
  for (const Case& c :
       {Case{QMessageBox::Critical, "Ошибка"}, Case{QMessageBox::Warning, "Предупреждение"},
        Case{QMessageBox::Information, "Информация"},
        Case{QMessageBox::Question, "Подтверждение"}}) {
    guitest::OnModal answer([&](QWidget& w) {
      auto& box = dynamic_cast<QMessageBox&>(w);
      EXPECT_EQ(box.windowTitle(), c.caption);
      EXPECT_EQ(box.text(), "Строка 1\nСтрока 2");
      EXPECT_EQ(box.icon(), c.kind);
      ASSERT_NE(box.button(QMessageBox::No), nullptr);
      box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(gui::MessageDlg("Строка 1\nСтрока 2", c.kind, QMessageBox::Yes | QMessageBox::No),
              QMessageBox::No);
  }
  QApplication::setApplicationDisplayName("Верстак");
  guitest::OnModal ok([](QWidget& w) {
    auto& box = dynamic_cast<QMessageBox&>(w);
    EXPECT_EQ(box.windowTitle(), "Верстак");
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
    guitest::shot(box, "message_box");
    QTest::keyClick(&box, Qt::Key_Escape);
  });
  gui::ShowMessage("Процесс \nx\nне запустился ! Ошибка= 2");
}

TEST(Messages, RecordingDoubleAnswersInTurn) {
  guitest::RecordingServices services;
  services.messages.answers = {QMessageBox::No};
  EXPECT_EQ(gui::MessageDlg("a", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No),
            QMessageBox::No);
  // No answer queued: the first button.
  EXPECT_EQ(gui::MessageDlg("b", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No),
            QMessageBox::Yes);
  gui::ShowMessage("c");
  EXPECT_EQ(services.messages.texts(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(&gui::messages(), &services.messages);
}

TEST(FileChooser, QtSaveDialogAddsTheSuffix) {
  QTemporaryDir dir;
  guitest::OnModal choose([&](QWidget& w) {
    auto& d = dynamic_cast<QFileDialog&>(w);
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d.nameFilters(), (QStringList{"png файлы (*.png)", "Все файлы (*)"}));
    // Typed as the user types it: selectFile leaves the name edit alone while that edit has
    // the focus, which depends on when the window manager activated the dialog.
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // The dialog may refuse while it still reads the folder: again, shortly after.
    for (int i = 0; i < 200 && d.isVisible(); ++i) {
      name->setText("picture");
      QMetaObject::invokeMethod(&d, "accept");
      if (d.isVisible()) QTest::qWait(20);
    }
  });
  EXPECT_EQ(gui::SaveFileName(nullptr, "Сохранить", dir.path(), "png файлы (*.png);;Все файлы (*)",
                              "png"),
            dir.filePath("picture.png"));
  guitest::OnModal cancel([](QWidget& w) { dynamic_cast<QFileDialog&>(w).reject(); });
  EXPECT_EQ(gui::OpenFileName(nullptr, "Открыть", dir.path(), "*"), "");
}

}  // namespace
