// A program run with its console output caught: finwizard's run of finmesh.
#pragma once

#include <QString>
#include <QStringList>

namespace finwizard {

// Runs argv (argv[0] resolved as the suite's other starts resolve it) in the folder with an
// empty environment, standard output and error merged, standard input empty. Events go on
// being handled while it runs, and the call returns when the program has ended with its
// output as lines (CR LF, LF or CR ended; a line that is not valid UTF-8 read as CP1251).
// False after the start-failure box ("Процесс ", the command, "не запустился ! Ошибка= " and
// the code) when it could not be started.
bool RunCaptured(const QStringList& argv, const QString& folder, QStringList& output);

// The bytes as lines, each taken as UTF-8 when valid, else converted from CP1251.
QStringList CapturedLines(const QByteArray& bytes);

}  // namespace finwizard
