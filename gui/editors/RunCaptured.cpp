/*
 * Runs a program to its end and returns its merged output as text lines. RunCaptured resolves the
 * program, waits in a local event loop so that the GUI stays responsive, and passes the collected
 * bytes to CapturedLines for splitting and decoding.
 */
#include "gui/editors/RunCaptured.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

#include "gui/common/kvProcess.h"
#include "gui/common/kvServices.h"
#include "os/atEncoding.h"

namespace finwizard {

QStringList CapturedLines(const QByteArray& bytes) {
  QStringList lines;
  const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(at, end - at);
    lines.append(QString::fromStdString(os::is_valid_utf8(line) ? std::string(line)
                                                                : os::cp1251_to_utf8(line)));
    // Steps over CR LF as one line end, so "a\r\n\r\nb" gives "a", "" and "b". A line end at the
    // very end adds no empty line.
    at = end + (all.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

bool RunCaptured(const QStringList& argv, const QString& folder, QStringList& output) {
  const QString dir = folder.trimmed().isEmpty() ? QString() : folder;
  const QString program = gui::ProgramToStart(argv, dir);
  if (program.isEmpty()) return false;
  QProcess p;
  p.setProgram(program);
  p.setArguments(argv.mid(1));
  p.setWorkingDirectory(dir);
  p.setProcessEnvironment(QProcessEnvironment());  // the child inherits no variables
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::MergedChannels);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  // Other errors do not end the wait here; a crash, for example, is still followed by finished.
  QObject::connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) loop.quit();
  });
  p.start();
  // A start can fail at once, before the loop runs; entering it then would wait for a signal that
  // has already passed.
  if (p.state() != QProcess::NotRunning) loop.exec();
  if (p.error() == QProcess::FailedToStart) {
    gui::ShowMessage("Процесс \n" + argv.join(' ') + "\nне запустился ! Ошибка= 8");
    return false;
  }
  output = CapturedLines(p.readAll());
  return true;
}

}  // namespace finwizard
