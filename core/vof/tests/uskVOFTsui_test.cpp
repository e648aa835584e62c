// The correction passes and their loop on small boxes whose volumes, fluxes and time step are
// set by hand: transfers in proportion to the outflow, the acceptance of the neighbours, the
// pressure boundaries, the inflow marks, the snapping passes, the clipped face fractions; the
// loop's iterations, node updates, user variables and closing message; an advection of a
// front through a refined block keeps VOF bounded and the liquid volume.
#include "core/vof/uskVOFTsui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/testing/hctest.h"
#include "core/testing/uskvofbox.h"

namespace {

using hc::i32;
using uskvof::VofBox;

// A line of three cells of volume 1 (porosity by cell), dTime 0.1: the faces between the
// cells, fluxes set as the volume leaving a cell towards its neighbour, the node values set by
// hand.
struct Line {
  VofBox t{uskeq::line(3), nullptr, 0.1};
  hc::HcContext& c = t.c;
  hc::UskGrid& g = t.c.ugrid.grid;

  Line() {
    t.b.make(1);
    nodes(0.0f);
  }
  // The inner face between cells a and b.
  i32 face(i32 a, i32 b) const {
    for (i32 f = 1; f <= g.IFXYZ_P; ++f)
      if ((g.posCell(f) == a && g.negCell(f) == b) || (g.posCell(f) == b && g.negCell(f) == a))
        return f;
    ADD_FAILURE() << "no face " << a << " " << b;
    return 0;
  }
  // Volume q leaves cell a towards b.
  void out(i32 a, i32 b, double q) {
    const i32 f = face(a, b);
    c.uskWork.fcVolflow(f, 1) = g.negCell(f) == a ? q : -q;
  }
  float& frac(i32 a, i32 b) { return c.marr.u.fcFracVOF(face(a, b), 1); }
  // VOF of the three cells.
  void set(double v1, double v2, double v3) {
    t.vof(1) = v1;
    t.vof(2) = v2;
    t.vof(3) = v3;
  }
  void nodes(float v) {
    for (i32 n = 1; n <= g.NoNodes; ++n) t.v.a.ndVOF(n, 1) = v;
  }
  // The first boundary face of the cell, made a pressure boundary with flux Q (into the domain).
  void pressure(i32 cell, float Q) {
    for (i32 f = 1; f <= g.IFBS_L; ++f)
      if (g.facebs(f).Cell == cell) {
        g.facebs(f).flags |= hc::kUskFacePressBound;
        c.uskWork.fcVolFlowBV(f, 1) = Q;
        return;
      }
  }
  std::int32_t pass(int p) {
    std::int32_t n = -1;
    hc::uskCorrVOF_TSUI(hc::uskTsuiKit(c, t.v), p, n, 1);
    return n;
  }
};

TEST(UskVOFTsui, OverfilledCellHandsItsExcessDownstreamByOutflow) {
  Line l;
  l.c.marr.u.Porous(1, 1) = 0.5f;
  l.c.marr.u.Porous(3, 1) = 0.25f;
  l.set(0.2, 1.2, 0.4);
  l.out(2, 1, 1.0);
  l.out(2, 3, 3.0);
  l.frac(2, 1) = 0.3f;
  l.frac(2, 3) = 0.7f;
  EXPECT_EQ(l.pass(hc::kTsuiNoOvFI), 2);
  EXPECT_DOUBLE_EQ(l.t.vof(2), 1.0);
  // 0.2 · (1/4) / 0.5 and 0.2 · (3/4) / 0.25; the fractions rise by 0.2 / (4 · 0.1).
  EXPECT_NEAR(l.t.vof(1), 0.2 + 0.1, 1e-6);
  EXPECT_NEAR(l.t.vof(3), 0.4 + 0.6, 1e-6);
  EXPECT_NEAR(l.frac(2, 1), 0.8f, 1e-6f);
  EXPECT_EQ(l.frac(2, 3), 1.0f);
}

TEST(UskVOFTsui, DonorKeepsWhatItReceivedBeforeItsOwnTransfer) {
  // Cell 1 hands its excess to cell 2, itself over-filled, which hands its own to cell 3: the
  // liquid cell 2 received stays in it, whichever face comes first.
  Line l;
  l.c.model.IsCorrOutFlux = false;
  l.set(1.3, 1.2, 0.2);
  l.out(1, 2, 1.0);
  l.out(2, 3, 1.0);
  EXPECT_EQ(l.pass(hc::kTsuiNoOvFI), 2);
  EXPECT_EQ(l.t.vof(1), 1.0);
  EXPECT_NEAR(l.t.vof(2), 1.3, 1e-6);
  EXPECT_NEAR(l.t.vof(3), 0.4, 1e-6);
  EXPECT_NEAR(l.t.vof(1) + l.t.vof(2) + l.t.vof(3), 2.7, 1e-6);
}

TEST(UskVOFTsui, FullNeighboursTakeNothingOnlyWhenOutflowIsCorrected) {
  for (const bool IsCorrOutFlux : {true, false}) {
    Line l;
    l.c.model.IsCorrOutFlux = IsCorrOutFlux;
    l.set(1.0, 1.2, 1.1);
    l.out(2, 1, 1.0);
    l.out(2, 3, 3.0);
    const std::int32_t n = l.pass(hc::kTsuiNoOvFI);
    // The donor is bounded before its transfers are looked at.
    EXPECT_DOUBLE_EQ(l.t.vof(2), 1.0);
    if (IsCorrOutFlux) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(l.t.vof(1), 1.0);
      EXPECT_EQ(l.t.vof(3), 1.1);
    } else {
      EXPECT_EQ(n, 2);
      EXPECT_NEAR(l.t.vof(1), 1.05, 1e-6);
      EXPECT_NEAR(l.t.vof(3), 1.1 + 0.15, 1e-6);
    }
  }
}

TEST(UskVOFTsui, OutflowPressureBoundaryClipsACellWithoutOutflowFaces) {
  Line l;
  l.t.vof(1) = l.t.vof(3) = 0.5;
  l.t.vof(2) = 1.2;
  l.out(1, 2, 1.0);
  l.out(3, 2, 1.0);
  l.pressure(2, -0.5f);
  EXPECT_EQ(l.pass(hc::kTsuiNoOvFI), 1);
  EXPECT_EQ(l.t.vof(2), 1.0);
  EXPECT_EQ(l.t.vof(1), 0.5);
  EXPECT_EQ(l.t.vof(3), 0.5);
  // Without the boundary the cell stays as it is.
  Line plain;
  plain.t.vof(2) = 1.2;
  plain.out(1, 2, 1.0);
  plain.out(3, 2, 1.0);
  EXPECT_EQ(plain.pass(hc::kTsuiNoOvFI), 0);
  EXPECT_EQ(plain.t.vof(2), 1.2);
}

TEST(UskVOFTsui, UnDeLeavesACellFedByAFullNeighbourOrAnInflowBoundary) {
  // Every node gas: cell 2 holds 0.3 and drains into cell 3 (0.2), unless it is fed.
  enum class Fed { No, ByNeighbour, ByBoundary };
  for (const Fed fed : {Fed::No, Fed::ByNeighbour, Fed::ByBoundary}) {
    Line l;
    l.set(0.0, 0.3, 0.2);
    l.out(2, 3, 1.0);
    if (fed == Fed::ByNeighbour) {
      l.t.vof(1) = 1.0;
      l.out(1, 2, 0.5);
      // Cell 1's own nodes (x = 0) liquid: cell 1 is no donor of pass 4.
      for (i32 n = 1; n <= l.g.NoNodes; ++n)
        if (l.g.nodes(n)[0] < 0.5f) l.t.v.a.ndVOF(n, 1) = 1.0f;
    }
    if (fed == Fed::ByBoundary) l.pressure(2, 0.5f);
    const std::int32_t n = l.pass(hc::kTsuiUnDe);
    if (fed == Fed::No) {
      EXPECT_EQ(n, 1);
      EXPECT_EQ(l.t.vof(2), 0.0);
      EXPECT_NEAR(l.t.vof(3), 0.5, 1e-6);
    } else {
      EXPECT_EQ(n, 0) << static_cast<int>(fed);
      EXPECT_EQ(l.t.vof(2), 0.3);
      EXPECT_EQ(l.t.vof(3), 0.2);
    }
  }
}

TEST(UskVOFTsui, SnappingPassesTakeOnlyValuesNearTheirBound) {
  struct Row {
    int pass;
    float nodes;
    double value, after;
    std::int32_t n;
  };
  for (const Row& r :
       {Row{hc::kTsuiNoZERO, 0.0f, -3e-6, 0.0, 1}, Row{hc::kTsuiNoZERO, 0.0f, 0.0, 0.0, 0},
        Row{hc::kTsuiNoZERO, 0.0f, 2e-5, 2e-5, 0}, Row{hc::kTsuiNoZERO, 0.5f, -3e-6, -3e-6, 0},
        // A deficit left by a receding interface is no rounding: pass 2 hands it on.
        Row{hc::kTsuiNoZERO, 0.0f, -0.2, -0.2, 0}, Row{hc::kTsuiNoONE, 1.0f, 0.99995, 1.0, 1},
        Row{hc::kTsuiNoONE, 1.0f, 1.0, 1.0, 0}, Row{hc::kTsuiNoONE, 1.0f, 1.00005, 1.0, 1},
        Row{hc::kTsuiNoONE, 1.0f, 0.9998, 0.9998, 0},
        Row{hc::kTsuiNoONE, 0.5f, 0.99995, 0.99995, 0}}) {
    Line l;
    l.nodes(r.nodes);
    l.t.vof(1) = l.t.vof(3) = r.pass == hc::kTsuiNoZERO ? 0.0 : 1.0;
    l.t.vof(2) = r.value;
    EXPECT_EQ(l.pass(r.pass), r.n) << r.pass << " " << r.value;
    EXPECT_EQ(l.t.vof(2), r.after) << r.pass << " " << r.value;
  }
}

TEST(UskVOFTsui, FaceFractionsStayWithinZeroAndOne) {
  // One outflow face of flux 1: the fraction changes by E / dTime, E = 0.1 or -0.1.
  struct Row {
    int pass;
    double value;
    float frac0, frac;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Row& r :
       {Row{hc::kTsuiNoOvDe, -0.1, 0.7f, 0.0f}, Row{hc::kTsuiNoOvFI, 1.1, 0.4f, 1.0f},
        Row{hc::kTsuiNoOvFI, 1.1, nan, 1.0f}, Row{hc::kTsuiNoOvDe, -0.1, 1.5f, 0.5f}}) {
    Line l;
    l.t.vof(1) = 0.5;
    l.t.vof(2) = r.value;
    l.out(2, 1, 1.0);
    l.frac(2, 1) = r.frac0;
    EXPECT_EQ(l.pass(r.pass), 1);
    EXPECT_NEAR(l.frac(2, 1), r.frac, 1e-6f) << r.pass << " " << r.frac0;
  }
}

// The loop with passes that report what a table gives them: which passes ran, in what order.
struct SpyPasses : uskvof::NoLaterParts {
  std::vector<int> ran;
  std::function<std::int32_t(int pass, int iteration)> count = [](int, int) { return 0; };
  void uskCalcVOFFlux(hc::HcContext& c, hc::UskVOFState& v) override {
    UskVOFSteps::uskCalcVOFFlux(c, v);
  }
  void uskCorrVOF_TSUI(const hc::UskTsuiKit&, int pass, std::int32_t& n, int iteration) override {
    ran.push_back(pass);
    n = count(pass, iteration);
  }
};

struct Loop {
  Line l;
  SpyPasses spy;
  Loop() { l.t.v.steps = &spy; }
  std::string run() {
    testing::internal::CaptureStdout();
    l.t.v.steps->uskCalcVOFFlux(l.c, l.t.v);
    return testing::internal::GetCapturedStdout();
  }
  std::int32_t NoCorIter() const { return l.c.loop.set.VofCorIter; }
};

TEST(UskVOFTsui, LoopEndsWhenTheMovingPassesChangeNothing) {
  const std::vector<int> once{5, 6, 1, 2, 3, 4};
  {
    Loop t;
    EXPECT_EQ(t.run(), "");
    EXPECT_EQ(t.spy.ran, once);
    EXPECT_EQ(t.NoCorIter(), 0);
  }
  // Only the snapping passes change values: still one iteration.
  {
    Loop t;
    t.spy.count = [](int pass, int) { return pass >= 5 ? 7 : 0; };
    t.run();
    EXPECT_EQ(t.spy.ran, once);
    EXPECT_EQ(t.NoCorIter(), 0);
  }
  // Pass 3 changes in the first two iterations: three iterations, two counted.
  {
    Loop t;
    t.spy.count = [](int pass, int it) { return pass == 3 && it <= 2 ? 1 : 0; };
    t.run();
    EXPECT_EQ(t.spy.ran.size(), 18u);
    EXPECT_EQ(t.NoCorIter(), 2);
  }
}

TEST(UskVOFTsui, LoopThatAlwaysChangesRunsTheLimitAndSaysSoOnProcessZero) {
  Loop t;
  t.spy.count = [](int pass, int) { return pass == 1 ? 1 : 0; };
  EXPECT_EQ(t.run(), "AfterSolve_VOF: Exceeded the number of inner iterations =    60 !\n");
  EXPECT_EQ(t.spy.ran.size(), 6u * 60u);
  EXPECT_EQ(t.NoCorIter(), 60);
  // Another process says nothing.
  Loop other;
  other.spy.count = t.spy.count;
  other.l.c.run.MyID = 1;
  EXPECT_EQ(other.run(), "");
  EXPECT_EQ(other.NoCorIter(), 60);
}

TEST(UskVOFTsui, LimitZeroRunsNoPassButUpdatesTheNodes) {
  Loop t;
  t.l.c.model.MAX_VOFCOR_ITER = 0;
  t.l.t.vof(1) = t.l.t.vof(2) = t.l.t.vof(3) = 1.0;
  t.l.nodes(-7.0f);
  EXPECT_EQ(t.run(), "AfterSolve_VOF: Exceeded the number of inner iterations =     0 !\n");
  EXPECT_TRUE(t.spy.ran.empty());
  for (i32 n = 1; n <= t.l.g.NoNodes; ++n) EXPECT_FLOAT_EQ(t.l.t.v.a.ndVOF(n, 1), 1.0f);
}

TEST(UskVOFTsui, LaterPassesSeeTheNodesOfTheCorrectedField) {
  // Pass 1 fills the line; the node values pass 3 reads are those of the filled field, and
  // pass 3 changing them again updates them before pass 4.
  Loop t;
  std::vector<float> seen;
  t.spy.count = [&](int pass, int it) -> std::int32_t {
    if (it > 1) return 0;
    if (pass == 1) {
      for (i32 k = 1; k <= 3; ++k) t.l.t.vof(k) = 1.0;
      return 1;
    }
    if (pass == 3) {
      seen.push_back(t.l.t.v.a.ndVOF(1, 1));
      for (i32 k = 1; k <= 3; ++k) t.l.t.vof(k) = 0.25;
      return 1;
    }
    if (pass == 4) seen.push_back(t.l.t.v.a.ndVOF(1, 1));
    return 0;
  };
  t.run();
  EXPECT_EQ(seen, (std::vector<float>{1.0f, 0.25f}));
  EXPECT_EQ(t.NoCorIter(), 1);
}

TEST(UskVOFTsui, LoopKeepsTheFieldBeforeAndMarksTheChangedCells) {
  Line l;
  hc::AcCase& s = l.c.cas;
  s.Main.NoUSER = 2;
  s.UserInfo.e.resize(2);
  s.UserInfo.allocated = true;
  s.UserInfo.e[0].Name = "VOF_before_cor";
  s.UserInfo.e[1].Name = "VOF_iGO";
  l.t.b.cell(l.c.fields.usF4, "usF4", 2);
  for (i32 k = 1; k <= 3; ++k) l.c.fields.usF4(k, 2) = 9.0f;  // cleared by the loop
  l.set(0.2, 1.2, 0.2);
  l.out(2, 1, 1.0);
  l.out(2, 3, 1.0);
  hc::UskVOFSteps solver;
  l.t.v.steps = &solver;
  solver.uskCalcVOFFlux(l.c, l.t.v);
  EXPECT_EQ(l.c.fields.usF4(2, 1), 1.2f);
  EXPECT_EQ(l.c.fields.usF4(1, 1), 0.2f);
  EXPECT_EQ(l.c.fields.usF4(2, 2), 1.0f);  // NoOvFI
  EXPECT_EQ(l.c.fields.usF4(1, 2), 0.0f);
  EXPECT_EQ(l.t.vof(2), 1.0);
  EXPECT_NEAR(l.t.vof(1) + l.t.vof(3), 0.6, 1e-6);
  // Saved false: no copy.
  Line unsaved;
  unsaved.c.cas.Main.NoUSER = 1;
  unsaved.c.cas.UserInfo.e.resize(1);
  unsaved.c.cas.UserInfo.allocated = true;
  unsaved.c.cas.UserInfo.e[0].Name = "VOF_before_cor";
  unsaved.c.cas.UserInfo.e[0].Saved = false;
  unsaved.t.b.cell(unsaved.c.fields.usF4, "usF4", 1);
  unsaved.t.vof(2) = 0.5;
  unsaved.t.v.steps = &solver;
  solver.uskCalcVOFFlux(unsaved.c, unsaved.t.v);
  EXPECT_EQ(unsaved.c.fields.usF4(2, 1), 0.0f);
}

// The trace of the cell INFO.CELLID: a block per change of the cell, and no value changed.
TEST(UskVOFTsui, TraceOfTheInfoCellChangesNothing) {
  Line plain, traced;
  kvtest::TempDir d;
  hc::acOpenUnitChecked(traced.c, hc::kLuDebug, d.root() + "case.deb");
  traced.c.udebug.InfoCell = 2;
  hc::UskVOFSteps solver;
  for (Line* l : {&plain, &traced}) {
    l->set(0.2, 1.2, 3e-6);
    l->out(2, 1, 1.0);
    l->out(2, 3, 1.0);
    l->t.v.steps = &solver;
    solver.uskCalcVOFFlux(l->c, l->t.v);
  }
  hc::acCloseAllUnits(traced.c.units);
  for (i32 k = 1; k <= 3; ++k) EXPECT_EQ(traced.t.vof(k), plain.t.vof(k));
  const std::vector<std::string> deb = hctest::readlines(d.root() + "case.deb");
  // Cell 2 gives to both neighbours in pass 1 of the first iteration.
  EXPECT_EQ(hctest::countStarting(deb, " VOF: TSUI pass 1"), 2u);
  EXPECT_EQ(hctest::countStarting(deb, "   ACOR_VOF(NB), ACORR_VOF_FACE="), 2u);
}

// The correction loop in the step, the smoothing and curvature replaced; what the snapping
// passes add to the liquid is summed (they take any value below 1e-5 in a cell whose nodes
// are all gas, the deficits a receding interface leaves among them).
struct WithCorrection : uskvof::NoLaterParts {
  VofBox* t = nullptr;
  double snapped = 0;
  void uskCalcVOFFlux(hc::HcContext& c, hc::UskVOFState& v) override {
    UskVOFSteps::uskCalcVOFFlux(c, v);
  }
  void uskCorrVOF_TSUI(const hc::UskTsuiKit& k, int pass, std::int32_t& n, int iteration) override {
    const bool snaps = pass == hc::kTsuiNoZERO || pass == hc::kTsuiNoONE;
    const double before = snaps ? t->liquid() : 0.0;
    hc::uskCorrVOF_TSUI(k, pass, n, iteration);
    if (snaps) snapped += t->liquid() - before;
  }
};

TEST(UskVOFTsui, FrontThroughARefinedBlockStaysBoundedAndKeepsItsLiquid) {
  // The front turned by a vortex of the closed box across the refined block's faces, every
  // downstream neighbour taking its share.
  VofBox t(uskvof::frontBox(), nullptr, uskvof::kFrontDt);
  WithCorrection steps;
  steps.t = &t;
  t.v.steps = &steps;
  uskvof::front(t);
  uskvof::vortex(t, uskvof::kVortexA);
  t.c.model.IsCorrOutFlux = false;
  const double total = t.liquid();
  double iterations = 0;
  for (int s = 1; s <= 50; ++s) {
    t.step();
    iterations += t.c.loop.set.VofCorIter;
    double lo = 1, hi = 0;
    for (i32 k = t.grid().IsCVF; k <= t.grid().IsCVL; ++k) {
      lo = std::min(lo, t.vof(k));
      hi = std::max(hi, t.vof(k));
    }
    ASSERT_GE(lo, -1e-6) << "step " << s;
    ASSERT_LE(hi, 1 + 1e-6) << "step " << s;
    ASSERT_NEAR(t.liquid() - steps.snapped, total, 1e-5 * total) << "step " << s;
  }
  // The uncorrected step leaves the range on this box: the loop had work to do. The snaps of
  // values within 1e-5 of a bound add little.
  EXPECT_GT(iterations, 0);
  EXPECT_LT(std::abs(steps.snapped), 1e-3 * total);
}

}  // namespace
