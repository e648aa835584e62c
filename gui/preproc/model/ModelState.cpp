/*
 * Sets up the program context from the install and a notifier, and holds the small text helpers
 * the model shares for folders, ASCII comparison and header times.
 */
#include "gui/preproc/model/ModelState.h"

namespace cw {

CaseContext::CaseContext(UserNotifier& notifier, const gui::KvInstall& install)
    : Install(install),
      State(notifier, install.IsLinux),
      Clock([] { return QDateTime::currentDateTime(); }),
      EditionTexts(SetVersionTexts(install)) {}

std::string CaseContext::InstallFile(const char* folder, const char* name) const {
  // No delimiter is put between the install folder and the subfolder, so InstallDir must already
  // end with one.
  return InstallDir() + folder + QString(Install.DirDelimiter).toStdString() + name;
}

std::string ProjectDirOf(const std::string& kfile, bool isLinux) {
  QString dir = gui::GetFileDir(QString::fromStdString(kfile), isLinux);
  gui::NormalizeDir(dir, isLinux);
  return dir.toStdString();
}

bool SameAsciiCase(std::string_view a, std::string_view b) {
  const auto up = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  // Equal lengths keep b[i] in range below. Bytes outside a-z compare exactly, so Cyrillic letters
  // of different case stay different.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

bool SameAsciiPrefix(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && SameAsciiCase(text.substr(0, word.size()), word);
}

std::string HeaderStamp(const QDateTime& t) {
  return t.toString("dd.MM.yyyy HH:mm:ss").toStdString();
}

}  // namespace cw
