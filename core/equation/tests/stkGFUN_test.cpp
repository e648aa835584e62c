// The structured generation function on minigrid blocks: plane Couette flow gives (du/dy)² and
// solid-body rotation 0 (Cartesian and cylindrical), to round-off; once per sweep; 0 in
// structure CVs; wall CVs keep their value; the row next to the axis of a full circle; and the
// viscous heating source it feeds.
#include "core/equation/stkGFUN.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/equation/stkHeat.h"
#include "core/testing/stkasmbox.h"

namespace {

using namespace hc;
using asmtest::AsmBox;
using i32 = std::int32_t;

// A block with velocities UGX, UGY (PHI 1, 2) and TG (PHI 3), GFUN preset to 5.
struct FlowBox : AsmBox {
  FlowBox(const MgStructSpec& spec) : AsmBox(spec, {"UGX", "UGY", "TG"}) {
    AcPhiIndex& x = c.cas.PhiIdx;
    x.IUGX = 1;
    x.IUGY = 2;
    x.ITG = 3;
    c.marr.s.GFUN = cf::Array3<float>(c.les.IDF, c.les.IDL, 5.0f);
  }
  // U at the low X face and V at the low Y face of every held CV from u(x, y), v(x, y).
  template <class U, class V>
  void velocity(U&& u, V&& v) {
    const StkGridState& s = c.stk;
    for (i32 iy = c.les.IDF[1]; iy <= c.les.IDL[1]; ++iy)
      for (i32 ix = c.les.IDF[0]; ix <= c.les.IDL[0]; ++ix) {
        phi(1, ix, iy) = u(s.g.xface(ix), s.g.y(iy));
        phi(2, ix, iy) = v(s.g.x(ix), s.g.yface(iy));
      }
  }
  float G(i32 ix, i32 iy) { return c.marr.s.GFUN(ix, iy, 1); }
  void sweep() { c.loop.sweep.IsGFUNDone = false; }
};

// Couette u = γy and solid-body rotation (u, v) = Ω(−y, x) on a uniform Cartesian block.
TEST(StkCalcGFUN, CouetteAndRotationCartesian) {
  MgStructSpec spec;
  spec.calc = {4, 6, 1};
  spec.width = {0.5f, 0.25f, 1.0f};
  FlowBox b(spec);
  const double gamma = 3.0;
  b.velocity([&](double, double y) { return gamma * y; }, [](double, double) { return 0.0; });
  stkCalcGFUN(b.c);
  EXPECT_TRUE(b.c.loop.sweep.IsGFUNDone);
  for (i32 iy = 2; iy <= 7; ++iy)
    for (i32 ix = 2; ix <= 5; ++ix) EXPECT_NEAR(b.G(ix, iy), gamma * gamma, 1e-5 * 9.0) << ix << iy;
  EXPECT_EQ(b.G(1, 3), 5.0f);  // a boundary CV is not calculated

  // A second call in the same sweep changes nothing.
  const double omega = 2.0;
  b.velocity([&](double, double y) { return -omega * y; },
             [&](double x, double) { return omega * x; });
  stkCalcGFUN(b.c);
  EXPECT_NEAR(b.G(3, 4), gamma * gamma, 1e-5 * 9.0);
  b.sweep();
  stkCalcGFUN(b.c);
  for (i32 iy = 2; iy <= 7; ++iy)
    for (i32 ix = 2; ix <= 5; ++ix) EXPECT_NEAR(b.G(ix, iy), 0.0, 1e-5 * omega * omega) << ix << iy;
}

// Structure CVs read 0; a CV the wall treatment owns keeps its value, one whose record's first
// field is 0 is computed.
TEST(StkCalcGFUN, StructureAndWallCVs) {
  MgStructSpec spec;
  spec.calc = {4, 4, 1};
  spec.solid = {{5, 2, 1}, {5, 5, 1}};
  FlowBox b(spec);
  b.velocity([](double, double y) { return 2.0 * y; }, [](double, double) { return 0.0; });
  AcTurb& t = b.c.turb;
  t.WALLTUR = {1, 0};
  t.MapWALLTUR.assign(static_cast<std::size_t>(b.held()), 0);
  t.MapWALLTUR[static_cast<std::size_t>(b.c.stk.held(3, 3, 1))] = 1;
  t.MapWALLTUR[static_cast<std::size_t>(b.c.stk.held(4, 3, 1))] = 2;
  stkCalcGFUN(b.c);
  for (i32 iy = 2; iy <= 5; ++iy) EXPECT_EQ(b.G(5, iy), 0.0f) << iy;
  EXPECT_EQ(b.G(3, 3), 5.0f);
  EXPECT_NEAR(b.G(4, 3), 4.0, 1e-5 * 4.0);
  EXPECT_NEAR(b.G(2, 4), 4.0, 1e-5 * 4.0);
}

// Cylindrical (X the radius, Y the angle): solid-body rotation v = Ωr gives 0 and a radial
// field u = a·r gives 2(a² + a²) = 4a², both to round-off.
TEST(StkCalcGFUN, CylindricalRotationAndRadialField) {
  MgStructSpec spec;
  spec.TypeMesh = 2;
  spec.calc = {4, 4, 1};
  spec.origin = {1.0f, 0.0f, 0.0f};
  spec.width = {0.5f, 0.2f, 1.0f};
  FlowBox b(spec);
  b.velocity([](double, double) { return 0.0; }, [](double r, double) { return 1.5 * r; });
  stkCalcGFUN(b.c);
  for (i32 iy = 2; iy <= 5; ++iy)
    for (i32 ix = 2; ix <= 5; ++ix) EXPECT_NEAR(b.G(ix, iy), 0.0, 1e-5 * 2.25) << ix << iy;
  b.velocity([](double r, double) { return 0.5 * r; }, [](double, double) { return 0.0; });
  b.sweep();
  stkCalcGFUN(b.c);
  for (i32 iy = 2; iy <= 5; ++iy)
    for (i32 ix = 2; ix <= 5; ++ix) EXPECT_NEAR(b.G(ix, iy), 4.0 * 0.25, 1e-5) << ix << iy;
}

// A full circle from the axis: the row IX 2 copies row 3. Without the full circle, or on a
// shell that does not reach the axis, row 2 keeps its own value.
TEST(StkCalcGFUN, AxisRowOfAFullCircle) {
  struct Row {
    bool cyclic;
    float inner;
    bool copied;
  };
  const double pi = std::acos(-1.0);
  for (const Row& r : {Row{true, 0.0f, true}, Row{false, 0.0f, false}, Row{true, 0.5f, false}}) {
    MgStructSpec spec;
    spec.TypeMesh = 2;
    spec.calc = {4, 4, 1};
    spec.origin = {r.inner, 0.0f, 0.0f};
    spec.width = {0.5f, static_cast<float>(pi / 2.0), 1.0f};
    spec.cyclic = {false, r.cyclic, false};
    FlowBox b(spec);
    // v = r²: v_r − v/r = r, a value that differs from row to row.
    b.velocity([](double, double) { return 0.0; }, [](double x, double) { return x * x; });
    stkCalcGFUN(b.c);
    for (i32 iy = 2; iy <= 5; ++iy) {
      if (r.copied) {
        EXPECT_EQ(b.G(2, iy), b.G(3, iy)) << iy;
      } else {
        EXPECT_NE(b.G(2, iy), b.G(3, iy)) << iy << r.cyclic << r.inner;
      }
    }
  }
}

// Viscous heating of TG: Porous·ρ·ν·GFUN·V at every flow CV of a Couette flow.
TEST(StkEnergySources, ViscousHeatingOfCouetteFlow) {
  MgStructSpec spec;
  spec.calc = {3, 4, 1};
  spec.width = {1.0f, 0.5f, 1.0f};
  FlowBox b(spec);
  b.velocity([](double, double y) { return 4.0 * y; }, [](double, double) { return 0.0; });
  AcStkModelArrays& m = b.c.marr.s;
  std::fill(m.RhoG.span().begin(), m.RhoG.span().end(), 2.0f);
  std::fill(m.NuG.span().begin(), m.NuG.span().end(), 0.125f);
  b.c.cas.Src.IsSrcTG_NU = true;
  b.current(3);
  b.c.cur.PhaseMask = kMapFlow;
  stkSetPhaseArrays(b.c.stk, b.c.stkWork, b.c.les, hc::AcCoefSet::Flow);
  b.c.res.CurRefTotRes = 0.0;
  stkEnergySources(b.c);
  const double S = 2.0 * 0.125 * 16.0 * 0.5;
  for (i32 iy = 2; iy <= 5; ++iy)
    for (i32 ix = 2; ix <= 4; ++ix) EXPECT_NEAR(b.c.les.Rp(ix, iy, 1), S, 1e-5 * S) << ix << iy;
  EXPECT_NEAR(b.c.res.CurRefTotRes, 12.0 * S, 1e-4 * S);
}

}  // namespace
