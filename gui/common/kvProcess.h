// Starting the suite's programs, scripts and outside tools from the GUIs, and the process
// list.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace gui {

// Starts argv[0] with the other arguments (each passed as it is, blanks included) in the
// folder (empty: this process's current folder). argv[0] is mapped by NativeProgramPath and
// resolved first (a name without "/" through PATH). Without wait the result is 0 at once and
// the process runs on by itself; with wait the call blocks until it ends and the result is its
// exit status (128 + the signal when a signal ended it). A start that fails shows the box
// "Процесс ", the command line, "не запустился ! Ошибка= " and the system's error code (2: no
// such program or folder, 13: not executable), and gives -666.
int RunProcess(const QStringList& argv, const QString& folder, bool wait);

// RunProcess with wait, but the GUI goes on repainting while the process runs: the window is
// disabled until it ends (no input reaches it), and the events other than user input are
// processed.
int RunProcessWaiting(const QStringList& argv, const QString& folder, QWidget& window);

// The program file RunProcess would start for argv in the folder; empty after the same
// start-failure box when there is none (no argv, a missing folder, a program that cannot be
// found or run).
QString ProgramToStart(const QStringList& argv, const QString& folder);

// A program path of a configured command as this system names it: "\" becomes "/", the folders
// "bin" and "script" of the install tree are spelt in lower case, ".exe" is dropped and
// ".bat" becomes ".sh" (script\x.bat -> script/x.sh, BIN\x.exe -> bin/x).
QString NativeProgramPath(const QString& program);

// Appends the executable file name (without folder) of every running process: the file of its
// executable, else its argv[0].
void ListProcesses(QStringList& list);

// Whether a running process has the executable name (with fileNameOnly, the file name of the
// path given, a final ".exe" dropped), in any letter case.
bool IsProcessRunning(const QString& name, bool fileNameOnly);

}  // namespace gui
