// updatepick run as a program on install trees of update archives and update.kcfg files.
#include "utility/updatepick/updatepick.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ftools/tests/kvtest.h"
#include "utility/tests/tooltest.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeader =
    "#==========================================\n# Kvor 7QT: Файл обновления системы\n"
    "#   НЕ редактируйте этот файл\n#==========================================\n";

struct Case {
  const char* what;
  std::vector<std::string> archives;  // files of update/
  std::optional<std::string> kcfg;    // etc/update.kcfg, none: missing
  const char* value;
};

// The install tree inst/ with the archives and update.kcfg; updatepick run from the folder
// work/ beside it. The result line, and the work folder is left empty.
std::string pick(const kvtest::TempDir& t, const Case& c, const std::string& kvoros = "") {
  for (const std::string& a : c.archives) t.write("inst/update/" + a, "PK");
  fs::create_directories(t.path() / "inst/etc");
  if (c.kcfg) t.write("inst/etc/update.kcfg", *c.kcfg);
  fs::create_directories(t.path() / "work");
  const tooltest::Run r =
      tooltest::run("updatepick", t.path() / "work", {}, kvoros, {"KVOR7QT=" + t.str() + "/inst/"});
  EXPECT_EQ(r.status, 0) << c.what;
  EXPECT_TRUE(tooltest::names(t.path() / "work").empty()) << c.what;
  return r.out;
}

TEST(Updatepick, OffersTheOldestArchiveNotApplied) {
  const std::string both = "update_01.02.23.zip\nupdate_15.10.22.zip\n";
  const Case cases[] = {
      {"the older date first",
       {"update_01.02.23.zip", "update_15.10.22.zip"},
       {},
       "update_15.10.22.zip"},
      {"the older one applied",
       {"update_01.02.23.zip", "update_15.10.22.zip"},
       kHeader + "update_15.10.22.zip\n",
       "update_01.02.23.zip"},
      {"both applied", {"update_01.02.23.zip", "update_15.10.22.zip"}, kHeader + both, "_none"},
      {"a comment after the name",
       {"update_01.02.23.zip", "update_15.10.22.zip"},
       "update_15.10.22.zip # applied\r\n",
       "update_01.02.23.zip"},
      {"names compared with letter case",
       {"update_01.02.23.zip", "update_15.10.22.zip"},
       "UPDATE_15.10.22.zip\n",
       "update_15.10.22.zip"},
      {"the year before the month and the day",
       {"update_01.01.23.zip", "update_31.12.22.zip"},
       {},
       "update_31.12.22.zip"},
      {"no upper date", {"update_01.01.52.zip"}, {}, "update_01.01.52.zip"},
      {"dated alike: the first in byte order",
       {"update_15.10.22.zip", "fix_15.10.22.zip"},
       {},
       "fix_15.10.22.zip"},
      {"full sets and other files never offered",
       {"base_all.zip", "update_01.02.23.zip", "notes.txt", "update_01.01.20.ZIP",
        ".x_01.01.20.zip"},
       {},
       "update_01.02.23.zip"},
      {"only a full set", {"base_all.zip"}, {}, "_none"},
      {"no archive", {}, {}, "_none"},
      {"letters in the date", {"update_01.02.23.zip", "update_ab.10.22.zip"}, {}, "_error2"},
      {"a name too short for a date", {"abcd.zip"}, {}, "_error2"},
      {"an applied name without a date is passed over",
       {"abcd.zip", "update_01.02.23.zip"},
       "abcd.zip\n",
       "update_01.02.23.zip"},
  };
  for (const Case& c : cases) {
    kvtest::TempDir t;
    EXPECT_EQ(pick(t, c), std::string(" ") + c.value + "\n") << c.what;
  }
}

TEST(Updatepick, CreatesUpdateKcfgWithItsHeaderBeforeReadingIt) {
  kvtest::TempDir t;
  EXPECT_EQ(pick(t, {"", {"update_15.10.22.zip"}, {}, ""}), " update_15.10.22.zip\n");
  EXPECT_EQ(kvtest::bytesOf(t.str() + "/inst/etc/update.kcfg"), kHeader);
  // no archive: nothing is created
  kvtest::TempDir empty;
  EXPECT_EQ(pick(empty, {"", {}, {}, ""}), " _none\n");
  EXPECT_FALSE(fs::exists(empty.path() / "inst/etc/update.kcfg"));
}

TEST(Updatepick, ReportsAnUnusableRecordOrFolder) {
  kvtest::TempDir t;
  t.write("inst/update/update_15.10.22.zip", "PK");
  t.write("inst/etc", "not a folder");  // update.kcfg cannot be created below it
  fs::create_directories(t.path() / "work");
  const std::vector<std::string> env = {"KVOR7QT=" + t.str() + "/inst"};
  tooltest::Run r = tooltest::run("updatepick", t.path() / "work", {}, "", env);
  EXPECT_EQ(r.out, " _error1\n");
  EXPECT_EQ(r.status, 0);
  // an etc/ without the right to write, where the permissions hold (not for root)
  fs::remove(t.path() / "inst/etc");
  if (::geteuid() != 0) {
    fs::create_directories(t.path() / "inst/etc");
    fs::permissions(t.path() / "inst/etc", fs::perms(0555));
    r = tooltest::run("updatepick", t.path() / "work", {}, "", env);
    EXPECT_EQ(r.out, " _error1\n");
    fs::permissions(t.path() / "inst/etc", fs::perms(0755));
    fs::remove_all(t.path() / "inst/etc");
  }
  // an update/ that is a file lists nothing
  fs::remove_all(t.path() / "inst/update");
  t.write("inst/update", "not a folder");
  r = tooltest::run("updatepick", t.path() / "work", {}, "", env);
  EXPECT_EQ(r.out, " _none\n");
  EXPECT_EQ(r.status, 0);
}

TEST(Updatepick, WindowsRulesNameTheResult) {
  // Under the Windows rules the paths take "\": on this file system the install folder "inst"
  // then holds the folder "inst\update" and the file "inst\etc\update.kcfg".
  kvtest::TempDir t;
  t.write("inst\\update/update_01.02.23.zip", "PK");
  t.write("inst\\update/update_15.10.22.zip", "PK");
  t.write("inst\\etc\\update.kcfg", "update_15.10.22.zip\n");
  const tooltest::Run r = tooltest::run("updatepick", t.path(), {}, "win", {"KVOR7QT=inst"});
  EXPECT_EQ(r.out, " FILEUPDATE=update_01.02.23.zip\n");
  EXPECT_EQ(r.status, 0);
}

// The choice itself: blanked entries are passed over, and only a remaining one needs a date.
TEST(Updatepick, ChoiceOverTheTable) {
  updatepick::mydata d;
  d.updatefiles = {"update_02.01.23.zip", "", "update_01.01.23.zip"};
  d.useupdatefiles = {"update_02.01.23.zip "};
  updatepick::markapplied(d);
  EXPECT_EQ(d.updatefiles[0], "");
  EXPECT_EQ(updatepick::chooseupdate(d), "update_01.01.23.zip");
  int day = 0, month = 0, year = 0;
  EXPECT_TRUE(updatepick::archivedate("01.02.03.zip", day, month, year));
  EXPECT_EQ(day * 10000 + month * 100 + year, 10203);
  EXPECT_FALSE(updatepick::archivedate("1.02.03.zip", day, month, year));
}

}  // namespace
