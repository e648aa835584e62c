// casebuild started without its message catalogue: the catalogue's console line, then the file
// looked for and where the install folder came from, and exit code 8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"

namespace {

namespace fs = std::filesystem;

struct MissingCase {
  const char* what;
  void (*breakit)(const fs::path& inst);  // makes the install tree lack its catalogue
};

const MissingCase kMissing[] = {
    {"no languages folder", [](const fs::path& inst) { fs::remove_all(inst / "languages"); }},
    {"no catalogue of the locale's language",
     [](const fs::path& inst) { fs::remove(inst / "languages" / "message_ru.k"); }},
    {"catalogue is a folder",
     [](const fs::path& inst) {
       fs::remove(inst / "languages" / "message_ru.k");
       fs::create_directories(inst / "languages" / "message_ru.k");
     }},
};

TEST(CasebuildCatalogue, MissingCatalogueNamesTheFileAndStopsWithCode8) {
  for (const MissingCase& c : kMissing) {
    SCOPED_TRACE(c.what);
    cbtest::Sandbox sb("catalogue");
    // The test tree's locale names its own language; the shipped one names ru.
    cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=ru\n");
    c.breakit(sb.inst());
    sb.file("case.k", "[Main]\nPrefixResFiles = case\n");
    const cbtest::Result r = sb.run({"case.k", "-list"});
    EXPECT_EQ(r.rc, 8);
    const std::string inst = sb.inst().string() + "/";
    EXPECT_EQ(r.out, (std::vector<std::string>{"Error: Not found (or corrupt) MESSAGE.K",
                                               "Looked for " + inst +
                                                   "languages/message_ru.k (install folder from "
                                                   "KVOR7QT=" +
                                                   inst + ")"}));
    // Nothing else is written: no listing, no compiled case, no user code in the sandbox's
    // folder of the user-code sources.
    for (const auto& e : fs::recursive_directory_iterator(sb.work()))
      if (e.path().filename() != "exezz") {
        EXPECT_EQ(e.path().filename(), "case.k") << "unexpected file " << e.path();
      }
  }
}

// Without KVOR7QT the install folder is kvor7qt/ in the home folder; when that has no catalogue
// the line after the catalogue's says to set KVOR7QT.
TEST(CasebuildCatalogue, WithoutKVOR7QTTheHomeFolderIsNamed) {
  cbtest::Sandbox sb("catalogue_home");
  sb.file("case.k", "[Main]\nPrefixResFiles = case\n");
  const std::string home = (sb.inst() / "home").string();
  std::vector<std::string> env = {"HOME=" + home};
  for (const std::string& e : kvtest::environWithout({"KVOR7QT", "KFILEDIR", "KVOROS", "HOME"}))
    env.push_back(e);
  const cbtest::Result r = sb.spawn({std::string(KV_BIN) + "/casebuild", "case.k"}, env, false);
  EXPECT_EQ(r.rc, 8);
  EXPECT_EQ(r.out, (std::vector<std::string>{
                       "Error: Not found (or corrupt) MESSAGE.K",
                       "Looked for " + home +
                           "/kvor7qt/languages/message_ru.k (KVOR7QT is not set: set it to the "
                           "install folder)"}));
}

TEST(CasebuildCatalogue, WithItsCatalogueTheCompileStarts) {
  // The same install tree with its catalogue in place: the banner comes first and the
  // catalogue's texts are used.
  cbtest::Sandbox sb("catalogue_ok");
  cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=ru\n");
  sb.file("case.k", "[Main]\nPrefixResFiles = case\n");
  const cbtest::Result r = sb.run({"case.k"});
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out[0], "Kvor: Compiler K-language. Version 3.01 (000001)");
  for (const auto& l : r.out) EXPECT_EQ(l.find("MESSAGE.K"), std::string::npos) << l;
  for (const auto& l : r.out) EXPECT_EQ(l.find("?????"), std::string::npos) << l;
}

}  // namespace
