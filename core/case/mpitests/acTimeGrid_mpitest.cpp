// The time grid in a parallel run: every process holds the zones a serial run reads, with the
// gaps closed on each; CTest runs it on 1 to 4 ranks.
#include <gtest/gtest.h>

#include <string>

#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acKid.h"
#include "core/case/acTimeGrid.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;

const char* kCase =
    "[TIME GRID]\nBEGTIME,1,0.\nENDTIME,1,1.\nDTIME,1,0.01\nSTEPTIMERES,1,0.1\n"
    "BEGTIME,2,2.\nENDTIME,2,3.\nDTIME,2,0.02\nSTEPTIMERES,2,0.5\nMODELCHANGE,2,3\n"
    "BEGTIME,3,2.5\nENDTIME,3,4.\nDTIME,3,0.05\n"
    "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNX,0,10\nNY,0,10\nISSTEADY,0,F\n";

// The zone table and the run's times as text.
std::string readgrid(const NtRun& run, const std::string& kid) {
  HcContext c;
  hctest::readMainOn(c, run, kid);
  acReadTimeGrid(c);
  acCloseAllUnits(c.units);
  const AcTimeGrid& g = c.tgrid;
  std::string s = std::to_string(g.NoTimeZone) + " " + std::to_string(c.cur.Time) + " " +
                  std::to_string(g.dTime) + " " + std::to_string(g.RunEndTime) + "\n";
  for (std::int32_t i = 1; i <= g.NoTimeZone; ++i) {
    const TTimeZone& z = g.zone(i);
    s += std::to_string(z.BegTime) + " " + std::to_string(z.EndTime) + " " +
         std::to_string(z.dTime) + " " + std::to_string(z.StepTimeRes) + " " +
         std::to_string(z.ModelChange) + "\n";
  }
  return s;
}

TEST(AcReadTimeGridParallel, EveryProcessHoldsTheSerialTable) {
  kvtest::TempDir d;
  std::string kid;
  if (mpitest::run().MyID == 0) kid = d.write("case.kid", kCase);
  const std::string mine = readgrid(mpitest::run(), kid);
  std::string serial;
  if (mpitest::run().MyID == 0) serial = readgrid(NtRun{}, kid);
  acBcastString(mpitest::run(), serial);
  EXPECT_EQ(mine, serial) << "process " << mpitest::run().MyID;
  EXPECT_NE(serial.find("0.000000 2.000000 0.010000"), std::string::npos) << serial;
  EXPECT_NE(serial.find("2.000000 3.000000 0.020000 0.500000 3"), std::string::npos) << serial;
}

}  // namespace
