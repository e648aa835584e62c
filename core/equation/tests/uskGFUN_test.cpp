// The unstructured generation function on the minigrid box with a given gradient table: a
// shear and solid-body rotation (Cartesian), rotation and a radial field (cylindrical), the
// cells of the current phase list only, wall cells and the once-per-sweep flag.
#include "core/equation/uskGFUN.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "core/base/acContext.h"
#include "core/minigrid/mgUnstruct.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using i32 = std::int32_t;

// The box with a structure layer, UGX, UGY, UGZ as PHI 1..3, GFUN preset to 5 over the local
// cells, the flow cells current.
struct GBox {
  HcContext c;
  GBox() {
    hctest::setup(c);
    MgUnstructSpec spec;
    spec.solid = true;
    mgUnstructBox(c, spec);
    AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.IUGZ = 3;
    const UskGrid& g = c.ugrid.grid;
    c.marr.u.GFUN = cf::Array<float, 2>({g.IpCVF, 1}, {g.IpCVL, 1}, 5.0f);
    c.fields.clgrad = cf::Array<double, 3>({1, g.IpCVF, 1}, {3, g.IpCVL, 3});
    c.fields.usF8 = cf::Array<double, 2>({g.IpCVF, 1}, {g.IpCVL, 3});
    uskSetPhaseCellList(c.ugrid, kUskPhaseFlow);
  }
  // Every cell: the gradient of component i (0 U, 1 V, 2 W) from grad(i, centre) and the value
  // from value(i, centre).
  void field(const std::function<std::array<double, 3>(int, const UskVec3&)>& grad,
             const std::function<double(int, const UskVec3&)>& value) {
    const UskGrid& g = c.ugrid.grid;
    for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell)
      for (int i = 0; i < 3; ++i) {
        const std::array<double, 3> d = grad(i, g.cells(cell).Centre);
        for (int j = 0; j < 3; ++j) c.fields.clgrad(j + 1, cell, i + 1) = d[j];
        c.fields.usF8(cell, i + 1) = value(i, g.cells(cell).Centre);
      }
  }
  float G(i32 cell) { return c.marr.u.GFUN(cell, 1); }
};

bool isFlowCell(const UskGridService& s, i32 cell) {
  const UskListView& l = s.PhaseCells;
  for (i32 k = 1; k <= l.size(); ++k)
    if (l.at(k) == cell) return true;
  return false;
}

// Shear u = γy gives γ² in every flow cell; rotation (−Ωy, Ωx) 0; structure cells keep their
// value; a second call of the sweep changes nothing.
TEST(UskCalcGFUN, ShearAndRotation) {
  GBox b;
  const double gamma = 3.0, omega = 2.0;
  b.field(
      [&](int i, const UskVec3&) {
        return i == 0 ? std::array<double, 3>{0.0, gamma, 0.0} : std::array<double, 3>{};
      },
      [](int, const UskVec3&) { return 0.0; });
  uskCalcGFUN(b.c);
  EXPECT_TRUE(b.c.loop.sweep.IsGFUNDone);
  const UskGrid& g = b.c.ugrid.grid;
  i32 flow = 0, solid = 0;
  for (i32 cell = g.IpCVF; cell <= g.IpCVL; ++cell) {
    if (isFlowCell(b.c.ugrid, cell)) {
      ++flow;
      EXPECT_FLOAT_EQ(b.G(cell), static_cast<float>(gamma * gamma)) << cell;
    } else {
      ++solid;
      EXPECT_EQ(b.G(cell), 5.0f) << cell;
    }
  }
  EXPECT_GT(flow, 0);
  EXPECT_GT(solid, 0);

  b.field(
      [&](int i, const UskVec3&) {
        if (i == 0) return std::array<double, 3>{0.0, -omega, 0.0};
        if (i == 1) return std::array<double, 3>{omega, 0.0, 0.0};
        return std::array<double, 3>{};
      },
      [](int, const UskVec3&) { return 0.0; });
  const i32 first = b.c.ugrid.PhaseCells.at(1);
  uskCalcGFUN(b.c);
  EXPECT_FLOAT_EQ(b.G(first), static_cast<float>(gamma * gamma));
  b.c.loop.sweep.IsGFUNDone = false;
  uskCalcGFUN(b.c);
  for (i32 k = 1; k <= b.c.ugrid.PhaseCells.size(); ++k)
    EXPECT_EQ(b.G(b.c.ugrid.PhaseCells.at(k)), 0.0f);
}

// Cylindrical (x the radius): rotation v = Ωr (v_r = Ω) gives 0 to round-off; a radial field
// u = a·r (u_r = a) 4a²; a cell the wall treatment owns keeps its value.
TEST(UskCalcGFUN, CylindricalFormsAndWallCells) {
  GBox b;
  b.c.ugrid.grid.TypeMesh = 4;
  const double omega = 2.0, a = 0.5;
  b.field(
      [&](int i, const UskVec3&) {
        return i == 1 ? std::array<double, 3>{omega, 0.0, 0.0} : std::array<double, 3>{};
      },
      [&](int i, const UskVec3& x) { return i == 1 ? omega * x[0] : 0.0; });
  uskCalcGFUN(b.c);
  const UskListView& l = b.c.ugrid.PhaseCells;
  for (i32 k = 1; k <= l.size(); ++k) EXPECT_NEAR(b.G(l.at(k)), 0.0, 1e-5 * omega * omega);

  b.field(
      [&](int i, const UskVec3&) {
        return i == 0 ? std::array<double, 3>{a, 0.0, 0.0} : std::array<double, 3>{};
      },
      [&](int i, const UskVec3& x) { return i == 0 ? a * x[0] : 0.0; });
  const UskGrid& g = b.c.ugrid.grid;
  AcTurb& t = b.c.turb;
  t.WALLTUR = {7, 0};
  t.clMapWALLTUR.assign(static_cast<std::size_t>(g.IpCVL - g.IpCVF + 1), 0);
  const i32 wall = l.at(1), other = l.at(2);
  t.clMapWALLTUR[static_cast<std::size_t>(wall - g.IpCVF)] = 1;
  t.clMapWALLTUR[static_cast<std::size_t>(other - g.IpCVF)] = 2;
  b.c.marr.u.GFUN(wall, 1) = 9.0f;
  b.c.loop.sweep.IsGFUNDone = false;
  uskCalcGFUN(b.c);
  EXPECT_EQ(b.G(wall), 9.0f);
  for (i32 k = 2; k <= l.size(); ++k) EXPECT_NEAR(b.G(l.at(k)), 4.0 * a * a, 1e-5) << k;
}

}  // namespace
