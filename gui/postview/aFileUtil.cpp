/*
 * Builds file-dialog filters that accept names in either letter case, and reports failed writes in
 * a message box. CaselessFilter sends each pattern through CaselessPattern before joining the
 * pairs.
 */
#include "gui/postview/aFileUtil.h"

#include "gui/common/kvServices.h"

namespace fieldscope {

QString CaselessPattern(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    const QChar lo = c.toLower(), up = c.toUpper();
    // Digits, dots and wildcards have no second case and pass unchanged: "*.K2" becomes "*.[kK]2".
    if (lo == up) {
      out += c;
    } else {
      out += '[';
      out += lo;
      out += up;
      out += ']';
    }
  }
  return out;
}

QString CaselessFilter(const std::vector<std::pair<QString, QStringList>>& filters) {
  QStringList parts;
  for (const auto& [description, patterns] : filters) {
    QStringList caseless;
    for (const QString& p : patterns) caseless << CaselessPattern(p);
    parts << description + " (" + caseless.join(' ') + ")";
  }
  return parts.join(";;");
}

void ShowWriteError(QWidget* parent, const QString& path, const QString& reason) {
  gui::MessageDlg("Ошибка записи файла\n" + path + "\n" + reason, QMessageBox::Critical,
                  QMessageBox::Ok, parent);
}

}  // namespace fieldscope
