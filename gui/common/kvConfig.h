// The configuration unit every GUI of the suite carries: the install folder and its rules,
// the per-user settings folder, the path routines, the suite configuration file kvor.kcfg
// (TKConfig), the $(NAME) macros and the quick key reader of K-files (TestKFile).
#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace gui {

// The program's install state, set once by InitInstallDir at start-up and read everywhere.
struct KvInstall {
  bool IsLinux = true;       // the Linux rules (KVOROS unset or "linux"), else the Windows rules
  QChar DirDelimiter = '/';  // "/" under the Linux rules, "\" under the Windows rules
  QString InstallDir;        // install folder with the rules' delimiters, ending with one
  QString LineEnd = "\n";    // line end of the text files the GUIs write: LF, CR LF under Windows
};

// Sets the install state from the environment (KVOR7QT, else $HOME/kvor7qt or c:\kvor7qt),
// the decimal point "." for all number texts (QLocale::c()) and the Russian texts of the
// toolkit's own buttons and dialogs when languages/qt/qtbase_ru.qm exists in the install
// folder (a missing file leaves them English). Needs the QApplication; may be called again
// (tests), each call replacing the state and the translation of the one before.
const KvInstall& InitInstallDir();
// The state of the last InitInstallDir (the defaults before the first call).
const KvInstall& Install();

// The per-user settings folder, ending with the delimiter; created (one level) when missing.
// Linux rules: $HOME/.kvor7qt/. Windows rules: <InstallDir>.kvor7qt\ when KVOR_LOCINI is set,
// else %USERPROFILE%\.kvor7qt\. An empty HOME (USERPROFILE) gives the folder of the program's
// executable, and nothing is created.
QString GetLocalIniDir(const KvInstall& install);

// Path routines. They change delimiters only, never letter case.
// The folder with the rules' delimiters and a final delimiter ("" stays "").
void NormalizeDir(QString& dir, bool IsLinux);
// Linux rules: "\" becomes "/" and everything up to the last ":" (a drive) is dropped.
// Windows rules: unchanged.
void ToUnixPath(QString& path, bool IsLinux);
// The folder part of a path with its final delimiter; "" for a bare file name.
QString GetFileDir(const QString& path, bool IsLinux);
// The file name of a path, without its folder.
QString GetFileName(const QString& path, bool IsLinux);

// The text without the characters below code 33 (blanks, TABs, control characters) at both
// ends.
QString Trim(const QString& s);

// The lines of a text file of the suite: UTF-8, or CP1251 converted (a file that is not valid
// UTF-8 and has no "!$CODE_UTF8" first line); CR LF or LF. False when it cannot be read.
bool ReadTextLines(const QString& fileName, QStringList& lines);

// The suite configuration file: lines "name := value" or "name = value", "#" and "!"
// comments, $(NAME) macros of earlier keys or of the environment; names without regard to
// letter case, a later line replacing the value in place.
class TKConfig {
 public:
  QStringList Names;   // key names in the order first defined
  QStringList Values;  // the value of the key at the same index, macros expanded

  // Reads the file (empty: <InstallDir>etc/kvor.kcfg). False, nothing changed, when it is
  // missing or has no line; otherwise the keys are replaced by the file's, and the result is
  // whether it defined at least one.
  bool LoadFromFile(const QString& fileName, const KvInstall& install);
  // Stores one key, its value's macros expanded.
  void SetValue(const QString& name, const QString& value);
  // The value of the key, "" when it is not stored.
  QString GetValue(const QString& name) const;

 private:
  int IndexOf(const QString& name) const;
};

// The edition code of the partner edition in the key ExVersion of kvor.kcfg: fieldscope and
// casewright show the partner's texts when the value equals it exactly.
inline constexpr char kPartnerEditionCode[] = "qzvt40386157";

// The value of the key ExVersion of the suite configuration file (<InstallDir>etc/kvor.kcfg),
// its macros expanded; "" when the file is missing or empty or has no such key.
QString ReadExVersion(const KvInstall& install);

// Every $(NAME) of the text replaced by the environment variable NAME ("" when unset).
QString ExpandEnvMacros(const QString& text);

// A key of a K-file to look up: the caller fills KeyName, TestKFile fills KeyValue.
struct TKeyPair {
  QString KeyName;
  QString KeyValue;
};

// Fills the empty KeyValue of each pair from the lines of the K-file (the first non-empty
// value of a key wins). A missing file shows the error box "TestKFile: Отсутствует файл" with
// the file name and gives false.
bool TestKFile(const QString& fileName, std::span<TKeyPair> pairs);

// The value of "key = value" in one K-file line: "" when the line (cut at its "!" comment)
// holds no "=" or another key; a value in double quotes loses its first and last character.
QString GetKeyValue(const QString& line, const QString& key);

}  // namespace gui
