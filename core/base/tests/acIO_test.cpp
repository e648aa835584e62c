// The logical-unit table: opening by access kind, the header probe and the typed transfers
// with their errors.
#include "core/base/acIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acParall.h"
#include "core/testing/hctest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AcOpenUnit, StatusByEntryAndKind) {
  kvtest::TempDir d;
  UnitTable t;
  acInitUnits(t);

  // An entry without a unit never opens.
  EXPECT_EQ(acOpenUnit(t, 17, d.write("a.txt", "x")), -1);
  EXPECT_EQ(t[17].unit, 0);

  // Kind 1 on a missing file: 0, nothing created, the entry stays closed.
  EXPECT_EQ(acOpenUnit(t, kLuKid, d.root() + "missing.kid"), 0);
  EXPECT_FALSE(fs::exists(d.path() / "missing.kid"));
  EXPECT_EQ(t[kLuKid].unit, -9);

  // An open entry does not open again.
  EXPECT_EQ(acOpenUnit(t, kLuKid, d.write("case.kid", "x\n")), 1);
  EXPECT_EQ(t[kLuKid].unit, 9);
  EXPECT_EQ(acOpenUnit(t, kLuKid, d.root() + "case.kid"), -1);

  // Kind 3 has no binary form.
  acSetUnitMode(t, kLuSweep, kUnitBinary, 0);
  EXPECT_EQ(acOpenUnit(t, kLuSweep, d.root() + "case.cswp"), 0);
  EXPECT_FALSE(fs::exists(d.path() / "case.cswp"));

  // A folder is no file to read, and a folder cannot be replaced.
  EXPECT_EQ(acOpenUnit(t, kLuStop, d.str()), 0);
  fs::create_directories(d.path() / "sub");
  EXPECT_EQ(acOpenUnit(t, kLuTextOut, d.root() + "sub"), 0);
  EXPECT_TRUE(fs::is_directory(d.path() / "sub"));
}

TEST(AcOpenUnit, WritingKindsReplaceTheFile) {
  kvtest::TempDir d;
  UnitTable t;
  acInitUnits(t);
  for (const int L : {kLuTextOut, kLuSweep, kLuBinOut}) {
    const std::string name = d.write("out" + std::to_string(L), "old contents\n");
    ASSERT_EQ(acOpenUnit(t, L, name), 1) << L;
    t[L].file.write_bytes("new\n", 4);
    acCloseUnit(t, L);
    EXPECT_EQ(contents(name), "new\n") << L;
  }
}

TEST(AcOpenUnit, ConIsTheConsoleAndNeverDeleted) {
  kvtest::TempDir d;
  hctest::InFolder here(d.path());  // for the relative name "con"
  d.write("con", "keep\n");
  UnitTable t;
  acInitUnits(t);
  testing::internal::CaptureStdout();
  ASSERT_EQ(acOpenUnit(t, kLuTextOut, "con "), 1);
  ASSERT_EQ(acOpenUnit(t, kLuSweep, "con"), 1);
  t[kLuTextOut].file.write_line("to the console");
  acCloseUnit(t, kLuTextOut);
  acCloseUnit(t, kLuSweep);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");
  EXPECT_EQ(contents(d.path() / "con"), "keep\n");
}

TEST(AcOpenUnit, AClosedEntryReopensOnItsUnitNumber) {
  kvtest::TempDir d;
  UnitTable t;
  acInitUnits(t);
  const std::string name = d.root() + "case.cswp";
  ASSERT_EQ(acOpenUnit(t, kLuSweep, name), 1);
  acCloseUnit(t, kLuSweep);
  EXPECT_EQ(t[kLuSweep].unit, -16);
  acCloseUnit(t, kLuSweep);  // closing a closed entry changes nothing
  EXPECT_EQ(t[kLuSweep].unit, -16);
  ASSERT_EQ(acOpenUnit(t, kLuSweep, name), 1);
  EXPECT_EQ(t[kLuSweep].unit, 16);
}

TEST(AcFlushUnit, OnlyTheFlushedKind) {
  kvtest::TempDir d;
  UnitTable t;
  acInitUnits(t);
  ASSERT_EQ(acOpenUnit(t, kLuSweep, d.root() + "case.cswp"), 1);
  ASSERT_EQ(acOpenUnit(t, kLuInfo, d.root() + "case.cinf"), 1);
  t[kLuSweep].file.write_line("sweep 1");
  t[kLuInfo].file.write_line("info");
  acFlushUnit(t, kLuSweep);
  acFlushUnit(t, kLuInfo);
  EXPECT_EQ(contents(d.path() / "case.cswp"), "sweep 1\n");
  EXPECT_EQ(contents(d.path() / "case.cinf"), "");
}

TEST(AcReadFileHeader, KindTagAndVersion) {
  kvtest::TempDir d;
  struct Case {
    const char* bytes;  // nullptr: no file
    int kind;
    const char* tag;
    const char* version;
  };
  const Case cases[] = {
      {"$T$KRS$3.01$\nrest", 2, "KRS", "3.01"},
      {"$B$KGR$2.00$\x01\x02", 1, "KGR", "2.00"},
      {"$X$KRS$3.01$", 0, "", ""},
      {"$T$KRS$3.0", 0, "", ""},  // shorter than the header
      {nullptr, 0, "", ""},
  };
  int n = 0;
  for (const Case& k : cases) {
    const std::string name = d.root() + "f" + std::to_string(++n);
    if (k.bytes) d.write("f" + std::to_string(n), k.bytes);
    const FileHeader h = acReadFileHeader(name);
    EXPECT_EQ(h.kind, k.kind) << n;
    EXPECT_EQ(h.tag, k.tag) << n;
    EXPECT_EQ(h.version, k.version) << n;
  }
}

// Writes a few records on entry 4 in its mode, then reads them back on entry 5 in the same mode.
TEST(AcUnitTransfers, RoundTripInBothModes) {
  for (const std::int32_t mode : {kUnitBinary, kUnitText}) {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    acSetUnitMode(c.units, kLuResultsOut, mode, 0);
    acSetUnitMode(c.units, kLuRestartIn, mode, 0);
    const std::string name = d.root() + "case.krs";
    ASSERT_EQ(acOpenUnit(c.units, kLuResultsOut, name), 1);
    acWriteUnitChar(c, kLuResultsOut, "$B$KRS$3.01$");
    acWriteUnitInt(c, kLuResultsOut, -42);
    const std::vector<float> reals = {1.5f, -2.25f, 3e-5f};
    acWriteUnitRealArr(c, kLuResultsOut, reals, 3);
    acWriteUnitRealAlloc(c, kLuResultsOut, reals, 0, 1, 2);
    const bool flags[] = {true, false};
    acWriteUnitLogicalArr(c, kLuResultsOut, flags, 2);
    acCloseUnit(c.units, kLuResultsOut);

    ASSERT_EQ(acOpenUnit(c.units, kLuRestartIn, name), 1);
    std::string head;
    std::int32_t i = 0;
    std::vector<float> r(3), s(4, 0.0f);
    bool l[2] = {false, true};
    acReadUnitChar(c, kLuRestartIn, head, 12);
    acReadUnitInt(c, kLuRestartIn, i);
    acReadUnitRealArr(c, kLuRestartIn, r, 3);
    acReadUnitRealAlloc(c, kLuRestartIn, s, 1, 2, 3);  // elements 2..3 of an array 1..4
    acReadUnitLogicalArr(c, kLuRestartIn, l, 2);
    EXPECT_EQ(head, "$B$KRS$3.01$") << mode;
    EXPECT_EQ(i, -42) << mode;
    EXPECT_EQ(r, reals) << mode;
    EXPECT_EQ(s, (std::vector<float>{0.0f, -2.25f, 3e-5f, 0.0f})) << mode;
    EXPECT_TRUE(l[0] && !l[1]) << mode;
    EXPECT_FALSE(acIsError(c.err));
  }
}

// A failed transfer, and one on an entry that is not open, is an error naming the logical unit.
TEST(AcUnitTransfers, FailuresNameTheLogicalUnit) {
  struct Case {
    const char* name;
    std::function<void(HcContext&)> op;
    std::vector<std::string> console;
  };
  const std::vector<Case> cases = {
      {"read past the end",
       [](HcContext& c) {
         std::vector<std::int32_t> a(4);
         acReadUnitIntArr(c, kLuResultsOut, a, 4);
       },
       {"C1", "C27 INT(*)", "LUREF=4"}},
      {"write on a read-only file",
       [](HcContext& c) { acWriteUnitLogical(c, kLuRestartIn, true); },
       {"C1", "C28 LOGICAL", "LUREF=5", "@DIR@in.krs"}},
      {"read on a closed entry",
       [](HcContext& c) {
         float v = 7.0f;
         acReadUnitReal(c, kLuGrid, v);
       },
       {"C1", "C27 REAL", "LUREF=6"}},
      {"write on an entry without a unit",
       [](HcContext& c) { acWriteUnitInt(c, 20, 1); },
       {"C1", "C28 INT", "LUREF=20"}},
  };
  for (const Case& k : cases) {
    kvtest::TempDir d;
    HcContext c;
    hctest::setup(c);
    // Entry 4 reads an empty file; entry 5 reads an existing file.
    acSetUnitMode(c.units, kLuResultsOut, 0, kAccessRead);
    ASSERT_EQ(acOpenUnit(c.units, kLuResultsOut, d.write("empty.krs", "")), 1);
    ASSERT_EQ(acOpenUnit(c.units, kLuRestartIn, d.write("in.krs", "$B$KRS$3.01$")), 1);
    const hctest::Ended e = hctest::run([&] { k.op(c); });
    EXPECT_EQ(e.code, 777) << k.name;
    std::vector<std::string> want = k.console;
    for (std::string& l : want)
      if (l.starts_with("@DIR@")) l = d.root() + l.substr(5);
    EXPECT_EQ(e.console, want) << k.name;
  }
}

// A file whose buffered lines cannot be written out (a full disk) is the write error naming it,
// at the flush or at the checked close; a file written whole is no error.
TEST(AcUnitTransfers, FullDiskAtFlushOrClose) {
  for (const bool flush : {true, false}) {
    HcContext c;
    hctest::setup(c);
    // The entry opened on the device as it stands (the writing kinds create a new file).
    UnitEntry& u = c.units[kLuTextOut];
    ASSERT_TRUE(u.file.open_text("/dev/full", os::OpenStatus::Unknown));
    u.unit = -u.unit;
    acWriteUnitChar(c, kLuTextOut, "a line that fits the buffer");
    EXPECT_FALSE(acIsError(c.err));
    const hctest::Ended e = hctest::run([&] {
      if (flush) acFlushUnitChecked(c, kLuTextOut);
      acCloseUnitChecked(c, kLuTextOut);
    });
    EXPECT_EQ(e.code, 777) << flush;
    EXPECT_EQ(e.console, (std::vector<std::string>{"C1", "C28", "/dev/full"})) << flush;
  }
  kvtest::TempDir d;
  HcContext c;
  hctest::setup(c);
  ASSERT_EQ(acOpenUnit(c.units, kLuTextOut, d.root() + "whole.txt"), 1);
  acWriteUnitChar(c, kLuTextOut, "line");
  acFlushUnitChecked(c, kLuTextOut);
  acCloseUnitChecked(c, kLuTextOut);
  EXPECT_FALSE(acIsError(c.err));
  EXPECT_EQ(contents(d.path() / "whole.txt"), "line\n");
}

// An input that is a FIFO or a link to a device is never opened (a FIFO would wait for a writer
// for ever, a device never end): the open fails at once and the header probe finds no kind.
TEST(AcOpenUnit, OnlyRegularFilesAreRead) {
  kvtest::TempDir d;
  const std::string fifo = d.root() + "case.kid";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = d.root() + "zero.kgr";
  fs::create_symlink("/dev/zero", zero);
  const std::string file = d.write("real.kgr", "$B$KGR$3.01$");
  const std::string link = d.root() + "link.kgr";
  fs::create_symlink(file, link);
  UnitTable t;
  acInitUnits(t);
  EXPECT_EQ(acOpenUnit(t, kLuKid, fifo), 0);
  EXPECT_EQ(acOpenUnit(t, kLuGrid, zero), 0);
  EXPECT_EQ(acReadFileHeader(fifo).kind, 0);
  EXPECT_EQ(acReadFileHeader(zero).kind, 0);
  EXPECT_EQ(acReadFileHeader(link).kind, 1);  // a link to a regular file is that file
  EXPECT_EQ(acOpenUnit(t, kLuGrid, link), 1);
}

// The bytes after the position reached, for the checks of a file's end.
TEST(AcOpenUnit, BytesLeft) {
  kvtest::TempDir d;
  UnitTable t;
  acInitUnits(t);
  EXPECT_EQ(acBytesLeft(t, kLuGrid), 0u);
  ASSERT_EQ(acOpenUnit(t, kLuGrid, d.write("g.kgr", "0123456789")), 1);
  EXPECT_EQ(acBytesLeft(t, kLuGrid), 10u);
  char b[4];
  ASSERT_TRUE(t[kLuGrid].file.read_bytes(b, 4));
  EXPECT_EQ(acBytesLeft(t, kLuGrid), 6u);
}

TEST(AcOpenUnitChecked, AFailedOpenNamesTheFile) {
  kvtest::TempDir d;
  HcContext c;
  hctest::setup(c);
  const std::string name = d.root() + "nosuch.kid";
  const hctest::Ended e = hctest::run([&] { acOpenUnitChecked(c, kLuKid, name + "  "); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", "C21", name}));

  // An entry already open is no error.
  HcContext ok;
  hctest::setup(ok);
  ASSERT_EQ(acOpenUnit(ok.units, kLuKid, d.write("case.kid", "x")), 1);
  acOpenUnitChecked(ok, kLuKid, name);
  EXPECT_FALSE(acIsError(ok.err));
}

// A user file: the last component lower-cased (the folders kept), foreign delimiters made the
// system's, an older file replaced, "con" the console; a folder that does not exist is error 21
// naming the file.
TEST(AcOpenUserFile, LowerCasedLastComponentReplacingAnOldFile) {
  kvtest::TempDir d;
  fs::create_directory(d.path() / "Runs");
  d.write("Runs/case_time_cell_7.dat", "old\n");
  HcContext c;
  hctest::setup(c);
  c.tools.os = ft::OsRule::Linux;
  acOpenUserFile(c, kLuTextOut, d.root() + "Runs\\Case_TIME_cell_7.dat");
  ASSERT_TRUE(c.units.isOpen(kLuTextOut));
  acWriteUnitChar(c, kLuTextOut, "new");
  acCloseUnitChecked(c, kLuTextOut);
  EXPECT_EQ(contents(d.path() / "Runs/case_time_cell_7.dat"), "new\n");
  EXPECT_FALSE(fs::exists(d.path() / "Runs/Case_TIME_cell_7.dat"));

  hctest::InFolder here(d.path());
  testing::internal::CaptureStdout();
  acOpenUserFile(c, kLuTextOut, "con");
  acWriteUnitChar(c, kLuTextOut, "to the console");
  acCloseUnitChecked(c, kLuTextOut);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");
  EXPECT_FALSE(acIsError(c.err));

  const std::string name = d.root() + "nosuch/out.dat";
  const hctest::Ended e = hctest::run([&] { acOpenUserFile(c, kLuTextOut, name); });
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", "C21", name}));
}

}  // namespace
