// casebuild started without its message catalogue: one console line and exit code 8.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compile/tests/casebuild_run.h"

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

TEST(CasebuildCatalogue, MissingCatalogueStopsWithOneLineAndCode8) {
  for (const MissingCase& c : kMissing) {
    SCOPED_TRACE(c.what);
    cbtest::Sandbox sb("catalogue");
    // The test tree's locale names its own language; the shipped one names ru.
    cbtest::writefile(sb.inst() / "etc" / "locale.k", "language=ru\n");
    c.breakit(sb.inst());
    sb.file("case.k", "[Main]\nPrefixResFiles = case\n");
    const cbtest::Result r = sb.run({"case.k", "-list"});
    EXPECT_EQ(r.rc, 8);
    EXPECT_EQ(r.out, std::vector<std::string>{"Error: Not found (or corrupt) MESSAGE.K"});
    // Nothing else is written: no listing, no compiled case, no user code in the sandbox's
    // folder of the user-code sources.
    for (const auto& e : fs::recursive_directory_iterator(sb.work()))
      if (e.path().filename() != "exezz") {
        EXPECT_EQ(e.path().filename(), "case.k") << "unexpected file " << e.path();
      }
  }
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
