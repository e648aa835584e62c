#include "gui/common/kvProcess.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <cerrno>

#include "gui/common/kvConfig.h"
#include "gui/common/kvServices.h"

namespace gui {

namespace {

// The error code of a program file as exec would give it: 0 for an executable file.
int ProgramError(const QFileInfo& f) {
  if (!f.exists()) return ENOENT;
  if (f.isDir() || !f.isExecutable()) return EACCES;
  return 0;
}

// The program file to start, resolved as exec resolves it: a path holding "/" from the
// child's folder, a bare name through PATH. The error code when there is none to start.
QString ResolveProgram(const QString& program, const QString& folder, int& error) {
  if (program.isEmpty()) {
    error = ENOENT;
    return {};
  }
  if (program.contains('/')) {
    const QFileInfo f(folder.isEmpty() ? program : QDir(folder).filePath(program));
    error = ProgramError(f);
    return f.absoluteFilePath();
  }
  error = ENOENT;
  const QString path = qEnvironmentVariable("PATH", "/usr/local/bin:/usr/bin:/bin");
  for (const QString& dir : path.split(':')) {
    const QFileInfo f(QDir(dir.isEmpty() ? "." : dir).filePath(program));
    const int e = ProgramError(f);
    if (e == 0) {
      error = 0;
      return f.absoluteFilePath();
    }
    if (f.exists()) error = e;  // found, but cannot be run: EACCES unless a later one can
  }
  return {};
}

int StartFailed(const QStringList& argv, int error) {
  ShowMessage("Процесс \n" + argv.join(' ') +
              "\nне запустился ! Ошибка= " + QString::number(error));
  return -666;
}

}  // namespace

QString NativeProgramPath(const QString& program) {
  QStringList parts = QString(program).replace('\\', '/').split('/');
  for (qsizetype i = 0; i + 1 < parts.size(); ++i)
    for (const char* folder : {"bin", "script"})
      if (parts[i].compare(folder, Qt::CaseInsensitive) == 0) parts[i] = folder;
  QString& name = parts.last();
  if (name.endsWith(".exe", Qt::CaseInsensitive)) {
    name.chop(4);
  } else if (name.endsWith(".bat", Qt::CaseInsensitive)) {
    name.chop(4);
    name += ".sh";
  }
  return parts.join('/');
}

QString ProgramToStart(const QStringList& argv, const QString& folder) {
  int error = ENOENT;
  QString program;
  if (argv.isEmpty())
    error = ENOENT;
  else if (!folder.isEmpty() && !QFileInfo(folder).isDir())
    error = QFileInfo::exists(folder) ? ENOTDIR : ENOENT;
  else
    program = ResolveProgram(NativeProgramPath(argv.first()), folder, error);
  if (error == 0) return program;
  StartFailed(argv, error);
  return {};
}

namespace {

// Starts argv as RunProcess does; window: the window disabled while it runs (nullptr: the call
// blocks without processing events).
int RunProcessIn(const QStringList& argv, const QString& folder, bool wait, QWidget* window) {
  const QString program = ProgramToStart(argv, folder);
  if (program.isEmpty()) return -666;

  QProcess p;
  p.setProgram(program);
  p.setArguments(argv.mid(1));
  p.setWorkingDirectory(folder);
  if (!wait) {
    // A start that exec refuses after all (a script without "#!") is an exec format error.
    return p.startDetached() ? 0 : StartFailed(argv, ENOEXEC);
  }
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start();
  if (!p.waitForStarted(-1)) return StartFailed(argv, ENOEXEC);
  if (window) {
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    const bool enabled = window->isEnabled();
    window->setEnabled(false);
    if (p.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
    window->setEnabled(enabled);
  }
  p.waitForFinished(-1);
  // A process ended by a signal: the code a shell gives it.
  return p.exitStatus() == QProcess::CrashExit ? 128 + p.exitCode() : p.exitCode();
}

}  // namespace

int RunProcess(const QStringList& argv, const QString& folder, bool wait) {
  return RunProcessIn(argv, folder, wait, nullptr);
}

int RunProcessWaiting(const QStringList& argv, const QString& folder, QWidget& window) {
  return RunProcessIn(argv, folder, true, &window);
}

void ListProcesses(QStringList& list) {
  const QDir proc("/proc");
  for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (pid.isEmpty() || !pid[0].isDigit()) continue;
    QString exe = QFile::symLinkTarget(proc.filePath(pid + "/exe"));
    if (exe.endsWith(" (deleted)")) exe.chop(10);
    if (exe.isEmpty()) {
      QFile cmdline(proc.filePath(pid + "/cmdline"));
      if (!cmdline.open(QIODevice::ReadOnly)) continue;
      exe = QString::fromLocal8Bit(cmdline.readAll().split('\0').first());
    }
    if (!exe.isEmpty()) list.append(exe.mid(exe.lastIndexOf('/') + 1));
  }
}

bool IsProcessRunning(const QString& name, bool fileNameOnly) {
  // The file-name part after the last "\\", "/" or ":", as the Windows rules take it.
  QString wanted = fileNameOnly ? GetFileName(name, false) : name;
  if (wanted.endsWith(".exe", Qt::CaseInsensitive)) wanted.chop(4);
  QStringList running;
  ListProcesses(running);
  for (const QString& p : running)
    if (p.compare(wanted, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace gui
