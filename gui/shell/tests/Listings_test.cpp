// The listings of a run in the viewer, the viewer's find, the debug-file choice and the update
// lists.
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/shell/LookDlg.h"
#include "gui/shell/ProcIdDlg.h"
#include "gui/shell/UpdateDlg.h"
#include "gui/shell/tests/shellFixture.h"

namespace {

using shelltest::ShellCommands;

// The number given to pmnuCompLSTClick picks the listing: 3 opens .lst in the viewer, 4 asks for a
// process first, 6 goes to the external editor. The file names are built from the results prefix
// of the selected project.
TEST_F(ShellCommands, ListingsOfTheRun) {
  OpenWindow();
  const QString p = work_ + "res/cav";
  // "Сходимость" and a line of CP1251 bytes: shown as their UTF-8 text.
  shelltest::WriteFile(p + ".lst", "Sweep 1\r\n\xD1\xF5\xEE\xE4\xE8\xEC\xEE\xF1\xF2\xFC ok\r\n");
  {
    // The handler has to exist before the click, because the viewer is modal and the click returns
    // after the handler has closed it.
    guitest::OnModal answer([&](QWidget& w) {
      auto* look = qobject_cast<workbench::TLookDialog*>(&w);
      ASSERT_NE(look, nullptr);
      EXPECT_EQ(look->windowTitle(), "Просмотр :" + p + ".lst");
      // The carriage returns stay in the text; just the encoding is converted.
      EXPECT_EQ(look->Memo->text(), "Sweep 1\r\nСходимость ok\r\n");
      EXPECT_TRUE(look->Memo->isReadOnly());
      EXPECT_EQ(look->Memo->font().family(), form_->Settings.LookFont.Font.family());
      guitest::shot(*look, "LookDialog");
      look->ExitButton->click();
    });
    form_->pmnuCompLSTClick(3);
  }
  EXPECT_TRUE(services_.messages.boxes.empty());

  // Missing listings name their files; the debug file of a process after its dialog.
  struct Row {
    // The menu number passed to the click.
    int tag;
    int debug;  // -3: no process dialog
    QString file;
  };
  // None of these files exists, so the message reveals the name that was built. With -1 the
  // process dialog is confirmed as it opens and gives the plain .deb; a process number is padded
  // to three digits, 7 to 007, while 123 fills them already.
  const Row rows[] = {{1, -3, p + ".kclst"}, {2, -3, p + ".log"},      {7, -3, p + "0.kl2lst"},
                      {4, -1, p + ".deb"},   {4, 7, p + "_P_007.deb"}, {4, 123, p + "_P_123.deb"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file.toStdString());
    services_.messages.boxes.clear();
    if (r.debug == -3) {
      form_->pmnuCompLSTClick(r.tag);
    } else {
      guitest::OnModal answer([&](QWidget& w) {
        auto* d = qobject_cast<workbench::TProcIDDialog*>(&w);
        ASSERT_NE(d, nullptr);
        // A process number has an effect together with the parallel choice, so both are set; for
        // -1 the dialog's own defaults are tested.
        if (r.debug >= 0) {
          d->ParRB->setChecked(true);
          d->ProcEdit->setValue(r.debug);
        }
        d->OKButton->click();
      });
      form_->pmnuCompLSTClick(r.tag);
    }
    // Stops here on a wrong count, since the next lines index the first box.
    ASSERT_EQ(services_.messages.boxes.size(), 1u);
    EXPECT_EQ(services_.messages.boxes[0].text, "Отсутствует Файл:\n" + r.file);
    EXPECT_EQ(services_.messages.boxes[0].buttons, QMessageBox::Ok);
  }
  // A cancelled process dialog opens nothing.
  services_.messages.boxes.clear();
  {
    guitest::OnModal answer(
        [](QWidget& w) { qobject_cast<workbench::TProcIDDialog*>(&w)->CancelButton->click(); });
    form_->pmnuCompLSTClick(4);
  }
  EXPECT_TRUE(services_.messages.boxes.empty());
  // report.log goes to the editor.
  form_->pmnuCompLSTClick(6);
  // The editor is a separate process, so the check goes through the record of its arguments.
  const std::vector<shelltest::Started> got = Records(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].argv, (QStringList{"ed", "-x", work_ + "report.log"}));
  // Without a results prefix nothing is shown.
  Select(1);
  form_->pmnuCompLSTClick(3);
  EXPECT_TRUE(services_.messages.boxes.empty());
}

// Drives the find dialog's controls and reads the result from the viewer's selection. The search
// starts at the current selection and does not wrap round.
TEST(ShellListings, FindInTheViewer) {
  QTemporaryDir dir;
  shelltest::WriteFile(dir.path() + "/a.lst", "alpha beta Alpha alphabet\nbeta alpha\n");
  workbench::TLookDialog look;
  ASSERT_TRUE(look.LoadFile(dir.path() + "/a.lst", QFont("Monospace")));
  // The failed load leaves the earlier text in place; the searches below run on it.
  EXPECT_FALSE(look.LoadFile(dir.path() + "/none.lst", QFont()));
  workbench::TFindDialog& f = *look.FindDlg;
  struct Row {
    const char* text;
    bool down, word, matchCase;
    int line, index;  // the selection expected after the find (-1: unchanged, a beep)
  };
  // Each row goes on from the selection the row before left.
  const Row rows[] = {
      {"alpha", true, false, false, 0, 0}, {"alpha", true, false, false, 0, 11},
      {"alpha", true, false, true, 0, 17}, {"alpha", true, true, true, 1, 5},
      {"alpha", true, true, true, -1, -1}, {"beta", false, false, false, 1, 0},
      {"beta", false, false, false, 0, 6}, {"alpha", false, true, false, 0, 0},
      {"", true, false, false, -1, -1},    {"gamma", true, false, false, -1, -1},
  };
  int line = 0, index = 0, beeps = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.text) + (r.down ? " down" : " up"));
    f.FindEdit->setText(r.text);
    // Both buttons are set because in an exclusive Qt group setChecked(false) does not clear the
    // checked button; the call with true on the other one does.
    f.DownRB->setChecked(r.down);
    f.UpRB->setChecked(!r.down);
    f.WholeWordCB->setChecked(r.word);
    f.MatchCaseCB->setChecked(r.matchCase);
    int l0, i0, l1, i1;
    // Kept for the rows that find nothing, which must leave the selection untouched.
    look.Memo->getSelection(&l0, &i0, &l1, &i1);
    f.FindButton->click();
    int a, b, c, d;
    look.Memo->getSelection(&a, &b, &c, &d);
    if (r.line < 0) {
      // Beeps counts up over the viewer's life, so the expected number is carried along; the rows
      // end with three.
      EXPECT_EQ(look.Beeps, ++beeps);
      EXPECT_EQ((std::array{a, b, c, d}), (std::array{l0, i0, l1, i1}));
    } else {
      EXPECT_EQ(look.Beeps, beeps);
      line = r.line;
      index = r.index;
      EXPECT_EQ((std::array{a, b}), (std::array{line, index}));
      // Case is ignored here because "alpha" may have found "Alpha"; the position above tells
      // which one it was.
      EXPECT_EQ(look.Memo->selectedText().compare(r.text, Qt::CaseInsensitive), 0);
    }
  }
  look.FindButtonClick();
  EXPECT_TRUE(f.isVisible());
  guitest::shot(f, "FindDialog");
}

// The installed list comes from etc/update.kcfg and the loaded list from the file names in the
// update folder.
TEST(ShellListings, UpdateLists) {
  QTemporaryDir dir;
  const QString tree = dir.path() + "/";
  // Blank lines, whole-line remarks and the remark after a name are dropped, and so is
  // kvor_all.zip, which lacks the update_ beginning. Two names remain, in the order of the file.
  shelltest::WriteFile(tree + "etc/update.kcfg",
                       "# installed updates\nupdate_01.02.24.zip\n\n   \nkvor_all.zip\n"
                       "update_05.03.24.zip # the second\n#update_09.09.24.zip\n");
  // Two bytes are enough as content, because the list goes by name: of the three files just
  // update_07.04.24.zip fits.
  for (const char* z : {"update_07.04.24.zip", "kvor7_all.zip", "notes.txt"})
    shelltest::WriteFile(tree + "update/" + z, "PK");
  workbench::TUpdateDialog d;
  workbench::FillUpdateLists(d, tree);
  const auto items = [](const QListWidget& l) {
    QStringList s;
    for (int i = 0; i < l.count(); ++i) s << l.item(i)->text();
    return s;
  };
  EXPECT_EQ(items(*d.InstalledList), (QStringList{"update_01.02.24.zip", "update_05.03.24.zip"}));
  EXPECT_EQ(items(*d.LoadedList), QStringList{"update_07.04.24.zip"});
  EXPECT_EQ(d.windowTitle(), "Проверка обновлений");
  EXPECT_TRUE(d.NoteLabel->text().contains("В Windows запустите его из меню «Пуск», раздел Kvor."));
  guitest::OnModal answer([&](QWidget& w) {
    guitest::shot(w, "UpdateDialog");
    d.OKButton->click();
  });
  // The dialog still holds the entries from above, so the zero counts prove that the lists are
  // emptied before filling, even when the tree does not exist.
  workbench::ShowUpdateInfo(d, dir.path() + "/none/");
  EXPECT_EQ(d.InstalledList->count(), 0);
  EXPECT_EQ(d.LoadedList->count(), 0);
}

}  // namespace
