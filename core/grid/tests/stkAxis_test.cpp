// The axis of a full-circle cylindrical block (X the radius from 0, Y the angle, cyclic): a
// uniform cross flow on the first ring comes back on the axis as its projections, scalars and
// the axial velocity take the dy-weighted ring mean, and nothing happens on a partial circle or
// a Cartesian block.
#include "core/grid/stkAxis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/grid/stkGrid.h"
#include "core/testing/stkiterbox.h"

namespace {

using namespace hc;
using stkitertest::Block;
using i32 = std::int32_t;

constexpr double kPi = 3.14159265358979;

// Variables UGX, UGY, UGZ, T; 3 radial CVs of 0.1, ny angular CVs over the angle `extent`.
struct AxisBox : Block {
  AxisBox(i32 ny, double extent = 2 * kPi, i32 TypeMesh = 2)
      : Block(spec(ny, extent, TypeMesh), nullptr, 4) {
    AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.IUGZ = 3;
  }
  static MgStructSpec spec(i32 ny, double extent, i32 TypeMesh) {
    MgStructSpec sp;
    sp.calc = {3, ny, 1};
    sp.TypeMesh = TypeMesh;
    sp.width = {0.1f, static_cast<float>(extent / ny), 1.0f};
    sp.cyclic = {false, true, false};
    return sp;
  }
  double& f(i32 iphi, i32 ix, i32 iy) { return c.views.F8.column(iphi)(ix, iy, 1); }
  i32 NY() const { return c.stk.g.NY; }
  // The uniform cross flow (vx, vy): radial components at the X faces of the CV centres'
  // angles, angular components at the Y faces, on every ring.
  void crossFlow(double vx, double vy) {
    const cf::StkGrid& g = c.stk.g;
    for (i32 ix = 1; ix <= g.NX; ++ix)
      for (i32 j = 1; j <= g.NY; ++j) {
        const double t = g.y(j), tf = g.yface(j);  // the angles as the grid holds them
        f(1, ix, j) = vx * std::cos(t) + vy * std::sin(t);
        f(2, ix, j) = vy * std::cos(tf) - vx * std::sin(tf);
      }
  }
  // The largest deviation of the axis values from the projections of (vx, vy).
  double axisError(double vx, double vy) {
    const cf::StkGrid& g = c.stk.g;
    double e = 0;
    for (i32 j = 1; j <= g.NY; ++j)
      e = std::max(e, std::abs(f(1, 2, j) - (vx * std::cos(g.y(j)) + vy * std::sin(g.y(j)))));
    for (i32 j = 2; j <= g.NY; ++j)
      e = std::max(e,
                   std::abs(f(2, 1, j) - (vy * std::cos(g.yface(j)) - vx * std::sin(g.yface(j)))));
    return e;
  }
};

// The error of the linear sampling in θ: below 1.5 % of the speed at 16 angular CVs, about
// four times less at 32.
TEST(StkAxisTreatment, UniformCrossFlowReturnsItsProjections) {
  const double vx = 0.6, vy = -0.8;
  double err[2] = {};
  for (const i32 ny : {16, 32}) {
    AxisBox b(ny);
    b.crossFlow(vx, vy);
    // The axis starts from values that are far off.
    for (i32 j = 1; j <= b.NY(); ++j) {
      b.f(1, 2, j) = 5.0;
      b.f(2, 1, j) = -5.0;
    }
    stkAxisTreatment(b.c, 1);
    err[ny / 32] = b.axisError(vx, vy);
    EXPECT_LT(err[ny / 32], 0.015) << ny;
    // The first ring is left as it is.
    const double t5 = b.c.stk.g.y(5);
    EXPECT_DOUBLE_EQ(b.f(1, 3, 5), vx * std::cos(t5) + vy * std::sin(t5));
  }
  EXPECT_LT(err[1], err[0] / 3.0);
  EXPECT_GT(err[1], err[0] / 5.0);
}

// Scalars and UGZ: the axis CVs of the calculated angles take the dy-weighted mean of the ring.
TEST(StkAxisTreatment, ScalarsTakeTheRingMean) {
  for (const i32 iphi : {3, 4}) {
    AxisBox b(8);
    double sum = 0;
    for (i32 j = 1; j <= b.NY(); ++j) {
      b.f(iphi, 2, j) = j * j;
      b.f(iphi, 1, j) = -1.0;
      if (j >= 2 && j <= 9) sum += j * j;
    }
    stkAxisTreatment(b.c, iphi);
    for (i32 j = 2; j <= 9; ++j) EXPECT_NEAR(b.f(iphi, 1, j), sum / 8, 1e-5) << iphi << " " << j;
    EXPECT_EQ(b.f(iphi, 1, 1), -1.0);
    EXPECT_EQ(b.f(iphi, 1, 10), -1.0);
  }
}

// No axis: a partial circle (350 degrees), a Cartesian block, an inner radius above 0.
TEST(StkAxisTreatment, NothingWithoutAnAxis) {
  struct Row {
    const char* name;
    double extent;
    i32 TypeMesh;
  };
  for (const Row& r : {Row{"350 degrees", 350.0 / 180.0 * kPi, 2}, Row{"Cartesian", 2 * kPi, 1}}) {
    AxisBox b(8, r.extent, r.TypeMesh);
    b.crossFlow(1.0, 0.0);
    b.f(4, 2, 3) = 7.0;
    b.f(4, 1, 3) = -1.0;
    b.f(1, 2, 3) = 9.0;
    stkAxisTreatment(b.c, 4);
    stkAxisTreatment(b.c, 1);
    EXPECT_FALSE(stkHasAxis(b.c)) << r.name;
    EXPECT_EQ(b.f(4, 1, 3), -1.0) << r.name;
    EXPECT_EQ(b.f(1, 2, 3), 9.0) << r.name;
  }
  AxisBox b(8);
  EXPECT_TRUE(stkHasAxis(b.c));
  b.c.stk.g.x(1) = 0.01f;
  EXPECT_FALSE(stkHasAxis(b.c));
}

// The sampling tables: nθ = (NY/4)·4 + 4 uniform angles; each sample's CV and face bracket.
TEST(StkAxisInit, SamplingTables) {
  AxisBox b(16);  // NY 18
  stkAxisInit(b.c, 1);
  const StkAxisState& a = b.c.stkAxis;
  ASSERT_TRUE(a.IsAxis);
  EXPECT_EQ(a.NoTheta, 20);
  const cf::StkGrid& g = b.c.stk.g;
  for (i32 k = 0; k < a.NoTheta; ++k) {
    const float t = a.theta[static_cast<std::size_t>(k)];
    EXPECT_FLOAT_EQ(t, static_cast<float>(k) * 6.2831855f / 20.0f);
    const i32 C = a.cvY[static_cast<std::size_t>(k)], L = a.faceY[static_cast<std::size_t>(k)];
    if (C == g.NY - 1) {
      EXPECT_TRUE(t <= g.y(2) || t > g.y(g.NY - 1)) << k;
    } else {
      EXPECT_TRUE(g.y(C) < t && t <= g.y(C + 1)) << k;
    }
    EXPECT_TRUE(g.yface(L) <= t && t <= g.yface(L + 1)) << k;
  }
  stkAxisInit(b.c, 2);
  EXPECT_FALSE(b.c.stkAxis.IsAxis);
  EXPECT_TRUE(b.c.stkAxis.theta.empty());
}

// The work-array steps of the run build the tables of a full circle and drop them at the end;
// a partial circle gets none.
TEST(StkAxisInit, WorkArrayStepsBuildAndDropTheTables) {
  for (const double extent : {2 * kPi, 350.0 / 180.0 * kPi}) {
    const bool full = extent == 2 * kPi;
    AxisBox b(16, extent);
    stkInitWorkArrays(b.c);
    EXPECT_TRUE(b.c.stkAxis.built) << full;
    EXPECT_EQ(b.c.stkAxis.IsAxis, full);
    EXPECT_EQ(b.c.stkAxis.NoTheta, full ? 20 : 0);
    EXPECT_EQ(b.c.stkAxis.theta.size(), full ? 20u : 0u);
    stkFreeWorkArrays(b.c);
    EXPECT_FALSE(b.c.stkAxis.IsAxis);
    EXPECT_TRUE(b.c.stkAxis.theta.empty());
    // Dropped tables are not built again by a late axis step.
    stkAxisTreatment(b.c, 1);
    EXPECT_FALSE(b.c.stkAxis.IsAxis);
  }
}

}  // namespace
