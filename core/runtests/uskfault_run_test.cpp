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

// The grid file of the sandbox read whole, changed and written back in binary form.
void rewriteGrid(const Sandbox& s, const std::function<void(cf::KgrUnstructured&)>& change) {
  const std::string name = (s.work() / "cavityoct.kgr").string();
  cf::KgrHeader h;
  cf::KgrUnstructured g;
  {
    os::Unit u;
    const int form = cf::kgrOpen(u, name);
    ASSERT_NE(form, 0);
    ASSERT_TRUE(cf::readKgrHeader(u, h, form == 1));
    ASSERT_TRUE(cf::readKgrUnstructured(u, h, g, form == 1));
  }
  change(g);
  os::Unit u;
  ASSERT_TRUE(u.open_binary(name, os::OpenStatus::Replace));
  bool ok = cf::writeKgrHeader(u, h, true) && cf::writeKgrUsSizes(u, g.sizes, true);
  for (std::size_t k = 0; k < 6; k += 2)
    ok = ok && cf::writeKgrUsAxis(u, g.axes[k], g.axes[k + 1],
                                  static_cast<std::int32_t>(g.axes[k].size()), true);
  for (const auto& p : g.nodes) ok = ok && cf::writeKgrUsNode(u, p[0], p[1], p[2], true);
  for (const auto& c : g.cells) ok = ok && cf::writeKgrUsCell(u, c.words, c.bytes, c.ints, true);
  for (const auto& f : g.faces) ok = ok && cf::writeKgrUsFace(u, f, true);
  ok = ok && u.write_value(static_cast<std::int32_t>(g.objects.size()));
  for (const auto& o : g.objects) ok = ok && cf::writeKgrUsObject(u, o, true);
  ASSERT_TRUE(ok && u.close());
}

// The last inner face of the grid (its cells far from cell 1).
cf::KgrUsFace& lastInnerFace(cf::KgrUnstructured& g) {
  for (auto f = g.faces.rbegin(); f != g.faces.rend(); ++f)
    if ((f->words[0] & 1) == 0) return *f;
  return g.faces.front();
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
    placeNonRegular(file, k.fifo);
    const Ran r = runOctree(s, 0);
    EXPECT_EQ(r.status, k.status) << joined(r.out);
    if (std::string(k.file) == "cavityoct.cord") {
      EXPECT_EQ(bytes(s.work() / "cavityoct.sord"), sord);
    }
    fs::remove(file);
    if (k.restart) replaceKidLine(s, "STARTMODE", "STARTMODE,0,1");
  }
}

// The values of the unstructured grid file are checked as they are read, serially and on 2
// processes: the first that does not hold is message 5 with the file and the value, status 9
// (each of these ran to status 0 with other results, or read out of bounds, before).
TEST(UskFaultRun, GridValuesThatDoNotHoldAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(cf::KgrUnstructured&)> change;
    std::string fault;  // the beginning of the value's line
  };
  const Case cases[] = {
      {"node outside", [](auto& g) { g.nodes[5][0] = 1.0f; }, "node(6) x = 1, not 0.."},
      {"node nan", [nan](auto& g) { g.nodes[5][1] = nan; }, "node(6) y = nan, not 0.."},
      {"level -17", [](auto& g) { g.cells[0].bytes[0] = -17; }, "level(1) = -17, not 0..2"},
      {"level 100", [](auto& g) { g.cells[9].bytes[0] = 100; }, "level(10) = 100, not 0..2"},
      {"no medium", [](auto& g) { g.cells[2].bytes[1] = 0; }, "MatF(3) = MatS(3) = 0"},
      {"object", [](auto& g) { g.cells[0].words[3] = -32768; }, "ObjID(1) = -32768, not 0..4"},
      {"fine column", [](auto& g) { g.cells[0].words[1] = 41; }, "iy(1) = 41, not 1..40"},
      {"face of one cell", [](auto& g) { lastInnerFace(g).ints[1] = lastInnerFace(g).ints[0]; },
       "face("},
      {"face moved", [](auto& g) { lastInnerFace(g).ints[1] = 1; }, "face("},
      // a contact face beyond the case's NoFaceFS (0) read out of bounds: the fuzz's find
      {"contact face", [](auto& g) { lastInnerFace(g).words[0] |= 2048; }, "face("},
  };
  for (const int ranks : {0, 2}) {
    Sandbox s("uskfault_grid");
    compileOctree(s, {kShort}, {"-p:2"});
    const std::string kgr = bytes(s.work() / "cavityoct.kgr");
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (ranks ? ", 2 processes" : ""));
      s.file("cavityoct.kgr", kgr);
      rewriteGrid(s, k.change);
      const Ran r = runOctree(s, ranks);
      EXPECT_EQ(r.status, 9);
      ASSERT_GE(r.out.size(), 3u);
      EXPECT_EQ(r.out[r.out.size() - 3], "C5 .KGR") << joined(r.out);
      EXPECT_EQ(r.out[r.out.size() - 2], "cavityoct.kgr");
      EXPECT_TRUE(r.out.back().starts_with(k.fault)) << r.out.back();
    }
    // counts of the case beyond what the file holds are refused before anything is made (on 2
    // processes the sub-domain file, whose ranges end at the grid's last cell, refuses them
    // first)
    s.file("cavityoct.kgr", kgr);
    replaceKidLine(s, "NoCELLS", "NoCELLS,0,200000000");
    const Ran r = runOctree(s, ranks);
    EXPECT_EQ(r.status, 9);
    ASSERT_FALSE(r.out.empty());
    EXPECT_TRUE(r.out.back().starts_with(
        ranks ? "line 3: IDCL=964" : "NoNodes=2162, NoCELLS=200000000, NoFaceALL=2044 need "))
        << r.out.back();
  }
}

// Bytes after the last record of the files a restart reads are refused as those of the
// structured grid are (status 9): the restart file .kcp, the cell order file .sord, the results
// file that a run starts from (StartMode 2) and, on 2 processes, the sub-domain file .upar.
TEST(UskFaultRun, BytesAfterTheLastRecordAreRefused) {
  Sandbox s("uskfault_surplus");
  compileOctree(s, {kShort}, {"-p:2"});
  ASSERT_EQ(runOctree(s, 0).status, 0);
  struct Case {
    const char* file;
    const char* startmode;
    int ranks;
    std::string last;  // the beginning of the run's last line
  };
  const Case cases[] = {
      {"cavityoct.kcp", "3", 0, "Field: "},
      {"cavityoct.sord", "3", 0, ""},
      {"cavityoct0.krs", "2", 0, "Field: "},
      {"cavityoct.upar", "1", 2, "line 4: "},
  };
  for (const Case& k : cases)
    for (const std::size_t n : {1, 4, 100}) {
      SCOPED_TRACE(std::string(k.file) + " + " + std::to_string(n));
      const std::string earlier = bytes(s.work() / k.file);
      s.file(k.file, earlier + std::string(n, '\0'));
      replaceKidLine(s, "STARTMODE", std::string("STARTMODE,0,") + k.startmode);
      if (std::string(k.startmode) == "2")
        replaceKidLine(s, "NAMESTART", "NAMESTART,0,\"cavityoct0.krs\"");
      const Ran r = runOctree(s, k.ranks);
      EXPECT_EQ(r.status, 9) << joined(r.out);
      ASSERT_FALSE(r.out.empty());
      EXPECT_TRUE(r.out.back().starts_with(k.last)) << joined(r.out);
      s.file(k.file, earlier);
      replaceKidLine(s, "STARTMODE", "STARTMODE,0,1");
      replaceKidLine(s, "NAMESTART", "NAMESTART,0,\"\"");
    }
}

// A second stop signal during the final save ends the run at once and leaves the save's
// temporary files; the next start of the case deletes them, whatever it does next (here it
// stops at once on a grid file that is not there).
TEST(UskFaultRun, TemporaryFilesOfAnEndedSaveGoAtTheNextStart) {
  Sandbox s("uskfault_tmp");
  compileOctree(s, {kShort});
  for (const char* f : {"cavityoct.kcp.tmp", "cavityoct0.krs.tmp", "cavityoct.sord.tmp"})
    s.file(f, "cut");
  fs::remove(s.work() / "cavityoct.kgr");
  EXPECT_EQ(runOctree(s, 0).status, 9);
  for (const char* f : {"cavityoct.kcp.tmp", "cavityoct0.krs.tmp", "cavityoct.sord.tmp"})
    EXPECT_FALSE(fs::exists(s.work() / f)) << f;
}
