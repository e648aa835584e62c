// The small dialogs of workbench's commands: their presets, their steps and what they give
// back; and the stop request.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include "gui/shell/DialogParts.h"
#include "gui/shell/DudazDlg.h"
#include "gui/shell/InterDlg.h"
#include "gui/shell/NoCompDlg.h"
#include "gui/shell/NoProcDlg.h"
#include "gui/shell/ProcIdDlg.h"
#include "gui/shell/latheDlg.h"
#include "gui/shell/tests/shellFixture.h"

namespace {

using shelltest::ShellCommands;

// Runs the dialog's Execute with the action answering it.
template <class D, class Run>
auto Answered(D& dialog, std::function<void(D&)> action, const QString& shot, Run run) {
  // Must live until run returns, because the dialog opens inside it. The picture is taken before
  // the action, which normally closes the dialog.
  guitest::OnModal answer([&](QWidget&) {
    if (!shot.isEmpty()) guitest::shot(dialog, shot);
    action(dialog);
  });
  return run();
}

TEST(ShellDialogs, CompileAndRunDialogs) {
  workbench::TNoCompDialog comp;
  int n = 0;
  EXPECT_TRUE(Answered<workbench::TNoCompDialog>(
      comp, [](auto& d) { d.OKButton->click(); }, "NoCompDialog", [&] { return comp.Execute(n); }));
  // The action only pressed OK, so 2 is the dialog's own preset.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(comp.windowTitle(), "Параметры компиляции");
  // The number is preset each time; a cancel gives false and keeps the caller's value.
  n = 7;
  EXPECT_FALSE(Answered<workbench::TNoCompDialog>(
      comp,
      [](auto& d) {
        EXPECT_EQ(d.ProcEdit->value(), 2);
        d.ProcEdit->setValue(5);
        d.CancelButton->click();
      },
      {}, [&] { return comp.Execute(n); }));
  EXPECT_EQ(n, 7);

  // One object serves all rows, so the checks inside the action also show that Execute resets the
  // boxes and the number left by the row before.
  workbench::TNoProcDialog run;
  struct Row {
    const char* what;
    bool parallel;
    int setNumber;  // 0: left
    bool monitor, solverOnly;
    int processes;
    const char* flag;
  };
  // The flag follows the monitor box, not the mode: the last row is parallel and still gives "N".
  // The sequential row has its number group disabled and gives 1.
  const Row rows[] = {
      {"sequential", false, 0, false, false, 1, "N"},
      {"parallel, both ticked", true, 0, true, true, 2, "Y"},
      {"boxes cleared, 1 passes in parallel", true, 1, false, false, 1, "N"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // 0 and an empty flag match no row, so Execute must have set both. solverOnly starts true,
    // which the first and last rows must turn to false.
    int processes = 0;
    QString flag;
    bool solverOnly = true;
    const bool ok = Answered<workbench::TNoProcDialog>(
        run,
        [&](auto& d) {
          EXPECT_FALSE(d.MonitorCB->isChecked());
          EXPECT_FALSE(d.SolverOnlyCB->isChecked());
          EXPECT_EQ(d.ProcGroup->isEnabled(), r.parallel);
          EXPECT_EQ(d.ProcEdit->value(), r.parallel ? 2 : 1);
          if (r.setNumber) d.ProcEdit->setValue(r.setNumber);
          d.MonitorCB->setChecked(r.monitor);
          d.SolverOnlyCB->setChecked(r.solverOnly);
          d.OKButton->click();
        },
        QString("NoProcDialog_%1").arg(r.parallel ? "parallel" : "sequential"),
        [&] { return run.Execute(r.parallel, processes, flag, solverOnly); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(processes, r.processes);
    EXPECT_EQ(flag, r.flag);
    EXPECT_EQ(solverOnly, r.solverOnly);
  }
}

// One int carries the whole answer: -1 for a sequential run, the entered number for a parallel one
// and -2 for a cancel.
TEST(ShellDialogs, ProcessDialog) {
  workbench::TProcIDDialog d;
  const auto execute = [&](std::function<void(workbench::TProcIDDialog&)> a, const QString& shot) {
    return Answered<workbench::TProcIDDialog>(d, a, shot, [&] { return d.Execute(); });
  };
  EXPECT_EQ(execute(
                [](auto& x) {
                  EXPECT_TRUE(x.SeqRB->isChecked());
                  EXPECT_FALSE(x.ProcGroup->isVisible());
                  x.OKButton->click();
                },
                "ProcIDDialog"),
            -1);
  EXPECT_EQ(execute(
                [](auto& x) {
                  // Switched to and fro to show that the number group follows the buttons both
                  // ways. isVisible is true only while the dialog itself is shown, so this is
                  // checked inside the action.
                  x.ParRB->setChecked(true);
                  EXPECT_TRUE(x.ProcGroup->isVisible());
                  x.SeqRB->setChecked(true);
                  EXPECT_FALSE(x.ProcGroup->isVisible());
                  x.ParRB->setChecked(true);
                  x.ProcEdit->setValue(7);
                  x.OKButton->click();
                },
                {}),
            7);
  EXPECT_EQ(execute([](auto& x) { x.CancelButton->click(); }, {}), -2);
}

TEST(ShellDialogs, RelativePathsAndExtensions) {
  using workbench::RelativeTo;
  EXPECT_EQ(RelativeTo("/w/case/", "/w/case/res/cav"), "res/cav");
  // One "../" for each folder of the base that the path does not share: "case" here, "w" and
  // "case" in the next line.
  EXPECT_EQ(RelativeTo("/w/case/", "/w/x.kpsc"), "../x.kpsc");
  EXPECT_EQ(RelativeTo("/w/case/", "/other/y/z.kgr"), "../../other/y/z.kgr");
  // A base without its closing delimiter gives the same kind of result.
  EXPECT_EQ(RelativeTo("/w/case", "/w/case/a b/c"), "a b/c");
  EXPECT_EQ(RelativeTo("/w/", "rel/x"), "rel/x");  // no common root: as it is
  // Only the end of the last part is cut; the ".kgr" in the folder name stays.
  EXPECT_EQ(workbench::WithoutExtension("/a.kgr/b/cav.kgr"), "/a.kgr/b/cav");
  EXPECT_EQ(workbench::WithoutExtension("/a/body.LUA"), "/a/body");
  EXPECT_EQ(workbench::WithoutExtension("/a/body"), "/a/body");
}

TEST(ShellDialogs, ArgumentDialogsAsTheirSteps) {
  // Answers the file dialogs from a queue and records each request, so no real file dialog has to
  // be operated.
  guitest::RecordingServices services;
  QTemporaryDir dir;
  const QString work = dir.path() + "/work/";
  QDir().mkpath(work);
  const QString x = dir.path() + "/x.kpsc";

  workbench::TDudazDialog dudaz(work, {});
  workbench::TBatchRun run;
  // The script above the work folder: "../"; no results prefix: "?"; binary ticked.
  services.files.answers = {{dir.path() + "/r/case.kgr"}, {}, {work + "out"}};
  EXPECT_TRUE(Answered<workbench::TDudazDialog>(
      dudaz,
      [](auto& d) {
        EXPECT_EQ(d.ScriptEdit->text(), "../x.kpsc");
        EXPECT_EQ(d.KgrEdit->text(), "?");
        EXPECT_TRUE(d.BinaryCB->isChecked());
        EXPECT_TRUE(d.OutDirEdit->text().isEmpty());
        // Three answers serve four clicks: the results file, an empty one that cancels the script
        // choice, and the folder. The fourth click finds the queue empty, which also counts as a
        // cancel.
        d.KgrButton->click();
        EXPECT_EQ(d.KgrEdit->text(), "../r/case");
        d.ScriptButton->click();  // cancelled
        EXPECT_EQ(d.ScriptEdit->text(), "?");
        d.OutDirButton->click();
        EXPECT_EQ(d.OutDirEdit->text(), "out");
        d.OutDirButton->click();  // cancelled: kept
        d.OKButton->click();
      },
      "DudazDialog", [&] { return dudaz.Execute(x, {}, run); }));
  EXPECT_EQ(run.Script, "?");
  EXPECT_EQ(run.Results, "../r/case");
  EXPECT_EQ(run.OutDir, "out");
  EXPECT_TRUE(run.Binary);
  // Cancelled choices are recorded as requests too, hence 4.
  ASSERT_EQ(services.files.requests.size(), 4u);
  EXPECT_EQ(services.files.requests[0].dir, work);
  EXPECT_EQ(services.files.requests[2].mode, gui::FileRequest::Mode::Folder);
  // Without files both fields read "?".
  EXPECT_TRUE(Answered<workbench::TDudazDialog>(
      dudaz,
      [](auto& d) {
        EXPECT_EQ(d.ScriptEdit->text(), "?");
        // The "out" of the run before is gone: Execute empties this field each time.
        EXPECT_EQ(d.OutDirEdit->text(), "");
        d.OKButton->click();
      },
      {}, [&] { return dudaz.Execute({}, {}, run); }));
  EXPECT_EQ(run.Results, "?");

  // lathe: a cancelled choice empties the field, and an empty field starts nothing.
  workbench::TAxiStlDialog lathe({});
  QString script;
  // Starts true, so the false expected below must come from Execute.
  bool inWork = true;
  services.files.answers = {{"/data/lua/body.lua"}, {}};
  EXPECT_TRUE(Answered<workbench::TAxiStlDialog>(
      lathe,
      [](auto& d) {
        EXPECT_TRUE(d.SourceDirRB->isChecked());
        d.FileButton->click();
        EXPECT_EQ(d.FileEdit->text(), "/data/lua/body.lua");
        d.OKButton->click();
      },
      "AxiStlDialog", [&] { return lathe.Execute(script, inWork); }));
  EXPECT_EQ(script, "/data/lua/body");
  EXPECT_FALSE(inWork);
  // OK is pressed, yet the result is false, because the second, empty answer has cleared the
  // field.
  EXPECT_FALSE(Answered<workbench::TAxiStlDialog>(
      lathe,
      [](auto& d) {
        d.FileButton->click();
        EXPECT_TRUE(d.FileEdit->text().isEmpty());
        d.OKButton->click();
      },
      {}, [&] { return lathe.Execute(script, inWork); }));

  // regrid: each choice relative, a cancel keeps the field, OK also with an empty field.
  workbench::TInterDialog inter(work);
  // Both start with other values, so the empty new prefix below shows that Execute writes an empty
  // field back as well.
  QString oldPrefix = "x", newPrefix = "y";
  services.files.answers = {{work + "coarse/c.kgr"}, {}};
  EXPECT_TRUE(Answered<workbench::TInterDialog>(
      inter,
      [](auto& d) {
        d.OldButton->click();
        // Takes the empty answer; "coarse/c" from the first click must survive it.
        d.OldButton->click();
        d.OKButton->click();
      },
      "InterDialog", [&] { return inter.Execute(oldPrefix, newPrefix); }));
  EXPECT_EQ(oldPrefix, "coarse/c");
  EXPECT_EQ(newPrefix, "");
}

TEST_F(ShellCommands, StopRequest) {
  OpenWindow();
  // The selected project's results are res/cav, and the request goes into their folder under a
  // fixed name.
  const QString stop = work_ + "res/stop.ccom";
  // "Нет" and a box closed without an answer send nothing.
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::NoButton}) {
    services_.messages.answers.push_back(answer);
    form_->StopButtonClick();
    EXPECT_FALSE(QFile::exists(stop));
  }
  services_.messages.answers.push_back(QMessageBox::Yes);
  form_->StopButtonClick();
  QFile f(stop);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compared as a whole, so nothing may stand before or after the two lines.
  EXPECT_EQ(f.readAll(), "$KCCOM$2.00$\n1\n");
  // One question for each of the three clicks; a request that succeeds adds no box.
  ASSERT_EQ(services_.messages.boxes.size(), 3u);
  EXPECT_EQ(services_.messages.boxes[0].text, "Послать сигнал остановки?");
  EXPECT_EQ(services_.messages.boxes[0].kind, QMessageBox::Information);
  EXPECT_EQ(services_.messages.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);

  // No results prefix: nothing, no box.
  services_.messages.boxes.clear();
  Select(1);
  form_->StopButtonClick();
  EXPECT_TRUE(services_.messages.boxes.empty());

  // A folder that cannot take the file: the box names the file and the system's reason.
  Select(0);
  // A plain file takes the folder's place, so creating a file below it fails whatever rights the
  // user has.
  ASSERT_TRUE(QDir(work_ + "res").removeRecursively());
  shelltest::WriteFile(work_ + "res", "a file, not a folder");
  services_.messages.answers.push_back(QMessageBox::Yes);
  form_->StopButtonClick();
  // The question comes first, then the failure.
  ASSERT_EQ(services_.messages.boxes.size(), 2u);
  EXPECT_TRUE(services_.messages.boxes[1].text.startsWith(work_ + "res/stop.ccom\n"));
  // Checks only that some reason follows the file name, since its wording depends on the system.
  EXPECT_GT(services_.messages.boxes[1].text.size(), (work_ + "res/stop.ccom\n").size());
}

}  // namespace
