// The VTK save step: the file of the grid kind and the .vtk.series index of the run.
#include "core/output/acVTK.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/testing/stkcase.h"
#include "ftools/tests/kvspawn.h"

namespace {

using hctest::slurp;
using hctest::StkCase;

// A run of the case "pipe" in the folder dir.
struct Pipe : StkCase {
  explicit Pipe(std::int32_t StartMode = 1)
      : StkCase({3, 3, 1}, {1, 1, 1}, {0, 0, 0}, {{"T", 0, true, 4}}) {
    c.main.CaseBase = dir.root() + "pipe";
    c.cas.Start = static_cast<hc::StartKind>(StartMode);
  }
  // Saves the file (a name below the folder) at the time; the console lines.
  std::vector<std::string> save(const std::string& file, double time) {
    c.cur.Time = time;
    return hctest::run([&] { hc::acSaveVTK(c, path(file), false); }).console;
  }
  std::string series() const { return slurp(path("pipe.vtk.series")); }
};

// Whether Python's json module reads the file.
bool parses(const std::string& file) {
  const int status = kvtest::spawnWait(
      {"/usr/bin/python3", "-c", "import json,sys; json.load(open(sys.argv[1]))", file},
      kvtest::environWithout({}), {}, file + ".json.out");
  return status == 0;
}

const std::string kOpening = R"({"file-series-version": "1.0", "files": [)";
const std::string kEntry1 = R"({"name": "./pipe1.vtk", "time":  0.10000})";
const std::string kEntry2 = R"({"name": "./pipe2.vtk", "time":  0.20000})";
const std::string kEntry3 = R"({"name": "./pipe3.vtk", "time":  0.30000})";

TEST(AcSaveVTK, SeriesOfTwoSaves) {
  Pipe p;
  std::filesystem::create_directories(p.path("out"));
  EXPECT_TRUE(p.save("out/pipe1.vtk", 0.1).empty());
  EXPECT_EQ(p.series(), kOpening + kEntry1 + "]}");
  ASSERT_TRUE(parses(p.path("pipe.vtk.series")));
  EXPECT_TRUE(p.save("out/pipe2.vtk", 0.2).empty());
  // One line without a line end; the file names listed without their folder.
  EXPECT_EQ(p.series(), kOpening + kEntry1 + ", " + kEntry2 + "]}");
  EXPECT_TRUE(parses(p.path("pipe.vtk.series")));
  EXPECT_TRUE(std::filesystem::exists(p.path("out/pipe2.vtk")));
}

// A restart continues the index of the earlier run; a new run starts it afresh, also over an
// index of an earlier run.
TEST(AcSaveVTK, RestartAppendsNewRunStartsAfresh) {
  Pipe first;
  first.save("pipe1.vtk", 0.1);
  first.save("pipe2.vtk", 0.2);
  const std::string root = first.dir.root();
  {
    Pipe restart(3);
    restart.c.main.CaseBase = root + "pipe";
    restart.c.cur.Time = 0.3;
    hc::acSaveVTK(restart.c, root + "pipe3.vtk", false);
  }
  EXPECT_EQ(first.series(), kOpening + kEntry1 + ", " + kEntry2 + ", " + kEntry3 + "]}");
  EXPECT_TRUE(parses(root + "pipe.vtk.series"));
  {
    Pipe fresh(1);
    fresh.c.main.CaseBase = root + "pipe";
    fresh.c.cur.Time = 0.3;
    hc::acSaveVTK(fresh.c, root + "pipe3.vtk", false);
    fresh.c.cur.Time = 0.1;
    hc::acSaveVTK(fresh.c, root + "pipe1.vtk", false);
  }
  EXPECT_EQ(first.series(), kOpening + kEntry3 + ", " + kEntry1 + "]}");
}

TEST(AcSaveVTK, SteadyFinalSave) {
  Pipe p;
  p.save("pipe0.vtk", 0.0);
  EXPECT_EQ(p.series(), kOpening + R"({"name": "./pipe0.vtk", "time":   0.0000}]})");
  EXPECT_TRUE(parses(p.path("pipe.vtk.series")));
}

// A file that was not written is not listed: message 461 with its name on the console and in
// the listing, the index as it was and still JSON.
TEST(AcSaveVTK, FailedWriteIsNotListed) {
  Pipe p;
  p.save("pipe1.vtk", 0.1);
  hc::acOpenUnitChecked(p.c, hc::kLuListing, p.path("pipe.lst"));
  const std::string missing = p.path("gone/pipe2.vtk");
  EXPECT_EQ(p.save("gone/pipe2.vtk", 0.2), (std::vector<std::string>{"C461 " + missing}));
  hc::acCloseAllUnits(p.c.units);
  EXPECT_EQ(hctest::readlines(p.path("pipe.lst")), (std::vector<std::string>{"C461 " + missing}));
  EXPECT_EQ(p.series(), kOpening + kEntry1 + "]}");
  EXPECT_TRUE(parses(p.path("pipe.vtk.series")));
  // The next written file is listed after the first.
  p.save("pipe3.vtk", 0.3);
  EXPECT_EQ(p.series(), kOpening + kEntry1 + ", " + kEntry3 + "]}");
}

// A file cut by a full disk (the file-size limit stands for it) is no file not written: it is
// the write error naming it, and the run stops; an index that cannot be replaced (a folder in
// the way of its temporary file) is the write error naming the index. Either way the index
// keeps its earlier entries.
TEST(AcSaveVTK, FullDiskIsTheWriteError) {
  Pipe p;
  p.save("pipe1.vtk", 0.1);
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = was;
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  p.c.cur.Time = 0.2;
  const hctest::Ended cut = hctest::run([&] { hc::acSaveVTK(p.c, p.path("pipe2.vtk"), false); });
  ::setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, xfsz);
  EXPECT_EQ(cut.code, 777);
  EXPECT_EQ(cut.console, (std::vector<std::string>{"C1", "C28", p.path("pipe2.vtk")}));
  EXPECT_EQ(p.series(), kOpening + kEntry1 + "]}");

  Pipe q;
  q.c.main.CaseBase = p.dir.root() + "pipe";
  q.c.vtk.IsFirstVTKSave = false;
  std::filesystem::create_directories(p.path("pipe.vtk.series.tmp"));
  q.c.cur.Time = 0.3;
  const hctest::Ended index = hctest::run([&] { hc::acSaveVTK(q.c, p.path("pipe3.vtk"), false); });
  EXPECT_EQ(index.code, 777);
  EXPECT_EQ(index.console, (std::vector<std::string>{"C1", "C28", p.path("pipe.vtk.series")}));
  EXPECT_EQ(p.series(), kOpening + kEntry1 + "]}");
}

// A failed first save of a new run leaves an earlier run's index alone until a file is listed.
TEST(AcSaveVTK, FirstListedSaveStartsTheIndex) {
  Pipe p;
  p.save("pipe1.vtk", 0.1);
  Pipe next;
  next.c.main.CaseBase = p.dir.root() + "pipe";
  next.c.cur.Time = 0.2;
  hctest::run([&] { hc::acSaveVTK(next.c, p.path("gone/pipe2.vtk"), false); });
  EXPECT_EQ(p.series(), kOpening + kEntry1 + "]}");
  next.c.cur.Time = 0.3;
  hc::acSaveVTK(next.c, p.path("pipe3.vtk"), false);
  EXPECT_EQ(p.series(), kOpening + kEntry3 + "]}");
}

TEST(AcSeriesAppend, DropsTrailingBlanks) {
  std::string b = "[";
  hc::acSeriesAppend("  0.10000    ", b);
  hc::acSeriesAppend("", b);
  hc::acSeriesAppend("]}", b);
  EXPECT_EQ(b, "[  0.10000]}");
}

}  // namespace
