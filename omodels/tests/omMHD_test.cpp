// The magnetohydrodynamics model's settings, its listing section and the cell-wise parts of its
// force (test catalogue: text N reads "C<N>"). The fields and the sources are checked end to end
// by the Hartmann runs (omodels/runtests/mhd_run_test.cpp).
#include "omodels/omMHD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/acIO.h"
#include "core/case/acPHI.h"
#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

// The case's [Internal Sources] lines and whether it has the variable PHIE.
std::string kid(const std::string& sources, bool phie) {
  return std::string("[PHI VARIABLES]\n") + (phie ? "NAME,1,\"PHIE\"\n" : "") +
         "[USER DATA]\n[INTERNAL SOURCES]\n" + sources + "[MAIN]\nNOPHI,0," + (phie ? "1" : "0") +
         "\n";
}

struct Read {
  hctest::TablesCase t;
  OmMHDState s;
  explicit Read(const std::string& text) : t(text) {
    acReadPHIVariables(t.c);
    omMHDInit(s);
    omMHDRead(t.c, s);
  }
};

// What omMHDPrint writes into a listing of its own.
Lines listing(HcContext& c, const kvtest::TempDir& dir, const OmMHDState& s) {
  const std::string file = dir.root() + "case.lst";
  acOpenUnitChecked(c, kLuListing, file);
  omMHDPrint(c, s);
  acCloseAllUnits(c.units);
  return hctest::readlines(file);
}

TEST(OmMHDRead, TheFieldSwitchesTheModelOnAndUndefinedComponentsBecomeZero) {
  struct Row {
    const char* what;
    const char* sources;
    bool on;
    std::array<cf::VariantKind, 3> kinds;
  };
  using K = cf::VariantKind;
  const Row rows[] = {
      {"nothing given", "", false, {K::NotDef, K::NotDef, K::NotDef}},
      {"BCX below 1e-20", "BCX,0,0\nCONST,0,1e-21\n", false, {K::Const, K::NotDef, K::NotDef}},
      {"BCZ alone", "BCZ,0,0\nCONST,0,0.5\n", true, {K::Const, K::Const, K::Const}},
  };
  for (const Row& r : rows) {
    Read t(kid(r.sources, true));
    EXPECT_EQ(t.s.IsMHD, r.on) << r.what;
    EXPECT_EQ(t.s.iPHIE, r.on ? 1 : 0) << r.what;
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(t.s.BC[k].kind, r.kinds[k]) << r.what << k;
  }
  Read z(kid("BCZ,0,0\nCONST,0,0.5\n", true));
  EXPECT_EQ(z.s.BC[0].value, 0.0f);
  EXPECT_EQ(z.s.BC[2].value, 0.5f);
}

TEST(OmMHDPrint, SectionWithTheFieldTheModeAndTheDampingCoefficient) {
  Read t(kid("BCZ,0,0\nCONST,0,0.5\n", true));
  t.s.IsBalanceSRC = true;
  const Lines off = listing(t.t.c, t.t.dir, t.s);
  const Lines want = {
      "",
      "  ---(MHD: Модель магнитной гидродинамики)---",
      "  1.BCX.....................................= 0.00000",
      "  2.BCY.....................................= 0.00000",
      "  3.BCZ.....................................= 0.500000",
      "  4.MHD.IsBalanceSRC........................=    T ",
  };
  EXPECT_EQ(off, want);
  t.s.KEsource = true;
  const Lines on = listing(t.t.c, t.t.dir, t.s);
  ASSERT_EQ(on.size(), want.size() + 1);
  EXPECT_EQ(on.back(), "  5.CTur1M..................................= 2.500000E-02 ,");
  // Off: no section.
  Read none(kid("BCX,0,0\nCONST,0,1e-21\n", true));
  EXPECT_TRUE(listing(none.t.c, none.t.dir, none.s).empty());
}

TEST(OmMHDForce, CellWiseForceIsTheComponentOfSigmaEPlusUxBCrossB) {
  const float sigma = 2;
  // B along u with E 0: no force; |B| below 1e-20: none either.
  const MdCellForce par = omMHDCellForce(sigma, {0, 0, 3}, {0, 0, 0}, {0, 0, 1.5}, 2);
  EXPECT_DOUBLE_EQ(par.Sp, 18.0);
  EXPECT_DOUBLE_EQ(par.uref, 1.5);
  const MdCellForce zero = omMHDCellForce(sigma, {1e-21f, 0, 0}, {1, 2, 3}, {4, 5, 6}, 0);
  EXPECT_NEAR(zero.Sp, 0.0, 1e-40);
  EXPECT_EQ(zero.uref, 0.0);
  // A general case against σ(E + u × B) × B formed by hand.
  const std::array<float, 3> B{0.5f, -1.0f, 2.0f};
  const std::array<double, 3> E{0.3, 0.1, -0.2}, u{1.0, -2.0, 0.5};
  const std::array<double, 3> j{sigma * (E[0] + u[1] * B[2] - u[2] * B[1]),
                                sigma * (E[1] + u[2] * B[0] - u[0] * B[2]),
                                sigma * (E[2] + u[0] * B[1] - u[1] * B[0])};
  const std::array<double, 3> F = mdCross(j, B);
  for (int d = 0; d < 3; ++d) {
    const MdCellForce f = omMHDCellForce(sigma, B, E, u, d);
    EXPECT_NEAR(f.Sp * (f.uref - u[static_cast<std::size_t>(d)]), F[static_cast<std::size_t>(d)],
                1e-6)
        << d;
  }
  const double b2 = 0.25 + 1 + 4;
  EXPECT_NEAR(omMHDCellForce(sigma, B, E, u, 2).EBz, (E[0] * B[1] - E[1] * B[0]) / b2, 1e-7);
}

TEST(OmMHDForce, KEpsilonSinkAndTheTurnOfCylindricalGrids) {
  const float a = omMHDKESink(2, {0, 3, 0}, 4, 0.5, 0.25, 0.025f);
  EXPECT_NEAR(a, 18 * std::exp(-0.025 * 4.5 * 2.0), 1e-5);
  // ε 0: τ stays finite through the 1e-40.
  EXPECT_TRUE(std::isfinite(omMHDKESink(2, {0, 3, 0}, 4, 0.5, 0, 0.025f)));
  for (const float theta : {0.0f, 0.7f, 2.5f}) {
    const std::array<float, 2> b = omMHDTurn(1, 0, theta);
    EXPECT_FLOAT_EQ(b[0], std::cos(theta));
    EXPECT_FLOAT_EQ(b[1], -std::sin(theta));
  }
}

}  // namespace
