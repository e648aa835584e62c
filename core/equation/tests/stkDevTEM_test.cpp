// The periodic temperature of a fully developed flow on the test block (one Z layer of 3 x 2
// calculated CVs between two wall patches along Y): the set-up check of the wall conditions,
// the wall temperature, heat flux and streamwise gradient before the solve of TG, the bulk and
// volume means and the reference shift after it; and the boundary-surface patch walker.
#include "core/equation/stkDevTEM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/base/acError.h"
#include "core/equation/acModel.h"
#include "core/equation/stkDevPatch.h"
#include "core/testing/stkdevbox.h"

namespace {

using namespace hc;
using bctest::BCBox;
using bctest::PatchSpec;
using devtest::kFlux;
using devtest::kValue;
using devtest::layer;
using devtest::TemBox;
using i32 = std::int32_t;

// ---- the set-up check -------------------------------------------------------------------------

TEST(StkCalcDevTEM, ConstantWallTemperatureCheck) {
  struct Row {
    const char* name;
    float coef1, value1, coef2, value2;
    const char* fault;  // nullptr: passes
  };
  const Row rows[] = {
      {"300 and 300.5", kValue, 300.0f, kValue, 300.5f, nullptr},
      {"300 and an adiabatic wall", kValue, 300.0f, kFlux, 0.0f, nullptr},
      {"300 and 301.5", kValue, 300.0f, kValue, 301.5f, "DEV_TG_MODE=devTG_CONST"},
      {"0 everywhere", kValue, 0.0f, kValue, 0.0f, "TWALL=0"},
      {"a wall heat flux", kValue, 300.0f, kFlux, 50.0f, "DEV_TG_MODE=devTG_CONST"},
      {"another code", 3.0f, 300.0f, kValue, 300.0f, "DEV_TG_MODE=devTG_CONST"},
  };
  for (const Row& r : rows) {
    TemBox b;
    b.c.cas.Src.DEV_TG_MODE = 1;
    b.conditions({{1, 2, r.coef1, r.value1}, {2, 2, r.coef2, r.value2}});
    const hctest::Ended e = hctest::run([&] { stkCalcDevTEM(b.c, 1); });
    if (r.fault == nullptr) {
      EXPECT_EQ(e.code, INT_MIN) << r.name;
      EXPECT_EQ(b.c.cas.Src.DEV_TWALL, 300.0f) << r.name;
      continue;
    }
    EXPECT_EQ(e.code % 256, 9) << r.name;
    EXPECT_EQ(b.c.err.ErrorText[1], "C144") << r.name;
    EXPECT_EQ(b.c.err.ErrorText[2], r.fault) << r.name;
    EXPECT_EQ(b.c.err.ErrorText[3], "") << r.name;  // the blank third part
  }
}

// The model check runs the set-up step on the structured grid.
TEST(StkCalcDevTEM, ModelCheckRunsTheSetUpStep) {
  TemBox b;
  b.c.cas.Src.DEV_TG_MODE = 1;
  b.conditions({{1, 2, kValue, 0.0f}});
  const hctest::Ended e = hctest::run([&] { acCheckModel(b.c); });
  EXPECT_EQ(e.code % 256, 9);
  EXPECT_EQ(b.c.err.ErrorText[2], "TWALL=0");
}

// The heat-flux mode with the structure temperature solved takes the wall temperature from the
// fluid-structure patches: the set-up goes through.
TEST(StkCalcDevTEM, HeatFluxWithStructureTemperatureStarts) {
  TemBox b(1, {"UGZ", "TG", "TS"});
  b.c.cas.PhiIdx.ITS = 3;
  b.c.cas.Src.DEV_TG_MODE = 2;
  const hctest::Ended e = hctest::run([&] { stkCalcDevTEM(b.c, 1); });
  EXPECT_EQ(e.code, INT_MIN);
}

// ---- before the solve --------------------------------------------------------------------------

// Fluxes 100 and 300 on the walls (three faces of area 1 each), boundary temperatures 10 and 20:
// the mean wall temperature 15, the mean flux 200 and the gradient Q/(m·cp·Δz) with Q = 1200
// and m = 6·2·1.5·0.5·0.125.
TEST(StkCalcDevTEM, WallValuesAndGradientBeforeTheSolve) {
  for (const i32 mode : {2, 1}) {
    TemBox b;
    AcIntSources& s = b.c.cas.Src;
    s.DEV_TG_MODE = mode;
    s.DEV_TWALL = -5.0f;
    b.conditions({{1, 2, kFlux, 100.0f}, {2, 2, kFlux, 300.0f}});
    b.temperature([](i32, i32 iy) { return iy == 1 ? 10.0 : iy == 4 ? 20.0 : 50.0; });
    stkCalcDevTEM(b.c, 2);
    // The fixed-temperature mode keeps the wall temperature of its set-up.
    EXPECT_FLOAT_EQ(s.DEV_TWALL, mode == 2 ? 15.0f : -5.0f) << mode;
    EXPECT_FLOAT_EQ(s.DEV_QWALL, 200.0f) << mode;
    const double m = 6 * 2.0 * 1.5 * 0.5 * 0.125;
    EXPECT_FLOAT_EQ(s.DEV_DTDZ, static_cast<float>(1200.0 / m / 1000.0 / 2.0)) << mode;
  }
}

// A wall without the wall flag adds no heat; a wall patch without a condition of TG neither
// enters the wall temperature.
TEST(StkCalcDevTEM, OnlyWallsWithConditionsCount) {
  TemBox b;
  b.c.cas.Patches(2).IsWall = false;
  AcIntSources& s = b.c.cas.Src;
  s.DEV_TG_MODE = 2;
  b.conditions({{2, 2, kFlux, 300.0f}});
  stkCalcDevTEM(b.c, 2);
  EXPECT_EQ(s.DEV_TWALL, 0.0f);
  EXPECT_EQ(s.DEV_QWALL, 0.0f);
  EXPECT_EQ(s.DEV_DTDZ, 0.0f);
}

// ---- after the solve ---------------------------------------------------------------------------

// TG = 10·iy + ix over the six flow CVs (equal volumes and rates): bulk and volume means 27;
// the CV (2, 2) is made cooler so the two differ.
TEST(StkCalcDevTEM, BulkAndVolumeMeansAndTheShift) {
  struct Row {
    const char* name;
    i32 mode, tzero;
    bool shifts;
  };
  const Row rows[] = {{"TBULK", 2, 1, true},
                      {"TVOL", 2, 2, true},
                      {"TNONE", 2, 0, false},
                      {"fixed wall temperature", 1, 1, false}};
  for (const Row& r : rows) {
    TemBox b;
    AcIntSources& s = b.c.cas.Src;
    s.DEV_TG_MODE = r.mode;
    s.WhatTZEROID = r.tzero;
    b.temperature([](i32 ix, i32 iy) { return 10.0 * iy + ix; });
    // A slower CV weighs less in the bulk than in the volume mean.
    b.phi(1, 2, 2, 1) = 0.5;
    stkCalcDevTEM(b.c, 3);
    const double w[6] = {0.5, 1.5, 1.5, 1.5, 1.5, 1.5};
    const double t[6] = {22, 23, 24, 32, 33, 34};
    double gb = 0, g = 0;
    for (int k = 0; k < 6; ++k) {
      gb += w[k] * t[k];
      g += w[k];
    }
    const float bulk = static_cast<float>(gb / g), vol = 28.0f;
    float shift = 0;
    if (!r.shifts) {
      EXPECT_FLOAT_EQ(s.DEV_TBULK, bulk) << r.name;
      EXPECT_FLOAT_EQ(s.DEV_TVOL, vol) << r.name;
    } else if (r.tzero == 1) {
      EXPECT_EQ(s.DEV_TBULK, 0.0f) << r.name;
      EXPECT_FLOAT_EQ(s.DEV_TVOL, vol - bulk) << r.name;
      shift = bulk;
    } else {
      EXPECT_EQ(s.DEV_TVOL, 0.0f) << r.name;
      EXPECT_FLOAT_EQ(s.DEV_TBULK, bulk - vol) << r.name;
      shift = vol;
    }
    EXPECT_NEAR(b.T(3, 3), 33.0 - shift, 1e-5) << r.name;
    EXPECT_NEAR(b.T(2, 2), 22.0 - shift, 1e-5) << r.name;
  }
}

// The reference shift of a periodic flow with no periodic temperature: only with one CV along
// Z, the drive on and DEV_TG_MODE 0; elsewhere the means read 0.
TEST(StkShiftTempRef, ShiftsOnlyAPeriodicLayer) {
  struct Row {
    const char* name;
    i32 nz, devMode, tgMode;
    bool shifts;
  };
  const Row rows[] = {{"one layer", 1, 1, 0, true},
                      {"three layers", 3, 1, 0, false},
                      {"no drive", 1, 0, 0, false},
                      {"periodic temperature", 1, 1, 2, false}};
  for (const Row& r : rows) {
    TemBox b(r.nz);
    AcIntSources& s = b.c.cas.Src;
    s.DEV_MODE = r.devMode;
    s.DEV_TG_MODE = r.tgMode;
    s.WhatTZEROID = 2;
    s.DEV_TBULK = s.DEV_TVOL = 9.0f;
    b.temperature([](i32 ix, i32 iy) { return 10.0 * iy + ix; });
    stkShiftTempRef(b.c);
    EXPECT_EQ(s.DEV_TVOL, 0.0f) << r.name;
    EXPECT_NEAR(s.DEV_TBULK, 0.0f, 1e-5) << r.name;
    EXPECT_NEAR(b.T(3, 3), r.shifts ? 33.0 - 28.0 : 33.0, 1e-5) << r.name;
  }
}

// ---- the boundary-surface patch walker ---------------------------------------------------------

// A patch with a side word per CV: (2, 2) low Y and low X, (3, 2) none, (4, 2) low Y. The
// samples are the values beyond the sides: TG(2, 1) = 1, TG(1, 2) = 3 on an X face of area 0.5,
// TG(4, 1) = 7 on a Y face of area 1.
TEST(StkAverageOnBS, AreaWeightedSamplesOfEachSide) {
  BCBox b(layer(), {"TG"}, {{"P", 4, {2, 4, 2, 2, 1, 1}, 0, {5, 0, 4}, true}});
  b.phi(1, 2, 1, 1) = 1.0;
  b.phi(1, 1, 2, 1) = 3.0;
  b.phi(1, 3, 1, 1) = 100.0;  // beside the CV without sides
  b.phi(1, 4, 1, 1) = 7.0;
  const StkPatchStats st =
      stkAverageOnBS(b.c.stk, b.c.views.F8.column(1), b.c.cas.Patches(1), false);
  EXPECT_FLOAT_EQ(st.weight, 2.5f);
  EXPECT_FLOAT_EQ(st.sum, 1.0f + 1.5f + 7.0f);
  EXPECT_FLOAT_EQ(st.mean, 9.5f / 2.5f);
  EXPECT_EQ(st.min, 1.0f);
  EXPECT_EQ(st.max, 7.0f);
}

TEST(StkAverageOnBS, EmptyPatchAndNaNValues) {
  BCBox b(layer(), {"TG"}, {{"P", 4, {2, 4, 2, 2, 1, 1}, 4, {}, true}});
  b.c.cas.Patches(1).active = 0;
  StkPatchStats st = stkAverageOnBS(b.c.stk, b.c.views.F8.column(1), b.c.cas.Patches(1), false);
  EXPECT_EQ(st.mean, 0.0f);
  EXPECT_EQ(st.min, 1.0e20f);
  EXPECT_EQ(st.max, -1.0e20f);
  b.c.cas.Patches(1).active = 1;
  for (i32 ix = 2; ix <= 4; ++ix) b.phi(1, ix, 1, 1) = std::numeric_limits<double>::quiet_NaN();
  st = stkAverageOnBS(b.c.stk, b.c.views.F8.column(1), b.c.cas.Patches(1), false);
  EXPECT_TRUE(std::isnan(st.mean));
  EXPECT_EQ(st.min, 1.0e20f);
  EXPECT_EQ(st.max, -1.0e20f);
}

}  // namespace
