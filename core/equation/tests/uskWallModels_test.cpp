// What the unstructured terms take from a wall model at walls and contact faces, with a stub
// model: the wall functions' face coefficient in the contact exchange, the contact friction,
// the wall conductance of a condition and the interface temperature; the free surface's
// mixture conductance of the segregated contact exchange. Without a wall model each takes the
// cell's own coefficient. A VOF case's momentum sources take no buoyancy (the free-surface force
// is a term model's).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acError.h"
#include "core/case/acModels.h"
#include "core/equation/uskMomSrc.h"
#include "core/equation/uskSrc.h"
#include "core/grid/uskLists.h"
#include "core/testing/uskbcbox.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;

// A wall model whose face coefficient is 3 for every variable, with the faces it was asked for
// (variable, cell) and their distances.
class StubModels : public hc::AcNamedModel, public hc::AcWallModel {
 public:
  StubModels() : hc::AcNamedModel("wall") {}
  bool treats(i32) const override { return true; }
  double wallGamma(const hc::AcWallFace& f) override {
    gammaAsked.push_back({f.iphi, f.cell});
    distances.push_back(f.dist);
    return 3.0;
  }
  std::vector<std::pair<i32, i32>> gammaAsked;
  std::vector<double> distances;
};

StubModels& registerStub(hc::HcContext& c) {
  auto m = std::make_shared<StubModels>();
  hc::acRegisterModel(c.models, m);
  return *m;
}

// Wall functions on: a transport model past its start delay, and the wall-function map.
void wallFunctions(hc::HcContext& c, bool on) {
  c.turb.TurbModel = 3;
  c.loop.iSweep = 5;
  c.loop.set.SweepBeforeKE = on ? 4 : 5;
  c.turb.clMapWALLTUR.assign(static_cast<std::size_t>(c.uskr.IpCVL), 0);
}

// The line of 4 cells whose last one is structure (TS "Cond" 2 along every axis), TG 350 in
// the flow cells of porosity 0.5, TS 300, clGamG 0.5; the contact face between cells 3 (flow)
// and 4, each centre 0.5 from it.
struct FSBox {
  hc::MgUnstructSpec sp = [] {
    hc::MgUnstructSpec s = uskeq::line(4, 1);
    s.solidX = 1;
    return s;
  }();
  Box b{sp, {"TG", "TS", "VOF"}};
  hc::HcContext& c = b.c;
  i32 face = 0;
  FSBox() {
    b.flow(1.0f, 1e-3f);
    c.cas.PhiIdx.ITG = 1;
    c.cas.PhiIdx.ITS = 2;
    b.phi(1).Phase = 4;
    b.phi(2).Phase = 5;
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      c.fields.usF8(k, 1) = 350;
      c.fields.usF8(k, 2) = 300;
      c.marr.u.Porous(k, 1) = c.ugrid.grid.usmats(k) != 0 ? 0.0f : 0.5f;
      b.GamG(k, 1) = 0.5f;
      for (int d = 0; d < 3; ++d) b.GamS(d)(k, 1) = 2.0f;
    }
    face = hc::uskContactFaceList(c.ugrid).at(1);
    b.make(1);
    hc::uskSetSourcePHI(c, 0, 1);
  }
  double A() const { return b.grid().facexyz(face).Area; }
};

// The flow side of the contact conductance, K_S = 2/0.5 = 4 in series, times A·Por: laminar
// clGamG/dn = 1; with wall functions the wall model's 3/dn = 6 on both paths; in a laminar
// free-surface run the wall model's 6 as sources (asked at the flow cell with dn 0.5) but
// clGamG as links.
TEST(UskAddFSHeatSource, FlowSideFromTheWallFunctionsOrTheFreeSurface) {
  struct Case {
    const char* what;
    bool wall, vof;
    double KfSources, KfLinks;
  };
  const Case cases[] = {{"laminar", false, false, 1, 1},
                        {"wall functions", true, false, 6, 6},
                        {"free surface", false, true, 6, 1}};
  for (const Case& k : cases)
    for (const bool coupled : {false, true}) {
      FSBox s;
      hc::HcContext& c = s.c;
      StubModels& m = registerStub(c);
      wallFunctions(c, k.wall);
      if (k.vof) {
        c.cas.PhiIdx.IVOF = 3;
        c.turb.TurbModel = 0;
      }
      if (coupled) {
        hc::uskAddFSHeatLinks(c);
      } else {
        hc::uskAddFSHeatSource(c);
      }
      const double Kf = coupled ? k.KfLinks : k.KfSources;
      const double C = Kf * 4 / (Kf + 4) * s.A() * 0.5;
      EXPECT_NEAR(s.b.ApG(3, 1), C, 1e-6 * C) << k.what << coupled;
      EXPECT_NEAR(s.b.ApS(4, 1), C, 1e-6 * C) << k.what << coupled;
      const bool asked = k.wall || (k.vof && !coupled);
      ASSERT_EQ(m.gammaAsked.size(), asked ? 1u : 0u) << k.what << coupled;
      if (asked) {
        EXPECT_EQ(m.gammaAsked[0], std::make_pair(1, 3)) << k.what << coupled;
        EXPECT_NEAR(m.distances[0], 0.5, 1e-7) << k.what << coupled;
      }
    }
}

// The interface temperature of the contact face: I = 3/0.5 from the wall functions, J = 2/0.5,
// (6·350 + 4·300)/10; 0 at a face that is no contact face and past the process's faces.
TEST(UskInterfaceTemp, WallFunctionsAndStructureInSeries) {
  FSBox s;
  hc::HcContext& c = s.c;
  registerStub(c);
  EXPECT_NEAR(hc::uskInterfaceTemp(c, s.face), 330.0, 1e-4);
  EXPECT_EQ(hc::uskInterfaceTemp(c, 1), 0.0f);
  EXPECT_EQ(hc::uskInterfaceTemp(c, s.b.grid().IFXYZ_P + 1), 0.0f);
}

// The contact friction of UGX at flow cell 3: A·Por·μ/h with μ the wall functions' 3 of UGX at
// cell 3 when they are on, else clGamG 0.5.
TEST(UskContactFaceFriction, WallFunctionsGiveTheViscosity) {
  for (const bool on : {false, true}) {
    hc::MgUnstructSpec sp = uskeq::line(4, 1);
    sp.solidX = 1;
    Box b(sp, {"UGX"});
    hc::HcContext& c = b.c;
    b.flow(1.0f, 1e-3f);
    c.cas.PhiIdx.IUGX = 1;
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
      b.GamG(k, 1) = 0.5f;
      c.marr.u.Porous(k, 1) = 0.5f;
    }
    StubModels& m = registerStub(c);
    wallFunctions(c, on);
    b.make(1);
    hc::uskSetSourcePHI(c, 0, 1);
    hc::uskContactFaceFriction(c);
    const double A = b.grid().facexyz(hc::uskContactFaceList(c.ugrid).at(1)).Area;
    EXPECT_DOUBLE_EQ(b.SrcMinus[0](3, 1), A * 0.5 * (on ? 3.0 : 0.5) / 0.5) << on;
    EXPECT_EQ(m.gammaAsked.size(), on ? 1u : 0u);
    if (on) {
      EXPECT_EQ(m.gammaAsked[0], std::make_pair(1, 3));
    }
  }
}

// A fixed value 3 on a wall patch of a turbulent flow scalar (T 0.5, the face's distance 0.5):
// the wall conductance is the wall model's 3/0.5, so Sp = 6, Rp = 6·2.5; without a wall model
// the cell's own 2/0.5.
TEST(UskAddBoundaryConds, WallFunctionsGiveTheWallConductance) {
  for (const bool model : {true, false}) {
    uskbc::BCBox x(uskeq::line(4), {"T"});
    hc::HcContext& c = x.c;
    x.b.phi(1).Phase = 4;
    x.b.phi(1).LTurb = true;
    x.field(1, 0.5);
    for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) x.b.GamG(k, 1) = 2.0f;
    const i32 f = x.face(4, 1);
    x.patch([&](i32 k) { return k == f; }, true);
    x.conditions({{1, 1, -1e30f, 3}});
    StubModels* m = model ? &registerStub(c) : nullptr;
    wallFunctions(c, true);
    const hctest::Ended e = hctest::run([&] { x.apply(1); });
    EXPECT_EQ(e.code, INT_MIN);
    const double K = model ? 6.0 : 4.0;
    EXPECT_DOUBLE_EQ(x.b.ApG(4, 1), K) << model;
    EXPECT_DOUBLE_EQ(x.b.RpG(4, 1), K * 2.5) << model;
    if (!model) continue;
    ASSERT_EQ(m->gammaAsked.size(), 1u);
    EXPECT_EQ(m->gammaAsked[0], std::make_pair(1, 4));
  }
}

// A VOF case's momentum sources take nothing of the solver's, not even ArxForce 3's buoyancy,
// with or without the body forces: the free-surface force is the free-surface model's term.
TEST(UskMomentumSources, FreeSurfaceTakesNoBuoyancy) {
  for (const bool bodyForce : {false, true}) {
    Box b(uskeq::line(4, 1), {"UGX", "UGY", "VOF"});
    hc::HcContext& c = b.c;
    b.flow(1.0f, 1e-3f);
    c.cas.PhiIdx.IUGX = 1;
    c.cas.PhiIdx.IUGY = 2;
    c.cas.PhiIdx.IVOF = 3;
    c.cas.Src.ArxForce = 3;
    c.cas.Src.AGravY = -9.8f;
    c.ubody.IsBodyForceVOF = bodyForce;
    b.make(2);
    hc::uskSetSourcePHI(c, 0, 2);
    const hctest::Ended e = hctest::run([&] { hc::uskMomentumSources(c, 2); });
    EXPECT_EQ(e.code, INT_MIN) << bodyForce;
    for (i32 cell = 1; cell <= 4; ++cell) EXPECT_EQ(b.RpG(cell, 1), 0.0) << bodyForce << cell;
  }
}

}  // namespace
