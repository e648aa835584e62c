// What the patch tests share: a case model whose project folder and install folder (with its
// geoobj folder) are fresh folders of the test, and one [Patches] statement read into a patch.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gui/preproc/model/TAVPatches.h"
#include "gui/preproc/model/TPatch.h"
#include "gui/preproc/model/tests/model_test.h"

namespace cwtest {

namespace fs = std::filesystem;

struct PatchModel : Model {
  fs::path Root;
  fs::path Project;  // ProjectDir
  fs::path Geoobj;   // <install>/geoobj
  std::string Install;

  PatchModel() {
    static std::atomic<int> count{0};
    Root = fs::temp_directory_path() /
           ("cw_patch_" + std::to_string(::getpid()) + "_" + std::to_string(count++));
    fs::remove_all(Root);
    Project = Root / "proj";
    Geoobj = Root / "inst" / "geoobj";
    fs::create_directories(Project);
    fs::create_directories(Geoobj);
    State.ProjectDir = Project.string() + "/";
    Install = (Root / "inst").string() + "/";
  }
  ~PatchModel() {
    std::error_code ec;
    fs::remove_all(Root, ec);
  }

  static void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  std::unique_ptr<cw::TPatch> Make() {
    return std::make_unique<cw::TPatch>(State, Macros, Install, nullptr);
  }
  // The statement (in [Patches] after the macros) read into a new patch.
  std::unique_ptr<cw::TPatch> ReadStatement(const std::string& line,
                                            const std::string& macros = "") {
    Open("[Macro Variables]\n" + macros + "[Patches]\n" + line + "\n[Properties]\n");
    auto p = Make();
    EXPECT_TRUE(File.FindSection("Patches"));
    EXPECT_TRUE(File.NextStatement());
    p->Read(File);
    return p;
  }
  static Lines Written(const cw::TPatch& p) {
    Lines out;
    p.WriteTo(out);
    return out;
  }
};

}  // namespace cwtest
