// The commands of workbench that start programs, each checked by the argument list, the folder
// and the wait of what it starts: kvrecord stands in for every program and script.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "gui/shell/DudazDlg.h"
#include "gui/shell/InterDlg.h"
#include "gui/shell/NoCompDlg.h"
#include "gui/shell/NoProcDlg.h"
#include "gui/shell/latheDlg.h"
#include "gui/shell/tests/shellFixture.h"

namespace {

using shelltest::ShellCommands;
using shelltest::Started;

// Gives the modal widget its dialog type and names the real class when it is another one. EXPECT
// is used because ASSERT returns void and cannot stand in a function that returns a reference.
template <class D>
D& As(QWidget& w) {
  auto* d = qobject_cast<D*>(&w);
  EXPECT_NE(d, nullptr) << "the dialog is " << w.metaObject()->className();
  return *d;
}

TEST_F(ShellCommands, ToolCommandsStartTheirArgumentLists) {
  OpenWindow();
  const QString p = work_ + "res/cav";
  struct Row {
    const char* what;
    void (workbench::TMainForm::*command)();
    QStringList argv;
    QString cwd;
  };
  // The editor and casewright get the K-file relative to the start folder, fieldscope and ParaView
  // get a results path that begins with work_, and the last four get no arguments.
  const Row rows[] = {
      {"editor", &workbench::TMainForm::TextEditorClick, {"ed", "-x", "sub/cav.k"}, work_},
      {"casewright", &workbench::TMainForm::PreKvorClick, {"casewright", "sub/cav.k"}, work_},
      {"fieldscope", &workbench::TMainForm::PostKvorClick, {"fieldscope", p + ".kgr"}, work_},
      {"paraview",
       &workbench::TMainForm::ParaViewClick,
       {"paraview", "--data=" + p + ".vtk.series"},
       work_},
      {"crosscheck", &workbench::TMainForm::VerifyClick, {"crosscheck"}, work_},
      {"tableview", &workbench::TMainForm::DatViewClick, {"tableview"}, work_},
      {"contourpad", &workbench::TMainForm::ContourpadClick, {"contourpad"}, work_},
      {"finwizard", &workbench::TMainForm::FinmeshClick, {"finwizard"}, work_},
  };
  // Counts the records already checked, so each step looks only at what it started itself.
  std::size_t n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    (form_.get()->*r.command)();
    const std::vector<Started> got = NewRecords(n, 1);
    // ASSERT ends the test before got[0] could be read from an empty vector.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].argv, r.argv);
    EXPECT_EQ(got[0].cwd, r.cwd);
    ++n;
  }
  EXPECT_TRUE(services_.messages.boxes.empty());

  // Without a results prefix fieldscope and ParaView start without a case.
  Select(1);
  form_->PostKvorClick();
  form_->ParaViewClick();
  std::vector<Started> got = NewRecords(n, 2);
  ASSERT_EQ(got.size(), 2u);
  QStringList names = {got[0].argv.join(' '), got[1].argv.join(' ')};
  // Two programs started in a row may write their records in either order, so the names are sorted
  // before comparing.
  names.sort();
  EXPECT_EQ(names, (QStringList{"fieldscope", "paraview"}));
  EXPECT_TRUE(services_.messages.boxes.empty());
  n += 2;

  // While fieldscope runs it is not started again; its copy item always starts one.
  env_.set("KVRECORD_WAITMS", "3000");
  form_->PostKvorClick();
  ASSERT_EQ(NewRecords(n, 1).size(), 1u);
  ++n;
  // This second request must add no record, so the one new record expected below belongs to the
  // copy item.
  form_->PostKvorClick();
  form_->PostKvorCopyClick();
  got = NewRecords(n, 1);
  // The first read may return as soon as one record is there. The pause gives a wrongly started
  // second program time to write its own before the records are read again.
  QTest::qWait(300);
  got = NewRecords(n, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].argv, QStringList{"fieldscope"});
}

// An empty command is not skipped: the start is tried and its failure shown, with the middle line
// of the message empty where the command would stand.
TEST_F(ShellCommands, AnEmptyFinmeshCommandShowsTheStartFailure) {
  WriteConfig("sFINMESH :=\n");
  OpenWindow();
  form_->FinmeshClick();
  EXPECT_EQ(services_.messages.texts(), QStringList{"Процесс \n\nне запустился ! Ошибка= 2"});
}

TEST_F(ShellCommands, BatchPostprocessorIsWaitedForWithTheWindowDisabled) {
  shelltest::WriteFile(work_ + "sub/cav.kpsc", "! script\n");
  OpenWindow();
  // Keeps the recorder running for a second, so that the wait can be measured and the window
  // looked at meanwhile.
  env_.set("KVRECORD_WAITMS", "1000");
  {
    // Set up before the command, because BatchClick returns only when the dialog and the program
    // it starts are both finished.
    guitest::OnModal answer([](QWidget& w) {
      auto& d = As<workbench::TDudazDialog>(w);
      EXPECT_EQ(d.ScriptEdit->text(), "sub/cav.kpsc");
      EXPECT_EQ(d.KgrEdit->text(), "res/cav");
      EXPECT_TRUE(d.BinaryCB->isChecked());
      // The outer spaces must go and the inner one stay: the program gets the single argument
      // "-od:out dir".
      d.OutDirEdit->setText("  out dir ");
      d.OKButton->click();
    });
    bool disabledMeanwhile = false;
    // Fires halfway through the recorder's second. It can do so only if the wait keeps handling
    // events; a blocking wait would leave the flag false.
    QTimer::singleShot(500, [&] { disabledMeanwhile = !form_->isEnabled(); });
    QElapsedTimer t;
    t.start();
    form_->BatchClick();
    EXPECT_GE(t.elapsed(), 1000);
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(form_->isEnabled());
  }
  std::vector<Started> got = Records(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].argv, (QStringList{"postbatch", "-i:sub/cav.kpsc", "-r:res/cav", "-od:out dir",
                                      "-bin", "-wait"}));
  EXPECT_EQ(got[0].cwd, work_);

  // A cancelled script choice passes "?"; binary unticked, no output folder.
  env_.set("KVRECORD_WAITMS", std::nullopt);
  {
    guitest::OnModal answer([](QWidget& w) {
      auto& d = As<workbench::TDudazDialog>(w);
      // No file answer is queued, so this choice counts as cancelled.
      d.ScriptButton->click();
      d.BinaryCB->setChecked(false);
      d.OKButton->click();
    });
    form_->BatchClick();
  }
  got = NewRecords(1, 1);
  ASSERT_EQ(got.size(), 1u);
  // Unlike the first run, both "-od:" and "-bin" are missing: an empty folder and a cleared box
  // leave their arguments out altogether.
  EXPECT_EQ(got[0].argv, (QStringList{"postbatch", "-i:?", "-r:res/cav", "-wait"}));
}

TEST_F(ShellCommands, LatheAndRegridScripts) {
  OpenWindow();
  // Must exist, because the run with the source folder chosen starts its script in it.
  QDir().mkpath(work_ + "lua dir");
  for (const bool inWork : {false, true}) {
    // Queued before the click on FileButton, which takes it as the chosen file.
    services_.files.answers.push_back({work_ + "lua dir/body.lua"});
    guitest::OnModal answer([inWork](QWidget& w) {
      auto& d = As<workbench::TAxiStlDialog>(w);
      d.FileButton->click();
      d.WorkDirRB->setChecked(inWork);
      d.OKButton->click();
    });
    form_->LatheClick();
  }
  // Taken in the order of the clicks below: the old grid first, then the new one.
  services_.files.answers.push_back({work_ + "old/coarse.kgr"});
  services_.files.answers.push_back({work_ + "fine.kgr"});
  {
    guitest::OnModal answer([](QWidget& w) {
      auto& d = As<workbench::TInterDialog>(w);
      d.OldButton->click();
      d.NewButton->click();
      d.OKButton->click();
    });
    form_->RegridClick();
  }
  EXPECT_TRUE(services_.messages.boxes.empty());
  QStringList got;
  // The three scripts may write their records in any order, so each becomes one line with its
  // folder and the lines are sorted.
  for (const Started& s : Records(3)) got.append(s.argv.join('|') + " in " + s.cwd);
  got.sort();
  // The lathe script gets the full path without ".lua" in both runs, and only its start folder
  // follows the radio button. The regrid script gets both names relative to the work folder: work_
  // + "old/coarse.kgr" becomes "old/coarse".
  EXPECT_EQ(got, (QStringList{"latheZZ.sh|" + work_ + "lua dir/body in " + work_,
                              "latheZZ.sh|" + work_ + "lua dir/body in " + work_ + "lua dir/",
                              "regridZZ.sh|old/coarse|fine in " + work_}));
}

TEST_F(ShellCommands, HelpAndTheConfigurationEdits) {
  OpenWindow();
  form_->HelpClick();
  EXPECT_EQ(services_.shell.opened, QStringList{tree_.path() + "/doc/apl_kvor7qt.html"});

  // 1 edits the kvor.kcfg of the work folder, 2 the one under etc and 3 the session file. A
  // missing file brings a box with a single button and starts no editor.
  form_->EditConfigClick(1);
  EXPECT_EQ(services_.messages.texts(), QStringList{"Отсутствует файл:\n" + work_ + "kvor.kcfg"});
  EXPECT_EQ(services_.messages.boxes[0].buttons, QMessageBox::Yes);
  shelltest::WriteFile(work_ + "kvor.kcfg", "sEdit := vi\n");
  form_->EditConfigClick(1);
  form_->EditConfigClick(2);
  std::vector<Started> got = Records(2);
  ASSERT_EQ(got.size(), 2u);
  QStringList files = {got[0].argv.last(), got[1].argv.last()};
  QStringList want = {tree_.path() + "/etc/kvor.kcfg", work_ + "kvor.kcfg"};
  files.sort();
  want.sort();
  EXPECT_EQ(files, want);
  // The new file in the work folder names vi, yet the editor is still "ed -x": the open window
  // keeps the command it already had.
  EXPECT_EQ(got[0].argv.mid(0, 2), (QStringList{"ed", "-x"}));

  // The session file: the session is closed before the editor starts.
  form_->EditConfigClick(3);
  got = NewRecords(2, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].argv, (QStringList{"ed", "-x", work_ + "cav.kses"}));
  EXPECT_EQ(form_->ProjectList->topLevelItemCount(), 0);
  EXPECT_EQ(form_->windowTitle(), "Оболочка Kvor:");
  EXPECT_FALSE(form_->CopyProjectButton->isEnabled());
  EXPECT_FALSE(form_->mnuSessionFile->isEnabled());
}

TEST_F(ShellCommands, CompileAndRunScripts) {
  OpenWindow();
  const QString path = work_ + "sub/cav";
  // With 0 the script gets "1" without a dialog being answered; with 2, below, a dialog offers 2
  // and its number is passed on.
  form_->CompButtonClick(0);
  std::vector<Started> got = Records(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].argv, (QStringList{"hydrocoreRun.sh", path, "N", "1", "CompOnly"}));
  EXPECT_EQ(got[0].cwd, work_);
  {
    guitest::OnModal answer([](QWidget& w) {
      auto& d = As<workbench::TNoCompDialog>(w);
      EXPECT_EQ(d.ProcEdit->value(), 2);
      d.ProcEdit->setValue(3);
      d.OKButton->click();
    });
    form_->CompButtonClick(2);
  }
  got = NewRecords(1, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].argv, (QStringList{"hydrocoreRun.sh", path, "N", "3", "CompOnly"}));

  // A monitored parallel run: runwatch (kept alive) and the script.
  env_.set("KVRECORD_WAITMS", "4000");
  // Builds the answer for both runs. The returned lambda copies solverOnly, since it is called
  // after this function has returned. It also checks that the monitor box is clear again, although
  // the first run ticked it.
  const auto monitored = [](bool solverOnly) {
    return [solverOnly](QWidget& w) {
      auto& d = As<workbench::TNoProcDialog>(w);
      EXPECT_FALSE(d.MonitorCB->isChecked());
      d.MonitorCB->setChecked(true);
      d.SolverOnlyCB->setChecked(solverOnly);
      d.OKButton->click();
    };
  };
  {
    guitest::OnModal answer(monitored(false));
    form_->pmnuSEQClick(2);
  }
  got = NewRecords(2, 2);
  ASSERT_EQ(got.size(), 2u);
  QStringList lines = {got[0].argv.join('|'), got[1].argv.join('|')};
  lines.sort();
  EXPECT_EQ(lines, (QStringList{"hydrocoreRun.sh|" + path + "|Y|2", "runwatch|-start"}));
  EXPECT_EQ(got[0].cwd, work_);
  EXPECT_EQ(got[1].cwd, work_);

  // Again while runwatch runs: the script only; solver only takes the other script.
  {
    guitest::OnModal answer(monitored(true));
    form_->pmnuSEQClick(2);
  }
  got = NewRecords(4, 1);
  // A second runwatch, started by mistake, gets time to show up as an extra record.
  QTest::qWait(300);
  got = NewRecords(4, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].argv, (QStringList{"hydrocoreOnlyRun.sh", path, "Y", "2"}));
  EndRecorders();

  // Cancelled dialogs start nothing; without a project nothing is asked.
  {
    guitest::OnModal answer(
        [](QWidget& w) { As<workbench::TNoProcDialog>(w).CancelButton->click(); });
    form_->pmnuSEQClick(1);
  }
  form_->ProjectList->clearSelection();
  form_->pmnuSEQClick(1);
  form_->CompButtonClick(0);
  // Two boxes, one for each command given without a selected row; the cancelled dialog before them
  // adds none.
  EXPECT_EQ(services_.messages.texts(),
            (QStringList{"Не выбран файл проекта!", "Не выбран файл проекта!"}));
  QTest::qWait(200);
  // 1 + 1 compile runs, 2 programs of the monitored run and 1 of the repeated run make 5, so
  // nothing after them started a program.
  EXPECT_EQ(Records(0).size(), 5u);
}

}  // namespace
