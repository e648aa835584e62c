// The periodic temperature on a layer split over the ranks gives the values of the serial
// layer: the wall temperature and heat flux and the streamwise gradient before the solve of TG,
// the bulk and volume means and the shifted temperature after it, and the patch walker's sums.
#include <gtest/gtest.h>

#include <cmath>

#include "core/equation/stkDevPatch.h"
#include "core/equation/stkDevTEM.h"
#include "core/testing/stkdevbox.h"
#include "fmpich/testing/mpitest.h"

namespace {

using namespace hc;
using devtest::kFlux;
using devtest::TemBox;
using i32 = std::int32_t;

// 6 x 5 calculated CVs; UGZ and TG vary over the layer, the wall fluxes along X.
void fill(TemBox& b) {
  b.held([&](i32 ix, i32 iy, i32 iz) {
    b.phi(1, ix, iy, iz) = 1.0 + 0.1 * ix * iy;
    b.T(ix, iy, iz) = std::sin(0.7 * ix) + 0.3 * iy * iy;
  });
  b.c.cas.Src.DEV_TG_MODE = 2;
  b.c.cas.Src.WhatTZEROID = 1;
  b.conditions({{1, 2, kFlux, 100.0f}, {2, 2, kFlux, 300.0f}});
}

TEST(StkCalcDevTEMMpi, SplitLayerGivesTheSerialValues) {
  TemBox one(1, {"UGZ", "TG"}, nullptr, 6, 5);
  TemBox par(1, {"UGZ", "TG"}, &mpitest::run(), 6, 5);
  for (TemBox* b : {&one, &par}) {
    fill(*b);
    stkCalcDevTEM(b->c, 2);
  }
  const AcIntSources& s1 = one.c.cas.Src;
  const AcIntSources& sp = par.c.cas.Src;
  EXPECT_FLOAT_EQ(sp.DEV_TWALL, s1.DEV_TWALL);
  EXPECT_FLOAT_EQ(sp.DEV_QWALL, s1.DEV_QWALL);
  EXPECT_FLOAT_EQ(sp.DEV_DTDZ, s1.DEV_DTDZ);
  EXPECT_FLOAT_EQ(s1.DEV_QWALL, 200.0f);

  const auto walk = [](HcContext& c, bool parallel) {
    return stkAverageOnBS(c.stk, c.views.F8.column(2), c.cas.Patches(2), parallel);
  };
  const StkPatchStats w1 = walk(one.c, false), wp = walk(par.c, true);
  EXPECT_FLOAT_EQ(wp.sum, w1.sum);
  EXPECT_FLOAT_EQ(wp.weight, w1.weight);
  EXPECT_FLOAT_EQ(wp.mean, w1.mean);
  EXPECT_EQ(wp.min, w1.min);
  EXPECT_EQ(wp.max, w1.max);

  for (TemBox* b : {&one, &par}) stkCalcDevTEM(b->c, 3);
  EXPECT_NEAR(sp.DEV_TVOL, s1.DEV_TVOL, 1e-5);
  EXPECT_EQ(sp.DEV_TBULK, 0.0f);
  const StkGridState& g = par.c.stk;
  for (i32 iy = g.R[1].ISF; iy <= g.R[1].ISL; ++iy)
    for (i32 ix = g.R[0].ISF; ix <= g.R[0].ISL; ++ix)
      EXPECT_NEAR(par.T(ix, iy), one.T(ix, iy), 1e-5) << ix << "," << iy;
}

}  // namespace
