// The periodic drive of a fully developed flow on the test block: the plane's mass rate, the
// unit-gradient rescaling (Default), the gradient updates of Newton and DBS, their cadence and
// the NaN stop, and the flow rate the run loops report.
#include "core/equation/stkDev.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/base/acError.h"
#include "core/case/acVariant.h"
#include "core/testing/stkasmbox.h"
#include "core/testing/stkiterbox.h"

namespace {

using namespace hc;
using i32 = std::int32_t;
using stkitertest::fillHeld;

// One Z layer of 3 x 2 calculated CVs of 0.5 x 0.25 (areal 0.125), structure at (3, 2); UGZ
// the only variable (a cell value of the plane), density 2, porosity 0.5.
struct DevBox : asmtest::AsmBox {
  explicit DevBox(std::int32_t TypeMesh = 1) : AsmBox(spec(TypeMesh), {"UGZ"}) {
    c.cas.PhiIdx.IUGZ = 1;
    TPhiInfo& p = var(1);
    p.Phase = 4;
    p.Ppoint = 3;
    p.MinValue = -1e30;
    p.MaxValue = 1e30;
    p.Eps = 1e-3f;
    arm(1);
    std::ranges::fill(c.marr.s.RhoG.span(), 2.0f);
    std::ranges::fill(c.marr.s.Porous.span(), 0.5f);
    c.cas.Src.DEV_MODE = 1;
    target(1.0f);
    sweep = 100;
  }
  static MgStructSpec spec(std::int32_t TypeMesh) {
    MgStructSpec sp;
    sp.calc = {3, 2, 1};
    sp.TypeMesh = TypeMesh;
    sp.width = {0.5f, TypeMesh == 1 ? 0.25f : 0.5f, 2.0f};
    sp.solid = {{3, 2, 1}, {3, 2, 1}};
    return sp;
  }
  void target(float T) { acInitVariant(c.cas.MassRateZ, T); }
  // A real special datum of the case.
  void special(const char* name, float v) {
    c.cas.SpeDat.r.names.emplace_back(name);
    c.cas.SpeDat.r.values.push_back(v);
  }
  bool flow(i32 ix, i32 iy) const { return (c.stk.mapcv(ix, iy, 1) & kMapFlow) != 0; }
  double& u(i32 ix, i32 iy) { return phi(1, ix, iy); }
  // UGZ at every held CV from f(ix, iy, iz).
  template <class F>
  void ugz(F f) {
    StkArray3<double> a = c.views.F8.column(1);
    fillHeld(a, c.stk, f);
  }
  // The rate of f over the calculated flow CVs, in double.
  template <class F>
  double rateOf(F f) {
    double m = 0;
    for (i32 iy = 2; iy <= 3; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix)
        if (flow(ix, iy)) m += 2.0 * f(ix, iy) * 0.5 * std::abs(double{c.stk.areal(ix, iy, 1)});
    return m;
  }
  // A uniform UGZ whose rate through the plane is M; no correction.
  void setRate(float M) {
    const double k = rateOf([](i32, i32) { return 1.0; });
    ugz([&](i32, i32, i32) { return M / k; });
    std::ranges::fill(c.les.FCOR.span(), 0.0);
  }
  std::int32_t& sweep = c.loop.iSweep;
};

TEST(StkCalcMassRateZ, SumsTheFlowCVsOfThePlane) {
  DevBox b;
  b.ugz([](i32 ix, i32 iy, i32) { return ix + 10.0 * iy; });
  float m = -1;
  stkCalcMassRateZ(b.c, m);
  // Five flow CVs (the structure CV (3, 2) and the boundary CVs are not summed), 2·u·0.5·0.125
  // each.
  const double want = 0.125 * ((22 + 24) + (32 + 33 + 34));
  EXPECT_FLOAT_EQ(m, static_cast<float>(want));
  EXPECT_DOUBLE_EQ(b.rateOf([&](i32 ix, i32 iy) { return b.u(ix, iy); }), want);
  // The run loops' call stores it as the reported flow rate, with the friction factor.
  b.c.stkDev.DevKsi = 3.5f;
  stkPeriodicDrive(b.c, 0);
  EXPECT_FLOAT_EQ(b.c.loop.DEV_FLOWRATE, m);
  EXPECT_EQ(b.c.loop.KSI, 3.5f);
}

// Mode 1 of the rescaling: the field and the equation become those of the unit gradient, and
// the unit drive Porous·volume is added in every flow CV of the working box.
TEST(StkCalcDevVel, DefaultModelTurnsTheEquationToTheUnitGradient) {
  DevBox b;
  b.c.cas.Src.ModelMassRateID = 1;
  b.c.cas.Src.DevDPDZCur = 4.0f;
  b.ugz([](i32 ix, i32 iy, i32) { return ix + 10.0 * iy; });
  fillHeld(b.c.les.Rp, b.c.stk, [](i32, i32, i32) { return 8.0; });
  b.c.res.CurRefTotRes = 12.0;
  stkCalcDevVel(b.c, 1);
  const double vol = 0.5 * 0.25 * 2.0;
  for (i32 iy = 2; iy <= 3; ++iy)
    for (i32 ix = 2; ix <= 4; ++ix) {
      EXPECT_DOUBLE_EQ(b.u(ix, iy), (ix + 10.0 * iy) / 4.0) << ix << "," << iy;
      EXPECT_DOUBLE_EQ(b.c.les.Rp(ix, iy, 1), b.flow(ix, iy) ? 2.0 + 0.5 * vol : 8.0);
    }
  EXPECT_DOUBLE_EQ(b.c.res.CurRefTotRes, 3.0 + 5 * 0.5 * vol);
  // A boundary CV lies outside the working box.
  EXPECT_DOUBLE_EQ(b.u(1, 2), 1 + 20.0);
}

// Mode 2 of the rescaling: the gradient becomes s + r(T/m − s) with m the rate of the
// corrected unit field, the stored field is (UGZ + FCOR)·gradient (so its rate is T when r is
// 1), limited to the variable's range, and the friction factor is |dp/dz|/(ρU²/2)·D.
TEST(StkCalcDevVel, DefaultModelRescalesToTheTargetRate) {
  struct Row {
    const char* name;
    std::int32_t TypeMesh;
    float relax;
  };
  for (const Row& r :
       {Row{"Cartesian", 1, 1.0f}, Row{"cylindrical", 2, 1.0f}, Row{"relaxed", 1, 0.5f}}) {
    DevBox b(r.TypeMesh);
    b.c.cas.Src.ModelMassRateID = 5;  // TimeStep rescales as Default does
    b.c.cas.Src.DevDPDZCur = 3.0f;
    if (r.relax != 1.0f) b.special("Relax.DPDZ", r.relax);
    b.target(0.75f);
    b.ugz([](i32 ix, i32 iy, i32) { return 0.1 * ix + iy; });
    fillHeld(b.c.les.FCOR, b.c.stk, [](i32 ix, i32, i32) { return 0.01 * ix; });
    const double m = b.rateOf([&](i32 ix, i32 iy) { return b.u(ix, iy) + 0.01 * ix; });
    const double v = 0.75 / m;
    const double want = 3.0 + r.relax * (v - 3.0);
    stkCalcDevVel(b.c, 2);
    const float D = b.c.cas.Src.DevDPDZCur;
    EXPECT_NEAR(D, want, 1e-6 * want) << r.name;
    const double rate = b.rateOf([&](i32 ix, i32 iy) { return b.u(ix, iy); });
    if (r.relax == 1.0f) {
      EXPECT_NEAR(rate, 0.75, 1e-6) << r.name;
    }
    EXPECT_NEAR(b.u(2, 2), (0.2 + 2 + 0.02) * D, 1e-12) << r.name;
    EXPECT_EQ(b.c.stkDev.DevRateDev, 0.0f);
    // Friction factor: U = rate/(area·porosity)/ρ over the five flow CVs.
    double area = 0;
    for (i32 iy = 2; iy <= 3; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix)
        if (b.flow(ix, iy)) area += 0.5 * std::abs(double{b.c.stk.areal(ix, iy, 1)});
    const double U = rate / area / 2.0;
    const double L = (r.TypeMesh == 2 ? 2.0 : 4.0) * b.c.stk.g.x(b.c.stk.g.NX);
    EXPECT_NEAR(b.c.stkDev.DevKsi, D / (0.5 * 2.0 * U * U) * L, 1e-5 * b.c.stkDev.DevKsi) << r.name;
  }
}

TEST(StkCalcDevVel, DefaultModelLimitsTheRescaledField) {
  DevBox b;
  b.c.cas.Src.ModelMassRateID = 1;
  b.var(1).MaxValue = 0.5;
  b.var(1).MinValue = 0.25;
  b.setRate(0.5f);  // the target is 1: the gradient doubles
  b.c.les.FCOR(2, 2, 1) = -0.9;
  stkCalcDevVel(b.c, 2);
  EXPECT_EQ(b.u(3, 2), 0.5);
  EXPECT_EQ(b.u(2, 2), 0.25);
  EXPECT_EQ(b.c.res.CurMaxPHI, 0.5);
  EXPECT_EQ(b.c.res.CurMinPHI, 0.25);
}

// With no flow CV in the plane the friction factor is 0 (not a division by 0), and the unit
// field without rate leaves the gradient as it is (T/1e-40 would overflow to infinity).
TEST(StkCalcDevVel, DefaultModelWithoutFlowKeepsTheGradient) {
  DevBox b;
  b.c.cas.Src.ModelMassRateID = 1;
  b.c.cas.Src.DevDPDZCur = 3.0f;
  b.setRate(0.5f);
  b.c.les.SolveF = {5, 5, 1};  // a working box with no CV
  b.c.les.SolveL = {4, 4, 1};
  stkCalcDevVel(b.c, 2);
  EXPECT_EQ(b.c.stkDev.DevKsi, 0.0f);
  EXPECT_EQ(b.c.cas.Src.DevDPDZCur, 3.0f);
  EXPECT_TRUE(std::isfinite(b.u(2, 2)));
}

// Newton and DBS add Porous·gradient·volume to every flow CV of the working box.
TEST(StkCalcDevVel, UpdateModelsAddTheGradientInForce) {
  for (const i32 model : {2, 3}) {
    DevBox b;
    b.c.cas.Src.ModelMassRateID = model;
    b.c.cas.Src.DevDPDZCur = 6.0f;
    fillHeld(b.c.les.Rp, b.c.stk, [](i32, i32, i32) { return 1.0; });
    b.c.res.CurRefTotRes = 0;
    stkCalcDevVel(b.c, 1);
    const double term = 0.5 * 6.0 * (0.5 * 0.25 * 2.0);
    for (i32 iy = 2; iy <= 3; ++iy)
      for (i32 ix = 2; ix <= 4; ++ix)
        EXPECT_DOUBLE_EQ(b.c.les.Rp(ix, iy, 1), b.flow(ix, iy) ? 1.0 + term : 1.0) << model;
    EXPECT_DOUBLE_EQ(b.c.res.CurRefTotRes, 5 * term);
  }
}

// The Newton model's updates, in sequence on one block: the rate M measured, the gradient
// before and after.
TEST(StkCalcDevVel, NewtonModelUpdates) {
  DevBox b;
  StkDevState& d = b.c.stkDev;
  float& D = b.c.cas.Src.DevDPDZCur;
  b.c.cas.Src.ModelMassRateID = 2;
  b.target(1.0f);
  D = 2.0f;
  // First update with M > T: 0.9 of the gradient, slope M/(old gradient).
  b.setRate(1.5f);
  stkCalcDevVel(b.c, 2);
  EXPECT_FLOAT_EQ(D, 1.8f);
  EXPECT_FLOAT_EQ(d.DevDPDZSlope, 0.75f);
  EXPECT_FLOAT_EQ(d.DevDPDZPrev, 2.0f);
  EXPECT_FLOAT_EQ(d.DevMassRate, 1.5f);
  EXPECT_FLOAT_EQ(d.DevRateDev, 0.5f);
  EXPECT_EQ(d.DevDPDZUsed, 2.0f);
  // A positive measured slope: (1.2 − 1.5)/(1.8 − 2) = 1.5, the step (T − M)/k.
  b.setRate(1.2f);
  stkCalcDevVel(b.c, 2);
  EXPECT_NEAR(d.DevDPDZSlope, 1.5f, 1e-5);
  EXPECT_NEAR(D, 1.8f + (1.0f - 1.2f) / 1.5f, 1e-5);
  // A measured slope that is not positive reuses the stored one.
  const float before = D;
  b.setRate(1.3f);
  stkCalcDevVel(b.c, 2);
  EXPECT_NEAR(d.DevDPDZSlope, 1.5f, 1e-5);
  EXPECT_NEAR(D, before + (1.0f - 1.3f) / 1.5f, 1e-5);
  // Converged (|T − M| < |T|·Eps): the slope is forgotten, the gradient stays.
  const float conv = D;
  b.setRate(1.0005f);
  stkCalcDevVel(b.c, 2);
  EXPECT_EQ(d.DevDPDZSlope, 0.0f);
  EXPECT_EQ(D, conv);
  // Then a measured slope that is not positive and none stored: the gradient is kept.
  b.setRate(1.4f);
  stkCalcDevVel(b.c, 2);
  EXPECT_EQ(D, conv);
  EXPECT_EQ(d.DevDPDZSlope, 0.0f);
  EXPECT_EQ(d.DevKsi, 0.0f);
}

// A gradient that has not moved since the last update gives no slope: it is kept.
TEST(StkCalcDevVel, NewtonModelKeepsAGradientThatHasNotMoved) {
  DevBox b;
  StkDevState& d = b.c.stkDev;
  float& D = b.c.cas.Src.DevDPDZCur;
  b.c.cas.Src.ModelMassRateID = 2;
  D = 2.0f;
  d.DevDPDZPrev = 2.0f;
  d.DevMassRatePrev = 1.1f;
  d.DevDPDZSlope = 4.0f;
  b.setRate(1.5f);
  stkCalcDevVel(b.c, 2);
  EXPECT_EQ(D, 2.0f);
  EXPECT_TRUE(std::isfinite(D));
}

TEST(StkCalcDevVel, DBSModelScalesByTheRateRatio) {
  struct Row {
    const char* name;
    std::int32_t TurbModel;
    float T, M, lo, hi, want;
  };
  const Row rows[] = {
      {"laminar, T = 2M", 0, 2.0f, 1.0f, -1e10f, 1e10f, 6.0f},
      {"turbulent, T = 2M", 1, 2.0f, 1.0f, -1e10f, 1e10f, 12.0f},
      {"above Max.DPDZ", 1, 2.0f, 1.0f, -1e10f, 10.0f, 10.0f},
      {"below Min.DPDZ", 0, 1.0f, 2.0f, 2.0f, 1e10f, 2.0f},
      {"NaN", 0, 0.0f, 0.0f, -4.0f, 1e10f, -4.0f},
  };
  for (const Row& r : rows) {
    DevBox b;
    b.c.cas.Src.ModelMassRateID = 3;
    b.c.turb.TurbModel = r.TurbModel;
    b.c.cas.Src.DevDPDZCur = 3.0f;
    if (r.lo != -1e10f) b.special("Min.DPDZ", r.lo);
    if (r.hi != 1e10f) b.special("Max.DPDZ", r.hi);
    b.target(r.T);
    b.setRate(r.M);
    stkCalcDevVel(b.c, 2);
    EXPECT_FLOAT_EQ(b.c.cas.Src.DevDPDZCur, r.want) << r.name;
    EXPECT_EQ(b.c.stkDev.DevDPDZPrev, 3.0f) << r.name;
    EXPECT_EQ(b.c.stkDev.DevKsi, 0.0f) << r.name;
  }
}

// With StepDPDZ 100 the gradient moves in sweeps 100 and 200 only; the other sweeps add the
// correction.
TEST(StkCalcDevVel, UpdatesComeEveryStepDPDZSweeps) {
  DevBox b;
  b.c.cas.Src.ModelMassRateID = 3;
  b.c.cas.Src.StepDPDZ = 100;
  b.c.cas.Src.DevDPDZCur = 1.0f;
  b.target(2.0f);
  std::vector<float> seen;
  for (const i32 sweep : {1, 99, 100, 150, 200, 201}) {
    b.sweep = sweep;
    b.setRate(1.0f);
    // A correction in the structure CV, which the rate does not see.
    b.c.les.FCOR(3, 2, 1) = 0.25;
    const double u0 = b.u(3, 2);
    stkCalcDevVel(b.c, 2);
    EXPECT_DOUBLE_EQ(b.u(3, 2), u0 + 0.25) << sweep;
    seen.push_back(b.c.cas.Src.DevDPDZCur);
  }
  EXPECT_EQ(seen, (std::vector<float>{1, 1, 2, 2, 4, 4}));
}

TEST(StkCalcDevVel, NaNCorrectionStops) {
  DevBox b;
  b.c.cas.Src.ModelMassRateID = 2;
  b.sweep = 7;
  b.setRate(1.0f);
  b.c.les.FCOR(3, 3, 1) = std::numeric_limits<double>::quiet_NaN();
  const hctest::Ended e = hctest::run([&] { stkCalcDevVel(b.c, 2); });
  EXPECT_EQ(e.code % 256, 9);
  EXPECT_EQ(b.c.err.ErrorText[1], " Correction NAN detected!");
  EXPECT_EQ(b.c.err.ErrorText[2], " PHI=UGZ");
  EXPECT_EQ(b.c.err.ErrorText[3], "iSWEEP= 7");
}

// The solve sequence reaches the drive through its named call.
TEST(StkCalcDevVel, BoundAsTheSolveSequenceCall) {
  DevBox b;
  b.c.cas.Src.ModelMassRateID = 3;
  b.c.cas.Src.DevDPDZCur = 1.0f;
  b.target(2.0f);
  b.setRate(1.0f);
  stkCalcDevVel(b.c, 2);
  EXPECT_FLOAT_EQ(b.c.cas.Src.DevDPDZCur, 2.0f);
}

}  // namespace
