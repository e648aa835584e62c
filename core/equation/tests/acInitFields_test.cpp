// Initial PHI fields on a small serial structured grid: the phase selects the CVs, the current
// CV is set before each value (test catalogue: text N reads "C<N>").
#include "core/equation/acInitFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/case/acPHI.h"
#include "core/grid/stkGrid.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;

// Three variables: phase 5 (a constant), phase 4 (a table over x) and phase 6 (a constant).
const char* kCase =
    "[PHI VARIABLES]\nNAME,1,\"TS\"\nPHASE,1,5\nINIT,1,0\nCONST,0,7.\n"
    "NAME,2,\"TG\"\nPHASE,2,4\nINIT,2,4\nNOPOINTTABLE,0,2\nNOARGTABLE,0,-1\n0.,0.\n100.,100.\n"
    "NAME,3,\"PF\"\nPHASE,3,6\nINIT,3,0\nCONST,0,1.\n"
    "[MAIN]\nNX,0,5\nNY,0,3\nNZ,0,1\nNOPHI,0,3\n";

TEST(AcInitPhiFields, PhasesAndCentreValues) {
  hctest::TablesCase t(kCase);
  HcContext& c = t.c;
  acReadPHIVariables(c);
  stkSetSerialRanges(c);
  stkAllocGrid(c, c.stk);
  StkGridState& s = c.stk;
  // Row 2: flow, structure, flow with bit 0 set; every other CV flow.
  for (std::int32_t ix = 1; ix <= 5; ++ix)
    for (std::int32_t iy = 1; iy <= 3; ++iy) s.mapcv(ix, iy, 1) = 2;
  s.mapcv(3, 2, 1) = 4;
  s.mapcv(4, 2, 1) = 2 | 1;
  std::vector<double> f8(5 * 3 * 3, -9.0);
  c.views.F8 = {f8.data(), {1, 1, 1}, {5, 3, 1}, 3};
  std::vector<float> xc = {10, 20, 30, 40, 50};
  c.views.XC = xc;
  acInitPhiFields(c);
  const auto at = [&](std::int32_t ix, std::int32_t iy, std::int32_t i) {
    return c.views.F8.column(i)(ix, iy, 1);
  };
  // Phase 5: only the structure CV.
  EXPECT_EQ(at(3, 2, 1), 7.0);
  EXPECT_EQ(at(2, 2, 1), -9.0);
  // Phase 4: every flow CV without bit 0 holds its centre's value; the others are untouched,
  // and so are the boundary CVs, which are no property CVs of a serial run.
  EXPECT_EQ(at(2, 2, 2), 20.0);
  EXPECT_EQ(at(1, 2, 2), -9.0);
  EXPECT_EQ(at(5, 2, 2), -9.0);
  EXPECT_EQ(at(3, 2, 2), -9.0);
  EXPECT_EQ(at(4, 2, 2), -9.0);
  // Phase 6: flow and structure CVs.
  EXPECT_EQ(at(3, 2, 3), 1.0);
  EXPECT_EQ(at(2, 2, 3), 1.0);
  EXPECT_EQ(at(4, 2, 3), -9.0);
}

TEST(StkPhaseMask, Table) {
  const std::int32_t want[] = {0, 6, 2, 2, 2, 4, 6, 0};
  for (std::int32_t p = 0; p <= 7; ++p) EXPECT_EQ(stkPhaseMask(p), want[p]) << p;
}

}  // namespace
