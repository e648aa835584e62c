// The y+ table of the wall map in a parallel run: the box cut over the processes, each with its
// own map, writes on process 0 the lines of the serial run, also for a wall patch that lies on
// one process alone (the low Z faces) and one without faces anywhere; CTest runs it on 1, 3 and
// 4 ranks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/acBcast.h"
#include "core/base/acIO.h"
#include "core/grid/uskLists.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"
#include "core/testing/uskeqbox.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"
#include "turbulence/acTurbWall.h"
#include "turbulence/tests/wallpatch.h"

namespace {

using namespace hc;

// The table of the box of 2 x 2 x 4 coarse cells (top layer structure) with the walls "Floor"
// (low Z), "Side" (low X), "Solid" (the contact faces) and "Empty", on the run's processes;
// KTUR, NuG and each record's YPLUS from the global number of its cell. Process 0's lines.
std::vector<std::string> table(const NtRun& run, const std::string& lst) {
  MgUnstructSpec sp;
  sp.coarse = {2, 2, 4};
  sp.refine = false;
  sp.solid = true;
  uskeq::Box b(sp, {"UGX", "UGY", "UGZ", "KTUR"}, run.IsParallel ? &run : nullptr);
  HcContext& c = b.c;
  c.cas.PhiIdx.IKTUR = 4;
  b.flow(1.0f, 1e-5f);
  const UskGrid& g = c.ugrid.grid;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    const i32 n = mgGlobalCell(g, cell);
    c.fields.usF8(cell, 4) = 0.01 * n;
    c.marr.u.NuG(cell, 1) = 1e-5f * static_cast<float>(1 + n % 3);
  }
  std::vector<i32> lowZ, lowX, contact;
  for (i32 f = 1; f <= g.IFBS_L; ++f) {
    const UskFaceBS& r = g.facebs(f);
    if (r.Normal[2] < 0) lowZ.push_back(f);
    if (r.Normal[0] < 0) lowX.push_back(f);
  }
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const UskFaceXYZ& r = g.facexyz(f);
    if (r.flags & kUskFaceContact) contact.push_back(uskContactSides(r).flowIsPOS ? f : -f);
  }
  c.cas.Patches.e.resize(4);
  c.cas.Patches.allocated = true;
  walltest::usPatch(c.cas, 1, "Floor", 4, true, lowZ);
  walltest::usPatch(c.cas, 2, "Side", 4, true, lowX);
  walltest::usPatch(c.cas, 3, "Solid", 5, false, contact);
  walltest::usPatch(c.cas, 4, "Empty", 4, true, {});
  AcTurbState s;
  s.set.TurbModel = 2;
  s.vars.KTUR = 4;
  uskTurbBuildWallMap(c, s);
  for (TWallTur& r : s.WALLTUR) r.YPLUS = 0.5f * static_cast<float>(mgGlobalCell(g, r.ICV));
  if (run.MyID == 0) acOpenUnitChecked(c, kLuListing, lst);
  uskTurbYplusReport(c, s);
  acCloseAllUnits(c.units);
  return run.MyID == 0 ? hctest::readlines(lst) : std::vector<std::string>{};
}

TEST(UskTurbYplusReportParallel, TheSerialLines) {
  const NtRun& run = mpitest::run();
  kvtest::TempDir d;
  const std::vector<std::string> mine = table(run, d.root() + "parallel.lst");
  if (run.MyID != 0) return;
  const std::vector<std::string> serial = table(NtRun{}, d.root() + "serial.lst");
  ASSERT_EQ(serial.size(), 7u);
  EXPECT_EQ(mine, serial);
  EXPECT_EQ(serial[6], "   4 Empty             0.10000E+21  -1.0000      0.10000E+21  -1.0000    ");
}

}  // namespace
