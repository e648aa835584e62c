// The derived flow quantities of the unstructured grid: the velocity and force getters, the
// means over the flow cells, the values on a patch of inner faces with their errors, and the
// mixture molar mass of an octree cell.
#include "core/equation/uskFlowAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/equation/acFlowProp.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;

// A line of n cells along X (unit cubes) with the variables of the names.
struct Line : uskeq::Box {
  Line(i32 n, std::initializer_list<std::string_view> names) : uskeq::Box(uskeq::line(n), names) {
    flow(2.0f, 1.0f);
    i32 i = 0;
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    for (std::string_view name : names) {
      ++i;
      phi(i).Phase = 4;
      if (name == "UGX") x.IUGX = i;
      if (name == "UGY") x.IUGY = i;
      if (name == "UGZ") x.IUGZ = i;
      if (name == "TG") x.ITG = i;
      if (name == "HG") x.IHG = i;
    }
  }
  // Patch 1 named `name` of kind `type` over the inner faces of the line.
  void patch(const std::string& name, std::int32_t type) {
    hc::TPatch& p = uskeq::onePatch(c.cas, name, type);
    for (i32 f = 1; f <= grid().IFXYZ_L; ++f) p.fcLIst.push_back(f % 2 == 0 ? -f : f);
    p.NoFaces = static_cast<i32>(p.fcLIst.size());
  }
  void field(i32 iphi, double v) {
    for (i32 k = grid().IpCVF; k <= grid().IpCVL; ++k) c.fields.usF8(k, iphi) = v;
  }
};

TEST(UskFlowAccess, VelocitiesOfTheTimeLevels) {
  Line t(2, {"UGX", "UGZ"});
  for (i32 k = 1; k <= 2; ++k) {
    t.c.fields.usF8(k, 1) = 1.0 * k;
    t.c.fields.usF8(k, 2) = 3.0 * k;
    t.c.fields.usF8OLD(k, 1) = t.c.fields.usF8OLD_2(k, 1) = 5.0;
    t.c.fields.usF8OLD(k, 2) = t.c.fields.usF8OLD_2(k, 2) = 7.0;
  }
  hc::UskVec3 v{};
  hc::uskGetCellVelocity(t.c, v, 2);
  EXPECT_EQ(v, (hc::UskVec3{2, 0, 6}));
  float u = 9, w = 9, y = 9;
  hc::uskCurCellVelocity4(t.c, {1, 0, 0}, u, y, w);
  EXPECT_EQ((std::array<float, 3>{u, y, w}), (std::array<float, 3>{1, 0, 3}));
  struct Case {
    bool steady;
    hc::TimeScheme scheme;
    hc::UskVec3 old, old2;
  };
  for (const Case& k : {Case{true, hc::TimeScheme::TTS_3LEVEL, {}, {}},
                        Case{false, hc::TimeScheme::TTS_IMPLICIT, {5, 0, 7}, {}},
                        Case{false, hc::TimeScheme::TTS_3LEVEL, {5, 0, 7}, {5, 0, 7}}}) {
    t.c.cas.Main.isSteady = k.steady;
    t.c.model.TemporalSheme = k.scheme;
    hc::uskGetCellVelocityOld(t.c, v, 1);
    EXPECT_EQ(v, k.old) << k.steady;
    hc::uskGetCellVelocityOld2(t.c, v, 1);
    EXPECT_EQ(v, k.old2) << k.steady;
  }
}

// The force getters: the checked ones give 0 without the body-force model, every one 0 for the
// absent UGY.
TEST(UskFlowAccess, ForceAndSourceParts) {
  Line t(2, {"UGX", "UGZ"});
  hc::UskWorkArrays& w = t.w;
  hc::uskFreeWorkArrays(w, t.c.ules);
  w.need.ModelRHIE_CHOW = true;
  hc::uskInitWorkArrays(t.c, t.c.uskr, w, t.c.ules);
  for (std::size_t d = 0; d < 3; ++d) {
    w.clForceMINUS[d](1, 1) = 2.0 + d;
    w.clForcePLUS[d](1, 1) = 10.0 + d;
    w.clSourceMINUS[d](1, 1) = 20.0 + d;
  }
  t.c.fields.usF8(1, 1) = 0.5;
  t.c.fields.usF8(1, 2) = -1.0;
  std::array<double, 3> f8{};
  hc::UskVec3 f4{};
  hc::uskGetForceMinusU8(t.c, f8, 1);
  EXPECT_EQ(f8, (std::array<double, 3>{1.0, 0, -4.0}));
  hc::uskGetForceMinusU8b(t.c, f8, 1);
  EXPECT_EQ(f8, (std::array<double, 3>{1.0, 0, -4.0}));
  hc::uskGetSourceMinus4(t.c, f4, 1);
  EXPECT_EQ(f4, (hc::UskVec3{20, 0, 22}));
  for (const bool on : {false, true}) {
    t.c.ubody.ModelRHIE_CHOW = on;
    const float k = on ? 1.0f : 0.0f;
    hc::uskGetForceMinus8(t.c, f8, 1);
    EXPECT_EQ(f8, (std::array<double, 3>{2.0 * k, 0, 4.0 * k}));
    hc::uskGetForceMinusU4(t.c, f4, 1);
    EXPECT_EQ(f4, (hc::UskVec3{1 * k, 0, -4 * k}));
    hc::uskGetForceMinus4(t.c, f4, 1);
    EXPECT_EQ(f4, (hc::UskVec3{2 * k, 0, 4 * k}));
    hc::uskGetForcePlus4(t.c, f4, 1);
    EXPECT_EQ(f4, (hc::UskVec3{10 * k, 0, 12 * k}));
  }
}

TEST(UskFlowAccess, MeansOverTheFlowCells) {
  Line t(4, {"UGX", "TG", "HG"});
  t.field(1, 2.0);
  t.field(2, 5.0);
  t.field(3, 3.0);
  EXPECT_DOUBLE_EQ(hc::uskCalcMeanKE(t.c), 2.0);
  EXPECT_DOUBLE_EQ(hc::uskCalcTVolume(t.c), 5.0);
  // ρ-weighted: the cells 1 and 2 twice as dense, HG 1 and 4 there.
  t.c.marr.u.RhoG(1, 1) = t.c.marr.u.RhoG(2, 1) = 4.0f;
  t.c.fields.usF8(1, 3) = 1.0;
  t.c.fields.usF8(2, 3) = 4.0;
  EXPECT_DOUBLE_EQ(hc::uskCalcHVolume(t.c), (4 * (1 + 4) + 2 * (3 + 3)) / 12.0);
  Line none(2, {"UGX"});
  EXPECT_EQ(hc::uskCalcTVolume(none.c), 0.0);
  EXPECT_EQ(hc::uskCalcHVolume(none.c), 0.0);
}

// The faces of a patch of inner faces: plug flow, zero and negative fluxes, faces whose POS
// cell is a halo or a structure cell.
TEST(UskFlowAccess, ValuesOnAPatchOfInnerFaces) {
  Line t(4, {"UGX", "TG"});
  t.patch("Section", 2);
  const hc::UskGrid& g = t.grid();
  for (i32 k = 1; k <= 4; ++k) t.c.fields.usF8(k, 2) = 10.0 * k;
  // Plug flow u = 2 with ρ = 2 through faces of area 1.
  for (i32 f = 1; f <= g.IFXYZ_L; ++f) t.Mflow(f, 1) = 4.0;
  EXPECT_DOUBLE_EQ(hc::uskCalcUM(t.c, "Section"), 2.0);
  // Positive fluxes carry the NEG cell's temperature: faces 1..3 between cells k and k + 1.
  EXPECT_DOUBLE_EQ(hc::uskCalcDevTBULK(t.c, "Section"), (10.0 + 20.0 + 30.0) / 3.0);
  for (i32 f = 1; f <= g.IFXYZ_L; ++f) t.Mflow(f, 1) = 0.0;
  EXPECT_EQ(hc::uskCalcDevTBULK(t.c, "Section"), 0.0);
  EXPECT_EQ(hc::uskCalcUM(t.c, "Section"), 0.0);
  // A negative flux takes the POS cell.
  t.Mflow(1, 1) = -2.0;
  EXPECT_NEAR(hc::uskCalcDevTBULK(t.c, "Section"), double(g.posCell(1)) * 10.0, 1e-12);
  // A POS cell that is a structure cell, or a halo cell, does not count.
  t.Mflow(2, 1) = 6.0;
  hc::UskGrid& m = t.c.ugrid.grid;
  m.usmatf(m.posCell(1)) = 0;
  EXPECT_NEAR(hc::uskCalcDevTBULK(t.c, "Section"), 20.0, 1e-12);
  m.facexyz(2).POS = -m.facexyz(2).POS;
  EXPECT_EQ(hc::uskCalcDevTBULK(t.c, "Section"), 0.0);
  // Without HG no patch is looked for.
  EXPECT_EQ(hc::uskCalcDevHBULK(t.c, "NoSuchPatch"), 0.0);
}

TEST(UskFlowAccess, PatchErrors) {
  struct Case {
    const char* name;
    std::int32_t type;
    int msg;
  };
  for (const Case& k : {Case{"Other", 2, 49}, Case{"Wall", 4, 528}}) {
    SCOPED_TRACE(k.name);
    Line t(2, {"UGX", "TG"});
    t.patch(k.type == 2 ? "Section" : "Wall", k.type);
    const hctest::Ended e = hctest::run([&] { hc::uskCalcUM(t.c, k.name); });
    EXPECT_EQ(e.code, hc::kErrorStopCode);
    EXPECT_EQ(t.c.err.ErrorText[1], "C" + std::to_string(k.msg));
    EXPECT_EQ(t.c.err.ErrorText[2], k.name);
    EXPECT_EQ(t.c.err.ErrorText[3], "subroutine uskCalcUM");
  }
}

// Air in a cell of the octree cavity: Y(O2) 0.233, Y(N2) 0.767.
TEST(UskFlowAccess, MixtureMolarMassOfAnOctreeCell) {
  uskeq::Box b(hc::MgUnstructSpec{}, {"C1", "C2"});
  hc::AcModel& m = b.c.model;
  m.IsConc = true;
  m.ConcCount = 2;
  m.ConcPhi = {1, 2};
  m.ConcMolW = {32, 28};
  const i32 cell = b.grid().NoCells;  // a coarse cell beside the refined octant
  b.c.fields.usF8(cell, 1) = 0.233;
  b.c.fields.usF8(cell, 2) = 0.767;
  hc::AcMixState s;
  EXPECT_NEAR(hc::uskCalcMixtureMolarMass(b.c, cell, s), 28.840, 1e-3);
  EXPECT_NEAR(s.ConcMolFrac[0], 0.2100, 1e-4);
  EXPECT_NEAR(s.ConcMolFrac[1], 0.7900, 1e-4);
}

}  // namespace
