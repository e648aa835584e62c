// drivefix under the Windows rules in-process, the current drive given; and run as a program,
// where the Linux rules (and a current folder without a drive) leave everything as it is.
#include "utility/drivefix/drivefix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

// Every file below the folder with its bytes (a changed, added or left-over file shows), but
// the console file of tooltest::run.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> t;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename() != "console.txt")
      t[fs::relative(e.path(), dir).string()] = kvtest::bytesOf(e.path());
  return t;
}

// A scratch folder as the current folder, under the Windows rules.
struct WinFolder : kvtest::TempDir {
  kvtest::EnvGuard env;
  fs::path was = fs::current_path();
  WinFolder() {
    env.set("KVOROS", "win");
    fs::current_path(path());
  }
  ~WinFolder() { fs::current_path(was); }
};

struct Result {
  int status;
  std::string out;
};

Result drivefix(const std::vector<std::string>& args, const std::string& drive = "D:\\") {
  testing::internal::CaptureStdout();
  const int status = drivefix::DrivefixMain(args, drive + "kvor7qt");
  return {status, testing::internal::GetCapturedStdout()};
}

TEST(Drivefix, ReplacesTheDriveInEveryListedFileAndRecordsTheNewOne) {
  WinFolder w;
  const std::string longline = "E:\\" + std::string(40010, 'x');
  const std::string abs = w.str() + "/abs.kcfg";
  w.write("port.txt",
          "E:\\ the drive of the last run\n# a comment\n\n  rel.kcfg ! beside us\n"
          "\\kvor7qt\\etc\\kvor.kcfg\n" +
              abs + "\n");
  w.write("rel.kcfg",
          "sPreKvor := E:\\kvor7qt\\bin\\casewright.exe   \r\nlower e:\\kept\n"
          "E:\\E:\\x twice\n" +
              longline + "\n");
  w.write("D:\\kvor7qt\\etc\\kvor.kcfg", "Path = E:\\kvor7qt\\\n");
  w.write("abs.kcfg", "nothing to change\n");
  fs::permissions("rel.kcfg", fs::perms(0640));
  const Result r = drivefix({"port.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            " drivefix: Update USB-drive name from \"E:\\\" to\"D:\\\"\n"
            " >file: rel.kcfg\n >file: \\kvor7qt\\etc\\kvor.kcfg\n >file: " +
                abs + "\n");
  const std::map<std::string, std::string> expected = {
      {"port.txt",
       "D:\\   <- НЕ изменяйте это поле!!!\nrel.kcfg\n\\kvor7qt\\etc\\kvor.kcfg\n" + abs + "\n"},
      {"rel.kcfg",
       "sPreKvor := D:\\kvor7qt\\bin\\casewright.exe\nlower e:\\kept\n"
       "D:\\D:\\x twice\nD:\\" +
           std::string(40000 - 3, 'x') + "\n"},
      {"D:\\kvor7qt\\etc\\kvor.kcfg", "Path = D:\\kvor7qt\\\n"},
      {"abs.kcfg", "nothing to change\n"}};
  EXPECT_EQ(tree(w.path()), expected);  // and no temporary file left
  EXPECT_EQ(fs::status("rel.kcfg").permissions(), fs::perms(0640));

  // From the same drive again: nothing is said or changed.
  const Result again = drivefix({"port.txt"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(tree(w.path()), expected);
}

TEST(Drivefix, StopsBeforeTouchingAnyFile) {
  struct Case {
    const char* what;
    std::string port;  // the list file ("-": none)
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::string illegal = " drivefix error: Illegal structure of portable file: port.txt\n";
  const Case cases[] = {
      {"a listed file missing",
       "E:\\\na.kcfg\nmissing.kcfg ! gone\n",
       {"port.txt"},
       1,
       " drivefix error: Not found config file: missing.kcfg\n"},
      {"line 1 without a drive", "E:/\na.kcfg\n", {"port.txt"}, 1, illegal},
      {"an empty list file", "", {"port.txt"}, 1, illegal},
      {"no list file",
       "-",
       {"port.txt "},
       1,
       " drivefix error: Not found portable file: port.txt\n"},
      {"no argument", "E:\\\na.kcfg\n", {}, 1, ""},
      {"two arguments", "E:\\\na.kcfg\n", {"port.txt", "a.kcfg"}, 1, ""},
      {"a file that cannot be replaced (no new file can be made beside it)",
       "E:\\\n/proc/self/comm\na.kcfg\n",
       {"port.txt"},
       1,
       " drivefix: Update USB-drive name from \"E:\\\" to\"D:\\\"\n >file: /proc/self/comm\n"
       " drivefix error: Cannot rewrite config file: /proc/self/comm\n"},
      {"nothing listed", "E:\\\n! only a comment\n", {"port.txt"}, 0, ""},
      {"the same drive", "D:\\\nmissing.kcfg\n", {"port.txt"}, 0, ""},
  };
  for (const Case& c : cases) {
    WinFolder w;
    if (c.port != "-") w.write("port.txt", c.port);
    w.write("a.kcfg", "E:\\kvor7qt\n");
    const auto before = tree(w.path());
    const Result r = drivefix(c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(tree(w.path()), before) << c.what;
  }
}

TEST(Drivefix, IsIdleWithoutDriveLetters) {
  kvtest::TempDir t;
  t.write("port.txt", "E:\\\na.kcfg\n");
  t.write("a.kcfg", "E:\\kvor7qt\n");
  const auto before = tree(t.path());
  // as a program under the Linux rules, and under the Windows rules in a folder without a drive
  for (const std::string kvoros : {"", "win"}) {
    const tooltest::Run r = tooltest::run("drivefix", t.path(), {"port.txt"}, kvoros);
    EXPECT_EQ(r.out, " drivefix: drive letters are not used on this system\n") << kvoros;
    EXPECT_EQ(r.status, 0) << kvoros;
    EXPECT_EQ(tree(t.path()), before) << kvoros;
  }
}

}  // namespace
