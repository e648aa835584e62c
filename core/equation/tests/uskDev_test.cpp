// The periodic drives of the unstructured grid on a line of cells whose inner faces stand for
// the cyclic section: the gradient updates of the mass-rate models, the NaN stop, the TimeStep
// model with the wall forces of a hook, and the periodic temperature.
#include "core/equation/uskDev.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "core/case/acModels.h"
#include "core/case/acVariant.h"
#include "core/equation/uskDevTEM.h"
#include "core/equation/uskFlowAccess.h"
#include "core/testing/uskeqbox.h"

namespace {

using hc::i32;

// n unit cells along X with UGZ (1) and TG (2), ρ 2, the inner faces the section
// "CYCLE_BS_Z" of area 5, the target rate M0.
struct Drive : uskeq::Box {
  explicit Drive(float M0, const hc::MgUnstructSpec& sp = uskeq::line(3))
      : uskeq::Box(sp, {"UGZ", "TG"}) {
    flow(2.0f, 1.0f);
    hc::AcCase& s = c.cas;
    s.PhiIdx.IUGZ = 1;
    s.PhiIdx.ITG = 2;
    for (i32 i = 1; i <= 2; ++i) phi(i).Phase = 4;
    phi(1).Eps = 1e-3f;
    s.Src.DEV_MODE = 1;
    s.Src.DevDPDZCur = 4.0f;
    hc::acInitVariant(s.MassRateZ, M0);
    hc::TPatch& p = uskeq::onePatch(s, "CYCLE_BS_Z", 2);
    p.AreaMesh = 5.0f;
    for (i32 f = 1; f <= grid().IFXYZ_L; ++f) p.fcLIst.push_back(f);
    p.NoFaces = static_cast<i32>(p.fcLIst.size());
    make(1);
  }
  void rate(double perFace) {
    for (i32 f = 1; f <= grid().IFXYZ_L; ++f) Mflow(f, 1) = perFace;
  }
  void real(std::string_view name, float v) {
    c.cas.SpeDat.r.names.emplace_back(name);
    c.cas.SpeDat.r.values.push_back(v);
  }
  float G() const { return c.cas.Src.DevDPDZCur; }
  // mode 3 of the model at sweep `sweep`.
  void update(i32 model, i32 sweep) {
    c.cas.Src.ModelMassRateID = model;
    c.loop.iSweep = sweep;
    hc::uskCalcDevVel(c, 3);
  }
};

// Default, Relax 1: after one correction the gradient is M0/G, G the rate of the unit-gradient
// field (with its correction) through the section, and UGZ the scaled field.
TEST(UskDev, DefaultModelScalesToTheTarget) {
  Drive t(12.0f);
  const std::array<double, 3> u{1.0, 2.0, 4.0}, d{0.5, -0.5, 1.0};
  for (i32 k = 1; k <= 3; ++k) {
    t.c.fields.usF8(k, 1) = u[static_cast<std::size_t>(k - 1)];
    t.FCOR(k, 1) = d[static_cast<std::size_t>(k - 1)];
  }
  t.rate(1.0);
  t.c.cas.Src.ModelMassRateID = 1;
  hc::uskCalcDevVel(t.c, 2);
  // Faces 1-2 and 2-3: 0.5·((1.5 + 1.5) + (1.5 + 5))·ρ 2·area 1.
  const double G = 0.5 * (1.5 + 1.5) * 2 + 0.5 * (1.5 + 5.0) * 2;
  EXPECT_FLOAT_EQ(t.G(), static_cast<float>(12.0 / G));
  for (i32 k = 1; k <= 3; ++k)
    EXPECT_NEAR(t.c.fields.usF8(k, 1),
                t.G() * (u[static_cast<std::size_t>(k - 1)] + d[static_cast<std::size_t>(k - 1)]),
                1e-12);
  // KSI = |G|/(ρ·Ub²/2)·D: Ub = M/(A·ρ) = 2/(5·2), D the larger extent, X 3.
  const float Ub = 2.0f / (5.0f * 2.0f) + 1e-20f;
  EXPECT_FLOAT_EQ(t.c.stkDev.DevKsi, std::abs(t.G()) / (2.0f * 0.5f * Ub * Ub) * 3.0f);
  hc::uskPeriodicDrive(t.c, 0);
  EXPECT_FLOAT_EQ(t.c.loop.DEV_FLOWRATE, 2.0f);
  EXPECT_EQ(t.c.loop.KSI, t.c.stkDev.DevKsi);
  // No rate of the unit field: the gradient stays.
  for (i32 k = 1; k <= 3; ++k) t.c.fields.usF8(k, 1) = t.FCOR(k, 1) = 0;
  const float before = t.G();
  hc::uskCalcDevVel(t.c, 2);
  EXPECT_EQ(t.G(), before);
}

TEST(UskDev, NewtonStartsBySteps10PercentThenBySecant) {
  Drive t(10.0f);
  t.rate(2.0);  // M = 4 below M0: the gradient rises by 10 %
  t.update(2, 100);
  EXPECT_FLOAT_EQ(t.G(), 4.4f);
  // Off the cadence nothing changes.
  t.rate(3.0);
  t.update(2, 150);
  EXPECT_FLOAT_EQ(t.G(), 4.4f);
  // M = 6 at 4.4: slope (6 − 4)/0.4 = 5, G = 4.4 + 4/5.
  t.update(2, 200);
  EXPECT_FLOAT_EQ(t.G(), 4.4f + 4.0f / 5.0f);
  // Within Eps of the target: the slope is forgotten, the gradient stays.
  t.rate(5.0 - 1e-4);
  const float at = t.G();
  t.update(2, 300);
  EXPECT_EQ(t.G(), at);
  EXPECT_EQ(t.c.stkDev.DevDPDZSlope, 0.0f);
  // Then a falling rate (a negative slope) with the stored slope 0 keeps it as well.
  t.rate(1.0);
  t.update(2, 400);
  EXPECT_EQ(t.G(), at);
}

TEST(UskDev, NewtonWithoutAUsableSlopeKeepsTheGradient) {
  Drive t(10.0f);
  t.rate(0.0);  // the first step stores the slope M/G = 0
  t.update(2, 100);
  EXPECT_FLOAT_EQ(t.G(), 4.4f);
  t.update(2, 200);  // no positive slope measured (M stays 0) nor stored
  EXPECT_FLOAT_EQ(t.G(), 4.4f);
  // A gradient unchanged since the last update gives no slope either.
  Drive u(10.0f);
  u.rate(2.0);
  u.update(2, 100);
  u.c.cas.Src.DevDPDZCur = u.c.stkDev.DevDPDZPrev;
  u.rate(3.0);
  u.update(2, 200);
  EXPECT_FLOAT_EQ(u.G(), 4.0f);
}

TEST(UskDev, DBSAndSimpleUpdates) {
  struct Case {
    const char* name;
    i32 model;
    float M0;
    const char* datum;  // a special datum and its value
    float value;
    double perFace;  // the flux of each of the two faces
    float want;
  };
  for (const Case& k : {
           Case{"DBS at the target keeps the gradient, relaxed", 3, 4, "Relax.DPDZ", 0.5f, 2, 4},
           Case{"DBS: an undefined ratio takes Max.DPDZ", 3, 0, "Max.DPDZ", 50, 0, 50},
           // S = Σ 0.5·(L_P + L_N)·ρ·A over the two faces, L = Por·V/4: 1.
           Case{"Simple: (M0 − M)/S over the diagonals of UGZ", 4, 10, "Min.DPDZ", 0, 1,
                4 + (10 - 2) / 1.0f},
       }) {
    SCOPED_TRACE(k.name);
    Drive t(k.M0);
    t.real(k.datum, k.value);
    for (i32 c = 1; c <= 3; ++c) t.APUXYZ(c, 1) = 4.0;
    t.rate(k.perFace);
    t.update(k.model, 100);
    EXPECT_FLOAT_EQ(t.G(), k.want);
    EXPECT_EQ(t.c.stkDev.DevKsi, 0.0f);
    if (k.model != 3 || k.M0 == 0) continue;
    t.rate(1.0);  // M = 2: (1 − r)·G + r·G·(M0/M)
    t.update(3, 200);
    EXPECT_FLOAT_EQ(t.G(), 6.0f);
  }
}

TEST(UskDev, NaNCorrectionStops) {
  Drive t(1.0f);
  t.c.cas.Src.ModelMassRateID = 2;
  t.c.loop.iSweep = 7;
  t.FCOR(2, 1) = std::numeric_limits<double>::quiet_NaN();
  const hctest::Ended e = hctest::run([&] { hc::uskCalcDevVel(t.c, 2); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(t.c.err.ErrorText[1], " Correction NAN detected!");
  EXPECT_EQ(t.c.err.ErrorText[2], " PHI=UGZ");
  EXPECT_EQ(t.c.err.ErrorText[3], "iSWEEP= 7");
}

// The TimeStep drive's gradient from the wall forces: two wall patches beside the section with
// z forces Fp = 6 and 9 and Fτ = 0.5 each.
TEST(UskDev, TimeStepBalancesTheWallForces) {
  Drive t(10.0f);
  hc::AcCase& s = t.c.cas;
  s.Src.ModelMassRateID = 5;
  t.c.tgrid.dTime = 0.5;
  t.c.loop.NoStep = 2;
  t.c.loop.iTime = 2;
  t.rate(1.0);  // M = 2 through the area 5
  const hctest::Ended e = hctest::run([&] { hc::uskCalcDevVel(t.c, 4); });
  ASSERT_EQ(e.console.size(), 1u);
  EXPECT_EQ(e.console[0].rfind("~GCONST: DPDZ=", 0), 0u) << e.console[0];
  t.c.loop.iSweep = 1;
  const double V = t.grid().glVolFlow;
  hc::uskDevTimeStepGradient(s.Src, t.c.stkDev, V, t.c.tgrid.dTime, 1.0f, 6.0 + 9.0, 0.5 + 0.5);
  const float want = static_cast<float>((6.0 + 9.0 + 1.0) / V + (10.0 / 5 - 2.0 / 5) * 1.0 / 0.5);
  EXPECT_FLOAT_EQ(t.G(), want);
  EXPECT_FLOAT_EQ(s.Src.DEV_DPDZ, want);
}

TEST(UskDev, TimeStepNeedsTheSectionAndTheWallForces) {
  Drive t(1.0f);
  t.c.cas.Src.ModelMassRateID = 5;
  hctest::Ended e = hctest::run([&] { hc::uskCheckDevDrive(t.c); });
  EXPECT_EQ(t.c.err.ErrorText[1], "C420");
  Drive n(1.0f);
  n.c.cas.Src.ModelMassRateID = 5;
  n.c.cas.Patches(1).Name = "Other";
  e = hctest::run([&] { hc::uskCheckDevDrive(n.c); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(n.c.err.ErrorText[1], "C49");
  EXPECT_EQ(n.c.err.ErrorText[2], "CYCLE_BS_Z");
  EXPECT_EQ(n.c.err.ErrorText[3], "subroutine uskDevVelTimeStep");
}

// ---- the periodic temperature ---------------------------------------------------------------

TEST(UskDevTEM, ConstantWallTemperatureIsRefused) {
  Drive t(1.0f);
  t.c.cas.Src.DEV_TG_MODE = 1;
  const hctest::Ended e = hctest::run([&] { hc::uskCalcDevTEM(t.c, 1); });
  EXPECT_EQ(e.code, hc::kErrorStopCode);
  EXPECT_EQ(t.c.err.ErrorText[1], "C144");
  EXPECT_EQ(t.c.err.ErrorText[2], "DEV_TG_MODE=devTG_CONST");
  EXPECT_EQ(t.c.err.ErrorText[3], "UNCartes Grid");
}

// A wall flux q = 5 on the three faces of the low Y side of cells between z = 2 and 3: the mean
// wall flux, and the gradient over the period of length 1 (not the last Z coordinate, 3).
TEST(UskDevTEM, WallHeatAndStreamwiseGradient) {
  hc::MgUnstructSpec sp = uskeq::line(3);
  sp.origin = {0, 0, 2};
  Drive t(1.0f, sp);
  hc::AcCase& s = t.c.cas;
  s.Src.DEV_TG_MODE = 2;
  s.Patches.e.resize(2);
  hc::TPatch& w = s.Patches(2);
  w.Name = "Wall";
  w.Type = 4;
  w.IsWall = true;
  w.active = 1;
  const hc::UskGrid& g = t.grid();
  for (i32 b = 1; b <= g.IFBS_L; ++b)
    if ((g.facebs(b).flags & 0x02) != 0) w.fcLIst.push_back(b);
  w.NoFaces = static_cast<i32>(w.fcLIst.size());
  ASSERT_EQ(w.NoFaces, 3);
  s.Main.NoBound = 1;
  s.VBound.e.assign(3, {});
  s.VBound.allocated = true;
  s.VBound(1).IPATCH = 2;
  s.VBound(1).IPHI = 2;
  hc::acInitVariant(s.VBound(1).Coef, -2e30f);
  hc::acInitVariant(s.VBound(1).Value, 5.0f);
  for (i32 b = 1; b <= g.IFBS_L; ++b) t.c.fields.usFBV(b, 2) = 40.0;
  for (i32 k = g.IpCVF; k <= g.IpCVL; ++k) t.c.marr.u.CpG(k, 1) = 2.0f;
  t.rate(3.0);  // M = 6
  hc::uskCalcDevTEM(t.c, 2);
  EXPECT_FLOAT_EQ(s.Src.DEV_QWALL, 5.0f);
  EXPECT_FLOAT_EQ(s.Src.DEV_DTDZ, 15.0f / 6.0f / 2.0f / 1.0f);
  EXPECT_FLOAT_EQ(s.Src.DEV_TWALL, 40.0f);
}

// The shift after the solve of TG: TNONE keeps the field, TBULK moves the bulk to 0.
TEST(UskDevTEM, ReferenceShift) {
  for (const i32 ref : {0, 1}) {
    SCOPED_TRACE(ref);
    Drive t(1.0f);
    hc::AcIntSources& src = t.c.cas.Src;
    src.DEV_TG_MODE = 2;
    src.WhatTZEROID = ref;
    for (i32 k = 1; k <= 3; ++k) t.c.fields.usF8(k, 2) = 10.0 * k;
    t.rate(1.0);  // the bulk on the two faces: (10 + 20)/2
    hc::uskCalcDevTEM(t.c, 3);
    const double shift = ref == 0 ? 0.0 : 15.0;
    EXPECT_FLOAT_EQ(src.DEV_TBULK, ref == 0 ? 15.0f : 0.0f);
    EXPECT_FLOAT_EQ(src.DEV_TVOL, static_cast<float>(20.0 - shift));
    for (i32 k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(t.c.fields.usF8(k, 2), 10.0 * k - shift);
  }
}

}  // namespace
