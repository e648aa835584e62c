/*
 * Checks how programs are started, named and looked up, using real child processes: small shell
 * scripts written to a temporary folder and a renamed copy of sleep. The children leave their
 * evidence in exit codes or in a text file, which is read straight after a waited run and polled
 * for after a detached one. Where a start may raise a message box, RecordingServices is set up
 * first so that the box is recorded and can be counted.
 */
#include "gui/common/kvProcess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "gui/common/testing/kvGuiTest.h"

namespace {

// A file that does not exist yet reads as an empty text, which lets Await poll before the child
// has created it.
QString TextOf(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}

// Makes the parent folders too, so a path may name a folder that is not there yet. The file is
// closed before it is run, so the whole text is on disk when the shell reads it. Pass executable =
// false for a script that must fail to start.
QString Script(const QString& path, const QByteArray& body, bool executable = true) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("#!/bin/sh\n" + body);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  return path;
}

// Waits until the file has the text a detached child writes (at most 10 s).
QString Await(const QString& path) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000 && !TextOf(path).endsWith('\n')) QTest::qWait(10);
  // After the time limit this is whatever has been written so far, so the caller's comparison
  // fails and shows it.
  return TextOf(path);
}

TEST(RunProcess, ExitCodesAndStarts) {
  guitest::RecordingServices services;
  EXPECT_EQ(gui::RunProcess({"true"}, "", false), 0);
  EXPECT_EQ(gui::RunProcess({"sh", "-c", "exit 7"}, "", true), 7);
  EXPECT_EQ(gui::RunProcess({"false"}, "", true), 1);
  // Without wait 0, whatever the child does later.
  EXPECT_EQ(gui::RunProcess({"sh", "-c", "exit 5"}, "", false), 0);
  // A waited child reads an empty input, not the GUI's.
  EXPECT_EQ(gui::RunProcess({"sh", "-c", "read line; exit 3"}, "", true), 3);
  // A child ended by a signal: 128 + the signal, as a shell reports it.
  EXPECT_EQ(gui::RunProcess({"sh", "-c", "kill -KILL $$"}, "", true), 137);
  // A child that starts and then ends with a non-zero code is no failed start, so no box is raised
  // for any of the runs above.
  EXPECT_TRUE(services.messages.boxes.empty());
}

TEST(RunProcess, FailedStartsAreReported) {
  QTemporaryDir dir;
  const QString plain = Script(dir.filePath("plain.sh"), "exit 0\n", false);
  const QString missing = dir.filePath("no-such-program");
  // The error is the errno of the failed start: 2 (ENOENT) for a missing program or folder, 13
  // (EACCES) for a file without the execute right or for a folder.
  struct Case {
    QStringList argv;
    QString folder;
    int error;
  };
  const std::vector<Case> cases = {
      {{missing, "-x"}, "", 2},
      {{"kv-no-such-program-on-path"}, "", 2},
      {{"true"}, dir.filePath("no-such-folder"), 2},
      {{plain}, "", 13},
      {{dir.path()}, "", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.join(' ').toStdString());
    // Made anew for each case, so the two boxes counted below, one per value of wait, belong to
    // this case alone.
    guitest::RecordingServices services;
    for (bool wait : {false, true}) EXPECT_EQ(gui::RunProcess(c.argv, c.folder, wait), -666);
    ASSERT_EQ(services.messages.boxes.size(), 2u);
    const gui::MessageBoxRequest& box = services.messages.boxes[0];
    EXPECT_EQ(box.text, "Процесс \n" + c.argv.join(' ') +
                            "\nне запустился ! Ошибка= " + QString::number(c.error));
    EXPECT_EQ(box.kind, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
  }
}

// The arguments arrive as they were given, in the folder given, from a program path with a
// blank; a relative program path is taken from the child's folder.
TEST(RunProcess, ArgumentsFolderAndBlanks) {
  QTemporaryDir dir;
  const QString program = Script(dir.filePath("dir with blank/show args.sh"),
                                 "pwd > args.txt\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" "
                                 ">> args.txt; done\necho end >> args.txt\n");
  const QString work = dir.filePath("work");
  QDir().mkpath(work);
  // Long, and ending in a letter that takes two bytes in UTF-8, so both a cut argument and a wrong
  // encoding would show.
  const QString longArg = QString(600, 'x') + "ё";
  // The last argument is empty and must still arrive, as the line "[]" in the file.
  ASSERT_EQ(gui::RunProcess({program, "a b", longArg, ""}, work, true), 0);
  // The canonical path, because pwd may print the folder with its symbolic links resolved.
  EXPECT_EQ(TextOf(work + "/args.txt"),
            QFileInfo(work).canonicalFilePath() + "\n[a b]\n[" + longArg + "]\n[]\nend\n");

  // Detached: the same, once the child has written it.
  QFile::remove(work + "/args.txt");
  // The program path is relative to work, whose parent holds the script's folder. The file of the
  // first run has been removed, so Await cannot take the old text for the new one.
  ASSERT_EQ(gui::RunProcess({"../dir with blank/show args.sh", "c"}, work, false), 0);
  EXPECT_EQ(Await(work + "/args.txt"), QFileInfo(work).canonicalFilePath() + "\n[c]\nend\n");
}

TEST(NativeProgramPath, ConfiguredCommands) {
  // Backslashes become slashes, .exe is dropped and .bat becomes .sh, whatever their case. The
  // folders Bin and Script go to lower case while the other parts keep theirs, as in
  // C:/Kvor7QT/bin/CaseWright. A bare name without a folder or suffix stays as it is.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"script\\x.bat", "script/x.sh"},
      {"bin\\x.exe", "bin/x"},
      {"BIN\\x.exe", "bin/x"},
      {"C:\\Kvor7QT\\Bin\\CaseWright.EXE", "C:/Kvor7QT/bin/CaseWright"},
      {"/opt/kv/Script/Run.BAT", "/opt/kv/script/Run.sh"},
      {"/opt/kv/bin/fieldscope", "/opt/kv/bin/fieldscope"},
      {"paraview", "paraview"},
      {"bin", "bin"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(gui::NativeProgramPath(in), out) << in;
}

TEST(IsProcessRunning, ByExecutableName) {
  QTemporaryDir dir;
  // A sleep of a name no other process has.
  const QString name = QString("kvsleep%1").arg(::getpid());
  const QString exe = dir.filePath(name);
  ASSERT_TRUE(QFile::copy("/bin/sleep", exe));
  QProcess sleeper;
  sleeper.start(exe, {"30"});
  ASSERT_TRUE(sleeper.waitForStarted());

  // The entry put in beforehand shows that ListProcesses appends to the list and does not clear
  // it.
  QStringList list = {"kept"};
  gui::ListProcesses(list);
  EXPECT_EQ(list.first(), "kept");
  EXPECT_EQ(list.count(name), 1);
  EXPECT_TRUE(list.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

  // With true the folder, the .exe suffix and the case are disregarded. With false the name must
  // match as it stands, so even the full path of the running file is not found.
  const QString asked = "x/y/" + name.toUpper() + ".exe";
  EXPECT_TRUE(gui::IsProcessRunning(asked, true));
  EXPECT_TRUE(gui::IsProcessRunning("C:\\Kvor\\" + name + ".EXE", true));
  EXPECT_FALSE(gui::IsProcessRunning(asked, false));
  EXPECT_FALSE(gui::IsProcessRunning(exe, false));
  EXPECT_TRUE(gui::IsProcessRunning(name, false));
  sleeper.kill();
  // Waiting also reaps the child; a killed process that nobody has waited for would still be in
  // the system's process table.
  ASSERT_TRUE(sleeper.waitForFinished());
  EXPECT_FALSE(gui::IsProcessRunning(asked, true));
}

}  // namespace
