/*
 * Gives each test a temporary install tree and session, and reads back which programs the window
 * under test started. SetUp copies one recorder program under the name of each command and script,
 * points the environment at the tree and the log, and writes the session; OpenWindow then shows
 * the main window on it. Tests read the log through Records or NewRecords, which also collect the
 * pids that EndRecorders later signals. That set of pids is shared by the whole process, so it is
 * emptied at the end of each test.
 */
#include "gui/shell/tests/shellFixture.h"

#include <signal.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <set>

namespace shelltest {

void WriteFile(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(name).path());
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
  f.write(bytes);
}

namespace {

void CopyRecorder(const QString& to) {
  QDir().mkpath(QFileInfo(to).path());
  // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
  QFile::remove(to);
  ASSERT_TRUE(QFile::copy(KV_KVRECORD, to)) << to.toStdString();
}

// A set, because repeated reads of the log meet the same pids again.
std::set<int> started_pids;

}  // namespace

void ShellCommands::SetUp() {
  env_.set("HOME", home_.path());
  env_.set("KVOROS", std::nullopt);
  bin_ = tree_.path() + "/bin/";
  script_ = tree_.path() + "/script/";
  for (const char* p : {"ed", "casewright", "fieldscope", "paraview", "crosscheck", "tableview",
                        "contourpad", "finwizard", "postbatch", "runwatch"})
    CopyRecorder(bin_ + p);
  for (const char* s : {"hydrocoreRun.sh", "hydrocoreOnlyRun.sh", "latheZZ.sh", "regridZZ.sh"})
    CopyRecorder(script_ + s);
  WriteConfig();
  env_.set("KVOR7QT", tree_.path() + "/");
  log_ = root_.path() + "/kvrecord.log";
  env_.set("KVRECORD_LOG", log_);
  env_.set("KVRECORD_WAITMS", std::nullopt);
  work_ = root_.path() + "/my case/";
  WriteFile(work_ + "cav.kses", "[MAIN]\nWorkDir=\n[Каверна]\nsub/cav.k#OK#Полость\nbare.k#\n");
  WriteFile(work_ + "sub/cav.k", "[Main]\n  PrefixResFiles = \"res/cav\" ! the results\n");
  WriteFile(work_ + "bare.k", "[Main]\nTitle = none\n");
  QDir().mkpath(work_ + "res");
}

void ShellCommands::TearDown() {
  EndRecorders();
  form_.reset();
  // The current folder belongs to the process, so it is put back for the next test.
  QDir::setCurrent(cwd_);
}

void ShellCommands::WriteConfig(const QByteArray& extra) {
  const QByteArray b = (bin_).toUtf8();
  WriteFile(tree_.path() + "/etc/kvor.kcfg",
            "rFComp := " + b + "casebuild\nsEdit := " + b + "ed -x\nsPreKvor := " + b +
                "casewright\nsPostKvor := " + b + "fieldscope\nsParaView := " + b +
                "paraview\nsVERIFY := " + b + "crosscheck\nsContourpad := " + b +
                "contourpad\nsFINMESH := " + b + "finwizard\nrDUDAZ := " + b + "postbatch\n" +
                extra);
}

void ShellCommands::OpenWindow() {
  form_ = std::make_unique<workbench::TMainForm>();
  form_->show();
  ASSERT_FALSE(form_->ConfigFailed());
  ASSERT_TRUE(form_->OpenSession(work_ + "cav.kses"));
  form_->GroupListClick(form_->ListGroup->item(0));
  ASSERT_EQ(form_->ProjectList->topLevelItemCount(), 2);
  Select(0);
}

void ShellCommands::Select(int row) {
  form_->ProjectList->clearSelection();
  form_->ProjectList->topLevelItem(row)->setSelected(true);
}

// Reads the log at least once, so n = 0 returns at once with what is there. After 10 s the result
// may hold fewer than n records.
std::vector<Started> ShellCommands::Records(std::size_t n) {
  QElapsedTimer t;
  t.start();
  std::vector<kvtest::KvRecord> r = kvtest::readKvRecords(log_.toStdString());
  while (r.size() < n && t.elapsed() < 10000) {
    // qWait keeps the event loop running, so the window goes on working between two reads.
    QTest::qWait(10);
    r = kvtest::readKvRecords(log_.toStdString());
  }
  std::vector<Started> out;
  for (const kvtest::KvRecord& k : r) {
    Started s;
    for (const std::string& a : k.argv) s.argv.append(QString::fromStdString(a));
    if (!s.argv.isEmpty()) s.argv[0] = QFileInfo(s.argv[0]).fileName();
    s.cwd = QString::fromStdString(k.cwd) + "/";
    s.pid = k.pid;
    s.time = k.time;
    started_pids.insert(k.pid);
    out.push_back(s);
  }
  return out;
}

std::vector<Started> ShellCommands::NewRecords(std::size_t from, std::size_t n) {
  std::vector<Started> r = Records(from + n);
  // The start is capped at the size: after a timeout with 2 records, from = 3 gives an empty
  // result instead of an iterator past the end.
  return {r.begin() + static_cast<std::ptrdiff_t>(std::min(from, r.size())), r.end()};
}

void ShellCommands::EndRecorders() {
  // Reads the log once more without waiting, to learn the pids of records the test did not ask
  // for.
  Records(0);
  // Only a recorder of this test's tree: a pid whose process has ended may be another's now.
  for (int pid : started_pids) {
    // For a process that is gone the link cannot be read; the target is then empty and fails the
    // prefix test.
    const QString exe = QFile::symLinkTarget(QString("/proc/%1/exe").arg(pid));
    if (exe.startsWith(tree_.path() + "/")) ::kill(pid, SIGTERM);
  }
  started_pids.clear();
}

}  // namespace shelltest
