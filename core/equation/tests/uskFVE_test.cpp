// The unstructured assembly on the minigrid box: conduction solved through KIVA against the
// linear and parabolic profiles, the non-orthogonal diffusion term on a jittered grid, the end
// step (false time step, relaxation, velocity sinks, residual measures), the time terms, the
// correction within its limits and the NaN stops.
#include "core/equation/uskFVE.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "core/case/acVariant.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;
using uskeq::line;

// A conduction scalar T (TypeDiff 3, property "Cond" 2 of the flow material, no flow) on an
// nx x ny box with the cells of the first and the last X column held at 1 and 3 after the
// assembly: one assembly, one solve and the correction give the linear profile between the held
// centres; with q·V added to every residual, the parabola through them.
TEST(UskFVE, ConductionGivesTheLinearProfileAndWithASourceTheParabola) {
  for (const i32 ny : {1, 10})
    for (const double q : {0.0, 0.5}) {
      Box b(line(10, ny), {"T"});
      hc::HcContext& c = b.c;
      b.materials({{1, "Cond", proprows::constant(2.0f)}});
      hc::TPhiInfo& p = b.phi(1);
      p.TypeDiff = 3;
      p.NamDiffX = "Cond";
      p.LConv = false;
      // q per unit volume over the whole domain, an explicit source.
      hc::TSourceEntry e;
      e.IPHI = 1;
      hc::acInitVariant(e.Coef, -2e30f);
      hc::acInitVariant(e.Value, static_cast<float>(q));
      c.cas.VSource.e = {e};
      c.cas.Main.NoSource = 1;
      b.assemble(1);
      const float x1 = 0.5f, x2 = 9.5f;
      b.hold(1, [&](i32 k, double& v) {
        const float x = b.grid().cells(k).Centre[0];
        if (x != x1 && x != x2) return false;
        v = x == x1 ? 1.0 : 3.0;
        return true;
      });
      b.solveAndCorrect();
      for (i32 k = b.grid().IsCVF; k <= b.grid().IsCVL; ++k) {
        const double x = b.grid().cells(k).Centre[0];
        const double want = 1.0 + 2.0 * (x - x1) / (x2 - x1) + q / (2 * 2.0) * (x - x1) * (x2 - x);
        EXPECT_NEAR(c.fields.usF8(k, 1), want, 1e-10) << ny << " " << q << " cell " << k;
      }
    }
}

// The face coefficients of an assembly keep nothing of the set before: without convection and
// diffusion no face pass runs and they are zero; with diffusion its pass sets every face as it
// sets them from zeros.
TEST(UskFVE, FaceCoefficientsKeepNothingOfTheSetBefore) {
  for (const bool dif : {false, true}) {
    std::vector<double> fromZero;
    for (const double before : {0.0, 7.0}) {
      Box b(line(10, 3), {"T"});
      b.materials({{1, "Cond", proprows::constant(2.0f)}});
      hc::TPhiInfo& p = b.phi(1);
      p.TypeDiff = 3;
      p.NamDiffX = "Cond";
      p.LConv = false;
      if (!dif) p.LDifX = p.LDifY = p.LDifZ = false;
      std::ranges::fill(b.AposG.span(), before);
      std::ranges::fill(b.AnegG.span(), before);
      b.assemble(1);
      std::vector<double> got;
      for (i32 f = 1; f <= b.grid().IFXYZ_P; ++f) {
        got.push_back(b.AposG(f, 1));
        got.push_back(b.AnegG(f, 1));
      }
      if (!dif) {
        EXPECT_TRUE(std::ranges::all_of(got, [](double a) { return a == 0.0; }));
      }
      if (before == 0.0) {
        fromZero = got;
      } else {
        EXPECT_EQ(got, fromZero) << dif;
      }
    }
    EXPECT_EQ(std::ranges::count(fromZero, 0.0) == 0, dif);
  }
}

// The cells with no boundary face.
std::vector<i32> innerCells(const hc::UskGrid& g) {
  std::vector<bool> bnd(static_cast<std::size_t>(g.IpCVL + 1), false);
  for (i32 f = 1; f <= g.IFBS_L; ++f) bnd[static_cast<std::size_t>(g.facebs(f).Cell)] = true;
  std::vector<i32> in;
  for (i32 k = g.IsCVF; k <= g.IsCVL; ++k)
    if (!bnd[static_cast<std::size_t>(k)]) in.push_back(k);
  return in;
}

// A linear field with its exact gradient and boundary values on the jittered box (refined
// octant, X periodic, no slope along X) and on the box whose middle X plane is tilted (its
// faces oblique, of no axis) balances in every inner cell with the non-orthogonal term; without
// it (the poor-mesh flag on every face) it does not.
TEST(UskFVE, CrossDiffusionBalancesALinearFieldOnJitteredAndObliqueFaces) {
  for (const bool tilted : {false, true})
    for (const bool poor : {false, true}) {
      hc::MgUnstructSpec sp;
      sp.jitter = !tilted;
      sp.tilt = tilted ? 0.15f : 0.0f;
      sp.periodicX = true;
      Box b(sp, {"T"});
      hc::HcContext& c = b.c;
      b.materials({{1, "Cond", proprows::constant(1.5f)}});
      hc::TPhiInfo& p = b.phi(1);
      p.TypeDiff = 3;
      p.NamDiffX = "Cond";
      p.LConv = false;
      const std::array<double, 3> g{0.0, 0.3, -0.7};
      for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k) {
        const hc::UskVec3& x = b.grid().cells(k).Centre;
        c.fields.usF8(k, 1) = 2.0 + g[1] * x[1] + g[2] * x[2];
      }
      // The exact gradient and boundary values: the assembly's gradient keeps them (the
      // boundary faces have an object and no patch, so no condition sets their values).
      for (i32 k = c.uskr.IpCVF; k <= c.uskr.IpCVL; ++k)
        for (i32 d = 1; d <= 3; ++d) c.fields.clgrad(d, k, 1) = g[d - 1];
      for (i32 f = 1; f <= c.uskr.IFBS_L; ++f) {
        const hc::UskVec3& x = b.grid().facebs(f).Centre;
        c.fields.usFBV(f, 1) = 2.0 + g[1] * x[1] + g[2] * x[2];
        c.ugrid.grid.facebs(f).ObjID = 9;
      }
      c.ugrid.lists.NoFaceBS0 = 0;
      if (poor)
        for (i32 f = 1; f <= c.ugrid.grid.IFXYZ_P; ++f) c.ugrid.grid.facexyz(f).CycFlags |= 256;
      b.assemble(1);
      const double ref = c.res.CurRefTotRes;
      double worst = 0;
      const std::vector<i32> in = innerCells(b.grid());
      ASSERT_FALSE(in.empty());
      for (const i32 k : in) worst = std::max(worst, std::abs(b.RpG(k, 1)));
      if (poor) {
        EXPECT_GT(worst, 1e-4 * ref) << tilted;
      } else {
        // The assembly's least-squares gradient forms its products in single precision.
        EXPECT_LT(worst, 1e-8 * ref) << tilted;
      }
    }
}

// The end step on a line of 10 flow cells: a negative Relax adds V·ρ·porosity/|Relax| to every
// diagonal (a fixed cell's too) and leaves the right-hand sides; a positive one divides the
// diagonals; the measures skip the fixed cell and the value outside the limits.
TEST(UskCalcCoefRes, FalseTimeStepRelaxationAndMeasures) {
  Box b(line(10, 1), {"C"});
  hc::HcContext& c = b.c;
  b.flow(1.5f, 1e-3f);
  hc::AcUskModelArrays& m = c.marr.u;
  for (i32 k = 1; k <= 10; ++k) m.Porous(k, 1) = 0.5f + 0.05f * static_cast<float>(k);
  b.make(1);
  hc::TPhiInfo& p = b.phi(1);
  p.MinValue = -5;
  p.MaxValue = 5;
  const auto fill = [&] {
    for (i32 k = 1; k <= 10; ++k) {
      b.ApG(k, 1) = 2.0 + k;
      b.RpG(k, 1) = 0.25 * k - 1.0;
      c.fields.usF8(k, 1) = 0.5 * k - 3.0;
    }
    c.fields.usF8(2, 1) = -6.0;  // outside the limits
    b.ApG(4, 1) = 1e40;          // fixed
  };
  for (const float relax : {-0.5f, 0.7f}) {
    fill();
    p.Relax = relax;
    hc::uskCalcCoefRes(c);
    for (i32 k = 1; k <= 10; ++k) {
      const double ap = k == 4 ? 1e40 : 2.0 + k;
      const double want = relax < 0 ? ap + 2.0 * m.Porous(k, 1) * 1.5 : ap / relax;
      EXPECT_DOUBLE_EQ(b.ApG(k, 1), want) << relax << " " << k;
      EXPECT_EQ(b.RpG(k, 1), 0.25 * k - 1.0);
    }
    double tot = 0, sum = 0, maxRes = 0, maxPhi = 0;
    for (i32 k = 1; k <= 10; ++k) {
      if (k == 4) continue;
      if (k != 2) tot += std::abs(0.25 * k - 1.0);
      sum += 0.25 * k - 1.0;
      maxRes = std::max(maxRes, std::abs(0.25 * k - 1.0));
      maxPhi = std::max(maxPhi, std::abs(c.fields.usF8(k, 1)));
    }
    EXPECT_DOUBLE_EQ(c.res.CurTotRes, tot);
    EXPECT_DOUBLE_EQ(c.res.CurSumRes, sum);
    EXPECT_EQ(c.res.CurMaxRes, maxRes);
    EXPECT_EQ(c.res.ResMaxCell, 10);
    EXPECT_EQ(c.res.CurRefMaxCor, maxPhi);
  }
}

// A velocity component: clAPUXYZ keeps the diagonal before the sinks and the relaxation, the
// free cells take (Ap + sink)/Relax, the fixed cell no sink, clAUX column 9 the residual.
TEST(UskCalcCoefRes, VelocitySinksAndRelaxation) {
  Box b(line(10, 1), {"UGX"});
  hc::HcContext& c = b.c;
  b.flow(1.0f, 1e-3f);
  c.cas.PhiIdx.IUGX = 1;
  b.make(1);
  b.phi(1).Relax = 0.7f;
  for (i32 k = 1; k <= 10; ++k) {
    b.ApG(k, 1) = 1.0 + k;
    b.RpG(k, 1) = 0.1 * k;
    b.SrcMinus[0](k, 1) = 0.5;
  }
  b.ApG(3, 1) = 1e40;
  hc::uskCalcCoefRes(c);
  for (i32 k = 1; k <= 10; ++k) {
    const double ap = k == 3 ? 1e40 : 1.0 + k;
    EXPECT_EQ(b.APUXYZ(k, 1), ap);
    EXPECT_EQ(b.ApG(k, 1), k == 3 ? 1e40 : (ap + 0.5) / static_cast<double>(0.7f)) << k;
    EXPECT_EQ(c.marr.u.clAUX(k, 9), static_cast<float>(0.1 * k));
  }
}

// The TG measure leaves out a cell that a fixed-value condition holds (Ap 1e20) from the total
// but counts it in the signed sum.
TEST(UskCalcCoefRes, HeldTemperatureCountsInTheSumOnly) {
  Box b(line(10, 1), {"TG"});
  hc::HcContext& c = b.c;
  c.cas.PhiIdx.ITG = 1;
  b.make(1);
  for (i32 k = 1; k <= 10; ++k) {
    b.ApG(k, 1) = 1.0;
    b.RpG(k, 1) = 1.0;
  }
  b.ApG(5, 1) = 1e20;
  b.RpG(5, 1) = 7.0;
  hc::uskCalcCoefRes(c);
  EXPECT_EQ(c.res.CurTotRes, 9.0);
  EXPECT_EQ(c.res.CurSumRes, 16.0);
  EXPECT_EQ(c.res.CurMaxRes, 7.0);
}

// The time term of PhaseMode 0, 1 and 2 on the first step (A 1, B 0) and with the previous step
// equal to the current one (r = 1: A 2, B 0.5), implicit Euler and three-level.
TEST(UskAddTimeTerm, RowsOfEachPhaseMode) {
  struct Row {
    i32 Phase;
    bool three;
    float A, B;
  };
  for (const Row& t : std::vector<Row>{{1, false, 1, 0},
                                       {4, false, 1, 0},
                                       {5, false, 1, 0},
                                       {1, true, 2, 0.5f},
                                       {4, true, 2, 0.5f},
                                       {5, true, 2, 0.5f},
                                       {4, true, 1, 0}}) {
    hc::MgUnstructSpec sp = line(4, 1);
    sp.solidX = t.Phase == 5 ? 4 : 0;
    Box b(sp, {"C"});
    hc::HcContext& c = b.c;
    b.flow(2.0f, 1e-3f);
    b.materials({{-1, "DensS", proprows::constant(8.0f)}});
    hc::AcUskModelArrays& m = c.marr.u;
    for (i32 k = 1; k <= 4; ++k) {
      m.RhoGold_2(k, 1) = 3.0f;
      m.Porous(k, 1) = 0.25f;
      m.PorousOld(k, 1) = 0.5f;
      m.PorousOld_2(k, 1) = 0.75f;
      c.fields.usF8(k, 1) = 1.0;
      c.fields.usF8OLD(k, 1) = 2.0;
      c.fields.usF8OLD_2(k, 1) = 4.0;
    }
    c.tgrid.dTime = 0.5;
    c.solver.A = t.A;
    c.solver.B = t.B;
    c.solver.AmB = t.A - t.B;
    c.model.TemporalSheme = t.three ? hc::TimeScheme::TTS_3LEVEL : hc::TimeScheme::TTS_IMPLICIT;
    hc::TPhiInfo& p = b.phi(1);
    p.Phase = t.Phase;
    b.make(1);
    const hc::UskPhaseOf ph = hc::uskPhaseOf(t.Phase);
    if (ph.set) hc::uskSetPhaseArrays(c, b.w, c.ules, *ph.set);
    c.res.CurRefTotRes = 0;
    hc::uskAddTimeTerm(c);
    // V = 1, dt 0.5, φ 1, φold 2, φold2 4.
    const double K = 2.0;
    double ap, rp;
    if (ph.PhaseMode == hc::AcPhaseMode::Flow && t.three) {
      const double P1 = 2.0 * t.A * 0.5, Q1 = 3.0 * t.B * 0.75;
      rp = K * (1.0 * P1 - 3.0 * Q1);
      ap = K * (P1 - Q1);
    } else {
      const double w = ph.PhaseMode == hc::AcPhaseMode::Flow     ? 2.0 * 0.5
                       : ph.PhaseMode == hc::AcPhaseMode::Struct ? 0.75 * 8.0
                                                                 : 1.0;
      rp = w * K * (t.three ? t.A * 1.0 - t.B * 3.0 : 1.0);
      ap = w * K * (t.three ? t.A - t.B : 1.0);
    }
    const hc::UskSystem s = b.sys();
    for (i32 k = 1; k <= 4; ++k) {
      EXPECT_DOUBLE_EQ(s.Ap(k), ap) << t.Phase << " " << t.three << " " << t.A;
      EXPECT_DOUBLE_EQ(s.Rp(k), rp) << t.Phase << " " << t.three << " " << t.A;
    }
    EXPECT_DOUBLE_EQ(c.res.CurRefTotRes, 4 * std::abs(rp));
  }
}

// A steady run adds no time term whatever LTrans says.
TEST(UskAddTimeTerm, SteadyRunAddsNone) {
  Box b(line(4, 1), {"C"});
  hc::HcContext& c = b.c;
  b.materials({{1, "Cond", proprows::constant(1.0f)}});
  b.phi(1).TypeDiff = 3;
  b.phi(1).NamDiffX = "Cond";
  b.phi(1).LConv = false;
  b.phi(1).LDifX = b.phi(1).LDifY = b.phi(1).LDifZ = false;
  for (i32 k = 1; k <= 4; ++k) c.fields.usF8OLD(k, 1) = 5.0;
  c.tgrid.dTime = 0.1;
  b.assemble(1);
  for (i32 k = 1; k <= 4; ++k) {
    EXPECT_EQ(b.ApG(k, 1), 0.0);
    EXPECT_EQ(b.RpG(k, 1), 0.0);
  }
}

// The correction within the limits: a cell past MaxValue stops there and CurMaxPHI is MaxValue;
// a NaN correction is the stop naming the variable, the sweep and the cell.
TEST(UskAddCOR, ClipsToTheLimitsAndStopsOnNaN) {
  Box b(line(4, 1), {"C"});
  hc::HcContext& c = b.c;
  b.make(1);
  hc::TPhiInfo& p = b.phi(1);
  p.MinValue = -1;
  p.MaxValue = 2;
  for (i32 k = 1; k <= 4; ++k) c.fields.usF8(k, 1) = 1.0;
  b.FCOR(1, 1) = 0.5;
  b.FCOR(2, 1) = 3.0;
  b.FCOR(3, 1) = -0.25;
  b.FCOR(4, 1) = -5.0;
  hc::uskAddCOR(c);
  EXPECT_EQ(c.fields.usF8(1, 1), 1.5);
  EXPECT_EQ(c.fields.usF8(2, 1), 2.0);
  EXPECT_EQ(c.fields.usF8(3, 1), 0.75);
  EXPECT_EQ(c.fields.usF8(4, 1), -1.0);
  EXPECT_EQ(c.res.CurMaxPHI, 2.0);
  EXPECT_EQ(c.res.CurMinPHI, -1.0);
  EXPECT_EQ(c.res.CurMaxCor, 5.0);

  b.FCOR(3, 1) = std::nan("");
  c.loop.iSweep = 3;
  const hctest::Ended e = hctest::run([&] { hc::uskAddCOR(c); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(c.err.ErrorText[1], " Correction NAN detected!");
  EXPECT_EQ(c.err.ErrorText[2], " PHI=C");
  EXPECT_EQ(c.err.ErrorText[3], "iSWEEP= 3 idCV= 3");
}

// A NaN right-hand side stops the end step naming the variable, the sweep and the cell.
TEST(UskCalcCoefRes, NaNResidualStops) {
  Box b(line(4, 1), {"T1"});
  hc::HcContext& c = b.c;
  b.make(1);
  for (i32 k = 1; k <= 4; ++k) b.ApG(k, 1) = 1;
  b.RpG(2, 1) = std::nan("");
  c.loop.iSweep = 3;
  const hctest::Ended e = hctest::run([&] { hc::uskCalcCoefRes(c); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(c.err.ErrorText[1], " Residual RP NAN detected! PHI=T1");
  EXPECT_EQ(c.err.ErrorText[2], "iSWEEP= 3");
  EXPECT_EQ(c.err.ErrorText[3], "idCV= 2");
}

// The species sums over the phase: "SumConcTru" receives the sum; with "IsSumConcCORR" the
// species are divided by it, below 1e-5 they are not.
TEST(UskSumConcCorr, SumsAndNormalises) {
  for (const bool correct : {false, true}) {
    Box b(line(4, 1), {"C1", "C2"});
    hc::HcContext& c = b.c;
    hc::AcModel& m = c.model;
    m.IsConc = true;
    m.ConcCount = 2;
    m.ConcPhi = {1, 2};
    c.cas.UserInfo.e.resize(1);
    c.cas.UserInfo(1).Name = "SumConcTru";
    b.cell(c.fields.usF4, "usF4", 1);
    c.cas.SpeDat.l = {{"IsSumConcCORR"}, {correct}};
    b.make(1);
    c.fields.usF8(2, 1) = 0.3;
    c.fields.usF8(2, 2) = 0.9;
    c.fields.usF8(3, 1) = 4e-6;
    c.fields.usF8(3, 2) = 5e-6;
    hc::uskSumConcCorr(c);
    EXPECT_FLOAT_EQ(c.fields.usF4(2, 1), 1.2f);
    EXPECT_FLOAT_EQ(c.fields.usF4(3, 1), 9e-6f);
    EXPECT_DOUBLE_EQ(c.fields.usF8(2, 1), correct ? 0.3 / 1.2 : 0.3);
    EXPECT_DOUBLE_EQ(c.fields.usF8(2, 2), correct ? 0.9 / 1.2 : 0.9);
    EXPECT_DOUBLE_EQ(c.fields.usF8(3, 1), 4e-6);
  }
}

// The copy between the temperatures by cell kind: a flow cell's TG into TS, a structure cell's
// TS into TG, each with its gradient, and the boundary values by the face's cell.
TEST(UskSyncTGTS, CopiesByCellKind) {
  hc::MgUnstructSpec sp = line(4, 1);
  sp.solidX = 2;
  Box b(sp, {"TG", "TS"});
  hc::HcContext& c = b.c;
  c.cas.PhiIdx.ITG = 1;
  c.cas.PhiIdx.ITS = 2;
  hc::AcFields& f = c.fields;
  for (i32 k = 1; k <= 4; ++k) {
    f.usF8(k, 1) = 10 + k;
    f.usF8(k, 2) = 20 + k;
    for (i32 d = 1; d <= 3; ++d) {
      f.clgrad(d, k, 1) = d + 0.1 * k;
      f.clgrad(d, k, 2) = -d - 0.1 * k;
    }
  }
  for (i32 fb = 1; fb <= c.uskr.IFBS_L; ++fb) {
    f.usFBV(fb, 1) = 100 + fb;
    f.usFBV(fb, 2) = 200 + fb;
  }
  hc::uskSyncTGTS(c);
  const hc::UskGrid& g = b.grid();
  for (i32 k = 1; k <= 4; ++k) {
    const bool flow = k <= 2;
    ASSERT_EQ(g.usmatf(k) != 0, flow);
    EXPECT_EQ(f.usF8(k, 1), flow ? 10 + k : 20 + k);
    EXPECT_EQ(f.usF8(k, 2), flow ? 10 + k : 20 + k);
    for (i32 d = 1; d <= 3; ++d)
      EXPECT_EQ(f.clgrad(d, k, flow ? 2 : 1), flow ? d + 0.1 * k : -d - 0.1 * k);
  }
  for (i32 fb = 1; fb <= c.uskr.IFBS_L; ++fb) {
    const bool flow = g.usmatf(g.facebs(fb).Cell) != 0;
    EXPECT_EQ(f.usFBV(fb, 1), flow ? 100 + fb : 200 + fb);
    EXPECT_EQ(f.usFBV(fb, 2), flow ? 100 + fb : 200 + fb);
  }
}

// The pair elimination: the solid temperature eliminated from the gas equation of every flow
// cell (the gas variable made current), the gas temperature from the solid equation of every
// structure cell with the neighbour corrections of the cells that carry a porous model.
TEST(UskPairEliminate, EliminatesEachSideIntoThePairSet) {
  Box b(line(4, 1), {"TG", "TS"});
  hc::HcContext& c = b.c;
  b.phi(2).Phase = 5;
  for (i32 k = 1; k <= 4; ++k) {
    b.ApG(k, 1) = 10 + k;
    b.RpG(k, 1) = 1 + k;
    b.C12G(k, 1) = 2;
    b.ApS(k, 1) = 20 + k;
    b.RpS(k, 1) = 3 + k;
    b.C12S(k, 1) = 4;
    b.FCOR(k, 1) = 0.5 * k;
  }
  b.make(2);
  hc::uskPairEliminate(c, 1, 1, 2);
  EXPECT_EQ(c.solve.iCurPHI, 1);
  EXPECT_EQ(b.w.clApCur.data(), b.ApZZ.data());
  EXPECT_EQ(b.w.fcAposCur.data(), b.AposG.data());
  for (i32 k = 1; k <= 4; ++k) {
    const double m = 2.0 / (4.0 + 20 + k + 1e-40);
    EXPECT_DOUBLE_EQ(b.ApZZ(k, 1), 10 + k + m * (20 + k));
    EXPECT_DOUBLE_EQ(b.RpZZ(k, 1), 1 + k + m * (3 + k));
  }
  // The structure side: cells 3 and 4 structure, cell 4 with a porous model.
  hc::MgUnstructSpec sp = line(4, 1);
  sp.solidX = 2;
  Box s(sp, {"TG", "TS"});
  s.phi(2).Phase = 5;
  hc::UskGrid& g = s.c.ugrid.grid;
  g.usmodelfs(4) = 1;
  for (i32 k = 1; k <= 4; ++k) {
    s.ApG(k, 1) = 10 + k;
    s.RpG(k, 1) = 1 + k;
    s.C12G(k, 1) = 2;
    s.ApS(k, 1) = 20 + k;
    s.RpS(k, 1) = 3 + k;
    s.C12S(k, 1) = 4;
    s.FCOR(k, 1) = 0.5 * k;
  }
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    s.AposG(f, 1) = 0.25 * f;
    s.AnegG(f, 1) = 0.75 * f;
  }
  s.make(1);
  hc::uskPairEliminate(s.c, 0, 1, 2);
  EXPECT_EQ(s.c.solve.iCurPHI, 2);
  EXPECT_EQ(s.w.fcAposCur.data(), s.AposS.data());
  for (i32 k = 3; k <= 4; ++k) {
    const double m = 4.0 / (2.0 + 10 + k + 1e-40);
    double rp = 3 + k + m * (1 + k);
    // Face 3 joins NEG 3 and POS 4: the POS cell 4 carries the model.
    if (k == 4) rp += 4.0 / (10 + k + 2.0 + 1e-40) * s.AposG(3, 1) * s.FCOR(3, 1);
    EXPECT_DOUBLE_EQ(s.ApZZ(k, 1), 20 + k + m * (10 + k)) << k;
    EXPECT_DOUBLE_EQ(s.RpZZ(k, 1), rp) << k;
  }
  EXPECT_EQ(s.ApZZ(1, 1), 0.0);
}

// With HYPRE and explicit flow and structure lists, the structure cells of a flow variable get a
// unit diagonal and a zero right-hand side; with another solver they keep the zeroed row.
TEST(UskPrepareFVE, HypreGetsAUnitDiagonalOutsideThePhase) {
  for (const bool hypre : {false, true}) {
    hc::MgUnstructSpec sp = line(10);
    sp.solidX = 3;
    Box b(sp, {"T"});
    hc::HcContext& c = b.c;
    b.materials({{1, "Cond", proprows::constant(2.0f)}});
    hc::TPhiInfo& p = b.phi(1);
    p.TypeDiff = 3;
    p.NamDiffX = "Cond";
    p.LConv = false;
    p.LESSolver = hypre ? "HYPRE" : "KIVA";
    ASSERT_GT(c.ugrid.lists.NoStructCells, 0);
    b.assemble(1);
    for (i32 k = 1; k <= 10; ++k) {
      const bool solid = b.grid().usmatf(k) == 0;
      EXPECT_EQ(b.ApG(k, 1) == 1.0, solid && hypre) << k;
      if (solid) {
        EXPECT_EQ(b.RpG(k, 1), 0.0) << k;
      }
    }
  }
}

// The false time step of TS weighs the volume with (1 - porosity)·"DensS"·"CP", that of TG with
// species with Σ CoCP·Y times the density and the porosity.
TEST(UskCalcCoefRes, FalseTimeStepOfTheTemperatures) {
  {
    hc::MgUnstructSpec sp = line(4);
    sp.solidX = 4;
    Box b(sp, {"TG", "TS"});
    hc::HcContext& c = b.c;
    b.flow(1.0f, 1e-3f);
    b.materials({{-1, "DensS", proprows::constant(8.0f)}, {-1, "CP", proprows::constant(500.0f)}});
    c.cas.PhiIdx.ITG = 1;
    c.cas.PhiIdx.ITS = 2;
    hc::TPhiInfo& p = b.phi(2);
    p.Phase = 5;
    p.Relax = -0.5f;
    for (i32 k = 1; k <= 4; ++k) c.marr.u.Porous(k, 1) = 0.25f;
    b.make(2);
    hc::uskSetPhaseArrays(c, b.w, c.ules, hc::AcCoefSet::Struct);
    for (i32 k = 1; k <= 4; ++k) b.ApS(k, 1) = 3.0;
    hc::uskCalcCoefRes(c);
    for (i32 k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(b.ApS(k, 1), 3.0 + 2.0 * 0.75 * 8.0 * 500.0);
  }
  {
    Box b(line(4), {"TG", "C1", "C2"});
    hc::HcContext& c = b.c;
    b.flow(1.5f, 1e-3f);
    c.cas.PhiIdx.ITG = 1;
    hc::AcModel& m = c.model;
    m.IsConc = true;
    m.ConcCount = 2;
    m.ConcPhi = {2, 3};
    b.cell(c.marr.u.CoCP, "CoCP", 2);
    for (i32 k = 1; k <= 4; ++k) {
      c.marr.u.CoCP(k, 1) = 1000.0f;
      c.marr.u.CoCP(k, 2) = 2000.0f;
      c.fields.usF8(k, 2) = 0.25;
      c.fields.usF8(k, 3) = 0.75;
      b.ApG(k, 1) = 3.0;
    }
    b.phi(1).Relax = -0.5f;
    b.make(1);
    hc::uskCalcCoefRes(c);
    const double cp = 1000.0 * 0.25 + 2000.0 * 0.75;
    for (i32 k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(b.ApG(k, 1), 3.0 + 2.0 * cp * 1.5);
  }
}

}  // namespace

// The family of each variable: PF the pressure, the three velocity components the momentum
// equation, TG and TS the temperatures, any other variable (and every variable of a case
// without the standard ones, whose numbers are 0) a scalar.
TEST(UskEquationFamily, OfEachStandardVariable) {
  using F = hc::UskEquationFamily;
  hc::AcPhiIndex x;
  x.IPF = 1;
  x.IUGX = 2;
  x.IUGY = 3;
  x.IUGZ = 4;
  x.ITG = 5;
  x.ITS = 6;
  x.IKTUR = 7;
  const std::vector<std::pair<i32, F>> cases = {
      {1, F::Pressure},    {2, F::Momentum},    {3, F::Momentum}, {4, F::Momentum},
      {5, F::Temperature}, {6, F::Temperature}, {7, F::Scalar},   {8, F::Scalar}};
  for (const auto& [iphi, family] : cases)
    EXPECT_EQ(hc::uskEquationFamily(x, iphi), family) << "iphi " << iphi;
  const hc::AcPhiIndex none;
  for (const i32 iphi : {1, 2, 5}) EXPECT_EQ(hc::uskEquationFamily(none, iphi), F::Scalar);
}
