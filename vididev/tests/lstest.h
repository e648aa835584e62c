// What eddystat's tests share: an install tree whose scriptplot is the recorder, a reader on a
// script text, a context loaded with the test catalogue, runs of the real program.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ftools/tests/kvrecord.h"
#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"
#include "vididev/lsContext.h"

namespace lstest {

namespace fs = std::filesystem;

// The test install tree (catalogue "C<N>", locale "tt", the python template) with kvrecord as
// bin/scriptplot; the recorder's log and status come from the environment of the run.
class Install {
 public:
  Install() {
    for (const char* sub : {"etc", "languages", "script"})
      fs::create_directory_symlink(fs::path(KV_TESTSTAGE) / sub, d_.path() / sub);
    fs::create_directories(d_.path() / "bin");
    fs::create_symlink(KV_KVRECORD, d_.path() / "bin" / "scriptplot");
  }
  std::string root() const { return d_.root(); }  // ending with "/"
  std::string eddystat() const { return std::string(KV_BIN) + "/eddystat"; }

 private:
  kvtest::TempDir d_;
};

// A folder of its own as the working folder while the object lives.
class InFolder {
 public:
  InFolder() : back_(fs::current_path()) { fs::current_path(d_.path()); }
  ~InFolder() { fs::current_path(back_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  const kvtest::TempDir& dir() const { return d_; }
  std::string root() const { return d_.root(); }
  // The names of the folder's entries, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(d_.path())) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }

 private:
  kvtest::TempDir d_;
  fs::path back_;
};

// A context as lsMain leaves it before the blocks, on the install tree: the test catalogue,
// the graph defaults, the output folder.
inline void setup(ls::LsContext& c, const Install& in, const std::string& outdir = "") {
  c.main.tools.pathkvor = in.root();
  c.main.tools.lang = "tt";
  ls::lsLoadMessages(c.main);
  ls::lsGraphInit(c.graph);
  c.main.outdir = outdir;
}

// The script reader on a file of the text.
inline void openscript(ft::LsScript& s, const kvtest::TempDir& d, const std::string& text) {
  const std::string p = d.write("script.txt", text);
  ft::lsOpenText(s.unit, p);
}

// One run of the real program.
struct Run {
  int status = -1;
  std::vector<std::string> console;  // standard output and error, line by line
};
inline Run run(const Install& in, const std::vector<std::string>& args, const fs::path& cwd,
               const std::vector<std::string>& env = {}) {
  std::vector<std::string> argv{in.eddystat()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> e = kvtest::environWithout(
      {"KVOR7QT", "KVOROS", "KVRECORD_LOG", "KVRECORD_STATUS", "KVRECORD_WAITMS"});
  bool own = false;  // the caller's install folder instead of the tree's
  for (const std::string& v : env) own = own || v.starts_with("KVOR7QT=");
  if (!own) e.push_back("KVOR7QT=" + in.root());
  e.insert(e.end(), env.begin(), env.end());
  const fs::path out = cwd / ".console";
  Run r;
  r.status = kvtest::spawnWait(argv, e, cwd, out, out);
  r.console = kvtest::readlines(out);
  fs::remove(out);
  return r;
}

// The banner lines of the console and the listing.
inline std::vector<std::string> banner() {
  return ls::lsBannerLines();
}

}  // namespace lstest
