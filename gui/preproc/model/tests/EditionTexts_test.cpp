/*
 * Checks which edition texts SetVersionTexts returns for different contents of etc/kvor.kcfg in a
 * temporary install folder, and how ProjectDirOf and a new ModelState treat the project folder.
 */
#include "gui/preproc/model/EditionTexts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ftools/tests/casebuild_run.h"
#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/testing/ModelFakes.h"

namespace {

namespace fs = std::filesystem;

TEST(EditionTexts, ThePartnerCodeAloneSelectsThePartnerEdition) {
  // The process id keeps parallel runs in separate folders; a leftover folder of the same name is
  // cleared first.
  const fs::path dir = fs::temp_directory_path() / ("cw_edition_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "etc");
  gui::KvInstall install;
  install.InstallDir = QString::fromStdString(dir.string() + "/");
  struct Case {
    const char* kcfg;  // nullptr: no kvor.kcfg
    const char* version;
  };
  // The value must match exactly: another last digit or upper case letters still give 3.00. The
  // key may be in lower case, "=" may replace ":=", and a "!" comment may follow.
  for (const Case& c :
       {Case{nullptr, "3.00"}, Case{"sEdit := xdg-open\n", "3.00"},
        Case{"ExVersion := qzvt40386158\n", "3.00"}, Case{"ExVersion := QZVT40386157\n", "3.00"},
        Case{"ExVersion := qzvt40386157\n", "2.01"},
        Case{"exversion = qzvt40386157 ! the partner\n", "2.01"}}) {
    // Removed on each pass, so that no case sees the file of the one before and the nullptr case
    // really has none.
    fs::remove(dir / "etc" / "kvor.kcfg");
    if (c.kcfg != nullptr) cbtest::writefile(dir / "etc" / "kvor.kcfg", c.kcfg);
    const cw::TEditionTexts t = cw::SetVersionTexts(install);
    const std::string label = c.kcfg == nullptr ? "none" : c.kcfg;
    EXPECT_EQ(t.AppVersion, c.version) << label;
    EXPECT_EQ(t.AppName, "Препроцессор Kvor casewright") << label;
    EXPECT_EQ(t.HeaderName, "casewright") << label;
    EXPECT_EQ(t.CaptionPrefix, "Препроцессор casewright:") << label;
    EXPECT_EQ(t.AppNotice, "© 1985-2023") << label;
    EXPECT_EQ(t.AppContact, "") << label;
  }
  fs::remove_all(dir);
}

// The folder of the open K-file keeps its letter case: a geometry file chosen in it is found
// again under the Linux rules.
TEST(ModelState, TheProjectFolderKeepsItsLetterCase) {
  EXPECT_EQ(cw::ProjectDirOf("/home/U/Cases/Pipe.k", true), "/home/U/Cases/");
  EXPECT_EQ(cw::ProjectDirOf("C:\\Work\\Pipe.k", false), "C:\\Work\\");
  // A bare file name has no folder part, and the result is empty rather than "./".
  EXPECT_EQ(cw::ProjectDirOf("Pipe.k", true), "");
  cw::testing::RecordingNotifier n;
  const cw::ModelState s(n);
  EXPECT_FALSE(s.ProjectChanged);
  EXPECT_TRUE(s.ProjectDir.empty());
  for (float v : s.DomainBox) EXPECT_EQ(v, 0);
}

}  // namespace
