// The cell gradients on the minigrid box cut over 1, 2 and 4 ranks: every gradient equal to the
// serial one within 1e-12 of the largest (so the Gauss-Green passes stop after the same pass), a
// rank without cells of the variable's lists in step with the others.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/testing/uskgradbox.h"
#include "fmpich/testing/mpitest.h"
#include "parall/mpReduce.h"

namespace {

using i32 = std::int32_t;

hc::MgUnstructSpec boxSpec() {
  hc::MgUnstructSpec sp;
  sp.jitter = true;
  sp.solid = true;
  return sp;
}

// A smooth field that is not linear, so that Gauss-Green needs several passes.
void wavyField(hc::HcContext& c, i32 iphi) {
  const hc::UskGrid& g = c.ugrid.grid;
  const auto f = [](const hc::UskVec3& x) {
    return std::sin(3.0 * x[0]) + x[1] * x[2] + 0.5 * x[2] * x[2];
  };
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    c.fields.usF8(k, iphi) = f(g.cells(k).Centre);
    c.fields.usF4(k, iphi) = static_cast<float>(c.fields.usF8(k, iphi));
  }
  for (i32 k = 1; k <= g.IFBS_L; ++k) c.fields.usFBV(k, iphi) = f(g.facebs(k).Centre);
}

struct Part {
  hc::HcContext c;
  explicit Part(const hc::NtRun* run) {
    if (run != nullptr) c.run = *run;
    usktest::gradBox(c, boxSpec(), {{"T", 4}, {"S", 5}, {"A", 6}});
    for (i32 i = 1; i <= 3; ++i) wavyField(c, i);
    c.cas.SpeDat.i.names = {"MAXGRADITER"};
    c.cas.SpeDat.i.values = {100};
  }
  void gradients(i32 method) {
    c.fields.ModelCALC_GRAD = method;
    for (i32 i = 1; i <= 3; ++i) hc::usCalcPHIGrad(c, i, false);
  }
};

TEST(UskGradMpi, GradientsEqualTheSerialOnes) {
  const hc::NtRun& run = mpitest::run();
  for (const i32 method : {1, 2}) {
    SCOPED_TRACE(method);
    Part serial(nullptr);
    serial.gradients(method);
    Part part(&run);
    part.gradients(method);
    const hc::UskGrid& g = part.c.ugrid.grid;
    // A structure variable: with more than one rank some rank has none of its cells.
    i32 structOwn = std::abs(part.c.ugrid.lists.NoStructCellsOwn), ranksWithout = structOwn == 0;
    hc::mpSUM_I(ranksWithout);
    if (run.NoProc > 1) {
      EXPECT_GT(ranksWithout, 0);
    }
    for (i32 i = 1; i <= 3; ++i) {
      const hc::UskListView l = hc::uskPhaseCellList(part.c.ugrid, part.c.cas.PhiINFO(i).Phase);
      double largest = 0, worst = 0;
      for (const double v : serial.c.fields.clgrad.column(i))
        largest = std::max(largest, std::abs(v));
      hc::uskForOwnCells(l, g.IsCVL, [&](i32 cell) {
        for (i32 j = 1; j <= 3; ++j)
          worst = std::max(worst, std::abs(part.c.fields.clgrad(j, cell, i) -
                                           serial.c.fields.clgrad(j, cell, i)));
      });
      hc::mpMAX_8(worst);
      EXPECT_LE(worst, 1e-12 * largest) << i;
      EXPECT_GT(largest, 0.1);
    }
  }
}

}  // namespace
