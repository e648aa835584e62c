// The companion files of an unstructured restart file in a serial run: the gradient file's
// bytes on grids of three, two and one background direction; the old-level file written by a
// three-level run and read back by a restart under another cell numbering; the files that
// cannot be written or do not fit, which leave the run going.
#include "core/output/uskKCP.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "casefile/kcpfiles.h"
#include "core/output/acResults.h"
#include "core/testing/cordfile.h"
#include "core/testing/uskeqbox.h"
#include "core/testing/uskoutbox.h"

namespace {

using hc::i32;
using Lines = std::vector<std::string>;

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float realAt(const std::string& b, std::size_t at) {
  float v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

std::int32_t intAt(const std::string& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Component d of variable i's gradient at cell k.
double grad(i32 i, i32 d, i32 k) {
  return 1000.0 * i + 100.0 * d + 0.5 * k;
}

// The components of every variable along the directions of more than one background column:
// 8 x 8 x 8 (the box refined) all three, 4 x 4 x 1 two (X, Y), a line of 5 cells one (X); the
// file is 20 + 4 NoCELLS n NoPHI bytes. An older file of the name is replaced.
TEST(UskSaveGradient, ComponentsOfTheDirectionsOfMoreThanOneColumn) {
  const struct {
    hc::MgUnstructSpec sp;
    std::vector<i32> dirs;
  } cases[] = {
      {hc::MgUnstructSpec{}, {1, 2, 3}},
      {uskeq::line(4, 4), {1, 2}},
      {uskeq::line(5), {1}},
  };
  for (const auto& k : cases) {
    uskout::Box b(k.sp, {"T1", "T2"});
    const i32 N = b.grid().NoCells;
    SCOPED_TRACE(N);
    b.special("SaveGrad", true);
    for (i32 i = 1; i <= 2; ++i)
      for (i32 d = 1; d <= 3; ++d)
        for (i32 cell = 1; cell <= N; ++cell) b.c.fields.clgrad(d, cell, i) = grad(i, d, cell);
    const std::string name = b.dir.write("case.kcpgrad", std::string(10000, 'x'));
    hc::uskSaveGradient(b.c);
    const std::string f = bytes(name);
    const std::size_t n = k.dirs.size();
    ASSERT_EQ(f.size(), 20 + 4 * static_cast<std::size_t>(N) * n * 2);
    EXPECT_EQ(f.substr(0, 12), "$KCP-GRAD$$$");
    EXPECT_EQ(intAt(f, 12), N);
    EXPECT_EQ(intAt(f, 16), 2);
    std::size_t at = 20;
    for (i32 i = 1; i <= 2; ++i)
      for (const i32 d : k.dirs)
        for (i32 cell = 1; cell <= N; ++cell, at += 4)
          ASSERT_EQ(realAt(f, at), static_cast<float>(grad(i, d, cell))) << i << d << cell;
  }
}

// Without SaveGrad (or with it false) no file.
TEST(UskSaveGradient, OnlyWithSaveGrad) {
  for (const bool on : {false, true}) {
    uskout::Box b(uskeq::line(3), {"T1"});
    if (on) b.special("SaveGrad", false);
    hc::uskSaveGradient(b.c);
    EXPECT_FALSE(std::filesystem::exists(b.dir.root() + "case.kcpgrad")) << on;
  }
}

// The restart file of a three-level run writes box.kcp00 beside it: the head with dTime, the
// previous levels in their order (the enthalpy only when the run has it). A restart from
// box.kcp under another numbering of the cells (the .sord of the run that wrote it against
// the current .cord) puts every value back on its own cell, takes dTime as the previous time
// step and sets IsTimeRestart.
TEST(UskOldLevels, RestartUnderAnotherNumberingKeepsEveryCell) {
  for (const bool hhg : {false, true}) {
    SCOPED_TRACE(hhg);
    uskout::OldLevels t(hhg);
    const std::vector<i32> A = usktest::shuffled(t.N, 7), B = usktest::shuffled(t.N, 11);
    t.fill();
    usktest::writeCord(t.path("box.cord"), A);
    hc::acWriteKCP(t.c);
    const std::string f = bytes(t.path("box.kcp00"));
    const std::size_t arrays = (hhg ? 3 : 2) + 2;
    ASSERT_EQ(f.size(), 24 + 4 * static_cast<std::size_t>(t.N) * arrays);
    EXPECT_EQ(f.substr(0, 12), "$KCP-OLD2$$$");
    EXPECT_EQ(intAt(f, 12), t.N);
    EXPECT_EQ(intAt(f, 16), 2);
    EXPECT_EQ(realAt(f, 20), 0.25f);
    const std::vector<i32> order =
        hhg ? std::vector<i32>{-1, -2, -3, 1, 2} : std::vector<i32>{-1, -2, 1, 2};
    for (std::size_t a = 0; a < order.size(); ++a)
      EXPECT_EQ(realAt(f, 24 + 4 * (a * static_cast<std::size_t>(t.N) + 4)),
                uskout::OldLevels::value(order[a], 5))
          << order[a];

    usktest::writeCord(t.path("box.cord"), B);
    t.clear();
    t.c.cas.Start = hc::StartKind::FromRestart;
    t.c.tgrid.dTime = 1;
    const hctest::Ended e = hctest::run([&] { hc::acReadRestart(t.c); });
    EXPECT_EQ(e.code, INT_MIN);
    EXPECT_EQ(e.console, Lines{});
    t.expectRestored(A, B);
  }
}

// The old-level file beside a start file: its name cut before the last "." of its last
// component (a folder's "." not cut, a name without "." kept whole, a long one never cut).
TEST(UskOldLevels, NameBesideTheStartFile) {
  const std::string longname = std::string(200, 'n');
  const struct {
    std::string start, file, sord;
  } cases[] = {
      {"run.v2/old.kcp", "run.v2/old.kcp00", "run.v2/old.sord"},
      {"run.v2/old", "run.v2/old.kcp00", "run.v2/old.sord"},
      {longname + ".kcp", longname + ".kcp00", longname + ".sord"},
      {longname, longname + ".kcp00", longname + ".sord"},
  };
  for (const auto& k : cases) {
    uskout::OldLevels t(false);
    t.fill();
    hc::uskWriteKCPOld(t.c);
    std::filesystem::create_directories(t.path("run.v2"));
    std::filesystem::rename(t.path("box.kcp00"), t.path(k.file));
    t.sameNumbering(k.sord);
    t.clear();
    t.c.cas.Start = hc::StartKind::FromRestart;
    t.c.cas.Main.NameStart = t.path(k.start);
    const hctest::Ended e = hctest::run([&] { hc::uskReadKCPOld(t.c); });
    EXPECT_EQ(e.console, Lines{}) << k.start;
    EXPECT_TRUE(t.c.loop.set.IsTimeRestart) << k.start;
    t.expectAt([](i32 k) { return k; });
  }
}

// A file that is missing, of another kind, of another cell or variable count, or shorter than
// its arrays: message 4 with " :" and its name, no old level (IsTimeRestart false), the run goes
// on. A steady run or one of the implicit scheme reads nothing.
TEST(UskOldLevels, FilesThatDoNotFitAreMessage4) {
  uskout::OldLevels w(true);
  w.fill();
  hc::uskWriteKCPOld(w.c);
  const std::string good = bytes(w.path("box.kcp00"));
  std::string otherCount = good, otherPhi = good, otherKind = good;
  otherCount[12] = static_cast<char>(otherCount[12] + 1);
  otherPhi[16] = 3;
  otherKind.replace(0, 12, "$KCP-GRAD$$$");
  const struct {
    const char* what;
    std::string bytes;  // none: no file
  } cases[] = {
      {"missing", ""},
      {"another cell count", otherCount},
      {"another variable count", otherPhi},
      {"another kind", otherKind},
      {"short", good.substr(0, good.size() - 4)},
      {"the enthalpy missing", good.substr(0, 24 + 4 * static_cast<std::size_t>(w.N) * 2)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    uskout::OldLevels t(true);
    const std::string name = t.path("box.kcp00");
    if (!k.bytes.empty()) t.d.write("box.kcp00", k.bytes);
    t.sameNumbering("box.sord");
    t.c.cas.Start = hc::StartKind::FromRestart;
    t.c.loop.set.IsTimeRestart = true;
    const hctest::Ended e = hctest::run([&] { hc::uskReadKCPOld(t.c); });
    EXPECT_EQ(e.code, INT_MIN);
    EXPECT_EQ(e.console, Lines{"C4 :" + name});
    EXPECT_FALSE(t.c.loop.set.IsTimeRestart);
  }
  for (const bool steady : {true, false}) {
    uskout::OldLevels t(false);
    t.c.cas.Main.isSteady = steady;
    if (!steady) t.c.model.TemporalSheme = hc::TimeScheme::TTS_IMPLICIT;
    t.c.loop.set.IsTimeRestart = true;
    const hctest::Ended e = hctest::run([&] {
      hc::uskWriteKCPOld(t.c);
      hc::uskReadKCPOld(t.c);
    });
    EXPECT_EQ(e.console, Lines{}) << steady;
    EXPECT_FALSE(std::filesystem::exists(t.path("box.kcp00"))) << steady;
    EXPECT_TRUE(t.c.loop.set.IsTimeRestart) << "left as it was";
  }
}

// A companion file that cannot be created is message 28 with " :" and its name on the console
// and in the listing; the run goes on.
TEST(UskCompanions, UnwritableFileIsMessage28) {
  uskout::OldLevels t(false);
  t.fill();
  t.c.main.CaseBase = t.path("no/such/box");
  t.c.cas.SpeDat.l = {{"SaveGrad"}, {true}};
  hc::acOpenUnitChecked(t.c, hc::kLuListing, t.path("box.lst"));
  const hctest::Ended e = hctest::run([&] {
    hc::uskSaveGradient(t.c);
    hc::uskWriteKCPOld(t.c);
  });
  hc::acCloseAllUnits(t.c.units);
  const Lines want = {"C28 :" + t.path("no/such/box.kcpgrad"),
                      "C28 :" + t.path("no/such/box.kcp00")};
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_EQ(e.console, want);
  EXPECT_EQ(hctest::readlines(t.path("box.lst")), want);
}

}  // namespace
