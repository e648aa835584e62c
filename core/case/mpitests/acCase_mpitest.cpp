// The case reader in a parallel run; CTest runs it on 1, 2 and 4 ranks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acKid.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

const NtRun& run() {
  return mpitest::run();
}
int me() {
  return run().MyID;
}

TEST(AcBcastString, WholeTextOfAnyLength) {
  std::string title = "Течение в канале, ";
  title.append(600, 'x');
  for (const std::string& sent : {title, std::string()}) {
    std::string s = me() == 0 ? sent : std::string(static_cast<std::size_t>(me()) * 7, 'q');
    acBcastString(run(), s);
    EXPECT_EQ(s, sent);
  }
}

// Values of every type, other than the defaults.
cf::KidMain sample() {
  cf::KidMain m;
  m.VarTitle = "Течение";
  m.NameStart = std::string(300, 's');
  m.NX = 12;
  m.VEC_BD_Z = -2.5f;
  m.isSteady = false;
  m.IsCUTCELL = true;
  return m;
}

TEST(AcBcastRecord, EveryFieldOfRankZero) {
  cf::KidMain m;
  if (me() == 0) {
    m = sample();
  } else {
    m.NoPHI = me();
    m.IsBinFormat = false;
  }
  acBcastRecord<cf::KidMain>(run(), cf::kMainFields, m);
  EXPECT_EQ(hctest::mainLines(m), hctest::mainLines(sample()));
}

// Process 0 reads; every process then holds the same [Main], the case's base name, and a
// process grid of NoProc processes.
TEST(AcReadMain, EveryProcessHoldsWhatProcessZeroRead) {
  kvtest::TempDir d;
  HcContext c;
  c.run = run();
  hctest::setup(c);
  if (me() == 0) {
    c.main.CaseBase = "run/case";
    acKidOpen(c, d.write("case.kid",
                         "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nVARTITLE,0,\"Канал\"\nNX,0,10\n"
                         "NY,0,10\nNOPHI,0,3\nISSTEADY,0,F\n"));
  }
  acReadMain(c);
  cf::KidMain want;
  want.VarTitle = "Канал";
  want.NX = want.NY = 10;
  want.NoPHI = 3;
  want.isSteady = false;
  EXPECT_EQ(hctest::mainLines(c.cas.Main), hctest::mainLines(want));
  EXPECT_EQ(c.main.CaseBase, "run/case") << "process " << me();
  const std::array<std::int32_t, 3> NoSD = c.split.NoSD;
  EXPECT_EQ(NoSD[0] * NoSD[1] * NoSD[2], run().NoProc);
  EXPECT_EQ(NoSD[2], 1);
  EXPECT_EQ(c.cas.Parall.NoSubDomX, NoSD[0]);
  EXPECT_EQ(c.cas.Parall.NoSubDomY, NoSD[1]);
  acCloseAllUnits(c.units);
}

// In a parallel run a reader's error is recorded and the reader goes on: an index outside the
// bounds stores nothing, a value that does not read gives 0.
TEST(AcKidParallel, ErrorsAreRecordedAndNothingIsStored) {
  kvtest::TempDir d;
  HcContext c;
  c.run = run();
  hctest::setup(c);
  acKidOpen(c, d.write("case.kid", "[Main]\nITEM,0,5\nX,0,abc\nITEM,2,7\n"));
  acKidFindSection(c, "Main");
  std::array<std::int32_t, 3> a{};
  ASSERT_TRUE(acKidNextLine(c));
  EXPECT_TRUE(acKidGetIntItem(c, "ITEM", a, 3));
  EXPECT_TRUE(acIsError(c.err));
  EXPECT_EQ(c.err.ErrorText[1], "C25");
  EXPECT_EQ(c.err.ErrorText[2], "ITEM");
  EXPECT_EQ(c.err.ErrorText[0], "C1 ,Line(KID)=     2");
  ASSERT_TRUE(acKidNextLine(c));
  float x = 1.0f;
  EXPECT_TRUE(acKidGetReal(c, "X", x));
  EXPECT_EQ(x, 0.0f);
  ASSERT_TRUE(acKidNextLine(c));
  EXPECT_TRUE(acKidGetIntItem(c, "ITEM", a, 3));
  EXPECT_EQ(a, (std::array<std::int32_t, 3>{0, 7, 0}));
  acCloseAllUnits(c.units);
}

}  // namespace
