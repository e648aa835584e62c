// fieldscope's file helpers shared by its windows: file-dialog filters whose patterns match
// without regard to letter case, and the box that reports a file that could not be written.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;

namespace fieldscope {

// The pattern with each letter written as a set of both cases ("*.KGR" -> "*.[kK][gG][rR]").
QString CaselessPattern(const QString& pattern);
// A Qt filter of the (description, patterns) pairs, ";;" between them, each pattern caseless:
// {{"Grid Файлы (*.KGR)", {"*.KGR"}}} -> "Grid Файлы (*.KGR) (*.[kK][gG][rR])".
QString CaselessFilter(const std::vector<std::pair<QString, QStringList>>& filters);

// The error box "Ошибка записи файла", the path and the system's reason on lines of their own.
void ShowWriteError(QWidget* parent, const QString& path, const QString& reason);

}  // namespace fieldscope
