// The validation mean on the unstructured grid: the volume-weighted mean of |value| over the
// cells of each variable's phase.
#include <gtest/gtest.h>

#include <cmath>

#include "core/output/acValid.h"
#include "core/testing/uskmeans.h"

namespace {

using i32 = std::int32_t;
using usktest::Means;

// The mean computed over the whole serial box from the cells' objects.
double expected(const Means& m, i32 k) {
  const hc::UskGrid& g = m.c.ugrid.grid;
  const i32 ph = m.phases[static_cast<std::size_t>(k - 1)];
  double S = 0, V = 0;
  for (i32 cell = 1; cell <= g.NoCells; ++cell) {
    const bool solid = g.cells(cell).ObjID == hc::kMgObjSolid;
    if ((ph >= 2 && ph <= 4 && solid) || (ph == 5 && !solid)) continue;
    S += std::fabs(Means::value(g.cells(cell))) * g.cells(cell).Volume;
    V += g.cells(cell).Volume;
  }
  return S / (V + 1e-20);
}

TEST(AcValidMean, UnstructuredPhases) {
  Means m;
  for (i32 k = 1; k <= 5; ++k) {
    hc::acValidMean(m.c, k);
    EXPECT_DOUBLE_EQ(m.c.cas.PhiINFO(k).ValidValue, expected(m, k)) << k;
  }
  // Flow, structure and all cells give three different means, so a wrong cell list shows.
  EXPECT_NE(expected(m, 1), expected(m, 2));
  EXPECT_NE(expected(m, 1), expected(m, 3));
  EXPECT_NE(expected(m, 2), expected(m, 3));
}

}  // namespace
