// Initial PHI fields in a parallel run: each process fills its own CVs, and the exchange that
// ends the routine brings the owners' values into every halo CV (CTest runs it on 1 to 4
// ranks; 4 ranks split 2 x 2, so corner halos come through the diagonal links).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/base/acParall.h"
#include "core/case/acKid.h"
#include "core/case/acPHI.h"
#include "core/equation/acInitFields.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"
#include "fmpich/testing/mpitest.h"
#include "ftools/tests/kvtest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

constexpr i32 kNX = 10, kNY = 8;

// Phase 5 (a constant), phase 4 (a table over x) and phase 6 (a constant).
const std::string kCase =
    "[PHI VARIABLES]\nNAME,1,\"TS\"\nPHASE,1,5\nINIT,1,0\nCONST,0,7.\n"
    "NAME,2,\"TG\"\nPHASE,2,4\nINIT,2,4\nNOPOINTTABLE,0,2\nNOARGTABLE,0,-1\n0.,0.\n100.,100.\n"
    "NAME,3,\"PF\"\nPHASE,3,6\nINIT,3,0\nCONST,0,1.\n"
    "[PARALL]\nTYPESPLIT,0,1\n[MAIN]\nNX,0," +
    std::to_string(kNX) + "\nNY,0," + std::to_string(kNY) + "\nNZ,0,1\nNOPHI,0,3\n";

// The flag word of a calculated CV: a structure column at ix = 5, flow elsewhere.
i32 flagOf(i32 ix) {
  return ix == 5 ? kMapStruct : kMapFlow;
}

// What a serial run gives CV (ix, iy) for variable i (-9: untouched).
double serialValue(i32 ix, i32 iy, i32 i) {
  if (ix < 2 || ix > kNX - 1 || iy < 2 || iy > kNY - 1) return -9;  // boundary CVs
  const bool flow = flagOf(ix) == kMapFlow;
  if (i == 1) return flow ? -9 : 7;
  if (i == 2) return flow ? 10.0 * ix : -9;
  return 1;
}

TEST(AcInitPhiFieldsParallel, HalosHoldTheOwnersValues) {
  const NtRun& run = mpitest::run();
  kvtest::TempDir d;
  HcContext c;
  hctest::readMainOn(c, run, d.write("case.kid", kCase));
  acReadPHIVariables(c);
  acCloseAllUnits(c.units);

  c.split.NoSD =
      run.NoProc == 4 ? std::array<i32, 3>{2, 2, 1} : std::array<i32, 3>{run.NoProc, 1, 1};
  ASSERT_EQ(stkSplitDomain(c.split, c.run, {kNX, kNY, 1}, {false, false, false},
                           acSplitNeighbours(), nullptr),
            "");
  stkAllocGrid(c, c.stk);
  StkGridState& s = c.stk;
  // Only the CVs this process calculates carry their flags; every other held CV (the halos)
  // reads as empty here, so a halo holds a value only when the exchange brought it.
  for (i32 iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
    for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) {
      const bool mine =
          ix >= s.R[0].ISF && ix <= s.R[0].ISL && iy >= s.R[1].ISF && iy <= s.R[1].ISL;
      s.mapcv(ix, iy, 1) = mine ? flagOf(ix) : kMapEmpty;
    }
  const i32 nx = s.R[0].IDL - s.R[0].IDF + 1, ny = s.R[1].IDL - s.R[1].IDF + 1;
  std::vector<double> f8(static_cast<std::size_t>(nx * ny * 3), -9.0);
  c.views.F8 = {f8.data(), {s.R[0].IDF, s.R[1].IDF, 1}, {s.R[0].IDL, s.R[1].IDL, 1}, 3};
  std::vector<float> xc;
  for (i32 ix = 1; ix <= kNX; ++ix) xc.push_back(10.0f * static_cast<float>(ix));
  c.views.XC = xc;

  acInitPhiFields(c);

  i32 halos = 0;
  for (i32 iy = s.R[1].IDF; iy <= s.R[1].IDL; ++iy)
    for (i32 ix = s.R[0].IDF; ix <= s.R[0].IDL; ++ix) {
      halos += ix < s.R[0].ISF || ix > s.R[0].ISL || iy < s.R[1].ISF || iy > s.R[1].ISL;
      for (i32 i = 1; i <= 3; ++i)
        EXPECT_EQ(c.views.F8.column(i)(ix, iy, 1), serialValue(ix, iy, i))
            << "process " << run.MyID << " CV " << ix << "," << iy << " variable " << i;
    }
  EXPECT_GT(halos, 0);
  stkFreeGrid(s);
}

}  // namespace
