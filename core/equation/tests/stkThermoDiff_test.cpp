// Thermo- and barodiffusion of two species on minigrid lines: the Soret equilibrium of a closed
// box under a fixed temperature difference against the integral of its equation, equal molar
// masses, both driving forces together, and the stop for a missing molar mass.
#include "core/equation/stkThermoDiff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/stkAsm.h"
#include "core/testing/hctest.h"
#include "core/testing/stkthermobox.h"

namespace {

using namespace hc;
using thermobox::integral;
using thermobox::kDT;
using thermobox::kN;
using thermobox::kT0;
using thermobox::kTD;
using thermobox::Soret;
using i32 = std::int32_t;

// The closed box reaches the Soret profile with its total mass (mean 0.5), within 1 %.
TEST(StkThermoBaroDiff, SoretEquilibriumOfAClosedBox) {
  const double Mc = 2.0, Mo = 40.0;
  Soret b(static_cast<float>(Mc), static_cast<float>(Mo));
  b.relax(40);
  std::vector<double> T, Y;
  double mean = 0;
  for (i32 ix = 2; ix <= kN + 1; ++ix) {
    T.push_back(b.phi(1, ix, 1));
    Y.push_back(b.phi(2, ix, 1));
    mean += Y.back() / kN;
  }
  EXPECT_NEAR(mean, 0.5, 1e-9);
  double lo = 0.0, hi = 1.0;
  for (int it = 0; it < 60; ++it) {
    const double mid = (lo + hi) / 2;
    const std::vector<double> y = integral(mid, Mc, Mo, T);
    double m = 0;
    for (double v : y) m += v / kN;
    (m < 0.5 ? lo : hi) = mid;
  }
  const std::vector<double> want = integral(lo, Mc, Mo, T);
  EXPECT_GT(Y.back() - Y.front(), 0.05);  // the light species gathers at the hot end
  for (std::size_t i = 0; i < Y.size(); ++i) EXPECT_NEAR(Y[i] / want[i], 1.0, 0.01) << i;
}

// Equal molar masses: no flux, the mass fraction stays uniform.
TEST(StkThermoBaroDiff, EqualMolarMassesKeepYUniform) {
  Soret b(20.0f, 20.0f);
  b.relax(3);
  for (i32 ix = 2; ix <= kN + 1; ++ix) EXPECT_EQ(b.phi(2, ix, 1), 0.5) << ix;
}

// Both switches: the two fluxes add up, thermodiffusion first (stAUX keeps the barodiffusion
// k of the last pass); each k as its formula gives it.
TEST(StkThermoBaroDiff, BothForcesAddThermoFirst) {
  const auto rp = [](bool termo, bool baro, double* kLast) {
    Soret b(2.0f, 40.0f);
    b.c.model.IsSrcConc_TERMO = termo;
    b.c.model.IsSrcConc_BARO = baro;
    for (i32 ix = 1; ix <= kN + 2; ++ix) {
      b.phi(4, ix, 1) = 1000.0 * ix;
      b.phi(2, ix, 1) = 0.2 + 0.01 * ix;
      b.phi(3, ix, 1) = 1.0 - b.phi(2, ix, 1);
    }
    b.arm(2);
    std::fill(b.c.stkWork.GamG.span().begin(), b.c.stkWork.GamG.span().end(), 1.5f);
    stkThermoBaroDiff(b.c, 1);
    if (kLast) *kLast = b.c.marr.s.stAUX.view().column(1)(5, 1, 1);
    std::vector<double> out;
    for (i32 ix = 2; ix <= kN + 1; ++ix) out.push_back(b.c.les.Rp(ix, 1, 1));
    return out;
  };
  double kT = 0, kB = 0, kBoth = 0;
  const std::vector<double> t = rp(true, false, &kT), p = rp(false, true, &kB),
                            both = rp(true, true, &kBoth);
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(both[i], t[i] + p[i], 1e-12) << i;
  EXPECT_EQ(kBoth, kB);
  const double yc = 0.25, yo = 0.75;
  const float ycf = 0.25f, yof = 0.75f, dM = -38.0f;
  const float mixf = 1.0f / (ycf / 2.0f + yof / 40.0f);
  const float bracket = static_cast<float>(kTD) * ycf * yof * dM / mixf;
  const double T5 = kDT * (3.0 / (kN - 1));
  EXPECT_FLOAT_EQ(static_cast<float>(kT), static_cast<float>(bracket * 1.5 / (kT0 + T5)));
  const double mix = 1.0 / (yc / 2.0 + yo / 40.0);
  EXPECT_FLOAT_EQ(static_cast<float>(kB),
                  static_cast<float>(-(yc * yo * -38.0 / mix) * 1.5 / (1e5 + 5000.0)));
}

// A missing molar mass stops with messages 105 and 106 naming the property and the material.
TEST(StkThermoBaroDiff, MissingMolarMassStops) {
  Soret b(2.0f, 40.0f, false);
  b.arm(2);
  const hctest::Ended e = hctest::run([&] { stkThermoBaroDiff(b.c, 1); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", "C105 \"MolW.C2\"", "C106 \"Fluid\""}));
}

}  // namespace
