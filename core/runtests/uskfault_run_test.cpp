// hydrocore on the octree cavity of the examples (compiled by casebuild) under bad input and
// faults: a compiled case without cells, serially and on 2 processes. Texts are exact through
// the test catalogue ("C<N>").
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "casefile/kgr.h"
#include "core/runtests/cavityrun.h"
#include "core/runtests/sandbox.h"

namespace {

using namespace runtest;
using namespace std::chrono_literals;

// The example octree cavity with whole lines replaced, compiled in the sandbox (-p:2 also writes
// the sub-domain file of a run on 2 processes).
void compileOctree(const Sandbox& s, const std::vector<std::pair<std::string, std::string>>& edits,
                   const Lines& options = {}) {
  std::string text;
  for (std::string l : readlines(fs::path(KV_TESTDATA) / ".." / "examples/cavityoct/cavityoct.k")) {
    for (const auto& [from, to] : edits)
      if (l == from) l = to;
    text += l + "\n";
  }
  s.file("cavityoct.k", text);
  Lines args = {"cavityoct.k", "-nologo", "-nogenf90"};
  args.insert(args.end(), options.begin(), options.end());
  ASSERT_EQ(s.run(kCasebuild, args).status, 2);
}

const std::pair<std::string, std::string> kShort = {"MaxSweep = 3000", "MaxSweep = 3"};

Ran runOctree(const Sandbox& s, int ranks) {
  return s.finish(
      s.start(kHydrocore, ranks > 0 ? Lines{"cavityoct.kid", "-p:"} : Lines{"cavityoct.kid"},
              ranks),
      60s);
}

// The compiled case's line of the key replaced by the given one.
void replaceKidLine(const Sandbox& s, const std::string& key, const std::string& line) {
  std::string text;
  bool found = false;
  for (const std::string& l : readlines(s.work() / "cavityoct.kid")) {
    const bool hit = l.rfind(key + ",", 0) == 0;
    found = found || hit;
    text += (hit ? line : l) + "\n";
  }
  ASSERT_TRUE(found) << key;
  s.file("cavityoct.kid", text);
}

}  // namespace

// A compiled case whose grid has no cell (as casebuild wrote for a blocked domain before it
// refused one) does not run to an empty "success": message 650 with the count, serially and on
// 2 processes.
TEST(UskFaultRun, CaseWithoutCellsIsRefused) {
  for (const int ranks : {0, 2}) {
    SCOPED_TRACE(ranks);
    Sandbox s("uskfault_nocells");
    compileOctree(s, {kShort}, {"-p:2"});
    replaceKidLine(s, "NoCELLS", "NoCELLS,0,0");
    const Ran r = runOctree(s, ranks);
    EXPECT_EQ(r.status, 9);
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(Lines(r.out.end() - 2, r.out.end()), (Lines{"C650", "NoCELLS=0"})) << joined(r.out);
    EXPECT_FALSE(fs::exists(s.work() / "cavityoct0.krs"));
  }
}

// The cell order files are read only as regular files: a FIFO or a link to /dev/zero in place of
// the .cord holds neither the first results save (the run ends, with the note that no .sord was
// written) nor a restart, and the .sord of the earlier run stays as it was; a .sord that is a
// FIFO refuses the restart at once.
TEST(UskFaultRun, CellOrderFilesThatAreNoRegularFiles) {
  Sandbox s("uskfault_order");
  compileOctree(s, {kShort});
  ASSERT_EQ(runOctree(s, 0).status, 0);
  const std::string sord = bytes(s.work() / "cavityoct.sord");
  ASSERT_FALSE(sord.empty());
  const std::string cord = bytes(s.work() / "cavityoct.cord");
  struct Case {
    const char* name;
    const char* file;
    bool fifo;
    bool restart;
    int status;
  };
  const Case cases[] = {
      {"cord fifo", "cavityoct.cord", true, false, 0},
      {"cord device", "cavityoct.cord", false, false, 0},
      {"cord fifo, restart", "cavityoct.cord", true, true, 9},
      {"sord fifo, restart", "cavityoct.sord", true, true, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    s.file("cavityoct.cord", cord);
    s.file("cavityoct.sord", sord);
    if (k.restart) replaceKidLine(s, "STARTMODE", "STARTMODE,0,3");
    const fs::path file = s.work() / k.file;
    fs::remove(file);
    if (k.fifo) {
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    } else {
      fs::create_symlink("/dev/zero", file);
    }
    const Ran r = runOctree(s, 0);
    EXPECT_EQ(r.status, k.status) << joined(r.out);
    if (std::string(k.file) == "cavityoct.cord") {
      EXPECT_EQ(bytes(s.work() / "cavityoct.sord"), sord);
    }
    fs::remove(file);
    if (k.restart) replaceKidLine(s, "STARTMODE", "STARTMODE,0,1");
  }
}
