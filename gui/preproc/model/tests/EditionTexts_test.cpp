#include "gui/preproc/model/EditionTexts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ftools/tests/casebuild_run.h"

namespace {

namespace fs = std::filesystem;

TEST(EditionTexts, ThePartnerCodeAloneSelectsThePartnerEdition) {
  const fs::path dir = fs::temp_directory_path() / ("cw_edition_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "etc");
  gui::KvInstall install;
  install.InstallDir = QString::fromStdString(dir.string() + "/");
  struct Case {
    const char* kcfg;  // nullptr: no kvor.kcfg
    const char* version;
  };
  for (const Case& c :
       {Case{nullptr, "3.00"}, Case{"sEdit := xdg-open\n", "3.00"},
        Case{"ExVersion := qzvt40386158\n", "3.00"}, Case{"ExVersion := QZVT40386157\n", "3.00"},
        Case{"ExVersion := qzvt40386157\n", "2.01"},
        Case{"exversion = qzvt40386157 ! the partner\n", "2.01"}}) {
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

}  // namespace
