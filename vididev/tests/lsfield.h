// What the tests of the KRS block share: the real runs, steps written by the test (a grid, its
// variables file and a results file of given values), and the block or its loaders run
// in-process on a fresh context.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "casefile/kphi.h"
#include "casefile/testing/kgrfile.h"
#include "casefile/testing/krsfield.h"
#include "ftools/atStop.h"
#include "vididev/lsFieldData.h"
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

// A context on the test install tree with its listing and script in a folder of its own.
class Context {
 public:
  Context() : c_(std::make_unique<ls::LsContext>()) {
    lstest::setup(*c_, in_);
    ft::lsOpenText(c_->units.listing, listname(), true);
  }
  ls::LsContext& operator*() { return *c_; }
  ls::LsContext* operator->() { return c_.get(); }
  std::string listname() const { return d_.root() + "run.lst"; }
  // The listing so far.
  std::vector<std::string> listing() {
    c_->units.listing.flush();
    return kvtest::readlines(listname());
  }
  // The step of the prefix and step text loaded into the field data: "" or the error line
  // (no script line is current).
  std::string load(const std::string& prefix, const std::string& step = "1") {
    c_->field.PrefixRES = prefix;
    c_->field.NoResStep = step;
    return stopline([&] { ls::lsLoadFieldData(*c_); });
  }
  // The statements run as a KRS block from line 2 of the script: "" or the error line.
  std::string block(const std::string& statements) {
    lstest::openscript(c_->script, d_, "oper = KRS\n" + statements);
    return stopline([&] {
      ft::lsNextStatement(c_->script);
      ls::lsRunFieldBlock(*c_);
    });
  }

 private:
  template <class F>
  static std::string stopline(F&& f) {
    try {
      f();
    } catch (const ft::StopError& e) {
      return e.what();
    }
    return "";
  }
  lstest::Install in_;
  kvtest::TempDir d_;
  std::unique_ptr<ls::LsContext> c_;
};

}  // namespace lsfield
