// The face mass fluxes of the unstructured grid by momentum interpolation on the minigrid box:
// the smoothing term vanishes for a linear pressure when V/a is the same in every cell, the
// plain flux without the pressure term, the poor-mesh face, the body force, the time-consistency
// face velocities, the correction after the pressure correction and the volume fluxes.
#include "core/equation/uskFluxVel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/uskWork.h"
#include "core/grid/uskIter.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;
using uskeq::Box;

constexpr float kRho = 2.0f;

// The box with PF, UGX, UGY, UGZ and VOF in the table; the pressure correction and the free
// surface in the case only when asked. Density kRho, porosity 1, the momentum diagonal
// aPerV·V(cell) (so V/a is 1/aPerV everywhere), a uniform velocity.
struct Flux {
  std::unique_ptr<Box> box;
  hc::HcContext& c;
  Flux(const hc::MgUnstructSpec& sp, bool pf, bool vof = false)
      : box(std::make_unique<Box>(
            sp, std::initializer_list<std::string_view>{"PF", "UGX", "UGY", "UGZ", "VOF"})),
        c(box->c) {
    hc::AcPhiIndex& x = c.cas.PhiIdx;
    x.IPF = pf ? 1 : 0;
    x.IUGX = 2;
    x.IUGY = 3;
    x.IUGZ = 4;
    x.IVOF = vof ? 5 : 0;
    box->flow(kRho, 1e-3f);
    // With the free surface the face density is that of its two phases, both kRho here.
    c.model.DensFLU = c.model.DensGAS = kRho;
    diagonal(5.0);
    velocity({0.3, -0.2, 0.1});
  }
  const hc::UskGrid& g() const { return c.ugrid.grid; }
  hc::UskWorkArrays& w() { return c.uskWork; }
  void diagonal(double aPerV) {
    for (i32 k = g().IpCVF; k <= g().IpCVL; ++k) box->APUXYZ(k, 1) = aPerV * g().cells(k).Volume;
  }
  void velocity(const std::array<double, 3>& u) {
    for (i32 k = g().IpCVF; k <= g().IpCVL; ++k)
      for (i32 j = 0; j < 3; ++j) c.fields.usF8(k, 2 + j) = u[static_cast<std::size_t>(j)];
  }
  // Variable i = a·x + b·y + c·z at every centre, its gradient (a, b, c).
  void linear(i32 i, const std::array<double, 3>& grad, double at0 = 0) {
    for (i32 k = g().IpCVF; k <= g().IpCVL; ++k) {
      const hc::UskVec3& x = g().cells(k).Centre;
      double v = at0;
      for (std::size_t j = 0; j < 3; ++j) {
        v += grad[j] * x[j];
        c.fields.clgrad(static_cast<i32>(j + 1), k, i) = grad[j];
      }
      c.fields.usF8(k, i) = v;
    }
  }
  // The work arrays again after the needs were changed.
  template <class F>
  void needs(F&& set) {
    hc::uskFreeWorkArrays(c.uskWork, c.ules);
    set(c.uskWork.need);
    hc::uskInitWorkArrays(c, c.uskr, c.uskWork, c.ules);
    diagonal(5.0);
  }
  template <class F>
  void faces(F&& f) {
    hc::uskForEachPhaseFace(c.ugrid, 'G', f);
  }
  // The outputs of one face.
  struct Out {
    double m = 0, v = 0;
    float arg = 0, varg = 0;
  };
  Out one(i32 face, i32 mode) {
    const hc::UskMassVelKit k = hc::uskMassVelKit(c);
    Out o;
    hc::usMassVelOneFace(k, face, o.m, o.v, o.arg, o.varg, mode);
    return o;
  }
  std::vector<double> mflow() {
    std::vector<double> v;
    faces([&](i32 f) { v.push_back(c.uskWork.fcMflow(f, 1)); });
    return v;
  }
};

hc::MgUnstructSpec cube(bool refine, bool jitter, bool periodicX) {
  hc::MgUnstructSpec sp;
  sp.coarse = {4, 4, 4};
  sp.refine = refine;
  sp.jitter = jitter;
  sp.periodicX = periodicX;
  return sp;
}

// The plain flux of a face with a uniform velocity u: kRho·Area·(u·n).
double plain(const hc::UskFaceXYZ& r, const std::array<double, 3>& u) {
  double un = 0;
  for (std::size_t j = 0; j < 3; ++j) un += u[j] * r.Normal[j];
  return double{kRho} * r.Area * un;
}

// A linear pressure with V/a the same in every cell: the interpolated and the compact pressure
// differences agree on every face, so the flux is the plain one and fcARG is ρ·A/|R|·V/a. On the
// uniform box, refined, with moved centres, and across X-periodic faces (there the pressure
// does not vary along X).
TEST(UskGMassFlux, LinearPressureGivesNoSmoothing) {
  struct Row {
    const char* name;
    hc::MgUnstructSpec sp;
    std::array<double, 3> grad;
  };
  const Row rows[] = {
      {"uniform", cube(false, false, false), {2.0, 3.0, -1.0}},
      {"refined", cube(true, false, false), {2.0, 3.0, -1.0}},
      {"jittered", cube(true, true, false), {-1.5, 0.5, 4.0}},
      {"periodic", cube(false, false, true), {0.0, 3.0, -1.0}},
  };
  const std::array<double, 3> u{0.3, -0.2, 0.1};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Flux t(row.sp, true);
    t.linear(1, row.grad, 7.0);
    hc::uskGMassFlux(t.c, 1);
    EXPECT_TRUE(t.c.uflux.IsMflowReady);
    i32 n = 0;
    t.faces([&](i32 f) {
      const hc::UskFaceXYZ& r = t.g().facexyz(f);
      hc::UskVec3 lin, s, d;
      hc::uskFaceVectors(hc::uskFaceKit(t.c), f, lin, s, d);
      const float R = std::abs(d[0] * r.Normal[0] + d[1] * r.Normal[1] + d[2] * r.Normal[2]);
      const float arg = kRho * r.Area / R * 0.2f;
      EXPECT_FLOAT_EQ(static_cast<float>(t.w().fcARG(f, 1)), arg) << f;
      // c0 is the difference of two terms of the size of fcARG·Δp.
      const double dp =
          std::abs(t.c.fields.usF8(t.g().posCell(f), 1) - t.c.fields.usF8(t.g().negCell(f), 1));
      EXPECT_NEAR(t.w().fcMflow(f, 1), plain(r, u), 1e-6 * (std::abs(plain(r, u)) + arg * dp)) << f;
      ++n;
    });
    EXPECT_GT(n, 0);
  }
}

// Without the pressure correction, or in mode 0, the flux is the plain interpolated one and
// both coefficients are 1e-10, whatever the pressure; the smoothing term of a curved pressure
// shows in mode 1 only.
TEST(UsMassVelOneFace, PlainFluxWithoutThePressureTerm) {
  struct Row {
    bool pf;
    i32 mode;
    bool plain;
  };
  const std::array<double, 3> u{0.3, -0.2, 0.1};
  for (const Row& row : {Row{false, 1, true}, Row{true, 0, true}, Row{true, 1, false}}) {
    SCOPED_TRACE(std::to_string(row.pf) + " " + std::to_string(row.mode));
    Flux t(cube(true, true, false), row.pf);
    // PF = x² (column 1 holds it also while PF is not the case's).
    for (i32 k = t.g().IpCVF; k <= t.g().IpCVL; ++k) {
      const double x = t.g().cells(k).Centre[0];
      t.c.fields.usF8(k, 1) = x * x;
      t.c.fields.clgrad(1, k, 1) = 2.0 * x;
    }
    bool smoothed = false;
    t.faces([&](i32 f) {
      const hc::UskFaceXYZ& r = t.g().facexyz(f);
      const Flux::Out o = t.one(f, row.mode);
      if (row.plain) {
        EXPECT_NEAR(o.m, plain(r, u), 1e-6 * std::abs(plain(r, u))) << f;
        EXPECT_NEAR(o.v, plain(r, u) / kRho, 1e-6 * std::abs(plain(r, u))) << f;
        EXPECT_EQ(o.arg, 1e-10f);
        EXPECT_EQ(o.varg, 1e-10f);
      } else {
        smoothed = smoothed || std::abs(o.m - plain(r, u)) > 1e-9;
        EXPECT_GT(o.arg, 1e-3f);
      }
    });
    EXPECT_EQ(smoothed, !row.plain);
  }
}

// Mode 0 forms fluxes only in a free-surface run; without the variable VOF the fluxes stay as
// they were. Mode 2 and other modes leave them too when clFCOR is 0.
TEST(UskGMassFlux, ModeZeroOnlyWithTheFreeSurface) {
  const std::array<double, 3> u{0.3, -0.2, 0.1};
  for (const bool vof : {false, true}) {
    Flux t(cube(false, false, false), true, vof);
    t.linear(1, {1.0, 1.0, 1.0});
    std::fill(t.w().fcMflow.begin(), t.w().fcMflow.end(), -9.0);
    std::fill(t.w().fcARG.begin(), t.w().fcARG.end(), 0.5);
    for (const i32 mode : {7, 2}) hc::uskGMassFlux(t.c, mode);
    hc::uskGMassFlux(t.c, 0);
    EXPECT_FALSE(t.c.uflux.IsMflowReady);
    t.faces([&](i32 f) {
      const hc::UskFaceXYZ& r = t.g().facexyz(f);
      EXPECT_NEAR(t.w().fcMflow(f, 1), vof ? plain(r, u) : -9.0, 1e-15) << f;
      EXPECT_EQ(t.w().fcARG(f, 1), vof ? double{1e-10f} : 0.5) << f;
    });
  }
}

// A poor-mesh face takes no gradient term of the face velocity and only the axis component of
// d in the pressure term: off-axis gradients change nothing there, while they change the flux
// of every other face of the jittered box. The axis component still counts.
TEST(UsMassVelOneFace, PoorMeshFaceKeepsOnlyTheAxisPartOfD) {
  Flux t(cube(false, true, false), true);
  // Cell-dependent diagonals make V/a differ across the faces.
  for (i32 k = t.g().IpCVF; k <= t.g().IpCVL; ++k) t.box->APUXYZ(k, 1) = 1.0 + 0.1 * k;
  std::vector<i32> xfaces;
  t.faces([&](i32 f) {
    if (hc::uskFaceAxis(t.g().facexyz(f).flags) == 1) xfaces.push_back(f);
  });
  ASSERT_GE(xfaces.size(), 2u);
  const i32 poor = xfaces[0], other = xfaces[1];
  t.c.ugrid.grid.facexyz(poor).CycFlags |= hc::kUskCycPoor;
  const auto flux = [&](const std::array<double, 3>& gp, const std::array<double, 3>& gu) {
    for (i32 k = t.g().IpCVF; k <= t.g().IpCVL; ++k)
      for (i32 j = 1; j <= 3; ++j) {
        t.c.fields.clgrad(j, k, 1) = gp[static_cast<std::size_t>(j - 1)];
        t.c.fields.clgrad(j, k, 2) = gu[static_cast<std::size_t>(j - 1)];
      }
    return std::array<double, 2>{t.one(poor, 1).m, t.one(other, 1).m};
  };
  for (i32 k = t.g().IpCVF; k <= t.g().IpCVL; ++k) t.c.fields.usF8(k, 1) = 1.0;
  const std::array<double, 2> none = flux({0, 0, 0}, {0, 0, 0});
  const std::array<double, 2> offAxis = flux({0, 2.0, -3.0}, {0, 1.5, 0.5});
  EXPECT_EQ(offAxis[0], none[0]);
  EXPECT_NE(offAxis[1], none[1]);
  const std::array<double, 2> axisOnly = flux({4.0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(flux({4.0, 2.0, -3.0}, {0, 1.5, 0.5})[0], axisOnly[0]);
  EXPECT_NE(axisOnly[0], none[0]);
}

// With the body-force treatment on and every force array 0, Denom is 1 and the fluxes and
// coefficients are those without it; a face coefficient fcForceMINUS_FACE m divides them by
// m·D + 1 (D = V/a = 0.2 here). The trace of the INFO cell lists the force lines in the debug
// file.
TEST(UskGMassFlux, BodyForceWithZeroArraysChangesNothing) {
  Flux t(cube(false, false, false), true);
  t.linear(1, {1.0, -2.0, 0.5});
  for (i32 k = t.g().IpCVF; k <= t.g().IpCVL; ++k) t.c.fields.usF8(k, 1) += 0.01 * k * k;
  hc::uskGMassFlux(t.c, 1);
  const std::vector<double> off = t.mflow();
  std::vector<double> argOff;
  t.faces([&](i32 f) { argOff.push_back(t.w().fcARG(f, 1)); });
  t.needs([](hc::UskWorkNeeds& n) { n.ModelRHIE_CHOW = true; });
  ASSERT_TRUE(t.w().fcForceMINUS_FACE.allocated());
  kvtest::TempDir d;
  hc::acOpenUnitChecked(t.c, hc::kLuDebug, d.root() + "case.deb");
  t.c.cas.SpeDat.i.names.push_back("INFO.CELLID");
  t.c.cas.SpeDat.i.values.push_back(22);
  hc::uskGMassFlux(t.c, 1);
  hc::acCloseAllUnits(t.c.units);
  EXPECT_EQ(t.mflow(), off);
  std::size_t i = 0;
  t.faces([&](i32 f) { EXPECT_EQ(t.w().fcARG(f, 1), argOff[i++]); });
  const std::vector<std::string> deb = hctest::readlines(d.root() + "case.deb");
  EXPECT_EQ(std::count(deb.begin(), deb.end(),
                       "*********** Call usMassVelOneFace *****************************"),
            6);
  EXPECT_EQ(std::count(deb.begin(), deb.end(), " [Force]Denom...............=   1.000000E+00"), 6);
  std::fill(t.w().fcForceMINUS_FACE.begin(), t.w().fcForceMINUS_FACE.end(), 3.0);
  hc::uskGMassFlux(t.c, 1);
  i = 0;
  t.faces([&](i32 f) {
    EXPECT_NEAR(t.w().fcMflow(f, 1), off[i] / 1.6, 1e-12 * (1 + std::abs(off[i]))) << f;
    EXPECT_FLOAT_EQ(static_cast<float>(t.w().fcARG(f, 1)), static_cast<float>(argOff[i] / 1.6));
    ++i;
  });
}

// The time-consistency face velocities on a line of four cells of size 1 (faces of area 1,
// Weight 0.5): 0 in the first two steps of the run (the three-level scheme keeps the face
// velocity of the flux in fcVelFOLD_2), then U_F0 − U_AVE_F0 for implicit Euler and the
// three-level combination with A 2, B 0.5. The flux of the next pass takes ρ·H·fcVelFTime·A
// with H = ρold·V/dt/a.
TEST(UskVolFlowTime, FirstStepsThenEulerAndThreeLevel) {
  for (const bool three : {false, true}) {
    SCOPED_TRACE(three);
    Flux t(uskeq::line(4, 1), true);
    t.c.cas.Main.isSteady = false;
    t.c.model.TemporalSheme = three ? hc::TimeScheme::TTS_3LEVEL : hc::TimeScheme::TTS_IMPLICIT;
    t.needs([&](hc::UskWorkNeeds& n) {
      n.isSteady = false;
      n.IsTimeRHIE_CHOW = true;
      n.ThreeLevel = three;
    });
    ASSERT_EQ(t.w().fcVelFOLD_2.allocated(), three);
    hc::AcUskModelArrays& m = t.c.marr.u;
    for (i32 k = 1; k <= 4; ++k) {
      t.c.fields.usF8OLD(k, 2) = k;        // Uold x
      t.c.fields.usF8OLD_2(k, 2) = 2 * k;  // Uold2 x
      m.RhoGold_2(k, 1) = 1.0f;
    }
    // Faces 1..3 between cells f and f + 1: m = 2·(f + 1), so U_F0 = f + 1 and U_AVE_F0 = f + 0.5.
    for (i32 f = 1; f <= 3; ++f) t.w().fcMflow(f, 1) = 2.0 * (f + 1);
    t.c.solver.A = 2.0f;
    t.c.solver.B = 0.5f;
    for (const i32 step : {1, 2, 3}) {
      t.c.loop.NoStep = step;
      if (step == 3 && three)
        for (i32 f = 1; f <= 3; ++f) t.w().fcVelFOLD_2(f, 1) = 0.25 * f;
      hc::uskVolFlowTime(t.c);
      for (i32 f = 1; f <= 3; ++f) {
        float want = 0.0f;
        if (step == 3) {
          // ρ0 = 2, ρ00 = 1: K = 4, T = 0.5, BTAU_0 = 8/7, BTAU_00 = 1/7; U_AVE_F00 = 2f + 1.
          want =
              three ? static_cast<float>(0.5 * 8.0 / 7.0 - (0.25 * f - (2.0 * f + 1)) / 7.0) : 0.5f;
        }
        EXPECT_FLOAT_EQ(t.w().fcVelFTime(f, 1), want) << step << " " << f;
        if (three) {
          EXPECT_EQ(t.w().fcVelFOLD_2(f, 1), f + 1.0) << step << " " << f;
        }
      }
    }
  }
  // The flux term: uniform pressure and velocity, a = 4·V, dt 0.5, ρold 2: H = 1, so the flux
  // grows by ρf·H·0.3·A = 0.6.
  Flux t(uskeq::line(4, 1), true);
  t.c.cas.Main.isSteady = false;
  t.needs([](hc::UskWorkNeeds& n) { n.IsTimeRHIE_CHOW = true; });
  t.diagonal(4.0);
  t.c.tgrid.dTime = 0.5;
  t.linear(1, {0, 0, 0}, 1.0);
  for (i32 f = 1; f <= 3; ++f) t.w().fcVelFTime(f, 1) = 0.3f;
  hc::uskGMassFlux(t.c, 1);
  for (i32 f = 1; f <= 3; ++f)
    EXPECT_NEAR(t.w().fcMflow(f, 1), plain(t.g().facexyz(f), {0.3, -0.2, 0.1}) + 0.6, 1e-6) << f;
}

// A closed face (a cell of porosity 0 beside it, so no open area) has no face velocity of its
// flux: its time-consistency velocity is the finite −U_AVE_F0, not the NaN of 0/0.
TEST(UskVolFlowTime, ClosedFaceHasNoFluxVelocity) {
  Flux t(uskeq::line(4, 1), true);
  t.c.cas.Main.isSteady = false;
  t.needs([](hc::UskWorkNeeds& n) { n.IsTimeRHIE_CHOW = true; });
  for (i32 k = 1; k <= 4; ++k) t.c.fields.usF8OLD(k, 2) = 1.0;
  t.c.marr.u.Porous(2, 1) = 0.0f;
  for (i32 f = 1; f <= 3; ++f) t.w().fcMflow(f, 1) = 2.0;
  t.c.loop.NoStep = 3;
  hc::uskVolFlowTime(t.c);
  EXPECT_EQ(t.w().fcVelFTime(1, 1), -1.0f);
  EXPECT_EQ(t.w().fcVelFTime(2, 1), -1.0f);
  EXPECT_FLOAT_EQ(t.w().fcVelFTime(3, 1), 0.0f);  // open: U_F0 = 2/(ρ·A) = 1 = U_AVE_F0
}

// The correction after the pressure correction with a hand-set p' = 1, 2, 4, 8 on the line:
// m + fcARG·(p'(N) − p'(P)); with the free surface also the volume fluxes by fcVolARG; with a
// compressible flow the upwind term of the compressibility column (m > 0 takes N's, m < 0 P's).
TEST(UskGMassFlux, CorrectionByThePressureCorrection) {
  struct Row {
    bool gala, compressible;
    double m;
    std::array<double, 3> want;
  };
  // Faces f = 1..3 join N = f and P = f + 1: p'(N) − p'(P) = −1, −2, −4; fcARG 0.5.
  const Row rows[] = {
      {false, false, 3.0, {2.5, 2.0, 1.0}},
      {true, false, 3.0, {2.5, 2.0, 1.0}},
      // c = 0.1·cell: m' = m + max(m', 0)·c(N)·p'(N) with m' = 2.5, 2, 1 and p'(N) = 1, 2, 4.
      {false, true, 3.0, {2.5 + 2.5 * 0.1 * 1, 2.0 + 2.0 * 0.2 * 2, 1.0 + 1.0 * 0.3 * 4}},
      // m = −3: m' = −3.5, −4, −5 take −|m'|·c(P)·p'(P) with p'(P) = 2, 4, 8.
      {false, true, -3.0, {-3.5 - 3.5 * 0.2 * 2, -4.0 - 4.0 * 0.3 * 4, -5.0 - 5.0 * 0.4 * 8}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.gala) + " " + std::to_string(row.compressible) + " " +
                 std::to_string(row.m));
    Flux t(uskeq::line(4, 1), true, row.gala);
    if (row.gala) t.needs([](hc::UskWorkNeeds& n) { n.IsVOFModel = true; });
    t.c.model.IsGALA = row.gala;
    t.c.cas.IsCompressible = row.compressible;
    for (i32 k = 1; k <= 4; ++k) {
      t.w().clFCOR(k, 1) = std::pow(2.0, k - 1);
      t.c.marr.u.clAUX(k, 1) = 0.1f * k;
    }
    for (i32 f = 1; f <= 3; ++f) {
      t.w().fcMflow(f, 1) = row.m;
      t.w().fcARG(f, 1) = 0.5;
      if (row.gala) {
        t.w().fcVolflow(f, 1) = 1.0;
        t.w().fcVolARG(f, 1) = 0.25;
      }
    }
    hc::uskGMassFlux(t.c, 2);
    for (i32 f = 1; f <= 3; ++f) {
      EXPECT_NEAR(t.w().fcMflow(f, 1), row.want[static_cast<std::size_t>(f - 1)], 1e-5) << f;
      if (row.gala) {
        EXPECT_EQ(t.w().fcVolflow(f, 1), 1.0 - 0.25 * std::pow(2.0, f - 1)) << f;
      }
    }
  }
}

// The volume fluxes of the volume balance: fcMflow over the face density (kRho).
TEST(UskCalcVolFlux, MassFluxOverFaceDensity) {
  Flux t(uskeq::line(4, 1), true, true);
  t.needs([](hc::UskWorkNeeds& n) { n.IsVOFModel = true; });
  for (i32 f = 1; f <= 3; ++f) t.w().fcMflow(f, 1) = 3.0 * f;
  hc::uskCalcVolFlux(t.c);
  for (i32 f = 1; f <= 3; ++f) EXPECT_DOUBLE_EQ(t.w().fcVolflow(f, 1), 1.5 * f);
}

}  // namespace
