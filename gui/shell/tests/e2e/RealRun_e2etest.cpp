// workbench with the real programs under Xvfb: the example cavity compiled and run from the
// window by the install tree's scripts, casebuild, hydrocore on two processes under mpirun and
// runwatch started for the monitored run; compile only; a long run ended by the stop button;
// the run's listing and history in the shell's windows.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <string>

#include "casefile/runctl.h"
#include "gui/common/SweepDlg.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/shell/LookDlg.h"
#include "gui/shell/Main.h"
#include "gui/shell/NoProcDlg.h"

namespace {

// The pids of the running processes of the install tree's runwatch.
QSet<int> Runwatches() {
  const QString exe = QFileInfo(QString(KV_STAGE) + "/bin/runwatch").canonicalFilePath();
  QSet<int> pids;
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const int p = pid.toInt(&number);
    if (number && QFile::symLinkTarget("/proc/" + pid + "/exe") == exe) pids.insert(p);
  }
  return pids;
}

QByteArray Bytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WorkbenchRun : public testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
    env_.set("KVOR7QT", QString(KV_STAGE) + "/");
    before_ = Runwatches();
    ASSERT_TRUE(before_.isEmpty()) << "a runwatch runs already";
    work_ = root_.path() + "/cavity run/";
    QDir().mkpath(work_);
    WriteCase(25, 10);
    QFile s(work_ + "cavity.kses");
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("[MAIN]\nWorkDir=\n[Каверна]\ncavity.k#OK#Каверна 12 x 12\n");
    s.close();
    form_ = std::make_unique<workbench::TMainForm>();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    ASSERT_TRUE(form_->OpenSession(work_ + "cavity.kses"));
    form_->GroupListClick(form_->ListGroup->item(0));
    form_->ProjectList->topLevelItem(0)->setSelected(true);
  }
  void TearDown() override {
    // A run still going when the test failed is stopped without saving before its folder goes.
    if (QFileInfo::exists(work_ + "cavity.cinf") && !QFileInfo::exists(work_ + "cavity.cend")) {
      std::string error;
      cf::writeStopCommand(work_.toStdString(), 2, error);
      WaitForEnd(30);
    }
    // The runwatch the test caused, by the pids that were not there before.
    for (const int pid : Runwatches() - before_) ::kill(pid, SIGTERM);
    form_.reset();
  }
  // The example cavity on 12 x 12 CVs, the tolerance -1 (no sweep meets it).
  void WriteCase(int maxSweep, int dialogSweep) {
    QStringList lines;
    ASSERT_TRUE(gui::ReadTextLines(QString(KV_TESTDATA) + "/../examples/cavity/cavity.k", lines));
    QByteArray k;
    for (const QString& l : lines) {
      if (l.startsWith("N = "))
        k += "N = 12\n";
      else if (l.startsWith("MaxSweep = "))
        k += "MaxSweep = " + QByteArray::number(maxSweep) + "\n";
      else if (l.startsWith("Eps ="))
        k += "Eps = -1\n";
      else
        k += l.toUtf8() + "\n";
      if (l == "[Control]") k += "NoDialogSweep = " + QByteArray::number(dialogSweep) + "\n";
    }
    QFile f(work_ + "cavity.k");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(k);
  }
  // A run from the run dialog: parallel or not, monitored or not, solver only or not.
  void Run(bool parallel, bool monitor, const QString& shot = {}) {
    guitest::OnModal answer([&](QWidget& w) {
      auto* d = qobject_cast<workbench::TNoProcDialog*>(&w);
      ASSERT_NE(d, nullptr);
      d->MonitorCB->setChecked(monitor);
      if (!shot.isEmpty()) guitest::shot(*d, shot);
      d->OKButton->click();
    });
    form_->pmnuSEQClick(parallel ? 2 : 1);
  }
  // The end record's code once it is written (-1: none within the time).
  int WaitForEnd(int seconds) {
    const QString cend = work_ + "cavity.cend";
    if (!QTest::qWaitFor([&] { return Bytes(cend).count('\n') >= 2; }, seconds * 1000)) return -1;
    return Bytes(cend).split('\n')[1].trimmed().toInt();
  }
  int SweepRecords() {
    cf::RunInfo run;
    cf::RunReadError error;
    cf::readRunInfo((work_ + "cavity.cinf").toStdString(), (work_ + "cavity.cswp").toStdString(),
                    run, error);
    return run.PointCount;
  }
  void Shot(const QString& name) { guitest::shot(*form_, name); }

  guitest::RecordingServices services_;
  guitest::EnvGuard env_;
  QTemporaryDir home_, root_;
  QString work_;
  QSet<int> before_;
  std::unique_ptr<workbench::TMainForm> form_;
};

TEST_F(WorkbenchRun, MonitoredParallelRunCompileOnlyAndStop) {
  // A monitored run on two processes: runwatch is started, the run ends with 0.
  Run(true, true, "NoProcDialog_monitored");
  ASSERT_EQ(WaitForEnd(120), 0) << Bytes(work_ + "cavity.run.log").toStdString();
  EXPECT_EQ(Runwatches().size(), 1);
  EXPECT_EQ(SweepRecords(), 4);  // sweeps 1, 10, 20 and 25
  for (const char* f : {"cavity.kclst", "cavity.lst", "cavity.kid", "cavity.run.log"})
    EXPECT_TRUE(QFileInfo::exists(work_ + f)) << f;
  const QByteArray log = Bytes(work_ + "cavity.run.log");
  EXPECT_FALSE(log.contains("IDKC")) << log.toStdString();  // the monitor link was accepted
  EXPECT_TRUE(log.contains("Solver :-)")) << log.toStdString();
  QTest::qWait(500);
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  screen.save(guitest::artefactDir() + "/screen_with_runwatch.png");
  Shot("MainForm_after_run");

  // A second monitored run keeps the one runwatch.
  QFile::remove(work_ + "cavity.cend");
  Run(true, true);
  ASSERT_EQ(WaitForEnd(120), 0);
  EXPECT_EQ(Runwatches().size(), 1);

  // The listing and the history of the run in the shell's windows.
  {
    guitest::OnModal answer([&](QWidget& w) {
      auto* look = qobject_cast<workbench::TLookDialog*>(&w);
      ASSERT_NE(look, nullptr);
      EXPECT_EQ(look->windowTitle(), "Просмотр :" + work_ + "cavity.lst");
      EXPECT_TRUE(look->Memo->text().contains("Solver :-)"));
      guitest::shot(w, "LookDialog_cavity_lst");
      look->accept();
    });
    form_->pmnuCompLSTClick(3);
  }
  {
    guitest::OnModal answer([&](QWidget& w) {
      auto* sweep = qobject_cast<gui::TSweepDialog*>(&w);
      ASSERT_NE(sweep, nullptr);
      guitest::shot(w, "SweepDialog_cavity");
      sweep->accept();
    });
    form_->pmnuCompLSTClick(5);
  }
  EXPECT_TRUE(services_.messages.boxes.empty())
      << services_.messages.texts().join('|').toStdString();

  // Compile only: the compiled case, and no run.
  for (const char* f : {"cavity.kid", "cavity.cinf", "cavity.cend", "cavity.kclst"})
    QFile::remove(work_ + f);
  form_->CompButtonClick(0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return QFileInfo::exists(work_ + "cavity.kid") && QFileInfo::exists(work_ + "cavity.kclst");
      },
      60000));
  QTest::qWait(1000);
  EXPECT_FALSE(QFileInfo::exists(work_ + "cavity.cinf"));

  // A run of 100000 sweeps, ended by the stop button after its first report.
  WriteCase(100000, 1000);
  QFile::remove(work_ + "cavity.cswp");
  Run(false, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return SweepRecords() >= 1; }, 60000));
  const QDateTime stopped = QDateTime::currentDateTime();
  services_.messages.answers.push_back(QMessageBox::Yes);
  form_->StopButtonClick();
  ASSERT_EQ(WaitForEnd(60), 0);
  EXPECT_LT(SweepRecords(), 100);  // far from the limit
  bool newer = false;
  for (const QFileInfo& f : QDir(work_).entryInfoList({"cavity*.krs", "cavity*.kcp"}, QDir::Files))
    newer = newer || f.lastModified() > stopped;
  EXPECT_TRUE(newer) << "no results file written after the stop";
  Shot("MainForm_after_stop");
}

}  // namespace
