// Thermo- and barodiffusion of two species on the unstructured line: the Soret equilibrium of a
// closed box under a fixed temperature difference against the integral of its equation, the
// barodiffusion face fluxes of a linear pressure against the structured twin's on the same
// line (to the single precision of its face conductances), and the stop for a missing molar mass.
#include "core/equation/uskThermoDiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/equation/stkThermoDiff.h"
#include "core/equation/uskSrc.h"
#include "core/testing/hctest.h"
#include "core/testing/stkthermobox.h"
#include "core/testing/uskthermobox.h"

namespace {

using hc::i32;
using thermobox::kN;
using uskthermo::UskSoret;

// The closed box reaches the Soret profile with its total mass (mean 0.5), within 1 %.
TEST(UskAddThermoBaroDiffusion, SoretEquilibriumOfAClosedBox) {
  const double Mc = 2.0, Mo = 40.0;
  UskSoret s(static_cast<float>(Mc), static_cast<float>(Mo));
  s.relax(40);
  std::vector<double> T, Y;
  double mean = 0;
  for (i32 k = 1; k <= kN; ++k) {
    T.push_back(s.c.fields.usF8(k, 1));
    Y.push_back(s.c.fields.usF8(k, 2));
    mean += Y.back() / kN;
  }
  EXPECT_NEAR(mean, 0.5, 1e-9);
  double lo = 0.0, hi = 1.0;
  for (int it = 0; it < 60; ++it) {
    const double mid = (lo + hi) / 2;
    double m = 0;
    for (double v : thermobox::integral(mid, Mc, Mo, T)) m += v / kN;
    (m < 0.5 ? lo : hi) = mid;
  }
  const std::vector<double> want = thermobox::integral(lo, Mc, Mo, T);
  EXPECT_GT(Y.back() - Y.front(), 0.05);  // the light species gathers at the hot end
  for (std::size_t i = 0; i < Y.size(); ++i) EXPECT_NEAR(Y[i] / want[i], 1.0, 0.01) << i;
}

// Barodiffusion alone of a linear pressure: the right-hand sides and the face fluxes of the
// species are the structured twin's on the same line, the coefficient per cell by its formula.
TEST(UskAddThermoBaroDiffusion, BarodiffusionEqualsTheStructuredTwin) {
  thermobox::Soret st(2.0f, 40.0f);
  UskSoret us(2.0f, 40.0f);
  for (hc::HcContext* c : {&st.c, &us.c}) {
    c->model.IsSrcConc_TERMO = false;
    c->model.IsSrcConc_BARO = true;
  }
  // Structured CV ix = unstructured cell ix − 1.
  for (i32 ix = 1; ix <= kN + 2; ++ix) {
    st.phi(4, ix, 1) = 1000.0 * ix;
    st.phi(2, ix, 1) = 0.2 + 0.01 * ix;
    st.phi(3, ix, 1) = 1.0 - st.phi(2, ix, 1);
    if (ix < 2 || ix > kN + 1) continue;
    us.c.fields.usF8(ix - 1, 4) = st.phi(4, ix, 1);
    us.c.fields.usF8(ix - 1, 2) = st.phi(2, ix, 1);
    us.c.fields.usF8(ix - 1, 3) = st.phi(3, ix, 1);
  }
  st.arm(2);
  std::fill(st.c.stkWork.GamG.span().begin(), st.c.stkWork.GamG.span().end(), 1.5f);
  hc::stkThermoBaroDiff(st.c, 1);
  us.b.make(2);
  hc::uskSetSourcePHI(us.c, 0, 2);
  std::fill(us.b.GamG.begin(), us.b.GamG.end(), 1.5f);
  hc::uskAddThermoBaroDiffusion(us.c);
  const hc::UskGrid& g = us.b.grid();
  for (i32 k = 1; k <= kN; ++k) {
    const double want = st.c.les.Rp(k + 1, 1, 1);
    // The structured twin forms its face conductances in single precision.
    EXPECT_NEAR(us.b.RpG(k, 1), want, 1e-6) << k;
    const double yc = us.c.fields.usF8(k, 2), yo = us.c.fields.usF8(k, 3);
    const double mix = 1.0 / (yc / 2.0 + yo / 40.0);
    EXPECT_FLOAT_EQ(us.c.marr.u.clAUX(k, 1), static_cast<float>(-(yc * yo * -38.0 / mix) * 1.5 /
                                                                (1e5 + us.c.fields.usF8(k, 4))))
        << k;
  }
  // Each inner face carries its flux into the species' face flux, from NEG into POS.
  for (i32 f = 1; f <= g.IFXYZ_P; ++f) {
    const i32 P = g.posCell(f), N = g.negCell(f);
    const i32 hiCell = g.cells(P).Centre[0] > g.cells(N).Centre[0] ? P : N;
    const float want = st.c.stkWork.dir[0].CoFlux.view().column(1)(hiCell + 1, 1, 1);
    const float got = us.b.w.fcCoFlux(f, 1);
    EXPECT_NEAR(hiCell == P ? got : -got, want, 5e-6 * std::abs(want)) << f;
  }
}

// A missing molar mass stops with messages 105 and 106 naming the property and the material.
TEST(UskAddThermoBaroDiffusion, MissingMolarMassStops) {
  UskSoret s(2.0f, 40.0f, false);
  s.b.make(2);
  hc::uskSetSourcePHI(s.c, 0, 2);
  const hctest::Ended e = hctest::run([&] { hc::uskAddThermoBaroDiffusion(s.c); });
  EXPECT_EQ(e.code, 777);
  EXPECT_EQ(e.console, (std::vector<std::string>{"C1", "C105 \"MolW.C2\"", "C106 \"Fluid\""}));
}

}  // namespace
