// The free-surface step on the minigrid box: conservation and the explicit update of a moving
// front, node weights at coarse-fine faces, interface marks, the gradient, mixture properties,
// the balances, the sweep modes and the model's stops.
#include "core/vof/uskVOF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/acModel.h"
#include "core/testing/uskvofbox.h"

namespace {

using hc::i32;
using hc::UskVec3;
using uskvof::VofBox;

using uskvof::front;
using uskvof::frontBox;
using uskvof::kFrontDt;

TEST(UskVOF, PlanarFrontConservesTheLiquidAndUpdatesExplicitly) {
  VofBox t(frontBox(), nullptr, kFrontDt);
  front(t);
  const hc::UskGrid& g = t.grid();
  const double total = t.liquid();
  for (int s = 1; s <= 20; ++s) {
    std::vector<double> a0(static_cast<std::size_t>(g.IpCVL + 1));
    for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) a0[static_cast<std::size_t>(k)] = t.vof(k);
    t.step();
    // Each cell: a0 + (Δt/V)·Σ±F·f, the face fractions as the step left them.
    std::vector<double> sum(a0.size(), 0.0);
    for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
      const double q = static_cast<float>(t.c.uskWork.fcVolflow(f, 1)) *
                       static_cast<double>(t.c.marr.u.fcFracVOF(f, 1));
      sum[static_cast<std::size_t>(g.posCell(f))] += q;
      sum[static_cast<std::size_t>(g.negCell(f))] -= q;
    }
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
      const double want = a0[static_cast<std::size_t>(k)] +
                          kFrontDt / g.cells(k).Volume * sum[static_cast<std::size_t>(k)];
      ASSERT_NEAR(t.vof(k), want, 1e-12) << "step " << s << " cell " << k;
    }
    EXPECT_NEAR(t.liquid(), total, 1e-10 * total) << "step " << s;
  }
  // The front moved 20 · 0.5 · 0.0625 = 0.625 · 0.5 of the box: the liquid reaches past 0.6.
  double reach = 0;
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
    if (t.vof(k) > 0.5) reach = std::max(reach, static_cast<double>(g.cells(k).Centre[0]));
  EXPECT_GT(reach, 0.55);
  // The record never holds back the sweep.
  EXPECT_LT(t.b.phi(1).Err, 1e-19f);
  EXPECT_TRUE(t.b.phi(1).IsSolvedEarly);
  EXPECT_EQ(t.b.phi(1).LESIter, 1);
}

TEST(UskVOF, OneSweepChangesVOFOnlyInTheFirstSweep) {
  VofBox t(frontBox(), nullptr, kFrontDt);
  front(t);
  t.c.model.SweepVOFModelID = "ONESWEEP";
  t.step();
  std::vector<double> first;
  for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k) first.push_back(t.vof(k));
  for (i32 s = 2; s <= 5; ++s) {
    t.c.loop.iSweep = s;
    t.b.phi(1).IsSolvedEarly = false;
    hc::uskSolveVOF(t.c, t.v);
    EXPECT_TRUE(t.b.phi(1).IsSolvedEarly);
    EXPECT_LT(t.b.phi(1).Err, 1e-19f);
  }
  std::size_t i = 0;
  for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k) EXPECT_EQ(t.vof(k), first[i++]);
  // EXPLICIT repeats the step from the old level: the same values again.
  t.c.model.SweepVOFModelID = "EXPLICIT";
  t.c.loop.iSweep = 2;
  hc::uskSolveVOF(t.c, t.v);
  i = 0;
  for (i32 k = t.grid().IpCVF; k <= t.grid().IpCVL; ++k) EXPECT_EQ(t.vof(k), first[i++]);
}

// The node of the grid at x (0 when none).
i32 nodeAt(const hc::UskGrid& g, const UskVec3& x) {
  for (i32 n = 1; n <= g.NoNodes; ++n)
    if (std::abs(g.nodes(n)[0] - x[0]) < 1e-6f && std::abs(g.nodes(n)[1] - x[1]) < 1e-6f &&
        std::abs(g.nodes(n)[2] - x[2]) < 1e-6f)
      return n;
  return 0;
}

TEST(UskVOF, CoarseCellsCountEightAtFinerFacesAndFourOnAFlatGrid) {
  // The coarse cells liquid, the refined octant gas: the node in the middle of a coarse-fine
  // face has the weight sums worked out by hand.
  struct Case {
    bool flat;
    UskVec3 node;
    float value;
  };
  // 3-D: 4 hanging faces 8·8 each, their fine sides 4·64, 4 fine faces 2·64: 256 / 1024.
  // Flat: 2 hanging faces 4·4 each, their fine sides 2·16, a fine face 2·16, 2 fine boundary
  // faces 16 each: 32 / 128.
  for (const Case& k :
       {Case{false, {0.5f, 0.25f, 0.25f}, 0.25f}, Case{true, {0.5f, 0.25f, 0}, 0.25f}}) {
    hc::MgUnstructSpec sp;
    sp.coarse = {2, 2, k.flat ? 1 : 2};
    sp.flat = k.flat;
    VofBox t(sp);
    const hc::UskGrid& g = t.grid();
    for (i32 c = g.IpCVF; c <= g.IpCVL; ++c) t.vof(c) = g.cells(c).level == 0 ? 1.0 : 0.0;
    hc::uskCellToNodesVOF(hc::uskVOFKit(t.c, t.v), 2);
    const i32 n = nodeAt(g, k.node);
    ASSERT_NE(n, 0);
    EXPECT_FLOAT_EQ(t.v.a.ndVOF(n, 1), k.value) << "flat " << k.flat;
  }
}

TEST(UskVOF, MarksByNodeSidesAndCrossingFaces) {
  VofBox t(uskeq::line(2));
  hc::UskGrid& g = t.c.ugrid.grid;
  cf::Array<std::int32_t, 2>& mark = t.c.marr.u.clMapVOFCV;
  const auto marks = [&](float nodes, double v1, double v2) {
    for (i32 n = 1; n <= g.NoNodes; ++n) t.v.a.ndVOF(n, 1) = nodes;
    t.vof(1) = v1;
    t.vof(2) = v2;
    mark(1, 1) = mark(2, 1) = 1 | 32;  // bits the marks leave alone
    t.b.make(1);
    hc::uskMarkInterfaceVOF(hc::uskVOFKit(t.c, t.v));
    return std::pair{mark(1, 1) & ~33, mark(2, 1) & ~33};
  };
  EXPECT_EQ(marks(0.6f, 0.9, 0.9), std::pair(4, 4));
  EXPECT_EQ(marks(0.5f, 0.9, 0.9), std::pair(2 | 4, 2 | 4));
  EXPECT_EQ(marks(0.3f, 0.9, 0.9), std::pair(8, 8));
  EXPECT_EQ(marks(0.3f, 0.5, 0.3), std::pair(8 | 16, 8 | 16));
  EXPECT_EQ(mark(1, 1) & 33, 33);
  // Mixed nodes: bit 1 only.
  marks(0.3f, 0.9, 0.9);
  t.v.a.ndVOF(1, 1) = 0.9f;
  t.b.make(1);
  hc::uskMarkInterfaceVOF(hc::uskVOFKit(t.c, t.v));
  EXPECT_EQ(mark(1, 1) & 30, 2);
  // A boundary face with the grid's interface mark.
  for (i32 n = 1; n <= g.NoNodes; ++n) t.v.a.ndVOF(n, 1) = 0.9f;
  g.facebs(1).flags |= hc::kUskFaceVOFMark;
  hc::uskMarkInterfaceVOF(hc::uskVOFKit(t.c, t.v));
  EXPECT_EQ(mark(g.facebs(1).Cell, 1) & 30, 4 | 16);
}

TEST(UskVOF, GaussGradientOfALinearFieldIsExactInside) {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 4, 4};
  sp.refine = false;
  VofBox t(sp);
  const auto lin = [](const UskVec3& x) { return 2.0 * x[0] + 3.0 * x[1] - 1.0 * x[2]; };
  t.fill(lin);
  const hc::UskGrid& g = t.grid();
  for (i32 f = 1; f <= g.IFBS_L; ++f) t.c.fields.usFBV(f, 1) = lin(g.facebs(f).Centre);
  t.b.make(1);
  hc::uskGradVOFGauss(t.c, 1);
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k) {
    const UskVec3& x = g.cells(k).Centre;
    if (std::min({x[0], x[1], x[2]}) < 0.25f || std::max({x[0], x[1], x[2]}) > 0.75f) continue;
    const double* gr = &t.c.fields.clgrad(1, k, 1);
    EXPECT_NEAR(gr[0], 2.0, 1e-5);
    EXPECT_NEAR(gr[1], 3.0, 1e-5);
    EXPECT_NEAR(gr[2], -1.0, 1e-5);
  }
  hc::uskCalcA2V(g, hc::uskGradView(t.c.fields.clgrad, 1), hc::uskView(t.v.a.clVOF_A2V));
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    const double* gr = &t.c.fields.clgrad(1, k, 1);
    EXPECT_NEAR(t.v.a.clVOF_A2V(k, 1), std::sqrt(gr[0] * gr[0] + gr[1] * gr[1] + gr[2] * gr[2]),
                1e-5);
  }
}

TEST(UskVOF, MixturePropertiesClipTheShareAndMixTheViscosityHarmonically) {
  VofBox t(uskeq::line(4));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<double> a{0.5, 1.2, nan, -0.1};
  for (i32 k = 1; k <= 4; ++k) t.vof(k) = a[static_cast<std::size_t>(k - 1)];
  hc::uskCalcVOFProps(t.c, t.v);
  const cf::Array<float, 2>&RhoG = t.c.marr.u.RhoG, &NuG = t.c.marr.u.NuG;
  EXPECT_NEAR(NuG(1, 1), 1.875e-6f, 1e-12f);
  EXPECT_FLOAT_EQ(RhoG(1, 1), 500.5f);
  EXPECT_EQ(RhoG(2, 1), 1000.0f);
  EXPECT_EQ(RhoG(3, 1), 1000.0f);
  EXPECT_EQ(RhoG(4, 1), 1.0f);
  EXPECT_FLOAT_EQ(NuG(4, 1), 1.5e-5f);
  // With IsSMO_VOFPROP the smoothed field decides.
  t.c.model.IsSMO_VOFPROP = true;
  t.v.a.clVOF_SMO(1, 1) = 1.0f;
  hc::uskCalcVOFProps(t.c, t.v);
  EXPECT_EQ(RhoG(1, 1), 1000.0f);
}

TEST(UskVOF, BalancesOfAConservingStepAreNearZeroAndAbsentWithoutTheirVariables) {
  VofBox t(frontBox(), nullptr, kFrontDt);
  front(t);
  hc::AcCase& s = t.c.cas;
  // No balance variable: nothing is written (no user table at all).
  t.step();
  const std::vector<std::string> names{"bal_vof_tru",      "bal_vof_smo",     "bal_volume_flux",
                                       "bal_vof_tru_time", "bal_volume_time", "bal_mass_time"};
  s.Main.NoUSER = static_cast<i32>(names.size());
  s.UserInfo.e.resize(names.size());
  s.UserInfo.allocated = true;
  for (std::size_t i = 0; i < names.size(); ++i) s.UserInfo.e[i].Name = names[i];
  t.b.cell(t.c.fields.usF4, "usF4", static_cast<i32>(names.size()));
  // The mass fluxes of a uniform density 1, and RhoGold = RhoG.
  const hc::UskGrid& g = t.grid();
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) t.c.uskWork.fcMflow(f, 1) = t.c.uskWork.fcVolflow(f, 1);
  t.step();
  // The smoothed balance holds where the face fractions are the linear face values: a uniform
  // field.
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) {
    t.c.marr.u.RhoG(k, 1) = t.c.marr.u.RhoGold(k, 1) = 1.0f;
  }
  hc::uskVOFBalance(t.c, t.v, 2);
  // The walls across the flow take the uniform flux in and give none out: the volume and mass
  // balances hold away from them, the VOF balance everywhere.
  for (i32 u : {1, 3, 4, 5, 6})
    for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
      if (u == 1 || u == 4 || std::abs(g.cells(k).Centre[0] - 0.5f) < 0.4f) {
        EXPECT_LT(std::abs(t.c.fields.usF4(k, u)), 1e-6f)
            << names[static_cast<std::size_t>(u - 1)] << " " << k;
      }
}

TEST(UskVOF, CICSAMShiftIsScaledByTheMeanCellVolume) {
  VofBox t(uskeq::line(4));
  t.c.model.ModelVOF = "VOF_CICSAM";
  hc::uskAllocVOF_CICSAM(t.c);
  // Four cells of volume 1.
  EXPECT_DOUBLE_EQ(t.c.model.D_ZERO_GRAD, 1e-8);
  EXPECT_TRUE(t.c.marr.u.fcFracVOFPrev.allocated());
  EXPECT_TRUE(t.c.marr.u.clBP_CICSAM.allocated());
  EXPECT_TRUE(t.c.marr.u.fcBeta_CICSAM.allocated());
  hc::uskFreeVOF_CICSAM(t.c.marr.reg, t.c.marr.u);
  EXPECT_FALSE(t.c.marr.u.clBP_CICSAM.allocated());
  // Cells of volume 8: 1e-8 / 8^0.3333.
  hc::MgUnstructSpec sp = uskeq::line(2);
  sp.extent = {4, 2, 2};
  VofBox big(sp);
  big.c.model.ModelVOF = "VOF_CICSAM";
  hc::uskAllocVOF_CICSAM(big.c);
  EXPECT_DOUBLE_EQ(big.c.model.D_ZERO_GRAD, 1e-8 / std::pow(8.0, static_cast<double>(0.3333f)));
  // A TSUI case has none of the arrays.
  VofBox tsui(uskeq::line(2));
  hc::uskAllocVOF_CICSAM(tsui.c);
  EXPECT_FALSE(tsui.c.marr.u.clBP_CICSAM.allocated());
}

TEST(UskVOF, LaterPartsOfTheStepStopNamingThemselves) {
  VofBox t(frontBox(), nullptr, kFrontDt);
  front(t);
  t.c.model.IsVOFMassTransf = true;
  hc::UskVOFSteps solver;
  t.v.steps = &solver;
  const hctest::Ended e = hctest::run([&] { t.step(); });
  EXPECT_EQ(e.code % 256, 9);
  EXPECT_EQ(t.c.err.ErrorText[1], "C420");
  EXPECT_EQ(t.c.err.ErrorText[2], "uskVOFMassTransfer");
}

// The trace of the cell INFO.CELLID changes no value and writes its time term, one block per
// face flux of the cell, and the values before and after the solve.
TEST(UskVOF, TraceOfTheInfoCellChangesNothing) {
  VofBox plain(frontBox(), nullptr, kFrontDt);
  VofBox traced(frontBox(), nullptr, kFrontDt);
  const i32 cell = 20;
  kvtest::TempDir d;
  hc::acOpenUnitChecked(traced.c, hc::kLuDebug, d.root() + "case.deb");
  traced.b.integer("INFO.CELLID", cell);
  traced.b.integer("INFO.TimeStep", 1);
  for (VofBox* t : {&plain, &traced}) {
    front(*t);
    t->step();
  }
  hc::acCloseAllUnits(traced.c.units);
  for (i32 k = plain.grid().IpCVF; k <= plain.grid().IpCVL; ++k)
    EXPECT_EQ(traced.vof(k), plain.vof(k));
  const std::vector<std::string> deb = hctest::readlines(d.root() + "case.deb");
  const hc::UskGrid& g = plain.grid();
  std::size_t faces = 0;
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) faces += g.posCell(f) == cell || g.negCell(f) == cell;
  EXPECT_EQ(hctest::countStarting(deb, " VOF: FluxVOF"), faces);
  EXPECT_EQ(hctest::countStarting(deb, " VOF: TransTERM"), 1u);
  EXPECT_EQ(hctest::countStarting(deb, " VOF: ApG, RpG"), 1u);
  EXPECT_EQ(hctest::countStarting(deb, " VOF: new value"), 1u);
}

}  // namespace
