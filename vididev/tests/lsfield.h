// What the tests of the KRS block share: the real runs, steps written by the test (a grid, its
// variables file and a results file of given values), and the block or its loaders run
// in-process on a fresh context.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "casefile/kphi.h"
#include "casefile/testing/kgrfile.h"
#include "casefile/testing/krsfield.h"
#include "ftools/atStop.h"
#include "ftools/tests/kvrecord.h"
#include "vididev/lsFieldData.h"
#include "vididev/lsPatch2D.h"
#include "vididev/lsTimeBlock.h"
#include "vididev/tests/lstest.h"

namespace lsfield {

namespace fs = std::filesystem;

// The prefix of a real run: build/realruns/<run>/<prefix>.
inline std::string realrun(const std::string& run, const std::string& prefix) {
  return std::string(KV_REALRUNS) + "/" + run + "/" + prefix;
}

// Copies the files of a real run's prefix (grid, variables, results, layers) into the folder.
inline void copyrun(const std::string& run, const std::string& prefix, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(fs::path(KV_REALRUNS) / run)) {
    const std::string n = e.path().filename();
    if (n.starts_with(prefix) && (n.ends_with(".kgr") || n.ends_with(".kphi") ||
                                  n.ends_with(".krs") || n.ends_with(".kcbl")))
      fs::copy_file(e.path(), to / n, fs::copy_options::overwrite_existing);
  }
}

// casebuild of the stage on the K-file in the folder: its status.
inline int casebuild(const fs::path& folder, const std::string& kfile) {
  std::vector<std::string> env = kvtest::environWithout({"KVOR7QT", "KVOROS"});
  env.push_back(std::string("KVOR7QT=") + KV_STAGE + "/");
  return kvtest::spawnWait({std::string(KV_BIN) + "/casebuild", kfile, "-nologo", "-nogenf90"}, env,
                           folder, folder / "casebuild.out", folder / "casebuild.out");
}

// An octree box of the K-file language: its size and base cells, the variables it holds, its
// refinement (level zones as Volume patches with their MINLEVEL data), compiled by casebuild.
struct Box {
  std::array<float, 3> size{1, 1, 1};
  std::array<int, 3> cells{4, 4, 4};
  std::string vars = "PF, UGX";
  int MaxLevel = 0;
  bool IsNoRefZ = false;
  int BSWallLevel = 0;               // the level of the wall at X = 0
  std::vector<std::string> grid;     // further [Unstructed Cartesian Grid] lines
  std::vector<std::string> special;  // [Special Data] lines
  std::vector<std::string> patches;  // further [Patches] lines
};
// Compiles the box in the folder (made when missing): its results prefix.
inline std::string compile(const fs::path& folder, const Box& b) {
  fs::create_directories(folder);
  std::ofstream k(folder / "box.k");
  k << "!$CODE_UTF8\n[Description]\nBox.\n[Macro Variables]\n[Main]\nVariantTitle = \"Box\"\n"
       "PrefixResFiles = box\nWayOfSolve = 2\nIsSteady = T\nTypeMesh = 3\nIsBinFormat = T\n"
       "[Special Data]\n";
  for (const std::string& l : b.special) k << l << "\n";
  k << "[PHI Variables]\nUsed(" << b.vars << ")\n[Solver]\n";
  const char* axes[3] = {"XR", "YFI", "ZZ"};
  for (int d = 0; d < 3; ++d)
    k << "[" << axes[d] << " Grid]\nZone(1) = " << b.size[static_cast<std::size_t>(d)] << ", "
      << b.cells[static_cast<std::size_t>(d)] << ", 1, 1\n";
  k << "[Unstructed Cartesian Grid]\nMaxLevel = " << b.MaxLevel
    << "\nIsNoRefZ = " << (b.IsNoRefZ ? "T" : "F")
    << "\nBSLevel = 0\nBSWallLevel = " << b.BSWallLevel << "\n";
  for (const std::string& l : b.grid) k << l << "\n";
  k << "[Control]\n[Properties]\nPROP(\"Water.Dens\") = 1000\n[Patches]\n"
       "Box = Domain(10, Water)\nWall = PATCH(Wall, 3, 0, 0, 0, 0, "
    << b.size[1] << ", " << b.size[2] << ")\n";
  for (const std::string& l : b.patches) k << l << "\n";
  k << "[Boundary Conditions]\n[Sources]\n[Parall]\n[User Data]\n[Internal Sources]\n"
       "[Porous Models]\n[Turbulence]\n[User Variables]\n[User Scalars]\n"
       "[Vector Variables]\n[User Event]\n[User Fortran Fields]\n[User Fortran Variables]\n"
       "[User Fortran Subroutines]\n";
  k.close();
  EXPECT_EQ(casebuild(folder, "box.k"), 2) << kvtest::bytesOf((folder / "casebuild.out").string());
  return (folder / "box").string();
}

// <prefix>.kphi of these PHI variables, user variables and user scalars.
inline void writekphi(const std::string& prefix, const std::vector<std::string>& phi,
                      const std::vector<std::string>& user = {},
                      const std::vector<std::string>& scalars = {}) {
  cf::KphiFile k;
  for (std::size_t i = 0; i < phi.size(); ++i)
    k.phi.push_back({phi[i], static_cast<std::int32_t>(i + 1), cf::KphiLocation::Flow});
  for (const std::string& n : user) k.user.push_back({n, 0, cf::KphiLocation::Flow});
  k.scalars = scalars;
  os::Unit u;
  ASSERT_TRUE(u.open_binary(prefix + ".kphi", os::OpenStatus::Replace));
  ASSERT_TRUE(cf::writeKphi(u, k));
  ASSERT_TRUE(u.close());
}

// The value v + 1 + 2x + 3y + 4z of variable v (from 0) at a point.
inline double linearat(int v, double x, double y, double z) {
  return v + 1 + 2 * x + 3 * y + 4 * z;
}
inline float linear(int v, const cftest::KrsFieldPoint& p) {
  return static_cast<float>(v) + 1 + 2 * p.x + 3 * p.y + 4 * p.z;
}
// A step of the grid and variables: <prefix>.kgr, <prefix>.kphi and <prefix><step>.krs of the
// linear values at the cells or, with nodes, at the nodes; the results file's name.
inline std::string writestep(const std::string& prefix, const cftest::KgrUsFile& g,
                             const std::vector<std::string>& phi, bool nodes = false,
                             bool isbin = true, const std::string& step = "1") {
  cftest::writeKgrUsFile(prefix + ".kgr", g, isbin);
  writekphi(prefix, phi);
  cftest::KrsFieldOptions o;
  o.isbin = isbin;
  o.DataMode = nodes ? 2 : 1;
  return cftest::writeKrsField(cftest::readKrsFieldGrid(prefix), prefix, step, o, linear);
}

// A context on the test install tree with its listing and script in a folder of its own, its
// loads and blocks run in a working folder of its own (where the graph scripts are made) with
// the recorder's log there.
class Context {
 public:
  Context() : c_(std::make_unique<ls::LsContext>()) {
    lstest::setup(*c_, in_, out_.root());
    ft::lsOpenText(c_->units.listing, listname(), true);
    ::setenv("KVRECORD_LOG", (here_.root() + "kvrecord.log").c_str(), 1);
  }
  ~Context() { ::unsetenv("KVRECORD_LOG"); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ls::LsContext& operator*() { return *c_; }
  ls::LsContext* operator->() { return c_.get(); }
  std::string listname() const { return d_.root() + "run.lst"; }
  // The folder of the output files (the program's -od:).
  const kvtest::TempDir& out() const { return out_; }
  // The working folder of the loads and blocks.
  const kvtest::TempDir& here() const { return here_; }
  // The listing so far.
  std::vector<std::string> listing() {
    c_->units.listing.flush();
    return kvtest::readlines(listname());
  }
  // The plots shown so far: the recorder's records, the graph script its file.
  std::vector<kvtest::KvRecord> plots() const {
    return kvtest::readKvRecords(here_.root() + "kvrecord.log");
  }
  // The console of the last load or block, line by line.
  const std::vector<std::string>& console() const { return console_; }
  // The step of the prefix and step text loaded into the field data: "" or the error line
  // (no script line is current).
  std::string load(const std::string& prefix, const std::string& step = "1") {
    c_->field.PrefixRES = prefix;
    c_->field.NoResStep = step;
    return stopline([&] { ls::lsLoadFieldData(*c_); });
  }
  // The statements run as a block (KRS unless named: TimeValues, PATCH2D) from line 2 of the script: "" or the
  // error line.
  std::string block(const std::string& statements, const std::string& name = "KRS") {
    const ft::OsRule os = c_->script.os;
    c_->script = ft::LsScript{};  // a reader of its own: the last block may have stopped mid-way
    c_->script.os = os;
    lstest::openscript(c_->script, d_, "oper = " + name + "\n" + statements);
    return stopline([&] {
      ft::lsNextStatement(c_->script);
      if (name == "KRS")
        ls::lsRunFieldBlock(*c_);
      else if (name == "PATCH2D")
        ls::lsRunPatch2DBlock(*c_);
      else
        ls::lsRunTimeBlock(*c_);
    });
  }

 private:
  template <class F>
  std::string stopline(F&& f) {
    std::string error;
    const fs::path back = fs::current_path();
    fs::current_path(here_.path());
    testing::internal::CaptureStdout();
    try {
      f();
    } catch (const ft::StopError& e) {
      error = e.what();
    }
    fs::current_path(back);
    console_.clear();
    std::istringstream in(testing::internal::GetCapturedStdout());
    for (std::string l; std::getline(in, l);) console_.push_back(l);
    return error;
  }
  lstest::Install in_;
  kvtest::TempDir here_, d_, out_;
  std::unique_ptr<ls::LsContext> c_;
  std::vector<std::string> console_;
};

}  // namespace lsfield
