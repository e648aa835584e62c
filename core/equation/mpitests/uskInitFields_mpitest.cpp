// Initial fields and user variables on casebuild's unit cube of Water around a Copper cube,
// read by uskLoadGrid serially and split over the ranks of the run: the structure temperature
// only in the structure cells, a table over x in the flow cells (every other value 0), a user
// variable of the flow cells from a table over x and one of phase 7 over the cube patch's cell
// list; every halo cell holds its owner's values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/base/acContext.h"
#include "core/base/acIO.h"
#include "core/case/acCase.h"
#include "core/case/acUserVars.h"
#include "core/equation/acFields.h"
#include "core/equation/acInitFields.h"
#include "core/equation/acUserCalc.h"
#include "core/testing/uskcavity.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

std::string cubeCase() {
  return usktest::edited(
      usktest::obstacleK(),
      {{usktest::kObstacleCube, "Cube = PATCH(Cube, 8, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, Copper)"},
       {"PROP(\"Water.Dens\") = 1000",
        "PROP(\"Water.Dens\") = 1000\nPROP(\"Water.Visc\") = 1e-6\nPROP(\"Copper.Dens\") = 8900"},
       {"Used(P)", "Used(TG, TS)\nInit(\"TS\") = 7\nInit(\"TG\") = MyTable(X, 0, 0, 1, 1)"},
       {"[User Variables]\n",
        "[User Variables]\nU = Used(InCube, Xc)\nCalc(\"InCube\") = 3\nPhase(\"InCube\") = 7\n"
        "PatchName(\"InCube\") = Cube\nEntryCalc(\"InCube\") = setof(0)\n"
        "Calc(\"Xc\") = MyTable(X, 0, 0, 1, 1)\nPhase(\"Xc\") = 4\n"
        "EntryCalc(\"Xc\") = setof(0)\n"}});
}

TEST(UskInitFieldsCompiled, PhasesTablePatchAndHalos) {
  const usktest::Compiled k = usktest::compileSplit("uskinit_cube", "t", cubeCase());
  ASSERT_EQ(k.rc, 2);
  HcContext c;
  const NtRun& run = mpitest::run();
  c.main.CaseBase = k.base;
  hctest::readMainOn(c, run.NoProc == 1 ? NtRun{} : run, k.base + ".kid");
  acReadCase(c);
  acCloseAllUnits(c.units);
  uskLoadGrid(c);
  acAllocFields(c);
  acCalcUserEvent(c, kEvInit);
  acInitPhiFields(c);
  ASSERT_FALSE(c.err.ErrorFlag);

  const UskGrid& g = c.ugrid.grid;
  const AcCase& s = c.cas;
  const i32 TG = acFindPhi(s, c.tools.os, "TG"), TS = acFindPhi(s, c.tools.os, "TS");
  ASSERT_GT(TG, 0);
  ASSERT_GT(TS, 0);
  i32 structure = 0, inCube = 0;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    SCOPED_TRACE(cell);
    const bool solid = g.usmats(cell) != 0;
    const double x = g.cells(cell).Centre[0];
    if (cell <= g.IsCVL) structure += solid;
    EXPECT_EQ(c.fields.usF8(cell, TS), solid ? 7.0 : 0.0);
    EXPECT_NEAR(c.fields.usF8(cell, TG), solid ? 0.0 : x, 1e-6);
    EXPECT_EQ(c.fields.usF4(cell, 1), solid ? 3.0f : 0.0f);
    EXPECT_NEAR(c.fields.usF4(cell, 2), solid ? 0.0 : x, 1e-6);
  }
  const TPatch& cube = s.Patches(acFindPatch(s, c.tools.os, "Cube"));
  for (i32 k = 0; k < cube.NoCells; ++k)
    if (cube.clLIst[static_cast<std::size_t>(k)] <= g.IsCVL) ++inCube;
  EXPECT_EQ(inCube, structure);
  double total = structure;
  if (c.run.IsParallel) mpSUMN_8(&total, 1);
  EXPECT_EQ(total, 8.0);
}

}  // namespace
