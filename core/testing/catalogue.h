// The shipped message catalogues (dist/languages/, as the build stages them) for the tests that
// check console lines as the user reads them. Needs KV_STAGE, the staged install tree.
#pragma once

#include <filesystem>
#include <string>

#include "ftools/atTOOLS.h"
#include "ftools/tests/kvtest.h"

namespace hctest {

// An install folder whose start-up reads the shipped catalogue of lang ("ru" or "en"): the
// staged languages/message_<lang>.k and an etc/locale.k naming lang.
class ShippedCatalogue {
 public:
  explicit ShippedCatalogue(const std::string& lang) : lang_(lang) {
    const std::string name = "languages/message_" + lang + ".k";
    std::filesystem::create_directories(dir_.path() / "languages");
    std::filesystem::copy_file(std::filesystem::path(KV_STAGE) / name, dir_.path() / name);
    dir_.write("etc/locale.k", "language=" + lang + "\n");
  }
  // The folder as KVOR7QT names it (ending with "/").
  std::string root() const { return dir_.root(); }
  // The tools' start-up state of the folder.
  ft::Tools tools() const {
    ft::Tools t;
    t.pathkvor = root();
    t.lang = lang_;
    return t;
  }

 private:
  kvtest::TempDir dir_;
  std::string lang_;
};

}  // namespace hctest
