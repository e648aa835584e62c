// runwatch with the real solver: the example cavity compiled by casebuild and run by hydrocore
// against the window; the window's stop items ending a longer run; the program runwatch itself on
// the monitor's port; the shell's run window on the files the run left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/runctl.h"
#include "ftools/tests/kvspawn.h"
#include "gui/common/MenuButton.h"
#include "gui/common/SweepDlg.h"
#include "gui/common/aPNGDlg.h"
#include "gui/common/testing/kvGuiTest.h"
#include "gui/monitor/Main.h"

namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::pair<int, int>>;
using Lines = std::vector<std::string>;

const std::string kBin = KV_BIN;

// The example cavity on 12 x 12 CVs with the sweep limit, the tolerance -1 (no sweep meets it)
// and more [Control] lines, compiled by casebuild in a folder of its own.
class Cavity {
 public:
  Cavity(int maxSweep, const std::string& control) {
    std::string k;
    for (const std::string& l :
         kvtest::readlines(fs::path(KV_TESTDATA) / ".." / "examples" / "cavity" / "cavity.k")) {
      if (l.starts_with("N = ")) {
        k += "N = 12\n";
      } else if (l.starts_with("MaxSweep = ")) {
        k += "MaxSweep = " + std::to_string(maxSweep) + "\n";
      } else if (l.starts_with("Eps =")) {
        k += "Eps = -1\n";
      } else {
        k += l + "\n";
        if (l == "[Control]") k += control;
      }
    }
    std::ofstream(path("cavity.k")) << k;
    status = kvtest::spawnWait({kBin + "/casebuild", "cavity.k", "-nologo", "-nogenf90"},
                               Env(KV_STAGE), dir(), path("casebuild.out"));
  }
  fs::path dir() const { return fs::path(dir_.path().toStdString()); }
  std::string path(const std::string& name) const { return (dir() / name).string(); }
  // The environment of the suite's programs: this one's, with the install folder given.
  static std::vector<std::string> Env(const std::string& install) {
    std::vector<std::string> env = kvtest::environWithout({"KVOR7QT", "KVOROS"});
    env.push_back("KVOR7QT=" + install + "/");
    return env;
  }
  pid_t startHydrocore(const std::vector<std::string>& options,
                       const std::string& install = KV_STAGE) const {
    std::vector<std::string> argv = {kBin + "/hydrocore", "cavity.kid"};
    argv.insert(argv.end(), options.begin(), options.end());
    return kvtest::spawnStart(argv, Env(install), dir(), path("hydrocore.out"));
  }
  int status = -1;  // casebuild's

 private:
  QTemporaryDir dir_;
};

// Whether a process listens on the loopback address at the port (the kernel's table).
bool Listening(int port) {
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::ifstream tcp("/proc/net/tcp");
  for (std::string line; std::getline(tcp, line);) {
    std::istringstream in(line);
    std::string slot, address, remote, state;
    in >> slot >> address >> remote >> state;
    if (address == local && state == "0A") return true;
  }
  return false;
}

// The process's exit status once it has ended (-1 while it runs or when a signal ended it).
struct Child {
  pid_t pid;
  int status = -2;
  bool ended() {
    if (status != -2) return true;
    int s = 0;
    if (::waitpid(pid, &s, WNOHANG) != pid) return false;
    status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return true;
  }
};

bool Contains(const Lines& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

class RealRun : public testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home_.path());
    env_.set("KVOROS", std::nullopt);
    form_ = std::make_unique<runwatch::TMainForm>();
    form_->ServerPort = 0;
    QObject::connect(form_.get(), &runwatch::TMainForm::StateEvent, [this](int code, int value) {
      events_.push_back({code, value});
    });
    form_->show();
    form_->NStartClick();
    ASSERT_NE(form_->FServer, nullptr);
  }
  std::string PortOption() const {
    return "-dlgport:" + std::to_string(form_->FServer->ListenPort());
  }
  // Waits for the run's end in the window and in the process.
  void Finish(Child& run) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run.ended() && !events_.empty() && events_.back().first == 102; }, 120000));
  }
  void ShowPage(QWidget* page) {
    form_->PageControl->setCurrentWidget(page);
    for (gui::TGraphImage* image : page->findChildren<gui::TGraphImage*>())
      EXPECT_TRUE(QTest::qWaitFor([&] { return image->Picture().size() == image->size(); }, 2000));
  }

  guitest::RecordingServices services_;
  QTemporaryDir home_;
  guitest::EnvGuard env_;
  std::unique_ptr<runwatch::TMainForm> form_;
  Events events_;
};

// The value as the sweep file writes it (E13.6: six digits, half a unit of the last) against
// the one sent.
::testing::AssertionResult SameValue(float sent, float written) {
  if (std::fabs(sent - written) <= 5.0001e-6 * std::fabs(written) + 1e-37)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << sent << " vs " << written;
}

void ExpectSameRows(const std::vector<std::vector<float>>& sent,
                    const std::vector<std::vector<float>>& written, const char* what) {
  ASSERT_EQ(sent.size(), written.size()) << what;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(sent[i].size(), written[i].size()) << what << i;
    for (std::size_t j = 0; j < sent[i].size(); ++j)
      EXPECT_TRUE(SameValue(sent[i][j], written[i][j])) << what << " " << i << "," << j;
  }
}

// NoDialogSweep 10, MaxSweep 25: reports after sweeps 1, 10, 20 and 25, each shown as it comes;
// the record is what hydrocore wrote into .cinf and .cswp. Then the shell's run window on those
// files.
TEST_F(RealRun, CavityReportsToTheWindow) {
  Cavity k(25, "NoDialogSweep = 10\n");
  ASSERT_EQ(k.status, 2);
  Child run{k.startHydrocore({"-dlg:5", PortOption()})};
  Finish(run);
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(Contains(kvtest::readlines(k.path("hydrocore.out")), "IDKC"));
  EXPECT_EQ(events_,
            (Events{{100, 0}, {261, 0}, {262, 0}, {262, 0}, {262, 0}, {262, 0}, {102, 0}}));
  EXPECT_EQ(services_.messages.texts(), QStringList{"Солвер закончил работу!\nКод возврата=0"});

  cf::RunInfo files;
  cf::RunReadError error;
  ASSERT_TRUE(cf::readRunInfo(k.path("cavity.cinf"), k.path("cavity.cswp"), files, error))
      << error.Text;
  const gui::TSolverRun& live = form_->SolverRun;
  EXPECT_EQ(form_->CasePath.toStdString(), k.path("cavity"));
  EXPECT_EQ(live.Title, files.Title);
  EXPECT_EQ(live.Title, "Lid-driven cavity");
  EXPECT_EQ(live.ResidualTitle, files.ResidualTitle);
  EXPECT_EQ(live.MonitorTitle, files.MonitorTitle);
  EXPECT_EQ(live.RunMode, files.RunMode);
  EXPECT_EQ(live.Capacity, files.Capacity);
  EXPECT_EQ(live.VarNames, files.VarNames);
  EXPECT_EQ(live.BalanceNames, files.BalanceNames);
  EXPECT_EQ(live.VarNames, (Lines{"PF", "UGX", "UGY", ""}));
  EXPECT_EQ(live.PointCount, 4);
  EXPECT_EQ(live.XValues, files.XValues);
  EXPECT_EQ(live.XValues, (std::vector<float>{0, 1, 10, 20, 25}));
  EXPECT_EQ(live.MonX, files.MonX);
  ExpectSameRows(live.Residuals, files.Residuals, "residuals");
  ExpectSameRows(live.MonitorValues, files.MonitorValues, "monitor values");
  ExpectSameRows(live.Balances, files.Balances, "balances");
  EXPECT_EQ(form_->SweepEdit1->text(), "25");
  EXPECT_EQ(form_->SweepProgressBar->value(), 25);

  for (QWidget* page :
       {form_->TabMsg, form_->ResTabSheet, form_->MonTabSheet, form_->TotTabSheet}) {
    ShowPage(page);
    guitest::shot(*form_, "cavity_" + page->objectName());
  }
  // The plot's background is white, the first residual series (PF) red.
  const QImage& res = form_->ResImage->Picture();
  guitest::expectColour(res, 3, 3, Qt::white);
  guitest::expectColour(res, res.width() - 3, res.height() / 2, Qt::white);
  EXPECT_GT(guitest::countColour(res, res.rect(), QColor(255, 0, 0)), 100);
  EXPECT_GT(guitest::countColour(res, res.rect(), QColor(0, 0, 255)), 100);

  // The shell's window of the same run.
  gui::TGraphSettings graph;
  gui::SetDefaultGraphColors(graph);
  graph.GraphLineWidth = 2;
  gui::TSweepDialog sweeps(graph);
  const QString png = home_.path() + "/residuals.png";
  services_.files.answers = {{png}};
  guitest::OnModal window([&](QWidget& w) {
    EXPECT_EQ(&w, &sweeps);
    EXPECT_EQ(w.windowTitle(), "Итерционный процесс: Lid-driven cavity");
    EXPECT_EQ(sweeps.PageControl->count(), 3);
    EXPECT_EQ(sweeps.PageControl->tabText(1), "Мониторинг");
    EXPECT_EQ(sweeps.ResGrid->CellText(0, 2), "UGX");
    EXPECT_EQ(sweeps.CoordEdit->text(), "(0.05,0.05,0)");
    EXPECT_EQ(sweeps.SolverRun.XMax, 25);
    guitest::OnModal saving([&](QWidget& d) {
      auto& dialog = dynamic_cast<gui::TAPNGDialog&>(d);
      dialog.IsoCB->setChecked(false);
      for (const auto& [edit, text] :
           {std::pair{dialog.WidthPEdit, "800"}, {dialog.HeightPEdit, "600"}}) {
        edit->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
      }
      dialog.FileButton->click();
      dialog.OKBtn->click();
    });
    sweeps.SaveButton->click();
    guitest::shot(w, "sweep_dialog");
    sweeps.ExitButton->click();
  });
  sweeps.ShowRun(QString::fromStdString(k.path("cavity")), QFont("Tahoma", 9));
  EXPECT_TRUE(window.ran());
  const QImage saved(png);
  EXPECT_EQ(saved.size(), QSize(800, 600));
  EXPECT_GT(guitest::countColour(saved, saved.rect(), QColor(255, 0, 0)), 100);
}

// A stop item during a longer run ends hydrocore: 1 after a final save of the results, 2 at once
// (test catalogue: C61 and C62).
TEST_F(RealRun, StopItemsEndTheRun) {
  for (const int tag : {1, 2}) {
    Cavity k(20000, "NoDialogSweep = 1\nTimeOutSweep = 0\n");
    ASSERT_EQ(k.status, 2);
    events_.clear();
    Child run{k.startHydrocore({"-dlg:5", PortOption()}, KV_TESTSTAGE)};
    ASSERT_TRUE(QTest::qWaitFor([&] { return events_.size() >= 5 || run.ended(); }, 60000));
    ASSERT_TRUE(form_->StopSolverButton->isEnabled());
    (tag == 1 ? form_->StopSaveItem : form_->StopNoSaveItem)->trigger();
    Finish(run);
    EXPECT_EQ(run.status, 0) << tag;
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back(), (std::pair{102, 0}));
    EXPECT_LT(form_->SolverRun.PointCount, 20000);
    const Lines lst = kvtest::readlines(k.path("cavity.lst"));
    EXPECT_EQ(Contains(lst, "Solver :-) C61"), tag == 1) << tag;
    EXPECT_EQ(Contains(lst, "Solver :-) C62"), tag == 2) << tag;
  }
}

// The program: "-START" listens on 127.0.0.1:4004, and a run on the default port is served;
// without it nothing listens.
TEST(RunwatchProgram, StartListensOnTheMonitorPort) {
  Cavity k(25, "NoDialogSweep = 10\n");
  ASSERT_EQ(k.status, 2);
  QTemporaryDir home;
  std::vector<std::string> env = kvtest::environWithout({"HOME", "QT_QPA_PLATFORM"});
  env.push_back("HOME=" + home.path().toStdString());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  const auto start = [&](std::vector<std::string> argv) {
    return Child{kvtest::spawnStart(argv, env, home.path().toStdString(),
                                    home.path().toStdString() + "/runwatch.out")};
  };
  ASSERT_FALSE(Listening(cf::kMonitorPort));
  Child watch = start({kBin + "/runwatch", "-START"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Listening(cf::kMonitorPort) || watch.ended(); }, 20000));
  ASSERT_TRUE(Listening(cf::kMonitorPort));
  Child run{k.startHydrocore({"-dlg:5"})};
  EXPECT_EQ(kvtest::spawnFinish(run.pid), 0);
  EXPECT_FALSE(Contains(kvtest::readlines(k.path("hydrocore.out")), "IDKC"));
  ::kill(watch.pid, SIGTERM);
  kvtest::spawnFinish(watch.pid, std::chrono::seconds(20));

  Child idle = start({kBin + "/runwatch"});
  QTest::qWait(1500);
  EXPECT_FALSE(idle.ended());
  EXPECT_FALSE(Listening(cf::kMonitorPort));
  ::kill(idle.pid, SIGTERM);
  kvtest::spawnFinish(idle.pid, std::chrono::seconds(20));
}

}  // namespace
