#include "gui/common/kvConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <string>

#include "ftools/atTOOLS.h"
#include "gui/common/kvServices.h"
#include "os/atEncoding.h"

namespace gui {

namespace {

KvInstall install;
QTranslator* toolkitTexts = nullptr;

QString env(const char* name) {
  return QString::fromStdString(ft::getenvdefault(name, ""));
}

bool isDelimiter(QChar c) {
  return c == '\\' || c == '/';
}

// The toolkit's own texts in Russian from the install folder, or untranslated without the
// file; the translation of an earlier call is removed first.
void LoadToolkitTexts(const QString& installDir) {
  if (toolkitTexts) {
    QCoreApplication::removeTranslator(toolkitTexts);
    delete toolkitTexts;
    toolkitTexts = nullptr;
  }
  const QString file = installDir + "languages/qt/qtbase_ru.qm";
  if (!QCoreApplication::instance() || !QFileInfo::exists(file)) return;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(file)) {
    delete t;
    return;
  }
  QCoreApplication::installTranslator(t);
  toolkitTexts = t;
}

// The macro loop of SetValue and ExpandEnvMacros: each $(NAME) replaced by lookup(NAME),
// trimmed, until none is left. A "$(" without ")" ends the expansion; after 64 replacements
// it ends too, so a value that brings its own macro back (an environment variable naming
// itself) cannot expand without end.
template <class Lookup>
QString ExpandMacros(QString value, Lookup lookup) {
  for (int replaced = 0; replaced < 64; ++replaced) {
    const qsizetype start = value.indexOf("$(");
    if (start < 0) break;
    const qsizetype close = value.indexOf(')', start + 2);
    if (close < 0) break;
    const QString name = value.mid(start + 2, close - start - 2);
    value = value.left(start) + Trim(lookup(name)) + value.mid(close + 1);
  }
  return value;
}

QString EnvValue(const QString& name) {
  return name.isEmpty() ? QString() : env(name.toLocal8Bit().constData());
}

}  // namespace

const KvInstall& Install() {
  return install;
}

const KvInstall& InitInstallDir() {
  KvInstall s;
  s.IsLinux = ft::initutil().os == ft::OsRule::Linux;
  s.DirDelimiter = s.IsLinux ? '/' : '\\';
  s.LineEnd = s.IsLinux ? "\n" : "\r\n";
  QString dir = env("KVOR7QT");
  if (dir.isEmpty()) dir = s.IsLinux ? env("HOME") + "/kvor7qt" : QString("c:\\kvor7qt");
  NormalizeDir(dir, s.IsLinux);
  s.InstallDir = dir;
  install = s;
  QLocale::setDefault(QLocale::c());
  // The C library's number texts too (QCoreApplication took the user's locale for them).
  std::setlocale(LC_NUMERIC, "C");
  LoadToolkitTexts(s.InstallDir);
  return install;
}

QString GetLocalIniDir(const KvInstall& in) {
  QString base;
  if (in.IsLinux) {
    base = env("HOME");
  } else if (!env("KVOR_LOCINI").isEmpty()) {
    base = in.InstallDir;
  } else {
    base = env("USERPROFILE");
  }
  if (base.isEmpty()) {
    // No home folder: the settings stay beside the program, and nothing is created.
    QString exeDir = QCoreApplication::applicationDirPath();
    NormalizeDir(exeDir, in.IsLinux);
    return exeDir;
  }
  if (!base.endsWith(in.DirDelimiter)) base += in.DirDelimiter;
  const QString dir = base + ".kvor7qt" + in.DirDelimiter;
  // One level; a failure shows when the settings are written. A folder under the Windows
  // rules is not a path of this system, so it is only named.
  if (in.IsLinux && !QFileInfo(dir).isDir()) QDir().mkdir(dir);
  return dir;
}

void NormalizeDir(QString& dir, bool IsLinux) {
  const QChar delimiter = IsLinux ? '/' : '\\';
  dir.replace(IsLinux ? '\\' : '/', delimiter);
  if (!dir.isEmpty() && !dir.endsWith(delimiter)) dir += delimiter;
}

void ToUnixPath(QString& path, bool IsLinux) {
  if (!IsLinux) return;
  path.replace('\\', '/');
  const qsizetype colon = path.lastIndexOf(':');
  if (colon >= 0) path.remove(0, colon + 1);
}

namespace {

// The path under the Linux rules.
QString UnixPath(const QString& path) {
  QString p = path;
  ToUnixPath(p, true);
  return p;
}

// Where the folder part of a path ends under the Windows rules: its last "\", "/" or ":", -1.
qsizetype LastWinDelimiter(const QString& path) {
  qsizetype i = path.size() - 1;
  while (i >= 0 && !isDelimiter(path[i]) && path[i] != ':') --i;
  return i;
}

}  // namespace

QString GetFileDir(const QString& path, bool IsLinux) {
  if (IsLinux) {
    const QString p = UnixPath(path);
    return p.left(p.lastIndexOf('/') + 1);
  }
  const qsizetype i = LastWinDelimiter(path);
  if (i < 0) return {};
  // The folder without its last delimiter, unless that is the root's ("c:\", "\").
  qsizetype end = i + 1;
  if (isDelimiter(path[i]) && i > 0 && !isDelimiter(path[i - 1]) && path[i - 1] != ':') end = i;
  QString dir = path.left(end);
  if (!dir.endsWith('\\')) dir += '\\';
  return dir;
}

QString GetFileName(const QString& path, bool IsLinux) {
  if (IsLinux) {
    const QString p = UnixPath(path);
    return p.mid(p.lastIndexOf('/') + 1);
  }
  return path.mid(LastWinDelimiter(path) + 1);
}

QString Trim(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() < 33) ++b;
  while (e > b && s[e - 1].unicode() < 33) --e;
  return s.mid(b, e - b);
}

bool ReadTextLines(const QString& fileName, QStringList& lines) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  const std::string_view raw(bytes.constData(), bytes.size());
  const QString text = os::text_needs_cp1251(raw) ? QString::fromStdString(os::cp1251_to_utf8(raw))
                                                  : QString::fromUtf8(bytes);
  lines = text.split('\n');
  // A final line end does not open another line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  return true;
}

int TKConfig::IndexOf(const QString& name) const {
  for (int i = 0; i < Names.size(); ++i)
    if (Names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool TKConfig::LoadFromFile(const QString& fileName, const KvInstall& in) {
  const QString file =
      fileName.isEmpty() ? in.InstallDir + "etc" + in.DirDelimiter + "kvor.kcfg" : fileName;
  QStringList lines;
  if (!QFileInfo(file).isFile() || !ReadTextLines(file, lines) || lines.isEmpty()) return false;
  Names.clear();
  Values.clear();
  for (QString line : lines) {
    bool skip = false;
    for (const QChar comment : {QChar('#'), QChar('!')}) {
      const qsizetype at = line.indexOf(comment);
      if (at == 0) skip = true;
      if (at > 0) line.truncate(at);
    }
    if (skip || line.isEmpty()) continue;
    qsizetype at = line.indexOf(":=");
    qsizetype width = 2;
    if (at < 0) {
      at = line.indexOf('=');
      width = 1;
    }
    if (at < 0) continue;
    const QString name = Trim(line.left(at));
    if (name.isEmpty()) continue;
    SetValue(name, Trim(line.mid(at + width)));
  }
  return !Values.isEmpty();
}

void TKConfig::SetValue(const QString& name, const QString& value) {
  const QString expanded = ExpandMacros(value, [this](const QString& macro) {
    const int i = IndexOf(macro);
    return i >= 0 ? Values[i] : EnvValue(macro);
  });
  const int i = IndexOf(name);
  if (i >= 0) {
    Values[i] = expanded;
  } else {
    Names.append(name);
    Values.append(expanded);
  }
}

QString TKConfig::GetValue(const QString& name) const {
  const int i = IndexOf(name);
  return i >= 0 ? Values[i] : QString();
}

QString ReadExVersion(const KvInstall& install) {
  TKConfig config;
  return config.LoadFromFile({}, install) ? config.GetValue("ExVersion") : QString();
}

QString ExpandEnvMacros(const QString& text) {
  return ExpandMacros(text, EnvValue);
}

bool TestKFile(const QString& fileName, std::span<TKeyPair> pairs) {
  QStringList lines;
  if (!QFileInfo(fileName).isFile() || !ReadTextLines(fileName, lines)) {
    MessageDlg("TestKFile: Отсутствует файл\n" + fileName, QMessageBox::Critical, QMessageBox::Yes);
    return false;
  }
  for (const QString& line : lines)
    for (TKeyPair& p : pairs)
      if (p.KeyValue.isEmpty()) p.KeyValue = GetKeyValue(line, p.KeyName);
  return true;
}

QString GetKeyValue(const QString& line, const QString& key) {
  const QString text = line.left(line.indexOf('!'));
  const qsizetype eq = text.indexOf('=');
  if (eq < 0) return {};
  if (Trim(text.left(eq)).compare(key, Qt::CaseInsensitive) != 0) return {};
  QString value = Trim(text.mid(eq + 1));
  if (value.startsWith('"')) value = value.mid(1, value.size() - 2);
  return value;
}

}  // namespace gui
