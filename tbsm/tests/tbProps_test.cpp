// The tube-flow correlations and the fluid-property library: the correlations at the ends of
// their transitions, the saturation line at the IAPWS-IF97 verification values, each fit's
// pieces against their polynomials, the fits' edges and fixed values, the fits against IAPWS-IF97
// on the saturation line, the gases against their formulas and the hydrogen property routines.
#include "tbsm/tbProps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/base/acContext.h"

namespace {

using namespace hc;

// Compares within a tolerance relative to want: 0.032 with rel 1e-6 allows 3.2e-8. A want of 0
// would therefore demand an exact match. The fold joins the labels, each followed by a space, into
// the failure message; it needs at least one label, since an empty fold over << does not compile.
template <class... Label>
void expectRel(double got, double want, double rel, const Label&... what) {
  EXPECT_NEAR(got, want, rel * std::abs(want)) << ((::testing::Message() << what << ' ') << ...);
}

// Each transition is probed at its two ends and at the neighbouring float, found by nextafter, so
// that a jump between two branches shows up even when each branch is right on its own.
TEST(TbTubeFlow, TransitionsMeetTheirEnds) {
  // 64/2000 = 0.032 closes the laminar branch; the next float above 2000 already lies on the
  // straight line and must give the same value.
  expectRel(tbFrictionTube(2000), 0.032, 1e-6, "f 2000");
  expectRel(tbFrictionTube(std::nextafter(2000.0f, 3000.0f)), 0.032, 1e-6, "f 2000+");
  // The turbulent formula takes over here: 1.82 log10(4000) - 1.64 = 4.9158, and 1/4.9158² =
  // 0.041383.
  expectRel(tbFrictionTube(4000), 0.0413829, 1e-5, "f 4000");
  expectRel(tbFrictionTube(std::nextafter(4000.0f, 0.0f)), 0.0413829, 1e-5, "f 4000-");
  // Below Re 1 the factor stays at 64, where 64/Re would give 128.
  EXPECT_EQ(tbFrictionTube(0.5f), 64.0f);
  EXPECT_EQ(tbFrictionTube(1000), 0.064f);
  // log10(1e5) is 5, which gives 1/7.46², about 0.01797.
  expectRel(tbFrictionTurb(1e5f), 1 / std::pow(1.82 * 5 - 1.64, 2), 1e-6, "turb");
  // The Nusselt numbers: 4 laminar, the turbulent value at the end of the transition.
  const float Pr = 3.5f, C = 0.023f;
  EXPECT_EQ(tbNuTube(2000, Pr, C), 4.0f);
  expectRel(tbNuTube(3800, Pr, C), C * std::pow(3800.0, 0.8) * std::pow(Pr, 0.4), 1e-6, "Nu 3800");
  expectRel(tbNuTube(std::nextafter(3800.0f, 0.0f), Pr, C), tbNuTube(3800, Pr, C), 1e-5,
            "Nu 3800-");
  // 2900 is the middle of 2000 to 3800, hence the weight 0.5: the turbulent end is about 27.75, so
  // the line gives about 15.87.
  expectRel(tbNuTube(2900, Pr, C), 4 + 0.5 * (C * std::pow(3800.0, 0.8) * std::pow(Pr, 0.4) - 4),
            1e-5, "Nu 2900");
  // The two functions share one formula and differ in the Re that ends their transition, so one
  // loop body checks both with that Re as a parameter.
  for (const auto& [nu, turb] :
       {std::pair{&tbNuFriction, 3800.0f}, std::pair{&tbNuFriction4000, 4000.0f}}) {
    EXPECT_EQ(nu(2000, Pr), 4.0f);
    // The friction factor is the one at the actual Re. At 3800 that is still on the friction line
    // between 2000 and 4000, 0.032 + 0.9 · 0.00938 = 0.04044, and not the turbulent formula's
    // value; at 4000 the two agree.
    const double f8 = tbFrictionTube(turb) / 8.0,
                 Q = 12.7 * std::sqrt(f8) * (std::pow(Pr, 2.0 / 3) - 1);
    const double end = f8 * turb * Pr / (1 + 900 / turb + Q);
    expectRel(nu(turb, Pr), end, 1e-5, "turbulent end");
    expectRel(nu(std::nextafter(turb, 0.0f), Pr), end, 1e-4, "transition end");
    // Re 2000.01 is only 0.01 into the line, so the result has to be close to 4 still; a jump at
    // the start of the transition would fail here.
    expectRel(nu(2000.01f, Pr), 4.0, 1e-3, "transition start");
  }
}

// IAPWS-IF97's verification values of its saturation equations, and the Part's two points.
TEST(WsSaturation, IapwsVerificationValues) {
  // The reference temperatures are in kelvin and wsPsat takes degrees Celsius, so 300 K goes in as
  // 26.85.
  for (const auto& [T, p] : {std::pair{300.0, 3.53658941e3}, std::pair{500.0, 2.63889776e6},
                             std::pair{600.0, 1.23443146e7}})
    expectRel(wsPsat(static_cast<float>(T - 273.15)), p, 1e-6, "Psat", T);
  // Adding 273.15 puts the comparison in kelvin, so the relative 1e-6 means about 0.0004 K at
  // 372.76 K, independent of the Celsius zero.
  for (const auto& [p, T] :
       {std::pair{0.1e6, 372.755919}, std::pair{1e6, 453.035632}, std::pair{10e6, 584.149488}})
    expectRel(wsTsat(static_cast<float>(p)) + 273.15, T, 1e-6, "Tsat", p);
  EXPECT_NEAR(wsTsat(101325), 99.97, 0.005);
  EXPECT_NEAR(wsPsat(100), 101418, 1);
  // Exact equality holds because the enthalpy at a pressure is the enthalpy fit taken at wsTsat of
  // that pressure; another route to the temperature, such as wsTsatFit, would break it.
  EXPECT_EQ(wsLiqEnthalpyAtP(101325), wsLiqEnthalpy(wsTsat(101325)));
  // Surface tension: 0.2356 τ^1.256 (1 − 0.625 τ).
  const double tau = (647.15 - 373.15) / 647.15;
  // tau is the relative distance from 647.15 K: at 100 °C it is 274/647.15 = 0.4234.
  expectRel(wsSurfTension(100), 0.2356 * std::pow(tau, 1.256) * (1 - 0.625 * tau), 1e-5, "sigma");
}

using Fn = float (*)(float);

// Each piece at its middle against its polynomial in double (steam density: its reciprocal).
TEST(WsFits, EachPieceIsItsPolynomial) {
  // One sample of one piece of a fit. The temperature is kept in double and narrowed at the call;
  // name and t serve as the label that tells which piece failed.
  struct Row {
    const char* name;
    double t;
    Fn f;
    double want;
  };
  // The wanted values are literals, not calls, so a changed coefficient or a moved piece boundary
  // needs its row computed anew. A new piece needs a row of its own, because no other row would
  // reach it.
  const Row rows[] = {
      {"wsLiqEnthalpy", 190.0, wsLiqEnthalpy, 810381.617},
      {"wsLatentHeat", 50.0, wsLatentHeat, 2381200},
      {"wsLatentHeat", 200.0, wsLatentHeat, 1940960},
      {"wsLatentHeat", 335.0, wsLatentHeat, 1087739.48},
      {"wsLiqDensity", 45.0, wsLiqDensity, 990.327812},
      {"wsLiqDensity", 195.0, wsLiqDensity, 870.879596},
      {"wsLiqDensity", 335.0, wsLiqDensity, 631.966689},
      {"wsLiqViscosity", 45.0, wsLiqViscosity, 0.000595298265},
      {"wsLiqViscosity", 140.0, wsLiqViscosity, 0.000200783558},
      {"wsLiqViscosity", 245.0, wsLiqViscosity, 0.00011206931},
      {"wsLiqViscosity", 335.0, wsLiqViscosity, 7.96854553e-05},
      {"wsLiqConductivity", 45.0, wsLiqConductivity, 0.633550595},
      {"wsLiqConductivity", 195.0, wsLiqConductivity, 0.66819065},
      {"wsLiqConductivity", 330.0, wsLiqConductivity, 0.4889323},
      {"wsLiqCp", 25.0, wsLiqCp, 4177.88594},
      {"wsLiqCp", 160.0, wsLiqCp, 4340.75488},
      {"wsLiqCp", 310.0, wsLiqCp, 6130.414},
      {"wsLiqCp", 360.0, wsLiqCp, 13227.1602},
      {"wsVapDensity", 5.5, wsVapDensity, 0.00702570376},
      {"wsVapDensity", 26.5, wsVapDensity, 0.0249916929},
      {"wsVapDensity", 53.0, wsVapDensity, 0.0953893002},
      {"wsVapDensity", 77.0, wsVapDensity, 0.262570779},
      {"wsVapDensity", 95.0, wsVapDensity, 0.505203597},
      {"wsVapDensity", 111.63499999999999, wsVapDensity, 0.867845399},
      {"wsVapDensity", 146.32, wsVapDensity, 2.33026731},
      {"wsVapDensity", 197.7, wsVapDensity, 7.52998847},
      {"wsVapDensity", 248.56, wsVapDensity, 19.5143945},
      {"wsVapDensity", 285.16499999999996, wsVapDensity, 36.1949222},
      {"wsVapDensity", 325.12, wsVapDensity, 70.4564101},
      {"wsVapDensity", 360.5, wsVapDensity, 144.92393},
      {"wsVapViscosity", 145.0, wsVapViscosity, 1.38448523e-05},
      {"wsVapViscosity", 310.0, wsVapViscosity, 2.028379e-05},
      {"wsVapViscosity", 345.0, wsVapViscosity, 2.320885e-05},
      {"wsVapViscosity", 365.0, wsVapViscosity, 2.70747781e-05},
      {"wsVapConductivity", 150.0, wsVapConductivity, 0.0316694656},
      {"wsVapConductivity", 325.0, wsVapConductivity, 0.0870703887},
      {"wsVapConductivity", 360.0, wsVapConductivity, 0.1908},
      {"wsVapConductivity", 371.0, wsVapConductivity, 0.40229},
      {"wsVapConductivity", 372.5, wsVapConductivity, 0.5325},
      {"wsVapCp", 60.0, wsVapCp, 1923.16272},
      {"wsVapCp", 200.0, wsVapCp, 2873.4},
      {"wsVapCp", 310.0, wsVapCp, 6979.07663},
      {"wsVapCp", 350.0, wsVapCp, 15940.8125},
      {"wsVapCp", 365.0, wsVapCp, 70015},
      {"wsVapCp", 370.5, wsVapCp, 127200},
      {"wsVapCp", 371.5, wsVapCp, 192065},
      {"wsVapCp", 372.5, wsVapCp, 338000},
  };
  // The fits work in single precision and the wanted values come from double; 1e-5 leaves room for
  // that rounding but not for a wrong coefficient of any weight.
  for (const Row& r : rows) expectRel(r.f(static_cast<float>(r.t)), r.want, 1e-5, r.name, r.t);
}

// The fits' edges: the top piece holds the top, a piece holds its lower bound and not its
// upper one, the fixed values above the top, below the lowest bound and for NaN.
TEST(WsFits, EdgesAndFixedValues) {
  // The fit's own value at its top, 370, is about 460.7, while just above it the fixed 450.5
  // applies. The gap of 10 shows which branch answered.
  EXPECT_NEAR(wsLiqDensity(370), 460.7, 0.1);
  EXPECT_EQ(wsLiqDensity(370.01f), 450.5f);
  EXPECT_EQ(wsLiqDensity(-1), 999.9f);
  EXPECT_EQ(wsLiqConductivity(365), 0.4231f);
  // 100 starts a new piece and 99.9999 still belongs to the one below. The pieces differ by 0.0014
  // at the seam, and the tolerance of 0.0005 is less than half of that, so neither value can pass
  // for the other.
  EXPECT_NEAR(wsVapDensity(100), 0.5974, 5e-4);
  EXPECT_NEAR(wsVapDensity(99.9999f), 0.5988, 5e-4);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each comparison with NaN is false, so a fit must be ordered so that a failed range test ends
  // at its low value. These are exact constants, hence EXPECT_EQ. The same holds for the Prandtl
  // number and for the temperature from the enthalpy.
  const std::pair<Fn, float> low[] = {{wsLiqEnthalpy, 42040},
                                      {wsLatentHeat, 2501000},
                                      {wsLiqDensity, 999.9f},
                                      {wsLiqViscosity, 1.7525e-3f},
                                      {wsLiqConductivity, 0.56f},
                                      {wsLiqCp, 4212},
                                      {wsVapDensity, 0.0048468164f},
                                      {wsVapViscosity, 9.22e-6f},
                                      {wsVapConductivity, 0.0171f},
                                      {wsVapCp, 1864},
                                      {wsVapPrandtl, 1},
                                      {wsTempFromLiqEnthalpy, 10}};
  for (const auto& [f, v] : low) EXPECT_EQ(f(nan), v);
  EXPECT_EQ(wsLiqEnthalpy(9.99f), 42040.0f);
  EXPECT_EQ(wsLiqEnthalpy(370.5f), 1892500.0f);
  // 371 is above the top of the fits that end at 370. The steam's conductivity and specific heat
  // run on to 373, which is why they are probed at 373.5 instead.
  EXPECT_EQ(wsLatentHeat(371), 438400.0f);
  EXPECT_EQ(wsLiqCp(371), 40321.0f);
  EXPECT_EQ(wsVapDensity(371), 225.63176f);
  EXPECT_EQ(wsVapViscosity(371), 30.2e-6f);
  EXPECT_EQ(wsVapConductivity(373.5f), 1.7f);
  EXPECT_EQ(wsVapCp(373.5f), 6198000.0f);
  // 370 belongs to the piece above it in a fit that goes on to 373.
  expectRel(wsVapConductivity(370), 0.001 * (-20370 + 55.99 * 370), 1e-5, "cond 370");
  // 373 is still held by the last piece: 0.001 (-53480 + 54085) = 0.605, against the fixed 1.7
  // just above it.
  expectRel(wsVapConductivity(373), 0.001 * (-53480 + 145 * 373.0), 1e-5, "cond 373");
  // The steam's Prandtl number from its fits between 120 and 373.
  EXPECT_EQ(wsVapPrandtl(119), 1.0f);
  EXPECT_EQ(wsVapPrandtl(374), 144.0f);
  // The wanted value is built from the three fits themselves, so this checks how they are combined
  // and stays valid when their coefficients change.
  expectRel(wsVapPrandtl(200), wsVapCp(200) * wsVapViscosity(200) / wsVapConductivity(200), 1e-6,
            "Pr 200");
  // The temperature from the enthalpy, the fitted saturation temperature.
  const double x = 419.1;
  // The function takes J/kg while its polynomial runs in kJ/kg: 419100 becomes x = 419.1, and the
  // result is about 100.07 °C.
  expectRel(
      wsTempFromLiqEnthalpy(419100),
      -0.4523 + 0.2438 * x - 1.172e-5 * x * x + 9.012e-9 * x * x * x - 8.54e-12 * x * x * x * x,
      1e-5, "t(h)");
  EXPECT_EQ(wsTempFromLiqEnthalpy(2e6f), 370.0f);
  // 600 Pa lies below the lower limit of 610.8 Pa, and 2.2e7 Pa on the next line above the upper
  // one of 2.1053e7 Pa.
  EXPECT_EQ(wsTsatFit(600), 0.0f);
  EXPECT_EQ(wsTsatFit(2.2e7f), 370.0f);
  // The cubic takes bar, so 2e5 Pa enters as 2: 65.96 + 84.36 - 37.38 + 7.4152 = 120.355 °C.
  expectRel(wsTsatFit(2e5f), 65.96 + 42.18 * 2 - 9.345 * 4 + 0.9269 * 8, 1e-6, "fit 2 bar");
  // 50 bar is outside the cubic's 1 to 3.61 bar, so the call must pass straight through to wsTsat
  // and match it exactly.
  EXPECT_EQ(wsTsatFit(5e6f), wsTsat(5e6f));
}

// The fits on the saturation line against IAPWS-IF97 (rows of python3-iapws 1.5.3,
// IAPWS97(T=t+273.15, x=0) and x=1): each within 5 %, but two ends where the fits themselves
// stray: the water's enthalpy at 10 °C (36.5 kJ/kg against 42.0, 13 %) and its viscosity at
// 300 °C, the start of the top piece (91.4 µPa s against 85.9, 6.5 %).
TEST(WsFits, WithinFivePercentOfIapws) {
  // One state on the saturation line: t in °C, then the reference values in SI units, water before
  // steam, in the order in which the pairs below use them.
  struct Row {
    double t, h, r, rhoL, muL, kL, cpL, rhoV, muV, kV, cpV, sigma;
  };
  const Row rows[] = {
      {10, 42021.1, 2.47721e+06, 999.654, 0.00130599, 0.578711, 4195.83, 0.00940657, 9.23844e-06,
       0.0174122, 1895.73, 0.074221},
      {50, 209336, 2.38197e+06, 988.009, 0.000546504, 0.64059, 4179.76, 0.0831403, 1.05165e-05,
       0.0202608, 1948.25, 0.0679439},
      {100, 419099, 2.25647e+06, 958.354, 0.000281585, 0.677217, 4216.65, 0.598136, 1.22322e-05,
       0.0245702, 2077.49, 0.0589119},
      {150, 632252, 2.11367e+06, 917.007, 0.00018261, 0.681015, 4310.27, 2.54776, 1.39613e-05,
       0.0303213, 2395.88, 0.0487413},
      {200, 852393, 1.93967e+06, 864.668, 0.000134587, 0.660027, 4494.01, 7.86026, 1.56663e-05,
       0.0384258, 2990.02, 0.0376745},
      {250, 1.08569e+06, 1.71533e+06, 798.89, 0.000106282, 0.61688, 4864.98, 19.9654, 1.74293e-05,
       0.0503357, 4011.88, 0.026043},
      {300, 1.34477e+06, 1.4048e+06, 712.138, 8.58557e-05, 0.552648, 5751.52, 46.1615, 1.95797e-05,
       0.0708963, 6223.09, 0.0143596},
  };
  for (const Row& r : rows) {
    const float t = static_cast<float>(r.t);
    // The order matters: the tolerance below is chosen by position, 0 for the water's enthalpy and
    // 3 for its viscosity. A pair inserted ahead of them would move the exceptions to other
    // properties.
    const std::pair<double, double> pairs[] = {
        {wsLiqEnthalpy(t), r.h},    {wsLatentHeat(t), r.r},       {wsLiqDensity(t), r.rhoL},
        {wsLiqViscosity(t), r.muL}, {wsLiqConductivity(t), r.kL}, {wsLiqCp(t), r.cpL},
        {wsVapDensity(t), r.rhoV},  {wsVapViscosity(t), r.muV},   {wsVapConductivity(t), r.kV},
        {wsVapCp(t), r.cpV},        {wsSurfTension(t), r.sigma}};
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
      // The two wider limits are tied to one row and one property each, 14 % and 7 %; the rest
      // keep 5 %. Comparing r.t with == is exact here because both sides are the same whole number
      // in double.
      const double tol = r.t == 10 && i == 0 ? 0.14 : r.t == 300 && i == 3 ? 0.07 : 0.05;
      expectRel(pairs[i].first, pairs[i].second, tol, "t", r.t, "#", i);
    }
  }
}

// The spacing of xs is uneven on purpose of the check at 3: halfway between 2 and 4 the result is
// (20 + 0)/2 = 10, which an interpolation by index alone would miss.
TEST(WsTables, InterpolationAndEnds) {
  const float xs[] = {1, 2, 4}, ys[] = {10, 20, 0};
  EXPECT_EQ(wsTableInterp(xs, ys, 0), 10.0f);
  EXPECT_EQ(wsTableInterp(xs, ys, 1.5f), 15.0f);
  EXPECT_EQ(wsTableInterp(xs, ys, 3), 10.0f);
  EXPECT_EQ(wsTableInterp(xs, ys, 5), 0.0f);
  // With a single abscissa there is no segment to interpolate in, so the first ordinate is
  // returned, although ys holds more.
  EXPECT_EQ(wsTableInterp(std::span<const float>(xs, 1), ys, 3), 10.0f);
  expectRel(wsLiqKinViscTable(15), 1.156e-6, 1e-6, "visc");
  // 95 lies beyond the table's 90 °C and 80 on the next line beyond the Prandtl table's 70 °C, so
  // both return the last entry.
  expectRel(wsLiqExpansionTable(95), 7.0e-4, 1e-6, "beta");
  expectRel(wsLiqPrandtlTable(80), 2.53, 1e-6, "Pr");
}

// The gases at 300 °C (T0 273.15 and °C, as the mixture model passes them) and 2 bar.
TEST(TbGases, TheirFormulas) {
  const TbGasState g{273.15f, 2e5f, 300};
  // T is the absolute temperature, 273.15 + 300. The formulas for steam conductivity and for air's
  // viscosity and conductivity take tc in °C instead.
  const double T = 573.15, tc = 300, P = 2e5;
  // Turns the out-parameter into a return value. The start value -1 makes a function that never
  // writes its result fail, as the wanted values are all positive.
  const auto out = [&](void (*f)(const TbGasState&, float&)) {
    float v = -1;
    f(g, v);
    return static_cast<double>(v);
  };
  // The density is P/(R T) with each gas's own constant in J/(kg K); for steam 2e5/(461.91113 ·
  // 573.15) = 0.7554 kg/m³. The viscosity rows divide by it because the functions return the
  // kinematic viscosity.
  const double rhoS = P / (461.91113 * T), rhoA = P / (286.70346 * T), rhoH = P / (4157.2 * T);
  const std::pair<double, double> rows[] = {
      {out(steamGasDensity), rhoS},
      {out(steamGasViscosity), 2.613e-6 * std::pow(T, 1.5) / (1200 + T) / rhoS},
      {out(steamGasConductivity),
       (1.75e-14 * P + 5e-8) * tc * tc + (-1.87e-11 * P + 7.3e-5) * tc + (6e-9 * P + 0.017)},
      {out(steamGasCp), -1.4363e-4 * T * T + 0.9732 * T + 1463.35},
      {out(steamGasExpansion), 1 / T},
      {out(steamGasEnthalpy), -4.7876663e-5 * T * T * T + 0.4866 * T * T + 1463.35 * T},
      {out(airDensity), rhoA},
      {out(airViscosity),
       1e-6 * (17.162 + 0.049894 * tc - 2.935e-5 * tc * tc + 1.133e-8 * tc * tc * tc) / rhoA},
      {out(airConductivity),
       0.001 * (24.407 + 0.07978 * tc - 3.154e-5 * tc * tc + 8.02e-9 * tc * tc * tc)},
      {out(airCp), 1004},
      {out(airExpansion), 1 / T},
      {out(airEnthalpy), 1004 * T},
      {out(prp_H2_DENS), rhoH},
      {out(prp_H2_VISC),
       8.554e-7 * std::pow(T, 1.5) * (650.39 + T) / ((19.55 + T) * (1175.9 + T)) / rhoH},
      {out(prp_H2_COND), 0.0004451413 * T + 0.046322282},
      {out(prp_H2_BETAT), 1 / T},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i)
    expectRel(rows[i].first, rows[i].second, 2e-6, "#", i);
}

// The four names bind in any letter case; another name leaves the slot. A bound routine takes
// T0, P0 and the point's T from the property fill's arguments of the context.
TEST(PrpBindH2, NamesAndTheStateOfTheFill) {
  HcContext c;
  c.matprop.acPropArgs.T0 = 273.15f;
  c.matprop.acPropArgs.P0 = 1e5f;
  c.matprop.acPropArgs.T = 26.85f;
  // The position is a default one; the routine has to find its state through the context pointer.
  const VariantAt at{CvPos{}, 1, &c};
  const TbGasState g{273.15f, 1e5f, 26.85f};
  // Lower case, upper case and trailing blanks must all lead to the same function.
  const std::pair<const char*, void (*)(const TbGasState&, float&)> names[] = {
      {"prp_H2_DENS", prp_H2_DENS},
      {"prp_h2_dens", prp_H2_DENS},
      {"PRP_H2_VISC  ", prp_H2_VISC},
      {"prp_H2_COND", prp_H2_COND},
      {"prp_H2_BETAT", prp_H2_BETAT}};
  for (const auto& [name, f] : names) {
    VariantFn fn = nullptr;
    // ASSERT ends the test here, because fn would still be null and is called a few lines below.
    ASSERT_TRUE(prpBindH2(name, fn)) << name;
    float got = 0, want = 0;
    fn(at, got);
    f(g, want);
    // Both sides run the same function on the same three floats, so the results must be identical
    // and not merely close.
    EXPECT_EQ(got, want) << name;
  }
  // A wrong last letter, a bare prefix and a name with one letter too many: the whole name has to
  // match, not its beginning.
  for (const char* other : {"prp_H2_DENX", "prp_H2", "prp_H2_DENSE"}) {
    VariantFn fn = nullptr;
    EXPECT_FALSE(prpBindH2(other, fn)) << other;
    EXPECT_EQ(fn, nullptr) << other;
  }
}

}  // namespace
