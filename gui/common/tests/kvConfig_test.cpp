/*
 * Checks how configuration files and K-files are read, how macros are expanded, how paths are
 * split and how the install and settings folders are found. Many tests are tables: a case writes a
 * small file or sets variables, calls the routine and compares the result. The environment is an
 * input here, so variables are set through EnvGuard before InitInstallDir, whose result is also
 * what Install() returns afterwards. The tests that switch to the Windows rules call
 * InitInstallDir once more at their end, so that the Linux rules are in force again for whatever
 * runs next.
 */
#include "gui/common/kvConfig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"
#include "os/atEncoding.h"

namespace {

using guitest::EnvGuard;

// Creates or overwrites the file, so a table can use one name for all its cases. The QFile closes
// on return, which puts the bytes on disk before the caller loads them. The folder itself must
// already exist.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

QByteArray Cp1251(const char* utf8) {
  return QByteArray::fromStdString(os::utf8_to_cp1251(utf8));
}

// loaded is false when the text defines no key at all, even if the file was readable. A key keeps
// the place and spelling of its first definition but the value of its last.
struct KcfgCase {
  const char* what;
  const char* text;
  bool loaded;
  std::vector<std::pair<const char*, const char*>> keys;  // in the order first defined
};

// The kvor.kcfg grammar, line by line.
TEST(TKConfig, FileTable) {
  EnvGuard env;
  // These two must be unknown whatever the machine's environment holds, or the cases about unknown
  // macros would pick up a value.
  env.set("KV_UNSET_X", std::nullopt);
  env.set("A", std::nullopt);
  // The value contains its own macro, so each replacement brings in another one.
  env.set("KV_SELF", QString("$(KV_SELF)y"));
  env.set("KV_HOME", QString("  /home/kv  "));
  // A macro is replaced when its line is read: B takes A's value 1 and keeps it after A becomes 2,
  // and "A := $(A)x" sees the old A, giving "1x". Replaced text is scanned again together with
  // what follows: with p = "$(" the text "$(p)A)" turns into "$(A)" and then into 7.
  const std::vector<KcfgCase> cases = {
      {"comments only", "# a := 1\n! b = 2\n#c\n", false, {}},
      {"empty", "", false, {}},
      {"blank lines and no definition", "\n   \nno definition here\n", false, {}},
      {"# tail cut with the blanks before",
       "sEdit := kate -b   # the editor\n",
       true,
       {{"sEdit", "kate -b"}}},
      {"! tail cut",
       "rFComp = /opt/kv/bin/casebuild  ! compiler\n",
       true,
       {{"rFComp", "/opt/kv/bin/casebuild"}}},
      {"a line starting with # or ! is skipped", "#x := 1\n!y := 2\nz := 3\n", true, {{"z", "3"}}},
      {":= alone gives an empty value", "empty :=\n", true, {{"empty", ""}}},
      {"= before := stays in the name", "a=b:=c\n", true, {{"a=b", "c"}}},
      {"no name defines nothing", " := 5\nk = 1\n", true, {{"k", "1"}}},
      {"TABs and CR LF trimmed", "\tkey\t=\tvalue\t\r\n", true, {{"key", "value"}}},
      {"Key and KEY are one key, the later value", "Key = 1\nKEY = 2\n", true, {{"Key", "2"}}},
      {"$(A) takes A's value at its line",
       "A = 1\nB = $(a)x\nA = 2\n",
       true,
       {{"A", "2"}, {"B", "1x"}}},
      {"environment macro, trimmed", "h := $(KV_HOME)/kvor\n", true, {{"h", "/home/kv/kvor"}}},
      {"unknown macro vanishes", "v = a$(KV_UNSET_X)b\n", true, {{"v", "ab"}}},
      {"unclosed $( kept", "v = a$(b\n", true, {{"v", "a$(b"}}},
      {"A := $(A)x with A unknown", "A := $(A)x\n", true, {{"A", "x"}}},
      {"A := $(A)x with A known", "A := 1\nA := $(A)x\n", true, {{"A", "1x"}}},
      {"a macro brought in by a replacement is expanded",
       "A := 7\np := $(\nq := $(p)A)\n",
       true,
       {{"A", "7"}, {"p", "$("}, {"q", "7"}}},
  };
  QTemporaryDir dir;
  for (const KcfgCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each case, because a load that fails leaves the earlier table in place.
    gui::TKConfig cfg;
    const QString file = Write(dir, "kvor.kcfg", c.text);
    EXPECT_EQ(cfg.LoadFromFile(file, gui::Install()), c.loaded);
    QStringList names, values;
    for (const auto& [n, v] : c.keys) {
      names << QString::fromUtf8(n);
      values << QString::fromUtf8(v);
    }
    // Both lists are compared whole, so an extra key or a different order fails too.
    EXPECT_EQ(cfg.Names, names);
    EXPECT_EQ(cfg.Values, values);
    for (const auto& [n, v] : c.keys) {
      EXPECT_EQ(cfg.GetValue(QString(n).toUpper()), QString::fromUtf8(v));
      EXPECT_EQ(cfg.GetValue(QString(n).toLower()), QString::fromUtf8(v));
    }
  }

  // An environment variable that names itself: the expansion ends after 64 replacements.
  gui::TKConfig cfg;
  ASSERT_TRUE(cfg.LoadFromFile(Write(dir, "self.kcfg", "s := $(KV_SELF)\n"), gui::Install()));
  // Each round turns "$(KV_SELF)" into "$(KV_SELF)y". After 64 rounds the macro is still there
  // with 64 letters behind it; without the limit the loop would not end.
  EXPECT_EQ(cfg.GetValue("s"), "$(KV_SELF)" + QString(64, 'y'));
  // The same limit holds without a configuration, and the text around the macro stays in place:
  // the added letters land before the ">".
  EXPECT_EQ(gui::ExpandEnvMacros("<$(KV_SELF)>"), "<$(KV_SELF)" + QString(64, 'y') + ">");
}

TEST(TKConfig, MissingFileChangesNothing) {
  QTemporaryDir dir;
  gui::TKConfig cfg;
  // This first load supplies the key whose survival is checked after the failed ones.
  ASSERT_TRUE(cfg.LoadFromFile(Write(dir, "a.kcfg", "k = 1\n"), gui::Install()));
  EXPECT_FALSE(cfg.LoadFromFile(dir.filePath("missing.kcfg"), gui::Install()));
  EXPECT_FALSE(cfg.LoadFromFile(Write(dir, "empty.kcfg", ""), gui::Install()));
  EXPECT_EQ(cfg.GetValue("k"), "1");
  EXPECT_FALSE(cfg.LoadFromFile(dir.filePath("sub"), gui::Install()));  // a folder
}

TEST(TKConfig, Cp1251CopyGivesTheSameTable) {
  // The second line names the first in lower case, so matching must fold Cyrillic letters and not
  // just ASCII. The "#" tail is cut with its blank before the value is used in the macro.
  const char* text = "Заголовок := Канал с блоком # комментарий\nПуть = $(заголовок)/ёж\n";
  QTemporaryDir dir;
  gui::TKConfig utf8, cp1251;
  ASSERT_TRUE(utf8.LoadFromFile(Write(dir, "u.kcfg", text), gui::Install()));
  // No encoding is passed in: the loader has to tell it from the bytes.
  ASSERT_TRUE(cp1251.LoadFromFile(Write(dir, "c.kcfg", Cp1251(text)), gui::Install()));
  EXPECT_EQ(utf8.Names, cp1251.Names);
  EXPECT_EQ(utf8.Values, cp1251.Values);
  EXPECT_EQ(utf8.GetValue("ПУТЬ"), "Канал с блоком/ёж");
}

// ExVersion of <install>etc/kvor.kcfg: missing file or key give "", macros are expanded, a later
// line replaces an earlier one.
TEST(ReadExVersion, FromTheInstallFoldersConfiguration) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    const char* value;
  };
  EnvGuard env;
  env.set("KV_EDITION", QString("qzvt40386157"));
  const Case cases[] = {
      {"no file", nullptr, ""},
      {"empty file", "", ""},
      {"no key", "sPostKvor := fieldscope\n", ""},
      {"plain", "ExVersion := 7\n", "7"},
      {"other letter case of the key", "exversion = abc\n", "abc"},
      {"environment macro", "ExVersion := $(KV_EDITION)\n", "qzvt40386157"},
      {"macro of a key", "Code := qz\nExVersion := $(Code)vt\n", "qzvt"},
      {"two lines", "ExVersion := first\nExVersion := second\n", "second"},
  };
  for (const Case& c : cases) {
    // A new folder for each case, otherwise "no file" would find the file of another case.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("etc"));
    if (c.text) Write(dir, "etc/kvor.kcfg", c.text);
    // Filled by hand with only the folder, so the program-wide install settings are not touched.
    // InstallDir ends with a delimiter, as InitInstallDir leaves it.
    gui::KvInstall in;
    in.InstallDir = dir.path() + "/";
    EXPECT_EQ(gui::ReadExVersion(in), c.value) << c.what;
  }
}

// The install tree's own file, found from the install folder with an empty name.
TEST(TKConfig, StagedFileByEmptyName) {
  EnvGuard env;
  env.set("KVOR7QT", QString(KV_STAGE));
  env.set("KVOROS", std::nullopt);
  const gui::KvInstall& in = gui::InitInstallDir();
  gui::TKConfig cfg;
  // An empty name stands for etc/kvor.kcfg below the install folder, so KVOR7QT must be set and
  // InitInstallDir called first.
  ASSERT_TRUE(cfg.LoadFromFile("", in));
  // cleanPath removes doubled slashes, so the check does not depend on how the value joins folder
  // and name.
  EXPECT_EQ(QDir::cleanPath(cfg.GetValue("RFCOMP")), QString(KV_STAGE) + "/bin/casebuild");
  EXPECT_EQ(cfg.GetValue("sparaview"), "paraview");
}

TEST(ExpandEnvMacros, EnvironmentOnly) {
  EnvGuard env;
  env.set("KV_DIR", QString("/opt/kv"));
  env.set("KV_UNSET_X", std::nullopt);
  // An unset variable expands to nothing, leaving "/opt/kv/bin/" and "x" side by side.
  EXPECT_EQ(gui::ExpandEnvMacros("$(KV_DIR)/bin/$(KV_UNSET_X)x"), "/opt/kv/bin/x");
  EXPECT_EQ(gui::ExpandEnvMacros("no macro"), "no macro");
  // Without the closing bracket there is no macro, and the text stays as it is even though the
  // variable is set.
  EXPECT_EQ(gui::ExpandEnvMacros("open $(KV_DIR"), "open $(KV_DIR");
}

// The quick key reader, on the same K-file in UTF-8 and in CP1251.
TEST(TestKFile, KeysOfAKFile) {
  // The first value that is not empty wins: "empty" passes over its blank line and gets "later",
  // while "Dup" stays "first". This is the reverse of the .kcfg files, where the last line wins.
  // Double quotes are removed, single quotes are part of the value.
  const char* text =
      "! Title = not this one\n"
      "Title = \"Канал с блоком\"   ! quoted\n"
      "Name = 'single'\n"
      "EMPTY =\n"
      "empty = later\n"
      "Dup = first\n"
      "DUP = second\n"
      "cut = abc ! tail\n"
      "no equals sign\n";
  QTemporaryDir dir;
  for (const QByteArray& bytes : {QByteArray(text), Cp1251(text)}) {
    // The caller lists the wanted keys and the values are filled in place. The list is built anew
    // for each encoding, so the second pass cannot succeed on values left by the first.
    std::vector<gui::TKeyPair> pairs = {{"TITLE", {}}, {"name", {}}, {"Empty", {}},
                                        {"dup", {}},   {"CUT", {}},  {"missing", {}}};
    // Records message boxes instead of showing them. The check at the end of the loop proves that
    // a missing key is no reason for a message.
    guitest::RecordingServices services;
    ASSERT_TRUE(gui::TestKFile(Write(dir, "case.k", bytes), pairs));
    EXPECT_EQ(pairs[0].KeyValue, "Канал с блоком");
    EXPECT_EQ(pairs[1].KeyValue, "'single'");
    EXPECT_EQ(pairs[2].KeyValue, "later");
    EXPECT_EQ(pairs[3].KeyValue, "first");
    EXPECT_EQ(pairs[4].KeyValue, "abc");
    EXPECT_EQ(pairs[5].KeyValue, "");
    EXPECT_TRUE(services.messages.boxes.empty());
  }
}

TEST(TestKFile, MissingFileIsReported) {
  guitest::RecordingServices services;
  std::vector<gui::TKeyPair> pairs = {{"Title", {}}};
  EXPECT_FALSE(gui::TestKFile("/no/such/case.k", pairs));
  // This must stop the test on failure, since the next line takes the first box.
  ASSERT_EQ(services.messages.boxes.size(), 1u);
  const gui::MessageBoxRequest& box = services.messages.boxes[0];
  EXPECT_EQ(box.text, "TestKFile: Отсутствует файл\n/no/such/case.k");
  EXPECT_EQ(box.kind, QMessageBox::Critical);
  EXPECT_EQ(box.buttons, QMessageBox::Yes);
  EXPECT_EQ(pairs[0].KeyValue, "");
}

TEST(GetKeyValue, OneLine) {
  EXPECT_EQ(gui::GetKeyValue("  Key = value ", "KEY"), "value");
  EXPECT_EQ(gui::GetKeyValue("Key = \"a b\" ", "key"), "a b");
  // A lone opening quote is removed like a pair, leaving an empty value.
  EXPECT_EQ(gui::GetKeyValue("Key = \"", "key"), "");
  // Only the first "=" separates name and value; later ones belong to the value.
  EXPECT_EQ(gui::GetKeyValue("Key = a = b", "key"), "a = b");
  // The whole name must match, not just its beginning.
  EXPECT_EQ(gui::GetKeyValue("Keys = 1", "key"), "");
  EXPECT_EQ(gui::GetKeyValue("! Key = 1", "key"), "");
  EXPECT_EQ(gui::GetKeyValue("Key 1", "key"), "");
  EXPECT_EQ(gui::GetKeyValue("Ключ = значение", "КЛЮЧ"), "значение");
}

// The linux flag selects the rules by argument, so both sets can be tested on one machine. The
// last field is the path after ToUnixPath.
struct PathCase {
  const char* path;
  bool linux;
  const char* dir;
  const char* name;
  const char* unix;
};

// The path routines under both rules change delimiters and drop drives only; letter case stays.
TEST(PathRoutines, BothRules) {
  // Under Linux rules "C:\\Work\\Case\\Box.k" loses its drive and has its delimiters turned. Under
  // Windows rules ToUnixPath changes nothing, while GetFileDir completes a bare drive: "C:Box.k"
  // lies in "C:\\".
  const std::vector<PathCase> cases = {
      {"/Work/Case/Box.K", true, "/Work/Case/", "Box.K", "/Work/Case/Box.K"},
      {"C:\\Work\\Case\\Box.k", true, "/Work/Case/", "Box.k", "/Work/Case/Box.k"},
      {"D:Box.K", true, "", "Box.K", "Box.K"},
      {"Box.k", true, "", "Box.k", "Box.k"},
      {"Case/", true, "Case/", "", "Case/"},
      {"C:\\Work\\Case\\Box.k", false, "C:\\Work\\Case\\", "Box.k", "C:\\Work\\Case\\Box.k"},
      {"C:\\Box.k", false, "C:\\", "Box.k", "C:\\Box.k"},
      {"C:Box.k", false, "C:\\", "Box.k", "C:Box.k"},
      {"\\\\Server\\Share\\Box.k", false, "\\\\Server\\Share\\", "Box.k",
       "\\\\Server\\Share\\Box.k"},
      {"Work/Box.k", false, "Work\\", "Box.k", "Work/Box.k"},
      {"Box.k", false, "", "Box.k", "Box.k"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.linux ? " (Linux rules)" : " (Windows rules)"));
    EXPECT_EQ(gui::GetFileDir(c.path, c.linux), c.dir);
    EXPECT_EQ(gui::GetFileName(c.path, c.linux), c.name);
    // ToUnixPath changes its argument in place, hence the copy.
    QString p = c.path;
    gui::ToUnixPath(p, c.linux);
    EXPECT_EQ(p, c.unix);
  }
  // NormalizeDir keeps the drive even under Linux rules, unlike GetFileDir. It adds a closing
  // delimiter only where there is none, and an empty folder stays empty: a delimiter there would
  // make it the root.
  const std::vector<std::tuple<const char*, bool, const char*>> dirs = {
      {"C:\\Work\\Case", true, "C:/Work/Case/"},
      {"/Opt/KV/", true, "/Opt/KV/"},
      {"", true, ""},
      {"/Work/Case", false, "\\Work\\Case\\"},
      {"C:\\KVOR7QT\\", false, "C:\\KVOR7QT\\"},
      {"", false, ""},
  };
  for (const auto& [in, linux, out] : dirs) {
    QString d = in;
    gui::NormalizeDir(d, linux);
    EXPECT_EQ(d, out) << in;
  }
  // No cut at 255 characters.
  const QString longPath = "/" + QString(300, 'a') + "/" + QString(300, 'B') + ".k";
  EXPECT_EQ(gui::GetFileName(longPath, true), QString(300, 'B') + ".k");
  EXPECT_EQ(gui::GetFileDir(longPath, true), "/" + QString(300, 'a') + "/");
}

TEST(InitInstallDir, FolderRulesAndNumberTexts) {
  EnvGuard env;
  env.set("HOME", QString("/home/Kv User"));
  env.set("KVOROS", std::nullopt);
  env.set("KVOR7QT", QString("/opt/Kvor Seven"));
  gui::KvInstall in = gui::InitInstallDir();
  EXPECT_TRUE(in.IsLinux);
  EXPECT_EQ(in.DirDelimiter, '/');
  EXPECT_EQ(in.InstallDir, "/opt/Kvor Seven/");
  EXPECT_EQ(in.LineEnd, "\n");
  EXPECT_EQ(gui::Install().InstallDir, in.InstallDir);

  env.set("KVOR7QT", std::nullopt);
  // Without KVOR7QT the install folder is kvor7qt under HOME.
  EXPECT_EQ(gui::InitInstallDir().InstallDir, "/home/Kv User/kvor7qt/");

  // KVOROS set to "win" switches to the Windows rules on a Linux machine too. KVOR7QT is still
  // unset here, so the fixed default folder appears and HOME is not used.
  env.set("KVOROS", QString("win"));
  in = gui::InitInstallDir();
  EXPECT_FALSE(in.IsLinux);
  EXPECT_EQ(in.DirDelimiter, '\\');
  EXPECT_EQ(in.InstallDir, "c:\\kvor7qt\\");
  EXPECT_EQ(in.LineEnd, "\r\n");
  env.set("KVOR7QT", QString("D:/Kvor7QT"));
  EXPECT_EQ(gui::InitInstallDir().InstallDir, "D:\\Kvor7QT\\");

  // The decimal point is "." whatever locale came before.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // Makes sure the comma is really in force, so that the point seen below can only come from
  // InitInstallDir.
  ASSERT_EQ(QLocale().decimalPoint(), ",");
  gui::InitInstallDir();
  EXPECT_EQ(QLocale().decimalPoint(), ".");
  EXPECT_EQ(QLocale().toString(1.5, 'f', 1), "1.5");
  // Puts back the Linux rules and the staged install folder, as the install settings outlive this
  // test.
  env.set("KVOROS", std::nullopt);
  env.set("KVOR7QT", QString(KV_STAGE));
  gui::InitInstallDir();
}

TEST(GetLocalIniDir, UnderTheHomeFolder) {
  QTemporaryDir home;
  EnvGuard env;
  env.set("HOME", home.path());
  env.set("USERNAME", std::nullopt);
  env.set("KVOROS", std::nullopt);
  const gui::KvInstall in = gui::InitInstallDir();
  const QString dir = gui::GetLocalIniDir(in);
  EXPECT_EQ(dir, home.path() + "/.kvor7qt/");
  EXPECT_TRUE(QFileInfo(dir).isDir());
  EXPECT_EQ(gui::GetLocalIniDir(in), dir);  // there already

  // No home folder: beside the program, nothing created.
  env.set("HOME", QString(""));
  QString exeDir = QCoreApplication::applicationDirPath() + "/";
  EXPECT_EQ(gui::GetLocalIniDir(gui::InitInstallDir()), exeDir);
  EXPECT_FALSE(QFileInfo::exists(exeDir + ".kvor7qt"));
}

TEST(GetLocalIniDir, WindowsRules) {
  EnvGuard env;
  env.set("KVOROS", QString("win"));
  env.set("KVOR7QT", std::nullopt);
  // While KVOR_LOCINI is set, the settings folder lies under the install folder and USERPROFILE is
  // ignored.
  env.set("KVOR_LOCINI", QString("any"));
  env.set("USERPROFILE", QString("C:\\Users\\Ivan"));
  const gui::KvInstall in = gui::InitInstallDir();
  EXPECT_EQ(gui::GetLocalIniDir(in), "c:\\kvor7qt\\.kvor7qt\\");
  env.set("KVOR_LOCINI", std::nullopt);
  // The same install record gives another folder now, so GetLocalIniDir reads these variables at
  // each call and not from the record.
  EXPECT_EQ(gui::GetLocalIniDir(in), "C:\\Users\\Ivan\\.kvor7qt\\");
  env.set("KVOROS", std::nullopt);
  gui::InitInstallDir();
}

// The toolkit's texts are Russian with languages/qt/qtbase_ru.qm in the install tree.
TEST(InitInstallDir, ToolkitTexts) {
  EnvGuard env;
  env.set("KVOROS", std::nullopt);
  // The box is built anew on each call, because a button takes its text when it is created; an
  // older box would keep the former language.
  const auto yes = [] {
    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
  };
  env.set("KVOR7QT", QString(KV_STAGE));
  gui::InitInstallDir();
  EXPECT_EQ(yes(), "&Да");
  // An empty install folder has no translation file. The English text proves that the earlier
  // translation was taken out, not merely that no new one was loaded.
  QTemporaryDir bare;
  env.set("KVOR7QT", bare.path());
  gui::InitInstallDir();
  EXPECT_EQ(yes(), "&Yes");
  // Loading must work again after the removal, and the staged folder is left in force for later
  // tests.
  env.set("KVOR7QT", QString(KV_STAGE));
  gui::InitInstallDir();
  EXPECT_EQ(yes(), "&Да");
}

}  // namespace
