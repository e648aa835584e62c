// Results and restart files in a serial run: the header the solver writes, the file names,
// and the start of the restart read with its checks against the case. The byte fixtures are
// those of testdata/krs (written by gfortran, checked by hand: testdata/krs/README).
#include "core/output/acResults.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acModels.h"
#include "core/case/acUserVars.h"
#include "core/equation/acUserCalc.h"
#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

std::string fixture(const std::string& name) {
  return std::string(KV_TESTDATA) + "/krs/" + name;
}

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The case of struct_u0.krs (structured 12 x 8 x 1, NoPHI 3, one saved and one unsaved user
// variable, no user scalars) or unstruct_u2.krs (TypeMesh 3, NFX/NFY/NFZ 4 4 2, 10 cells, 20
// nodes, no saved user variable, two user scalars), with the tables allocated and filled.
void setCase(HcContext& c, bool structured) {
  cf::KidMain& m = c.cas.Main;
  m.NoPHI = 3;
  if (structured) {
    m.TypeMesh = 1;
    m.NX = 12;
    m.NY = 8;
    m.NZ = 1;
    m.NoUSER = 2;
  } else {
    m.TypeMesh = 3;
    m.NFX = 4;
    m.NFY = 4;
    m.NFZ = 2;
    m.NoCELLS = 10;
    m.NoNodes = 20;
    m.NoUSERSCAL = 2;
  }
  c.cas.IsUnstructured = !structured;
  c.cas.IsStructured = structured;
  acAllocCaseTables(c);
  const float relax[] = {0.7f, 0.3f, 1.0f};
  for (int i = 1; i <= 3; ++i) c.cas.PhiINFO(i).Relax = relax[i - 1];
  if (structured) c.cas.UserInfo(2).Saved = false;
  if (!structured) {
    c.cas.UserScalar(1).Value = 1.5f;
    c.cas.UserScalar(2).Value = -2.0f;
  }
}

KrsRunValues runValues(bool structured) {
  KrsRunValues v;
  v.Time = structured ? 0.1f : 1.0e5f;
  v.dTime = structured ? 0.01f : 0.5f;
  v.NextSaveTime = structured ? 0.2f : 1.0e5f;
  v.iTIME = structured ? 10 : 7;
  v.SaveCount = structured ? 3 : 12;
  v.Dev = {101325.0f, -0.5f, 0.0f, 20.0f, 25.0f, 1500.0f, 0.0f, 180.0f};
  return v;
}

// The structured case of setCase without variables, reading a start file (StartMode 2) that
// holds the header h (of the case's grid) alone, with `tail` after it, in either form.
void headerOnlyStart(HcContext& c, std::int32_t NoUSERSCAL, cf::KrsHeader& h,
                     const std::string& name, bool isbin, std::string_view tail = {}) {
  setCase(c, true);
  c.cas.Main.NoPHI = 0;
  c.cas.Main.NoUSERSCAL = NoUSERSCAL;
  c.cas.Main.StartMode = 2;
  c.cas.Start = StartKind::FromResults;
  c.cas.Main.NameStart = name;
  acAllocCaseTables(c);
  h.Head.NX = 12;
  h.Head.NY = 8;
  os::Unit u;
  ASSERT_TRUE(isbin ? u.open_binary(name, os::OpenStatus::Replace)
                    : u.open_text(name, os::OpenStatus::Replace));
  cf::KrsUnitOut out(u, isbin);
  ASSERT_TRUE(cf::krsWriteHeader(out, h, isbin));
  u.write_bytes(tail.data(), tail.size());
}

// The loops' user event recorded, their other steps the solver's.
struct EventSteps final : AcLoopSteps {
  std::vector<std::int32_t> bits;
  void acCalcUserEvent(HcContext&, std::int32_t bit) override { bits.push_back(bit); }
};

class SolverResults : public testing::Test {
 protected:
  void SetUp() override {
    hctest::setup(c);
    c.main.CaseBase = d.root() + "pipe";
  }
  kvtest::TempDir d;
  HcContext c;
};

// Both grid kinds, both forms; an existing file of the name is replaced.
TEST_F(SolverResults, HeaderOfBothGridKindsInBothForms) {
  const struct {
    bool structured, isbin;
    std::int32_t DataMode;
    const char* fixture;
  } cases[] = {
      {true, true, 2, "struct_u0.krs"},  // a structured file holds cells whatever the mode
      {true, false, 1, "struct_u0_text.krs"},
      {false, true, 2, "unstruct_u2.krs"},
      {false, false, 2, "unstruct_u2_text.krs"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.fixture);
    HcContext c;
    hctest::setup(c);
    setCase(c, k.structured);
    acSetUnitMode(c.units, kLuResultsOut, k.isbin ? kUnitBinary : kUnitText, 0);
    const std::string name = d.write(k.fixture, std::string(1000, 'x'));
    acOpenResultFile(c, name, k.DataMode, runValues(k.structured));
    acCloseResultFile(c);
    EXPECT_EQ(bytes(name), bytes(fixture(k.fixture)));
    EXPECT_FALSE(std::filesystem::exists(acResultTempName(name)));
  }
}

// The first header value that is not a finite number is named: the time and time step, the
// reference pressure and the drive's values, a user scalar; none when all are finite.
TEST_F(SolverResults, HeaderValueThatIsNotFiniteIsNamed) {
  setCase(c, false);
  c.cas.UserScalar(2).Name = "Flux            ";
  EXPECT_EQ(acKrsNotFinite(c), "");
  const float inf = std::numeric_limits<float>::infinity();
  c.cas.UserScalar(2).Value = -inf;
  EXPECT_EQ(acKrsNotFinite(c), "Flux");
  c.results.RETAU_MID = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(acKrsNotFinite(c), "RETAU_MID");
  c.cas.P0 = inf;
  EXPECT_EQ(acKrsNotFinite(c), "P0");
  c.tgrid.dTime = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(acKrsNotFinite(c), "dTime");
}

TEST_F(SolverResults, OpenFailureIsMessage21WithTheName) {
  setCase(c, true);
  const std::string name = d.root() + "no/such/folder/pipe1.krs";
  const hctest::Ended e = hctest::run([&] { acOpenResultFile(c, name, 1, runValues(true)); });
  EXPECT_EQ(e.code, kErrorStopCode);
  EXPECT_EQ(e.console, (Lines{"C1", "C21", name}));
}

// A save is written under a temporary name and put in place only once it is whole: one that
// fails (the file-size limit a full disk stands for, or a folder in the way of the rename)
// leaves the earlier file as it was and no temporary file, and is the write error naming it.
TEST_F(SolverResults, SaveThatCannotBeWrittenLeavesTheEarlierFile) {
  setCase(c, true);
  const std::string earlier = d.write("pipe0.krs", "earlier results");
  const std::string folder = d.root() + "pipe1.krs";
  std::filesystem::create_directories(folder + "/kept");
  for (const std::string& name : {earlier, folder}) {
    SCOPED_TRACE(name);
    HcContext c;
    hctest::setup(c);
    setCase(c, true);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
    if (name == earlier) {
      rlimit small = was;
      small.rlim_cur = 64;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    acOpenResultFile(c, name, 1, runValues(true));
    const hctest::Ended e = hctest::run([&] { acCloseResultFile(c); });
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, xfsz);
    EXPECT_EQ(e.code, kErrorStopCode);
    EXPECT_EQ(e.console, (Lines{"C1", "C28", name}));
    EXPECT_FALSE(std::filesystem::exists(acResultTempName(name)));
    EXPECT_FALSE(c.units.isOpen(kLuResultsOut));
  }
  EXPECT_EQ(bytes(earlier), "earlier results");
  EXPECT_TRUE(std::filesystem::exists(folder + "/kept"));
}

// A stop while a save is being written drops the temporary file; the earlier file stays.
TEST_F(SolverResults, StopDuringASaveDropsItsTemporaryFile) {
  setCase(c, true);
  const std::string name = d.write("pipe.kcp", "earlier restart");
  acOpenResultFile(c, name, 1, runValues(true));
  ASSERT_TRUE(std::filesystem::exists(acResultTempName(name)));
  acDropResultFile(c);
  EXPECT_FALSE(std::filesystem::exists(acResultTempName(name)));
  EXPECT_FALSE(c.units.isOpen(kLuResultsOut));
  EXPECT_EQ(bytes(name), "earlier restart");
}

// A start file with bytes after its last record is refused (message 60 with their count), in
// either form: in the binary form before any value is read, by the size the header implies. A
// FIFO or a device in its place is not opened (59).
TEST_F(SolverResults, StartFileWithSurplusBytesOrNoRegularFile) {
  for (const bool isbin : {true, false}) {
    for (const int extra : {0, 8}) {
      SCOPED_TRACE(std::to_string(isbin) + " " + std::to_string(extra));
      HcContext c;
      hctest::setup(c);
      cf::KrsHeader h;
      const std::string name = d.root() + "start" + std::to_string(isbin) + ".krs";
      headerOnlyStart(c, 0, h, name, isbin, std::string("12345678").substr(0, extra));
      const hctest::Ended e = hctest::run([&] { acReadRestart(c); });
      const Lines want = extra == 0 ? Lines{}
                                    : Lines{"C1", "C60", name,
                                            isbin ? "Field: 8 bytes after the header, not 0"
                                                  : "Field: 8 bytes after the last record"};
      EXPECT_EQ(e.console, want);
    }
  }
  const std::string fifo = d.root() + "fifo.kcp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = d.root() + "zero.kcp";
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const std::string& name : {fifo, zero}) {
    HcContext c;
    hctest::setup(c);
    setCase(c, true);
    c.cas.Main.StartMode = 3;
    c.cas.Start = StartKind::FromRestart;
    c.cas.Main.NameStart = name;
    const hctest::Ended e = hctest::run([&] { acReadRestart(c); });
    EXPECT_EQ(e.console, (Lines{"C1", "C59", name}));
  }
}

TEST_F(SolverResults, FileNamesFromTheCaseBase) {
  const std::string base = d.root() + "pipe";
  EXPECT_EQ(acResultsName(c, 12), base + "12.krs");
  EXPECT_EQ(acResultsName(c, 1000000), base + "1000000.krs");
  EXPECT_EQ(acFinalResultsName(c), base + "0.krs");
  EXPECT_EQ(acRestartName(c), base + ".kcp");

  c.cas.Start = StartKind::FromRestart;
  EXPECT_EQ(acRestartFileName(c), base + ".kcp") << "a blank NameStart";
  c.cas.Main.NameStart = "other.krs   ";
  EXPECT_EQ(acRestartFileName(c), "other.krs");
  c.cas.Start = StartKind::FromResults;
  EXPECT_EQ(acRestartFileName(c), "other.krs");
}

TEST(KrsHeadMismatch, FieldsInOrderTheLastOneReported) {
  AcCase s;  // structured 12 x 8 x 1, NoPHI 3
  s.Main.NX = 12;
  s.Main.NY = 8;
  s.Main.NoPHI = 3;
  AcCase u;  // unstructured 4 x 4 x 2, 12 cells, 21 nodes, NoPHI 3
  u.Main.TypeMesh = 3;
  u.Mesh = MeshKind::UnstructCartesian;
  u.IsUnstructured = true;
  u.Main.NFX = u.Main.NFY = 4;
  u.Main.NFZ = 2;
  u.Main.NoCELLS = 12;
  u.Main.NoNodes = 21;
  u.Main.NoPHI = 3;
  auto head = [](std::int32_t TypeMesh, std::int32_t NX, std::int32_t NY, std::int32_t NZ,
                 std::int32_t cells, std::int32_t nodes, std::int32_t NoPHI) {
    cf::KrsHead h;
    h.TypeMesh = TypeMesh;
    h.NX = NX;
    h.NY = NY;
    h.NZ = NZ;
    h.NoCELLS = cells;
    h.NoNodes = nodes;
    h.NoPHI = NoPHI;
    return h;
  };
  const struct {
    const AcCase* m;
    cf::KrsHead h;
    const char* field;
  } cases[] = {
      {&s, head(1, 12, 8, 1, 0, 0, 3), ""},
      {&s, head(2, 12, 8, 1, 0, 0, 3), "TypeMesh"},
      {&s, head(1, 12, 8, 1, 0, 0, 4), "NoPHI"},
      {&s, head(1, 11, 8, 1, 0, 0, 3), "NX"},
      {&s, head(1, 12, 9, 1, 0, 0, 3), "NY"},
      {&s, head(1, 12, 8, 2, 0, 0, 3), "NZ"},
      {&s, head(1, 11, 8, 2, 0, 0, 4), "NZ"},
      {&s, head(3, 12, 8, 1, 10, 20, 3), "TypeMesh"},  // the case's kind decides the checks
      {&u, head(3, 4, 4, 2, 12, 21, 3), ""},
      {&u, head(3, 5, 4, 2, 12, 21, 3), "NFX"},
      {&u, head(3, 4, 5, 2, 12, 21, 3), "NFY"},
      {&u, head(3, 4, 4, 3, 12, 21, 3), "NFZ"},
      {&u, head(3, 4, 4, 2, 10, 21, 3), "NoCells: 10 & 12"},
      {&u, head(3, 4, 4, 2, 10, 20, 3), "NoNodes: 20 & 21"},
      {&u, head(1, 4, 4, 2, 12, 21, 2), "NoPHI"},
  };
  for (const auto& k : cases) EXPECT_EQ(acKrsHeadMismatch(*k.m, k.h), k.field) << k.field;
}

// A new run reads nothing; a restart reads the header in either form into every field.
TEST_F(SolverResults, RestartHeaderReadInBothForms) {
  setCase(c, false);
  cf::KrsHeader h;
  EXPECT_FALSE(acReadRestartHeader(c, h));
  EXPECT_FALSE(c.units.isOpen(kLuRestartIn));
  for (const char* name : {"unstruct_u2.krs", "unstruct_u2_text.krs"}) {
    SCOPED_TRACE(name);
    c.cas.Start = StartKind::FromResults;
    c.cas.Main.NameStart = fixture(name);
    c.cas.Main.NoCELLS = 10;
    c.cas.Main.NoNodes = 20;
    ASSERT_TRUE(acReadRestartHeader(c, h));
    EXPECT_EQ(c.units[kLuRestartIn].mode,
              std::string(name).find("text") == std::string::npos ? kUnitBinary : kUnitText);
    EXPECT_EQ(h.Time, 1.0e5f);
    EXPECT_EQ(cf::krsHeadItems(h.Head),
              (std::array<std::int32_t, 13>{3, 2, 4, 4, 2, 10, 20, 3, 0, 2, 8, 7, 12}));
    EXPECT_EQ(h.dTime, 0.5f);
    EXPECT_EQ(h.Relax, (std::vector<float>{0.7f, 0.3f, 1.0f}));
    EXPECT_EQ(h.Dev[7], 180.0f);
    EXPECT_EQ(h.UserScal, (std::vector<float>{1.5f, -2.0f}));
    acCloseUnit(c.units, kLuRestartIn);
  }
}

// Every failure names the file: 59 when it is missing or not a KRS file, 60 with the field
// when it belongs to another grid or table.
TEST_F(SolverResults, RestartHeaderErrors) {
  const std::string kgr = d.write("case.kgr", "$B$KGR$1.00$" + std::string(100, '\0'));
  const std::string missing = d.root() + "case.kcp";
  const struct {
    bool structured;
    std::int32_t StartMode;
    std::string name;
    std::int32_t NX, NoCELLS;
    Lines console;
  } cases[] = {
      {true, 3, "", 12, 0, {"C1", "C59", missing}},  // blank NameStart: <case>.kcp
      {true, 2, kgr, 12, 0, {"C1", "C59", kgr}},
      {true, 2, d.root(), 12, 0, {"C1", "C59", d.root()}},
      {true, 2, fixture("struct_u0.krs"), 12, 0, {}},
      {true,
       2,
       fixture("struct_u0.krs"),
       13,
       0,
       {"C1", "C60", fixture("struct_u0.krs"), "Field: NX"}},
      {true,
       3,
       fixture("struct_u0_text.krs"),
       13,
       0,
       {"C1", "C60", fixture("struct_u0_text.krs"), "Field: NX"}},
      {false,
       2,
       fixture("unstruct_u2.krs"),
       0,
       12,
       {"C1", "C60", fixture("unstruct_u2.krs"), "Field: NoCells: 10 & 12"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HcContext c;
    hctest::setup(c);
    c.main.CaseBase = d.root() + "case";
    setCase(c, k.structured);
    c.cas.Start = static_cast<StartKind>(k.StartMode);
    c.cas.Main.NameStart = k.name;
    if (k.structured) c.cas.Main.NX = k.NX;
    if (!k.structured) c.cas.Main.NoCELLS = k.NoCELLS;
    cf::KrsHeader h;
    const hctest::Ended e = hctest::run([&] { acReadRestartHeader(c, h); });
    EXPECT_EQ(e.console, k.console);
    EXPECT_EQ(e.code, k.console.empty() ? INT_MIN : kErrorStopCode);
  }
}

// The save table of a run with two time zones (0..1 saving every 0.25, 1..2 every 0.5) and no
// files asked for: whether a step saves, the counter, the next save time and the status.
TEST_F(SolverResults, SaveTableOfTimeDependentRun) {
  c.cas.Main.isSteady = false;
  c.cas.IsStructured = true;
  c.tgrid.NoTimeZone = 2;
  c.tgrid.zone(1) = {0.0f, 1.0f, 0.1f, 0.25f, 0};
  c.tgrid.zone(2) = {1.0f, 2.0f, 0.1f, 0.5f, 0};
  EventSteps events;
  c.loop.steps = &events;
  const struct {
    double Time, NextBefore;
    bool stop;
    bool saves;
    std::int32_t count;
    double NextAfter;
    const char* console;
  } steps[] = {
      {0.0, 0.5, false, false, 0, 0.5, nullptr},                                // 0 < 0.5 - 0.01
      {0.495, 0.5, false, true, 1, 0.75, "*Next Time of save KRS=0.750000"},    // within 0.1 dTime
      {0.6, 0.75, true, true, 2, 0.75, "*Next Time of save KRS=0.750000"},      // stop: not moved
      {1.2, 1.2, false, true, 3, 1.7, "*Next Time of save KRS=1.70000"},        // the second zone
      {2.5, 2.5, false, true, 4, 3.0, "*Next Time of save KRS=3.00000"},        // after the last
      {-1.0, -1.0, false, true, 5, -0.75, "*Next Time of save KRS=-0.750000"},  // before the first
  };
  for (const auto& k : steps) {
    SCOPED_TRACE(k.Time);
    c.cur.Time = k.Time;
    c.tgrid.dTime = 0.1;
    c.tgrid.TimeNextRes = k.NextBefore;
    c.loop.IsStopCommand = k.stop;
    c.loop.StatusRES = "12 OK";
    events.bits.clear();
    const hctest::Ended e = hctest::run([&] { acSaveResults(c); });
    EXPECT_EQ(e.code, INT_MIN);
    EXPECT_EQ(c.SaveCounter, k.count);
    EXPECT_NEAR(c.tgrid.TimeNextRes, k.NextAfter, 1e-12);
    EXPECT_EQ(e.console, k.console ? Lines{k.console} : Lines{});
    EXPECT_EQ(c.loop.StatusRES, k.saves ? "12 OK >RES" : "12 OK");
    EXPECT_EQ(events.bits,
              k.saves ? std::vector<std::int32_t>{kEvSave} : std::vector<std::int32_t>{});
  }
}

// Steady saves: intermediate ones numbered from 1 with the sweep as their time, the final one
// <case>0.krs with time 0 and counter 0; the file of each holds the header of that moment (no
// variables here). The status keeps 20 characters.
TEST_F(SolverResults, SteadySavesNameAndTime) {
  c.cas.Main.isSteady = true;
  c.cas.Main.IsSaveKVORRES = true;
  c.cas.IsStructured = true;
  acAllocCaseTables(c);
  EventSteps events;
  c.loop.steps = &events;
  c.loop.iSweep = 40;
  c.loop.IsSaveSweep = true;
  c.loop.StatusRES = "OK(les)= 123456789";
  acSaveResults(c);
  EXPECT_EQ(c.loop.StatusRES, "OK(les)= 123456789 >");
  c.loop.iSweep = 80;
  acSaveResults(c);
  c.loop.IsSaveSweep = false;
  acSaveResults(c);
  EXPECT_EQ(c.SaveCounter, 0);
  const struct {
    const char* file;
    const char* time;
    std::int32_t count;
  } files[] = {{"pipe1.krs", "  40.000    ", 1},
               {"pipe2.krs", "  80.000    ", 2},
               {"pipe0.krs", "  0.0000    ", 0}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    os::Unit u;
    ASSERT_EQ(cf::krsOpen(u, d.root() + f.file), 1);
    cf::KrsUnitIn in(u, true);
    cf::KrsHeader h;
    ASSERT_TRUE(cf::krsReadHeader(in, h));
    EXPECT_EQ(h.TimeText, f.time);
    EXPECT_EQ(h.Head.SaveCount, f.count);
  }
}

// The restart file of an unstructured grid without flow: the header of cell values (KrsHead
// item 2 is 1 whatever the results files hold), every PHI variable as its cells' values, the
// face mass-flux record as the integer 0 alone; then " >CP" on the status (a steady run without
// SaveGrad has no companion file beside it). Without the compiler's cell order map the .sord is
// not written (message 27 with its name, once) and the run goes on.
TEST(UskRestartFile, CellValuesOfAGridWithoutFlow) {
  uskeq::Box b(uskeq::line(2), {"T1", "T2", "T3"});
  HcContext& c = b.c;
  kvtest::TempDir d;
  c.main.CaseBase = d.root() + "pipe";
  cf::KidMain& m = c.cas.Main;
  m.NoPHI = 3;
  m.TypeMesh = 3;
  m.NoCELLS = 2;
  c.cas.PhiIdx = {};
  for (std::int32_t i = 1; i <= 3; ++i)
    for (std::int32_t cell = 1; cell <= 2; ++cell) c.fields.usF8(cell, i) = 10.0 * i + cell;
  c.loop.StatusRES = "12 OK";
  for (int k = 0; k < 2; ++k) {
    const hctest::Ended e = hctest::run([&] { acWriteKCP(c); });
    EXPECT_EQ(e.console, k == 0 ? Lines{"C27: File=" + d.root() + "pipe.sord"} : Lines{}) << k;
  }
  EXPECT_FALSE(std::filesystem::exists(d.root() + "pipe.kcpgrad")) << "no SaveGrad";
  EXPECT_FALSE(std::filesystem::exists(d.root() + "pipe.kcp00")) << "not three-level";
  EXPECT_EQ(c.loop.StatusRES, "12 OK >CP >CP");
  EXPECT_FALSE(std::filesystem::exists(d.root() + "pipe.sord"));
  const std::string bin = bytes(d.root() + "pipe.kcp");
  ASSERT_EQ(bin.size(), 120u + 4 * 3 + 3 * 2 * 4 + 4);
  EXPECT_EQ(bin.substr(0, 12), "$B$KRS$3.01$");
  std::int32_t DataMode = 0, flux = -1;
  std::memcpy(&DataMode, bin.data() + 12 + 12 + 4 + 4, 4);
  std::memcpy(&flux, bin.data() + bin.size() - 4, 4);
  EXPECT_EQ(DataMode, 1);
  EXPECT_EQ(flux, 0);
  std::vector<float> values(6);
  std::memcpy(values.data(), bin.data() + 132, 24);
  EXPECT_EQ(values, (std::vector<float>{11, 12, 21, 22, 31, 32}));
}

// The run values a restart takes from unstruct_u2.krs (time 1e5, dTime 0.5, NextSaveTime 1e5,
// iTIME 7, SaveCount 12, Relax 0.7 0.3 1.0, flow development 101325 -0.5 0 20 25 1500 0 180,
// user scalars 1.5 -2.0), by StartMode and kind of run.
TEST_F(SolverResults, RestartTakesRunValuesByStartMode) {
  const struct {
    std::int32_t StartMode;
    bool steady;
    float reset;  // ReSetCurTimeRes, 0 none
    bool timeTaken, relaxTaken;
    double next;
    Lines console;
  } cases[] = {
      {2, false, 0, false, false, 6.0, {}},
      {3, false, 0, true, true, 1.0e5, {}},
      {3, true, 0, true, false, 1.0e5, {}},
      {3, false, 2.0e5f, true, true, 2.0e5, {"*ReSet CurTimeRes=200000."}},
      {3, false, 5.0e4f, true, true, 1.0e5, {}},  // not above the restored time
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.StartMode) + (k.steady ? " steady " : " ") +
                 std::to_string(k.reset));
    HcContext c;
    hctest::setup(c);
    setCase(c, false);
    cf::KidMain& m = c.cas.Main;
    c.cas.Start = static_cast<StartKind>(k.StartMode);
    m.isSteady = k.steady;
    m.NameStart = fixture("unstruct_u2.krs");
    if (k.reset > 0) c.cas.SpeDat.r = {{"ReSetCurTimeRes"}, {k.reset}};
    for (int i = 1; i <= 3; ++i) c.cas.PhiINFO(i).Relax = 0.5f;
    for (int i = 1; i <= 3; ++i) c.cas.PhiINFO(i).Restored = false;
    c.cas.UserScalar(2).Restored = false;
    c.cas.UserScalar(2).Value = 9.0f;
    c.cur.Time = 5.0;
    c.tgrid.dTime = 0.25;
    c.tgrid.TimeNextRes = 6.0;
    c.loop.iTime = 1;
    c.SaveCounter = 4;
    const hctest::Ended e = hctest::run([&] { acReadRestart(c); });
    EXPECT_EQ(e.code, INT_MIN);
    EXPECT_EQ(e.console, k.console);
    EXPECT_FALSE(c.units.isOpen(kLuRestartIn));
    EXPECT_EQ(c.cur.Time, k.timeTaken ? 1.0e5 : 5.0);
    EXPECT_EQ(c.tgrid.dTime, k.timeTaken ? 0.5 : 0.25);
    EXPECT_EQ(c.tgrid.TimeNextRes, k.next);
    EXPECT_EQ(c.loop.iTime, k.timeTaken ? 7 : 1);
    EXPECT_EQ(c.SaveCounter, k.timeTaken ? 12 : 4);
    EXPECT_EQ(c.cas.PhiINFO(1).Relax, k.relaxTaken ? 0.7f : 0.5f);
    EXPECT_EQ(c.cas.PhiINFO(2).Relax, k.relaxTaken ? 0.3f : 0.5f);
    const AcIntSources& s = c.cas.Src;
    EXPECT_EQ((std::vector<float>{c.cas.P0, s.DEV_DPDZ, s.DEV_DTDZ, s.DEV_TBULK, s.DEV_TWALL,
                                  s.DEV_QWALL, s.DEV_TVOL, c.results.RETAU_MID}),
              (std::vector<float>{101325.0f, -0.5f, 0.0f, 20.0f, 25.0f, 1500.0f, 0.0f, 180.0f}));
    EXPECT_EQ(c.cas.UserScalar(1).Value, 1.5f);
    EXPECT_EQ(c.cas.UserScalar(2).Value, 9.0f) << "not restored";
  }
}

// A file of 6 flow-development values and 3 user scalars: DEV_TVOL becomes 0, RETAU_MID comes
// from LES.RETAU_INI or is 1.0, and the user scalars, whose count is not the case's, are
// ignored.
TEST_F(SolverResults, RestartOfOlderFileWithSixDevelopmentValues) {
  cf::KrsHeader h;
  h.Dev = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  h.UserScal = {7.0f, 8.0f, 9.0f};
  headerOnlyStart(c, 2, h, d.root() + "old.krs", true);
  for (const bool ini : {false, true}) {
    SCOPED_TRACE(ini);
    c.cas.SpeDat.r = ini ? cf::SpeItems<float>{{"LES.RETAU_INI"}, {395.0f}} : cf::SpeItems<float>{};
    c.cas.Src.DEV_TVOL = 42.0f;
    c.cas.UserScalar(1).Value = -1.0f;
    acReadRestart(c);
    EXPECT_EQ(c.cas.P0, 1.0f);
    EXPECT_EQ(c.cas.Src.DEV_QWALL, 6.0f);
    EXPECT_EQ(c.cas.Src.DEV_TVOL, 0.0f);
    EXPECT_EQ(c.results.RETAU_MID, ini ? 395.0f : 1.0f);
    EXPECT_EQ(c.cas.UserScalar(1).Value, -1.0f);
  }
}

// A restart file of the unstructured grid keeps the face fluxes the equations use: acWriteKCP
// writes fcMflow of the work arrays (local faces 1..IFXYZ_P) and acReadRestart puts them back
// and sets IsMflowReady, so the continued run's first sweep keeps them.
TEST(UskRestart, KeepsTheFaceFluxesOfTheEquations) {
  uskeq::Box b(MgUnstructSpec{}, {"PF", "UGX", "UGY"});
  HcContext& c = b.c;
  kvtest::TempDir d;
  c.main.CaseBase = d.root() + "pipe";
  c.cas.PhiIdx = {};
  c.cas.PhiIdx.IPF = 1;
  c.cas.PhiIdx.IUGX = 2;
  c.cas.PhiIdx.IUGY = 3;
  cf::KidMain& m = c.cas.Main;
  m.NoPHI = 3;
  m.TypeMesh = 3;
  m.NoCELLS = b.grid().NoCells;
  for (TPhiInfo& p : c.cas.PhiINFO.e) p.Restored = false;
  const std::int32_t n = b.grid().IFXYZ_P;
  for (std::int32_t f = 1; f <= n; ++f) b.Mflow(f, 1) = 0.5 * f + 0.25;
  acWriteKCP(c);
  std::fill(b.Mflow.begin(), b.Mflow.end(), 0.0);
  c.cas.Start = StartKind::FromRestart;
  acReadRestart(c);
  for (std::int32_t f = 1; f <= n; ++f) EXPECT_EQ(b.Mflow(f, 1), 0.5 * f + 0.25) << f;
  EXPECT_TRUE(c.results.IsFaceFluxRestored);
  EXPECT_TRUE(c.uflux.IsMflowReady);
}

}  // namespace
