// The user formulas on a split block; CTest runs it on 1, 2 and 4 ranks: every process binds
// the same names to its own part, a formula reads the local values at its CVs, and a binding
// that fails stops every process at the collective check.
#include <gtest/gtest.h>

#include "core/case/acVariant.h"
#include "core/grid/stkAccess.h"
#include "core/testing/stopall.h"
#include "fmpich/testing/mpitest.h"
#include "usersub/tests/myformcase.h"

namespace {

using namespace myformcase;

MgStructSpec split() {
  MgStructSpec spec;
  spec.calc = {8, 4, 1};
  spec.NoSD = {mpitest::run().NoProc, 1, 1};
  return spec;
}

// The origins are the block's first held index less 1 (0 in a serial run), and a formula of TG
// at each held CV gives the value this process holds there.
TEST(AcBindMyFormNames, EachProcessReadsItsOwnPart) {
  Case t({"TG"}, {}, {}, split(), &mpitest::run());
  acBindMyFormNames(t.c);
  const StkGridState& g = t.c.stk;
  const bool parallel = mpitest::run().IsParallel;
  EXPECT_EQ(t.c.form.calc.o1, parallel ? g.R[0].IDF - 1 : 0);
  EXPECT_EQ(t.c.form.calc.o2, parallel ? g.R[1].IDF - 1 : 0);
  TVariant v = formula("TG*10+XP");
  acLoadFormulaVariant(t.c, v, "PhiInit", "for TG", 1);
  for (std::int32_t ix = g.R[0].IDF; ix <= g.R[0].IDL; ++ix) {
    t.c.fields.F8(ix, 2, 1, 1) = 100.0 * mpitest::run().MyID + ix;
    const float want = 10.0f * static_cast<float>(100.0 * mpitest::run().MyID + ix) + g.g.x(ix);
    EXPECT_FLOAT_EQ(acGetVariantValue(t.c, v, stkCvPos(g, ix, 2, 1)), want) << ix;
  }
}

// A user variable named like a fixed scalar stops every process, process 0 with the error.
TEST(AcBindMyFormNames, DuplicateStopsEveryProcess) {
  Case t({"TG"}, {"Time"}, {}, split(), &mpitest::run());
  const int code = stoptest::stopCode(t.c, [&] { acBindMyFormNames(t.c); });
  stoptest::expectErrorStop(code, t.c, {"C47 MyForm", "C2 (Time)"});
}

}  // namespace
